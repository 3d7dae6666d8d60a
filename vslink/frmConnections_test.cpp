#include "vslink/frmConnections.h"

#include "compare/CTessaryModel.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/VisualStudio.h"
#include "vslink/SyncRecord.h"
#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
namespace svs = standins::vs;
namespace host = standins::host;
using automation::Variant;

// X and Y are project GUIDs as solutions and records hold them. The kPkg values are package GUIDs,
// and they also name the record files.
constexpr const char* kGuidX = "{AAAAAAAA-0000-0000-0000-000000000001}";
constexpr const char* kGuidY = "{AAAAAAAA-0000-0000-0000-000000000002}";
constexpr const char* kPkgShop = "{BBBBBBBB-0000-0000-0000-000000000001}";
constexpr const char* kPkgOld = "{BBBBBBBB-0000-0000-0000-000000000002}";
constexpr const char* kPkgNew = "{BBBBBBBB-0000-0000-0000-000000000003}";

// The three packages cover three link states: Shop has a record and a set link flag, Old has a
// record but a clear flag, and Fresh starts with no record.
class ConnectionsTest : public testing::VsLinkFixture {
 protected:
  ConnectionsTest() {
    repo = host::HostRepository::Create();
    model = repo->AddRootPackage("Model");
    shop = model->AddPackage("Shop", kPkgShop)->Linked(true);
    old = model->AddPackage("Old", kPkgOld)->Linked(false);
    fresh = model->AddPackage("Fresh", kPkgNew);
    vs.CurrentModel = std::make_shared<CTessaryModel>(vs);
    vs.CurrentModel->Repository = repo;
    // Both projects start out claimed, Core (X) by Shop and Web (Y) by Old. A test that needs a
    // free project deletes the record claiming it.
    WriteRecord(kPkgShop, "Core", kGuidX);
    WriteRecord(kPkgOld, "Web", kGuidY);
  }
  void WriteRecord(const std::string& package, const std::string& project, const std::string& guid) {
    // The package is found in the file name and the project in VSProjectGuid; together they form
    // the link. The arguments go into the XML as they are, so they must not contain markup
    // characters.
    WriteFile(RecordPath(package), "<CorvaneSync><CodeModel/><SolutionPath>" + Sln() + "</SolutionPath><ProjectName>" +
                                       project + "</ProjectName><VSProjectGuid>" + guid +
                                       "</VSProjectGuid><Options/></CorvaneSync>");
  }
  std::string Sln() { return Root() + "/Shop/Shop.sln"; }
  // A user's instance with the Shop solution: Core (X) and Web (Y).
  svs::VisualStudio StartShop() {
    svs::VisualStudio instance = svs::VisualStudio::Start(native, "8.0", svs::StartOptions::UserStarted());
    svs::Solution& solution = instance.AddSolution(Sln());
    // The order matters: Core becomes project row 0 and Web row 1, and tests check rows by index.
    for (auto [name, guid] : {std::pair{"Core", kGuidX}, std::pair{"Web", kGuidY}}) {
      fs::create_directories(Root() + "/Shop/" + name);
      solution.AddProject(name, svs::kind::kCSharpProject, guid, Root() + "/Shop/" + name).AddFile("A.cs");
    }
    // Written last, once both projects have their files. The GUID column depends on it: the Two
    // solution in a later test is not written, and its row shows the name Api instead of {C}.
    solution.WriteToDisk();
    return instance;
  }
  // Column 1 holds the project name and column 2 the GUID. The result is -1 when no row matches,
  // and callers pass it straight to Select.
  static int32_t RowOfProject(const ui::ListView& list, const std::string& guid) {
    for (int32_t row = 0; row < list.RowCount(); ++row)
      if (list.SubItemText(row, 2) == guid) return row;
    return -1;
  }

  std::shared_ptr<host::HostRepository> repo;
  host::HostPackagePtr model, shop, old, fresh;
};

TEST_F(ConnectionsTest, ViewModeWithNothingSelectedListsTheLinkedPackages) {
  svs::VisualStudio instance = StartShop();
  // View mode with nothing selected in the host's tree raises this prompt. The other tests that
  // call ShowConnections(0) select Fresh in the tree first.
  shell.AnswerNext(ui::mb::kIdOk, "Please select an appropriate tree item.");
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    EXPECT_FALSE(d.cmdConnect.Visible());
    EXPECT_FALSE(d.cmdBrowse.Visible());
    EXPECT_EQ(d.Caption(), "Visual Studio Connections");
    s.Elapse(1000);
    const ui::ListView& packages = d.ListViewTessaryPackages;
    ASSERT_EQ(packages.RowCount(), 2);  // "Selected", then Shop; Old's link flag is clear
    EXPECT_EQ(packages.RowAt(0).text, "Selected");
    EXPECT_EQ(packages.SubItemText(0, 1), "");
    EXPECT_EQ(packages.RowAt(1).text, "");
    EXPECT_EQ(packages.Tag(1).ToLong(), shop->id);
    EXPECT_EQ(packages.SubItemText(1, 1), "Shop");
    EXPECT_EQ(packages.SubItemText(1, 2), "Core");
    EXPECT_EQ(packages.SubItemText(1, 3), kGuidX);
    const ui::ListView& projects = d.ListViewVSProjects;
    ASSERT_EQ(projects.RowCount(), 2);
    EXPECT_EQ(projects.RowAt(0).text, Sln());
    EXPECT_EQ(projects.SubItemText(0, 1), "Core");
    EXPECT_EQ(projects.SubItemText(1, 2), kGuidY);
    // The third column fills the list.
    EXPECT_EQ(packages.columns[2].width, packages.Width() - 2646 - 7056 - 4);
    s.Elapse(5000);  // later ticks ask nothing
    d.cmdClose.Click();
  });
  frmConnections dialog(vs);
  EXPECT_EQ(dialog.ShowConnections(0), "");
  // Still one message after five more seconds of ticks, so the prompt is not repeated.
  EXPECT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.CurrentPointer(), ui::Pointer::Default);
}

