// The code model walk of CVSModel::LoadCurrent on builder projects: the
// automation calls it costs per type (the benchmark's mix), and its time
// per type in one large namespace whose interfaces name project bases.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "addin/TessaryVS.h"
#include "bench/Report.h"
#include "codemodel/CVSModel.h"
#include "platform/native/NativePlatform.h"
#include "standins/visualstudio/VisualStudio.h"
#include "ui/scripted/ScriptedShell.h"

namespace bench {
namespace {

namespace vs = standins::vs;

struct Fixture {
  Fixture()
      : root(TempFolder("codemodel")),
        os(platform::native::NativeOptions::ForTests(root)),
        tessary(os.Get(), shell),
        studio(vs::VisualStudio::Start(os, "8.0", vs::StartOptions::UserStarted())),
        project(&studio.AddSolution(root + "/App.sln")
                     .AddProject("App", vs::kind::kCSharpProject, "{9E1C0000-0000-0000-0000-000000000001}",
                                 root + "/App")) {
    project->SetLanguage(vs::language::kCSharp);
    project->AddStandardReferences();
  }
  void Bind() {
    model = std::make_shared<halyard::CVSModel>(tessary);
    model->SetProject(project->shared_from_this());
  }
  ~Fixture() { studio.Close(); }

  std::string root;
  platform::native::NativePlatform os;
  ui::scripted::ScriptedShell shell;
  halyard::TessaryVS tessary;
  vs::VisualStudio studio;
  vs::Project* project;
  std::shared_ptr<halyard::CVSModel> model;
};

// 1 000 types in 10 namespaces over 100 files: classes, interfaces with a
// documentation comment and a base, structures and enumerations with two
// constants; every file under source control, half of them checked out.
void BM_WalkCalls(benchmark::State& state) {
  constexpr int kTypes = 1000;
  Fixture f;
  for (int i = 0; i < kTypes; ++i) {
    const std::string file = "F" + std::to_string(i / 10) + ".cs";
    vs::CodeElement& ns = f.project->AddFile(file).AddNamespace("Ns" + std::to_string(i % 10));
    const std::string name = "T" + std::to_string(i);
    switch (i % 4) {
      case 0: ns.AddClass(name); break;
      case 1: ns.AddInterface(name).Doc("<summary>x</summary>").Base("System.IDisposable"); break;
      case 2: ns.AddStruct(name); break;
      case 3: ns.AddEnum(name).AddConstant("A").Up().AddConstant("B"); break;
    }
    if (i % 4 == 0) f.studio.SetSourceControl(f.root + "/App/" + file, i % 8 == 0);
  }
  f.Bind();
  for (auto _ : state) {
    f.studio.Calls().Reset();
    f.model->LoadCurrent();
  }
  state.counters["calls_per_type"] = static_cast<double>(f.studio.Calls().Total()) / kTypes;
  for (const auto& [member, count] : f.studio.Calls().ByMember())
    state.counters["m:" + member] = static_cast<double>(count) / kTypes;
}
BENCHMARK(BM_WalkCalls)->Unit(benchmark::kMillisecond);

// One namespace of n types over n/10 files; each interface derives from
// the interface declared before it, so every base is a project type.
void BM_WalkOneNamespace(benchmark::State& state) {
  const int types = static_cast<int>(state.range(0));
  Fixture f;
  for (int i = 0; i < types; ++i) {
    vs::CodeElement& ns = f.project->AddFile("F" + std::to_string(i / 10) + ".cs").AddNamespace("Big.Area");
    const std::string name = "T" + std::to_string(i);
    switch (i % 4) {
      case 0: ns.AddClass(name); break;
      case 1: {
        vs::CodeElement& iface = ns.AddInterface(name);
        if (i > 4) iface.Base("T" + std::to_string(i - 4));
        break;
      }
      case 2: ns.AddStruct(name); break;
      case 3: ns.AddEnum(name).AddConstant("A"); break;
    }
  }
  f.Bind();
  // The stand-in works out a namespace's members and the bases on the first
  // walk after its code changes (Visual Studio has them from the project's
  // load). Untimed here: at 1 000 types that walk is one of hundreds of
  // iterations, at 100 000 one of two, so it would weigh on the large size
  // alone.
  f.model->LoadCurrent();
  for (auto _ : state) f.model->LoadCurrent();
  state.counters["types"] = types;
}
BENCHMARK(BM_WalkOneNamespace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// GetNewFilePath asked n times for one class name (a model with many
// classes of one name in different namespaces).
void BM_NewFilePaths(benchmark::State& state) {
  const int names = static_cast<int>(state.range(0));
  Fixture f;
  f.project->SetProperty("FullPath", automation::Variant(f.root + "/App/"));
  f.Bind();
  for (auto _ : state) {
    state.PauseTiming();
    auto reader = std::make_shared<halyard::CVSModel>(f.tessary);
    reader->SetProject(f.project->shared_from_this());
    state.ResumeTiming();
    for (int i = 0; i < names; ++i) benchmark::DoNotOptimize(reader->GetNewFilePath("@Ns" + std::to_string(i) + "#Shape"));
  }
}
BENCHMARK(BM_NewFilePaths)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
