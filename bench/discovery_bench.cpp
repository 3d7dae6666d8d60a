// One discovery pass over 3 running instances with 100 projects each, as
// OpenVSProject and every tick of the connections dialog walk them: first
// pass (every project file read) and repeated pass (files unchanged).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "addin/TessaryVS.h"
#include "automation/Object.h"
#include "platform/native/NativePlatform.h"
#include "standins/visualstudio/VisualStudio.h"
#include "ui/scripted/ScriptedShell.h"
#include "vslink/Discovery.h"

namespace {

namespace fs = std::filesystem;
namespace vs = standins::vs;
using automation::ObjectPtr;
using automation::Variant;

// Pass() has to return the product of these two, 300; both benchmarks compare against it and
// report it as the "projects" counter.
constexpr int kInstances = 3;
constexpr int kProjects = 100;

// Each pair of numbers gives its own GUID: instance 1, project 10 becomes
// {00000001-1111-2222-3333-00000000000A}. The text is 38 characters, so with its terminator it
// fits the buffer of 40.
std::string GuidFor(int instance, int project) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-1111-2222-3333-%012X}", instance, project);
  return buffer;
}

// A 2005-style C# project file of about 8 KB: properties, references and
// sixty compiled files.
std::string ProjectFile(const std::string& name, const std::string& guid) {
  std::ostringstream out;
  // The three leading bytes are the UTF-8 byte order mark. Line ends are written out as CR LF, so
  // the file has to be opened in binary mode to keep them as they are.
  out << "\xEF\xBB\xBF<Project DefaultTargets=\"Build\" xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
      << "  <PropertyGroup>\r\n    <Configuration Condition=\" '$(Configuration)' == '' \">Debug</Configuration>\r\n"
      << "    <Platform Condition=\" '$(Platform)' == '' \">AnyCPU</Platform>\r\n"
      << "    <ProductVersion>8.0.50727</ProductVersion>\r\n    <SchemaVersion>2.0</SchemaVersion>\r\n"
      << "    <ProjectGuid>" << guid << "</ProjectGuid>\r\n    <OutputType>Library</OutputType>\r\n"
      << "    <RootNamespace>" << name << "</RootNamespace>\r\n    <AssemblyName>" << name << "</AssemblyName>\r\n"
      << "  </PropertyGroup>\r\n";
  for (const char* config : {"Debug", "Release"})
    out << "  <PropertyGroup Condition=\" '$(Configuration)|$(Platform)' == '" << config << "|AnyCPU' \">\r\n"
        << "    <DebugSymbols>true</DebugSymbols>\r\n    <OutputPath>bin\\" << config << "\\</OutputPath>\r\n"
        << "    <DefineConstants>DEBUG;TRACE</DefineConstants>\r\n    <ErrorReport>prompt</ErrorReport>\r\n"
        << "    <WarningLevel>4</WarningLevel>\r\n  </PropertyGroup>\r\n";
  out << "  <ItemGroup>\r\n";
  for (const char* ref : {"System", "System.Data", "System.Drawing", "System.Windows.Forms", "System.Xml"})
    out << "    <Reference Include=\"" << ref << "\" />\r\n";
  out << "  </ItemGroup>\r\n  <ItemGroup>\r\n";
  // These sixty entries make up most of the file's size, and so most of the text in each project
  // file.
  for (int i = 0; i < 60; ++i)
    out << "    <Compile Include=\"Domain\\Entities\\Entity" << i << ".cs\">\r\n      <SubType>Code</SubType>\r\n"
        << "    </Compile>\r\n";
  out << "  </ItemGroup>\r\n  <Import Project=\"$(MSBuildBinPath)\\Microsoft.CSharp.targets\" />\r\n</Project>\r\n";
  return out.str();
}

