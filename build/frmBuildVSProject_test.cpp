#include "build/frmBuildVSProject.h"

#include <gtest/gtest.h>

#include "addin/EventsFixture.h"
#include "codemodel/CVSModel.h"

namespace halyard::testing {
namespace {

using ui::scripted::ScriptedShell;

class BuildDialogTest : public EventsFixture {
 protected:
  BuildDialogTest() {
    instance = StartInstance("Shop");
    Link();
    state.CurrentPackageGuid = kPackage;
    EXPECT_TRUE(SetLastSyncDoc(state));
  }

  // Shows the dialog; `script` runs once it is up, and the dialog is closed
  // afterwards unless the script closed it.
  void Show(const std::function<void(frmBuildVSProject&)>& script) {
    shell.OnDialog<frmBuildVSProject>([&](frmBuildVSProject& d, ScriptedShell&) {
      script(d);
      if (!d.IsClosed()) d.cmdClose.Click();
    });
    frmBuildVSProject dialog(state);
    dialog.ShowIt();
  }
  // The first tick starts the build; delivering the events ends it.
  void BuildToTheEnd() {
    shell.Elapse(1);
    instance.DeliverPendingEvents();
  }
  static bool ActionsEnabled(const frmBuildVSProject& d) {
    return d.cmdView.Enabled() && d.cmdRebuild.Enabled() && d.Command1.Enabled();
  }
  static bool ActionsDisabled(const frmBuildVSProject& d) {
    return !d.cmdView.Enabled() && !d.cmdRebuild.Enabled() && !d.Command1.Enabled();
  }
  std::string File(const std::string& name) { return root + "/Shop/" + name; }

  vs::VisualStudio instance;
};

TEST_F(BuildDialogTest, BuildsOnceShownAndListsOnlyErrorsWithAFile) {
  struct Row {
    const char* name;
    std::vector<vs::BuildTask> tasks;
    int32_t rows;
    const char* summary;
  };
  const std::string a = root + "/Shop/A.cs";
  const std::string b = root + "/Shop/Sub/B.cs";
  const Row rows[] = {
      {"no errors", {}, 0, "Build Successful"},
      {"one error", {{vs::priority::kHigh, a, 7, "; expected"}}, 1, "Error encountered."},
      {"two errors", {{vs::priority::kHigh, a, 7, "; expected"}, {vs::priority::kHigh, b, 12, "} expected"}}, 2,
       "2 errors encountered."},
      {"warnings and errors without a file",
       {{vs::priority::kMedium, a, 3, "unused variable"},
        {vs::priority::kLow, a, 4, "a message"},
        {vs::priority::kHigh, "", 0, "Metadata file could not be found"},
        {vs::priority::kHigh, b, 12, "} expected"}},
       1,
       "Error encountered."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProjectOf(instance).buildTasks = row.tasks;
    Show([&](frmBuildVSProject& d) {
      shell.Elapse(1);
      EXPECT_EQ(d.lstProgress.Items(), std::vector<std::string>{"Start Build"});
      EXPECT_TRUE(ActionsDisabled(d));
      EXPECT_TRUE(d.IsSubscribed());
      instance.DeliverPendingEvents();

      EXPECT_EQ(d.lstProgress.Items(), (std::vector<std::string>{"Start Build", row.summary}));
      EXPECT_EQ(d.lstProgress.ListIndex(), 1);
      EXPECT_EQ(d.lvErrors.RowCount(), row.rows);
      EXPECT_TRUE(ActionsEnabled(d));
      EXPECT_EQ(d.Caption(), "Build Shop");
    });
  }
  ASSERT_EQ(instance.Builds().size(), 4u);
  EXPECT_EQ(instance.Builds()[0].configuration, "Debug");
  EXPECT_EQ(instance.Builds()[0].uniqueName, "Shop\\Shop.csproj");
  EXPECT_FALSE(instance.Builds()[0].wait);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(BuildDialogTest, AnErrorRowCarriesDescriptionFileLineAndPath) {
  ProjectOf(instance).AddBuildTask({vs::priority::kHigh, root + "/Shop/Sub/B.cs", 12, "} expected"});
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    ASSERT_EQ(d.lvErrors.RowCount(), 1);
    EXPECT_EQ(d.lvErrors.RowAt(0).text, "} expected");
    EXPECT_EQ(d.lvErrors.SubItemText(0, 1), "B.cs");
    EXPECT_EQ(d.lvErrors.SubItemText(0, 2), "12");
    EXPECT_EQ(d.lvErrors.SubItemText(0, 3), root + "/Shop/Sub/B.cs");
    ASSERT_EQ(d.lvErrors.columns.size(), 4u);
    EXPECT_EQ(d.lvErrors.columns[0].caption, "Description");
    EXPECT_EQ(d.lvErrors.columns[3].caption, "File Path");
    EXPECT_EQ(d.lvErrors.columns[0].width + d.lvErrors.columns[1].width, d.lvErrors.Width());
  });
}

TEST_F(BuildDialogTest, BuildSavesUnsavedEditorsFirst) {
  vs::Document& document = OpenFile(instance, File("A.cs"), "class A {}");
  document.SetText("class A { int x; }");
  Show([&](frmBuildVSProject&) { BuildToTheEnd(); });
  EXPECT_TRUE(document.IsSaved());
  EXPECT_EQ(ReadFile(File("A.cs")), "class A { int x; }");
}

TEST_F(BuildDialogTest, RebuildClearsBothListsAndStartsAgain) {
  vs::Project& project = ProjectOf(instance);
  project.AddBuildTask({vs::priority::kHigh, File("A.cs"), 7, "; expected"});
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    ASSERT_EQ(d.lvErrors.RowCount(), 1);
    d.lvErrors.UserClick(0);
    EXPECT_EQ(d.cmdView.Caption(), "&View Error");

    project.buildTasks.clear();
    d.cmdRebuild.Click();
    shell.Elapse(1);
    EXPECT_EQ(d.lstProgress.Items(), std::vector<std::string>{"Start Build"});
    EXPECT_EQ(d.lvErrors.RowCount(), 0);
    EXPECT_EQ(d.cmdView.Caption(), "&Visual Studio");
    EXPECT_TRUE(ActionsDisabled(d));

    instance.DeliverPendingEvents();
    EXPECT_EQ(d.lstProgress.Items(), (std::vector<std::string>{"Start Build", "Build Successful"}));
  });
  EXPECT_EQ(instance.Builds().size(), 2u);
}

