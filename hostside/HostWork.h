// HostWork: what a merge or generation changed, for the closing summary.
#pragma once

#include <string>
#include <vector>

namespace halyard::hostside {

struct HostWork {
  std::vector<std::string> filesWritten;
  std::vector<std::string> typesExported;
  std::vector<std::string> typesImported;
  std::vector<std::string> typesSynchronised;
  std::vector<std::string> notes;  // what was left alone, and why
  // Differences a merge left between the types it synchronised, as check
  // names them: a type is listed as synchronised only once nothing is left.
  std::vector<std::string> stillDifferent;
};

}  // namespace halyard::hostside
