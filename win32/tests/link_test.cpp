// The path the add-in takes in the field: the host creates Halyard by
// ProgID, Halyard creates Quillet's Utility by class id, the Utility finds a
// Visual Studio instance in another process through the Running Object
// Table, and every call into the solution crosses the process boundary.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "automation/Object.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/Constants.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/tests/AddinTest.h"
#include "win32/tests/ComTestSupport.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;
using automation::ObjectPtr;
using automation::Variant;
using standins::host::HostRepository;
using namespace win32::testing;

constexpr const wchar_t* kUtilityProgId = L"CorvaneCompareLib.Utility";
constexpr const wchar_t* kPackageGuid = L"{5C1E2D3F-4A5B-4C6D-8E7F-00112233AA01}";
// vsViewKindCode.
constexpr const char* kCodeView = "{7651A701-06E5-11D1-8EBD-00A0C90F26EA}";

std::string Texts(const std::vector<MessageBoxWatcher::Box>& boxes) {
  std::string all;
  for (const auto& box : boxes) all += "[" + box.title + "] " + box.text + "\n";
  return all;
}

// Records the build events it is called with.
class BuildSink : public automation::Object {
 public:
  Variant Invoke(std::string_view name, automation::InvokeKind, automation::Args& args) override {
    if (!automation::EqualsNoCase(name, "OnBuildDone")) throw automation::Error::Standard(438);
    automation::RequireArgs(args, 2);
    done.push_back({args[0].ToLong(), args[1].ToLong()});
    return {};
  }
  bool HasMember(std::string_view name) const override { return automation::EqualsNoCase(name, "OnBuildDone"); }
  std::vector<std::pair<int32_t, int32_t>> done;
};

class PackageLink : public AddinTest {
 protected:
  void SetUp() override {
    SetUpWork(L"halyard-link-");
    ASSERT_FALSE(HasFatalFailure());
    auto repository = HostRepository::Create();
    repository->SetLibraryVersion(785);
    repository->SetConnectionsEnabled(true);
    repository->AddRootPackage("Shop", FromWide(kPackageGuid));
    UseRepository(repository, kPackageGuid);
  }

  // The server's root object, found from this process as the add-in finds
  // it.
  ObjectPtr ServerDte(IDispatch* utility) {
    auto r = CallByName(utility, L"GetActiveObjects", {Str(L"VisualStudio.DTE")});
    EXPECT_EQ(r.hr, S_OK) << r.description;
    Variant all = FromVariant(*r.value.get());
    if (!all.IsArray()) return nullptr;
    for (const Variant& v : all.ToArray().items) {
      ObjectPtr dte = v.ToObject();
      if (automation::EqualsNoCase(dte->GetObjectRef("Solution")->Get("FullName").ToString(),
                                   FromWide(solution_.wstring())))
        return dte;
    }
    return nullptr;
  }

  // The Shop project of the server's solution, and its item for `path`.
  ObjectPtr ShopProject(const ObjectPtr& dte) {
    ObjectPtr shop;
    automation::ForEachItem(dte->GetObjectRef("Solution")->GetObjectRef("Projects"), [&](const Variant& v) {
      ObjectPtr project = automation::ObjectOf(v);
      if (project->Get("Name").ToString() == "Shop") shop = project;
    });
    return shop;
  }
  ObjectPtr ItemOf(const ObjectPtr& project, const std::wstring& path) {
    ObjectPtr found;
    automation::ForEachItem(project->GetObjectRef("ProjectItems"), [&](const Variant& v) {
      ObjectPtr item = automation::ObjectOf(v);
      if (automation::EqualsNoCase(item->Get("FileNames", {Variant(int16_t{1})}).ToString(), FromWide(path)))
        found = item;
    });
    return found;
  }

  // Starts the server on the copy, writes the record and connects an
  // add-in made by ProgID.
  void StartLinked() {
    StartServer();
    ASSERT_FALSE(HasFatalFailure());
    WriteRecord();
    Connect();
  }

  // A Boolean member's answer; false for anything else.
  bool CallBool(const wchar_t* member, std::vector<VARIANT> args) {
    auto r = CallByName(addin_.get(), member, std::move(args));
    EXPECT_EQ(r.hr, S_OK) << FromWide(member) << ": " << r.description;
    EXPECT_EQ(V_VT(r.value.get()), VT_BOOL) << FromWide(member);
    return V_VT(r.value.get()) == VT_BOOL && V_BOOL(r.value.get()) == VARIANT_TRUE;
  }

