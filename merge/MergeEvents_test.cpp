// Merges as the host runs them: the add-in's Vantor_ members over the host
// stand-in, a running stand-in Visual Studio and the scripted user.
#include <gtest/gtest.h>

#include "export/frmExportNewClass.h"
#include "merge/frmMergeProgress.h"
#include "merge/frmMergeProject.h"
#include "merge/testing/MergeFixture.h"

namespace halyard::testing {
namespace {

using automation::Variant;
using automation::VarType;
using ui::scripted::ScriptedShell;
using NameList = std::vector<std::string>;

// The shop: Order on both sides with a note only in the model; Invoice and
// Receipt only in the model; Payment and Refund only in the code. Invoice
// (model) and Payment (code) are locked.
class MergeEventsTest : public MergeFixture {
 protected:
  // Invoice names Billing.cs, which is not added to the project, and Receipt names no file, so an
  // export of Receipt needs a proposed path. The tests rely on both cases, and on the order in
  // which the types are declared here, since they compare whole lists.
  void SetUpShop() {
    const std::string order = ProjectFolder() + "Order.cs";
    Model("<Namespace Name=\"Shop\">"
          "<Class Name=\"Order\"><GenLanguage>C#</GenLanguage><GenFile>" + order + "</GenFile><Notes>Paid once</Notes></Class>"
          "<Class Name=\"Invoice\" IsLocked=\"True\"><GenFile>" + ProjectFolder() + "Billing.cs</GenFile></Class>"
          "<Class Name=\"Receipt\"/>"
          "</Namespace>");
    vsi::ProjectItem& orderFile = shop->AddFile("Order.cs");
    vsi::CodeElement& ns = orderFile.AddNamespace("Shop");
    ns.AddClass("Order");
    shop->AddFile("Payment.cs").AddNamespace("Shop").AddClass("Payment");
    shop->AddFile("Refund.cs").AddNamespace("Shop").AddClass("Refund");
    // This is what locks Payment: the lock of a code type comes from source control on its file,
    // while the model marks Invoice with IsLocked. Both end up with the same "* " before their
    // names in the lists.
    studio.SetSourceControl(ProjectFolder() + "Payment.cs", true);
    Link();
  }

  // The merge dialog's user: picks `synch`, checks the rows named, sets
  // "Ignore locked files", presses Go; the assignment dialog is confirmed.
  void UserChooses(int32_t synch, const NameList& exportRows, const NameList& importRows, bool ignoreLocked = false) {
    // The handler runs later, inside RunMerge, when the parameters of UserChooses are gone, so it
    // captures them by value. It answers one showing of the dialog; a test that merges twice calls
    // UserChooses again before the second merge.
    shell.OnDialog<frmMergeProject>([=](frmMergeProject& d, ScriptedShell&) {
      d.cmbSynch.SetListIndex(synch);
      // Rows are looked up by key, not by the text on display: '@' leads a namespace and '#' a
      // class, so the row that reads "Shop::Receipt" has the key "@Shop#Receipt". A key also stays
      // the same when a lock mark is put before the text.
      for (const auto& key : exportRows) d.lstExport.UserCheck(d.lstExport.FindKey(key), true);
      for (const auto& key : importRows) d.lstImport.UserCheck(d.lstImport.FindKey(key), true);
      d.chkIgnoreLocked.SetChecked(ignoreLocked);
      d.cmdRun.Click();
    });
    // The assignment dialog comes up when there are types to export, so its answer is queued just
    // for that case. NoneWithNothingCheckedWritesEmptyArrays checks that it stays away otherwise.
    if (!exportRows.empty())
      shell.OnDialog<frmExportNewClass>([](frmExportNewClass& d, ScriptedShell&) { d.cmdOK.Click(); });
  }

  // Collects the text on display in row order, lock marks included, so a comparison with the
  // result checks order and marks as well as names.
  static NameList Rows(const ui::ListView& list) {
    NameList rows;
    for (int32_t i = 0; i < list.RowCount(); ++i) rows.emplace_back(list.RowAt(i).text);
    return rows;
  }

