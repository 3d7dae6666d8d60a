// The code model walk over a 1000-type project: time per load and the
// automation calls it costs, per type and per member.
//
//   out/native/bench/codemodel_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "addin/TessaryVS.h"
#include "codemodel/CVSModel.h"
#include "platform/native/NativePlatform.h"
#include "standins/visualstudio/VisualStudio.h"
#include "ui/scripted/ScriptedShell.h"

namespace {

namespace vs = standins::vs;

// 1000 types in 10 namespaces over 100 files: classes, interfaces,
// structures and enumerations with two constants, a quarter of the files
// under source control.
struct Fixture {
  explicit Fixture(int types)
      : root((std::filesystem::temp_directory_path() / "codemodel_bench").string()),
        os(platform::native::NativeOptions::ForTests(root)),
        tessary(os.Get(), shell),
        studio(vs::VisualStudio::Start(os, "8.0", vs::StartOptions::UserStarted())) {
    vs::Project& p = studio.AddSolution(root + "/App.sln")
                         .AddProject("App", vs::kind::kCSharpProject, "{9E1C0000-0000-0000-0000-000000000001}",
                                     root + "/App");
    p.SetLanguage(vs::language::kCSharp);
    p.AddStandardReferences();
    for (int i = 0; i < types; ++i) {
      const std::string file = "F" + std::to_string(i / 10) + ".cs";
      vs::CodeElement& ns = p.AddFile(file).AddNamespace("Ns" + std::to_string(i % 10));
      const std::string name = "T" + std::to_string(i);
      switch (i % 4) {
        case 0: ns.AddClass(name); break;
        case 1: ns.AddInterface(name).Doc("<summary>x</summary>").Base("System.IDisposable"); break;
        case 2: ns.AddStruct(name); break;
        case 3: ns.AddEnum(name).AddConstant("A").Up().AddConstant("B"); break;
      }
      if (i % 4 == 0) studio.SetSourceControl(root + "/App/" + file, i % 8 == 0);
    }
    model = std::make_shared<halyard::CVSModel>(tessary);
    model->SetProject(p.shared_from_this());
  }
  ~Fixture() {
    studio.Close();
    std::filesystem::remove_all(root);
  }

  std::string root;
  platform::native::NativePlatform os;
  ui::scripted::ScriptedShell shell;
  halyard::TessaryVS tessary;
  vs::VisualStudio studio;
  std::shared_ptr<halyard::CVSModel> model;
};

void BM_LoadCurrent(benchmark::State& state) {
  const int types = static_cast<int>(state.range(0));
  Fixture f(types);
  f.studio.Calls().Reset();
  f.model->LoadCurrent();
  const auto byMember = f.studio.Calls().ByMember();
  const double calls = static_cast<double>(f.studio.Calls().Total());
  for (auto _ : state) f.model->LoadCurrent();
  state.counters["calls_per_load"] = calls;
  state.counters["calls_per_type"] = calls / types;
  static bool printed = false;
  if (!printed) {
    printed = true;
    std::fprintf(stderr, "calls for %d types: %.0f (%.2f per type)\n", types, calls, calls / types);
    for (const auto& [member, count] : byMember)
      std::fprintf(stderr, "  %-20s %8lld\n", member.c_str(), static_cast<long long>(count));
  }
}
BENCHMARK(BM_LoadCurrent)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
