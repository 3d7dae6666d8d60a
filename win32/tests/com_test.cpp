// Halyard.dll and Quillet.ocx as registered COM servers, called as the
// host and other automation clients call them: created by ProgID, called
// late-bound by name and by DISPID through IDispatch::Invoke.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "automation/NameArray.h"
#include "automation/Object.h"
#include "hostside/FileLayer.h"
#include "platform/RemoteFiles.h"
#include "standins/host/HostRepository.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/platform/WinPlatform.h"
#include "win32/tests/ComTestSupport.h"

namespace win32 {
namespace {

using automation::Args;
using automation::Variant;
using standins::host::HostRepository;
using namespace win32::testing;

constexpr const wchar_t* kAddinProgId = L"Halyard.TessaryVSAddin";
constexpr const wchar_t* kUtilityProgId = L"CorvaneCompareLib.Utility";
constexpr const char* kTitle = "Vantor Dudo for Visual Studio.NET";

// A repository whose every member fails.
class RaisingRepository : public automation::Object {
 public:
  Variant Invoke(std::string_view, automation::InvokeKind, Args&) override {
    throw automation::Error(5, "The repository is not available");
  }
  bool HasMember(std::string_view) const override { return true; }
};

// A module that is not loaded counts as unloadable, while a missing export gives E_FAIL, which
// matches neither S_OK nor S_FALSE in the tests. GetModuleHandleW adds no reference, so asking
// does not keep the module loaded.
HRESULT CanUnload(const wchar_t* module) {
  HMODULE m = GetModuleHandleW(module);
  if (!m) return S_OK;  // not loaded at all
  auto fn = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(m, "DllCanUnloadNow"));
  return fn ? fn() : E_FAIL;
}

// A value that is not an array gives an empty list, so the caller's comparison fails with a
// readable difference instead of an exception.
std::vector<std::string> Strings(const VARIANT& v) {
  Variant value = FromVariant(v);
  if (!value.IsArray()) return {};
  std::vector<std::string> out;
  for (const Variant& item : value.ToArray().items) out.push_back(item.ToString());
  return out;
}

// Gives a test an apartment, a host repository with one root package, and a single COM wrapper
// around it that the calls share. Tests change the repository directly through repository_ and let
// the add-in see it through repo_.
class ComServers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    repository_ = HostRepository::Create();
    // 785 is the lowest version ConnectChecksTheHostVersion expects to be accepted, so tests that
    // do not care about versions can connect.
    repository_->SetLibraryVersion(785);
    repository_->SetConnectionsEnabled(true);
    repository_->AddRootPackage("Model", "{0A1B2C3D-0000-4000-8000-000000000001}");
    repo_ = DispatchFromObject(repository_);
  }
  // The order matters: the wrapper goes first, then the repository behind it, then idle server
  // DLLs are unloaded, and COM is closed last. Left to the member destructors, the wrapper would
  // be released after CoUninitialize.
  void TearDown() override {
    repo_.reset();
    repository_.reset();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  ComPtr<IDispatch> NewAddin() {
    HRESULT hr = S_OK;
    ComPtr<IDispatch> addin = Create(kAddinProgId, &hr);
    // ASSERT cannot be used in a function that returns a value, so a failed creation is recorded
    // here and callers must still check the pointer before using it.
    EXPECT_TRUE(addin) << std::hex << hr;
    return addin;
  }

  CallResult Connect(IDispatch* addin, int32_t hostVersion) {
    // The version is set before the call because the add-in judges the host while it is
    // connecting.
    repository_->SetLibraryVersion(hostVersion);
    return CallByName(addin, L"Tessary_Connect", {Disp(repo_.get())});
  }

  // Declared first, so it is constructed before SetUp and destroyed after the other members; it
  // therefore exists for the whole test.
  MessageBoxWatcher boxes_;
  std::shared_ptr<HostRepository> repository_;
  ComPtr<IDispatch> repo_;
};

