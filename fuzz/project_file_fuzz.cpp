// Fuzz target of project files: any bytes as a project file open as a
// project or as an unloaded one without a crash, and AddFromFile on what
// opened keeps the file readable with the new item in it.
#include "fuzz/FuzzSupport.h"

#include "automation/Object.h"
#include "standins/visualstudio/Builder.h"
#include "standins/visualstudio/VisualStudio.h"

namespace {

namespace vs = standins::vs;

struct Studio {
  vs::VisualStudio studio;
  std::string root;
  Studio() {
    auto& world = fuzz::World::Get();
    root = world.root + "/proj";
    studio = vs::VisualStudio::Start(world.os, "8.0", vs::StartOptions::UserStarted());
  }
};

std::string Solution(const std::string& typeGuid, const std::string& file) {
  return "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\nProject(\"" + typeGuid +
         "\") = \"P\", \"P\\" + file + "\", \"{AB}\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Studio s;
  if (size < 1) return 0;
  struct Kind {
    const char* typeGuid;
    const char* file;
  } kinds[] = {{vs::kind::kCSharpProject, "P.csproj"},
               {vs::kind::kVBProject, "P.vbproj"},
               {vs::kind::kCppProject, "P.vcproj"}};
  const Kind& kind = kinds[data[0] % 3];
  std::filesystem::remove_all(s.root);
  fuzz::WriteFile(s.root + "/S.sln", Solution(kind.typeGuid, kind.file));
  fuzz::WriteFile(s.root + "/P/" + kind.file, fuzz::Bytes(data + 1, size - 1));
  fuzz::WriteFile(s.root + "/P/New.cs", "namespace N { class Added {} }");
  try {
    s.studio.OpenSolution(s.root + "/S.sln");
    for (const auto& project : s.studio.GetSolution().projects) {
      automation::ObjectPtr p = project->shared_from_this();
      (void)p->Get("FullName");
      automation::ObjectPtr items = p->GetObjectRef("ProjectItems");
      (void)items->Get("Count");
      items->GetObjectRef("AddFromFile", {automation::Variant(s.root + "/P/New.cs")});
      // What was written opens again and holds the new item.
      s.studio.OpenSolution(s.root + "/S.sln");
      if (!s.studio.GetSolution().projects.at(0)->FindItemByPath(s.root + "/P/New.cs")) fuzz::Fail();
      break;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
