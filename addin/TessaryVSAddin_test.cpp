#include "addin/TessaryVSAddin.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "addin/AddinFixture.h"
#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "addin/frmAbout.h"
#include "automation/NameArray.h"
#include "compare/CTessaryModel.h"

namespace halyard {
namespace {

using automation::Variant;
using ui::scripted::ScriptedShell;

class AddinTest : public testing::AddinFixture {};

const std::vector<std::string> kMainMenuEntries = {"View &Project Connections ...", "-", "&Help", "&About"};
const std::vector<std::string> kWorkItemEntries = {"-",
                                                   "&Import Work Items",
                                                   "&Synchronize with TFS",
                                                   "&Work Item View",
                                                   "&Manage Mapped Fields",
                                                   "Manage &Linked Queries"};

TEST_F(AddinTest, ConnectBelowTheLowestHostVersionRefuses) {
  shell.AnswerNext(ui::mb::kIdOk);
  shell.AnswerNext(ui::mb::kIdOk);
  EXPECT_EQ(Connect(784), "");
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].text, GetResString(StringIDs::NeedsNewerHost));
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kCritical);
  EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");
  EXPECT_FALSE(addin->State().CurrentModel);
  EXPECT_FALSE(addin->State().RunningObjects);

  // The other frame members refuse the same way.
  Variant items = Menu("TreeView", "");
  EXPECT_EQ(items.ToString(), "Vantor Dudo for...");
  State state = MenuState("MainMenu", "-&Visual Studio", "View &Project Connections ...", {false, true});
  EXPECT_FALSE(state.enabled);
  EXPECT_TRUE(state.checked);
  Click("MainMenu", "-&Visual Studio", "&About");
  EXPECT_EQ(shell.Messages().size(), 2u);
  EXPECT_TRUE(shell.DialogsShown().empty());
}

