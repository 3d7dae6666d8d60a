// Fuzz target of the C# loader: any bytes as a project's one source file
// load into the code model without a crash (the build reads the file and
// parses it once), the build reports on it, and the code-model reader walks
// what the loader made. The solution is opened once for the whole run.
#include "fuzz/FuzzSupport.h"

#include "codemodel/CVSModel.h"
#include "standins/visualstudio/Builder.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/VisualStudio.h"
#include "standins/visualstudio/internal/Instance.h"

namespace {

namespace vs = standins::vs;

constexpr const char* kSolution =
    "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\n"
    "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"P\", \"P\\P.csproj\", \"{AB}\"\r\nEndProject\r\n"
    "Global\r\nEndGlobal\r\n";
constexpr const char* kProject =
    "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"><PropertyGroup>"
    "<ProjectGuid>{AB}</ProjectGuid><RootNamespace>Root</RootNamespace></PropertyGroup>"
    "<ItemGroup><Compile Include=\"A.cs\" /></ItemGroup></Project>";

struct Studio {
  vs::VisualStudio studio;
  std::string root;
  std::string source;
  vs::Project* project = nullptr;
  automation::ObjectPtr build;
  Studio() {
    auto& world = fuzz::World::Get();
    root = world.root + "/cs";
    source = root + "/P/A.cs";
    fuzz::WriteFile(root + "/S.sln", kSolution);
    fuzz::WriteFile(root + "/P/P.csproj", kProject);
    fuzz::WriteFile(source, "class A {}");
    studio = vs::VisualStudio::Start(world.os, "8.0", vs::StartOptions::UserStarted());
    studio.OpenSolution(root + "/S.sln");
    project = studio.GetSolution().projects.at(0).get();
    build = studio.Dte()->GetObjectRef("Solution")->GetObjectRef("SolutionBuild");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Studio s;
  fuzz::Session session;
  fuzz::WriteFile(s.source, fuzz::Bytes(data, size));
  try {
    s.build->Call("BuildProject",
                  {automation::Variant("Debug"), automation::Variant("P\\P.csproj"), automation::Variant(true)});
    s.studio.DeliverPendingEvents();
    vs::ProjectItem* item = s.project->FindItemByPath(s.source);
    if (!item || !item->parsed) fuzz::Fail();
    auto model = std::make_shared<halyard::CVSModel>(session.vs);
    model->SetProject(s.project->shared_from_this());
    session.vs.CurrentProject = model;
    model->LoadCurrent();
  } catch (const std::exception&) {
  }
  // The studio lives for the whole run and records every build; without
  // this the record would grow by one each input for millions of inputs.
  s.studio.GetInstance().builds.clear();
  return 0;
}
