// TeamLink: the work-item menus and commands.
//
// It adds the "-Team Foundation Server" submenu to the host's context menus,
// passes each command to the outside work-item component with the host
// repository and the id in context, keeps the "Associated Work Items" tab in
// step with the host's selection, and installs the saved search that finds
// elements tagged with work items. The add-in owns one and forwards to it.
//
//   TeamLink link(os, shell);
//   if (link.OnConnect(repository)) ...
//   Variant items = link.GetTeamMenuItems(repository, "TreeView", "");
#pragma once

#include <cstdint>
#include <string>

#include "automation/Object.h"
#include "platform/Platform.h"
#include "ui/Shell.h"

namespace halyard {

class TeamLink {
 public:
  using ObjectPtr = automation::ObjectPtr;
  using Variant = automation::Variant;

  // The outside component, and the tab that hosts a second instance of it.
  static constexpr const char* kComponentProgId = "Vsip.Ostrander.WorkItemControl";
  static constexpr const char* kTabCaption = "Associated Work Items";
  static constexpr const char* kSubmenu = "-Team Foundation Server";

  TeamLink(platform::Platform& os, ui::Shell& shell);

  // OnConnect installs the saved search and creates the command component
  // (a failure only marks it missing). Returns True.
  bool OnConnect(const ObjectPtr& repository);

  // GetTeamMenuItems: Empty for "MainMenu" and unknown menus; the submenu
  // entry for an empty menu name; the six entries of the submenu.
  Variant GetTeamMenuItems(const ObjectPtr& repository, const std::string& location, const std::string& menuName);

  // GetTeamMenuState enables the work-item entries exactly when the
  // component exists; other entries and `checked` are left alone.
  void GetTeamMenuState(const ObjectPtr& repository, const std::string& location, const std::string& menuName,
                        const std::string& itemName, bool& enabled, bool& checked);

  // OnTeamMenuClick runs a work-item command; returns whether it handled
  // the click. A failing command (an id above 32767 among them) ends
  // silently and counts as not handled.
  bool OnTeamMenuClick(const ObjectPtr& repository, const std::string& location, const std::string& menuName,
                       const std::string& itemName);

  // OnContextItemChanged shows the tasks of the new context item in the tab,
  // when the tab is open. Failures end it silently.
  void OnContextItemChanged(const ObjectPtr& repository, const std::string& guid, int32_t objectType);

  // OnTabClose forgets the tab control when the work-item tab closes,
  // offering to save its changes first.
  void OnTabClose(const ObjectPtr& repository, const std::string& tabName);

  bool ComponentMissing() const { return componentMissing_; }
  bool SearchInstalled() const { return searchInstalled_; }
  const ObjectPtr& Component() const { return component_; }
  const ObjectPtr& TabControl() const { return tabControl_; }

 private:
  void InstallWorkItemSearch(const ObjectPtr& repository);
  void ShowWorkItemTab(const ObjectPtr& repository);
  void PromptSaveWorkItems();

  platform::Platform& os_;
  ui::Shell& shell_;
  ObjectPtr component_;
  bool componentMissing_ = false;
  ObjectPtr tabControl_;
  bool searchInstalled_ = false;
};

}  // namespace halyard