TEST_F(ConnectionsTest, ConnectModeRefusesATakenProjectAndLinksAFreeOne) {
  svs::VisualStudio instance = StartShop();
  // With Old's record gone no record names Web, which makes Y the free project and X the taken
  // one.
  fs::remove(RecordPath(kPkgOld));
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    s.Elapse(1000);
    d.ListViewVSProjects.Select(RowOfProject(d.ListViewVSProjects, kGuidX));
    // The click follows the project selection, so Connect is judged with the new project selected.
    d.ListViewTessaryPackages.UserClick(0);
    EXPECT_FALSE(d.cmdConnect.Enabled());  // Core belongs to Shop already
    d.ListViewVSProjects.Select(RowOfProject(d.ListViewVSProjects, kGuidY));
    d.ListViewTessaryPackages.UserClick(0);
    EXPECT_TRUE(d.cmdConnect.Enabled());
    // The quoted name is left open because this is just a piece of the expected text.
    s.AnswerNext(ui::mb::kIdOk, "Connect package: 'Fresh");
    d.cmdConnect.Click();
    EXPECT_TRUE(d.IsClosed());
  });
  frmConnections dialog(vs);
  EXPECT_EQ(dialog.ShowConnections(fresh->id), kGuidY);
  // Reading the file back shows that the link reached the disk and not just the return value.
  auto record = LoadRecord(vs, RecordPath(kPkgNew));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(RecordProjectGuid(record.get()), kGuidY);
  EXPECT_EQ(GetProjectName(record), "Web");
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kOkCancel | ui::mb::kExclamation);
}

TEST_F(ConnectionsTest, ConnectWhoseRecordCannotBeWrittenStillClosesAndHandsBackTheProject) {
  svs::VisualStudio instance = StartShop();
  fs::remove(RecordPath(kPkgOld));
  // A folder under the record's file name makes writing the record fail.
  fs::create_directories(RecordPath(kPkgNew));  // the record's place is taken
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    s.Elapse(1000);
    d.ListViewVSProjects.Select(RowOfProject(d.ListViewVSProjects, kGuidY));
    d.ListViewTessaryPackages.UserClick(0);
    // Two answers are queued in the order they are needed: the confirmation, then the report of
    // the failed write.
    s.AnswerNext(ui::mb::kIdOk, "Connect package: 'Fresh");
    s.AnswerNext(ui::mb::kIdOk, "CreateSyncFile");
    d.cmdConnect.Click();
    EXPECT_TRUE(d.IsClosed());
  });
  frmConnections dialog(vs);
  // The caller writes the record once more and answers from that.
  EXPECT_EQ(dialog.ShowConnections(fresh->id), kGuidY);
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_NE(shell.Messages()[1].text.find("CreateSyncFile"), std::string::npos) << shell.Messages()[1].text;
  EXPECT_TRUE(fs::is_directory(RecordPath(kPkgNew)));
}

TEST_F(ConnectionsTest, CancelledConnectWritesNoRecord) {
  svs::VisualStudio instance = StartShop();
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    s.Elapse(1000);
    d.ListViewVSProjects.Select(RowOfProject(d.ListViewVSProjects, kGuidY));
    d.ListViewTessaryPackages.UserClick(0);
    s.AnswerNext(ui::mb::kIdCancel);
    // A double click on the project row is used here in place of the Connect button. The dialog
    // stays open, so the script closes it and the result is empty.
    d.ListViewVSProjects.UserDoubleClick(RowOfProject(d.ListViewVSProjects, kGuidY));
    EXPECT_FALSE(d.IsClosed());
    d.cmdClose.Click();
  });
  frmConnections dialog(vs);
  EXPECT_EQ(dialog.ShowConnections(fresh->id), "");
  EXPECT_FALSE(fs::exists(RecordPath(kPkgNew)));
}

