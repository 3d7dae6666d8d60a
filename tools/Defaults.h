// Defaults: an optional halyard.json beside the solution (or in the
// current folder) gives a command the --repo, --solution, --package and
// --data it is not given, so that a CI step is just `halyard-host check`.
//
//   {"repo": "Shop.repository.xml", "solution": "Shop.sln", "package": "Shop", "data": ".halyard"}
//
// Paths are relative to the file's folder.
#pragma once

#include "tools/Commands.h"

namespace halyard::host {

// WithDefaults returns `line` with the defaults of halyard.json filled in
// where it takes them; raises std::runtime_error naming the file when it is
// not JSON, holds an unknown key or a value that is not a string, or names
// a repository or solution that does not exist.
CommandLine WithDefaults(const CommandLine& line, const std::vector<std::string>& takes);

}  // namespace halyard::host
