// `halyard-host check` run as a user runs it, on a generated solution of
// 2 000 C# files and 20 000 types with a model stating the same types and
// members, against tree-sitter's bare parse of the same files.
//
//   out/native-release/bench/check_bench
// Goal: BM_Check within 2.0 times BM_BareParse ("x bare parse" in elapsed
// time, "cpu x bare parse" in processor time); "peak MiB" is the peak
// resident memory of the check process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" const TSLanguage* tree_sitter_c_sharp(void);
extern char** environ;

namespace {

constexpr int kFiles = 2000;
constexpr int kTypesPerFile = 10;
constexpr int kNamespaces = 50;

// Runs halyard-host with `args`, its output discarded; the exit status and
// the process's own resource use (time, peak memory).
int RunHost(const std::vector<std::string>& args, rusage& usage) {
  std::vector<std::string> words{HALYARD_HOST};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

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
    auto root = std::filesystem::temp_directory_path() / "halyard_check_bench";
    std::filesystem::remove_all(root);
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
    rusage usage{};
    if (RunHost({"link", "--quiet", "--yes", "--repo", (root / "Big.repository.xml").string(), "--solution",
                 (root / "Big.sln").string(), "--package", "Model/Big", "--project", "Big", "--data",
                 (root / "data").string()},
                usage) != 0)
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

void BM_BareParse(benchmark::State& state) {
  Folder();
  for (auto _ : state) state.SetIterationTime(BareParseSeconds());
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Check(benchmark::State& state) {
  const auto& root = Folder();
  std::vector<std::string> check{"check", "--repo", (root / "Big.repository.xml").string(), "--solution",
                                 (root / "Big.sln").string(), "--package", "Model/Big", "--data",
                                 (root / "data").string()};
  double parse = 0, total = 0, parseCpu = 0, checkCpu = 0, peak = 0;
  int runs = 0;
  for (auto _ : state) {
    parse += BareParseSeconds(&parseCpu);
    rusage usage{};
    auto start = std::chrono::steady_clock::now();
    int status = RunHost(check, usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) state.SkipWithError("check did not find the model in sync");
    state.SetIterationTime(seconds);
    total += seconds;
    checkCpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    peak = std::max(peak, static_cast<double>(usage.ru_maxrss) / 1024.0);
    ++runs;
  }
  state.counters["types"] = kFiles * kTypesPerFile;
  state.counters["x bare parse"] = runs ? total / parse : 0;
  // Processor time, which other work on a shared machine disturbs less.
  state.counters["cpu x bare parse"] = runs ? checkCpu / parseCpu : 0;
  state.counters["peak MiB"] = peak;
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