  bool Shown(const std::string& dialog) const {
    const auto& shown = shell.DialogsShown();
    return std::find(shown.begin(), shown.end(), dialog) != shown.end();
  }
};

TEST_F(MergeEventsTest, ListsNewTypesOfBothSidesWithLockMarks) {
  SetUpShop();
  NameList exportRows, importRows;
  // Capturing the local lists by reference is sound here because RunMerge runs the handler before
  // it returns, while they are still in scope. The lists are copied out in the handler since the
  // dialog no longer exists after the merge.
  shell.OnDialog<frmMergeProject>([&](frmMergeProject& d, ScriptedShell&) {
    EXPECT_EQ(d.Caption(), "Merge Project: - Shop");
    EXPECT_TRUE(d.cmdRun.Enabled());
    EXPECT_TRUE(d.cmbSynch.Enabled());
    exportRows = Rows(d.lstExport);
    importRows = Rows(d.lstImport);
    for (const auto* list : {&d.lstExport, &d.lstImport})
      for (int32_t i = 0; i < list->RowCount(); ++i) EXPECT_FALSE(list->Checked(i));
    d.cmdCancel.Click();
  });
  RunMerge();
  EXPECT_EQ(exportRows, (NameList{"* Shop::Invoice", "Shop::Receipt"}));
  EXPECT_EQ(importRows, (NameList{"* Shop::Payment", "Shop::Refund"}));
}

TEST_F(MergeEventsTest, SynchTypeDecidesWhichSidesReachSynchObjects) {
  struct Row {
    int32_t synch;
    NameList synchObjects;
  };
  // Order, present on both sides, comes first for types 1 to 3. Type 1 adds the types found only
  // in the code, type 2 those found only in the model, and type 3 both groups, code first. The
  // checked rows have no say in this: Receipt is checked in each pass, yet type 1 does not list
  // it.
  const Row rows[] = {
      {0, {}},
      {1, {"@Shop#Order", "@Shop#Payment", "@Shop#Refund"}},
      {2, {"@Shop#Order", "@Shop#Invoice", "@Shop#Receipt"}},
      {3, {"@Shop#Order", "@Shop#Payment", "@Shop#Refund", "@Shop#Invoice", "@Shop#Receipt"}},
  };
  SetUpShop();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.synch);
    UserChooses(row.synch, {"@Shop#Receipt"}, {"@Shop#Refund"});
    Merge m = RunMerge();
    EXPECT_TRUE(m.result.ToBool());
    EXPECT_EQ(m.SynchType().Type(), VarType::Long);
    EXPECT_EQ(m.SynchType().ToLong(), row.synch);
    EXPECT_EQ(Names(m.SynchObjects()), row.synchObjects);
    // With type 0 there is no array to ask for a lower bound, as the variant stays empty. Where
    // there is one it counts from 1, which is also why the element check below reads At(1).
    if (!row.synchObjects.empty()) {
      EXPECT_EQ(m.SynchObjects().ToArray().lowerBound, 1);
    }
    EXPECT_EQ(Names(m.ExportObjects()), NameList{"@Shop#Receipt"});
    // Receipt has no GenFile, so the path is the one proposed by the assignment dialog: the
    // project folder, the class name and ".cs".
    EXPECT_EQ(Names(m.ExportFiles()), NameList{ProjectFolder() + "Receipt.cs"});
    // Import names go back as bare class names, unlike the export names, which keep the full key.
    EXPECT_EQ(Names(m.ImportObjects()), NameList{"Refund"});
    EXPECT_EQ(Names(m.ImportFiles()), NameList{ProjectFolder() + "Refund.cs"});
    // Each name array holds variants, each a string.
    for (const Variant* names : {&m.ExportObjects(), &m.ExportFiles(), &m.ImportObjects(), &m.ImportFiles()}) {
      ASSERT_TRUE(names->IsArray());
      EXPECT_EQ(names->ToArray().elementType, VarType::Variant);
      EXPECT_EQ(names->ToArray().At(1).Type(), VarType::String);
    }
    EXPECT_EQ(m.IgnoreLocked().Type(), VarType::String);
    EXPECT_EQ(m.IgnoreLocked().ToString(), "False");
    EXPECT_EQ(m.Language().ToString(), "C#");
    // An accepted merge stores its type as text, so the next pass opens with the type of this one.
    // UserChooses sets the index explicitly and so does not depend on it.
    EXPECT_EQ(GetOption(os.Get(), "LastMergeType", ""), std::to_string(row.synch));
  }
}