TEST_F(BuildDialogTest, ABuildTheUserStartsInVisualStudioRefillsTheList) {
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    ProjectOf(instance).AddBuildTask({vs::priority::kHigh, File("A.cs"), 7, "; expected"});
    instance.Dte()->GetObjectRef("Solution")->GetObjectRef("SolutionBuild")->Call("Build", {Variant(false)});
    instance.DeliverPendingEvents();
    EXPECT_EQ(d.lvErrors.RowCount(), 1);
    EXPECT_EQ(d.lstProgress.Items().back(), "Error encountered.");
  });
}

TEST_F(BuildDialogTest, OpeningAnErrorGoesToItsLine) {
  vs::ProjectItem& item = ProjectOf(instance).AddFile("Sub/B.cs");
  item.SetText("namespace Shop {\n  class B {\n    int x\n  }\n}\n");
  ProjectOf(instance).AddBuildTask({vs::priority::kHigh, root + "/SHOP/Sub/b.cs", 3, "; expected"});
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    d.lvErrors.UserDoubleClick(0);
  });
  vs::Document* document = instance.FindDocument(item.path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->textDocument->selectionLine, 3);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(BuildDialogTest, AnErrorWhoseItemNoLongerAnswersOffersARebuild) {
  vs::ProjectItem& item = ProjectOf(instance).AddFile("B.cs");
  item.SetText("namespace Shop {\n  class B {\n    int x = y;\n  }\n}\n");
  ProjectOf(instance).AddBuildTask({vs::priority::kHigh, item.path, 3, "The name 'y' does not exist"});
  for (int answer : {ui::mb::kIdNo, ui::mb::kIdYes}) {
    SCOPED_TRACE(answer == ui::mb::kIdYes ? "Yes" : "No");
    shell.ClearMessages();
    const size_t buildsBefore = instance.Builds().size();
    shell.AnswerNext(answer, "Project no longer accessible");
    Show([&](frmBuildVSProject& d) {
      BuildToTheEnd();
      ASSERT_EQ(d.lvErrors.RowCount(), 1);
      // The item is found, then fails as a removed item does.
      instance.Faults().FailMember("DTE", static_cast<int32_t>(0x80004005u), 1);
      d.lvErrors.UserDoubleClick(0);
      shell.Elapse(1);
      instance.DeliverPendingEvents();
    });
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(shell.Messages()[0].text, "Project no longer accessible, rebuild required.\n\nDo this now?");
    EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kYesNo | ui::mb::kQuestion);
    EXPECT_EQ(instance.Builds().size() - buildsBefore, answer == ui::mb::kIdYes ? 2u : 1u);
  }
}

