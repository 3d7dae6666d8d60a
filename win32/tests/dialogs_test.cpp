// Halyard's dialogs as a user meets them: the host creates the add-in by
// ProgID and calls it through COM; the add-in shows its real windows; a
// second thread of this process acts on them through window messages only,
// as a person or an accessibility tool would. Visual Studio is the stand-in
// server in another process, found through the Running Object Table.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "automation/Object.h"
#include "standins/host/HostRepository.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/dialogs/DialogIds.h"
#include "win32/tests/AddinTest.h"
#include "win32/tests/ComTestSupport.h"
#include "win32/uidriver/UiDriver.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;
using automation::Variant;
using standins::host::HostRepository;
using uidriver::Driver;
using namespace win32::testing;

// The "Shop" package of examples/Shop2005/Shop.repository.xml.
constexpr const wchar_t* kShopPackage = L"{3F2A9C10-5B7D-4E21-9A64-0C1D2E3F4A52}";
// The connect test hands this number over together with kShopPackage, so the two have to name the
// same package of the repository file.
constexpr int32_t kShopPackageId = 2;
// The ProjectGuid in examples/Shop2005/Shop/Shop.csproj.
constexpr const wchar_t* kShopProjectGuid = L"{6A1F3C2E-8B4D-4E5A-9C77-1D2E3F405A61}";

// The scripts find the windows by these captions. The first one is also the start of the version
// line that the About test expects.
constexpr const wchar_t* kTitle = L"Vantor Dudo for Visual Studio.NET";
constexpr const wchar_t* kConnections = L"Visual Studio Connections";
constexpr const wchar_t* kProgress = L"Analysing Changes";
constexpr const wchar_t* kMerge = L"Merge Project: - Shop";
constexpr const wchar_t* kAssign = L"Assign classes to files for export - Shop";
constexpr const wchar_t* kChooser = L"Assign selected to the following file:";

// Maps the path relative to `root` to the file's whole content. Two snapshots differ when a file
// was added, removed, renamed or edited; an empty directory or a new time stamp goes unnoticed.
std::map<std::wstring, std::string> Snapshot(const fs::path& root) {
  std::map<std::wstring, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).wstring()] = ReadAll(entry.path().wstring());
  return files;
}

// Turns wide text into something that can be streamed into a failure message.
std::string Narrow(const std::wstring& w) { return FromWide(w); }

// The strings of a name array as the host receives it: a variant holding
// an array of variants from 1, or empty.
std::vector<std::string> Names(const VARIANT& v) {
  // A value that is no array gives an empty list, just as an array without items does, so a caller
  // that has to tell the two apart must look at the variant's type.
  Variant value = FromVariant(v);
  std::vector<std::string> names;
  if (!value.IsArray()) return names;
  // A wrong lower bound is reported without stopping, so the names are still collected for the
  // caller's own comparison.
  EXPECT_EQ(value.ToArray().lowerBound, 1);
  for (const Variant& item : value.ToArray().items) names.push_back(item.ToString());
  return names;
}

// Help calls as the stand-in help control beside this program saw them.
struct HelpCall {
  int count = 0;
  std::wstring file;
  unsigned command = 0;
  unsigned topic = 0;
};
// Asks the loaded help control for its record through an exported function. If the control is not
// loaded or lacks that export, the answer is a count of 0, which lets a test take a starting count
// before any help was opened.
HelpCall RecordedHelp() {
  HelpCall call;
  // GetModuleHandleW finds a module only if it is already loaded, so asking for the record does
  // not itself bring the control in.
  HMODULE hh = GetModuleHandleW(L"hhctrl.ocx");
  if (!hh) return call;
  using Fn = int(__cdecl*)(wchar_t*, int, unsigned*, unsigned*);
  // The step through void* avoids compiler warnings about casting between unrelated function
  // types. The calling convention and parameters in `Fn` have to match the export, as nothing
  // checks them.
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(hh, "RecordedHelpCall")));
  if (!fn) return call;
  wchar_t file[MAX_PATH] = {};
  call.count = fn(file, MAX_PATH, &call.command, &call.topic);
  call.file = file;
  return call;
}

// Callback for EnumWindows; `p` carries the address of the int to raise. EnumWindows reports
// windows of other processes too, hence the test of the process id besides the class name.
BOOL CALLBACK CountDialog(HWND w, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (pid == GetCurrentProcessId() && std::wstring(cls) == uidriver::kHalyardDialog) ++*reinterpret_cast<int*>(p);
  // Returning FALSE would end the enumeration at this window and leave the count short.
  return TRUE;
}