TEST_F(MergeEventsTest, IgnoreLockedLeavesLockedTypesOutOfEveryResult) {
  SetUpShop();
  const NameList all = {"@Shop#Invoice", "@Shop#Receipt"};
  const NameList allImport = {"@Shop#Payment", "@Shop#Refund"};

  // Type 3 would give the five names of the table in the test above. Without the locked Invoice
  // and Payment three remain, in the same order, and the checked locked rows drop out of the
  // export and import names too.
  UserChooses(3, all, allImport, /*ignoreLocked=*/true);
  Merge ignoring = RunMerge();
  EXPECT_EQ(Names(ignoring.SynchObjects()), (NameList{"@Shop#Order", "@Shop#Refund", "@Shop#Receipt"}));
  EXPECT_EQ(Names(ignoring.ExportObjects()), NameList{"@Shop#Receipt"});
  EXPECT_EQ(Names(ignoring.ImportObjects()), NameList{"Refund"});
  EXPECT_EQ(ignoring.IgnoreLocked().ToString(), "True");

  // The same rows are checked again with the option off, so the difference between the two results
  // comes from the option alone. Billing.cs is the file the model gives for Invoice.
  UserChooses(3, all, allImport, /*ignoreLocked=*/false);
  Merge keeping = RunMerge();
  EXPECT_EQ(Names(keeping.ExportObjects()), all);
  EXPECT_EQ(Names(keeping.ExportFiles()), (NameList{ProjectFolder() + "Billing.cs", ProjectFolder() + "Receipt.cs"}));
  EXPECT_EQ(Names(keeping.ImportObjects()), (NameList{"Payment", "Refund"}));
  EXPECT_EQ(keeping.IgnoreLocked().ToString(), "False");
}

TEST_F(MergeEventsTest, NoneWithNothingCheckedWritesEmptyArrays) {
  SetUpShop();
  UserChooses(0, {}, {});
  Merge m = RunMerge();
  EXPECT_TRUE(m.result.ToBool());
  EXPECT_EQ(m.SynchType().Type(), VarType::Long);
  EXPECT_EQ(m.SynchType().ToLong(), 0);
  // No names means an empty variant, not an array of length zero. SynchType is still written as a
  // Long 0, which lets the host tell this accepted merge from a cancelled one, where the
  // parameters stay untouched.
  for (const Variant* v : {&m.SynchObjects(), &m.ExportObjects(), &m.ExportFiles(), &m.ImportObjects(),
                           &m.ImportFiles()})
    EXPECT_TRUE(v->IsEmpty());
  EXPECT_EQ(m.IgnoreLocked().ToString(), "False");
  EXPECT_EQ(m.Language().ToString(), "C#");
  // Nothing to export: no assignment dialog.
  EXPECT_FALSE(Shown("frmExportNewClass"));
}

TEST_F(MergeEventsTest, CancelLeavesTheHostsParametersAndStoresNothing) {
  SetUpShop();
  SaveOption(os.Get(), "LastMergeType", "2");
  // The user changes the type and checks a row before cancelling, so the test would notice if
  // either choice leaked into the parameters or replaced the stored "2".
  shell.OnDialog<frmMergeProject>([](frmMergeProject& d, ScriptedShell&) {
    d.cmbSynch.SetListIndex(3);
    d.lstExport.UserCheck(0, true);
    d.cmdCancel.Click();
  });
  Merge m = RunMerge();
  EXPECT_TRUE(m.result.ToBool());
  // The parameters for the answer start at index 1, and the fixture fills them with "unset"
  // beforehand. The result is True even so, so these untouched values are the host's sole sign of
  // a cancel.
  for (size_t i = 1; i < m.args.size(); ++i) EXPECT_EQ(m.args[i].ToString(), "unset") << i;
  EXPECT_EQ(GetOption(os.Get(), "LastMergeType", ""), "2");
}

TEST_F(MergeEventsTest, EscapeCancelsToo) {
  SetUpShop();
  shell.OnDialog<frmMergeProject>([](frmMergeProject& d, ScriptedShell&) { d.PressEscape(); });
  Merge m = RunMerge();
  EXPECT_TRUE(m.result.ToBool());
  EXPECT_EQ(m.SynchType().ToString(), "unset");
}