TEST_F(BuildDialogTest, AnErrorOutsideTheProjectIsNamedByItsFileName) {
  ProjectOf(instance).AddBuildTask({vs::priority::kHigh, root + "/Elsewhere/Other.cs", 3, "; expected"});
  shell.AnswerNext(ui::mb::kIdOk);
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    d.lvErrors.Select(0);
    d.cmdView.Click();
  });
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].text, "Other.cs is not part of target project.");
  EXPECT_EQ(shell.Messages()[0].flags, 48);
  EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");
}

TEST_F(BuildDialogTest, ViewWithoutSelectionBringsVisualStudioToTheFront) {
  os.windows.Find(instance.MainWindowHandle())->minimized = true;
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    EXPECT_EQ(d.cmdView.Caption(), "&Visual Studio");
    d.cmdView.Click();
  });
  EXPECT_EQ(os.windows.Foreground(), instance.MainWindowHandle());
  EXPECT_FALSE(os.windows.Find(instance.MainWindowHandle())->minimized);
}

TEST_F(BuildDialogTest, ExecuteStartsTheProjectUnderTheHourglass) {
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    d.Command1.Click();
  });
  EXPECT_EQ(instance.StartedProjects(), std::vector<std::string>{"Shop\\Shop.csproj"});
  ASSERT_FALSE(instance.Commands().empty());
  EXPECT_EQ(instance.Commands().back().guid, vs::kStandardCommandSet);
  EXPECT_EQ(instance.Commands().back().id, 295);
  EXPECT_EQ(shell.PointerHistory(), (std::vector<ui::Pointer>{ui::Pointer::Hourglass, ui::Pointer::Default}));

  // A run that fails still gives the pointer back and reports nothing.
  instance.Faults().FailMember("Raise", automation::errors::kInvalidProcedureCall);
  Show([&](frmBuildVSProject& d) {
    BuildToTheEnd();
    d.Command1.Click();
  });
  EXPECT_EQ(shell.CurrentPointer(), ui::Pointer::Default);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(BuildDialogTest, WithoutVisualStudioTheDialogSaysSoAndStaysIdle) {
  instance.Close();
  // The recorded solution is offered to a new instance, which no release
  // can start here.
  shell.AnswerNext(ui::mb::kIdOk, "There was a problem loading solution");
  shell.AnswerNext(ui::mb::kIdOk, "Can't find model");
  Show([&](frmBuildVSProject& d) {
    shell.Elapse(1);
    EXPECT_TRUE(d.lstProgress.Items().empty());
    EXPECT_EQ(d.Caption(), "Build Visual Studio Project");
    EXPECT_TRUE(ActionsEnabled(d));
    EXPECT_FALSE(d.Timer1.Enabled());
  });
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_EQ(shell.Messages()[1].flags, 16);
  EXPECT_EQ(shell.Messages()[1].title, "Vantor Dudo for Visual Studio.NET");
}

TEST_F(BuildDialogTest, ABuildThatEndsAfterTheDialogClosedReachesNobody) {
  Show([&](frmBuildVSProject& d) {
    shell.Elapse(1);
    EXPECT_TRUE(d.IsSubscribed());
  });
  EXPECT_EQ(instance.Calls().To("Unadvise"), 1);
  instance.DeliverPendingEvents();  // the dialog has gone
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(BuildDialogTest, AFailingTaskListIsReportedAndLeavesTheActionsDisabled) {
  shell.AnswerNext(ui::mb::kIdOk, "OnBuildDone");
  Show([&](frmBuildVSProject& d) {
    shell.Elapse(1);
    instance.Faults().FailMember("TaskItems", automation::errors::kInvalidProcedureCall);
    instance.DeliverPendingEvents();
    EXPECT_TRUE(ActionsDisabled(d));
    EXPECT_TRUE(d.cmdClose.Enabled());
  });
  EXPECT_EQ(shell.Messages().size(), 1u);
}

TEST_F(BuildDialogTest, ABuildDoneWithoutAnInstanceIsReported) {
  struct Row {
    const char* what;
    std::function<void()> arrange;
  };
  const Row rows[] = {
      {"no reader", [&] { state.CurrentProject.reset(); }},
      {"a reader never bound", [&] { state.CurrentProject = std::make_shared<CVSModel>(state); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    shell.ClearMessages();
    shell.AnswerNext(ui::mb::kIdOk, "OnBuildDone");
    Show([&](frmBuildVSProject& d) {
      // Before the first tick: no subscription yet.
      row.arrange();
      d.m_BuildEvents_OnBuildDone(Variant(1), Variant(1));
      EXPECT_TRUE(d.lvErrors.RowCount() == 0);
    });
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_NE(shell.Messages()[0].text.find("Object variable or With block variable not set (5B)"), std::string::npos) << shell.Messages()[0].text;
  }
}

}  // namespace
}  // namespace halyard::testing
