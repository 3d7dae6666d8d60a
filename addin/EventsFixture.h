// EventsFixture: the add-in's state over a temporary folder with the
// stand-in host, stand-in Visual Studio instances and Quillet's utility,
// for the tests of the package events, the generation hooks and the build
// dialog.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addin/TessaryVS.h"
#include "compare/CTessaryModel.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/Documents.h"
#include "standins/visualstudio/VisualStudio.h"
#include "treelist/Utility.h"
#include "ui/scripted/ScriptedShell.h"
#include "vslink/SyncRecord.h"

namespace halyard::testing {

namespace vs = standins::vs;

class EventsFixture : public ::testing::Test {
 protected:
  using ObjectPtr = automation::ObjectPtr;
  using Variant = automation::Variant;

  static constexpr const char* kPackage = "{00000000-0000-0000-0000-0000000000AA}";
  static constexpr const char* kProjectGuid = "{11111111-2222-3333-4444-555555555555}";

  EventsFixture() : root(temp.Path()), os(platform::native::NativeOptions::ForTests(root)), state(os.Get(), shell) {
    os.factory.Register(quillet::kUtilityClsid, quillet::Utility::Creator(os.runningObjects));
    auto model = repo->AddRootPackage("Model");
    domain = model->AddPackage("Domain", kPackage)->Linked(true);
    auto reader = std::make_shared<CTessaryModel>(state);
    reader->Repository = repo;
    state.CurrentModel = reader;
  }
  ~EventsFixture() override { state.Release(); }

  // Starts an instance holding <name>.sln with project <name> (C# unless
  // told), whose files live in <root>/<name>; solution and project files
  // are written to disk.
  vs::VisualStudio StartInstance(const std::string& name, vs::StartOptions options = vs::StartOptions::UserStarted(),
                                 const std::string& projectGuid = kProjectGuid,
                                 const std::string& kind = vs::kind::kCSharpProject) {
    vs::VisualStudio instance = vs::VisualStudio::Start(os, "8.0", options);
    vs::Solution& solution = instance.AddSolution(root + "/" + name + ".sln");
    vs::Project& project = solution.AddProject(name, kind, projectGuid, root + "/" + name);
    if (kind == vs::kind::kVBProject) project.SetLanguage(vs::language::kVB);
    solution.WriteToDisk();
    return instance;
  }
  vs::Project& ProjectOf(const vs::VisualStudio& instance) { return *instance.GetSolution().AllProjects().front(); }

  // Writes the package's connection record for the project.
  void Link(const std::string& projectGuid = kProjectGuid) {
    ASSERT_TRUE(CreateSyncFile(state, kPackage, projectGuid)) << "the project is not running";
  }
  std::string RecordPath() { return RecordPathFor(state, kPackage); }

  // A file on disk, opened in an editor of `instance`.
  vs::Document& OpenFile(vs::VisualStudio& instance, const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    os.files.WriteFileAtomic(path, text);
    instance.Dte()->GetObjectRef("ItemOperations")->Call("OpenFile", {Variant(path)});
    vs::Document* document = instance.FindDocument(path);
    if (!document) throw std::logic_error("the stand-in did not open " + path);
    return *document;
  }

  std::string ReadFile(const std::string& path) { return os.files.ReadFile(path); }

  platform::testing::TempFolder temp{"halyard-events"};
  std::string root;
  platform::native::NativePlatform os;
  ui::scripted::ScriptedShell shell;
  TessaryVS state;
  std::shared_ptr<standins::host::HostRepository> repo = standins::host::HostRepository::Create();
  ObjectPtr repository = repo;
  standins::host::HostPackagePtr domain;
};

}  // namespace halyard::testing