TEST_F(MergeEventsTest, EnterDoesNotStartTheMerge) {
  SetUpShop();
  // A row is checked first so that a merge started by Enter would bring up the assignment dialog,
  // which the count at the end would reveal. Cancel then closes the dialog, as Enter has left it
  // open.
  shell.OnDialog<frmMergeProject>([](frmMergeProject& d, ScriptedShell&) {
    d.lstExport.UserCheck(0, true);
    d.PressEnter();
    EXPECT_FALSE(d.IsClosed());
    EXPECT_FALSE(d.MergeAccepted);
    d.cmdCancel.Click();
  });
  Merge m = RunMerge();
  EXPECT_EQ(m.SynchType().ToString(), "unset");
  EXPECT_EQ(std::count(shell.DialogsShown().begin(), shell.DialogsShown().end(), "frmExportNewClass"), 0);
}

TEST_F(MergeEventsTest, OlderMergeReturnsAllButTheImportNames) {
  SetUpShop();
  UserChooses(1, {"@Shop#Receipt"}, {"@Shop#Refund"});
  // Vantor_MergeEx writes the import names through a pointer that it tests for null, so a caller
  // without that parameter still gets the other answers.
  Merge m = RunMerge("Vantor_Merge");
  EXPECT_TRUE(m.result.ToBool());
  EXPECT_EQ(m.SynchType().ToLong(), 1);
  EXPECT_EQ(Names(m.ExportObjects()), NameList{"@Shop#Receipt"});
  EXPECT_EQ(Names(m.ImportFiles()), NameList{ProjectFolder() + "Refund.cs"});
  EXPECT_EQ(m.IgnoreLocked().ToString(), "False");
  EXPECT_EQ(m.Language().ToString(), "C#");
  // The slot the older member lacks is the fixture's placeholder.
  EXPECT_EQ(m.ImportObjects().ToString(), "unset");
}

TEST_F(MergeEventsTest, ExportFilesRunParallelToExportObjects) {
  // A new class with a nested class, one with a file and one without.
  Model("<Namespace Name=\"Shop\">"
        "<Class Name=\"Invoice\"><GenFile>" + ProjectFolder() + "Billing.cs</GenFile><Class Name=\"Line\"/></Class>"
        "<Class Name=\"Receipt\"/></Namespace>");
  Link();
  // The temporary stream is destroyed at the end of this statement, so Receipt.cs exists on disk
  // and is closed before the merge looks for a free name. That turns the proposal into
  // Receipt1.cs, while Line.cs is free and keeps its plain name.
  std::ofstream(ProjectFolder() + "Receipt.cs") << "// taken";
  UserChooses(0, {"@Shop#Invoice", "@Shop#Invoice#Line", "@Shop#Receipt"}, {});
  Merge m = RunMerge();
  EXPECT_EQ(Names(m.ExportObjects()), (NameList{"@Shop#Invoice", "@Shop#Invoice#Line", "@Shop#Receipt"}));
  // A type without a file gets a proposed one, never a file that exists.
  EXPECT_EQ(Names(m.ExportFiles()),
            (NameList{ProjectFolder() + "Billing.cs", ProjectFolder() + "Line.cs", ProjectFolder() + "Receipt1.cs"}));
}

TEST_F(MergeEventsTest, ImportNamesAndFilesAreEachGivenOnce) {
  Model("");
  shop->AddFile("Billing/Item.cs").AddNamespace("Shop.Billing").AddClass("Item");
  shop->AddFile("Stock/Item.cs").AddNamespace("Shop.Stock").AddClass("Item");
  vsi::CodeElement& both = shop->AddFile("Pair.cs").AddNamespace("Shop");
  both.AddClass("Left");
  both.AddClass("Right");
  Link();
  // Duplicates are removed from names and files separately, so the two arrays do not run parallel
  // as the export arrays do. The two Item classes share one name but have two files, and Left and
  // Right have two names but one file: four rows give three of each, and the second name, Left,
  // stands beside Stock/Item.cs.
  UserChooses(0, {}, {"@Shop@Billing#Item", "@Shop@Stock#Item", "@Shop#Left", "@Shop#Right"});
  Merge m = RunMerge();
  EXPECT_EQ(Names(m.ImportObjects()), (NameList{"Item", "Left", "Right"}));
  EXPECT_EQ(Names(m.ImportFiles()),
            (NameList{ProjectFolder() + "Billing/Item.cs", ProjectFolder() + "Stock/Item.cs", ProjectFolder() + "Pair.cs"}));
}