// Counts hidden dialogs as well, because EnumWindows does not skip invisible windows. One that was
// merely hidden instead of destroyed therefore still shows up.
int TopLevelDialogs() {
  int n = 0;
  EnumWindows(CountDialog, reinterpret_cast<LPARAM>(&n));
  return n;
}

class Dialogs : public AddinTest {
 protected:
  void SetUp() override {
    SetUpWork(L"halyard-dialogs-");
    // An ASSERT inside SetUpWork returns from that function alone; this line stops SetUp as well
    // before it uses a work folder that may not exist.
    ASSERT_FALSE(HasFatalFailure());
    // The baseline has to be taken before a test calls Connect, since the final check compares the
    // window count with it.
    guiBefore_ = CountGuiObjects();
    auto repository = HostRepository::Load(FromWide((work_ / L"Shop2005" / L"Shop.repository.xml").wstring()));
    // No work-item component here.
    repository->SetLibraryVersion(785);
    UseRepository(repository, kShopPackage);
  }

  // Runs `call` while `script` acts on the windows; the script's failure
  // fails the test.
  void Drive(const std::function<void(Driver&)>& script, const std::function<void()>& call) {
    // RunDriven answers with the failure as text, empty for success. It is checked with EXPECT so
    // that the test goes on to its own checks after a failed script.
    std::string failure = uidriver::RunDriven(ui_, script, call);
    EXPECT_EQ(failure, "");
  }

  // Everything the add-in was given is let go, both modules may unload,
  // and every window the dialogs made is gone.
  void DisconnectAndCheckNothingLeaks() {
    // The order matters: the add-in is told to disconnect while the pointer to it is still held,
    // then the test's own references go, and only then are live objects counted. Counting earlier
    // would include what the test itself holds.
    ASSERT_EQ(CallByName(addin_.get(), L"Tessary_Disconnect", {}).hr, S_OK);
    addin_.reset();
    repo_.reset();
    EXPECT_EQ(ObjectDispatch::LiveCount(), 0) << "the add-in kept a reference to the repository";
    EXPECT_EQ(CanUnload(L"Halyard.dll"), S_OK);
    EXPECT_EQ(CanUnload(L"Quillet.ocx"), S_OK);
    EXPECT_EQ(TopLevelDialogs(), 0);
    WNDCLASSEXW wc{};
    // GetClassInfoExW needs the structure's size filled in beforehand; without it the call could
    // fail for that reason and look like an unregistered class.
    wc.cbSize = sizeof wc;
    // A window class belongs to the module that registered it, so it is looked up under the DLL's
    // handle and not the test program's.
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(L"Halyard.dll"), uidriver::kHalyardDialog, &wc))
        << "the dialog class is still registered";
    // The windows the dialogs made are gone; their GDI objects are counted
    // by DialogsOpenedAgainLeaveNoObjectBehind, against a first round.
    GuiObjects now = CountGuiObjects();
    EXPECT_EQ(now.user, guiBefore_.user) << now;
  }

  Driver ui_;
  GuiObjects guiBefore_;
};

