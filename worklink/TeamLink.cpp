/*
 * Connects the host's menu and selection events to an outside automation component, whose members
 * are called by name. One instance, made on connecting, runs the commands; a second lives in a
 * host tab, added when the view command first needs it. Selection changes act only while that
 * tab's control is held. Unsaved work is offered for saving before the tab shows something else or
 * is forgotten. Automation errors end the step at hand quietly instead of reaching the host.
 */
#include "worklink/TeamLink.h"

#include <array>
#include <string_view>

#include "addin/HelperFuncs.h"
#include "addin/resources/Resources.h"
#include "automation/NameArray.h"

namespace halyard {

using automation::Args;
using automation::Variant;

namespace {

constexpr int32_t kElement = 4;
constexpr int32_t kPackage = 5;

constexpr std::string_view kImport = "&Import Work Items";
constexpr std::string_view kSynchronize = "&Synchronize with TFS";
constexpr std::string_view kWorkItemView = "&Work Item View";
constexpr std::string_view kMapFields = "&Manage Mapped Fields";
constexpr std::string_view kLinkedQueries = "Manage &Linked Queries";

// The entries whose state follows the component.
constexpr std::array<std::string_view, 6> kStatefulEntries = {
    "&Team Foundation Server", kImport, kSynchronize, kWorkItemView, kMapFields, kLinkedQueries};

// Calls a component member that takes the id by reference as a 16-bit
// integer, the only form the component accepts.
void CallWithId(const automation::ObjectPtr& component, std::string_view member, int16_t id) {
  Args args{Variant::Short(id)};
  component->CallRef(member, args);
}

}  // namespace

TeamLink::TeamLink(platform::Platform& os, ui::Shell& shell) : os_(os), shell_(shell) {}

bool TeamLink::OnConnect(const ObjectPtr& repository) {
  InstallWorkItemSearch(repository);
  // Records that the import was attempted: InstallWorkItemSearch swallows automation errors and
  // reports nothing.
  searchInstalled_ = true;
  try {
    component_ = os_.objects.Create(kComponentProgId);
  } catch (const automation::Error&) {
    component_.reset();
  }
  // Taken from the pointer, so a null result counts as missing just like a thrown error.
  componentMissing_ = component_ == nullptr;
  return true;
}

// The location is tested first, so the main menu gets nothing whatever the menu name. Elsewhere an
// empty name yields the submenu, and asking again with that name yields its entries, built from
// the same constants OnTeamMenuClick compares with.
Variant TeamLink::GetTeamMenuItems(const ObjectPtr&, const std::string& location, const std::string& menuName) {
  if (location == "MainMenu") return {};
  if (menuName.empty()) return automation::StringArray({kSubmenu}, 0);
  if (menuName == kSubmenu)
    return automation::StringArray({"-", std::string(kImport), std::string(kSynchronize), std::string(kWorkItemView),
                                    std::string(kMapFields), std::string(kLinkedQueries)},
                                   0);
  return {};
}

void TeamLink::GetTeamMenuState(const ObjectPtr&, const std::string&, const std::string&, const std::string& itemName,
                                bool& enabled, bool&) {
  for (std::string_view entry : kStatefulEntries) {
    if (itemName == entry) {
      enabled = component_ != nullptr;
      return;
    }
  }
}

// Every command needs a context object, even the field mapping that takes no id. For a context
// that is neither element nor package the id stays 0: import and linked queries receive that 0,
// while synchronize does nothing and still counts as handled.
bool TeamLink::OnTeamMenuClick(const ObjectPtr& repository, const std::string&, const std::string& menuName,
                               const std::string& itemName) {
  if (menuName.empty() || !component_) return false;
  try {
    Variant context = repository->Call("GetContextObject");
    if (!context.IsObject() || context.IsNothing()) return false;
    ObjectPtr item = context.ToObject();
    int32_t type = repository->Call("GetContextItemType").ToLong();
    int16_t id = 0;
    // Converted before the command is chosen, so an id too large for 16 bits also stops the
    // commands that do not use this value.
    if (type == kElement) id = item->Get("ElementID").ToShort();
    else if (type == kPackage) id = item->Get("PackageID").ToShort();

    // Init runs before each command, so the component works on the repository of this click.
    Args init{Variant(repository)};
    component_->CallRef("Init", init);

    if (itemName == kImport) {
      CallWithId(component_, "ImportRequirements", id);
    } else if (itemName == kSynchronize) {
      if (type == kElement) CallWithId(component_, "SynchronizeElementWI", id);
      else if (type == kPackage) CallWithId(component_, "SynchronizePackageWI", id);
    } else if (itemName == kWorkItemView) {
      // Reached only when OnConnect has not run, since that sets the flag.
      if (!searchInstalled_) {
        InstallWorkItemSearch(repository);
        searchInstalled_ = true;
      }
      // Comes before the tab is shown, as the new tasks replace what it displays. With no tab open
      // it does nothing.
      PromptSaveWorkItems();
      if (type == kElement || type == kPackage) {
        ShowWorkItemTab(repository);
        if (!tabControl_) return false;  // the tab could not be opened
        if (type == kElement) tabControl_->Call("ShowElementTasks", {item->Get("ElementID")});
        else tabControl_->Call("ShowPackageTasks", {item->Get("PackageID")});
      }
    } else if (itemName == kMapFields) {
      component_->Call("MapWorkItemsFields");
    } else if (itemName == kLinkedQueries) {
      CallWithId(component_, "ManageLinkedQueries", id);
    } else {
      return false;
    }
    return true;
  } catch (const automation::Error&) {
    return false;
  }
}

// tabControl_ is assigned only after Init succeeded, so a failure before that leaves it null and
// the next call tries again. That null is also how the caller learns of the failure. If only the
// activation fails, the control is kept and can still be filled.
void TeamLink::ShowWorkItemTab(const ObjectPtr& repository) {
  try {
    if (!tabControl_) {
      ObjectPtr control = repository->Call("AddTab", {Variant(kTabCaption), Variant(kComponentProgId)}).ToObject();
      control->Call("Init", {Variant(repository)});
      tabControl_ = control;
    }
    repository->Call("ActivateTab", {Variant(kTabCaption)});
  } catch (const automation::Error&) {
  }
}

void TeamLink::OnContextItemChanged(const ObjectPtr& repository, const std::string& guid, int32_t objectType) {
  if (!tabControl_) return;
  try {
    // Asked for any object type, even one that leaves the tab's content unchanged. Either answer
    // lets the switch go ahead.
    PromptSaveWorkItems();
    if (objectType == kElement) {
      ObjectPtr element = automation::ObjectOf(repository->Call("GetElementByGuid", {Variant(guid)}));
      tabControl_->Call("ShowElementTasks", {Variant(element->Get("ElementID").ToLong())});
    } else if (objectType == kPackage) {
      Variant package = repository->Call("GetPackageByGuid", {Variant(guid)});
      if (package.IsObject() && !package.IsNothing()) {
        tabControl_->Call("ShowPackageTasks", {Variant(package.ToObject()->Get("PackageID").ToLong())});
      } else {
        Variant element = repository->Call("GetElementByGuid", {Variant(guid)});
        if (element.IsObject() && !element.IsNothing()) {
          // When the guid names no package, it is looked up as an element whose DataString at
          // index 0 holds the package id as text: "42" becomes 42.0 and is passed on as a double.
          double id = element.ToObject()->Get("DataString", {Variant(int32_t{0})}).ToDouble();
          tabControl_->Call("ShowPackageTasks", {Variant(id)});
        }
      }
    }
  } catch (const automation::Error&) {
  }
}

void TeamLink::OnTabClose(const ObjectPtr&, const std::string& tabName) {
  if (tabName != kTabCaption) return;
  // The tab is gone whatever its control answers; forget it in any case.
  try {
    PromptSaveWorkItems();
  } catch (const automation::Error&) {
  }
  // Released only after the prompt, which needs the control. With the pointer null, the next view
  // command adds a new tab.
  tabControl_.reset();
}

// There is no cancel: on No the changes are simply not saved and the caller carries on. Errors
// from the control are not caught here; each of the three callers catches them.
void TeamLink::PromptSaveWorkItems() {
  if (!tabControl_) return;
  if (!tabControl_->Get("IsDirty").ToBool()) return;
  int answer = ShowMessage(shell_, GetResString(StringIDs::SaveWorkItemChanges), ui::mb::kYesNo | ui::mb::kExclamation);
  if (answer == ui::mb::kIdYes) tabControl_->Call("SaveWorkItems");
}

// The resource holds ANSI bytes, which are converted before the host receives the text. A failed
// import is swallowed so that connecting and the menus still work without the saved search.
void TeamLink::InstallWorkItemSearch(const ObjectPtr& repository) {
  try {
    std::string_view bytes = resources::LoadResourceData("XML", resources::kWorkItemSearch);
    std::string text = os_.ansi.FromAnsi(std::string(bytes));
    repository->Call("ImportSearchDefinition", {Variant(text)});
  } catch (const automation::Error&) {
  }
}

}  // namespace halyard
