// The export assignment dialog and its file chooser, driven by the scripted
// user over a reader bound to the stand-in project.
#include <gtest/gtest.h>

#include "export/ListChecks.h"
#include "export/frmExportNewClass.h"
#include "export/frmExportNewClassFileChooser.h"
#include "merge/testing/MergeFixture.h"
#include "vslink/SyncRecord.h"

namespace halyard::testing {
namespace {

using ui::scripted::ScriptedShell;
using NameList = std::vector<std::string>;

class ExportDialogTest : public MergeFixture {
 protected:
  ExportDialogTest() {
    studio.GetSolution().WriteToDisk();
    auto& state = addin->State();
    state.CurrentProject = std::make_shared<CVSModel>(state);
    // Item counts from 1, so this is the solution's first project.
    ObjectPtr project =
        studio.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)});
    state.CurrentProject->SetProject(project);
    state.CurrentSyncDoc = std::make_shared<pugi::xml_document>();
    state.CurrentSyncDoc->load_string("<CorvaneSync><ProjectName>Shop</ProjectName></CorvaneSync>");
    given = {Record("@Shop#Invoice", "Invoice.cs"), Record("@Shop#Receipt", "Receipt.cs"),
             Record("@Shop#Draft", ""), Record("@Shop#Invoice#Line", "Line.cs")};
  }

  std::shared_ptr<CChange> Record(const std::string& path, const std::string& file) {
    auto c = std::make_shared<CChange>();
    c->ChangeKind = CChange::SourceOnly;
    c->ElementPath = path;
    // The folder and the name are joined without a separator, so ProjectFolder() has to end with
    // one. An empty name stays empty instead of turning into the bare folder, which would count as
    // a file.
    c->GenFile = file.empty() ? "" : ProjectFolder() + file;
    return c;
  }

  static NameList Files(const ChangeList& changes) {
    NameList files;
    for (const auto& c : changes) files.push_back(c->GenFile);
    return files;
  }
  static NameList Column(const ui::ListView& list, int32_t subItem) {
    NameList texts;
    // Column 0 is the row's own text; higher columns are read as sub-items.
    for (int32_t i = 0; i < list.RowCount(); ++i)
      texts.emplace_back(subItem == 0 ? list.RowAt(i).text : std::string_view(list.SubItemText(i, subItem)));
    return texts;
  }

  // Shows the dialog over `given` with `script`, returns it for reading.
  std::unique_ptr<frmExportNewClass> Show(std::function<void(frmExportNewClass&, ScriptedShell&)> script) {
    auto dlg = std::make_unique<frmExportNewClass>(addin->State());
    dlg->NewClassChanges = given;
    // The script is registered before ShowModal, which runs it while the dialog is open and
    // returns after it has closed. With a null script nothing clicks a button, so the dialog has
    // to close by itself.
    if (script) shell.OnDialog<frmExportNewClass>(std::move(script));
    shell.ShowModal(*dlg, nullptr);
    return dlg;
  }

  ChangeList given;
};

TEST_F(ExportDialogTest, ListsRecordsWithFilesShortened) {
  auto dlg = Show([](frmExportNewClass& d, ScriptedShell&) {
    EXPECT_EQ(d.Caption(), "Assign classes to files for export - Shop");
    EXPECT_FALSE(d.cmdAssigntoFile.Enabled());
    // A failing ASSERT returns from this lambda and not from the test; here it guards the access
    // to columns[0].
    ASSERT_EQ(d.lvExport.columns.size(), 2u);
    EXPECT_EQ(d.lvExport.columns[0].width, d.lvExport.Width() / 2);
    d.cmdOK.Click();
  });
  EXPECT_EQ(Column(dlg->lvExport, 0), (NameList{"Shop::Invoice", "Shop::Receipt", "Shop::Invoice::Line"}));
  EXPECT_EQ(Column(dlg->lvExport, 1), (NameList{"Invoice.cs", "Receipt.cs", "Line.cs"}));
  // The row shows the short name, but the sub-item's key keeps the full path.
  EXPECT_EQ(dlg->lvExport.SubItemKey(0, 1), ProjectFolder() + "Invoice.cs");
  EXPECT_TRUE(dlg->Accepted);
  // The unlisted record comes back unchanged, and every record is a copy.
  ASSERT_EQ(dlg->AssignedChanges.size(), 4u);
  EXPECT_EQ(dlg->AssignedChanges[2]->ElementPath, "@Shop#Draft");
  EXPECT_EQ(dlg->AssignedChanges[2]->GenFile, "");
  // This compares the shared pointers, not the records, so a copy with equal contents passes.
  for (size_t i = 0; i < given.size(); ++i) EXPECT_NE(dlg->AssignedChanges[i], given[i]);
}

