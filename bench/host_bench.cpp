// halyard-host run as a user runs it, on generated solutions: check, and
// merge with a moved solution folder and with a first import. Each run is
// a child process: its wall time is the benchmark's time and its peak
// resident size a counter (peak_mb).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/Report.h"
#include "merge/frmMergeProject.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int kTypesPerFile = 10;
constexpr int kFilesPerFolder = 100;
// A run at the largest size that takes longer is stopped and reported.
constexpr double kLimitSeconds = 180;

// Google Benchmark cannot sum up repetitions of which some failed, so a
// failure is noted for the table and the run counts as done.
void NotRun(benchmark::State& state, const std::string& name, const std::string& why) {
  for (auto _ : state) state.SetIterationTime(0);
  NoteFailure(state, name, why);
}

std::string FileName(int f) { return "Area" + std::to_string(f / kFilesPerFolder) + "/File" + std::to_string(f) + ".cs"; }

const char* const kProjectGuid = "{A1B2C3D4-0000-4000-8000-00000000AB01}";

// A solution of `types` types and a host repository whose linked package
// holds them with their files where they are (in sync), or where they were
// before the solution folder moved, or holds nothing yet (a first import).
enum class Package { InSync, Moved, Empty };

struct World {
  std::string root, repository, pristine, solution, data, modelXml, codeXml;
};

void WriteWorld(World& w, int types, Package kind) {
  const bool empty = kind == Package::Empty;
  const int files = types / kTypesPerFile;
  fs::create_directories(w.root + "/App");
  std::string items;
  for (int f = 0; f < files; ++f) {
    fs::create_directories(fs::path(w.root + "/App/" + FileName(f)).parent_path());
    std::ofstream(w.root + "/App/" + FileName(f), std::ios::binary) << CSharpFile(f, kTypesPerFile, "App.Area" + std::to_string(f / kFilesPerFolder));
    std::string windows = FileName(f);
    for (char& c : windows)
      if (c == '/') c = '\\';
    items += "    <Compile Include=\"" + windows + "\" />\r\n";
  }
  std::ofstream(w.root + "/App/App.csproj", std::ios::binary)
      << "\xEF\xBB\xBF<Project DefaultTargets=\"Build\" xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
         "  <PropertyGroup>\r\n    <ProjectGuid>" << kProjectGuid << "</ProjectGuid>\r\n"
         "    <OutputType>Library</OutputType>\r\n    <RootNamespace>App</RootNamespace>\r\n"
         "    <AssemblyName>App</AssemblyName>\r\n  </PropertyGroup>\r\n  <ItemGroup>\r\n"
         "    <Reference Include=\"System\" />\r\n  </ItemGroup>\r\n  <ItemGroup>\r\n"
      << items << "  </ItemGroup>\r\n  <Import Project=\"$(MSBuildBinPath)\\Microsoft.CSharp.targets\" />\r\n</Project>\r\n";
  std::ofstream(w.solution, std::ios::binary)
      << "\xEF\xBB\xBF\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\n# Visual Studio 2005\r\n"
         "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"App\", \"App\\App.csproj\", \""
      << kProjectGuid << "\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n";

  // The package as the host keeps it: a sub-package per namespace, an
  // element per type with the file it was generated into before the move.
  std::string repo = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Repository LibraryVersion=\"793\">\n"
                     "  <Package Name=\"Model\">\n    <Package Name=\"AppModel\">\n";
  std::string model = "<CodeModel Name=\"App\">", code = model;
  if (!empty) {
    repo += "      <Package Name=\"App\">\n";
    model += "<Namespace Name=\"App\">";
    code += "<Namespace Name=\"App\">";
    for (int folder = 0; folder * kFilesPerFolder < files; ++folder) {
      const std::string area = "Area" + std::to_string(folder);
      repo += "        <Package Name=\"" + area + "\">\n";
      model += "<Namespace Name=\"" + area + "\">";
      code += "<Namespace Name=\"" + area + "\">";
      for (int f = folder * kFilesPerFolder; f < std::min(files, (folder + 1) * kFilesPerFolder); ++f) {
        const std::string newFile = w.root + "/App/" + FileName(f);
        // Moved: the files as halyard-host writes them, relative to the
        // solution's folder, which was elsewhere when the package was linked.
        std::string oldFile = newFile;
        if (kind == Package::Moved) {
          oldFile = "App\\" + FileName(f);
          for (char& c : oldFile)
            if (c == '/') c = '\\';
        }
        for (int t = 0; t < kTypesPerFile; ++t) {
          const std::string id = std::to_string(f) + "_" + std::to_string(t);
          static const char* const kPrefix[] = {"C", "I", "S", "E"};
          static const char* const kType[] = {"Class", "Interface", "Struct", "Enumeration"};
          static const char* const kTag[] = {"Class", "Class", "Struct", "Enum"};
          const int k = t % 4;
          const std::string name = kPrefix[k] + id;
          // An enumeration's constants are modelled as its attributes.
          const std::string constants =
              k == 3 ? "<Item Kind=\"23\" Name=\"One\"/><Item Kind=\"23\" Name=\"Two\"/><Item Kind=\"23\" Name=\"Three\"/>"
                     : "";
          const std::string attributes =
              k == 3 ? "<Attribute Name=\"One\"/><Attribute Name=\"Two\"/><Attribute Name=\"Three\"/>" : "";
          repo += "          <Element Name=\"" + name + "\" Type=\"" + kType[k] + "\" CodeFile=\"" + oldFile + "\">" +
                  constants + "</Element>\n";
          model += std::string("<") + kTag[k] + " Name=\"" + name + "\"><GenFile>" + oldFile + "</GenFile>" + attributes +
                   "</" + kTag[k] + ">";
          code += std::string("<") + kTag[k] + " Name=\"" + name + "\"><GenLanguage>C#</GenLanguage><GenFile>" +
                  newFile + "</GenFile>" + attributes + "</" + kTag[k] + ">";
        }
      }
      repo += "        </Package>\n";
      model += "</Namespace>";
      code += "</Namespace>";
    }
    repo += "      </Package>\n";
    model += "</Namespace>";
    code += "</Namespace>";
  }
  repo += "    </Package>\n  </Package>\n</Repository>\n";
  model += "</CodeModel>";
  code += "</CodeModel>";
  std::ofstream(w.repository, std::ios::binary) << repo;
  std::ofstream(w.modelXml, std::ios::binary) << model;
  std::ofstream(w.codeXml, std::ios::binary) << code;
}