TEST_F(MergeEventsTest, ImportFilesDifferingInNonAsciiCaseAreOneFile) {
  // Two linked items that spell one shared file É.cs and é.cs: one file on Windows.
  Model("");
  vsi::ProjectItem& upper = shop->AddFile("Upper.cs");
  // The bytes C3 89 and C3 A9 are É and é in UTF-8. A comparison that folds only ASCII letters
  // would take the paths for two files. The spelling met first is the one returned, and both class
  // names are kept.
  upper.SetProperty("FullPath", Variant(ProjectFolder() + "\xC3\x89.cs"));
  upper.AddNamespace("Shop").AddClass("Upper");
  vsi::ProjectItem& lower = shop->AddFile("Lower.cs");
  lower.SetProperty("FullPath", Variant(ProjectFolder() + "\xC3\xA9.cs"));
  lower.AddNamespace("Shop").AddClass("Lower");
  Link();
  UserChooses(0, {}, {"@Shop#Upper", "@Shop#Lower"});
  Merge m = RunMerge();
  EXPECT_EQ(Names(m.ImportObjects()), (NameList{"Upper", "Lower"}));
  EXPECT_EQ(Names(m.ImportFiles()), NameList{ProjectFolder() + "\xC3\x89.cs"});
}

TEST_F(MergeEventsTest, CancelledAssignmentKeepsTheMergeDialogOpen) {
  SetUpShop();
  shell.OnDialog<frmMergeProject>([&](frmMergeProject& d, ScriptedShell&) {
    d.lstExport.UserCheck(d.lstExport.FindKey("@Shop#Receipt"), true);
    d.cmdRun.Click();
    EXPECT_FALSE(d.IsClosed());
    EXPECT_FALSE(d.MergeAccepted);
    // The platform activates the dialog again; the analysis is not rerun.
    d.Activate();
    // The row is still checked from before, so this second Go needs no new choice and meets the
    // second of the two queued assignment answers, which confirms.
    d.cmdRun.Click();
  });
  // The answers are used in the order they are queued: the first assignment dialog is cancelled,
  // the second confirmed. Swapped, the first Go would already complete the merge.
  shell.OnDialog<frmExportNewClass>([](frmExportNewClass& d, ScriptedShell&) { d.cmdCancel.Click(); });
  shell.OnDialog<frmExportNewClass>([](frmExportNewClass& d, ScriptedShell&) { d.cmdOK.Click(); });
  Merge m = RunMerge();
  EXPECT_EQ(Names(m.ExportObjects()), NameList{"@Shop#Receipt"});
  EXPECT_EQ(std::count(shell.DialogsShown().begin(), shell.DialogsShown().end(), "frmMergeProgress"), 1);
}

TEST_F(MergeEventsTest, LastMergeTypeIsPreselected) {
  struct Row {
    std::string stored;
    int32_t selected;
  };
  // The stored text is read as a number and rounded, with halves going to the even neighbour:
  // "2.5" and "1.5" both give 2, and "-0.4" gives 0. Text that is no number gives 0. The empty row
  // must stay first, since it stands for an option not stored yet and later rows leave theirs
  // behind.
  const Row rows[] = {{"", 0}, {"3", 3}, {"2.5", 2}, {"1.5", 2}, {"junk", 0}, {"abc", 0}, {"-0.4", 0}};
  SetUpShop();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    if (!row.stored.empty()) SaveOption(os.Get(), "LastMergeType", row.stored);
    int32_t selected = -1, synchType = -1;
    shell.OnDialog<frmMergeProject>([&](frmMergeProject& d, ScriptedShell&) {
      selected = d.cmbSynch.ListIndex();
      synchType = d.SynchType;
      d.cmdCancel.Click();
    });
    RunMerge();
    EXPECT_EQ(selected, row.selected);
    EXPECT_EQ(synchType, row.selected);
    EXPECT_TRUE(shell.Messages().empty());
  }
}