// The project's folder is read once per fill, not once per row: a list of
// thousands of classes would otherwise cost three calls into Visual
// Studio for each.
TEST_F(ExportDialogTest, FillingTheListReadsTheProjectFolderOncePerFill) {
  // The dialog is shown and closed first; the fills below are then called directly, so the counter
  // sees nothing but their own calls.
  auto dlg = Show([](frmExportNewClass& d, ScriptedShell&) { d.cmdOK.Click(); });
  ChangeList many;
  for (int i = 0; i < 50; ++i) many.push_back(Record("@Shop#C" + std::to_string(i), "C" + std::to_string(i) + ".cs"));
  studio.Calls().Reset();
  dlg->FillList({many.front()});
  const int64_t forOne = studio.Calls().Total();
  studio.Calls().Reset();
  dlg->FillList(many);
  // One row and fifty rows must cost the same. A single extra call per row would already raise the
  // second total by 49.
  EXPECT_EQ(studio.Calls().Total(), forOne);
  ASSERT_EQ(dlg->lvExport.RowCount(), 50);
  EXPECT_EQ(dlg->lvExport.SubItemText(49, 1), "C49.cs");
  EXPECT_EQ(dlg->lvExport.SubItemKey(49, 1), ProjectFolder() + "C49.cs");
}

// Rows 0 and 2 are Invoice and Invoice::Line, which are records 0 and 3. The target therefore
// appears at positions 0 and 3 of AssignedChanges, with the record that has no file still empty at
// position 2.
TEST_F(ExportDialogTest, TwoCheckedClassesGoToOneChosenFile) {
  const std::string target = ProjectFolder() + "Billing.cs";
  NameList offered;
  // A start value other than the expected prompt makes the test fail if the chooser never opens.
  std::string preset = "not read";
  auto dlg = Show([&](frmExportNewClass& d, ScriptedShell& s) {
    d.lvExport.UserCheck(0, true);
    EXPECT_TRUE(d.cmdAssigntoFile.Enabled());
    d.lvExport.UserCheck(2, true);
    // The chooser's script must be in place before the click on cmdAssigntoFile, because that
    // click shows the chooser and comes back after it has closed.
    s.OnDialog<frmExportNewClassFileChooser>([&](frmExportNewClassFileChooser& c, ScriptedShell&) {
      offered = c.cmbFileList.Items();
      preset = c.cmbFileList.Text();
      c.cmbFileList.SetText(target);
      c.cmdOK.Click();
    });
    d.cmdAssigntoFile.Click();
    // An assignment clears the checks, and with no row checked the button is disabled again.
    EXPECT_FALSE(d.cmdAssigntoFile.Enabled());
    for (int32_t i = 0; i < d.lvExport.RowCount(); ++i) EXPECT_FALSE(d.lvExport.Checked(i));
    d.cmdOK.Click();
  });
  // With two classes checked there is no preset, so the chooser opens with its prompt.
  EXPECT_EQ(preset, "Select a file...");
  EXPECT_EQ(offered, (NameList{ProjectFolder() + "Invoice.cs", ProjectFolder() + "Receipt.cs",
                               ProjectFolder() + "Line.cs"}));
  EXPECT_EQ(Column(dlg->lvExport, 1), (NameList{"Billing.cs", "Receipt.cs", "Billing.cs"}));
  EXPECT_EQ(Files(dlg->AssignedChanges), (NameList{target, ProjectFolder() + "Receipt.cs", "", target}));
  // The assignment went to the dialog's copies, so the caller's records keep their files.
  EXPECT_EQ(Files(given), (NameList{ProjectFolder() + "Invoice.cs", ProjectFolder() + "Receipt.cs", "",
                                    ProjectFolder() + "Line.cs"}));
}