  // Disconnects, lets go of everything, and checks both modules may unload.
  void DisconnectAndRelease() {
    ASSERT_EQ(CallByName(addin_.get(), L"Tessary_Disconnect", {}).hr, S_OK);
    addin_.reset();
    repo_.reset();
    EXPECT_EQ(ObjectDispatch::LiveCount(), 0) << "the add-in kept a reference to the repository";
    EXPECT_EQ(CanUnload(L"Halyard.dll"), S_OK);
    EXPECT_EQ(CanUnload(L"Quillet.ocx"), S_OK);
  }

  MessageBoxWatcher boxes_;
};

TEST_F(PackageLink, GeneratedClassReachesTheProjectInAnotherProcess) {
  StartLinked();
  ASSERT_FALSE(HasFatalFailure());
  const std::string guid = FromWide(kPackageGuid);
  auto g = [] { return Str(kPackageGuid); };
  {
    ComPtr<IDispatch> utility = Create(kUtilityProgId);
    ASSERT_TRUE(utility);
    ObjectPtr dte = ServerDte(utility.get());
    ASSERT_TRUE(dte) << "the server is not in the Running Object Table";
    // Only an instance the user works in is linked to.
    EXPECT_TRUE(dte->Get("UserControl").ToBool());
  }

  auto packages = CallByName(addin_.get(), L"Vantor_GetConnectedPackages", {Repo()});
  ASSERT_EQ(packages.hr, S_OK) << packages.description;
  // A string array from 1, as the host reads it.
  ASSERT_EQ(V_VT(packages.value.get()), VT_ARRAY | VT_BSTR);
  LONG lower = -1;
  SafeArrayGetLBound(V_ARRAY(packages.value.get()), 1, &lower);
  EXPECT_EQ(lower, 1);
  Variant listed = FromVariant(*packages.value.get());
  ASSERT_TRUE(listed.IsArray());
  std::vector<std::string> guids;
  for (const Variant& v : listed.ToArray().items) guids.push_back(v.ToString());
  EXPECT_NE(std::find(guids.begin(), guids.end(), guid), guids.end()) << ::testing::PrintToString(guids);

  auto language = CallByName(addin_.get(), L"Vantor_GetProperty", {Repo(), g(), Str(L"Language")});
  ASSERT_EQ(language.hr, S_OK) << language.description;
  ASSERT_EQ(V_VT(language.value.get()), VT_BSTR);
  EXPECT_STREQ(V_BSTR(language.value.get()), L"C#");

  // The new file's path, and the project's language written back into the
  // caller's variable.
  BSTR lang = SysAllocString(L"");
  auto created = CallByName(addin_.get(), L"Vantor_NewClass", {Repo(), g(), Str(L"@Shop#Brand"), RefStr(&lang)});
  ASSERT_EQ(created.hr, S_OK) << created.description;
  ASSERT_EQ(V_VT(created.value.get()), VT_BSTR);
  const std::wstring path = V_BSTR(created.value.get()) ? V_BSTR(created.value.get()) : L"";
  EXPECT_STREQ(lang, L"C#");
  SysFreeString(lang);
  const fs::path expected = work_ / L"Shop2005" / L"Shop" / L"Brand.cs";
  ASSERT_EQ(FromWide(path), FromWide(expected.wstring()));
  EXPECT_FALSE(fs::exists(expected)) << "a new class gets a path, not a file";
  EXPECT_EQ(Texts(boxes_.Take()), "");

  const wchar_t* contents = L"namespace Shop { public class Brand {} }";
  EXPECT_TRUE(CallBool(L"Vantor_PostGenerate", {Repo(), g(), Str(path.c_str()), Str(contents)}));
  ASSERT_TRUE(fs::exists(expected));
  EXPECT_EQ(ReadAll(expected.wstring()), FromWide(contents));
  EXPECT_EQ(Texts(boxes_.Take()), "");
  {
    ComPtr<IDispatch> utility = Create(kUtilityProgId);
    ASSERT_TRUE(utility);
    ObjectPtr dte = ServerDte(utility.get());
    ASSERT_TRUE(dte);
    ObjectPtr shop = ShopProject(dte);
    ASSERT_TRUE(shop);
    EXPECT_TRUE(ItemOf(shop, path)) << "the generated file was not added to the project";
  }

  // Nothing is unsaved in the instance: generation goes ahead unasked.
  EXPECT_TRUE(CallBool(L"Vantor_PreGenerate", {Repo(), g()}));
  EXPECT_EQ(Texts(boxes_.Take()), "");

  DisconnectAndRelease();
}

