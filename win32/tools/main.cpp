// halyard-host.exe: the Windows twin of halyard-host. The same commands, with
// the add-in created from Halyard.dll by its ProgID, every Visual Studio a
// process of its own reached through the Running Object Table, and the real
// dialogs on screen, answered in unattended runs by a scenario through the
// UI driver. See tools/README.md.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "automation/NameArray.h"
#include "automation/Text.h"
#include "hostside/BuildReport.h"
#include "hostside/LinkedProject.h"
#include "codemodel/CVSModel.h"
#include "hostside/DriftCheck.h"
#include "hostside/Exporter.h"
#include "hostside/Merge.h"
#include "hostside/ModelDocument.h"
#include "tools/Commands.h"
#include "tools/Scenario.h"
#include "vslink/SyncRecord.h"
#include "win32/com/WideText.h"
#include "win32/platform/WinPlatform.h"
#include "win32/tools/DialogUser.h"
#include "win32/tools/WinHostSession.h"

namespace win32::host {
namespace {

namespace fs = std::filesystem;
using halyard::host::CommandLine;
using halyard::host::kExitDiffers;
using halyard::host::kExitError;
using halyard::host::kExitOk;
using halyard::host::Scenario;
using halyard::hostside::HostWork;

// Text for the reader only: wmain prints it for help and for a missing command, while what is
// accepted is decided by kOptions and the switch list in wmain, so a new option has to be entered
// in those places too.
constexpr const char* kUsage =
    "usage: halyard-host.exe <command> [options]\n\n"
    "commands (as halyard-host's; see tools/README.md):\n"
    "  packages  --repo FILE\n"
    "  link      --repo FILE --solution SLN --package P [--project NAME] [--force]\n"
    "  merge     --repo FILE --solution SLN --package P [--synch none|forward|reverse|both]\n"
    "            [--export all|none|NAME,...] [--import all|none|NAME,...] [--ignore-locked]\n"
    "  generate  --repo FILE --solution SLN --package P [--class NAME,...]\n"
    "  build     --repo FILE --solution SLN --package P\n"
    "  view      --repo FILE --solution SLN --package P --element NAME\n"
    "  check     --repo FILE --solution SLN --package P [--json]\n"
    "  demo      [--examples DIR] [--keep]\n\n"
    "  --scenario FILE   answers for the dialogs and message boxes\n"
    "  --yes             answer OK or Yes to every message box the scenario does not answer\n"
    "  --quiet           print messages and results only\n\n"
    "Halyard.dll must be registered; the add-in keeps its records in the user's application data.\n";

// Each command's own options, with and without a value alike. A command entered here also needs
// its branch in RunCommand, whose last line runs the demo for whatever the branches above it did
// not take.
const std::map<std::string, std::vector<std::string>> kOptions = {
    {"demo", {"keep", "examples"}},
    {"packages", {"repo"}},
    {"link", {"repo", "solution", "package", "project", "force"}},
    {"merge", {"repo", "solution", "package", "synch", "export", "import", "ignore-locked"}},
    {"generate", {"repo", "solution", "package", "class"}},
    {"build", {"repo", "solution", "package"}},
    {"view", {"repo", "solution", "package", "element", "code-id"}},
    {"check", {"repo", "solution", "package", "json"}},
};

// Runs before a Run is built, so a misspelt option or a stray argument stops the command before
// the repository is opened or Visual Studio started. An option that belongs to another command
// counts as unknown: merge refuses --force, which link accepts.
void CheckOptions(const CommandLine& line) {
  auto known = kOptions.find(line.command);
  if (known == kOptions.end()) throw std::runtime_error("unknown command '" + line.command + "'");
  auto allowed = [&](const std::string& name) {
    for (const auto& o : known->second)
      if (o == name) return true;
    // These three serve every command, so they are accepted here instead of being repeated in each
    // entry of kOptions.
    return name == "scenario" || name == "yes" || name == "quiet";
  };
  for (const auto& [name, value] : line.options)
    if (!allowed(name)) throw std::runtime_error("unknown option --" + name);
  for (const auto& name : line.switches)
    if (!allowed(name)) throw std::runtime_error("unknown option --" + name);
  if (!line.positional.empty()) throw std::runtime_error("unexpected argument '" + line.positional.front() + "'");
}

// A session with its user: the scenario's answers (and those the command
// adds) watched for from the start.
struct Run {
  // The order matters: the dialog user is started before anything that may show a window, and the
  // solution folder is set and Visual Studio started before the add-in connects. Without
  // needSolution no Visual Studio is started and --solution is not asked for.
  Run(const CommandLine& line, const std::string& extra, bool needSolution)
      : session(std::cout, line.Has("quiet")), user(ScenarioOf(line, extra), line.Has("yes"), line.Has("quiet")) {
    user.Start();
    session.OpenRepository(line.Require("repo"));
    if (needSolution) {
      // Made absolute first, so that a bare Shop.sln given in C:\Work still has a parent folder,
      // C:\Work, for the repository's paths to be read against.
      std::string solution = FullPath(line.Require("solution"));
      session.SetSolutionFolder(FromWide(fs::path(ToWide(solution)).parent_path().wstring()));
      session.StartVisualStudio(solution);
    }
    // Check comes first because a window left unanswered explains the refusal better than the
    // general message, which is raised when Check finds nothing.
    if (!session.Connect()) Check(), throw std::runtime_error("the add-in refused to connect");
  }
  // The body of a destructor runs before the members go, so the user is stopped while both it and
  // the session still exist.
  ~Run() { user.Stop(); }