TEST_F(ExportDialogTest, OneCheckedClassPresetsItsFileAndSharedFilesAreOfferedEachTime) {
  // Records 0 and 1 now both use Invoice.cs.
  given[1]->GenFile = given[0]->GenFile;
  NameList offered;
  std::string preset;
  Show([&](frmExportNewClass& d, ScriptedShell& s) {
    d.lvExport.UserCheck(2, true);
    s.OnDialog<frmExportNewClassFileChooser>([&](frmExportNewClassFileChooser& c, ScriptedShell&) {
      offered = c.cmbFileList.Items();
      preset = c.cmbFileList.Text();
      c.cmdCancel.Click();
    });
    d.cmdAssigntoFile.Click();
    // Cancel in the chooser assigns nothing and keeps the check.
    EXPECT_TRUE(d.lvExport.Checked(2));
    d.cmdCancel.Click();
  });
  EXPECT_EQ(preset, ProjectFolder() + "Line.cs");
  EXPECT_EQ(offered, (NameList{ProjectFolder() + "Line.cs", ProjectFolder() + "Invoice.cs",
                               ProjectFolder() + "Invoice.cs"}));
}

TEST_F(ExportDialogTest, ResetDefaultNamesUndoesAssignments) {
  auto dlg = Show([&](frmExportNewClass& d, ScriptedShell&) {
    d.cmdSelectAll.Click();
    EXPECT_TRUE(d.cmdAssigntoFile.Enabled());
    // This assigns to the checked rows without opening the chooser; Select all has checked all
    // three.
    d.AssignSelectedToFile(ProjectFolder() + "All.cs");
    EXPECT_EQ(Column(d.lvExport, 1), (NameList{"All.cs", "All.cs", "All.cs"}));
    d.cmdResetDefaults.Click();
    d.cmdOK.Click();
  });
  EXPECT_EQ(Column(dlg->lvExport, 1), (NameList{"Invoice.cs", "Receipt.cs", "Line.cs"}));
  // The reset brings back the file that each record came in with, so the returned files equal
  // those of given, including the empty one.
  EXPECT_EQ(Files(dlg->AssignedChanges), Files(given));
}

TEST_F(ExportDialogTest, CancelAndEscapeAfterAssignmentsAreNotAccepted) {
  // Both passes use the same given, so the file check in the second pass would also notice a
  // change left behind by the first.
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    auto dlg = Show([&](frmExportNewClass& d, ScriptedShell&) {
      d.cmdSelectAll.Click();
      d.AssignSelectedToFile(ProjectFolder() + "All.cs");
      if (escape)
        d.PressEscape();
      else
        d.cmdCancel.Click();
    });
    EXPECT_FALSE(dlg->Accepted);
    EXPECT_EQ(given[0]->GenFile, ProjectFolder() + "Invoice.cs");
  }
}

TEST_F(ExportDialogTest, NothingToAssignClosesAtOnce) {
  given.clear();
  // No script is passed, since with an empty list the dialog closes before a user could act. That
  // counts as not accepted, just like a cancel.
  auto dlg = Show(nullptr);
  EXPECT_FALSE(dlg->Accepted);
  EXPECT_TRUE(dlg->IsClosed());
  EXPECT_TRUE(dlg->AssignedChanges.empty());
}

TEST_F(ExportDialogTest, SameElementPathIsListedOnce) {
  given.push_back(Record("@Shop#Invoice", "Other.cs"));
  auto dlg = Show([](frmExportNewClass& d, ScriptedShell&) { d.cmdOK.Click(); });
  EXPECT_EQ(Column(dlg->lvExport, 1), (NameList{"Invoice.cs", "Receipt.cs", "Line.cs"}));
  EXPECT_TRUE(shell.Messages().empty());
}

// Shows the chooser alone, with two candidate files and no preset, and returns it after closing so
// that a test can read ChosenFile.
class FileChooserTest : public ExportDialogTest {
 protected:
  std::unique_ptr<frmExportNewClassFileChooser> Choose(std::function<void(frmExportNewClassFileChooser&, ScriptedShell&)> script) {
    auto chooser = std::make_unique<frmExportNewClassFileChooser>(addin->State());
    chooser->Files = {ProjectFolder() + "Invoice.cs", ProjectFolder() + "Receipt.cs"};
    shell.OnDialog<frmExportNewClassFileChooser>(std::move(script));
    shell.ShowModal(*chooser, nullptr);
    return chooser;
  }
};

