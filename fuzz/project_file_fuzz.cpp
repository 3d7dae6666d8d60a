// Fuzz target of project files: any bytes as a project file open as a
// project or as an unloaded one without a crash, and AddFromFile on what
// opened keeps the file readable with the new item in it.
#include "fuzz/FuzzSupport.h"

#include "automation/Object.h"
#include "standins/visualstudio/Builder.h"
#include "standins/visualstudio/VisualStudio.h"

namespace {

namespace vs = standins::vs;

std::string Solution(const std::string& typeGuid, const std::string& file) {
  return "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\nProject(\"" + typeGuid +
         "\") = \"P\", \"P\\" + file + "\", \"{AB}\"\r\nEndProject\r\nGlobal\r\nEndGlobal\r\n";
}

// One solution per kind of project, written once; each input only replaces
// the project file.
struct Kind {
  std::string solution, project, added;
};

struct Studio {
  vs::VisualStudio studio;
  std::vector<Kind> kinds;
  Studio() {
    auto& world = fuzz::World::Get();
    studio = vs::VisualStudio::Start(world.os, "8.0", vs::StartOptions::UserStarted());
    const std::pair<const char*, const char*> known[] = {{vs::kind::kCSharpProject, "P.csproj"},
                                                         {vs::kind::kVBProject, "P.vbproj"},
                                                         {vs::kind::kCppProject, "P.vcproj"}};
    for (const auto& [typeGuid, file] : known) {
      const std::string root = world.root + "/proj" + std::to_string(kinds.size());
      Kind kind{root + "/S.sln", root + "/P/" + file, root + "/P/New.cs"};
      fuzz::WriteFile(kind.solution, Solution(typeGuid, file));
      fuzz::WriteFile(kind.added, "namespace N { class Added {} }");
      kinds.push_back(kind);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Studio s;
  if (size < 1) return 0;
  const Kind& kind = s.kinds[data[0] % s.kinds.size()];
  fuzz::WriteFile(kind.project, fuzz::Bytes(data + 1, size - 1));
  try {
    s.studio.OpenSolution(kind.solution);
    for (const auto& project : s.studio.GetSolution().projects) {
      automation::ObjectPtr p = project->shared_from_this();
      (void)p->Get("FullName");
      automation::ObjectPtr items = p->GetObjectRef("ProjectItems");
      (void)items->Get("Count");
      items->GetObjectRef("AddFromFile", {automation::Variant(kind.added)});
      // What was written opens again and holds the new item.
      s.studio.OpenSolution(kind.solution);
      if (!s.studio.GetSolution().projects.at(0)->FindItemByPath(kind.added)) fuzz::Fail();
      break;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