  // Static because the constructor calls it while the members are still being initialised. The
  // command's own steps stand ahead of those of the file, and the line break between them keeps
  // the last step of one from running into the first of the other.
  static Scenario ScenarioOf(const CommandLine& line, const std::string& extra) {
    std::string text = extra;
    if (line.Has("scenario")) {
      // The name is held as UTF-8, so it is widened to open files whose names lie outside the ANSI
      // code page.
      std::ifstream in(fs::path(ToWide(line.Get("scenario"))), std::ios::binary);
      if (!in) throw std::runtime_error("cannot read the scenario " + line.Get("scenario"));
      std::ostringstream s;
      s << in.rdbuf();
      text += "\n" + s.str();
    }
    return Scenario::Parse(text);
  }
  // Raises the user's failure: a window the scenario did not answer.
  void Check() const { user.ThrowIfFailed(); }

  // The result is not null: a package that cannot be found raises here, so the commands use the
  // pointer without testing it.
  standins::host::HostPackagePtr Package(const CommandLine& line) {
    std::string which = line.Require("package");
    auto package = session.FindPackage(which);
    if (!package) throw std::runtime_error("no package " + which + " in " + session.RepositoryPath());
    halyard::hostside::RequireNamespaceNames(*package, which);
    return package;
  }
  // The solution the package's record names, "" when it has none.
  std::string RecordedSolution(const standins::host::HostPackage& package, std::string* recordPath = nullptr) {
    halyard::TessaryVS& vs = session.Com().State();
    std::string path = halyard::RecordPathFor(vs, package.guid);
    // Handed back before the record is loaded, so the caller has the path even when there is no
    // record: RequireLinked names it in its message and Link removes the file there.
    if (recordPath) *recordPath = path;
    auto record = path.empty() ? nullptr : halyard::LoadRecord(vs, path);
    return record ? halyard::GetSolutionPath(record) : std::string();
  }
  // Guards the commands that work on an existing link, and is called before they ask anything of
  // the linked project. An empty recorded path means no link; a different one means the link
  // belongs to another solution, and either raises.
  void RequireLinked(const CommandLine& line, const standins::host::HostPackage& package) {
    std::string path;
    std::string recorded = RecordedSolution(package, &path);
    if (recorded.empty())
      throw std::runtime_error("package " + package.name + " is not linked here: no connection record " + path +
                               " (link it first with 'halyard-host.exe link')");
    std::string given = FullPath(line.Get("solution"));
    if (!automation::EqualsNoCase(recorded, given))
      throw std::runtime_error("package " + package.name + " is linked to a project of " + recorded + ", not of " +
                               given + "; nothing was changed");
  }