class DiscoveryWorld {
 public:
  // The initialisers rely on the order in which the members are declared: the folder must exist
  // before os_ is built on it, and shell_ must be constructed before state_ takes it.
  DiscoveryWorld()
      : root_(MakeRoot()), os_(platform::native::NativeOptions::ForTests(root_)), state_(os_.Get(), shell_) {
    for (int i = 0; i < kInstances; ++i) {
      instances_.push_back(vs::VisualStudio::Start(os_, "8.0", vs::StartOptions::UserStarted()));
      std::string folder = root_ + "/Solution" + std::to_string(i);
      // This reference is used only within the current turn of the loop, because the next
      // push_back may move the elements of instances_.
      vs::Solution& solution = instances_.back().AddSolution(folder + "/All.sln");
      for (int p = 0; p < kProjects; ++p) {
        std::string name = "Project" + std::to_string(p);
        vs::Project& project =
            solution.AddProject(name, vs::kind::kCSharpProject, GuidFor(i, p), folder + "/" + name);
        // An ofstream does not create folders, so the project's folder comes first. The file
        // carries the same GUID that was given to AddProject.
        fs::create_directories(fs::path(project.fullName).parent_path());
        std::ofstream(project.fullName, std::ios::binary) << ProjectFile(name, GuidFor(i, p));
      }
    }
    // Gathered once instances_ has stopped growing, so that Pass() only has to walk a ready list.
    for (auto& instance : instances_) dtes_.push_back(instance.Dte());
  }
  ~DiscoveryWorld() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do. The members are still alive while the folder goes.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // One walk over every project of every instance; returns the projects seen.
  int Pass() {
    int seen = 0;
    for (const ObjectPtr& dte : dtes_) {
      auto projects = halyard::GetSolutionProjects(dte->GetObjectRef("Solution"));
      for (const Variant& p : projects->Items()) {
        // The lookup goes through the one state_ shared by all instances, so what it keeps in
        // ProjectGuids carries over from pass to pass. DoNotOptimize keeps the unused result from
        // being dropped; a project counts as seen whatever GUID comes back.
        benchmark::DoNotOptimize(halyard::GetProjectGuid(state_, p.ToObject()));
        ++seen;
      }
    }
    return seen;
  }
  // Makes the next Pass() a first pass again; without it only the very first iteration would read
  // the project files.
  void ForgetFiles() { state_.ProjectGuids.reset(); }

 private:
  static std::string MakeRoot() {
    // mkdtemp replaces the six X characters in place, hence the local, writable string.
    std::string pattern = (fs::temp_directory_path() / "discovery-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  std::string root_;
  platform::native::NativePlatform os_;
  ui::scripted::ScriptedShell shell_;
  halyard::TessaryVS state_;
  std::vector<vs::VisualStudio> instances_;
  std::vector<ObjectPtr> dtes_;
};

DiscoveryWorld& World() {
  // Built on the first call and shared by both benchmarks until the program exits. Both fetch it
  // before their timed loop, so writing 300 project files is not measured.
  static DiscoveryWorld world;
  return world;
}

void BM_DiscoveryFirstPass(benchmark::State& state) {
  DiscoveryWorld& world = World();
  for (auto _ : state) {
    // Runs inside the timed loop, so dropping the kept GUIDs is part of the measured time.
    world.ForgetFiles();
    if (world.Pass() != kInstances * kProjects) state.SkipWithError("projects missing");
  }
  state.counters["projects"] = kInstances * kProjects;
}
BENCHMARK(BM_DiscoveryFirstPass)->Unit(benchmark::kMillisecond);

void BM_DiscoveryRepeatedPass(benchmark::State& state) {
  DiscoveryWorld& world = World();
  // Forgetting and then walking once, both untimed, gives the same starting state whether or not
  // the first-pass benchmark ran before.
  world.ForgetFiles();
  world.Pass();
  for (auto _ : state)
    if (world.Pass() != kInstances * kProjects) state.SkipWithError("projects missing");
  state.counters["projects"] = kInstances * kProjects;
}
BENCHMARK(BM_DiscoveryRepeatedPass)->Unit(benchmark::kMillisecond);

}  // namespace