TEST_F(MergeEventsTest, ListsWearTheDialogsColourUntilTheAnalysisHasFilledThem) {
  SetUpShop();
  struct Seen {
    int32_t exportColor = 0, importColor = 0;
    bool enabled = true;
  } during, after;
  int32_t dialogColor = 0;
  shell.OnDialog<frmMergeProgress>([&](frmMergeProgress& progress, ScriptedShell& s) {
    const auto& open = s.OpenDialogs();
    // The size is unsigned, so the index two lines down would wrap around with fewer than two
    // dialogs open. The merge dialog lies directly beneath the progress dialog, hence the last but
    // one.
    ASSERT_GE(open.size(), 2u);
    auto* merge = dynamic_cast<frmMergeProject*>(open[open.size() - 2]);
    ASSERT_NE(merge, nullptr);
    dialogColor = merge->BackColor();
    // "Or" is used here and "and" after the analysis: false then proves that both lists are
    // disabled, and true later proves that both are enabled.
    during = {merge->lstExport.BackColor(), merge->lstImport.BackColor(),
              merge->lstExport.Enabled() || merge->lstImport.Enabled()};
    EXPECT_TRUE(s.RunUntil([&] { return progress.IsClosed(); }));
  });
  shell.OnDialog<frmMergeProject>([&](frmMergeProject& d, ScriptedShell&) {
    after = {d.lstExport.BackColor(), d.lstImport.BackColor(), d.lstExport.Enabled() && d.lstImport.Enabled()};
    d.cmdCancel.Click();
  });
  RunMerge();
  EXPECT_EQ(dialogColor, ui::color::kButtonFace);
  EXPECT_EQ(during.exportColor, dialogColor);
  EXPECT_EQ(during.importColor, dialogColor);
  EXPECT_FALSE(during.enabled);
  EXPECT_EQ(after.exportColor, ui::color::kWindowBackground);
  EXPECT_EQ(after.importColor, ui::color::kWindowBackground);
  EXPECT_TRUE(after.enabled);
}

TEST_F(MergeEventsTest, StoredTypeOutOfRangeIsReportedAndGoTakesNone) {
  struct Row {
    std::string stored;
    int32_t synchType;  // held until the handler runs again
  };
  // The range is 0 to 3, so 4 and -1 are the nearest values outside it. "-0.6" rounds to -1 and is
  // refused, whereas "-0.4" in the test above rounds to 0 and is accepted.
  const Row rows[] = {{"7", 7}, {"4", 4}, {"-1", -1}, {"-0.6", -1}, {"-5", -5}};
  SetUpShop();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    // Messages pile up over the passes, and each pass expects exactly one.
    shell.ClearMessages();
    SaveOption(os.Get(), "LastMergeType", row.stored);
    shell.AnswerNext(ui::mb::kIdOk, "Loading Merge Screen");
    int32_t selected = -2, synchType = 0;
    std::string shown;
    shell.OnDialog<frmMergeProject>([&](frmMergeProject& d, ScriptedShell&) {
      selected = d.cmbSynch.ListIndex();
      shown = d.cmbSynch.Text();
      synchType = d.SynchType;
      d.cmdRun.Click();
    });
    Merge m = RunMerge();
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kCritical);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(shown, "None");
    // Until Go is pressed SynchType keeps the refused number although the list shows None. Go then
    // takes the type from the list, so 0 reaches the host and replaces the stored value.
    EXPECT_EQ(synchType, row.synchType);
    EXPECT_EQ(m.SynchType().ToLong(), 0);
    EXPECT_EQ(GetOption(os.Get(), "LastMergeType", ""), "0");
  }
}

TEST_F(MergeEventsTest, ModelThatCannotBeLoadedEndsTheMergeWithNothingWritten) {
  SetUpShop();
  // No user is scripted for the merge dialog: the failed load has to end both dialogs by itself.
  // Vantor_MergeEx then returns before it assigns any parameter.
  repo->FailNext("GetPackageByGuid", automation::Error(-2147467259, "Repository is busy"));
  shell.AnswerNext(ui::mb::kIdOk, "LoadFromRunningTessary - Repository is busy");
  Merge m = RunMerge();
  // No cancel: the merge could not run, and the host hears False.
  EXPECT_FALSE(m.result.ToBool());
  for (size_t i = 1; i < m.args.size(); ++i) EXPECT_EQ(m.args[i].ToString(), "unset") << i;
  EXPECT_EQ(shell.DialogsShown(), (NameList{"frmMergeProject", "frmMergeProgress"}));
  EXPECT_EQ(shell.Messages().size(), 1u);
}