// The leak check above is only as good as its counts: each kind of object
// a dialog makes is seen while it lives and gone once it is let go.
TEST(GuiObjectCounts, SeeEachKindOfObjectComeAndGo) {
  // `gdi` chooses which of the two counters has to rise while the object lives: true for drawing
  // objects, false for windows.
  struct Row {
    const char* what;
    std::function<std::function<void()>()> make;  // makes one; answers what lets it go
    bool gdi;
  };
  const Row rows[] = {
      {"a brush", [] { HBRUSH b = CreateSolidBrush(RGB(1, 2, 3)); return [b] { DeleteObject(b); }; }, true},
      {"a font",
       [] {
         HFONT f = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
         return [f] { DeleteObject(f); };
       },
       true},
      {"a device context", [] { HDC dc = CreateCompatibleDC(nullptr); return [dc] { DeleteDC(dc); }; }, true},
      {"a top-level window with a child",
       [] {
         HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         // The child needs no release of its own, because destroying a window destroys its
         // children too.
         CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 0, 0, 5, 5, w, nullptr, nullptr, nullptr);
         return [w] { DestroyWindow(w); };
       },
       false},
      {"a message-only window",
       [] {
         // EnumWindows does not report message-only windows, so TopLevelDialogs would miss one
         // left behind; the user object count is what reveals it.
         HWND w = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
         return [w] { DestroyWindow(w); };
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Counts are taken afresh for each row, so an object left by one row does not make the next
    // one fail.
    GuiObjects before = CountGuiObjects();
    auto release = row.make();
    GuiObjects during = CountGuiObjects();
    if (row.gdi) EXPECT_GT(during.gdi, before.gdi);
    else EXPECT_GT(during.user, before.user);
    release();
    // Here the whole count is compared, not just the counter the row is about.
    EXPECT_EQ(CountGuiObjects(), before);
  }
}

// One connected add-in shows the dialog three times, closed in a different way each time, so the
// test also covers opening it again after each way of closing.
TEST_F(Dialogs, AboutShowsTheVersionLineAndClosesByOkOrTheCloseBox) {
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  struct Row {
    const char* how;
    std::function<void(Driver&, HWND)> close;
  };
  const Row rows[] = {
      {"OK", [](Driver& ui, HWND d) { ui.Click(d, IDC_cmdOK); }},
      {"Enter", [](Driver& ui, HWND d) { ui.PressKey(d, VK_RETURN); }},
      {"close box", [](Driver& ui, HWND d) { ui.CloseBox(d); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // Filled in by the script while the window exists and compared after the call has returned,
    // when the window is gone.
    std::wstring version;
    Drive(
        [&](Driver& ui) {
          HWND about = ui.WaitForDialog(kTitle);
          version = ui.Text(about, IDC_lblVersion);
          EXPECT_TRUE(ui.IsVisible(about, IDC_Image1));
          // The ampersand marks the access key and is part of the window text, so it has to be in
          // the expected string.
          EXPECT_EQ(ui.Text(about, IDC_cmdOK), L"&OK");
          row.close(ui, about);
          ui.WaitUntilGone(about);
        },
        [&] {
          // The host names a menu item by its location, submenu and item text, and the texts are
          // passed with their ampersands and leading dash.
          auto r = CallByName(addin_.get(), L"Tessary_MenuClick",
                              {Repo(), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"&About")});
          EXPECT_EQ(r.hr, S_OK) << r.description;
        });
    EXPECT_EQ(version, L"Vantor Dudo for Visual Studio.NET 3.0.0");
  }
  DisconnectAndCheckNothingLeaks();
}

// Picks a package on one side and a project on the other, confirms the question, and then checks
// the answer to the host and the record on disk.
TEST_F(Dialogs, ConnectionsLinkThePackageToAProjectOfTheRunningInstance) {
  StartServer();
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  std::wstring question;
  std::vector<std::wstring> projects;
  Drive(
      [&](Driver& ui) {
        HWND d = ui.WaitForDialog(kConnections);
        EXPECT_TRUE(ui.IsVisible(d, IDC_cmdConnect));
        EXPECT_EQ(ui.ListColumnCount(d, IDC_ListViewTessaryPackages), 4);
        // The row is waited for, not expected at once, since the dialog can be up before its list
        // is filled. Column 1 holds the project's name and column 2 its GUID.
        ui.WaitUntil([&] { return ui.ListFind(d, IDC_ListViewVSProjects, L"Shop", 1) >= 0; },
                     "the Shop project in the projects list");
        // The names are kept so that the test can check afterwards that Shop.Data was offered too,
        // not just the project that gets linked.
        for (int i = 0; i < ui.ListRowCount(d, IDC_ListViewVSProjects); ++i)
          projects.push_back(ui.ListText(d, IDC_ListViewVSProjects, i, 1));
        EXPECT_EQ(ui.ListText(d, IDC_ListViewTessaryPackages, 0), L"Selected");
        EXPECT_EQ(ui.ListText(d, IDC_ListViewVSProjects, ui.ListFind(d, IDC_ListViewVSProjects, L"Shop", 1), 2),
                  kShopProjectGuid);
        EXPECT_FALSE(ui.IsEnabled(d, IDC_cmdConnect)) << "nothing is chosen yet";
        ui.SelectRow(d, IDC_ListViewTessaryPackages, 0);
        ui.SelectRow(d, IDC_ListViewVSProjects, ui.ListFind(d, IDC_ListViewVSProjects, L"Shop", 1));
        // The script acts from another thread, so the button's new state is waited for after the
        // two selections.
        ui.WaitUntil([&] { return ui.IsEnabled(d, IDC_cmdConnect); }, "Connect to be enabled");
        // Click comes back although the button's handler then shows a message box; the next line
        // depends on that to find and answer the box.
        ui.Click(d, IDC_cmdConnect);
        auto box = ui.WaitForMessageBox();
        question = box.text;
        ui.Answer(box, IDOK);
        ui.WaitUntilGone(d);
      },
      [&] {
        // `id` and `guid` are passed by reference, so both have to stay alive until the call
        // returns.
        int32_t id = kShopPackageId;
        BSTR guid = SysAllocString(kShopPackage);
        VARIANT idRef;
        V_VT(&idRef) = VT_BYREF | VT_I4;
        // LONG and int32_t are different types of the same size on Windows, which is why the
        // address needs a cast.
        V_I4REF(&idRef) = reinterpret_cast<LONG*>(&id);
        auto r = CallByName(addin_.get(), L"Vantor_Connect", {Repo(), idRef, RefStr(&guid)});
        EXPECT_EQ(r.hr, S_OK) << r.description;
        EXPECT_EQ(V_VT(r.value.get()), VT_I4);
        // -1 is how Automation writes True as a number, here carried in a Long and not in a
        // Boolean.
        EXPECT_EQ(V_I4(r.value.get()), -1) << "the host is told the package is linked";
        SysFreeString(guid);
      });
  EXPECT_NE(question.find(L"Connect package: 'Shop"), std::wstring::npos) << Narrow(question);
  EXPECT_NE(std::find(projects.begin(), projects.end(), L"Shop.Data"), projects.end());
  // This test does not call WriteRecord as the later ones do, because the record is the result it
  // looks for.
  ASSERT_TRUE(fs::exists(record_));
  EXPECT_NE(ReadAll(record_.wstring()).find(FromWide(kShopProjectGuid)), std::string::npos) << ReadAll(record_.wstring());
  server_.reset();
  DisconnectAndCheckNothingLeaks();
}

// Opens the connections dialog from the menu with a link already recorded. In this mode Connect
// and Browse are hidden, not merely disabled.
TEST_F(Dialogs, HelpOpensTheDialogsTopicAndViewModeOnlyShows) {
  WriteRecord();
  StartServer();
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  // The control's count may already include calls from earlier tests in this process, so the
  // script waits for a rise above this number and not for 1.
  const int before = RecordedHelp().count;
  Drive(
      [&](Driver& ui) {
        HWND d = ui.WaitForDialog(kConnections);
        EXPECT_FALSE(ui.IsVisible(d, IDC_cmdConnect));
        EXPECT_FALSE(ui.IsVisible(d, IDC_cmdBrowse));
        // The linked package is listed with its project.
        ui.WaitUntil([&] { return ui.ListFind(d, IDC_ListViewTessaryPackages, L"Shop", 2) >= 0; },
                     "the linked package's row");
        ui.Click(d, IDC_cmdHelp);
        // Closing the dialog waits until the help call has been recorded.
        ui.WaitUntil([&] { return RecordedHelp().count > before; }, "the help call");
        ui.Click(d, IDC_cmdClose);
        ui.WaitUntilGone(d);
      },
      [&] {
        auto r = CallByName(addin_.get(), L"Tessary_MenuClick",
                            {Repo(), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"View &Project Connections ...")});
        EXPECT_EQ(r.hr, S_OK) << r.description;
      });
  HelpCall help = RecordedHelp();
  EXPECT_EQ(help.command, 15u);  // HH_HELP_CONTEXT
  EXPECT_EQ(help.topic, static_cast<unsigned>(HELP_frmConnections));
  // L"\\Halyard.chm" is 12 characters long with its backslash. Asking for more than 12 keeps the
  // substr start from wrapping below zero and also demands a folder in front of the name.
  EXPECT_TRUE(help.file.size() > 12 && help.file.substr(help.file.size() - 12) == L"\\Halyard.chm") << Narrow(help.file) << " " << help.count;
  server_.reset();
  DisconnectAndCheckNothingLeaks();
}

// Follows one compile error from the row in the dialog to the cursor in the editor: file and line
// are read from the list, the row is double-clicked, and the running instance is then asked where
// it stands.
TEST_F(Dialogs, BuildListsTheErrorRowAndOpensItsLine) {
  WriteRecord();
  StartServer();
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::wstring> progress;
  std::wstring file, line, view;
  Drive(
      [&](Driver& ui) {
        HWND d = ui.WaitForDialog(L"Build Shop");
        ui.WaitUntil(
            [&] {
              auto lines = ui.ListBoxItems(d, IDC_lstProgress);
              // One line alone may just be "Start Build". A second line together with an enabled
              // Rebuild button is taken as the end of the build.
              return lines.size() >= 2 && ui.IsEnabled(d, IDC_cmdRebuild);
            },
            "the build to finish");
        progress = ui.ListBoxItems(d, IDC_lstProgress);
        // Column 1 is searched for the bare file name; column 3 of the same row gives the full
        // path and column 2 the line number.
        int row = ui.ListFind(d, IDC_lvErrors, L"Broken.cs", 1);
        ASSERT_GE(row, 0) << "no error row for Broken.cs";
        file = ui.ListText(d, IDC_lvErrors, row, 3);
        line = ui.ListText(d, IDC_lvErrors, row, 2);
        EXPECT_EQ(ui.Text(d, IDC_cmdView), L"&Visual Studio");
        ui.SelectRow(d, IDC_lvErrors, row);
        // The same button changes its caption once an error row is selected, so the caption shows
        // that the selection has reached the dialog.
        ui.WaitUntil([&] { return ui.Text(d, IDC_cmdView) == L"&View Error"; }, "View Error");
        ui.DoubleClickRow(d, IDC_lvErrors, row);
        // Escape is the Close button's.
        ui.PressKey(d, VK_ESCAPE);
        ui.WaitUntilGone(d);
      },
      [&] {
        auto r = CallByName(addin_.get(), L"Vantor_BuildProject", {Repo(), Str(kShopPackage)});
        EXPECT_EQ(r.hr, S_OK) << r.description;
      });
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), L"Start Build");
  // Only the tail of the closing line is matched, so whatever stands before it may vary.
  EXPECT_NE(progress.back().find(L"ncountered."), std::wstring::npos) << Narrow(progress.back());
  // Compared as paths, so that a forward slash and a backslash count as the same separator; upper
  // and lower case still matter.
  EXPECT_EQ(fs::path(file), work_ / L"Shop2005" / L"Shop" / L"Broken.cs");
  EXPECT_FALSE(line.empty());

  // The error's file is open in the instance, at the error's line.
  {
    // The block ends before the server is reset, so these references into the instance are
    // released by then.
    ComPtr<IDispatch> utility = Create(L"CorvaneCompareLib.Utility");
    ASSERT_TRUE(utility);
    auto all = CallByName(utility.get(), L"GetActiveObjects", {Str(L"VisualStudio.DTE")});
    Variant dtes = FromVariant(*all.value.get());
    ASSERT_TRUE(dtes.IsArray());
    // Exactly one instance must be found; with two, the document looked at might not be the one
    // the add-in opened.
    ASSERT_EQ(dtes.ToArray().items.size(), 1u);
    automation::ObjectPtr dte = dtes.ToArray().items[0].ToObject();
    automation::ObjectPtr active = dte->GetObjectRef("ActiveDocument");
    ASSERT_TRUE(active);
    EXPECT_EQ(fs::path(ToWide(active->Get("FullName").ToString())), fs::path(file));
    automation::ObjectPtr selection = active->GetObjectRef("Selection");
    EXPECT_EQ(selection->Get("CurrentLine").ToLong(), std::stol(line));
  }
  server_.reset();
  DisconnectAndCheckNothingLeaks();
}

