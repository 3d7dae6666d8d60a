// Drives the add-in as the host does: create, connect, list every menu in
// every location, ask each entry's state, click every entry, disconnect.
#include <algorithm>

#include <gtest/gtest.h>

#include "addin/AddinFixture.h"
#include "automation/NameArray.h"

namespace halyard {
namespace {

using automation::Variant;

// Walks the menus recursively: lists a menu, notes each entry, descends into submenus, and asks
// the state of every other entry before clicking it. The order of the returned list is therefore
// the order of the clicks, which the test relies on when it compares recorded commands.
class HostDriveTest : public testing::AddinFixture {
 protected:
  // Every entry of a location as "menu>entry", walking submenus the way the
  // host opens them.
  std::vector<std::string> Walk(const std::string& location, const std::string& menu, int depth = 0) {
    std::vector<std::string> seen;
    Variant items = Menu(location, menu);
    std::vector<std::string> entries;
    // A menu may answer with a single string, with nothing, or with an array of names. Empty
    // leaves the list empty and ends this branch.
    if (items.IsString()) entries.push_back(items.ToString());
    else if (!items.IsEmpty()) entries = automation::NamesOf(items);
    for (const std::string& entry : entries) {
      seen.push_back(menu + ">" + entry);
      // A lone dash is a separator and can't be clicked. It has to be tested before the next
      // check, because it also begins with the dash that marks a submenu.
      if (entry == "-") continue;
      if (entry.front() == '-') {
        EXPECT_LT(depth, 3) << "menus nest too deep";
        // The expectation above only records a failure, so this condition is what stops a menu
        // that keeps nesting from recursing without end.
        if (depth < 3)
          for (auto& sub : Walk(location, entry, depth + 1)) seen.push_back(sub);
        continue;
      }
      MenuState(location, menu, entry, {false, false});
      Click(location, menu, entry);
    }
    return seen;
  }
};

TEST_F(HostDriveTest, CreateConnectListClickDisconnect) {
  // Every dialog the clicks open is closed by the user at once.
  shell.SetDefaultScript([](ui::Dialog& d, ui::scripted::ScriptedShell&) { d.CloseBox(); });
  repo->SetContext(customer);

  using Names = std::vector<std::string>;
  // The top menu has an empty name, so its entries start with ">". A submenu is listed under its
  // full entry text, including the leading dash.
  const Names vsTree = {">-&Visual Studio", "-&Visual Studio>View &Project Connections ..."};
  const Names vsTreeWithWorkItems = {">-&Visual Studio",
                                     "-&Visual Studio>View &Project Connections ...",
                                     "-&Visual Studio>-Team Foundation Server",
                                     "-Team Foundation Server>-",
                                     "-Team Foundation Server>&Import Work Items",
                                     "-Team Foundation Server>&Synchronize with TFS",
                                     "-Team Foundation Server>&Work Item View",
                                     "-Team Foundation Server>&Manage Mapped Fields",
                                     "-Team Foundation Server>Manage &Linked Queries"};
  const Names mainTree = {">-&Visual Studio", "-&Visual Studio>View &Project Connections ...",
                          "-&Visual Studio>-", "-&Visual Studio>&Help", "-&Visual Studio>&About"};
  // The versions sit on the boundaries: 784 is the last one refused, 785 the first accepted, and
  // 793 the first above 792, where the work item menu appears.
  struct Row {
    int32_t version;
    std::string answer;
    Names context;  // TreeView and Diagram
    Names main;
  } rows[] = {
      {784, "", {">Vantor Dudo for..."}, {">Vantor Dudo for..."}},
      {785, "Vantor", vsTree, mainTree},
      {793, "Vantor", vsTreeWithWorkItems, mainTree},
  };

  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    // Each version gets a new add-in, but the shell, the recorder and the repository live on.
    // Messages and help requests are therefore cleared, and dialogs and components are counted
    // from where the row began.
    addin = std::make_unique<TessaryVSAddin>(os.Get(), shell);
    host = addin->AsObject();
    shell.ClearMessages();
    os.help.requests.clear();
    size_t dialogsBefore = shell.DialogsShown().size();
    size_t componentsBefore = recorder.instances.size();

    // Below 785 the add-in says so once at connecting and at every click.
    const int refusals = row.version < 785 ? 1 + 3 : 0;
    // A refused version lists one entry in each of the three locations walked, so three clicks and
    // the connection make four boxes.
    for (int i = 0; i < refusals; ++i) shell.AnswerNext(ui::mb::kIdOk, "requires a more recent version");

    EXPECT_EQ(Connect(row.version), row.answer);
    EXPECT_EQ(Walk("TreeView", ""), row.context);
    EXPECT_EQ(Walk("Diagram", ""), row.context);
    EXPECT_EQ(Walk("MainMenu", ""), row.main);
    EXPECT_EQ(shell.Messages().size(), static_cast<size_t>(refusals));

    Names dialogs(shell.DialogsShown().begin() + static_cast<std::ptrdiff_t>(dialogsBefore), shell.DialogsShown().end());
    if (row.version >= 785) {
      // Only the main menu offers About and Help, so each is reached once, while the connections
      // entry stands in all three locations.
      EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "frmAbout"), 1);
      EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "frmConnections"), 3);
      ASSERT_EQ(os.help.requests.size(), 1u);
      EXPECT_EQ(os.help.requests[0].topic, 1000);
    } else {
      EXPECT_TRUE(dialogs.empty());
      EXPECT_TRUE(os.help.requests.empty());
    }

    if (row.version > 792) {
      // The command component and the tab's control, each clicked command
      // once from the tree and once from the diagram.
      ASSERT_EQ(recorder.instances.size(), componentsBefore + 2);
      Names commands;
      // Init belongs to setting up the component and not to a click, so it is left out before the
      // order of commands is compared.
      for (const auto& name : recorder.instances[componentsBefore]->CallNames())
        if (name != "Init") commands.push_back(name);
      EXPECT_EQ(commands, (Names{"ImportRequirements", "SynchronizeElementWI", "MapWorkItemsFields",
                                 "ManageLinkedQueries", "ImportRequirements", "SynchronizeElementWI",
                                 "MapWorkItemsFields", "ManageLinkedQueries"}));
      // The view entry was clicked from the tree and again from the diagram, yet one tab is
      // expected.
      EXPECT_EQ(repo->Tabs().size(), 1u);
    } else {
      EXPECT_EQ(recorder.instances.size(), componentsBefore);
    }

    // Disconnecting must release both the model and the running objects, even for a version that
    // was refused at connecting.
    host->Call("Tessary_Disconnect");
    EXPECT_FALSE(addin->State().CurrentModel);
    EXPECT_FALSE(addin->State().RunningObjects);
  }
  // Checked once after the loop, so it covers what the shell recorded for all three versions.
  EXPECT_TRUE(shell.Failures().empty());
}

}  // namespace
}  // namespace halyard
