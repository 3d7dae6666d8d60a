// Fuzz target of the C# loader: any source text loads into the code model
// without a crash, the code-model reader walks what it made, and a build
// reports on it.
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
  Studio() {
    auto& world = fuzz::World::Get();
    root = world.root + "/cs";
    fuzz::WriteFile(root + "/S.sln", kSolution);
    fuzz::WriteFile(root + "/P/P.csproj", kProject);
    fuzz::WriteFile(root + "/P/A.cs", "class A {}");
    studio = vs::VisualStudio::Start(world.os, "8.0", vs::StartOptions::UserStarted());
    studio.OpenSolution(root + "/S.sln");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Studio s;
  fuzz::Session session;
  const std::string text = vs::DecodeText(fuzz::Bytes(data, size));
  try {
    vs::Project& project = *s.studio.GetSolution().projects.at(0);
    vs::ProjectItem* item = project.FindItemByPath(s.root + "/P/A.cs");
    if (!item) fuzz::Fail();
    (void)vs::ParseCSharpItem(s.studio.GetInstance(), *item, text);
    (void)vs::CSharpWarnings(text);
    auto model = std::make_shared<halyard::CVSModel>(session.vs);
    model->SetProject(project.shared_from_this());
    session.vs.CurrentProject = model;
    model->LoadCurrent();
    fuzz::WriteFile(s.root + "/P/A.cs", text);
    s.studio.Dte()->GetObjectRef("Solution")->GetObjectRef("SolutionBuild")->Call(
        "BuildProject", {automation::Variant("Debug"), automation::Variant("P\\P.csproj"), automation::Variant(true)});
    s.studio.DeliverPendingEvents();
  } catch (const std::exception&) {
  }
  return 0;
}