// Leaves out StartServer on purpose, so the add-in has no running instance to attach to.
TEST_F(Dialogs, BuildWithoutVisualStudioSaysSoAndStaysUsable) {
  WriteRecord();
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::wstring> said;
  Drive(
      [&](Driver& ui) {
        // Starting Visual Studio fails here; every box is answered until
        // the dialog is free again.
        HWND d = nullptr;
        ui.WaitUntil(
            [&] {
              for (const auto& box : ui.MessageBoxes()) {
                // Texts are collected in the order they are met. Later only the last one is
                // compared, so the number and wording of earlier boxes do not matter.
                said.push_back(box.text);
                ui.Answer(box, IDOK);
              }
              // The wait ends when three things hold at once: the dialog exists, no box is open,
              // and the last text was the expected one. With a box still open, the click on Close
              // below could come too early.
              return (d = ui.FindDialog(L"Build Visual Studio Project")) != nullptr && ui.MessageBoxes().empty() &&
                     !said.empty() && said.back() == L"Can't find model";
            },
            "\"Can't find model\"");
        EXPECT_EQ(ui.ListBoxItems(d, IDC_lstProgress).size(), 0u);
        ui.Click(d, IDC_cmdClose);
        ui.WaitUntilGone(d);
      },
      [&] { CallByName(addin_.get(), L"Vantor_BuildProject", {Repo(), Str(kShopPackage)}); });
  // Stops the test before back() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), L"Can't find model");
  DisconnectAndCheckNothingLeaks();
}

