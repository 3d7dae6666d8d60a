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

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[fs::relative(entry.path(), root).generic_string()] = text.str();
  }
  return files;
}

int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

void Section(std::ostream& out, int number, const std::string& title, const std::string& what) {
  out << "\n==================================================================\n"
      << number << ". " << title << "\n   " << what << "\n"
      << "==================================================================\n";
}

void Changes(std::ostream& out, const std::string& title, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::string>& after) {
  out << title << "\n";
  bool any = false;
  for (const auto& [name, text] : after) {
    auto old = before.find(name);
    if (old == before.end()) {
      out << "  new       " << name << " (" << CountLines(text) << " lines)\n";
      any = true;
    } else if (old->second != text) {
      out << "  changed   " << name << " (" << CountLines(old->second) << " -> " << CountLines(text) << " lines)\n";
      any = true;
    }
  }
  for (const auto& [name, text] : before)
    if (!after.count(name)) {
      out << "  removed   " << name << "\n";
      any = true;
    }
  if (!any) out << "  nothing\n";
}

}  // namespace

int Demo(const CommandLine& line, std::ostream& out, std::istream& in) {
  fs::path examples = FindExamples(line);
  std::string tmpl = (fs::temp_directory_path() / "halyard-demo-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  fs::path work = tmpl;
  fs::copy(examples, work / "examples", fs::copy_options::recursive);
  fs::path data = work / "appdata";
  fs::path shop = work / "examples" / "Shop2005";
  auto before = Snapshot(work / "examples");

  out << "halyard-host demo\n\nThe host (a modelling tool) and Visual Studio are played by stand-ins; the add-in\n"
         "is the real one. Everything runs on a copy of the examples in\n  "
      << work.string() << "\nand the add-in keeps its connection records in\n  " << (data / "Corvane Systems").string()
      << "\nDialogs are drawn as text; '->' is what the user does, '**' a message box.\n";

  HostOptions options;
  options.dataHome = data.string();
  options.configHome = (work / "config").string();
  {
    HostSession session(options, out, in);
    session.Shell().Load(Scenario::Parse(DemoScenario("  wait 100\n  wait 100\n")));

    Section(out, 1, "Start", "Visual Studio opens the Shop solution; the host loads its model and the add-in.");
    session.StartVisualStudio((shop / "Shop.sln").string());
    session.OpenRepository((shop / "Shop.repository.xml").string());
    // Paths are kept relative to the solution, as every other command keeps them.
    session.SetSolutionFolder(shop.string());
    if (!session.Connect()) throw std::runtime_error("the add-in refused to connect");
    out << "The add-in connected and answered \"Vantor\".\n";
    auto package = session.FindPackage("Shop");
    if (!package) throw std::runtime_error("the example model has no package Shop");
    automation::ObjectPtr repo = session.RepositoryObject();
    std::string guid = package->guid;

    Section(out, 2, "Link", "The package \"Shop\" is tied to the project \"Shop\" in the connections dialog.");
    int32_t id = package->id;
    int32_t linked = session.Addin().Vantor_Connect(repo, id, guid);
    out << "Vantor_Connect answered " << linked << (linked == -1 ? " (linked)" : " (not linked)") << ".\n";
    if (linked != -1) throw std::runtime_error("the link was not made");
    package->Linked(true);

    Section(out, 3, "Merge",
            "The add-in compares the package with the project; the user exports Discount (only in the\n"
            "   model), imports PaymentService (only in the code) and synchronises the rest both ways.");
    HostWork merged;
    if (RunMerge(session, package, merged) != hostside::MergeOutcome::kDone)
      throw std::runtime_error("the merge did not run");
    for (const auto& t : merged.typesExported) out << "exported: " << t << "\n";
    for (const auto& t : merged.typesImported) out << "imported into the model: " << t << "\n";
    for (const auto& t : merged.typesSynchronised) out << "synchronised: " << t << "\n";
    for (const auto& n : merged.notes) out << "left alone: " << n << "\n";

    Section(out, 4, "Build", "The build dialog builds the project and lists its errors (Broken.cs has some).");
    session.Addin().Vantor_BuildProject(repo, guid);

    Section(out, 5, "View code", "The host asks to see the code of the element Order.");
    for (const auto& e : package->elements)
      if (e->name == "Order") session.Repository().SetContext(e);
    std::string codeId = CodeIdOf(*package, "Order");
    bool shown = session.Addin().Vantor_View(repo, guid, codeId);
    out << "Vantor_View(" << codeId << ") answered " << (shown ? "yes" : "no") << ".\n";
    for (auto& vs : session.AllInstances()) {
      if (vs.IsClosed()) continue;
      auto dte = vs.Dte();
      automation::ForEachItem(dte->GetObjectRef("Documents"), [&](const automation::Variant& doc) {
        out << "Visual Studio has open: " << doc.ToObject()->Get("FullName").ToString() << "\n";
      });
    }

    Section(out, 6, "Disconnect", "The host unloads the add-in.");
    session.Disconnect();
    session.Finish();
    out << "Disconnected.\n";
  }

  Section(out, 7, "What changed on disk", "Compared with the examples as they were copied.");
  Changes(out, "In the example folder:", before, Snapshot(work / "examples"));
  Changes(out, "In the add-in's data folder:", {}, Snapshot(data));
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
