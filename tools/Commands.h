// Commands: the subcommands of halyard-host.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace halyard::host {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDiffers = 1;  // check: package and project differ
inline constexpr int kExitError = 2;

// CommandLine: "--name value" options and "--flag" switches after the
// subcommand.
struct CommandLine {
  std::string command;
  std::map<std::string, std::string> options;
  std::vector<std::string> switches;
  std::vector<std::string> positional;

  // Parses argv; `switchNames` are the options that take no value.
  static CommandLine Parse(int argc, char** argv, const std::vector<std::string>& switchNames);
  bool Has(const std::string& name) const;
  std::string Get(const std::string& name, const std::string& fallback = {}) const;
  // The value of a required option; raises std::runtime_error naming it.
  std::string Require(const std::string& name) const;
};

int RunCommand(const CommandLine& line, std::ostream& out, std::ostream& err, std::istream& in);
void PrintHelp(std::ostream& out, const std::string& command);

}  // namespace halyard::host