TEST_F(ComServers, RegistrationNamesTheModulesApartmentThreaded) {
  const std::wstring addin = L"CLSID\\{B1F41FC3-0CC2-49DD-84DB-2EA222CEC97C}";
  const std::wstring utility = L"CLSID\\{27A85639-4EB9-4E09-8BAD-60E5863F337F}";
  // The apartment model matches the single-threaded apartment the fixture enters, so COM can
  // create the objects on the test's own thread without a proxy.
  EXPECT_EQ(ClassesValue(addin + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
  EXPECT_EQ(ClassesValue(utility + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
  // A null value name reads the key's default value. The path in front of the module name depends
  // on where the build put it, so the test searches for the name.
  EXPECT_NE(ClassesValue(addin + L"\\InprocServer32", nullptr).find(L"Halyard.dll"), std::wstring::npos);
  EXPECT_NE(ClassesValue(utility + L"\\InprocServer32", nullptr).find(L"Quillet.ocx"), std::wstring::npos);
  // The ProgID keys must lead to the same class identifiers as checked above, or creation by name
  // would reach another class or none.
  EXPECT_EQ(ClassesValue(L"Halyard.TessaryVSAddin\\CLSID", nullptr), L"{B1F41FC3-0CC2-49DD-84DB-2EA222CEC97C}");
  EXPECT_EQ(ClassesValue(L"CorvaneCompareLib.Utility\\CLSID", nullptr), L"{27A85639-4EB9-4E09-8BAD-60E5863F337F}");
  EXPECT_TRUE(ClassesKeyExists(L"TypeLib\\{90F58446-BD1E-4EE6-9907-827379F5510E}"));
  EXPECT_TRUE(ClassesKeyExists(L"TypeLib\\{DA1E7A6D-4C12-409A-8E6F-018BF6409897}\\1.0"));
  // The dual interface is marshalled by the automation marshaller.
  EXPECT_TRUE(ClassesKeyExists(L"Interface\\{5BEC4A0C-F774-4360-95DA-965854B7E6A2}"));
}

TEST_F(ComServers, VersionAnswersByNameAndByDispatchId) {
  ComPtr<IDispatch> addin = NewAddin();
  ASSERT_TRUE(addin);
  // Clients may store a DISPID and call by number later, so these numbers are part of the
  // contract; reordering the members would break such callers.
  EXPECT_EQ(IdOf(addin.get(), L"VantorLink_Version"), 5);
  EXPECT_EQ(IdOf(addin.get(), L"vantorlink_version"), 5);
  // The same call is made through a name lookup and with the fixed number, and both must give the
  // same string.
  CallResult results[] = {CallByName(addin.get(), L"VantorLink_Version", {Disp(repo_.get())}),
                          CallById(addin.get(), 5, {Disp(repo_.get())})};
  for (auto& r : results) {
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(V_VT(r.value.get()), VT_BSTR);
    EXPECT_STREQ(V_BSTR(r.value.get()), L"3.0.0");
  }
  // The type library describes all 24 members, Tessary_Disconnect last.
  EXPECT_EQ(IdOf(addin.get(), L"Tessary_Disconnect"), 24);
  EXPECT_EQ(IdOf(addin.get(), L"Tessary_ShowHelp"), 1);
}

TEST_F(ComServers, ConnectChecksTheHostVersion) {
  struct Row {
    int32_t version;
    const wchar_t* answer;
    bool complains;
  };
  // The rows sit on the boundary: 784 is refused, 785 is the first accepted version, and 793
  // stands for later ones.
  const Row rows[] = {{784, L"", true}, {785, L"Vantor", false}, {793, L"Vantor", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    // A new add-in per row keeps the state of one connection from affecting the next.
    ComPtr<IDispatch> addin = NewAddin();
    ASSERT_TRUE(addin);
    auto r = Connect(addin.get(), row.version);
    // Refusing a host is not a COM error: the call succeeds for 784 too, and the refusal shows in
    // the returned text and the message box.
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(V_VT(r.value.get()), VT_BSTR);
    EXPECT_STREQ(V_BSTR(r.value.get()), row.answer);
    // Taking the boxes inside the loop keeps a complaint from one row out of the count for the
    // next.
    auto shown = boxes_.Take();
    if (row.complains) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].title, kTitle);
      // rfind with start position 0 can match just at the beginning, so this is a prefix test that
      // ignores whatever text follows.
      EXPECT_EQ(shown[0].text.rfind("Vantor Dudo for VS.Net requires a more recent version of Tessary.", 0), 0u)
          << shown[0].text;
    } else {
      // Other boxes are tolerated for an accepted version; what must not appear is the version
      // complaint.
      for (const auto& box : shown)
        EXPECT_NE(box.text.find("requires a more recent version"), 0u) << box.text;
    }
    // Runs for the refused host as well, so disconnecting must succeed without a successful
    // connection before it.
    EXPECT_EQ(CallByName(addin.get(), L"Tessary_Disconnect", {}).hr, S_OK);
  }
}

TEST_F(ComServers, MenusCrossAsStringsAndArrays) {
  ComPtr<IDispatch> addin = NewAddin();
  ASSERT_TRUE(addin);
  ASSERT_EQ(Connect(addin.get(), 785).hr, S_OK);
  struct Row {
    const wchar_t* location;
    const wchar_t* menu;
    VARTYPE vt;
    std::vector<std::string> entries;  // for arrays
  };
  // A tree or diagram gets its single top entry as a plain string, while the main menu gets an
  // array even for one entry. The submenu also differs by location: four entries in the main menu,
  // one in the tree.
  const Row rows[] = {
      {L"TreeView", L"", VT_BSTR, {"-&Visual Studio"}},
      {L"Diagram", L"", VT_BSTR, {"-&Visual Studio"}},
      {L"MainMenu", L"", VT_ARRAY | VT_BSTR, {"-&Visual Studio"}},
      {L"MainMenu", L"-&Visual Studio", VT_ARRAY | VT_BSTR,
       {"View &Project Connections ...", "-", "&Help", "&About"}},
      {L"TreeView", L"-&Visual Studio", VT_ARRAY | VT_BSTR, {"View &Project Connections ..."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FromWide(std::wstring(row.location) + L"/" + row.menu));
    auto r = CallByName(addin.get(), L"Tessary_GetMenuItems", {Disp(repo_.get()), Str(row.location), Str(row.menu)});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    // The mask removes the bits of VT_VARIANT (0x000C). An array of BSTR (0x2008) and an array of
    // variants (0x200C) both become 0x2000, so either is accepted, while a plain BSTR (0x0008)
    // becomes 0 and stays distinct from an array.
    ASSERT_EQ(V_VT(r.value.get()) & ~VT_VARIANT, row.vt & ~VT_VARIANT) << V_VT(r.value.get());
    if (row.vt == VT_BSTR) {
      EXPECT_EQ(FromBstr(V_BSTR(r.value.get())), row.entries[0]);
    } else {
      // Strings converts through the bridge, so it reads arrays of BSTR and arrays of variants
      // alike.
      EXPECT_EQ(Strings(*r.value.get()), row.entries);
    }
  }
}

TEST_F(ComServers, MenuStateIsWrittenBackThroughReferences) {
  ComPtr<IDispatch> addin = NewAddin();
  ASSERT_TRUE(addin);
  ASSERT_EQ(Connect(addin.get(), 785).hr, S_OK);
  struct Row {
    const wchar_t* item;
    bool connectionsEnabled;
    VARIANT_BOOL before;
    VARIANT_BOOL after;
  };
  // In the first two rows the value before is the opposite of the one expected, so a call that
  // writes nothing fails. The Help row shows that this item stays enabled although connections are
  // off.
  const Row rows[] = {
      {L"View &Project Connections ...", true, VARIANT_FALSE, VARIANT_TRUE},
      {L"View &Project Connections ...", false, VARIANT_TRUE, VARIANT_FALSE},
      {L"&Help", false, VARIANT_TRUE, VARIANT_TRUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FromWide(row.item));
    // Changed after the add-in has connected, so the add-in has to ask the repository when the
    // state is requested and not rely on an answer from connection time.
    repository_->SetConnectionsEnabled(row.connectionsEnabled);
    // checked starts as true so that a stray write of false would be noticed. Both variables are
    // passed by address and must live until the call returns.
    VARIANT_BOOL enabled = row.before, checked = VARIANT_TRUE;
    auto r = CallByName(addin.get(), L"Tessary_GetMenuState",
                        {Disp(repo_.get()), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(row.item),
                         RefBool(&enabled), RefBool(&checked)});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(enabled, row.after);
    EXPECT_EQ(checked, VARIANT_TRUE) << "IsChecked is never written";
  }
}

TEST_F(ComServers, EveryMemberIsReachableByName) {
  ComPtr<IDispatch> addin = NewAddin();
  ASSERT_TRUE(addin);
  // The same GUID as the root package added in SetUp, so the package members have something to
  // find.
  const wchar_t* guid = L"{0A1B2C3D-0000-4000-8000-000000000001}";
  VARIANT empty;
  VariantInit(&empty);
  auto repo = [&] { return Disp(repo_.get()); };
  struct Row {
    const wchar_t* member;
    std::vector<VARIANT> args;
  };
  // The rows run in order on one add-in: connecting comes first and disconnecting last, so the
  // members between them see a connected add-in. An unknown menu item is expected to succeed as
  // well, and plain longs are accepted where MenuStateIsWrittenBackThroughReferences passes
  // references.
  std::vector<Row> rows = {
      {L"Tessary_Connect", {repo()}},
      {L"Tessary_ShowHelp", {repo(), Str(L"TreeView"), Str(L""), Str(L"")}},
      {L"Tessary_GetMenuItems", {repo(), Str(L"MainMenu"), Str(L"")}},
      {L"Tessary_GetMenuState", {repo(), Str(L"MainMenu"), Str(L""), Str(L"-&Visual Studio"), Long(0), Long(0)}},
      {L"VantorLink_Version", {repo()}},
      // About and the connections view open dialogs: dialogs_test drives them.
      {L"Tessary_MenuClick", {repo(), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"&Help")}},
      {L"Tessary_MenuClick", {repo(), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"No such item")}},
      {L"Vantor_GetConnectedPackages", {repo()}},
      {L"Vantor_GetProperty", {repo(), Str(guid), Str(L"IconID")}},
      {L"Vantor_PreMerge", {repo(), Str(guid)}},
      {L"Vantor_PostMerge", {repo(), Str(guid)}},
      {L"Tessary_OnContextItemChanged", {repo(), Str(guid), Long(5)}},
      {L"Tessary_OnTabClose", {repo(), Str(L"Work Items")}},
      {L"Tessary_Disconnect", {}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(FromWide(row.member));
    auto r = CallByName(addin.get(), row.member, row.args);
    EXPECT_EQ(r.hr, S_OK) << std::hex << r.hr << " " << r.description;
  }
  // Empties the collected boxes without checking them; this test is about reachability, not about
  // what is displayed.
  boxes_.Take();
}

TEST_F(ComServers, EverythingReceivedIsReleasedAfterDisconnect) {
  {
    ComPtr<IDispatch> addin = NewAddin();
    ASSERT_TRUE(addin);
    ASSERT_EQ(Connect(addin.get(), 793).hr, S_OK);
    // The results are not checked here; the calls just give the add-in several chances to keep a
    // reference to the repository.
    CallByName(addin.get(), L"Tessary_GetMenuItems", {Disp(repo_.get()), Str(L"MainMenu"), Str(L"-&Visual Studio")});
    VARIANT_BOOL enabled = VARIANT_FALSE, checked = VARIANT_FALSE;
    CallByName(addin.get(), L"Tessary_GetMenuState",
               {Disp(repo_.get()), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"View &Project Connections ..."),
                RefBool(&enabled), RefBool(&checked)});
    // Connected, the add-in holds Quillet's utility, which locks Quillet.
    EXPECT_EQ(CanUnload(L"Quillet.ocx"), S_FALSE);
    EXPECT_EQ(CanUnload(L"Halyard.dll"), S_FALSE);
    // Disconnect must let go of the utility at once: Quillet becomes unloadable while the add-in
    // object itself is still alive in this block.
    ASSERT_EQ(CallByName(addin.get(), L"Tessary_Disconnect", {}).hr, S_OK);
    EXPECT_EQ(CanUnload(L"Quillet.ocx"), S_OK);
  }
  boxes_.Take();
  // The test's own wrapper is released first, so whatever LiveCount still reports belongs to
  // somebody else.
  repo_.reset();
  EXPECT_EQ(ObjectDispatch::LiveCount(), 0) << "the add-in kept a reference to the repository";
  // One owner means that the fixture's pointer is the last one left; a wrapper that survived would
  // hold a second.
  EXPECT_EQ(repository_.use_count(), 1);
  // Checked after the block because the add-in object itself keeps Halyard.dll in use until its
  // last reference goes.
  EXPECT_EQ(CanUnload(L"Halyard.dll"), S_OK);
}

TEST_F(ComServers, BadInputIsAnsweredWithoutACrash) {
  ComPtr<IDispatch> addin = NewAddin();
  ASSERT_TRUE(addin);
  // Arguments the type library refuses.
  EXPECT_EQ(CallByName(addin.get(), L"Tessary_GetMenuItems", {Disp(repo_.get())}).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(CallByName(addin.get(), L"VantorLink_Version", {Disp(repo_.get()), Str(L"extra")}).hr,
            DISP_E_BADPARAMCOUNT);
  // An array stands where the location string belongs, to provoke a type mismatch. The argument
  // list receives a shallow copy of the VARIANT, so array stays the owner and must outlive the
  // call.
  UniqueVariant array;
  ToVariant(automation::VariantArray({Variant(int32_t{1})}, 0), array.get());
  EXPECT_EQ(CallByName(addin.get(), L"Tessary_GetMenuItems", {Disp(repo_.get()), *array.get(), Str(L"")}).hr,
            DISP_E_TYPEMISMATCH);
  // The type library numbers its members 1 to 24, so 999 belongs to none of them.
  EXPECT_EQ(CallById(addin.get(), 999, {}).hr, DISP_E_MEMBERNOTFOUND);

  // A null repository: connecting fails quietly, the menu members report
  // the error to the caller.
  auto connect = CallByName(addin.get(), L"Tessary_Connect", {Disp(nullptr)});
  ASSERT_EQ(connect.hr, S_OK);
  EXPECT_STREQ(V_BSTR(connect.value.get()), L"");
  auto menus = CallByName(addin.get(), L"Tessary_GetMenuItems", {Disp(nullptr), Str(L"MainMenu"), Str(L"")});
  // Connect reports failure through its return value, but a menu call has to raise the error, with
  // a description the caller can show.
  EXPECT_EQ(menus.hr, DISP_E_EXCEPTION);
  EXPECT_FALSE(menus.description.empty());

  // A repository that raises on every call.
  ComPtr<IDispatch> raising = DispatchFromObject(std::make_shared<RaisingRepository>());
  connect = CallByName(addin.get(), L"Tessary_Connect", {Disp(raising.get())});
  ASSERT_EQ(connect.hr, S_OK);
  EXPECT_STREQ(V_BSTR(connect.value.get()), L"");
  menus = CallByName(addin.get(), L"Tessary_GetMenuItems", {Disp(raising.get()), Str(L"MainMenu"), Str(L"")});
  EXPECT_EQ(menus.hr, DISP_E_EXCEPTION);
  // The text and the number come from RaisingRepository unchanged: error 5 appears as 0x800A0000
  // plus 5.
  EXPECT_EQ(menus.description, "The repository is not available");
  EXPECT_EQ(static_cast<uint32_t>(menus.scode), 0x800A0005u);
  auto click = CallByName(addin.get(), L"Tessary_MenuClick",
                          {Disp(raising.get()), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"&About")});
  EXPECT_EQ(click.hr, DISP_E_EXCEPTION);
  // No connection succeeded on this add-in, yet disconnecting must still work.
  EXPECT_EQ(CallByName(addin.get(), L"Tessary_Disconnect", {}).hr, S_OK);
  boxes_.Take();
}

// Adds servers that run in processes of their own, so the utility has to find them among the
// running objects and calls to them cross a process boundary.
class RunningObjects : public ComServers {
 protected:
  std::string ServerExe() const { return BuildFolder() + "\\vs_server.exe"; }

  // GetActiveObjects through IDispatch, as Halyard calls it.
  std::vector<automation::ObjectPtr> Active(IDispatch* utility, const wchar_t* matching) {
    auto r = CallByName(utility, L"GetActiveObjects", {Str(matching)});
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(V_VT(r.value.get()), VT_ARRAY | VT_DISPATCH);
    std::vector<automation::ObjectPtr> found;
    if (V_VT(r.value.get()) != (VT_ARRAY | VT_DISPATCH)) return found;
    LONG lower = -1;
    SafeArrayGetLBound(V_ARRAY(r.value.get()), 1, &lower);
    // This array starts at 0, unlike the name and package arrays of the add-in, which start at 1.
    EXPECT_EQ(lower, 0);
    Variant all = FromVariant(*r.value.get());
    for (const Variant& v : all.ToArray().items) found.push_back(v.ToObject());
    return found;
  }
};

TEST_F(RunningObjects, UtilityFindsServersInOtherProcessesAndNoneAfterTheyExit) {
  ComPtr<IDispatch> utility = Create(kUtilityProgId);
  ASSERT_TRUE(utility);
  EXPECT_EQ(IdOf(utility.get(), L"GetActiveObjects"), 1);
  {
    // The path is put in quotes on the command line below because it may contain spaces.
    const std::wstring solution = WindowsPath(std::string(HALYARD_EXAMPLES_DIR) + "/Shop2005/Shop.sln");
    // Both servers belong to the inner block, so they end at its closing brace, before the final
    // check that nothing is found.
    VsServer first(ServerExe(), "8.0", L"--test-aids \"" + solution + L"\""), second(ServerExe(), "9.0");
    ASSERT_TRUE(first.Ready());
    ASSERT_TRUE(second.Ready());
    auto found = Active(utility.get(), L"VisualStudio.DTE");
    // The count is exact, so another running object with a matching name on the same machine would
    // fail the test.
    ASSERT_EQ(found.size(), 2u);
    // A set is used because the order in which the servers are found is not part of the contract.
    std::set<std::string> versions;
    for (auto& dte : found) {
      versions.insert(dte->Get("Version").ToString());
      // A by-reference argument comes back across the process boundary.
      Args args{Variant("release ")};
      EXPECT_TRUE(dte->CallRef("AppendTo", args).ToBool());
      EXPECT_EQ(args[0].ToString(), "release " + dte->Get("Version").ToString());
    }
    EXPECT_EQ(versions, (std::set<std::string>{"8.0", "9.0"}));
    // The 2005 instance holds the example solution, read by the loader.
    for (auto& dte : found) {
      if (dte->Get("Version").ToString() != "8.0") continue;
      automation::ObjectPtr open = dte->GetObjectRef("Solution");
      EXPECT_EQ(FromWide(solution), open->Get("FullName").ToString());
      EXPECT_GT(open->GetObjectRef("Projects")->Get("Count").ToLong(), 0);
    }
    // Case does not matter; a prefix that names one release finds one.
    EXPECT_EQ(Active(utility.get(), L"visualstudio.dte.9").size(), 1u);
    // A lower limit and not an exact count, since objects other than these two servers may be
    // running.
    EXPECT_GE(Active(utility.get(), L"").size(), 2u);
    EXPECT_TRUE(Active(utility.get(), L"Nothing.Registered").empty());
    // Releases the references to the servers while both processes are still alive, before the
    // block ends them.
    found.clear();
  }
  EXPECT_TRUE(Active(utility.get(), L"VisualStudio.DTE").empty());
}

TEST_F(RunningObjects, AServerThatDiedIsSkipped) {
  ComPtr<IDispatch> utility = Create(kUtilityProgId);
  ASSERT_TRUE(utility);
  VsServer alive(ServerExe(), "8.0"), dead(ServerExe(), "7.1");
  ASSERT_TRUE(alive.Ready());
  ASSERT_TRUE(dead.Ready());
  // A killed process gets no chance to withdraw its registration, so the utility may still come
  // across the entry and has to leave it out without failing the whole call.
  dead.Kill();
  auto found = Active(utility.get(), L"VisualStudio.DTE");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Get("Version").ToString(), "8.0");
}

