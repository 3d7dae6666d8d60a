// Paths that grow with a project, each at three sizes a factor of 10
// apart: loading a project folder and one large file into the stand-in,
// saving a repository, the list rows of the merge dialog and the export
// assignment.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "addin/TessaryVS.h"
#include "bench/Report.h"
#include "compare/CChange.h"
#include "export/ListChecks.h"
#include "export/frmExportNewClass.h"
#include "platform/native/NativePlatform.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/VisualStudio.h"
#include "ui/Controls.h"
#include "ui/scripted/ScriptedShell.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// A solution of one C# project whose `files` files (one class each) sit
// in one folder, or whose one file holds `types` documented types.
std::string WriteProject(const std::string& root, int files, int typesInOne) {
  fs::create_directories(root + "/P");
  std::string items;
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(root + "/P/" + name, std::ios::binary) << text;
    items += "    <Compile Include=\"" + name + "\" />\r\n";
  };
  for (int f = 0; f < files; ++f)
    write("File" + std::to_string(f) + ".cs",
          "namespace P\r\n{\r\n    /// <summary>One.</summary>\r\n    public class C" + std::to_string(f) +
              "\r\n    {\r\n        public int Count;\r\n    }\r\n}\r\n");
  if (typesInOne) {
    std::string text = "namespace P\r\n{\r\n";
    for (int t = 0; t < typesInOne; ++t)
      text += "    /// <summary>\r\n    /// Type " + std::to_string(t) + ".\r\n    /// </summary>\r\n    public class T" +
              std::to_string(t) + "\r\n    {\r\n        /// <summary>The count.</summary>\r\n        public int Count;\r\n    }\r\n";
    write("Big.cs", text + "}\r\n");
  }
  std::ofstream(root + "/P/P.csproj", std::ios::binary)
      << "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n  <PropertyGroup>\r\n"
         "    <ProjectGuid>{B1B2B3B4-0000-4000-8000-0000000000F1}</ProjectGuid>\r\n  </PropertyGroup>\r\n"
         "  <ItemGroup>\r\n" << items << "  </ItemGroup>\r\n</Project>\r\n";
  std::ofstream(root + "/P.sln", std::ios::binary)
      << "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\n"
         "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"P\", \"P\\P.csproj\", "
         "\"{B1B2B3B4-0000-4000-8000-0000000000F1}\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n";
  return root + "/P.sln";
}

void Load(benchmark::State& state, const std::string& solution) {
  platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(TempFolder("os")));
  for (auto _ : state) {
    auto studio = standins::vs::VisualStudio::Start(os, "8.0");
    studio.OpenSolution(solution);
    benchmark::DoNotOptimize(studio.GetSolution().projects.size());
  }
}

void BM_LoadFolder(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Load(state, WriteProject(TempFolder("folder"), files, 0));
}
BENCHMARK(BM_LoadFolder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseOneFile(benchmark::State& state) {
  const int types = static_cast<int>(state.range(0));
  Load(state, WriteProject(TempFolder("onefile"), 0, types));
}
BENCHMARK(BM_ParseOneFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One package of n elements with an attribute and a method each.
void BM_RepositorySave(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  std::string xml = "<Repository LibraryVersion=\"793\"><Package Name=\"Model\"><Package Name=\"Big\" Linked=\"true\">";
  for (int e = 0; e < elements; ++e)
    xml += "<Element Name=\"C" + std::to_string(e) + "\" Type=\"Class\"><Item Kind=\"23\" Name=\"a\" Type=\"int\"/>"
           "<Item Kind=\"24\" Name=\"Run\" Type=\"void\"/></Element>";
  xml += "</Package></Package></Repository>";
  auto repository = standins::host::HostRepository::Parse(xml);
  // Elements added since the file was read are written after those it gave.
  auto big = repository->Roots().front()->packages.front();
  for (int e = 0; e < elements / 10; ++e) big->AddElement("New" + std::to_string(e), "Class");
  for (auto _ : state) benchmark::DoNotOptimize(repository->ToXml());
}
BENCHMARK(BM_RepositorySave)->Arg(800)->Arg(8000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The merge dialog's lists: rows added by key, a key met twice refused,
// then every row looked up by key as Go does.
void BM_ListRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  // The keys lie end to end in one text, as a merge's records hand them
  // over: held as strings, those past the short-string length (only at the
  // largest size) would each be a heap block of the benchmark's own to miss.
  std::string pool;
  std::vector<size_t> ends;
  for (int r = 0; r < rows; ++r) {
    pool += "@Ns" + std::to_string(r % 97) + "#Class" + std::to_string(r);
    ends.push_back(pool.size());
  }
  std::vector<std::string_view> keys;
  for (size_t r = 0, start = 0; r < ends.size(); start = ends[r++]) keys.emplace_back(pool.data() + start, ends[r] - start);
  for (auto _ : state) {
    ui::ListView list(nullptr, "lstExport");
    list.checkboxes = true;
    list.Reserve(keys.size());  // as the dialogs do before they fill a list
    for (const auto& key : keys) list.SetChecked(list.AddRow(key, key), false);
    try {
      list.AddRow("again", keys.front());
    } catch (const automation::Error&) {
    }
    halyard::SetAllChecked(list, true);
    int checked = 0;
    for (const auto& key : keys) checked += list.Checked(list.FindKey(key));
    benchmark::DoNotOptimize(checked);
  }
}
BENCHMARK(BM_ListRows)->Arg(400)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The export assignment dialog: its list filled from the records, every
// row checked and assigned to one file, the list filled again.
void BM_ExportAssign(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(TempFolder("export")));
  ui::scripted::ScriptedShell shell;
  halyard::TessaryVS vs(os.Get(), shell);
  halyard::ChangeList records;
  for (int r = 0; r < rows; ++r) {
    auto change = std::make_shared<halyard::CChange>();
    change->ChangeKind = halyard::CChange::SourceOnly;
    change->ElementPath = "@Ns" + std::to_string(r % 97) + "#Class" + std::to_string(r);
    change->GenFile = "/src/Class" + std::to_string(r) + ".cs";
    records.push_back(change);
  }
  for (auto _ : state) {
    halyard::frmExportNewClass dialog(vs);
    dialog.AssignedChanges = records;
    dialog.FillList(dialog.AssignedChanges);
    halyard::SetAllChecked(dialog.lvExport, true);
    dialog.AssignSelectedToFile("/src/All.cs");
    benchmark::DoNotOptimize(dialog.lvExport.RowCount());
  }
}
BENCHMARK(BM_ExportAssign)->Arg(400)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
