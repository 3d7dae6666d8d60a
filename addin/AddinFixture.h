// AddinFixture: an add-in with the stand-in host, the work-item component
// and Quillet's utility registered, called by name as the host calls it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addin/TessaryVSAddin.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/host/HostRepository.h"
#include "standins/workitems/WorkItemControl.h"
#include "treelist/Utility.h"
#include "ui/scripted/ScriptedShell.h"

namespace halyard::testing {

// Builds the add-in over test doubles and drives it through its automation object, so a test
// exercises the same lookup by member name that the host uses. The helpers all go through Call,
// which supplies the repository as first argument; a test then inspects the shell, the recorder or
// the repository for effects. Connect sets the library version before it makes its call.
class AddinFixture : public ::testing::Test {
 protected:
  using ObjectPtr = automation::ObjectPtr;
  using Variant = automation::Variant;
  using Args = automation::Args;

  // Creators are registered before the add-in is made from the platform and the shell, so both
  // components can be created from the start.
  AddinFixture() : os(platform::native::NativeOptions::ForTests(temp.Path())) {
    os.factory.Register(quillet::kUtilityClsid, quillet::Utility::Creator(os.runningObjects));
    os.factory.Register(standins::workitems::kProgId, recorder.Creator());
    // Objects the repository is asked for by ProgID come from the platform's factory, where the
    // recorder's creator was registered above.
    repo->SetObjectFactory([this](const std::string& progId) { return os.factory.Create(progId); });
    auto model = repo->AddRootPackage("Model");
    domain = model->AddPackage("Domain", "{00000000-0000-0000-0000-0000000000AA}")->Linked(true);
    customer = domain->AddElement("Customer", "Class", "{00000000-0000-0000-0000-0000000000EE}");
    addin = std::make_unique<TessaryVSAddin>(os.Get(), shell);
    host = addin->AsObject();
  }

  // Calls an add-in member by name with the repository first; returns the
  // result and leaves the written-back slots in `args`.
  Variant Call(const std::string& member, Args& args) {
    // The repository shifts every argument by one during the call; removing it afterwards lets
    // callers index `args` as they filled it.
    args.insert(args.begin(), Variant(ObjectPtr(repo)));
    Variant result = host->CallRef(member, args);
    args.erase(args.begin());
    return result;
  }
  // Named `args` is an lvalue here, so this reaches the overload above rather than itself;
  // written-back values are dropped.
  Variant Call(const std::string& member, Args&& args = {}) { return Call(member, args); }

  std::string Connect(int32_t version) {
    repo->SetLibraryVersion(version);
    return Call("Tessary_Connect").ToString();
  }
  Variant Menu(const std::string& location, const std::string& menu) {
    return Call("Tessary_GetMenuItems", {Variant(location), Variant(menu)});
  }
  struct State {
    bool enabled;
    bool checked;
  };
  // Slots 3 and 4 carry the given flags in and the answer out; a flag the member leaves alone
  // comes back as given.
  State MenuState(const std::string& location, const std::string& menu, const std::string& item, State given) {
    Args args{Variant(location), Variant(menu), Variant(item), Variant(given.enabled), Variant(given.checked)};
    Call("Tessary_GetMenuState", args);
    return {args[3].ToBool(), args[4].ToBool()};
  }
  void Click(const std::string& location, const std::string& menu, const std::string& item) {
    Call("Tessary_MenuClick", {Variant(location), Variant(menu), Variant(item)});
  }

  // Declared before os, so it outlives the factory that holds its creator.
  standins::workitems::WorkItemRecorder recorder;
  platform::testing::TempFolder temp{"halyard-addin"};  // before os, which lives in it
  platform::native::NativePlatform os;
  ui::scripted::ScriptedShell shell;
  std::shared_ptr<standins::host::HostRepository> repo = standins::host::HostRepository::Create();
  standins::host::HostPackagePtr domain;
  standins::host::HostElementPtr customer;
  // Declared after os and shell, so it is destroyed before the two it was built with.
  std::unique_ptr<TessaryVSAddin> addin;
  ObjectPtr host;
};

}  // namespace halyard::testing
