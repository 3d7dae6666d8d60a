// Writing the code of a model's new classes into a Visual Studio 2008
// project, as `halyard-host generate` does: every class its own file, added
// to the project, the run committed to disk. Time per run and per class, for
// 100 to 10 000 classes.
//
//   out/native-release/bench/halyard_bench --benchmark_filter=BM_GenerateClasses
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/Report.h"
#include "hostside/Exporter.h"
#include "hostside/HostWork.h"
#include "tools/HostSession.h"
#include "tools/Scenario.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using halyard::host::HostOptions;
using halyard::host::HostSession;

// Written into both the solution's project entry and the project file; the two must agree.
constexpr const char* kGuid = "{4C1D8E2A-7B3F-4A96-9E05-D2B7F18C3A64}";

// Creates missing parent folders and writes in binary mode, so the CR LF line ends and byte order
// marks in the texts below reach the disk unchanged.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A solution with one empty C# library and a model of `classes` classes,
// each with a field and a method, in the namespace Acme; linked.
fs::path MakeSolution(int classes) {
  // The class count is part of the folder name, for example "export-100", which keeps the sizes
  // apart.
  fs::path root = TempFolder("export-" + std::to_string(classes));
  Write(root / "Acme.sln",
        std::string("\xEF\xBB\xBF\r\nMicrosoft Visual Studio Solution File, Format Version 10.00\r\n"
                    "# Visual Studio 2008\r\nProject(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"Core\", "
                    "\"Core\\Core.csproj\", \"") +
            kGuid + "\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n");
  Write(root / "Core/Core.csproj",
        std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project ToolsVersion=\"3.5\" "
                    "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n  <PropertyGroup>\r\n"
                    "    <ProjectGuid>") +
            kGuid +
            "</ProjectGuid>\r\n    <RootNamespace>Acme</RootNamespace>\r\n  </PropertyGroup>\r\n  <ItemGroup>\r\n"
            "    <Compile Include=\"Program.cs\" />\r\n  </ItemGroup>\r\n"
            "  <Import Project=\"$(MSBuildToolsPath)\\Microsoft.CSharp.targets\" />\r\n</Project>\r\n");
  // Program stands in the project and in the model alike, so it is not a new class and is not
  // among the files the benchmark expects to be written.
  Write(root / "Core/Program.cs", "namespace Acme\r\n{\r\n    public class Program\r\n    {\r\n    }\r\n}\r\n");
  std::ostringstream model;
  model << "<Repository><Package Name=\"Model\"><Package Name=\"Core\"><Package Name=\"Acme\">"
           "<Element Name=\"Program\"/>";
  for (int i = 0; i < classes; ++i)
    model << "<Element Name=\"C" << i << "\"><Item Kind=\"23\" Name=\"count\" Type=\"int\"/>"
          << "<Item Kind=\"24\" Name=\"Total\" Type=\"decimal\"><Param Name=\"rate\" Type=\"decimal\"/></Item>"
          << "</Element>";
  model << "</Package></Package></Package></Repository>";
  Write(root / "model.xml", model.str());
  return root;
}

// Starts a session on the solution, with its data kept under the same root, so a second call finds
// what the first one stored. The caller's streams are handed to the session and should outlive it.
// Throws if the add-in does not connect.
std::unique_ptr<HostSession> Open(const fs::path& root, std::ostream& out, std::istream& in) {
  HostOptions options;
  options.dataHome = (root / "data").string();
  options.configHome = options.dataHome;
  options.quiet = true;
  auto session = std::make_unique<HostSession>(options, out, in);
  session->Shell().SetAutoAnswer(true);
  session->OpenRepository((root / "model.xml").string());
  session->StartVisualStudio((root / "Acme.sln").string());
  if (!session->Connect()) throw std::runtime_error("the add-in did not connect");
  return session;
}

// Each iteration builds a fresh solution, links it in one session, and generates in a second one.
// Only the generation and the closing of that second session are timed.
void BM_GenerateClasses(benchmark::State& state) {
  int classes = static_cast<int>(state.range(0));
  std::ostringstream out;
  std::istringstream in;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path root = MakeSolution(classes);
    {
      auto session = Open(root, out, in);
      // The dialog answers have to be loaded before Vantor_Connect is called: confirm the message,
      // pick the first package row and the project Core, then press connect.
      session->Shell().Load(halyard::host::Scenario::Parse(
          "message ok \"Connect package\"\ndialog frmConnections\n  wait 1000\n  click ListViewTessaryPackages 0\n"
          "  click ListViewVSProjects \"Core\"\n  wait 1000\n  press cmdConnect\nend\n"));
      auto package = session->FindPackage("Core");
      automation::ObjectPtr repo = session->RepositoryObject();
      int32_t id = package->id;
      std::string guid = package->guid;
      // Only -1 counts as linked here; any other result ends the benchmark with an exception.
      if (session->Addin().Vantor_Connect(repo, id, guid) != -1) throw std::runtime_error("not linked");
      package->Linked(true);
      // The link must be saved before this session ends, because the second session reads the
      // model from disk again. The enclosing block then destroys this session before the next one
      // opens the same files.
      session->SaveRepository();
      session->Disconnect();
      session->Finish();
    }
    auto session = Open(root, out, in);
    auto package = session->FindPackage("Core");
    state.ResumeTiming();

    halyard::hostside::HostWork work;
    halyard::hostside::GenerateClasses(*session, *package, {}, work);
    // Disconnect and Finish stay inside the timed part, so that the measured time covers the run
    // up to its end and not just GenerateClasses.
    session->Disconnect();
    session->Finish();

    state.PauseTiming();
    // One file per model class is expected: 100 classes must give exactly 100 written files.
    if (work.filesWritten.size() != static_cast<size_t>(classes))
      NoteFailure(state, "BM_GenerateClasses/" + std::to_string(classes), "not every class was written");
    // The session is destroyed before its folder is deleted, both with the clock stopped. Emptying
    // the output afterwards keeps text from piling up over iterations.
    session.reset();
    fs::remove_all(root);
    out.str({});
    state.ResumeTiming();
  }
  state.counters["classes"] = classes;
  // The flags turn the value into measured time per class in microseconds. With 1000 classes the
  // value is 0.001; if a run takes 2 s the rate is 0.0005, and inverted that gives 2000 µs per
  // class.
  state.counters["per_class_us"] = benchmark::Counter(classes * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
// A single iteration per size, since every iteration repeats the untimed building and linking of a
// whole solution.
BENCHMARK(BM_GenerateClasses)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
