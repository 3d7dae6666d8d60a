// HostMerge: the host's side of the work the add-in decides with the user:
// writing code for exported classes, bringing imported classes into the
// package, applying synchronised differences, and the drift check.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "standins/host/HostRepository.h"
#include "tools/Commands.h"

namespace halyard::host {

class HostSession;

// What a merge or generation changed, for the closing summary.
struct HostWork {
  std::vector<std::string> filesWritten;
  std::vector<std::string> typesExported;
  std::vector<std::string> typesImported;
  std::vector<std::string> typesSynchronised;
  std::vector<std::string> notes;  // what was left alone, and why
};

// The code id ("@Ns#Type") of the type named `typeName` in the package's
// Model document, or "#typeName" when the document does not place it.
std::string CodeIdOf(const standins::host::HostPackage& package, const std::string& typeName);

// C# for the types of `typePaths` (all in one file), from the package's
// Model document and its elements' attributes and methods.
std::string GenerateCSharp(const standins::host::HostPackage& package, const std::vector<std::string>& typePaths);

// Runs Vantor_PreMerge, Vantor_MergeEx and Vantor_PostMerge for the package
// and carries out the answer. Returns false when the user cancelled.
bool RunMerge(HostSession& session, const standins::host::HostPackagePtr& package, HostWork& work);

int Merge(const CommandLine& line, std::ostream& out, std::istream& in);
int Generate(const CommandLine& line, std::ostream& out, std::istream& in);
int Check(const CommandLine& line, std::ostream& out, std::istream& in);
int Demo(const CommandLine& line, std::ostream& out, std::istream& in);

}  // namespace halyard::host
