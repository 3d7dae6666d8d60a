// Commands: the subcommands of halyard-host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standins::host {
class HostRepository;
class HostPackage;
class HostElement;
}

namespace halyard::hostside {
struct HostWork;
struct UnreadFile;
struct Analysis;
struct BuildMessage;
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

// The connections dialog's steps that link the package to `project`, and
// the answer to the box that asks.
std::string LinkScenario(const std::string& project);
// The merge dialog's steps that --synch, --export, --import and
// --ignore-locked ask for; raises std::runtime_error for a bad --synch.
std::string MergeScenario(const CommandLine& line);
// The demo's answers: link, merge, export, build. `buildWait` is the
// steps that let the build finish before its dialog is closed.
std::string DemoScenario(const std::string& buildWait);
// The package `which` names: a GUID, a name anywhere, or a path of names
// ("Shop/Model", or "/Model/Shop" from a root); of packages with the same
// name the linked one; null when none. Raises std::runtime_error when the
// name is ambiguous.
std::shared_ptr<standins::host::HostPackage> PackageNamed(const standins::host::HostRepository& repository,
                                                          const std::string& which);
// What a check says of a source file it could not read.
std::string UnreadText(const hostside::UnreadFile& file);
// The error of a check whose answer misses files it could not read:
// neither "agree" nor "differ" can be trusted then.
std::string IncompleteAnswer(const hostside::Analysis& analysis);
// PrintBuildReport prints each error and warning of a build as compilers
// print them ("file(line): error: text (in Shop::Order::Total)"), then the
// count; returns the exit status of `build` (0 no error, 1 errors).
int PrintBuildReport(std::ostream& out, const std::vector<hostside::BuildMessage>& messages);
// DemoCalls: what each program does for a step of the demo; RunDemoSteps
// runs them in order under the demo's headings, the same for both.
struct DemoCalls {
  std::function<void()> start;                             // Visual Studio, the model, the add-in connected
  std::function<int32_t()> link;                           // Vantor_Connect's answer
  std::function<bool(hostside::HostWork&)> merge;          // true when the merge ran to the end
  std::function<void()> build;                             // Vantor_BuildProject, and what it found
  // Vantor_View's answer for the element, and the code id it was given.
  std::function<bool(const std::string& element, std::string& codeId)> view;
  std::function<void()> shown;                             // what Visual Studio has open
  std::function<void()> disconnect;
};
// Runs the steps; raises std::runtime_error when the link or the merge
// did not happen. The last heading, what changed on disk, is the caller's.
void RunDemoSteps(std::ostream& out, const DemoCalls& calls);
// The demo's heading for step `number`.
void DemoSection(std::ostream& out, int number, const std::string& title, const std::string& what);
// SnapshotOf: every file below `root` by its path relative to it ("/"
// between the parts, UTF-8), with its bytes; empty when `root` is missing.
std::map<std::string, std::string> SnapshotOf(const std::filesystem::path& root);
// Each file of `after` that is new or changed against `before`, and each
// one removed, under `title`.
void PrintChanges(std::ostream& out, const std::string& title, const std::map<std::string, std::string>& before,
                  const std::map<std::string, std::string>& after);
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
// PrintPackages prints the packages of `repository` as a tree, each with
// its GUID and what ties it to a project: `recorded` holds the GUIDs with a
// connection record here; `linkOf(guid)` names the project and solution of
// a package's record ("Shop of C:\\Shop\\Shop.sln"; "?" for no record).
void PrintPackages(std::ostream& out, const standins::host::HostRepository& repository,
                   const std::vector<std::string>& recorded,
                   const std::function<std::string(const std::string& guid)>& linkOf);
// What a merge or generation did, for the user; `dryRun`: what it would
// write.
void PrintWork(std::ostream& out, const hostside::HostWork& work, bool dryRun = false);

}  // namespace halyard::host
