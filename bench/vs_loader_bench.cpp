// Loading a large C# solution into the Visual Studio stand-in, against
// tree-sitter's bare parse of the same files, run in the same iterations
// (counter "parse_seconds"), by turns before and after the load: the
// machine's speed drifts over minutes, so a baseline is only fair when it
// is measured beside what it is compared with.
#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/Report.h"
#include "platform/native/NativePlatform.h"
#include "standins/visualstudio/VisualStudio.h"

extern "C" const TSLanguage* tree_sitter_c_sharp(void);

namespace {

constexpr int kFiles = 1000;
constexpr int kTypesPerFile = 10;

// The generated solution: 1 000 files of 10 types each, in 50 namespaces.
const std::string& SolutionFolder() {
  static const std::string folder = [] {
    auto root = std::filesystem::temp_directory_path() / "halyard_vs_loader_bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Big");
    std::string items;
    for (int f = 0; f < kFiles; ++f) {
      std::string name = "File" + std::to_string(f) + ".cs";
      items += "    <Compile Include=\"" + name + "\" />\n";
      const std::string text = bench::CSharpFile(f, kTypesPerFile, "Big.Area" + std::to_string(f % 50));
      std::ofstream(root / "Big" / name, std::ios::binary) << text;
    }
    std::ofstream(root / "Big" / "Big.csproj", std::ios::binary)
        << "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n  <PropertyGroup>\n"
           "    <ProjectGuid>{B1B2B3B4-0000-4000-8000-000000000001}</ProjectGuid>\n  </PropertyGroup>\n"
           "  <ItemGroup>\n" + items + "  </ItemGroup>\n</Project>\n";
    std::ofstream(root / "Big.sln", std::ios::binary)
        << "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\n"
           "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"Big\", \"Big\\Big.csproj\", "
           "\"{B1B2B3B4-0000-4000-8000-000000000001}\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n";
    return root.string();
  }();
  return folder;
}

// One bare parse of every file, one parser for all as the fastest use of
// tree-sitter would have it; its wall time.
double BareParseSeconds(const std::string& folder) {
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_c_sharp());
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFiles; ++f) {
    std::ifstream in(folder + "/File" + std::to_string(f) + ".cs", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size()));
    benchmark::DoNotOptimize(tree);
    ts_tree_delete(tree);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ts_parser_delete(parser);
  return seconds;
}

void BM_LoadSolution(benchmark::State& state) {
  const std::string sln = SolutionFolder() + "/Big.sln";
  platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(SolutionFolder() + "/os"));
  double parseSeconds = 0;
  bool parseFirst = true;
  for (auto _ : state) {
    if (parseFirst) parseSeconds += BareParseSeconds(SolutionFolder() + "/Big");
    const auto start = std::chrono::steady_clock::now();
    {
      auto vs = standins::vs::VisualStudio::Start(os, "8.0");
      vs.OpenSolution(sln);
      benchmark::DoNotOptimize(vs.GetSolution().projects.size());
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!parseFirst) parseSeconds += BareParseSeconds(SolutionFolder() + "/Big");
    parseFirst = !parseFirst;
  }
  state.counters["types"] = kFiles * kTypesPerFile;
  state.counters["files"] = kFiles;
  state.counters["parse_seconds"] = parseSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadSolution)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
