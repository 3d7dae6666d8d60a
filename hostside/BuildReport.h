// BuildReport: the errors and warnings of a build as the task list of
// Visual Studio holds them, each with the model element whose code holds
// its line, for `build`.
//
//   for (const BuildMessage& m : BuildMessagesOf(dte, project, "/src/Shop")) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/Object.h"

namespace halyard::hostside {

struct BuildMessage {
  std::string severity;  // "error" or "warning"
  std::string file;      // relative to the solution's folder, with "/"
  int32_t line = 0;
  std::string text;
  // Element path of the type, and member where there is one, whose code
  // holds the line ("@Shop#Order%Total"); empty when none does.
  std::string elementPath;
};

// BuildMessagesOf lists the task items of the instance whose root object
// is `dte` that have a file: errors (high priority) and warnings (normal),
// in the task list's order. Elements are looked up in `project`.
std::vector<BuildMessage> BuildMessagesOf(const automation::ObjectPtr& dte, const automation::ObjectPtr& project,
                                          const std::string& solutionFolder);

}  // namespace halyard::hostside