// A server lent the caller's files reads and writes nothing else: a file
// that exists only in the caller's run is added to a project, the project
// is saved into the run, and the disk sees all of it at the commit.
TEST_F(RunningObjects, AServerLentTheCallersFilesChangesOnlyThem) {
  namespace fs = std::filesystem;
  // The example is copied to a new folder because the commit at the end really changes the project
  // file.
  fs::path work = FreshTempFolder(L"halyard-lent-");
  std::error_code ec;
  fs::copy(fs::path(WindowsPath(std::string(HALYARD_EXAMPLES_DIR) + "/Shop2005")), work, fs::copy_options::recursive);
  const std::string project = FromWide((work / L"Shop" / L"Shop.csproj").wstring());
  const std::string added = FromWide((work / L"Shop" / L"Added.cs").wstring());
  WinFileSystem disk;
  // A snapshot of the project as it is on disk; comparing with it later shows that saving did not
  // reach the file early.
  const std::string before = disk.ReadFile(project);
  {
    VsServer server(ServerExe(), "8.0", L"--deferred-saves \"" + (work / L"Shop.sln").wstring() + L"\"");
    ASSERT_TRUE(server.Ready());
    ComPtr<IDispatch> utility = Create(kUtilityProgId);
    auto found = Active(utility.get(), L"VisualStudio.DTE");
    ASSERT_EQ(found.size(), 1u);
    automation::ObjectPtr dte = found[0];
    // The layer sits on top of the disk: writes stay in the run until the commit, while files not
    // touched by the run are read from below.
    halyard::hostside::FileLayer run(disk);
    run.BeginRun(FromWide((work / L"run.journal").wstring()));
    // Lent before the first write, so that the server's reads and saves go through the run from
    // here on.
    dte->Call("UseFiles", {Variant(platform::LendFiles(run))});
    // Written to the run alone. The server can find this file just by asking the lent files, which
    // is what the code model check relies on.
    run.WriteFileAtomic(added, "namespace Shop\r\n{\r\n    public class Added\r\n    {\r\n    }\r\n}\r\n");
    // Collections of the automation model count from 1, so this is the first project of the
    // solution.
    automation::ObjectPtr shop =
        dte->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(int32_t{1})});
    shop->GetObjectRef("ProjectItems")->Call("AddFromFile", {Variant(added)});
    // The code model read the file from the run.
    bool seen = false;
    // Looks two levels down, because the class is inside a namespace: the outer walk meets Shop
    // and the walk over its members meets Added.
    automation::ForEachItem(shop->GetObjectRef("CodeModel")->GetObjectRef("CodeElements"), [&](const Variant& v) {
      automation::ForEachItem(v.ToObject()->GetObjectRef("Members"), [&](const Variant& m) {
        seen = seen || m.ToObject()->Get("Name").ToString() == "Added";
      });
    });
    EXPECT_TRUE(seen);
    dte->Call("SaveProjects");
    // Before the commit the two views must differ: the disk has the old project and no new file,
    // while the run already has the project that names Added.cs.
    EXPECT_EQ(disk.ReadFile(project), before) << "the disk waits for the commit";
    EXPECT_FALSE(disk.Exists(added));
    EXPECT_NE(run.ReadFile(project).find("Added.cs"), std::string::npos);
    run.Commit();
    // Takes the lent files back while run still exists. It is a local of this block and is
    // destroyed before the server, which would otherwise be left with files that are gone.
    dte->Call("UseFiles", {Variant()});
  }
  EXPECT_NE(disk.ReadFile(project).find("Added.cs"), std::string::npos);
  EXPECT_TRUE(disk.Exists(added));
  // The error code overload keeps a failed clean-up, for example because of a file still in use,
  // from throwing and failing the test.
  fs::remove_all(work, ec);
}

