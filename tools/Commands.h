// Commands: the subcommands of halyard-host.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standins::host {
class HostPackage;
class HostElement;
}

namespace halyard::hostside {
struct HostWork;
}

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

class HostSession;
struct HostOptions;

// The session options a command line asks for.
HostOptions OptionsFrom(const CommandLine& line);
// Loads the scenario, the repository and (when asked) the solution, and
// connects the add-in.
void PrepareSession(HostSession& session, const CommandLine& line, bool needSolution);
// The package --package names; raises std::runtime_error naming it.
std::shared_ptr<standins::host::HostPackage> PackageOf(HostSession& session, const CommandLine& line);
// Raises std::runtime_error unless the package has a connection record;
// says so when the record names another solution than --solution.
void RequireLinked(HostSession& session, const CommandLine& line, const standins::host::HostPackage& package);
void PrintHelp(std::ostream& out, const std::string& command);

// The merge dialog's steps that --synch, --export, --import and
// --ignore-locked ask for; raises std::runtime_error for a bad --synch.
std::string MergeScenario(const CommandLine& line);
// The demo's answers: link, merge, export, build. `buildWait` is the
// steps that let the build finish before its dialog is closed.
std::string DemoScenario(const std::string& buildWait);
// The element named `name` of the package or its sub-packages, or null.
std::shared_ptr<standins::host::HostElement> ElementNamed(const standins::host::HostPackage& package,
                                                          const std::string& name);
// ViewTarget: the element `view --element` opens and its code id.
struct ViewTarget {
  std::shared_ptr<standins::host::HostElement> element;
  std::string codeId;
};
// The element that `text` names: its name, or its path as `check` prints it
// (Acme::Inventory::Product, also with "/" or "." between the parts); a
// member's path names its type. Raises std::runtime_error when `text` names
// none, or several without saying which.
ViewTarget ElementAt(const standins::host::HostPackage& package, const std::string& text);
// What a merge or generation did, for the user; `dryRun`: what it would
// write.
void PrintWork(std::ostream& out, const hostside::HostWork& work, bool dryRun = false);

}  // namespace halyard::host
