// The guided demo: the whole system on a temporary copy of the examples.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "automation/Text.h"
#include "tools/Commands.h"
#include "tools/HostMerge.h"
#include "tools/HostSession.h"

namespace halyard::host {

namespace fs = std::filesystem;

namespace {


// Returns the first candidate that holds Shop2005/Shop.sln, tried in the order --examples,
// HALYARD_EXAMPLES, the source folder built in, ./examples. A candidate without that file is
// passed over, even one given with --examples.
fs::path FindExamples(const CommandLine& line) {
  std::vector<fs::path> candidates;
  if (line.Has("examples")) candidates.emplace_back(line.Get("examples"));
  if (const char* env = std::getenv("HALYARD_EXAMPLES")) candidates.emplace_back(env);
#ifdef HALYARD_SOURCE_DIR
  candidates.emplace_back(fs::path(HALYARD_SOURCE_DIR) / "examples");
#endif
  candidates.emplace_back("examples");
  for (const auto& c : candidates)
    if (fs::exists(c / "Shop2005" / "Shop.sln")) return c;
  throw std::runtime_error("cannot find the examples folder (give --examples DIR)");
}

}  // namespace

// Copies the examples to a fresh folder, plays the steps there through one HostSession, then
// compares the folder's files with the snapshot taken before the session began.
int Demo(const CommandLine& line, std::ostream& out, std::istream& in) {
  fs::path examples = FindExamples(line);
  std::string tmpl = (fs::temp_directory_path() / "halyard-demo-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name only after this call.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  fs::path work = tmpl;
  fs::copy(examples, work / "examples", fs::copy_options::recursive);
  fs::path data = work / "appdata";
  fs::path shop = work / "examples" / "Shop2005";
  auto before = SnapshotOf(work / "examples");

  out << "halyard-host demo\n\nThe host (a modelling tool) and Visual Studio are played by stand-ins; the add-in\n"
         "is the real one. Everything runs on a copy of the examples in\n  "
      << work.string() << "\nand the add-in keeps its connection records in\n  " << (data / "Corvane Systems").string()
      << "\nDialogs are drawn as text; '->' is what the user does, '**' a message box.\n";

  HostOptions options;
  // Both folders lie inside the temporary folder, which keeps the demo off the user's own
  // connection records and settings.
  options.dataHome = data.string();
  options.configHome = (work / "config").string();
  {
    // The inner block ends the session, and with it closes its Visual Studio instances, before the
    // disk is compared and the copy removed.
    HostSession session(options, out, in);
    session.Shell().Load(Scenario::Parse(DemoScenario("  wait 100\n  wait 100\n")));

    // The step functions share these by reference. They stay empty until start has run, so start
    // must be the first step called.
    standins::host::HostPackagePtr package;
    std::string guid;
    automation::ObjectPtr repo;
    DemoCalls calls;
    calls.start = [&] {
      session.StartVisualStudio((shop / "Shop.sln").string());
      // SetSolutionFolder resolves stored paths only when a repository is loaded, so this call
      // comes before it.
      session.OpenRepository((shop / "Shop.repository.xml").string());
      // Paths are kept relative to the solution, as every other command keeps them.
      session.SetSolutionFolder(shop.string());
      if (!session.Connect()) throw std::runtime_error("the add-in refused to connect");
      package = session.FindPackage("Shop");
      if (!package) throw std::runtime_error("the example model has no package Shop");
      repo = session.RepositoryObject();
      guid = package->guid;
    };
    calls.link = [&] {
      int32_t id = package->id;
      int32_t linked = session.Addin().Vantor_Connect(repo, id, guid);
      if (linked == -1) package->Linked(true);
      return linked;
    };
    // A cancelled merge and a failed one both give false here. The parameter work hides the folder
    // path of the same name.
    calls.merge = [&](hostside::HostWork& work) { return RunMerge(session, package, work) == hostside::MergeOutcome::kDone; };
    calls.build = [&] { session.Addin().Vantor_BuildProject(repo, guid); };
    calls.view = [&](const std::string& element, std::string& codeId) {
      if (auto e = ElementNamed(*package, element)) session.Repository().SetContext(e);
      codeId = CodeIdOf(*package, element);
      return session.Addin().Vantor_View(repo, guid, codeId);
    };
    calls.shown = [&] {
      for (auto& vs : session.AllInstances()) {
        if (vs.IsClosed()) continue;
        automation::ForEachItem(vs.Dte()->GetObjectRef("Documents"), [&](const automation::Variant& doc) {
          out << "Visual Studio has open: " << doc.ToObject()->Get("FullName").ToString() << "\n";
        });
      }
    };
    calls.disconnect = [&] {
      session.Disconnect();
      // Finish saves the projects and commits the held file changes; without it the comparison
      // below would miss the session's work.
      session.Finish();
    };
    RunDemoSteps(out, calls);
  }

  DemoSection(out, 7, "What changed on disk", "Compared with the examples as they were copied.");
  PrintChanges(out, "In the example folder:", before, SnapshotOf(work / "examples"));
  // An empty "before" makes each file count as new.
  PrintChanges(out, "In the add-in's data folder:", {}, SnapshotOf(data));
  if (line.Has("keep")) {
    out << "\nThe copy stays in " << work.string() << "\n";
  } else {
    std::error_code ec;
    fs::remove_all(work, ec);
    out << "\nThe temporary copy was removed (run with --keep to look at it).\n";
  }
  return kExitOk;
}

}  // namespace halyard::host