TEST_F(PackageLink, OpenEditorsAreSavedBeforeAndRefreshedAfterGeneration) {
  StartLinked();
  ASSERT_FALSE(HasFatalFailure());
  auto g = [] { return Str(kPackageGuid); };
  const fs::path file = work_ / L"Shop2005" / L"Shop" / L"Order.cs";
  const std::wstring path = file.wstring();

  // The user has Order.cs open in the other process, with an edit not yet
  // saved.
  ComPtr<IDispatch> utility = Create(kUtilityProgId);
  ASSERT_TRUE(utility);
  ObjectPtr dte = ServerDte(utility.get());
  ASSERT_TRUE(dte);
  ObjectPtr shop = ShopProject(dte);
  ASSERT_TRUE(shop);
  ObjectPtr item = ItemOf(shop, path);
  ASSERT_TRUE(item);
  ObjectPtr document = item->GetObjectRef("Open", {Variant(kCodeView)})->GetObjectRef("Document");
  ObjectPtr text = document->GetObjectRef("Object", {Variant("TextDocument")});
  text->GetObjectRef("CreateEditPoint", {text->Get("StartPoint")})
      ->Call("ReplaceText", {text->Get("EndPoint"), Variant("class Edited {}\r\n"), Variant(1)});
  ASSERT_FALSE(document->Get("Saved").ToBool());

  // Generation asks first (the watcher answers OK), then saves it.
  EXPECT_TRUE(CallBool(L"Vantor_PreGenerate", {Repo(), g()}));
  auto asked = boxes_.Take();
  ASSERT_EQ(asked.size(), 1u) << Texts(asked);
  EXPECT_NE(asked[0].text.find("There are unsaved changes in Visual Studio."), std::string::npos) << asked[0].text;
  EXPECT_TRUE(document->Get("Saved").ToBool());
  EXPECT_NE(ReadAll(file.wstring()).find("class Edited {}"), std::string::npos);

  // The generated text replaces the editor's and is saved; the file was
  // there already, so only the editor's refresh writes it.
  const wchar_t* contents = L"namespace Shop { public class Order { int id; } }";
  EXPECT_TRUE(CallBool(L"Vantor_PostGenerate", {Repo(), g(), Str(path.c_str()), Str(contents)}));
  EXPECT_EQ(Texts(boxes_.Take()), "");
  EXPECT_TRUE(document->Get("Saved").ToBool());
  EXPECT_NE(ReadAll(file.wstring()).find(FromWide(contents)), std::string::npos) << ReadAll(file.wstring());

  document.reset();
  text.reset();
  item.reset();
  shop.reset();
  dte.reset();
  utility.reset();
  DisconnectAndRelease();
}

TEST_F(PackageLink, BuildEventsReachASinkInThisProcess) {
  VsServer server(BuildFolder() + "\\vs_server.exe", "8.0", L"\"" + solution_.wstring() + L"\"");
  ASSERT_TRUE(server.Ready());
  ComPtr<IDispatch> utility = Create(kUtilityProgId);
  ASSERT_TRUE(utility);
  ObjectPtr dte = ServerDte(utility.get());
  ASSERT_TRUE(dte);
  ObjectPtr events = dte->GetObjectRef("Events")->GetObjectRef("BuildEvents");
  auto sink = std::make_shared<BuildSink>();
  const long before = ObjectDispatch::LiveCount();  // the repository's
  const uint32_t cookie = events->Advise(sink);
  ObjectPtr build = dte->GetObjectRef("Solution")->GetObjectRef("SolutionBuild");

  // The event comes once the build call has returned, as a call into this
  // apartment; it is taken while this thread waits on a later call or pumps
  // its messages, which may take a moment on a loaded machine.
  auto settle = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      dte->Get("Version");
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(25);
    }
  };
  build->Call("Build", {Variant(true)});
  settle([&] { return !sink->done.empty(); });
  using Done = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(sink->done, (Done{{standins::vs::build::kScopeSolution, standins::vs::build::kActionBuild}}));

  events->Unadvise(cookie);
  settle([&] { return ObjectDispatch::LiveCount() == before; });
  build->Call("Build", {Variant(true)});
  dte->Get("Version");
  EXPECT_EQ(sink->done.size(), 1u) << "an event reached a sink after Unadvise";
  EXPECT_EQ(ObjectDispatch::LiveCount(), before) << "the instance kept the sink after Unadvise";

  // An object without events says so, as in-process ones do.
  try {
    dte->GetObjectRef("Solution")->Advise(sink);
    ADD_FAILURE() << "a solution took an event sink";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), 438);
  }
  events.reset();
  build.reset();
  dte.reset();
  EXPECT_EQ(ObjectDispatch::LiveCount(), before) << "a refused sink was kept";
}

}  // namespace
}  // namespace win32
