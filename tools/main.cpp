// halyard-host: plays the modelling host, so that the add-in runs on real
// solution folders on this platform. See `halyard-host --help`.
#include <iostream>
#include <stdexcept>

#include "tools/Commands.h"

int main(int argc, char** argv) {
  using namespace halyard::host;
  CommandLine line;
  try {
    line = CommandLine::Parse(argc, argv, {"help", "yes", "quiet", "json", "tree", "interactive", "ignore-locked", "keep", "dry-run", "force", "version"});
  } catch (const std::exception& e) {
    std::cerr << "halyard-host: " << e.what() << "\n(see halyard-host --help)\n";
    return kExitError;
  }
  if (line.command.empty() && line.Has("version")) {
    std::cout << "halyard-host " << HALYARD_VERSION << "\n";
    return kExitOk;
  }
  if (line.command.empty() || line.command == "help" || (line.command.empty() && line.Has("help"))) {
    PrintHelp(std::cout, line.positional.empty() ? std::string() : line.positional.front());
    return line.command.empty() && !line.Has("help") ? kExitError : kExitOk;
  }
  if (line.Has("help")) {
    PrintHelp(std::cout, line.command);
    return kExitOk;
  }
  try {
    return RunCommand(line, std::cout, std::cerr, std::cin);
  } catch (const std::exception& e) {
    std::cerr << "halyard-host " << line.command << ": " << e.what() << "\n";
    return kExitError;
  }
}
