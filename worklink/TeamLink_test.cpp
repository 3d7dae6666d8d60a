/*
 * Drives the host callbacks of TeamLink (connect, menu query, menu click, tab close, context
 * change) against an in-memory repository and compares the calls that reach recorded work item
 * controls. Controls come out of one factory and land in one recorder in order of creation:
 * connecting makes the first, which takes the menu commands, and opening the tab makes the second,
 * which shows the tasks. A test therefore has to connect before it clicks, and needs an open tab
 * before tab closing or context changes have a control to act on. Messages go to a scripted shell,
 * so prompts are answered and counted without a user.
 */
#include "worklink/TeamLink.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "addin/resources/Resources.h"
#include "automation/NameArray.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/host/HostRepository.h"
#include "standins/workitems/WorkItemControl.h"
#include "ui/scripted/ScriptedShell.h"

namespace halyard {
namespace {

using automation::ObjectPtr;
using automation::Variant;
using automation::VarType;
using standins::host::HostRepository;
using standins::workitems::WorkItemControl;
using standins::workitems::WorkItemRecorder;

class TeamLinkTest : public ::testing::Test {
 protected:
  // The body runs after all members exist, so the link is already built when the factory is
  // filled. That works because the tests have the component created in OnConnect, which they call
  // later.
  TeamLinkTest() : os(platform::native::NativeOptions::ForTests(temp.Path())) {
    os.factory.Register(standins::workitems::kProgId, recorder.Creator());
    // Tabs the repository opens get their control from the same factory as the link, which is why
    // the tab's control also shows up in recorder.instances. The lambda holds a raw this, so the
    // repository must not create objects once the fixture is gone.
    repo->SetObjectFactory([this](const std::string& progId) { return os.factory.Create(progId); });
    auto model = repo->AddRootPackage("Model");
    package = model->AddPackage("Domain", "{00000000-0000-0000-0000-0000000000AA}");
    element = package->AddElement("Customer", "Class", "{00000000-0000-0000-0000-0000000000EE}")->Data(0, "41");
  }

  // Connects and selects `context`; returns the command component.
  WorkItemControl& Connect(ObjectPtr context) {
    // Connecting creates the component, so a test may call this helper once at most: a second
    // connect that added a control would break the count of one below. Tests that make creation
    // fail call OnConnect directly instead.
    EXPECT_TRUE(link.OnConnect(repo));
    repo->SetContext(std::move(context));
    EXPECT_EQ(recorder.instances.size(), 1u);
    return *recorder.instances.at(0);
  }
  // Location and menu are fixed, so only the entry and the repository's current context vary
  // between clicks.
  bool Click(const std::string& entry) { return link.OnTeamMenuClick(repo, "TreeView", TeamLink::kSubmenu, entry); }

