// Fuzz target of the host's code ids: CodeIDToElement and GetNewFilePath
// answer any id (the host's CodeID of Vantor_View and Vantor_NewClass)
// without a crash or a hang, and a proposed path never leaves the project
// folder.
#include "fuzz/FuzzSupport.h"

#include "codemodel/CVSModel.h"
#include "standins/visualstudio/Builder.h"
#include "standins/visualstudio/VisualStudio.h"

namespace {

namespace vs = standins::vs;

// One running instance with three projects, built once and shared by all inputs. The projects use
// the same folder and hold the same elements, so an id can be tried against three languages under
// equal conditions.
struct Studio {
  vs::VisualStudio studio;
  std::vector<vs::Project*> projects;  // C#, VB, C++
  std::string folder;

  Studio() {
    // Fetching the world in here completes it before this object is complete, so at exit it is
    // destroyed after the studio that runs on its platform.
    auto& world = fuzz::World::Get();
    folder = world.root + "/App";
    std::filesystem::create_directories(folder);
    fuzz::WriteFile(folder + "/Circle.cs", "class Circle {}");
    studio = vs::VisualStudio::Start(world.os, "8.0", vs::StartOptions::UserStarted());
    auto& solution = studio.AddSolution(world.root + "/App.sln");
    struct Language {
      const char* name;
      const char* kind;
      const char* guid;
    } languages[] = {{"App", vs::kind::kCSharpProject, vs::language::kCSharp},
                     {"AppVb", vs::kind::kVBProject, vs::language::kVB},
                     {"AppCpp", vs::kind::kCppProject, vs::language::kCpp}};
    int n = 1;
    for (const auto& l : languages) {
      // The counter supplies the last digit of the GUID, which has room for the values 1 to 9.
      std::string guid = "{9E1C0000-0000-0000-0000-00000000000" + std::to_string(n++) + "}";
      vs::Project& p = solution.AddProject(l.name, l.kind, guid, folder);
      p.SetLanguage(l.guid);
      vs::CodeElement& shapes = p.AddFile("Circle.cs").AddNamespace("Shapes");
      vs::CodeElement& circle = shapes.AddClass("Circle");
      circle.AddFunction("Area", "double");
      circle.AddFunction("Scale", "void").Param("factor", "const double *");
      circle.AddVariable("radius", "double");
      circle.AddProperty("Name", "string");
      shapes.AddEnum("Kind");
      projects.push_back(&p);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Studio studio;
  if (size < 1) return 0;
  fuzz::Session s;
  // The first byte picks the project: 4 % 3 is 1, the VB one. The remaining bytes are the id,
  // which may be empty.
  vs::Project& project = *studio.projects[data[0] % studio.projects.size()];
  const std::string id = fuzz::Bytes(data + 1, size - 1);
  // An exception derived from std::exception counts as an answer, not as a failure.
  try {
    auto model = std::make_shared<halyard::CVSModel>(s.vs);
    model->SetProject(project.shared_from_this());
    s.vs.CurrentProject = model;
    (void)model->CodeIDToElement(id);
    (void)model->CodeIDToElement(id, studio.folder + "/Circle.cs");
    const std::string path = model->GetNewFilePath(id);
    if (!path.empty()) {
      // A proposal is a file right in the project folder.
      const std::filesystem::path proposed(path);
      // The parent is compared as written, without resolving dots: App/sub/x.cs has the parent
      // App/sub and App/../x.cs has App/.., so both fail. The names "." and ".." need their own
      // test because their parent is the folder itself.
      if (proposed.parent_path() != std::filesystem::path(studio.folder) ||
          proposed.filename() == ".." || proposed.filename() == ".")
        fuzz::Fail();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