TEST_F(FileChooserTest, BrowseAsksForProjectSourceFilesAndTakesThePick) {
  const std::string picked = ProjectFolder() + "New.cs";
  // The answer is queued before the chooser opens; the browse click in the script uses it up.
  shell.AnswerOpenFile(picked);
  auto chooser = Choose([&](frmExportNewClassFileChooser& c, ScriptedShell&) {
    EXPECT_EQ(c.Caption(), "Assign selected to the following file:");
    c.cmdBrowse.Click();
    EXPECT_EQ(c.cmbFileList.Text(), picked);
    ASSERT_FALSE(c.cmbFileList.Items().empty());
    // The pick is not among Files. It heads the list because Browse stores it in ChosenFile and
    // then refills.
    EXPECT_EQ(c.cmbFileList.Items().front(), picked);
    c.cmdOK.Click();
  });
  EXPECT_EQ(chooser->ChosenFile, picked);
  ASSERT_EQ(shell.OpenFileRequests().size(), 1u);
  const ui::OpenFileRequest& r = shell.OpenFileRequests()[0].request;
  ASSERT_EQ(r.filters.size(), 1u);
  // Browse joins the language "C#", the word "Files" and the extension ".cs" into this
  // description; the title is built likewise from "Open", "C#" and "File".
  EXPECT_EQ(r.filters[0].description, "C# Files (*.cs)");
  EXPECT_EQ(r.filters[0].pattern, "*.cs");
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(r.title, "Open C# File");
  EXPECT_EQ(r.initialFolder, ProjectFolder());
  EXPECT_EQ(r.flags, 0x2804u);
  EXPECT_EQ(r.fileBufferSize, 256);
  EXPECT_EQ(r.owner, chooser.get());
  // Browse takes the hourglass after the file dialog has answered, and the end of the scope
  // restores the pointer, which gives one change each way.
  EXPECT_EQ(shell.PointerHistory(), (std::vector<ui::Pointer>{ui::Pointer::Hourglass, ui::Pointer::Default}));
}

TEST_F(FileChooserTest, WithoutLanguageTheDialogIsUnfiltered) {
  // The reader stays bound with its language empty, so Browse leaves out the filter and the title.
  addin->State().CurrentProject->Language.clear();
  // The missing answer stands for a user who cancels: ShowOpenFile returns false and Browse stops
  // before it touches ChosenFile.
  shell.AnswerOpenFile(std::nullopt);
  auto chooser = Choose([](frmExportNewClassFileChooser& c, ScriptedShell&) {
    c.cmdBrowse.Click();
    // A cancelled browse changes nothing.
    EXPECT_EQ(c.cmbFileList.Text(), "Select a file...");
    c.cmdCancel.Click();
  });
  const ui::OpenFileRequest& r = shell.OpenFileRequests().at(0).request;
  EXPECT_TRUE(r.filters.empty());
  EXPECT_EQ(r.title, "");
  EXPECT_EQ(chooser->ChosenFile, "");
}

TEST_F(FileChooserTest, OkTakesTheTextOfTheDropDown) {
  struct Row {
    std::string name;
    std::function<void(frmExportNewClassFileChooser&)> act;
    std::string expected;
  };
  // This path is neither in Files nor in the project's folder. Accept takes the text as it is and
  // does not check that the file exists.
  const std::string typed = "D:\\Elsewhere\\Typed.cs";
  // With no preset the list equals Files, so index 1 is Receipt.cs. In the last row the text is
  // still the prompt, which Accept turns into an empty path.
  const Row rows[] = {
      {"typed path", [&](frmExportNewClassFileChooser& c) { c.cmbFileList.SetText(typed); }, typed},
      {"picked entry", [](frmExportNewClassFileChooser& c) { c.cmbFileList.SetListIndex(1); },
       ProjectFolder() + "Receipt.cs"},
      {"prompt left", [](frmExportNewClassFileChooser&) {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto chooser = Choose([&](frmExportNewClassFileChooser& c, ScriptedShell&) {
      row.act(c);
      c.cmdOK.Click();
    });
    EXPECT_EQ(chooser->ChosenFile, row.expected);
  }
}

TEST(ListChecksTest, SetAllCheckedSetsEveryRow) {
  ui::ListView list(nullptr, "lst");
  list.checkboxes = true;
  for (const char* key : {"a", "b", "c"}) list.AddRow(key, key);
  // The list starts with one row checked, so setting differs from toggling: a toggle would leave
  // row 1 unchecked.
  list.SetChecked(1, true);
  SetAllChecked(list, true);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(list.Checked(i));
  EXPECT_TRUE(AnyChecked(list));
  SetAllChecked(list, false);
  EXPECT_FALSE(AnyChecked(list));
}

}  // namespace
}  // namespace halyard::testing