  WorkItemRecorder recorder;
  platform::testing::TempFolder temp{"halyard-teamlink"};
  // Takes temp.Path() while it is being constructed, so temp has to stay declared above it.
  platform::native::NativePlatform os;
  ui::scripted::ScriptedShell shell;
  std::shared_ptr<HostRepository> repo = HostRepository::Create();
  standins::host::HostPackagePtr package;
  standins::host::HostElementPtr element;
  // Declared last because its initializer uses os and shell. It is also destroyed first, while
  // everything it was given still exists.
  TeamLink link{os.Get(), shell};
};

// The saved search as the host receives it, byte for byte.
constexpr std::string_view kExpectedSearch =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<RootSearch><Search Name=\"Work Items\" GUID=\"{76B4ED2D-920C-41d4-9F55-8EDE6F4DD0BF}\" PkgGUID=\"-1\" "
    "Type=\"1\" LnksToObj=\"0\" CustomSearch=\"0\"><SrchOn><RootTable Type=\"0\">"
    "<TableName Display=\"Element\" Name=\"t_object\"/><TableHierarchy Display=\"\" Hierarchy=\"t_object\"/>"
    "<Table Join=\"t_object.Object_ID = t_objectproperties.Object_ID\" Type=\"0\">"
    "<TableName Display=\"TagValue\" Name=\"t_objectproperties\"/>"
    "<TableHierarchy Display=\"\" Hierarchy=\"t_object.t_objectproperties\"/>"
    "<Field Filter=\"t_objectproperties.Property Like '*TeamSystemWorkOrder*'\" Text=\"TeamSystemWorkOrder\" "
    "IsDateField=\"0\" Type=\"1\" Required=\"1\" Active=\"1\">"
    "<TableName Display=\"TagValue\" Name=\"t_objectproperties\"/>"
    "<TableHierarchy Display=\"TagValue\" Hierarchy=\"t_objectproperties\"/>"
    "<Condition Display=\"Contains\" Type=\"Like\"/>"
    "<FieldName Display=\"Property\" Name=\"t_objectproperties.Property\"/></Field>"
    "<Field Filter=\"t_objectproperties.Value Like '*&lt;Search Term&gt;*'\" Text=\"&lt;Search Term&gt;\" "
    "IsDateField=\"0\" Type=\"1\" Required=\"1\" Active=\"1\">"
    "<TableName Display=\"TagValue\" Name=\"t_objectproperties\"/>"
    "<TableHierarchy Display=\"TagValue\" Hierarchy=\"t_objectproperties\"/>"
    "<Condition Display=\"Contains\" Type=\"Like\"/>"
    "<FieldName Display=\"Value\" Name=\"t_objectproperties.Value\"/></Field>"
    "</Table></RootTable></SrchOn><LnksTo/></Search></RootSearch>\r\n";

TEST(WorkItemSearch, ResourceHoldsTheSavedSearchByteForByte) {
  std::string_view bytes = resources::LoadResourceData("xml", resources::kWorkItemSearch);
  // The size is checked apart from the content, so a lost final line break or an extra terminator
  // shows as a plain number.
  EXPECT_EQ(bytes.size(), 1338u);
  EXPECT_EQ(bytes, kExpectedSearch);
  // A lookup that finds nothing must throw rather than return an empty view.
  EXPECT_THROW(resources::LoadResourceData("XML", 109), automation::Error);
}

TEST_F(TeamLinkTest, ConnectInstallsTheSearchAndCreatesTheComponent) {
  EXPECT_TRUE(link.OnConnect(repo));
  EXPECT_TRUE(link.SearchInstalled());
  EXPECT_FALSE(link.ComponentMissing());
  ASSERT_EQ(repo->ImportedSearches().size(), 1u);
  EXPECT_EQ(repo->ImportedSearches()[0], kExpectedSearch);
}

TEST_F(TeamLinkTest, MenuItemsByLocationAndName) {
  link.OnConnect(repo);
  struct Row {
    const char* location;
    const char* menu;
    std::vector<std::string> expected;  // empty: nothing
  } rows[] = {
      {"TreeView", "", {"-Team Foundation Server"}},
      {"Diagram", "", {"-Team Foundation Server"}},
      {"TreeView",
       "-Team Foundation Server",
       {"-", "&Import Work Items", "&Synchronize with TFS", "&Work Item View", "&Manage Mapped Fields",
        "Manage &Linked Queries"}},
      {"MainMenu", "", {}},
      {"MainMenu", "-Team Foundation Server", {}},
      {"TreeView", "-&Visual Studio", {}},
  };
  // The menu is asked for in two steps: an empty menu name yields the submenu's name, and passing
  // that name back yields its entries. The location counts in both steps, so MainMenu gets nothing
  // even with the right submenu name.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.location) + "/" + row.menu);
    Variant items = link.GetTeamMenuItems(repo, row.location, row.menu);
    if (row.expected.empty()) {
      // Nothing to show means an empty Variant, not an array of length zero.
      EXPECT_TRUE(items.IsEmpty());
    } else {
      EXPECT_EQ(items.ToArray().lowerBound, 0);
      EXPECT_EQ(automation::NamesOf(items), row.expected);
    }
  }
}

TEST_F(TeamLinkTest, MenuStateFollowsTheComponentAndLeavesOtherEntriesAlone) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "component missing" : "component present");
    // Must be set before OnConnect, since creation happens there. Each pass builds its own link so
    // that no component is left over from the pass before.
    recorder.failCreate = missing;
    TeamLink fresh(os.Get(), shell);
    fresh.OnConnect(repo);
    EXPECT_EQ(fresh.ComponentMissing(), missing);
    // The last name is not among the entries the submenu lists, yet its state follows the
    // component too.
    for (const char* entry : {"&Import Work Items", "&Work Item View", "Manage &Linked Queries",
                              "&Team Foundation Server"}) {
      // Both flags start where a wrong result would show. With the component present, enabled
      // starts false and must become true; with it missing, it starts true and must become false.
      // The checked flag starts true and must come back untouched.
      bool enabled = missing, checked = true;
      fresh.GetTeamMenuState(repo, "TreeView", TeamLink::kSubmenu, entry, enabled, checked);
      EXPECT_EQ(enabled, !missing) << entry;
      EXPECT_TRUE(checked);
    }
    // For another menu the flags must stay as passed in. Starting from false exposes a link that
    // enables entries it does not own.
    bool enabled = false, checked = false;
    fresh.GetTeamMenuState(repo, "TreeView", "-&Visual Studio", "&Help", enabled, checked);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
  }
}