// Passes values that are not strings, including two whose contents are awkward to convert, and
// expects the utility's own message for them instead of a general conversion error.
TEST_F(RunningObjects, MatchingMustBeAString) {
  ComPtr<IDispatch> utility = Create(kUtilityProgId);
  ASSERT_TRUE(utility);
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  // The bridge refuses arrays of two dimensions with a type mismatch, so this row shows that the
  // utility replaces that error with its own.
  SAFEARRAY* square = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(square, nullptr);
  VARIANT grid;
  V_VT(&grid) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(&grid) = square;
  VARIANT record;
  // A record without data or type information: the VARTYPE alone must be enough to reject it,
  // since there is nothing behind the pointers.
  V_VT(&record) = VT_RECORD;
  V_RECORD(&record) = nullptr;
  V_RECORDINFO(&record) = nullptr;
  VARIANT nothing;
  V_VT(&nothing) = VT_EMPTY;
  struct Row {
    const char* what;
    // The rows hold shallow copies of the VARIANTs, so grid and its row share one array; nothing
    // in the loop may free it.
    VARIANT value;
  } rows[] = {{"a number", Long(5)}, {"an array of two dimensions", grid}, {"a record", record}, {"nothing", nothing}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto r = CallByName(utility.get(), L"GetActiveObjects", {row.value});
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    // The low 16 bits carry the error number: 1000 is 0x3E8, the last part of 0x800A03E8.
    EXPECT_EQ(static_cast<uint32_t>(r.scode) & 0xFFFF, 1000u);
    EXPECT_EQ(r.description, "Matching string not specified.");
  }
  // Destroyed once, after the loop, because the plain VARIANTs that point to the array do not own
  // it.
  SafeArrayDestroy(square);
  // With no argument the call is refused for its count, a different failure from an argument of
  // the wrong kind.
  EXPECT_EQ(CallByName(utility.get(), L"GetActiveObjects", {}).hr, DISP_E_BADPARAMCOUNT);
}

}  // namespace
}  // namespace win32