TEST_F(AddinTest, ConnectAnswersVantorAndOffersWorkItemsAbove792) {
  struct Row {
    int32_t version;
    bool teamLink;
  } rows[] = {{785, false}, {792, false}, {793, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    TessaryVSAddin fresh(os.Get(), shell);
    repo->SetLibraryVersion(row.version);
    automation::ObjectPtr r = repo;
    const auto before = repo->Calls().size();
    EXPECT_EQ(fresh.Tessary_Connect(r), "Vantor");
    EXPECT_EQ(std::count(repo->Calls().begin() + static_cast<std::ptrdiff_t>(before), repo->Calls().end(),
                         "LibraryVersion"),
              1);
    EXPECT_EQ(fresh.HasTeamLink(), row.teamLink);
    ASSERT_TRUE(fresh.State().CurrentModel);
    EXPECT_TRUE(automation::Is(fresh.State().CurrentModel->Repository, repo));
    EXPECT_TRUE(fresh.State().RunningObjects);
  }
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(AddinTest, ConnectSwallowsErrorsAndAnswersEmpty) {
  repo->FailNext("LibraryVersion", automation::Error(462, "gone"));
  EXPECT_EQ(Call("Tessary_Connect").ToString(), "");

  os.factory.Unregister(quillet::kUtilityClsid);  // Quillet not installed
  EXPECT_EQ(Call("Tessary_Connect").ToString(), "");
  EXPECT_FALSE(addin->State().CurrentModel);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(AddinTest, MenusByLocationAndName) {
  using Names = std::vector<std::string>;
  struct Row {
    int32_t version;
    const char* location;
    const char* menu;
    const char* plain;  // a plain string answer, or nullptr
    Names entries;      // the array answer (lower bound 0); empty: Empty
  } rows[] = {
      {785, "TreeView", "", "-&Visual Studio", {}},
      {793, "Diagram", "", "-&Visual Studio", {}},
      {793, "MainMenu", "", nullptr, {"-&Visual Studio"}},
      {785, "TreeView", "-&Visual Studio", nullptr, {"View &Project Connections ..."}},
      {793, "TreeView", "-&Visual Studio", nullptr, {"View &Project Connections ...", "-Team Foundation Server"}},
      {793, "Diagram", "-&Visual Studio", nullptr, {"View &Project Connections ...", "-Team Foundation Server"}},
      {785, "MainMenu", "-&Visual Studio", nullptr, kMainMenuEntries},
      {793, "MainMenu", "-&Visual Studio", nullptr, kMainMenuEntries},
      {793, "TreeView", "-Team Foundation Server", nullptr, kWorkItemEntries},
      {785, "TreeView", "-Team Foundation Server", nullptr, {}},
      {793, "MainMenu", "-Team Foundation Server", nullptr, {}},
      {793, "TreeView", "-Other", nullptr, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.version) + " " + row.location + "/" + row.menu);
    TessaryVSAddin fresh(os.Get(), shell);
    repo->SetLibraryVersion(row.version);
    automation::ObjectPtr r = repo;
    ASSERT_EQ(fresh.Tessary_Connect(r), "Vantor");
    std::string location = row.location, menu = row.menu;
    Variant items = fresh.Tessary_GetMenuItems(r, location, menu);
    if (row.plain) {
      ASSERT_TRUE(items.IsString());
      EXPECT_EQ(items.ToString(), row.plain);
    } else if (row.entries.empty()) {
      EXPECT_TRUE(items.IsEmpty());
    } else {
      ASSERT_TRUE(items.IsArray());
      EXPECT_EQ(items.ToArray().lowerBound, 0);
      EXPECT_EQ(automation::NamesOf(items), row.entries);
    }
  }
}

TEST_F(AddinTest, MenuStateSetsOnlyTheConnectionsEntryAndTheWorkItemEntries) {
  ASSERT_EQ(Connect(793), "Vantor");
  struct Row {
    const char* menu;
    const char* item;
    State given;
    State expected;
  } rows[] = {
      {"-&Visual Studio", "View &Project Connections ...", {false, true}, {true, true}},
      {"-&Visual Studio", "&Help", {false, true}, {false, true}},
      {"-&Visual Studio", "&About", {true, false}, {true, false}},
      {"-Team Foundation Server", "&Work Item View", {false, false}, {true, false}},
      {"-Team Foundation Server", "&Import Work Items", {false, true}, {true, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.menu) + "/" + row.item);
    State state = MenuState("TreeView", row.menu, row.item, row.given);
    EXPECT_EQ(state.enabled, row.expected.enabled);
    EXPECT_EQ(state.checked, row.expected.checked);
  }

  // The connections entry follows the repository held by CurrentModel.
  repo->SetConnectionsEnabled(false);
  auto other = standins::host::HostRepository::Create();
  other->SetConnectionsEnabled(true);
  Args args{Variant(ObjectPtr(other)), Variant("TreeView"), Variant("-&Visual Studio"),
            Variant("View &Project Connections ..."), Variant(true), Variant(false)};
  host->CallRef("Tessary_GetMenuState", args);
  EXPECT_FALSE(args[4].ToBool());
}

TEST_F(AddinTest, WorkItemEntriesAreDisabledWithoutTheComponent) {
  recorder.failCreate = true;
  ASSERT_EQ(Connect(793), "Vantor");
  EXPECT_TRUE(addin->HasTeamLink());
  EXPECT_EQ(automation::NamesOf(Menu("TreeView", "-Team Foundation Server")), kWorkItemEntries);
  EXPECT_FALSE(MenuState("TreeView", "-Team Foundation Server", "&Work Item View", {true, false}).enabled);
}

TEST_F(AddinTest, HelpOpensTheHelpFileBesideTheModule) {
  EXPECT_EQ(addin->HelpFilePath(), os.Get().moduleFolder + platform::kPathSeparator + "Halyard.chm");
  ASSERT_EQ(Connect(785), "Vantor");
  Call("Tessary_ShowHelp", {Variant("TreeView"), Variant("-&Visual Studio"), Variant("&About")});
  Click("MainMenu", "-&Visual Studio", "&Help");
  ASSERT_EQ(os.help.requests.size(), 2u);
  EXPECT_EQ(os.help.requests[0].file, addin->HelpFilePath());
  EXPECT_EQ(os.help.requests[0].command, 15);
  EXPECT_EQ(os.help.requests[0].topic, 1);
  EXPECT_EQ(os.help.requests[1].command, 15);
  EXPECT_EQ(os.help.requests[1].topic, 1000);
}

TEST_F(AddinTest, AboutShowsTheTitleAndVersion) {
  ASSERT_EQ(Connect(785), "Vantor");
  bool shown = false;
  shell.OnDialog<frmAbout>([&](frmAbout& d, ScriptedShell&) {
    shown = true;
    EXPECT_EQ(d.Caption(), "Vantor Dudo for Visual Studio.NET");
    EXPECT_EQ(d.lblVersion.Caption(), "Vantor Dudo for Visual Studio.NET 3.0.0");
    EXPECT_EQ(d.cmdOK.Caption(), "&OK");
    EXPECT_TRUE(automation::Is(d.Repository, repo));
    d.cmdOK.Click();
  });
  Click("MainMenu", "-&Visual Studio", "&About");
  EXPECT_TRUE(shown);
  EXPECT_EQ(Call("VantorLink_Version").ToString(), "3.0.0");
}

TEST(frmAboutTest, VersionLineAndRepositoryReleasedOnUnload) {
  ScriptedShell shell;
  auto repo = standins::host::HostRepository::Create();
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "OK");
    frmAbout about(shell, ModuleVersion{2, 1, 4});
    shell.OnDialog<frmAbout>([&](frmAbout& d, ScriptedShell&) {
      EXPECT_EQ(d.lblVersion.Caption(), "Vantor Dudo for Visual Studio.NET 2.1.4");
      EXPECT_TRUE(d.cmdOK.isDefault);
      if (closeBox) d.CloseBox();
      else d.PressEnter();
    });
    about.ShowIt(repo);
    EXPECT_TRUE(about.IsClosed());
    EXPECT_FALSE(about.Repository);
  }
  EXPECT_EQ(repo.use_count(), 1);
}