TEST_F(TeamLinkTest, WithTheComponentMissingClicksAreNotHandled) {
  recorder.failCreate = true;
  link.OnConnect(repo);
  // With a context set, the refused clicks below can't be put down to a missing selection.
  repo->SetContext(element);
  EXPECT_FALSE(Click("&Work Item View"));
  EXPECT_FALSE(Click("&Import Work Items"));
  EXPECT_TRUE(repo->Tabs().empty());
}

TEST_F(TeamLinkTest, CommandsGetTheContextIdAsA16BitInteger) {
  struct Row {
    const char* entry;
    bool onPackage;
    std::vector<std::string> calls;  // after Init
  } rows[] = {
      {"&Import Work Items", false, {"ImportRequirements"}},
      {"&Import Work Items", true, {"ImportRequirements"}},
      {"&Synchronize with TFS", false, {"SynchronizeElementWI"}},
      {"&Synchronize with TFS", true, {"SynchronizePackageWI"}},
      {"&Manage Mapped Fields", false, {"MapWorkItemsFields"}},
      {"Manage &Linked Queries", true, {"ManageLinkedQueries"}},
  };
  auto& component = Connect(element);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.entry) + (row.onPackage ? " on package" : " on element"));
    // One component serves all rows, so its log is cleared to make index 0 the Init of this click.
    component.calls.clear();
    repo->SetContext(row.onPackage ? ObjectPtr(package) : ObjectPtr(element));
    EXPECT_TRUE(Click(row.entry));
    // Each click calls Init again and then one command, so two calls are expected. Only
    // synchronizing picks its member by the kind of context; importing uses the same member for
    // elements and packages.
    ASSERT_EQ(component.calls.size(), 1 + row.calls.size());
    EXPECT_EQ(component.calls[0].member, "Init");
    EXPECT_TRUE(automation::Is(component.repository.lock(), repo));
    EXPECT_EQ(component.calls[1].member, row.calls[0]);
    // The field mapping row has no id to check, so its arguments are left out.
    if (row.calls[0] != "MapWorkItemsFields") {
      EXPECT_EQ(component.calls[1].args.at(0).Type(), VarType::Short);
      EXPECT_EQ(component.calls[1].args.at(0).ToLong(), row.onPackage ? package->id : element->id);
    }
  }
}

TEST_F(TeamLinkTest, ClicksWithoutContextOrMenuOrOnUnknownEntriesAreNotHandled) {
  auto& component = Connect(nullptr);
  // Without a context the click ends before Init, as does the click with an empty menu name below.
  // The log is checked after these two because the third click does leave a call in it.
  EXPECT_FALSE(Click("&Import Work Items"));
  repo->SetContext(element);
  EXPECT_FALSE(link.OnTeamMenuClick(repo, "TreeView", "", "&Import Work Items"));
  EXPECT_TRUE(component.calls.empty());
  // With a context and a menu name given, Init runs before the entry is matched, so an unknown
  // entry is refused but still leaves one Init behind.
  EXPECT_FALSE(link.OnTeamMenuClick(repo, "TreeView", "-&Visual Studio", "&Help"));
  EXPECT_EQ(component.CallNames(), std::vector<std::string>{"Init"});
}