  WinHostSession session;
  DialogUser user;
};

// Needs the add-in for its list of connected packages but no solution, so no Visual Studio is
// started. It changes nothing, hence there is no Finish.
int Packages(const CommandLine& line) {
  Run run(line, {}, false);
  std::string appData;
  run.session.Os().shellFolders.GetAppDataFolder(appData);
  std::cout << "Packages of " << run.session.RepositoryPath() << " (connection records in "
            << platform::JoinPath(appData, "Corvane Systems") << "):\n";
  automation::ObjectPtr repo = run.session.RepositoryObject();
  automation::Variant linked = run.session.Com().Vantor_GetConnectedPackages(repo);
  // An answer that is not an array is taken as no connected packages, so the list is still
  // printed.
  std::vector<std::string> records = linked.IsArray() ? automation::NamesOf(linked) : std::vector<std::string>{};
  // Called back for the text of a package's link: "Shop of C:\Work\Shop.sln" when the record names
  // both, the project name alone when it has no solution, and "?" when the record cannot be
  // loaded.
  halyard::host::PrintPackages(std::cout, run.session.Repository(), records, [&](const std::string& guid) {
    halyard::TessaryVS& vs = run.session.Com().State();
    auto record = halyard::LoadRecord(vs, halyard::RecordPathFor(vs, guid));
    std::string text = record ? halyard::GetProjectName(record) : std::string("?");
    if (record && !halyard::GetSolutionPath(record).empty()) text += " of " + halyard::GetSolutionPath(record);
    return text;
  });
  run.session.Disconnect();
  run.Check();
  return kExitOk;
}

// With --project the connections dialog is answered by steps made from that name; without it the
// answers come from the scenario or from whoever sits at the screen.
int Link(const CommandLine& line) {
  Run run(line, line.Has("project") ? halyard::host::LinkScenario(line.Get("project")) : std::string(), true);
  auto package = run.Package(line);
  std::string recordPath;
  std::string recorded = run.RecordedSolution(*package, &recordPath);
  std::string given = FullPath(line.Require("solution"));
  // Sorts out the cases: with no record the link is made; a record for this solution ends the
  // command successfully unless --force is given; a record for another solution is an error unless
  // --force is given.
  bool here = !recorded.empty() && automation::EqualsNoCase(recorded, given);
  if (here && !line.Has("force")) {
    halyard::TessaryVS& vs = run.session.Com().State();
    std::cout << "Package " << package->name << " is already linked to project "
              << halyard::GetProjectName(halyard::LoadRecord(vs, recordPath)) << " of " << given
              << "; nothing was changed (--force links it again).\n";
    run.session.Disconnect();
    return kExitOk;
  }
  if (!recorded.empty() && !here && !line.Has("force"))
    throw std::runtime_error("package " + package->name + " is already linked to a project of " + recorded +
                             "; nothing was changed (--force links it to " + given + " instead)");
  // The old link goes, so the connections dialog offers the new one; the
  // records are the add-in's, written from its own module to the disk.
  if (!recorded.empty()) run.session.Disk().RemoveFile(recordPath);
  automation::ObjectPtr repo = run.session.RepositoryObject();
  // The add-in takes these by reference and may write back to them, so it gets copies and the
  // package keeps its own id and guid.
  int32_t id = package->id;
  std::string guid = package->guid;
  int32_t result = run.session.Com().Vantor_Connect(repo, id, guid);
  run.session.Disconnect();
  run.Check();
  // Success is exactly -1, the value COM gives a true Boolean; a 1 would count as not linked.
  // Check has run by now, so an unanswered dialog is reported as such and not as a link that was
  // declined.
  if (result != -1) {
    std::cout << "Package " << package->name << " was not linked.\n";
    return kExitError;
  }
  package->Linked(true);
  // Saving puts the repository among the files of the run, and Finish then writes them to disk;
  // the other way round the new link would miss the commit.
  run.session.SaveRepository();
  run.session.Finish();
  std::cout << "Package " << package->name << " is linked; " << run.session.RepositoryPath() << " saved.\n";
  return kExitOk;
}

int Merge(const CommandLine& line) {
  // At least one of the three options is enough to answer the dialog. With none of them and no
  // scenario the command stops here, before Visual Studio is started for a dialog that would stay
  // open.
  bool answered = line.Has("synch") || line.Has("export") || line.Has("import");
  if (!answered && !line.Has("scenario"))
    throw std::runtime_error("the merge dialog needs answers: give --synch, --export or --import, or a --scenario");
  Run run(line, answered ? halyard::host::MergeScenario(line) : std::string(), true);
  auto package = run.Package(line);
  run.RequireLinked(line, *package);
  HostWork work;
  // Remembered so that ProblemShownSince looks just at the messages the merge itself brought up,
  // not at those shown while connecting.
  size_t before = run.user.MessageCount();
  auto outcome = halyard::hostside::RunMerge(run.session, package, work);
  // Compared after a completed merge and while the add-in is still connected; the findings go into
  // the same work record that is printed at the end.
  if (outcome == halyard::hostside::MergeOutcome::kDone)
    halyard::hostside::NoteWhatIsStillDifferent(run.session, *package, run.session.SolutionFolder(), work);
  run.session.Disconnect();
  run.Check();
  // A failed and a cancelled merge both leave before Finish. What they changed is held in the
  // run's file layer and is dropped with the session, which is why the messages can say that
  // nothing was changed.
  if (outcome == halyard::hostside::MergeOutcome::kFailed) {
    std::string problem = run.user.ProblemShownSince(before);
    throw std::runtime_error("the merge could not run" + (problem.empty() ? std::string() : ": " + problem) +
                             "; nothing was changed");
  }
  if (outcome != halyard::hostside::MergeOutcome::kDone) {
    std::cout << "The merge was cancelled; nothing was changed.\n";
    return kExitOk;
  }
  // Finish can raise when a file cannot be written, so the work is printed as done after it has
  // returned.
  run.session.Finish();
  halyard::host::PrintWork(std::cout, work);
  std::cout << run.session.RepositoryPath() << " saved.\n";
  return kExitOk;
}

int Generate(const CommandLine& line) {
  Run run(line, {}, true);
  auto package = run.Package(line);
  run.RequireLinked(line, *package);
  std::vector<std::string> wanted = automation::Split(line.Get("class"), ',');
  // An absent or empty --class must give an empty list, whatever Split makes of an empty text, and
  // not a list holding one empty name. "Order,Item" gives two names.
  if (line.Get("class").empty()) wanted.clear();
  HostWork work;
  auto result = halyard::hostside::GenerateClasses(run.session, *package, wanted, work);
  run.session.Disconnect();
  run.Check();
  // A cancelled generation returns without Finish, so its changes are dropped. kNothing goes on
  // through Finish and is reported after the work.
  if (result == halyard::hostside::GenerateResult::kCancelled) {
    std::cout << "Generation was cancelled.\n";
    return kExitOk;
  }
  run.session.Finish();
  halyard::host::PrintWork(std::cout, work);
  if (result == halyard::hostside::GenerateResult::kNothing) std::cout << "Nothing to generate.\n";
  return kExitOk;
}

// The errors and warnings of the task lists of the instances that built,
// each naming the model element whose code holds its line, as
// halyard-host's do; false when none of them built. Each task list is
// walked once.
bool BuildMessagesOf(WinHostSession& session, const standins::host::HostPackage& package,
                     std::vector<halyard::hostside::BuildMessage>& messages) {
  automation::ObjectPtr project;
  std::string unreachable;  // why the project could not be reached
  bool built = false;
  for (const auto& dte : session.Instances()) {
    bool ran = false;
    try {
      // LastBuildInfo counts the projects that failed, so 0 is a build that ran as much as 2 is. A
      // negative number leaves the question to the task list below.
      ran = dte->GetObjectRef("Solution")->GetObjectRef("SolutionBuild")->Get("LastBuildInfo").ToLong() >= 0;
    } catch (const automation::Error&) {
      continue;  // an instance that went away built nothing
    }
    // Reached once, at the first instance that answers, and used for the others too. A failure is
    // kept rather than raised, because it matters only if some instance turns out to have built.
    if (!project && unreachable.empty()) {
      try {
        project = halyard::hostside::ReachProject(session, package)->Project;
      } catch (const std::runtime_error& e) {
        unreachable = e.what();
      }
    }
    std::vector<halyard::hostside::BuildMessage> listed;
    try {
      listed = halyard::hostside::BuildMessagesOf(dte, project, session.SolutionFolder());
    } catch (const automation::Error& e) {
      throw std::runtime_error("the task list of Visual Studio could not be read: " + e.Description());
    }
    // An instance whose last build is unknown built when its list holds errors.
    for (const auto& m : listed) ran = ran || m.severity == "error";
    // An unknown build whose list holds nothing but warnings does not count as run, and its
    // entries are left out of the result.
    if (!ran) continue;
    // Raised only now, so that a build that did not run is reported as that and not as a project
    // that could not be reached.
    if (!project && !unreachable.empty()) throw std::runtime_error(unreachable);
    built = true;
    for (auto& m : listed) messages.push_back(std::move(m));
  }
  return built;
}

int Build(const CommandLine& line) {
  // Without a scenario the build dialog is closed by these steps after a wait; a scenario replaces
  // them altogether and has to close the dialog itself.
  std::string steps = line.Has("scenario") ? std::string()
                                           : "dialog frmBuildVSProject\n  wait 1500\n  press cmdClose\nend\n";
  Run run(line, steps, true);
  auto package = run.Package(line);
  run.RequireLinked(line, *package);
  automation::ObjectPtr repo = run.session.RepositoryObject();
  std::string guid = package->guid;
  run.session.Com().Vantor_BuildProject(repo, guid);
  run.Check();
  std::vector<halyard::hostside::BuildMessage> messages;
  // The task lists are read before Disconnect, and after Check, so a dialog left unanswered is
  // reported ahead of any build result.
  bool built = BuildMessagesOf(run.session, *package, messages);
  run.session.Disconnect();
  run.session.Finish();
  if (!built) {
    std::cout << "The build did not run.\n";
    return kExitError;
  }
  // The exit code comes from the report; a build that did not run has already returned an error
  // above, so an empty list here means a build without messages.
  return halyard::host::PrintBuildReport(std::cout, messages);
}

void PrintDocuments(WinHostSession& session, const char* prefix) {
  for (const auto& dte : session.Instances()) {
    automation::ForEachItem(dte->GetObjectRef("Documents"), [&](const automation::Variant& doc) {
      std::cout << prefix << doc.ToObject()->Get("FullName").ToString();
      // A document that is not text, or has no selection, raises here. It is still listed, with
      // its name and without a line, and the line break follows either way.
      try {
        auto text = doc.ToObject()->GetObjectRef("Object", {automation::Variant("TextDocument")});
        std::cout << " at line " << text->GetObjectRef("Selection")->GetObjectRef("ActivePoint")->Get("Line").ToLong();
      } catch (const automation::Error&) {
      }
      std::cout << "\n";
    });
  }
}

int View(const CommandLine& line) {
  Run run(line, {}, true);
  auto package = run.Package(line);
  run.RequireLinked(line, *package);
  halyard::host::ViewTarget target = halyard::host::ElementAt(*package, line.Require("element"));
  // Set before the call, so that the element is the repository's current context when the add-in
  // is asked to show it. --code-id replaces the code ID passed on but leaves this context as it
  // is.
  run.session.Repository().SetContext(target.element);
  std::string codeId = line.Get("code-id", target.codeId);
  automation::ObjectPtr repo = run.session.RepositoryObject();
  std::string guid = package->guid;
  size_t before = run.user.MessageCount();
  bool shown = run.session.Com().Vantor_View(repo, guid, codeId);
  run.Check();
  std::string problem = run.user.ProblemShownSince(before);
  // Printed before the result is judged, so the open documents are seen even when the command then
  // fails. A message showing a problem counts as failure although the add-in answered true.
  PrintDocuments(run.session, "Visual Studio shows ");
  run.session.Disconnect();
  if (!shown || !problem.empty())
    throw std::runtime_error("nothing was shown" + (problem.empty() ? std::string() : ": " + problem));
  run.session.Finish();
  return kExitOk;
}

int Check(const CommandLine& line) {
  // kOptions lets --json through for this command so that the user is pointed to halyard-host here
  // instead of being told the option is unknown.
  if (line.Has("json")) throw std::runtime_error("--json is not offered by halyard-host.exe; use halyard-host");
  Run run(line, {}, true);
  auto package = run.Package(line);
  run.RequireLinked(line, *package);
  std::string folder = FromWide(fs::path(ToWide(FullPath(line.Require("solution")))).parent_path().wstring());
  // Compares without changing, so the command has no Finish. The differences are held in the
  // result, which is why the add-in can be disconnected before they are printed.
  halyard::hostside::Analysis a = halyard::hostside::Analyse(run.session, *package, folder);
  run.session.Disconnect();
  run.Check();
  std::string solution = FromWide(fs::path(ToWide(line.Get("solution"))).filename().wstring());
  // Reads "agree", "agree in the files that could be read" when some were not, "differ in 1
  // place:" or, for three differences, "differ in 3 places:".
  std::cout << "Package " << package->name << " and project " << a.project << " (" << solution << ") "
            << (a.InSync() ? std::string("agree") + (a.Complete() ? "" : " in the files that could be read") + ".\n"
                           : "differ in " + std::to_string(a.differences.size()) +
                                 (a.differences.size() == 1 ? " place:\n" : " places:\n"));
  for (const auto& d : a.differences) {
    std::cout << "  " << halyard::hostside::Describe(d);
    if (!d.file.empty()) std::cout << " at " << d.file << (d.line > 0 ? ":" + std::to_string(d.line) : std::string());
    std::cout << "\n";
  }
  // Unread files make the answer an error even if the rest agrees or differs, so neither kExitOk
  // nor kExitDiffers is returned on a partial comparison. The flush keeps the results ahead of the
  // warnings on a shared console.
  if (!a.Complete()) {
    std::cout.flush();
    for (const auto& u : a.unread) std::cerr << "halyard-host.exe: warning: " << halyard::host::UnreadText(u) << "\n";
    throw std::runtime_error(halyard::host::IncompleteAnswer(a));
  }
  return a.InSync() ? kExitOk : kExitDiffers;
}

// ---------------------------------------------------------------- demo


int Demo(const CommandLine& line) {
  fs::path examples = line.Has("examples") ? fs::path(ToWide(line.Get("examples"))) : fs::path(L"examples");
  // Tested before the temporary folder is made, so a wrong --examples leaves nothing behind.
  if (!fs::exists(examples / L"Shop2005" / L"Shop.sln"))
    throw std::runtime_error("cannot find the examples folder (give --examples DIR)");
  fs::path work = win32::FreshTempFolder(L"halyard-demo-");
  std::error_code ec;
  fs::copy(examples, work / L"examples", fs::copy_options::recursive);
  fs::path shop = work / L"examples" / L"Shop2005";
  // Taken from the copy before the run starts; PrintChanges compares it with a second snapshot
  // once the run has ended.
  auto before = halyard::host::SnapshotOf(work / L"examples");
  std::cout << "halyard-host.exe demo\n\nHalyard.dll is created by its ProgID; Visual Studio is a stand-in in a process "
               "of its own;\nthe dialogs are the real ones, answered through window messages. On a copy in\n  "
            << FromWide(work.wstring()) << "\n";
  CommandLine demo;
  // A command line made by hand, holding what Run reads and no more. It does not pass through
  // CheckOptions, and --scenario or --quiet given to the demo itself are not carried over.
  demo.options["repo"] = FromWide((shop / L"Shop.repository.xml").wstring());
  demo.options["solution"] = FromWide((shop / L"Shop.sln").wstring());
  demo.switches.push_back("yes");
  {
    // Lives in a block of its own so that the session is gone before the folder is compared and
    // removed.
    Run run(demo, halyard::host::DemoScenario("  wait 1500\n"), true);
    standins::host::HostPackagePtr package;
    // Shared by the lambdas below through capture by reference. The start step fills them, so it
    // has to run before the steps that use the package, the guid or the record path.
    std::string guid, recordPath;
    automation::ObjectPtr repo;
    halyard::host::DemoCalls calls;
    calls.start = [&] {
      package = run.session.FindPackage("Shop");
      if (!package) throw std::runtime_error("the example model has no package Shop");
      repo = run.session.RepositoryObject();
      guid = package->guid;
      recordPath = halyard::RecordPathFor(run.session.Com().State(), guid);
    };
    calls.link = [&] {
      // A link left by an earlier demo in this account goes first.
      if (!recordPath.empty() && run.session.Disk().Exists(recordPath)) run.session.Disk().RemoveFile(recordPath);
      int32_t id = package->id;
      int32_t linked = run.session.Com().Vantor_Connect(repo, id, guid);
      run.Check();
      if (linked == -1) package->Linked(true);
      return linked;
    };
    calls.merge = [&](HostWork& work) {
      bool done = halyard::hostside::RunMerge(run.session, package, work) == halyard::hostside::MergeOutcome::kDone;
      if (!done) run.Check();
      return done;
    };
    calls.build = [&] {
      run.session.Com().Vantor_BuildProject(repo, guid);
      run.Check();
      std::vector<halyard::hostside::BuildMessage> messages;
      if (BuildMessagesOf(run.session, *package, messages)) halyard::host::PrintBuildReport(std::cout, messages);
    };
    calls.view = [&](const std::string& element, std::string& codeId) {
      // The context changes only when the element is found. The code ID is written back to the
      // caller in either case, and the same variable is passed by reference to the add-in.
      if (auto e = halyard::host::ElementNamed(*package, element)) run.session.Repository().SetContext(e);
      codeId = halyard::hostside::CodeIdOf(*package, element);
      bool shown = run.session.Com().Vantor_View(repo, guid, codeId);
      run.Check();
      return shown;
    };
    calls.shown = [&] { PrintDocuments(run.session, "Visual Studio has open: "); };
    // The order counts: the add-in lets go first, an unanswered window stops the demo before
    // anything is committed, Finish writes the changes to the copy, and the connection record is
    // removed last so the account keeps no link to a temporary folder.
    calls.disconnect = [&] {
      run.session.Disconnect();
      run.Check();
      run.session.Finish();
      if (!recordPath.empty() && run.session.Disk().Exists(recordPath)) run.session.Disk().RemoveFile(recordPath);
    };
    halyard::host::RunDemoSteps(std::cout, calls);
  }
  halyard::host::DemoSection(std::cout, 7, "What changed on disk", "Compared with the examples as they were copied.");
  halyard::host::PrintChanges(std::cout, "In the example folder:", before, halyard::host::SnapshotOf(work / L"examples"));
  if (line.Has("keep")) {
    std::cout << "\nThe copy stays in " << FromWide(work.wstring()) << "\n";
  } else {
    fs::remove_all(work, ec);
    std::cout << "\nThe temporary copy was removed (run with --keep to look at it).\n";
  }
  return kExitOk;
}

// CheckOptions has refused every name that is not in kOptions, so the final return is reached by
// demo alone.
int RunCommand(const CommandLine& line) {
  CheckOptions(line);
  const std::string& c = line.command;
  if (c == "packages") return Packages(line);
  if (c == "link") return Link(line);
  if (c == "merge") return Merge(line);
  if (c == "generate") return Generate(line);
  if (c == "build") return Build(line);
  if (c == "view") return View(line);
  if (c == "check") return Check(line);
  return Demo(line);
}

}  // namespace
}  // namespace win32::host