// The merge parameters as the host passes them: variants by reference.
struct MergeArgs {
  // Holds the storage that Merge passes by address, so it has to outlive the call. Pass it by
  // reference: a copy would free the same strings and arrays a second time.
  VARIANT synchObjects{}, synchType{}, exportObjects{}, exportFiles{}, importObjects{}, importFiles{}, ignoreLocked{};
  BSTR guid = SysAllocString(kShopPackage);
  BSTR language = SysAllocString(L"");
  MergeArgs() {
    for (VARIANT* v : All()) VariantInit(v);
  }
  ~MergeArgs() {
    // Frees whatever the add-in stored in the variants, such as the name arrays. Any checks on
    // them have to come before the struct goes out of scope.
    for (VARIANT* v : All()) VariantClear(v);
    SysFreeString(guid);
    // The call may have put another string in this variable, as the merge test sees with "C#", so
    // what is freed is the string it holds at the end.
    SysFreeString(language);
  }
  // The constructor and destructor both go through this list, so a variant added to the struct has
  // to be added here too or it is never cleared.
  std::vector<VARIANT*> All() {
    return {&synchObjects, &synchType, &exportObjects, &exportFiles, &importObjects, &importFiles, &ignoreLocked};
  }
};

// Calls Vantor_PreMerge, Vantor_MergeEx and Vantor_PostMerge as the host
// does; the merge's answer.
bool Merge(IDispatch* addin, VARIANT repo, MergeArgs& a) {
  // Failed calls are reported without stopping, so the post-merge event is sent even when the
  // merge itself went wrong.
  auto pre = CallByName(addin, L"Vantor_PreMerge", {repo, Str(kShopPackage)});
  EXPECT_EQ(pre.hr, S_OK) << pre.description;
  // The arguments are matched by position, so their order here is part of the interface.
  auto r = CallByName(addin, L"Vantor_MergeEx",
                      {repo, RefStr(&a.guid), RefVariant(&a.synchObjects), RefVariant(&a.synchType), RefVariant(&a.exportObjects),
                       RefVariant(&a.exportFiles), RefVariant(&a.importObjects), RefVariant(&a.importFiles),
                       RefVariant(&a.ignoreLocked), RefStr(&a.language)});
  EXPECT_EQ(r.hr, S_OK) << r.description;
  auto post = CallByName(addin, L"Vantor_PostMerge", {repo, Str(kShopPackage)});
  EXPECT_EQ(post.hr, S_OK) << post.description;
  // The type is tested first because V_BOOL reads the variant's storage whatever it holds; an
  // answer that is no Boolean counts as a refusal.
  return V_VT(r.value.get()) == VT_BOOL && V_BOOL(r.value.get()) == VARIANT_TRUE;
}

