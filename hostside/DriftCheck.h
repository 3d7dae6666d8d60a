// DriftCheck: package and linked project compared as the merge analysis
// compares them, for `check`.
#pragma once

#include <string>
#include <vector>

#include "standins/host/HostRepository.h"

namespace halyard::hostside {

class HostContext;

struct Analysis {
  std::string project, solution;
  std::vector<std::string> onlyInModel, onlyInCode, differs;
  bool InSync() const { return onlyInModel.empty() && onlyInCode.empty() && differs.empty(); }
};

// Analyse compares the package with its linked project; raises
// std::runtime_error when either cannot be read.
Analysis Analyse(HostContext& host, const standins::host::HostPackage& package);

}  // namespace halyard::hostside