int wmain(int argc, wchar_t** argv) {
  using namespace halyard::host;
  std::vector<std::string> utf8;
  for (int i = 0; i < argc; ++i) utf8.push_back(win32::FromWide(argv[i]));
  std::vector<char*> args;
  // A second loop on purpose: the pointers lead into the strings of utf8, and growing that vector
  // while they were being collected could move the strings and leave the pointers dangling.
  for (auto& a : utf8) args.push_back(a.data());
  CommandLine line;
  try {
    // The names listed are the options that take no value, so a new one of that kind belongs here
    // as well as in kOptions.
    line = CommandLine::Parse(argc, args.data(), {"help", "yes", "quiet", "json", "ignore-locked", "keep", "force"});
  } catch (const std::exception& e) {
    std::cerr << "halyard-host.exe: " << e.what() << "\n";
    return kExitError;
  }
  if (line.command.empty() || line.command == "help" || line.Has("help")) {
    std::cout << win32::host::kUsage;
    // Both cases print the usage, but a missing command is an error to the calling script while
    // asking for help succeeds.
    return line.command.empty() ? kExitError : kExitOk;
  }
  // Started after the usage has been dealt with, so help does not depend on COM. The session lives
  // entirely inside RunCommand, so its COM pointers are released before CoUninitialize.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "halyard-host.exe: COM would not start\n";
    return kExitError;
  }
  int status = kExitError;
  try {
    // A failure anywhere in a command arrives here after its Run has been unwound. If Finish had
    // not been reached, the changes held for the run are gone with it.
    status = win32::host::RunCommand(line);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "halyard-host.exe " << line.command << ": " << e.what() << "\n";
    status = kExitError;
  }
  std::cout.flush();
  CoUninitialize();
  return status;
}