std::vector<std::string> Common(const World& w) {
  return {"--repo", w.repository, "--solution", w.solution, "--package", "AppModel", "--data", w.data};
}

// Made once per size and kind; the linked repository is kept aside so
// that every run starts from it.
const World& WorldOf(int types, Package kind) {
  static std::map<std::pair<int, Package>, World> worlds;
  World& w = worlds[{types, kind}];
  if (!w.root.empty()) return w;
  static const char* const kNames[] = {"insync", "moved", "empty"};
  w.root = TempFolder("host-" + std::to_string(types) + "-" + kNames[static_cast<int>(kind)]);
  w.repository = w.root + "/App.repository.xml";
  w.pristine = w.root + "/App.repository.linked.xml";
  w.solution = w.root + "/App.sln";
  w.data = w.root + "/appdata";
  w.modelXml = w.root + "/model.xml";
  w.codeXml = w.root + "/code.xml";
  WriteWorld(w, types, kind);
  auto link = [&](const std::string& solution, bool force) {
    std::vector<std::string> args = {HalyardHost(), "link"};
    for (auto& a : Common(w)) args.push_back(a == w.solution ? solution : a);
    for (const char* a : {"--project", "App", "--yes"}) args.push_back(a);
    if (force) args.push_back("--force");
    ChildRun run = RunChildProcess(args, 600);
    if (run.status != 0)
      std::fprintf(stderr, "linking the generated package failed (%d); see %s\n", run.status, run.output.c_str());
    return run.status == 0;
  };
  bool linked = true;
  if (kind == Package::Moved) {
    // Linked where the solution was; moved here since, so the record names
    // the old place until `link --force` points it here.
    const std::string before = w.root + "/before";
    fs::create_directories(before);
    fs::rename(w.root + "/App", before + "/App");
    fs::rename(w.solution, before + "/App.sln");
    linked = link(before + "/App.sln", false);
    fs::rename(before + "/App", w.root + "/App");
    fs::rename(before + "/App.sln", w.solution);
    linked = linked && link(w.solution, true);
  } else {
    linked = link(w.solution, false);
  }
  if (!linked) {
    w.pristine.clear();
    return w;
  }
  fs::copy_file(w.repository, w.pristine, fs::copy_options::overwrite_existing);
  return w;
}

// The error a failed run showed, or its last line: its output file goes
// with the run's folders.
std::string WhatFailed(const std::string& output) {
  std::ifstream in(output, std::ios::binary);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("**   Error:", 0) == 0) return line.substr(5);
    if (!line.empty()) last = line;
  }
  return last;
}