TEST_F(MergeEventsTest, InstanceVanishingDuringTheWalkEndsTheAnalysis) {
  SetUpShop();
  studio.Faults().FailMember("InfoLocation", automation::errors::kServerUnavailable);
  shell.AnswerNext(ui::mb::kIdOk, "Merge Timer");
  Merge m = RunMerge();
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kCritical);
  EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");
  // A find from the back limited to position 0 matches only at the start, so this tests the
  // prefix. The next check requires more text after it, without fixing the wording of the error.
  EXPECT_EQ(shell.Messages()[0].text.rfind("Merge Timer", 0), 0u);
  EXPECT_GT(shell.Messages()[0].text.size(), std::string("Merge Timer").size());
  for (size_t i = 1; i < m.args.size(); ++i) EXPECT_EQ(m.args[i].ToString(), "unset") << i;
  // The reader the add-in keeps is not left holding the dialog's bar.
  ASSERT_TRUE(addin->State().CurrentProject);
  // CurrentProject lives on in the add-in's state after the dialogs are destroyed, so a bar left
  // set here would be a dangling pointer for the next walk.
  EXPECT_EQ(addin->State().CurrentProject->ProgressBar, nullptr);
}

TEST_F(MergeEventsTest, NameArrayPastItsLimitFailsGoAndKeepsTheDialogOpen) {
  // 32768 namespaces only in the model: as many type paths to synchronise.
  std::string inner;
  // 32768 is one more than 32767, the largest value a signed 16-bit number holds.
  for (int i = 1; i <= 32768; ++i) inner += "<Namespace Name=\"N" + std::to_string(i) + "\"/>";
  Model(inner);
  Link();
  shell.AnswerNext(ui::mb::kIdOk, "Overflow");
  shell.OnDialog<frmMergeProject>([](frmMergeProject& d, ScriptedShell& s) {
    d.cmbSynch.SetListIndex(1);
    d.cmdRun.Click();
    EXPECT_FALSE(d.IsClosed());
    EXPECT_FALSE(d.MergeAccepted);
    // The message is counted inside the handler to show that the failure is reported while the
    // dialog is still open, not after it has closed.
    EXPECT_EQ(s.Messages().size(), 1u);
    // The failed attempt leaves nothing behind for the next Go.
    d.cmbSynch.SetListIndex(0);
    d.cmdRun.Click();
  });
  Merge m = RunMerge();
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].text, "Error: Overflow (6)\n\nCannot continue.");
  EXPECT_TRUE(m.result.ToBool());
  EXPECT_EQ(m.SynchType().ToLong(), 0);
  EXPECT_TRUE(m.SynchObjects().IsEmpty());
}

TEST_F(MergeEventsTest, PreAndPostMergeSetAndClearTheFlag) {
  Args args{Variant(domain->guid)};
  EXPECT_TRUE(Call("Vantor_PreMerge", args).ToBool());
  EXPECT_TRUE(addin->State().MergeInProgress);
  EXPECT_TRUE(Call("Vantor_PostMerge", args).ToBool());
  EXPECT_FALSE(addin->State().MergeInProgress);
}

TEST_F(MergeEventsTest, PackageWithoutRecordAnswersFalse) {
  SetUpShop();
  // The record has to be removed after SetUpShop has linked the package. SetLastSyncDoc then
  // fails, and Vantor_MergeEx returns False before it creates the merge dialog.
  std::filesystem::remove(GetDataFolder(os.Get(), shell) + domain->guid + ".xml");
  shell.AnswerNext(ui::mb::kIdOk, "SetLastSyncDoc");
  Merge m = RunMerge();
  EXPECT_FALSE(m.result.ToBool());
  EXPECT_FALSE(Shown("frmMergeProject"));
}

}  // namespace
}  // namespace halyard::testing
