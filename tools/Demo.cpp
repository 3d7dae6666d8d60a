// The guided demo: the whole system on a temporary copy of the examples.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/Commands.h"
#include "tools/HostMerge.h"
#include "tools/HostSession.h"

namespace halyard::host {

namespace fs = std::filesystem;

int Demo(const CommandLine& line, std::ostream& out, std::istream& in) {
  (void)line;
  (void)in;
  out << "The demo needs the examples folder; it is not built yet.\n";
  return kExitError;
}

}  // namespace halyard::host