// Takes one type for export and one for import through the whole chain of dialogs, moves the
// exported type to another file on the way, and checks that the choices come back in the host's
// parameters.
TEST_F(Dialogs, MergeGoesThroughProgressMergeAssignmentAndFileChooser) {
  WriteRecord();
  StartServer();
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  const fs::path pricing = work_ / L"Shop2005" / L"Shop" / L"Pricing.cs";
  bool sawProgress = false;
  std::wstring presetFile, assignedFile;
  std::vector<std::wstring> synchTypes;
  MergeArgs args;
  bool accepted = false;
  Drive(
      [&](Driver& ui) {
        // The progress dialog is up for at least its start delay.
        HWND progress = ui.WaitForDialog(kProgress, false);
        sawProgress = true;
        ui.WaitUntilGone(progress);

        HWND merge = ui.WaitForDialog(kMerge);
        ui.WaitUntil([&] { return ui.IsEnabled(merge, IDC_cmdRun); }, "Go to be enabled");
        synchTypes = ui.ComboItems(merge, IDC_cmbSynch);
        int discount = ui.ListFind(merge, IDC_lstExport, L"Shop::Discount");
        int payment = ui.ListFind(merge, IDC_lstImport, L"Shop::PaymentService");
        ASSERT_GE(discount, 0) << "Discount is not offered for export";
        ASSERT_GE(payment, 0) << "PaymentService is not offered for import";
        // Index 3 counts from zero in None, Forward, Reverse, Both, so it picks Both. The same 3
        // is expected in synchType after the call.
        ui.ChooseComboItem(merge, IDC_cmbSynch, 3);
        ui.CheckRow(merge, IDC_lstExport, discount, true);
        ui.CheckRow(merge, IDC_lstImport, payment, true);
        ui.Click(merge, IDC_cmdRun);

        HWND assign = ui.WaitForDialog(kAssign);
        int row = ui.ListFind(assign, IDC_lvExport, L"Shop::Discount");
        ASSERT_GE(row, 0);
        // Assigning works on checked rows, so the button stays disabled until one is checked.
        EXPECT_FALSE(ui.IsEnabled(assign, IDC_cmdAssigntoFile));
        ui.CheckRow(assign, IDC_lvExport, row, true);
        ui.WaitUntil([&] { return ui.IsEnabled(assign, IDC_cmdAssigntoFile); }, "Assign to be enabled");
        ui.Click(assign, IDC_cmdAssigntoFile);

        HWND chooser = ui.WaitForDialog(kChooser);
        // Read before the text is replaced: the file offered for Discount is Discount.cs, and the
        // next line types Pricing.cs over it.
        presetFile = ui.Text(chooser, IDC_cmbFileList);
        ui.TypeComboText(chooser, IDC_cmbFileList, pricing.wstring());
        ui.Click(chooser, IDC_cmdOK);
        ui.WaitUntilGone(chooser);

        // The check mark set above vanishes when the list is filled again. Reading column 1 before
        // that could still give the old file.
        ui.WaitUntil([&] { return !ui.ListChecked(assign, IDC_lvExport, row); }, "the list to be refilled");
        assignedFile = ui.ListText(assign, IDC_lvExport, row, 1);
        ui.Click(assign, IDC_cmdOK);
        // OK in the assignment dialog completes the merge dialog as well, so the script does not
        // click in that one again.
        ui.WaitUntilGone(merge);
      },
      [&] { accepted = Merge(addin_.get(), Repo(), args); });
  EXPECT_TRUE(sawProgress);
  EXPECT_EQ(synchTypes, (std::vector<std::wstring>{L"None", L"Forward", L"Reverse", L"Both"}));
  EXPECT_EQ(fs::path(presetFile), work_ / L"Shop2005" / L"Shop" / L"Discount.cs");
  EXPECT_NE(assignedFile.find(L"Pricing.cs"), std::wstring::npos) << Narrow(assignedFile);

  ASSERT_TRUE(accepted);
  EXPECT_EQ(FromVariant(args.synchType).ToLong(), 3);
  // The two directions name types differently: Shop::Discount in the export list comes back as
  // @Shop#Discount, while Shop::PaymentService in the import list comes back as plain
  // PaymentService.
  EXPECT_EQ(Names(args.exportObjects), (std::vector<std::string>{"@Shop#Discount"}));
  // The file comes from the chooser and not from the preset, which shows that the reassignment
  // reached the host.
  EXPECT_EQ(Names(args.exportFiles), (std::vector<std::string>{FromWide(pricing.wstring())}));
  EXPECT_EQ(Names(args.importObjects), (std::vector<std::string>{"PaymentService"}));
  ASSERT_EQ(Names(args.importFiles).size(), 1u);
  EXPECT_EQ(fs::path(ToWide(Names(args.importFiles)[0])), work_ / L"Shop2005" / L"Shop" / L"PaymentService.cs");
  EXPECT_FALSE(Names(args.synchObjects).empty()) << "Both synchronises the changed types";
  EXPECT_EQ(FromVariant(args.ignoreLocked).ToString(), "False");
  EXPECT_STREQ(args.language, L"C#");
  server_.reset();
  DisconnectAndCheckNothingLeaks();
}