TEST_F(TeamLinkTest, AnIdAbove32767EndsTheCommandSilently) {
  auto big = package->AddElement("Big", "Class");
  // The id has to fit a signed 16-bit integer. Simply cut to 16 bits, 40000 would become -25536
  // and could address a different item, so the click must end before even Init is called.
  big->id = 40000;
  auto& component = Connect(big);
  EXPECT_FALSE(Click("&Import Work Items"));
  EXPECT_TRUE(component.calls.empty());
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(TeamLinkTest, WorkItemViewOpensTheTabOnceThenBringsItForward) {
  Connect(element);
  EXPECT_TRUE(Click("&Work Item View"));
  ASSERT_EQ(repo->Tabs().size(), 1u);
  EXPECT_EQ(repo->Tabs()[0].caption, "Associated Work Items");
  EXPECT_EQ(repo->Tabs()[0].progId, "Vsip.Ostrander.WorkItemControl");
  // Instance 0 is the command component from connecting; instance 1 is the control inside the new
  // tab.
  ASSERT_EQ(recorder.instances.size(), 2u);
  auto& tab = *recorder.instances[1];
  EXPECT_TRUE(automation::Is(link.TabControl(), recorder.instances[1]));
  EXPECT_EQ(tab.CallNames(), (std::vector<std::string>{"Init", "ShowElementTasks"}));
  EXPECT_EQ(tab.calls[1].args.at(0).ToLong(), element->id);

  repo->SetContext(package);
  EXPECT_TRUE(Click("&Work Item View"));
  EXPECT_EQ(repo->Tabs().size(), 1u);
  EXPECT_EQ(recorder.instances.size(), 2u);
  // The caption appears twice because the click that opens the tab activates it as well.
  EXPECT_EQ(repo->ActivatedTabs(), (std::vector<std::string>{"Associated Work Items", "Associated Work Items"}));
  // Init runs only when the tab is opened. Reusing the tab asks IsDirty before its content is
  // replaced, which puts ShowPackageTasks at index 3.
  EXPECT_EQ(tab.CallNames(), (std::vector<std::string>{"Init", "ShowElementTasks", "IsDirty", "ShowPackageTasks"}));
  EXPECT_EQ(tab.calls[3].args.at(0).ToLong(), package->id);
}

TEST_F(TeamLinkTest, ClosingTheTabWithUnsavedChangesAsksThenContextChangesDoNothing) {
  Connect(element);
  ASSERT_TRUE(Click("&Work Item View"));
  auto tab = recorder.instances.at(1);
  tab->dirty = true;
  // The answer has to be queued before the close, because the prompt comes up inside OnTabClose.
  shell.AnswerNext(ui::mb::kIdYes, "Save changes to work item?");
  repo->CloseTab(TeamLink::kTabCaption);
  link.OnTabClose(repo, TeamLink::kTabCaption);
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kYesNo | ui::mb::kExclamation);
  // Answering Yes makes saving the last call on the control, after which the link lets go of it.
  EXPECT_EQ(tab->calls.back().member, "SaveWorkItems");
  EXPECT_FALSE(link.TabControl());

  size_t before = tab->calls.size();
  link.OnContextItemChanged(repo, element->guid, 4);
  // With the control released, not even IsDirty is called on it.
  EXPECT_EQ(tab->calls.size(), before);

  // Another tab's closing is not ours.
  ASSERT_TRUE(Click("&Work Item View"));
  link.OnTabClose(repo, "Other");
  EXPECT_TRUE(link.TabControl());
}

TEST_F(TeamLinkTest, ContextChangesShowTheTasksOfTheNewItem) {
  auto orphan = package->AddElement("Orphan", "Package")->Data(0, "17");
  Connect(element);
  ASSERT_TRUE(Click("&Work Item View"));
  auto tab = recorder.instances.at(1);
  struct Row {
    std::string guid;
    int32_t type;
    const char* member;  // nullptr: nothing shown
    Variant id;
  } rows[] = {
      {element->guid, 4, "ShowElementTasks", Variant(element->id)},
      {package->guid, 5, "ShowPackageTasks", Variant(package->id)},
      // A package the host resolves only as an element: its data string 0.
      {orphan->guid, 5, "ShowPackageTasks", Variant(17.0)},
      {"{unknown}", 5, nullptr, {}},
      {element->guid, 8, nullptr, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.guid + " type " + std::to_string(row.type));
    tab->calls.clear();
    // The repository's context stays on the element throughout, so the package rows show that the
    // guid and type passed in decide what is shown.
    link.OnContextItemChanged(repo, row.guid, row.type);
    if (!row.member) {
      // The dirty check comes before the lookup, so an unknown guid or a type that isn't handled
      // still leaves exactly one IsDirty.
      EXPECT_EQ(tab->CallNames(), std::vector<std::string>{"IsDirty"});
      continue;
    }
    ASSERT_EQ(tab->calls.size(), 2u);
    EXPECT_EQ(tab->calls[1].member, row.member);
    // The type is compared as well as the value: the id read from the data string "17" arrives as
    // the floating-point 17.0, while ids taken from the objects keep their own type.
    EXPECT_EQ(tab->calls[1].args.at(0).Type(), row.id.Type());
    EXPECT_TRUE(automation::ValueEquals(tab->calls[1].args.at(0), row.id));
  }
  // Neither the unknown guid nor the unhandled type may raise a message.
  EXPECT_TRUE(shell.Messages().empty());
}

}  // namespace
}  // namespace halyard
