/*
 * Carries out the commands of a command-line host that drives an add-in: option names are checked
 * against a table, defaults are filled in, and the line goes to one function per command, whose
 * result is the exit status. The commands that work on a package share a course: set up a session
 * and its dialog answers, open the files and connect, find the package, look at its connection
 * record, call the add-in, and disconnect. Link and Unlink change the repository's link flag and
 * save it only after the add-in has reported success. Conditions the user has to put right are
 * thrown as std::runtime_error and are not caught here.
 */
#include "tools/Commands.h"

#include "standins/visualstudio/Documents.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "automation/NameArray.h"
#include "addin/TessaryVS.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/BuildReport.h"
#include "hostside/DriftCheck.h"
#include "tools/Defaults.h"
#include "tools/HostMerge.h"
#include "tools/HostSession.h"
#include "vslink/SyncRecord.h"

namespace halyard::host {

namespace {

// One command's help: the name it is matched by, the usage line without the program name, and the
// description, which is printed only when that command is asked for.
struct HelpEntry {
  const char* name;
  const char* usage;
  const char* text;
};

// The general help lists commands in this order. A name may have at most ten characters, because
// PrintHelp subtracts its length from 10 in unsigned arithmetic.
const HelpEntry kHelp[] = {
    {"demo", "demo [--keep]",
     "Runs the whole system on a temporary copy of the examples: links the example package to its\n"
     "project, merges, writes the exported classes, builds, opens the code of an element and\n"
     "disconnects, printing every dialog and message as it goes. --keep leaves the copy in place."},
    {"packages", "packages --repo FILE",
     "Lists the repository's packages with their GUIDs and whether each is linked to a project."},
    {"link", "link --repo FILE --solution SLN --package P [--project NAME] [--force]",
     "Links package P (a GUID, a path of names such as Model/Domain, or a unique name) to a project\n"
     "of the solution through the connections dialog. --project answers the dialog; without it you\n"
     "are asked. The repository file records the link flag. A package linked to a project of\n"
     "another solution is re-pointed only with --force; one linked here already is linked again\n"
     "only with --force."},
    {"unlink", "unlink --repo FILE --package P",
     "Removes the link of package P: its connection record and the repository's link flag."},
    {"merge", "merge --repo FILE --solution SLN --package P [--synch none|forward|reverse|both]\n"
              "      [--export all|none|NAME,...] [--import all|none|NAME,...] [--ignore-locked]",
     "Compares the package with its project in the merge dialog and carries out the choice: exported\n"
     "classes are written as C# files and added to the project, imported classes are added to the\n"
     "package, synchronised types take the other side's values. The repository is saved."},
    {"generate", "generate --repo FILE --solution SLN --package P [--class NAME,...]",
     "Writes the code of the package's classes that the project does not have yet (all, or the\n"
     "named ones) around the add-in's generation hooks: into the class's file when the model names\n"
     "one, else into the file the add-in proposes. Code the project has is never written over."},
    {"build", "build --repo FILE --solution SLN --package P [--json]",
     "Builds the linked project in the build dialog, then prints each error and warning as\n"
     "file(line): error: text, naming the model element whose code holds the line; --json gives\n"
     "them as records. Exit status 0 when the build found no error, 1 when it found some, 2 when\n"
     "it could not run."},
    {"view", "view --repo FILE --solution SLN --package P --element NAME",
     "Opens the code of a model element (of the package or its sub-packages) in Visual Studio, at\n"
     "its first line."},
    {"check", "check --repo FILE --solution SLN --package P [--json | --format text|json|github|tree] [--tree]",
     "Compares the package with its project: types, the type properties the model states, and\n"
     "members (fields, properties, methods with their parameter types, enumeration constants with\n"
     "their values). Each difference names the element, what differs and both sides' values;\n"
     "--json gives them as records, --format github as annotations for a CI log, --tree as the\n"
     "compare control's tree (model left, code right), --format tree as that tree's rows for a\n"
     "host that fills the control, tab-separated. Exit status 0\n"
     "when they agree, 1 when they differ, 2 on error (nothing is written)."},
};

// Printed after the general help and after that of a single command. It is plain text apart from
// kCommonOptions, so a new common option has to be entered in both.
const char* kCommonHelp =
    "Options for every command:\n"
    "  --scenario FILE   answers for dialogs and message boxes (see tools/README.md)\n"
    "  --yes             answer OK or Yes to every message box the scenario does not answer\n"
    "  --interactive     ask at the terminal for what the scenario does not answer\n"
    "                    (the default when standard input is a terminal)\n"
    "  --data DIR        folder standing for the user's application data: connection records and\n"
    "                    the add-in's settings (default: the XDG data and config homes)\n"
    "  --quiet           do not draw dialogs; print messages and results only\n"
    "  --dry-run         print a unified diff of every file the command would write; change nothing\n";

// Descriptor 0 is standard input, so input from a pipe or a file counts as no terminal even when
// the output goes to one.
bool IsTerminal() { return isatty(0) != 0; }

// The options each command takes, besides the common ones.
const std::map<std::string, std::vector<std::string>> kOptions = {
    {"demo", {"keep", "examples"}},
    {"packages", {"repo"}},
    {"link", {"repo", "solution", "package", "project", "force"}},
    {"unlink", {"repo", "package"}},
    {"merge", {"repo", "solution", "package", "synch", "export", "import", "ignore-locked"}},
    {"generate", {"repo", "solution", "package", "class"}},
    {"build", {"repo", "solution", "package", "json"}},
    {"view", {"repo", "solution", "package", "element", "code-id"}},
    {"check", {"repo", "solution", "package", "json", "format", "tree"}},
};
// CheckOptions accepts these with each command in kOptions, so a name here needs no entry in the
// table above.
const std::vector<std::string> kCommonOptions = {"scenario", "yes", "interactive", "data", "quiet", "help", "dry-run"};

// Checks names only, for options with a value and for bare switches alike. Whether a needed option
// is present shows later, when a command calls Require for it.
void CheckOptions(const CommandLine& line) {
  auto known = kOptions.find(line.command);
  // An unknown command has no list to check against. RunCommand reports it afterwards, together
  // with the help.
  if (known == kOptions.end()) return;
  auto allowed = [&](const std::string& name) {
    for (const auto& o : known->second)
      if (o == name) return true;
    for (const auto& o : kCommonOptions)
      if (o == name) return true;
    return false;
  };
  for (const auto& [name, value] : line.options)
    if (!allowed(name)) throw std::runtime_error("unknown option --" + name + " (see halyard-host " + line.command + " --help)");
  for (const auto& name : line.switches)
    if (!allowed(name)) throw std::runtime_error("unknown option --" + name + " (see halyard-host " + line.command + " --help)");
  // These commands take no bare words, so a word left without its option stops the run instead of
  // being ignored.
  if (!line.positional.empty()) throw std::runtime_error("unexpected argument '" + line.positional.front() + "'");
}

// Opens the repository and connects by itself instead of through PrepareSession, since a listing
// needs no solution and uses no scenario.
int Packages(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions o = OptionsFrom(line);
  // Overrides what OptionsFrom worked out, even an explicit --interactive, so the listing does not
  // ask at the terminal.
  o.interactive = false;
  HostSession session(o, out, in);
  session.OpenRepository(line.Require("repo"));
  out << "Packages of " << session.RepositoryPath() << " (connection records in "
      << platform::JoinPath(o.dataHome.empty() ? std::string("the XDG data home") : o.dataHome, "Corvane Systems")
      << "):\n";
  automation::ObjectPtr repo = session.RepositoryObject();
  // The kind returned here decides at the end whether there is a connection to close.
  std::string kind = session.Addin().Tessary_Connect(repo);
  automation::Variant linked = session.Addin().Vantor_GetConnectedPackages(repo);
  // A result that is not an array counts as no connected packages, and the tree is then printed
  // without records.
  std::vector<std::string> records = linked.IsArray() ? automation::NamesOf(linked) : std::vector<std::string>{};
  PrintPackages(out, session.Repository(), records, [&](const std::string& guid) {
    // The record names the project and its solution.
    TessaryVS& vs = session.Addin().State();
    auto record = LoadRecord(vs, RecordPathFor(vs, guid));
    // A record that cannot be loaded gives "?". Otherwise the text is the project name, followed
    // by the solution if the record has one: "Shop of /work/Shop.sln", or just "Shop".
    std::string text = record ? GetProjectName(record) : std::string("?");
    if (record && !GetSolutionPath(record).empty()) text += " of " + GetSolutionPath(record);
    return text;
  });
  if (kind == "Vantor") session.Disconnect();
  return kExitOk;
}

// The names of the solution's projects, solution folders' projects too, in
// the order of a walk down the folders. Folders nest as deep as the solution
// file says, so the projects still to look at are kept in a list: a folder's
// projects take its place there, in their order.
std::vector<std::string> ProjectNames(HostSession& session) {
  std::vector<std::string> names;
  std::vector<automation::ObjectPtr> pending;
  auto push = [&](std::vector<automation::ObjectPtr>& projects) {
    // The list is taken from its end, so projects go in backwards: A, B are stored as B, A and A
    // comes out first.
    pending.insert(pending.end(), projects.rbegin(), projects.rend());
  };
  for (auto& vs : session.Instances()) {
    if (vs.IsClosed()) continue;
    std::vector<automation::ObjectPtr> projects;
    automation::ForEachItem(vs.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects"),
                            [&](const automation::Variant& p) { projects.push_back(p.ToObject()); });
    push(projects);
    while (!pending.empty()) {
      automation::ObjectPtr project = std::move(pending.back());
      pending.pop_back();
      std::string kind = project->Get("Kind").ToString();
      // This kind marks a solution folder. Its own name is not listed, only the projects below it;
      // a project of another kind is a leaf and gives its name.
      if (!automation::EqualsNoCase(kind, "{66A26720-8FB5-11D2-AA7E-00C04F688DDE}")) {
        names.push_back(project->Get("Name").ToString());
        continue;
      }
      std::vector<automation::ObjectPtr> subs;
      automation::ForEachItem(project->GetObjectRef("ProjectItems"), [&](const automation::Variant& item) {
        automation::Variant sub = item.ToObject()->Get("SubProject");
        // A folder can also hold items with no project behind them, such as loose files, and these
        // are passed over.
        if (sub.IsObject() && sub.ToObject()) subs.push_back(sub.ToObject());
      });
      // Placing the folder's projects at the end of the list puts them ahead of the folder's later
      // siblings: A, a folder with B and C, then D gives A, B, C, D.
      push(subs);
    }
  }
  return names;
}

// Raises std::runtime_error unless the solution has a project `name`.
void RequireProject(HostSession& session, const std::string& name, const std::string& solution) {
  // A failure to read the projects is kept apart from a list that was read and lacks the name: the
  // first lets the command go on, the second ends it.
  std::vector<std::string> names;
  try {
    names = ProjectNames(session);
  } catch (const automation::Error&) {
    return;  // the dialog then says what it can
  }
  for (const auto& n : names)
    if (automation::EqualsNoCase(n, name)) return;
  // The error lists the projects that do exist, so a misspelt name can be put right from the
  // message alone.
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  throw std::runtime_error("--project " + name + ": " + solution + " has no such project (its projects: " + list + ")");
}

// The checks that can refuse the link all come before the old record is removed, so a refusal by
// them leaves an existing link in place. Keep that order when adding a check.
int Link(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostSession session(OptionsFrom(line), out, in);
  if (line.Has("project")) {
    // --project answers the connections dialog, and the command is the
    // user's word for the confirmation that repeats it.
    Scenario answers = Scenario::Parse(LinkScenario(line.Get("project")));
    // These steps come from the option and not from a scenario file, so the option is given as
    // their origin.
    answers.SetOrigins([&](const Scenario::Step&) { return "--project " + line.Get("project"); });
    session.Shell().Load(answers);
  }
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  // Tested before the connections dialog opens, so a wrong name is answered with the list of
  // projects.
  if (line.Has("project")) RequireProject(session, line.Get("project"), line.Get("solution"));
  {
    TessaryVS& vs = session.Addin().State();
    // With an empty record path nothing is loaded and the package is treated as not linked. A
    // record that names no solution leads to the same result, as only the recorded path is looked
    // at below.
    std::string recordPath = RecordPathFor(vs, package->guid);
    auto record = recordPath.empty() ? nullptr : LoadRecord(vs, recordPath);
    std::string recorded = record ? GetSolutionPath(record) : std::string();
    // The given path is made absolute and its dots are resolved before the comparison: from
    // /work/app, ../shop/Shop.sln becomes /work/shop/Shop.sln. This works on the text alone, so
    // symbolic links are not followed.
    std::string given = std::filesystem::absolute(line.Get("solution")).lexically_normal().string();
    bool here = !recorded.empty() && automation::EqualsNoCase(recorded, given);
    // Being linked to this solution already is a success that changes nothing, while a link to
    // another solution is an error. --force passes both tests and goes on to remove the old
    // record.
    if (here && !line.Has("force")) {
      out << "Package " << package->name << " is already linked to project " << GetProjectName(record) << " of "
          << given << "; nothing was changed (--force links it again).\n";
      // The session has been connected since PrepareSession, so this early return has to
      // disconnect as well.
      session.Disconnect();
      return kExitOk;
    }
    if (!recorded.empty() && !here && !line.Has("force"))
      throw std::runtime_error("package " + package->name + " is already linked to a project of " + recorded +
                               "; nothing was changed (--force links it to " + given + " instead)");
    // The old link goes, so the connections dialog offers the new one.
    if (!recorded.empty()) session.Files().RemoveFile(recordPath);
  }
  automation::ObjectPtr repo = session.RepositoryObject();
  int32_t id = package->id;
  std::string guid = package->guid;
  int32_t result = session.Addin().Vantor_Connect(repo, id, guid);
  session.Disconnect();
  // Only -1 is taken as success. With another result the link flag and the repository file stay as
  // they were, and the command ends with the error status.
  if (result != -1) {
    out << "Package " << package->name << " was not linked.\n";
    return kExitError;
  }
  package->Linked(true);
  // The flag has so far been set in memory only; saving before that line would write the old
  // state.
  session.SaveRepository();
  session.Finish();
  // A dry run leaves the "saved" part out of the message, as the repository file is not changed
  // then.
  out << "Package " << package->name << " is linked"
      << (session.DryRun() ? "" : "; " + session.RepositoryPath() + " saved") << ".\n";
  return kExitOk;
}

// Takes no --solution, so the repository is opened alone and RequireLinked checks merely that a
// connection record exists.
int Unlink(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostSession session(OptionsFrom(line), out, in);
  // The command is the user's word for the confirmation that repeats it;
  // any other box still needs --yes or a terminal.
  session.Shell().Load(Scenario::Parse("message yes \"disconnect this package\"\n"));
  PrepareSession(session, line, false);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package->guid;
  bool removed = session.Addin().Vantor_Disconnect(repo, guid);
  session.Disconnect();
  // Thrown before the flag is cleared, so a link the add-in has kept stays marked in the
  // repository too.
  if (!removed) throw std::runtime_error("the add-in kept the link of package " + package->name);
  package->Linked(false);
  session.SaveRepository();
  session.Finish();
  out << "Package " << package->name << " is no longer linked"
      << (session.DryRun() ? "" : "; " + session.RepositoryPath() + " saved") << ".\n";
  return kExitOk;
}

// The build's errors and warnings in the task lists of the instances that
// built; false when none built.
bool BuildMessagesOf(HostSession& session, std::vector<hostside::BuildMessage>& messages) {
  bool built = false;
  // Stays null when the add-in has no current project, and is passed on like that to the reading
  // of the task lists.
  automation::ObjectPtr project = session.Addin().State().CurrentProject ? session.Addin().State().CurrentProject->Project
                                                                         : nullptr;
  for (auto& vs : session.AllInstances()) {
    // An instance counts as having built even if its task list turns out empty. That is how the
    // caller tells a build without messages from one that did not take place.
    if (vs.IsClosed() || vs.Builds().empty()) continue;
    built = true;
    try {
      for (auto& m : hostside::BuildMessagesOf(vs.Dte(), project, session.SolutionFolder())) messages.push_back(m);
    } catch (const automation::Error& e) {
      // Rethrown as the error type used for the other failures, with a note of what was being read
      // at the time.
      throw std::runtime_error("the task list of Visual Studio could not be read: " + e.Description());
    }
  }
  return built;
}

// The messages are collected between the build and Disconnect, because they are read from the
// running instances and a closed one is skipped.
int Build(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions options = OptionsFrom(line);
  options.quiet = options.quiet || line.Has("json");  // the records alone on standard output
  HostSession session(options, out, in);
  // With no answer queued and nobody to ask, this script waits twice and then presses the close
  // button, so the build dialog comes to an end without a user.
  if (!session.Shell().HasQueuedAnswer() && !OptionsFrom(line).interactive)
    session.Shell().Load(Scenario::Parse("dialog frmBuildVSProject\n  wait 100\n  wait 100\n  press cmdClose\nend\n"));
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package->guid;
  session.Addin().Vantor_BuildProject(repo, guid);
  std::vector<hostside::BuildMessage> messages;
  bool built = BuildMessagesOf(session, messages);
  session.Disconnect();
  session.Finish();
  // Kept apart from a build that found errors: the status here is kExitError, while errors in the
  // code give kExitDiffers.
  if (!built) {
    out << "The build did not run.\n";
    return kExitError;
  }
  int errors = 0, warnings = 0;
  // The conditional selects which counter is raised. Whatever is not "error" counts as a warning,
  // so error, warning, error gives 2 and 1.
  for (const auto& m : messages) (m.severity == "error" ? errors : warnings)++;
  if (line.Has("json")) {
    // The ordered type keeps the keys as they are written here, where plain nlohmann::json would
    // sort them by name.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // A message that belongs to no model element has null in both element fields, so the records
    // all have the same keys.
    for (const auto& m : messages)
      list.push_back({{"severity", m.severity},
                      {"file", m.file},
                      {"line", m.line},
                      {"text", m.text},
                      {"element", m.elementPath.empty() ? nlohmann::ordered_json(nullptr)
                                                        : nlohmann::ordered_json(PathToDisplayName(m.elementPath))},
                      {"elementPath", m.elementPath.empty() ? nlohmann::ordered_json(nullptr)
                                                            : nlohmann::ordered_json(m.elementPath)}});
    nlohmann::ordered_json report = {{"errors", errors}, {"warnings", warnings}, {"messages", list}};
    // A file name need not be UTF-8; JSON must be, so such a byte reads U+FFFD.
    out << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    // Warnings do not change the status: no errors and three warnings still end with kExitOk.
    return errors == 0 ? kExitOk : kExitDiffers;
  }
  return PrintBuildReport(out, messages);
}

// Success needs two signs: the add-in's own answer and the absence of a problem message since the
// call. What the instances show is printed before either is judged, so it appears on failure too.
int View(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostSession session(OptionsFrom(line), out, in);
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  ViewTarget target = ElementAt(*package, line.Require("element"));
  // The element becomes the repository's context before the add-in is called, even when --code-id
  // then replaces the id that is passed.
  session.Repository().SetContext(target.element);
  std::string codeId = line.Get("code-id", target.codeId);
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package->guid;
  // Marks the place in the message count, so that messages shown while connecting are not taken
  // for a failure of this call.
  size_t before = session.MessagesShown();
  bool shown = session.Addin().Vantor_View(repo, guid, codeId);
  // The add-in answers yes even when it could only say why it showed nothing.
  std::string problem = session.ProblemShownSince(before);
  // What the user sees on the screen, read from the instances themselves:
  // not through automation calls, which a Visual Studio that has gone
  // would fail.
  for (auto& vs : session.AllInstances()) {
    if (vs.IsClosed()) continue;
    for (const standins::vs::Document* doc : vs.OpenDocuments()) {
      out << "Visual Studio shows " << doc->path;
      // A document without a text document has no selection to report, so its path is printed
      // alone.
      if (doc->textDocument) out << " at line " << doc->textDocument->selectionLine;
      out << "\n";
    }
  }
  // Comes ahead of the check below, so that a failed view is disconnected before the exception
  // leaves.
  session.Disconnect();
  if (!shown || !problem.empty())
    throw std::runtime_error("nothing was shown" + (problem.empty() ? std::string() : ": " + problem));
  session.Finish();
  return kExitOk;
}

}  // namespace

// Turns the command line into session options without opening a file. It can be called again for
// the same line, as Build does to ask for the interactive setting.
HostOptions OptionsFrom(const CommandLine& line) {
  HostOptions o;
  // An empty data folder stands for the XDG default, which is also how Packages words it.
  o.dataHome = line.Get("data");
  // The add-in's settings (the last merge type) live with its data, so a
  // run with --data leaves nothing in the user's own settings.
  o.configHome = line.Get("data");
  o.quiet = line.Has("quiet");
  o.dryRun = line.Has("dry-run");
  // An explicit --interactive wins over the rest. Without it the terminal is used only if neither
  // --yes nor --scenario is given: --yes alone does not ask, --yes with --interactive does.
  o.interactive = line.Has("interactive") || (IsTerminal() && !line.Has("yes") && !line.Has("scenario"));
  return o;
}

// The scenario and the automatic answer are set first, so that they are in force for a message box
// raised while opening or connecting. After a normal return the session is connected, and the
// caller has to disconnect it.
void PrepareSession(HostSession& session, const CommandLine& line, bool needSolution) {
  if (line.Has("scenario")) session.Shell().Load(Scenario::FromFile(line.Get("scenario")));
  session.Shell().SetAutoAnswer(line.Has("yes"));
  // Commands that work without a solution pass false, and --solution is then not required.
  if (needSolution)
    session.OpenRepositoryAndSolution(line.Require("repo"), line.Require("solution"));
  else
    session.OpenRepository(line.Require("repo"));
  if (!session.Connect()) throw std::runtime_error("the add-in refused to connect (see the message above)");
}

// Needs an open repository. The result is not null, as a failed lookup throws, so callers use it
// without a test.
standins::host::HostPackagePtr PackageOf(HostSession& session, const CommandLine& line) {
  std::string which = line.Require("package");
  auto package = session.FindPackage(which);
  if (!package) {
    std::string hint;
    // A dot, backslash or colon suggests a path written in another style, such as Acme.Inventory,
    // and earns the hint. A name that begins with a brace is meant as a GUID and gets none.
    // Calling front() is allowed here because the search before it has found a character.
    if (which.find_first_of(".\\:") != std::string::npos && which.front() != '{')
      hint = " (a path of packages is written with '/', as in Acme/Inventory)";
    throw std::runtime_error("no package " + which + " in " + session.RepositoryPath() + hint);
  }
  hostside::RequireNamespaceNames(*package, which);
  return package;
}

// To be called after connecting and before the add-in is asked to work on the package. It returns
// normally only if a record exists and does not point to a solution other than the one named.
void RequireLinked(HostSession& session, const CommandLine& line, const standins::host::HostPackage& package) {
  TessaryVS& vs = session.Addin().State();
  std::string path = RecordPathFor(vs, package.guid);
  auto record = path.empty() ? nullptr : LoadRecord(vs, path);
  // Covers both a package with no record path and a path from which no record could be loaded; the
  // path is shown only if there is one.
  if (!record)
    throw std::runtime_error("package " + package.name + " is not linked here: no connection record " +
                             (path.empty() ? std::string() : path + " ") + "(link it first with 'halyard-host link')");
  std::string recorded = GetSolutionPath(record);
  // An empty text means that no solution was named. The comparison further down needs both paths,
  // so such a command, or a record without a solution, passes on the record alone.
  std::string given = line.Has("solution") ? std::filesystem::absolute(line.Get("solution")).lexically_normal().string()
                                           : std::string();
  // The add-in works in the recorded solution; writing anywhere but the one
  // the user named needs their word first.
  if (!recorded.empty() && !given.empty() && !automation::EqualsNoCase(recorded, given))
    throw std::runtime_error("package " + package.name + " is linked to a project of " + recorded + ", not of " +
                             given + "; nothing was changed. Give --solution " + recorded +
                             ", or re-point the link with 'halyard-host link --force'");
}

// A known command gets its own help. An empty or unknown name gets the list of commands, and an
// unknown one is also named on the last line.
void PrintHelp(std::ostream& out, const std::string& command) {
  for (const auto& h : kHelp) {
    if (command == h.name) {
      out << "usage: halyard-host " << h.usage << "\n\n" << h.text << "\n\n" << kCommonHelp;
      return;
    }
  }
  out << "halyard-host plays the modelling host for the Halyard add-in: it loads a host repository\n"
         "file, starts stand-in Visual Studio instances over real solution folders and drives the\n"
         "add-in through its members as the host does.\n\nusage: halyard-host <command> [options]\n\n"
         "commands:\n";
  // Pads each name to ten columns so that the usage lines start level: "view" is followed by six
  // spaces.
  for (const auto& h : kHelp) out << "  " << h.name << std::string(10 - std::string(h.name).size(), ' ') << h.usage << "\n";
  out << "\n" << kCommonHelp << "\n'halyard-host <command> --help' describes one command.\n";
  if (!command.empty()) out << "\nunknown command: " << command << "\n";
}

int RunCommand(const CommandLine& given, std::ostream& out, std::ostream& err, std::istream& in) {
  // Runs on the line as it was given, before defaults are added, so an error about an option
  // concerns something the user typed.
  CheckOptions(given);
  auto takes = kOptions.find(given.command);
  // The command's own option names are handed over with the line. A command missing from the table
  // goes on unchanged and falls through to the error at the end.
  CommandLine line = takes == kOptions.end() ? given : WithDefaults(given, takes->second);
  const std::string& c = line.command;
  if (c == "packages") return Packages(line, out, in);
  if (c == "link") return Link(line, out, in);
  if (c == "unlink") return Unlink(line, out, in);
  if (c == "build") return Build(line, out, in);
  if (c == "view") return View(line, out, in);
  if (c == "merge") return Merge(line, out, in);
  if (c == "generate") return Generate(line, out, in);
  if (c == "check") return Check(line, out, in);
  if (c == "demo") return Demo(line, out, in);
  // Reached when no branch above took the command. The message and the help go to the error
  // stream, which keeps the output stream for results, and the empty name stops PrintHelp from
  // reporting the command a second time.
  err << "halyard-host: unknown command '" << c << "'\n";
  PrintHelp(err, {});
  return kExitError;
}

}  // namespace halyard::host