// Leaves the merge dialog in three ways against the same connected add-in and compares the work
// folder and the record with their state before.
TEST_F(Dialogs, AMergeLeftWithoutGoChangesNoFile) {
  WriteRecord();
  StartServer();
  Connect();
  ASSERT_FALSE(HasFatalFailure());
  // Taken after Connect, so files written while starting up do not count as changes.
  const auto before = Snapshot(work_);
  const std::string record = ReadAll(record_.wstring());
  struct Row {
    const char* how;
    std::function<void(Driver&, HWND)> leave;
  };
  const Row rows[] = {
      {"Cancel", [](Driver& ui, HWND merge) { ui.Click(merge, IDC_cmdCancel); }},
      {"Escape", [](Driver& ui, HWND merge) { ui.PressKey(merge, VK_ESCAPE); }},
      {"close box of the assignment, then of the merge dialog",
       [](Driver& ui, HWND merge) {
         // This way gets as far as pressing Go with a type checked for export, then backs out of
         // the assignment. The parameters must stay empty even so.
         int discount = ui.ListFind(merge, IDC_lstExport, L"Shop::Discount");
         ASSERT_GE(discount, 0);
         ui.CheckRow(merge, IDC_lstExport, discount, true);
         ui.Click(merge, IDC_cmdRun);
         HWND assign = ui.WaitForDialog(kAssign);
         ui.CloseBox(assign);
         ui.WaitUntilGone(assign);
         // Back in the merge dialog, which stays open and usable.
         ui.WaitUntil([&] { return IsWindowEnabled(merge) != 0; }, "the merge dialog to be enabled again");
         ui.CloseBox(merge);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // Fresh arguments for each round; values left from an earlier one would hide or fake a change.
    MergeArgs args;
    bool accepted = false;
    Drive(
        [&](Driver& ui) {
          HWND merge = ui.WaitForDialog(kMerge);
          ui.WaitUntil([&] { return ui.IsEnabled(merge, IDC_cmdRun); }, "Go to be enabled");
          row.leave(ui, merge);
          ui.WaitUntilGone(merge);
        },
        [&] { accepted = Merge(addin_.get(), Repo(), args); });
    // The merge event answers True either way; only Go fills the
    // parameters.
    EXPECT_TRUE(accepted);
    // VariantInit left the type at VT_EMPTY, so finding it unchanged shows that nothing was stored
    // here.
    EXPECT_EQ(V_VT(&args.synchType), VT_EMPTY);
    EXPECT_TRUE(Names(args.exportObjects).empty());
    EXPECT_TRUE(Names(args.importObjects).empty());
    // Written with EXPECT_TRUE because EXPECT_EQ would print the content of every file in both
    // maps on a failure.
    EXPECT_TRUE(Snapshot(work_) == before) << "a file of the solution changed";
    EXPECT_EQ(ReadAll(record_.wstring()), record);
  }
  server_.reset();
  DisconnectAndCheckNothingLeaks();
}

// A second and a third time through the dialogs leave the process holding
// just what the first left: what the first made and kept is the window
// system's (device contexts Wine keeps, the list views' shared images);
// anything more is a leak of a window, a font, a brush or a bitmap.
TEST_F(Dialogs, DialogsOpenedAgainLeaveNoObjectBehind) {
  WriteRecord();
  StartServer();
  ASSERT_FALSE(HasFatalFailure());
  // Captures by reference, so it reaches the add-in of the current round even though addin_ is
  // replaced each time.
  auto menu = [&](const wchar_t* item) {
    auto r = CallByName(addin_.get(), L"Tessary_MenuClick", {Repo(), Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(item)});
    EXPECT_EQ(r.hr, S_OK) << r.description;
  };
  // Two counts per round tell where something is kept: after the disconnect with the add-in still
  // held, and after the add-in itself has been released.
  std::vector<GuiObjects> disconnected, released;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    Drive(
        [&](Driver& ui) {
          HWND d = ui.WaitForDialog(kConnections);
          ui.WaitUntil([&] { return ui.ListFind(d, IDC_ListViewTessaryPackages, L"Shop", 2) >= 0; },
                       "the linked package's row");
          ui.Click(d, IDC_cmdClose);
          ui.WaitUntilGone(d);
        },
        [&] { menu(L"View &Project Connections ..."); });
    MergeArgs args;
    Drive(
        [&](Driver& ui) {
          HWND merge = ui.WaitForDialog(kMerge);
          ui.WaitUntil([&] { return ui.IsEnabled(merge, IDC_cmdRun); }, "Go to be enabled");
          ui.Click(merge, IDC_cmdCancel);
          ui.WaitUntilGone(merge);
        },
        [&] { Merge(addin_.get(), Repo(), args); });
    Drive(
        [&](Driver& ui) {
          HWND about = ui.WaitForDialog(kTitle);
          ui.Click(about, IDC_cmdOK);
          ui.WaitUntilGone(about);
        },
        [&] { menu(L"&About"); });
    ASSERT_EQ(CallByName(addin_.get(), L"Tessary_Disconnect", {}).hr, S_OK);
    disconnected.push_back(CountGuiObjects());
    addin_.reset();
    // Asks COM to unload DLLs that report they are no longer in use, so that what a module frees
    // on unloading is gone before the second count.
    CoFreeUnusedLibraries();
    released.push_back(CountGuiObjects());
  }
  // Indexes 1 and 2 are rounds 2 and 3, compared with round 1 at index 0; the message adds 1 to
  // show the round's number.
  for (size_t round : {1u, 2u}) {
    EXPECT_EQ(disconnected[round], disconnected[0])
        << "after Tessary_Disconnect, round 1: " << disconnected[0] << "\nround " << round + 1 << ": "
        << disconnected[round];
    EXPECT_EQ(released[round], released[0])
        << "with the add-in let go, round 1: " << released[0] << "\nround " << round + 1 << ": " << released[round];
  }
  // The add-in was already disconnected and released in each round, so the server is all that is
  // left to let go here.
  server_.reset();
}

}  // namespace
}  // namespace win32
