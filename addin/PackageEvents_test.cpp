/*
 * Runs the package-link events against a simulated host, shell and Visual Studio, and checks their
 * answers together with what they leave behind: the record file, the current package and project,
 * and the messages shown. A test that needs a linked package calls Link() first. Message answers
 * and dialog handlers are queued before the event is called, because the event does not return
 * until its dialogs are closed. Most tests start an instance with the project "Shop".
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "addin/Events.h"
#include "addin/EventsFixture.h"
#include "automation/NameArray.h"
#include "build/frmBuildVSProject.h"
#include "vslink/frmConnections.h"

namespace halyard::testing {
namespace {

using automation::VarType;
using ui::scripted::ScriptedShell;

class PackageEventsTest : public EventsFixture {};

TEST_F(PackageEventsTest, GetPropertyAnswersIconAndOptionsAndZeroForTheRest) {
  auto instance = StartInstance("Shop");
  // The expected icon is the module file's path with the icon group appended directly, so it ends
  // in "Halyard.dll#104".
  const std::string icon = platform::JoinPath(os.Get().moduleFolder, "Halyard.dll") + "#104";

  // Before any link: the icon needs no record, everything else is 0.
  for (const char* name : {"IconID", "iconid"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(events::Vantor_GetProperty(state, repository, kPackage, name).ToString(), icon);
  }
  Variant unlinked = events::Vantor_GetProperty(state, repository, kPackage, "Language");
  // The type is checked as well as the value: "no answer" is a Long 0, not text and not an empty
  // Variant.
  EXPECT_EQ(unlinked.Type(), VarType::Long);
  EXPECT_EQ(unlinked.ToLong(), 0);
  EXPECT_TRUE(shell.Messages().empty()) << "an unlinked package is not an error";

  Link();
  // With isString false the expected answer is a Long 0 and text is unused.
  struct Row {
    const char* name;
    bool isString;
    const char* text;
  };
  // The first four names pass IsPlainElementName, and only "Language" matches an option. The
  // others are turned away before the record is searched, for a character such as '*', a space or
  // '[', for a leading '.' or digit, or for being empty.
  const Row rows[] = {
      {"Language", true, "C#"},
      {"language", false, ""},  // element names keep their case
      {"NoSuchOption", false, ""},
      {"SolutionPath", false, ""},  // not an option
      {"*", false, ""},
      {"Language | //SolutionPath", false, ""},
      {"../SolutionPath", false, ""},
      {"Language[1]", false, ""},
      {"1Language", false, ""},
      {"", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Variant answer = events::Vantor_GetProperty(state, repository, kPackage, row.name);
    if (row.isString) {
      EXPECT_EQ(answer.ToString(), row.text);
    } else {
      EXPECT_EQ(answer.Type(), VarType::Long);
      EXPECT_EQ(answer.ToLong(), 0);
    }
  }
  EXPECT_TRUE(shell.Messages().empty());
}

// After asking about an unlinked package, nothing of the previously read
// package's record is left current.
TEST_F(PackageEventsTest, GetPropertyOfAnUnlinkedPackageLeavesNoOtherRecordCurrent) {
  auto instance = StartInstance("Shop");
  Link();
  // Two ways of being unlinked: a well-formed GUID that has no record file, and text that
  // IsPackageGuid refuses before a record path is even asked for.
  for (const char* other : {"{00000000-0000-0000-0000-0000000000BB}", "not a guid"}) {
    SCOPED_TRACE(other);
    // Reading the linked package again in each round makes its record current, so that there is
    // something for the next call to clear.
    ASSERT_EQ(events::Vantor_GetProperty(state, repository, kPackage, "Language").ToString(), "C#");
    ASSERT_EQ(state.CurrentProjectGuid, kProjectGuid);

    EXPECT_EQ(events::Vantor_GetProperty(state, repository, other, "Language").ToLong(), 0);
    EXPECT_EQ(state.CurrentPackageGuid, other);
    EXPECT_TRUE(state.CurrentProjectGuid.empty());
    // The document is replaced by an empty one, not reset to null, so it can still be
    // dereferenced.
    ASSERT_NE(state.CurrentSyncDoc, nullptr);
    EXPECT_FALSE(state.CurrentSyncDoc->first_child());
  }
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(PackageEventsTest, GetPropertyIconOfAModuleFolderThatNamesTheFile) {
  // The ".dll" ending is compared without regard to case, so this folder is taken as the file
  // itself and no second file name is joined to it.
  state.os.moduleFolder = root + "/bin/Halyard.DLL";
  EXPECT_EQ(events::Vantor_GetProperty(state, repository, kPackage, "IconID").ToString(),
            root + "/bin/Halyard.DLL#104");
}

TEST_F(PackageEventsTest, ConnectClosedWithoutLinkingWritesNoRecord) {
  auto instance = StartInstance("Shop");
  shell.OnDialog<frmConnections>([](frmConnections& d, ScriptedShell&) { d.cmdClose.Click(); });
  EXPECT_EQ(events::Vantor_Connect(state, repository, domain->id, kPackage), 0);
  EXPECT_EQ(shell.DialogsShown().size(), 1u);
  // The package becomes current before the dialog opens, so it stays current even when nothing was
  // linked.
  EXPECT_EQ(state.CurrentPackageGuid, kPackage);
  EXPECT_FALSE(os.files.Exists(RecordPath()));
}

TEST_F(PackageEventsTest, ConnectAnswersFromTheRecordItWritesOnceMore) {
  // The answer -1 means linked and 0 means not linked.
  struct Row {
    const char* what;
    bool placeTaken;  // a folder stands where the record goes
    int32_t answer;
  } rows[] = {{"linked", false, -1}, {"the record cannot be written", true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto instance = StartInstance("Shop");
    shell.ClearMessages();
    // A folder at the record's path makes both writes fail. The event does not take it for an
    // earlier record either, so it neither reads nor removes it.
    if (row.placeTaken) std::filesystem::create_directories(RecordPath());
    shell.OnDialog<frmConnections>([&](frmConnections& d, ScriptedShell& s) {
      s.Elapse(1000);
      ui::ListView& projects = d.ListViewVSProjects;
      // The row is found by the project GUID in column 2, so the test does not depend on the order
      // of the list.
      for (int32_t r = 0; r < projects.RowCount(); ++r)
        if (projects.SubItemText(r, 2) == kProjectGuid) projects.Select(r);
      d.ListViewTessaryPackages.UserClick(0);
      d.cmdConnect.Click();
    });
    shell.AnswerNext(ui::mb::kIdOk, "Connect package: 'Domain");
    if (row.placeTaken) {
      shell.AnswerNext(ui::mb::kIdOk, "CreateSyncFile");  // the dialog's write
      shell.AnswerNext(ui::mb::kIdOk, "CreateSyncFile");  // the event's
    }
    EXPECT_EQ(events::Vantor_Connect(state, repository, domain->id, kPackage), row.answer);
    // Exists alone would also be true for the folder put there by the test, so folders are
    // excluded.
    EXPECT_EQ(os.files.Exists(RecordPath()) && !std::filesystem::is_directory(RecordPath()), !row.placeTaken);
    if (row.placeTaken) {
      // Told once by the dialog's write, once by the event's.
      EXPECT_EQ(std::count_if(shell.Messages().begin(), shell.Messages().end(),
                              [](const auto& m) { return m.text.find("CreateSyncFile") != std::string::npos; }),
                2);
      std::filesystem::remove_all(RecordPath());
    } else {
      EXPECT_EQ(shell.Messages().size(), 1u);  // the question only
      std::filesystem::remove(RecordPath());
    }
    // Each round starts its own instance, so this one is closed before the next begins.
    instance.Close();
  }
}

TEST_F(PackageEventsTest, DisconnectAsksAndDeletesOnlyOnYes) {
  auto instance = StartInstance("Shop");
  Link();

  shell.AnswerNext(ui::mb::kIdNo, "Are you sure you want to disconnect");
  EXPECT_FALSE(events::Vantor_Disconnect(state, repository, kPackage));
  EXPECT_TRUE(os.files.Exists(RecordPath()));
  ASSERT_EQ(shell.Messages().size(), 1u);
  // 52 is the yes/no button set (4) combined with the exclamation icon (48).
  EXPECT_EQ(shell.Messages()[0].flags, 52);
  EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");

  shell.AnswerNext(ui::mb::kIdYes);
  EXPECT_TRUE(events::Vantor_Disconnect(state, repository, kPackage));
  EXPECT_FALSE(os.files.Exists(RecordPath()));
  EXPECT_TRUE(events::Vantor_GetConnectedPackages(state, repository).IsEmpty());

  // The record is gone already: reported, and the answer is no.
  shell.AnswerNext(ui::mb::kIdYes);
  // The confirmation comes first and the error report second, so the two answers are queued in
  // that order.
  shell.AnswerNext(ui::mb::kIdOk, "Vantor_Disconnect");
  EXPECT_FALSE(events::Vantor_Disconnect(state, repository, kPackage));
}

TEST_F(PackageEventsTest, GetConnectedPackagesListsTheLinkedPackage) {
  auto instance = StartInstance("Shop");
  Link();
  EXPECT_EQ(automation::NamesOf(events::Vantor_GetConnectedPackages(state, repository)),
            std::vector<std::string>{kPackage});
}

TEST_F(PackageEventsTest, ViewWithoutPackageTouchesNeitherHostNorVisualStudio) {
  auto instance = StartInstance("Shop");
  // Starting the instance may already have counted calls; only those made by the event matter
  // here.
  instance.Calls().Reset();
  EXPECT_FALSE(events::Vantor_View(state, repository, "", "@Shop#Order"));
  EXPECT_TRUE(repo->Calls().empty());
  EXPECT_EQ(instance.Calls().Total(), 0);
  // The empty GUID is turned away before CurrentPackageGuid is assigned.
  EXPECT_TRUE(state.CurrentPackageGuid.empty());
}

TEST_F(PackageEventsTest, ViewWithTheRepositoryAsNothingReportsAndAnswersNo) {
  auto instance = StartInstance("Shop");
  Link();
  // ContextElement raises error 91 for a null repository inside the event's trap, so the user sees
  // the message and the result keeps its initial false.
  shell.AnswerNext(ui::mb::kIdOk, "Object variable or With block variable not set");
  EXPECT_FALSE(events::Vantor_View(state, nullptr, kPackage, "@Shop#Order"));
  EXPECT_EQ(shell.Messages().size(), 1u);
}

TEST_F(PackageEventsTest, ViewShowsTheContextElementsCode) {
  auto instance = StartInstance("Shop");
  vs::ProjectItem& file = ProjectOf(instance).AddFile("Order.cs");
  file.SetText("namespace Shop {\n\n  class Order {\n  }\n}\n");
  file.AddNamespace("Shop").AddClass("Order").SetLines(3, 4);
  Link();
  auto element = domain->AddElement("Order", "Class")->CodeFile(file.path);
  repo->SetContext(element);

  EXPECT_TRUE(events::Vantor_View(state, repository, kPackage, "@Shop#Order"));
  vs::Document* document = instance.FindDocument(file.path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->textDocument->selectionLine, 3);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(PackageEventsTest, ViewOfAMethodUsesTheFileOfItsElement) {
  // The element lives outside the project: its file is opened as text, so
  // the file that reaches Visual Studio is the one the host gave.
  auto instance = StartInstance("Shop");
  ProjectOf(instance).AddReferencedNamespace("System").AddClass("Uri").SetLocation(vs::location::kExternal);
  Link();
  const std::string file = root + "/Uri.cs";
  std::ofstream(file) << "namespace System { class Uri { void Parse() {} } }\n";
  auto uri = domain->AddElement("Uri", "Class")->CodeFile(file);
  // The context item is the method, so the event must follow its ParentID to the class to find the
  // code file.
  repo->SetContext(uri->AddMethod("Parse"));

  EXPECT_TRUE(events::Vantor_View(state, repository, kPackage, "@System#Uri"));
  EXPECT_NE(instance.FindDocument(file), nullptr);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(PackageEventsTest, RunExeShowsAHiddenInstanceBeforeStartingIt) {
  vs::StartOptions hidden = vs::StartOptions::UserStarted();
  hidden.visible = false;
  auto instance = StartInstance("Shop", hidden);
  Link();
  // The window has to start hidden, or the visibility check after the event would prove nothing.
  ASSERT_FALSE(os.windows.Find(instance.MainWindowHandle())->visible);

  events::Vantor_RunExe(state, repository, kPackage);

  EXPECT_TRUE(os.windows.Find(instance.MainWindowHandle())->visible);
  EXPECT_EQ(os.windows.Foreground(), instance.MainWindowHandle());
  ASSERT_EQ(instance.Commands().size(), 1u);
  EXPECT_EQ(instance.Commands()[0].guid, vs::kStandardCommandSet);
  EXPECT_EQ(instance.Commands()[0].id, 295);
  EXPECT_EQ(instance.StartedProjects(), std::vector<std::string>{"Shop\\Shop.csproj"});
}

TEST_F(PackageEventsTest, RunExeWithoutPackageDoesNothing) {
  auto instance = StartInstance("Shop");
  events::Vantor_RunExe(state, repository, "");
  EXPECT_TRUE(instance.Commands().empty());
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(PackageEventsTest, BuildProjectOpensTheBuildDialog) {
  auto instance = StartInstance("Shop");
  Link();
  shell.OnDialog<frmBuildVSProject>([&](frmBuildVSProject& d, ScriptedShell& s) {
    // The dialog is modal, so the build's pending events have to be delivered from inside this
    // handler; only then can the last progress line read "Build Successful".
    s.Elapse(1);
    instance.DeliverPendingEvents();
    EXPECT_EQ(d.lstProgress.Items().back(), "Build Successful");
    d.cmdClose.Click();
  });
  events::Vantor_BuildProject(state, repository, kPackage);
  EXPECT_EQ(shell.DialogsShown().size(), 1u);
  EXPECT_EQ(instance.Builds().size(), 1u);
}

TEST_F(PackageEventsTest, EventsReportErrorsUnderTheirOwnNames) {
  auto instance = StartInstance("Shop");
  Link();
  instance.Faults().FailMember("Raise", automation::errors::kInvalidProcedureCall);
  // This event reports under "RunExe", without the prefix that the other events carry.
  shell.AnswerNext(ui::mb::kIdOk, "RunExe");
  events::Vantor_RunExe(state, repository, kPackage);
  EXPECT_EQ(shell.Messages().size(), 1u);
}

}  // namespace
}  // namespace halyard::testing