void RunHost(benchmark::State& state, const char* function, Package kind, const std::vector<std::string>& command) {
  const int types = static_cast<int>(state.range(0));
  const std::string name = std::string(function) + "/" + std::to_string(types);
  // A merge passes the types it brings over in name arrays of at most
  // 32 767 entries and refuses more (automation error 6) before it changes
  // anything: such a size is not a merge a user can run.
  if (command[0] == "merge" && types > static_cast<int>(halyard::kMaxNameArrayEntries))
    return NotRun(state, name, "not run: a merge refuses more than 32 767 types in one list");
  const World& w = WorldOf(types, kind);
  if (w.pristine.empty()) return NotRun(state, name, "the package could not be linked");
  // A size ten times one that already took a tenth of the limit is not
  // run: it would only be stopped.
  static std::map<std::string, double> tookAt;
  const std::string what = command[0] + (kind == Package::Empty ? "-empty" : kind == Package::Moved ? "-moved" : "");
  if (auto it = tookAt.find(what + "/" + std::to_string(types / 10)); it != tookAt.end() && it->second * 10 > kLimitSeconds)
    return NotRun(state, name, "not run: " + std::to_string(types / 10) + " types took " +
                             std::to_string(static_cast<int>(it->second)) + " s");
  double peak = 0, slowest = 0;
  for (auto _ : state) {
    fs::copy_file(w.pristine, w.repository, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {HalyardHost()};
    for (auto& a : command) args.push_back(a);
    for (auto& a : Common(w)) args.push_back(a);
    ChildRun run = RunChildProcess(args, kLimitSeconds);
    state.SetIterationTime(run.seconds);
    // The loop runs to its end: a benchmark may not leave it early.
    if (run.timedOut) {
      NoteFailure(state, name, "stopped after " + std::to_string(static_cast<int>(kLimitSeconds)) + " s");
      run.seconds = kLimitSeconds;
    } else if (run.status != 0 && !(command[0] == "check" && run.status == 1)) {
      // check: 0 agree, 1 differ; the others: 0.
      NoteFailure(state, name, "exit status " + std::to_string(run.status) + ": " + WhatFailed(run.output));
    }
    peak = std::max(peak, run.peakMb);
    slowest = std::max(slowest, run.seconds);
  }
  double& took = tookAt[what + "/" + std::to_string(types)];
  took = std::max(took, slowest);
  state.counters["peak_mb"] = peak;
  state.counters["types"] = types;
}

void BM_Check(benchmark::State& state) { RunHost(state, "BM_Check", Package::InSync, {"check"}); }
void BM_CheckMoved(benchmark::State& state) { RunHost(state, "BM_CheckMoved", Package::Moved, {"check"}); }
void BM_MergeMoved(benchmark::State& state) { RunHost(state, "BM_MergeMoved", Package::Moved, {"merge", "--synch", "reverse", "--yes"}); }
void BM_MergeFirstImport(benchmark::State& state) {
  RunHost(state, "BM_MergeFirstImport", Package::Empty, {"merge", "--import", "all", "--yes"});
}

// The baseline of the memory figures: a process that only parses the two
// Model documents a check compares.
void BM_BareParsePeak(benchmark::State& state) {
  const World& w = WorldOf(static_cast<int>(state.range(0)), Package::InSync);
  double peak = 0;
  for (auto _ : state) {
    ChildRun run = RunChildProcess({Self(), "--parse-documents", w.codeXml, w.modelXml}, kLimitSeconds);
    state.SetIterationTime(run.seconds);
    if (run.status != 0) NoteFailure(state, "BM_BareParsePeak/" + std::to_string(state.range(0)), "the parse failed");
    peak = std::max(peak, run.peakMb);
  }
  state.counters["peak_mb"] = peak;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int types : {2000, 20000, 200000}) b->Arg(types);
  b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Check)->Apply(Sizes);
BENCHMARK(BM_CheckMoved)->Arg(20000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// A merge of the larger sizes takes minutes: one run each.
BENCHMARK(BM_MergeMoved)->Apply(Sizes)->Repetitions(1);
BENCHMARK(BM_MergeFirstImport)->Apply(Sizes)->Repetitions(1);
BENCHMARK(BM_BareParsePeak)->Arg(20000)->Arg(200000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

bool ParseDocuments(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "--parse-documents") return false;
  pugi::xml_document code, model;
  if (!code.load_file(argv[2]) || !model.load_file(argv[3])) std::exit(1);
  return true;
}

}  // namespace bench
