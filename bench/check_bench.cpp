// `halyard-host check` run as a user runs it, on a generated solution of
// 2 000 C# files and 20 000 types with a model stating the same types and
// members, against tree-sitter's bare parse of the same files.
//
//   out/native-release/bench/halyard_bench --benchmark_filter=BM_CheckGate
// Goal: BM_CheckGate within 2.0 times the bare parse in elapsed time. The
// parse runs in the same iterations, by turns before and after the check
// (counters "parse_seconds", "parse_cpu_seconds"), so that both see the
// same machine. Processor time ("cpu_seconds") is reported beside it; the
// peak resident memory of the check process is "peak_mb".
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/Report.h"

extern "C" const TSLanguage* tree_sitter_c_sharp(void);

namespace bench {
namespace {

constexpr int kFiles = 2000;
constexpr int kTypesPerFile = 10;
constexpr int kNamespaces = 50;

// Runs halyard-host with `args`; what the child itself used.
ChildRun RunHost(const std::vector<std::string>& args) {
  std::vector<std::string> words{HalyardHost()};
  words.insert(words.end(), args.begin(), args.end());
  return RunChildProcess(words, 600);
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The solution and its model, written once: each file holds ten types of
// the four kinds in one of 50 namespaces; the model states each type with
// its members as elements, in sub-packages Big/AreaN.
const std::filesystem::path& Folder() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path root = TempFolder("check");
    std::filesystem::create_directories(root / "Big");
    std::string items;
    std::vector<std::string> areas(kNamespaces);
    for (int f = 0; f < kFiles; ++f) {
      std::string name = "File" + std::to_string(f) + ".cs";
      items += "    <Compile Include=\"" + name + "\" />\n";
      std::string area = std::to_string(f % kNamespaces);
      std::string text = "using System;\n\nnamespace Big.Area" + area + "\n{\n";
      std::string& model = areas[f % kNamespaces];
      for (int t = 0; t < kTypesPerFile; ++t) {
        std::string id = std::to_string(f) + "_" + std::to_string(t);
        switch (t % 4) {
          case 0:
            text += "    public class C" + id + "\n    {\n        private int count;\n"
                    "        public string Name { get { return null; } }\n"
                    "        public int Compare(object other, int depth) { return count; }\n    }\n";
            model += "<Element Name=\"C" + id + "\"><Item Kind=\"23\" Name=\"count\" Type=\"int\"/>"
                     "<Item Kind=\"23\" Name=\"Name\" Type=\"string\"/><Item Kind=\"24\" Name=\"Compare\" Type=\"int\">"
                     "<Param Name=\"other\" Type=\"object\"/><Param Name=\"depth\" Type=\"int\"/></Item></Element>\n";
            break;
          case 1:
            text += "    public interface I" + id + "\n    {\n        void Run(int times, string label);\n    }\n";
            model += "<Element Name=\"I" + id + "\" Type=\"Interface\"><Item Kind=\"24\" Name=\"Run\" Type=\"void\">"
                     "<Param Name=\"times\" Type=\"int\"/><Param Name=\"label\" Type=\"string\"/></Item></Element>\n";
            break;
          case 2:
            text += "    public struct S" + id + "\n    {\n        public double X, Y;\n    }\n";
            model += "<Element Name=\"S" + id + "\" Type=\"Struct\"/>\n";
            break;
          default:
            text += "    public enum E" + id + " { One, Two = 2, Three }\n";
            model += "<Element Name=\"E" + id + "\" Type=\"Enumeration\"><Item Kind=\"23\" Name=\"One\"/>"
                     "<Item Kind=\"23\" Name=\"Two\" Value=\"2\"/><Item Kind=\"23\" Name=\"Three\" Value=\"3\"/></Element>\n";
        }
      }
      text += "}\n";
      std::ofstream(root / "Big" / name, std::ios::binary) << text;
    }
    std::ofstream(root / "Big" / "Big.csproj", std::ios::binary)
        << "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n  <PropertyGroup>\n"
           "    <ProjectGuid>{B1B2B3B4-0000-4000-8000-000000000002}</ProjectGuid>\n  </PropertyGroup>\n"
           "  <ItemGroup>\n" + items + "  </ItemGroup>\n</Project>\n";
    std::ofstream(root / "Big.sln", std::ios::binary)
        << "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\n"
           "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"Big\", \"Big\\Big.csproj\", "
           "\"{B1B2B3B4-0000-4000-8000-000000000002}\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n";
    std::ofstream repo(root / "Big.repository.xml", std::ios::binary);
    repo << "<Repository><Package Name=\"Model\"><Package Name=\"Big\"><Package Name=\"Big\">\n";
    for (int a = 0; a < kNamespaces; ++a)
      repo << "<Package Name=\"Area" << a << "\">\n" << areas[a] << "</Package>\n";
    repo << "</Package></Package></Package></Repository>\n";
    repo.close();
    if (RunHost({"link", "--quiet", "--yes", "--repo", (root / "Big.repository.xml").string(), "--solution",
                 (root / "Big.sln").string(), "--package", "Model/Big", "--project", "Big", "--data",
                 (root / "data").string()})
            .status != 0)
      std::abort();
    return root;
  }();
  return root;
}

double BareParseSeconds(double* cpu = nullptr) {
  double cpuStart = CpuSeconds(RUSAGE_SELF);
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_c_sharp());
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFiles; ++f) {
    std::ifstream in(Folder() / "Big" / ("File" + std::to_string(f) + ".cs"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size()));
    benchmark::DoNotOptimize(tree);
    ts_tree_delete(tree);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ts_parser_delete(parser);
  if (cpu) *cpu += CpuSeconds(RUSAGE_SELF) - cpuStart;
  return seconds;
}

void BM_CheckGate(benchmark::State& state) {
  const auto& root = Folder();
  std::vector<std::string> check{"check", "--repo", (root / "Big.repository.xml").string(), "--solution",
                                 (root / "Big.sln").string(), "--package", "Model/Big", "--data",
                                 (root / "data").string()};
  double checkCpu = 0, peak = 0, parseSeconds = 0, parseCpu = 0;
  int runs = 0;
  static int turn = 0;  // each repetition is one iteration: the order turns across them
  for (auto _ : state) {
    const bool parseFirst = turn++ % 2 == 0;
    if (parseFirst) parseSeconds += BareParseSeconds(&parseCpu);
    ChildRun run = RunHost(check);
    if (run.status != 0) NoteFailure(state, "BM_CheckGate", "check did not find the model in sync");
    state.SetIterationTime(run.seconds);
    if (!parseFirst) parseSeconds += BareParseSeconds(&parseCpu);
    checkCpu += run.cpuSeconds;
    peak = std::max(peak, run.peakMb);
    ++runs;
  }
  state.counters["types"] = kFiles * kTypesPerFile;
  state.counters["files"] = kFiles;
  state.counters["cpu_seconds"] = runs ? checkCpu / runs : 0;
  state.counters["parse_seconds"] = runs ? parseSeconds / runs : 0;
  state.counters["parse_cpu_seconds"] = runs ? parseCpu / runs : 0;
  state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_CheckGate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace bench