TEST_F(ConnectionsTest, PackageWithClearLinkFlagCanBeLinkedAgain) {
  svs::VisualStudio instance = StartShop();
  fs::remove(RecordPath(kPkgShop));  // Web is free again
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    s.Elapse(1000);
    // Just the "Selected" row is left: Shop has lost its record and Old's link flag is clear.
    ASSERT_EQ(d.ListViewTessaryPackages.RowCount(), 1);  // not listed as linked
    // X is Core, which Shop's deleted record used to claim.
    d.ListViewVSProjects.Select(RowOfProject(d.ListViewVSProjects, kGuidX));
    d.ListViewTessaryPackages.UserClick(0);
    ASSERT_TRUE(d.cmdConnect.Enabled());
    s.AnswerNext(ui::mb::kIdOk);
    d.cmdConnect.Click();
  });
  frmConnections dialog(vs);
  EXPECT_EQ(dialog.ShowConnections(old->id), kGuidX);
  // Old's record named Y at the start; linking again replaces that with X in the same file.
  EXPECT_EQ(RecordProjectGuid(LoadRecord(vs, RecordPath(kPkgOld)).get()), kGuidX);
}

TEST_F(ConnectionsTest, ProjectsFollowTheRunningInstances) {
  svs::VisualStudio first = StartShop();
  repo->SelectInTree(fresh);
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    s.Elapse(1000);
    EXPECT_EQ(d.ListViewVSProjects.RowCount(), 2);
    svs::VisualStudio second = svs::VisualStudio::Start(native, "9.0", svs::StartOptions::UserStarted());
    fs::create_directories(Root() + "/Two/Api");
    second.AddSolution(Root() + "/Two/Two.sln").AddProject("Api", svs::kind::kCSharpProject, "{C}", Root() + "/Two/Api");
    s.Elapse(1000);
    // Two rows from Shop plus one from the new instance, which is appended at index 2.
    ASSERT_EQ(d.ListViewVSProjects.RowCount(), 3);
    EXPECT_EQ(d.ListViewVSProjects.SubItemText(2, 1), "Api");
    EXPECT_EQ(d.ListViewVSProjects.SubItemText(2, 2), "Api");  // no project file: its name

    first.Close();
    s.Elapse(1000);
    // Both Shop rows go with their instance, so Api moves up to row 0.
    ASSERT_EQ(d.ListViewVSProjects.RowCount(), 1);
    EXPECT_EQ(d.ListViewVSProjects.RowAt(0).text, Root() + "/Two/Two.sln");
    second.Close();
    s.Elapse(1000);
    EXPECT_EQ(d.ListViewVSProjects.RowCount(), 0);
    d.ListViewTessaryPackages.UserClick(0);
    EXPECT_FALSE(d.cmdConnect.Enabled());
    d.cmdClose.Click();
  });
  frmConnections dialog(vs);
  dialog.ShowConnections(0);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(ConnectionsTest, BrowseStartsAnotherInstanceEvenForAnOpenSolution) {
  svs::VisualStudio running = StartShop();
  svs::VisualStudioFactory factory(native);
  shell.AnswerOpenFile(Sln());
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    s.Elapse(1000);
    d.cmdBrowse.Click();
    s.Elapse(1000);
    // The same solution is open twice, and its two projects are listed once per instance: 2 + 2
    // rows, not merged by GUID.
    EXPECT_EQ(d.ListViewVSProjects.RowCount(), 4);
    d.cmdClose.Click();
  });
  frmConnections dialog(vs);
  dialog.ShowConnections(fresh->id);
  // The instance from StartShop is not counted here, just the one that Browse started.
  ASSERT_EQ(factory.Started().size(), 1u);
  EXPECT_TRUE(factory.Started()[0].UserControl());
  ASSERT_NE(vs.CurrentProject, nullptr);
  ASSERT_EQ(shell.OpenFileRequests().size(), 1u);
  const ui::OpenFileRequest& request = shell.OpenFileRequests()[0].request;
  EXPECT_EQ(request.title, "Open Visual Studio .Net Solution");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].description, "Solution Files (*.sln)");
  EXPECT_EQ(request.filters[0].pattern, "*.sln");
  EXPECT_EQ(request.flags, 0x1804u);
  EXPECT_EQ(request.initialFolder, "C:\\");
}

TEST_F(ConnectionsTest, RecordWithoutProjectGuidIsReported) {
  WriteFile(RecordPath(kPkgShop), "<CorvaneSync><ProjectName>Core</ProjectName><VSProjectGuid/></CorvaneSync>");
  repo->SelectInTree(fresh);
  shell.OnDialog<frmConnections>([&](frmConnections& d, ui::scripted::ScriptedShell& s) {
    // Queued before time passes, because the packages are listed, and the bad record reported,
    // during Elapse.
    s.AnswerNext(ui::mb::kIdOk, "Add connected package");
    s.Elapse(1000);
    // Shop's link flag is set, but without a project GUID it gets no row.
    EXPECT_EQ(d.ListViewTessaryPackages.RowCount(), 1);
    d.cmdClose.Click();
  });
  frmConnections dialog(vs);
  dialog.ShowConnections(0);
}

}  // namespace
}  // namespace halyard
