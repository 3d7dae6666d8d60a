// NestedPackages: repository files whose packages nest as deep as a test
// needs, for the walks of the package tree that must not take a stack frame
// per level.
//
//   auto repo = HostRepository::Parse(NestedPackagesText(HostRepository::kMaxFileDepth));
#pragma once

#include <string>

#include "standins/host/HostRepository.h"

namespace standins::host::testing {

// NestedPackagesText is a repository file whose deepest element lies `depth`
// levels down, the Repository element being level 1: packages p0, p1, ...,
// each inside the one before and each holding a class C<i> with the code
// file "Src\C<i>.cs"; the innermost package's class is the deepest element.
inline std::string NestedPackagesText(int depth) {
  const int packages = depth - 2;
  std::string text = "<Repository>";
  for (int i = 0; i < packages; ++i) {
    const std::string n = std::to_string(i);
    text += "<Package Name='p" + n + "'><Element Name='C" + n + "' Type='Class' CodeFile='Src\\C" + n + ".cs'/>";
  }
  for (int i = 0; i < packages; ++i) text += "</Package>";
  return text + "</Repository>";
}

// Innermost follows the first sub-package down from `package` to the last.
inline HostPackagePtr Innermost(HostPackagePtr package) {
  while (!package->packages.empty()) package = package->packages.front();
  return package;
}

}  // namespace standins::host::testing
