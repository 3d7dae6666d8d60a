// TessaryVS: the add-in's global state, one object per loaded add-in.
//
// The add-in instance owns it and hands it to every procedure that needs
// it, so each test starts from a fresh one. It also carries the platform
// services and the shell, which every procedure reaches through it.
//
//   TessaryVS vs(os, shell);
//   vs.CurrentPackageGuid = guid;
//   if (SetLastSyncDoc(vs)) ...
#pragma once

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "automation/Object.h"
#include "platform/Platform.h"
#include "ui/Shell.h"

namespace halyard {

class CVSModel;
class CTessaryModel;
class ProjectGuidCache;

// The class identifier of Quillet's running-object utility.
inline constexpr const char* kUtilityClsid = "{27A85639-4EB9-4E09-8BAD-60E5863F337F}";

struct TessaryVS {
  TessaryVS(platform::Platform& platform, ui::Shell& uiShell) : os(platform), shell(uiShell) {}

  platform::Platform& os;
  ui::Shell& shell;

  std::string CurrentPackageGuid;
  std::string CurrentProjectGuid;
  // The loaded connection record of the current package; null when none
  // has been loaded.
  std::shared_ptr<pugi::xml_document> CurrentSyncDoc;
  std::shared_ptr<CVSModel> CurrentProject;
  std::shared_ptr<CTessaryModel> CurrentModel;
  // Quillet's running-object utility (IUtility), or null.
  automation::ObjectPtr RunningObjects;
  bool MergeInProgress = false;
  // A Visual Studio that went away has been reported: in this event, or
  // in this merge while MergeInProgress. One fault, one message.
  bool DisconnectReported = false;
  // Project GUIDs read from project files (vslink/Discovery.h); a cache,
  // not state, so Release() keeps it.
  std::shared_ptr<ProjectGuidCache> ProjectGuids;

  // What Tessary_Disconnect releases.
  void Release();
};

// EnsureUtility creates the running-object utility by its class identifier
// when RunningObjects holds none.
void EnsureUtility(TessaryVS& vs);

}  // namespace halyard