TEST_F(AddinTest, ClicksTheAddinDoesNotKnowDoNothing) {
  ASSERT_EQ(Connect(793), "Vantor");
  Click("MainMenu", "-&Visual Studio", "&Nothing");
  Click("TreeView", "-Other", "&Help");
  Click("TreeView", "", "-&Visual Studio");
  EXPECT_TRUE(shell.DialogsShown().empty());
  EXPECT_TRUE(shell.Messages().empty());
  EXPECT_TRUE(os.help.requests.empty());
}

TEST_F(AddinTest, WorkItemClicksAndContextNotificationsReachTheLink) {
  ASSERT_EQ(Connect(793), "Vantor");
  ASSERT_EQ(recorder.instances.size(), 1u);
  auto& component = *recorder.instances[0];
  repo->SetContext(customer);
  Click("TreeView", "-Team Foundation Server", "&Synchronize with TFS");
  EXPECT_EQ(component.CallNames(), (std::vector<std::string>{"Init", "SynchronizeElementWI"}));

  Click("TreeView", "-Team Foundation Server", "&Work Item View");
  ASSERT_EQ(recorder.instances.size(), 2u);
  auto tab = recorder.instances[1];
  repo->SetContext(domain);
  Call("Tessary_OnContextItemChanged", {Variant(domain->guid), Variant(int32_t{5})});
  EXPECT_EQ(tab->calls.back().member, "ShowPackageTasks");
  EXPECT_EQ(tab->calls.back().args.at(0).ToLong(), domain->id);

  Call("Tessary_OnTabClose", {Variant("Associated Work Items")});
  size_t before = tab->calls.size();
  Call("Tessary_OnContextItemChanged", {Variant(customer->guid), Variant(int32_t{4})});
  EXPECT_EQ(tab->calls.size(), before);
}

TEST_F(AddinTest, AWorkItemIdAbove32767FallsThroughSilently) {
  ASSERT_EQ(Connect(793), "Vantor");
  auto big = domain->AddElement("Big");
  big->id = 32768;
  repo->SetContext(big);
  Click("TreeView", "-Team Foundation Server", "&Import Work Items");
  EXPECT_TRUE(recorder.instances.at(0)->calls.empty());
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(AddinTest, DisconnectReleasesTheStateUntilTheNextConnect) {
  ASSERT_EQ(Connect(793), "Vantor");
  addin->State().CurrentPackageGuid = domain->guid;
  addin->State().CurrentProjectGuid = "{P}";
  addin->State().CurrentSyncDoc = std::make_shared<pugi::xml_document>();
  host->Call("Tessary_Disconnect");
  const TessaryVS& vs = addin->State();
  EXPECT_FALSE(vs.CurrentModel);
  EXPECT_FALSE(vs.RunningObjects);
  EXPECT_FALSE(vs.CurrentSyncDoc);
  EXPECT_EQ(vs.CurrentPackageGuid, "");
  EXPECT_EQ(vs.CurrentProjectGuid, "");
  EXPECT_TRUE(addin->HasTeamLink());

  // An event after disconnecting finds no host-model reader and does not fail.
  Args args{Variant(domain->guid)};
  EXPECT_NO_THROW(Call("Vantor_PreGenerate", args));
  EXPECT_FALSE(addin->State().CurrentModel);

  ASSERT_EQ(Connect(793), "Vantor");
  EXPECT_TRUE(addin->State().CurrentModel);
}

TEST_F(AddinTest, LateBoundMembersWriteByReferenceParametersBack) {
  ASSERT_EQ(Connect(793), "Vantor");
  Args state{Variant("TreeView"), Variant("-&Visual Studio"), Variant("View &Project Connections ..."),
             Variant(false), Variant(true)};
  Call("Tessary_GetMenuState", state);
  EXPECT_EQ(state[3].Type(), automation::VarType::Bool);
  EXPECT_TRUE(state[3].ToBool());

  Args merge(9);
  merge[0] = Variant(domain->guid);
  // The package has no connection record, which the merge reports.
  shell.AnswerNext(ui::mb::kIdOk, "SetLastSyncDoc");
  EXPECT_NO_THROW(Call("vantor_mergeex", merge));
  EXPECT_EQ(merge[0].ToString(), domain->guid);

  EXPECT_THROW(Call("Tessary_GetMenuState", {Variant("TreeView")}), automation::Error);
  EXPECT_THROW(host->Call("Tessary_Bogus"), automation::Error);

  addin.reset();
  try {
    host->Call("Tessary_Disconnect");
    ADD_FAILURE() << "no error";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), 462);
  }
}

}  // namespace
}  // namespace halyard
