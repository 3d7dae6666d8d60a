// TessaryVSAddin: the add-in class the host creates and calls.
//
// The 24 members of the dispatch interface _TessaryVSAddin, in interface
// order, with the parameter passing of the interface: every parameter by
// reference unless the interface passes it by value. The COM layer calls
// these methods directly; native clients (tests, halyard-host) call them
// through the member table of AsObject() by name, as the host does.
//
//   TessaryVSAddin addin(os, shell);
//   automation::ObjectPtr repo = host.Repository();
//   if (addin.Tessary_Connect(repo) == "Vantor") ...
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/HostCalls.h"
#include "addin/TessaryVS.h"
#include "automation/Object.h"

namespace halyard {

class TeamLink;
class AddinObject;

class TessaryVSAddin : public HostCalls {
 public:
  TessaryVSAddin(platform::Platform& os, ui::Shell& shell);
  ~TessaryVSAddin() override;
  TessaryVSAddin(const TessaryVSAddin&) = delete;
  TessaryVSAddin& operator=(const TessaryVSAddin&) = delete;

  using ObjectPtr = automation::ObjectPtr;
  using Variant = automation::Variant;

  /* 1 */ void Tessary_ShowHelp(ObjectPtr& Repository, std::string& Location, std::string MenuName,
                                std::string ItemName);
  /* 2 */ Variant Tessary_GetMenuItems(ObjectPtr& Repository, std::string& Location, std::string& MenuName);
  /* 3 */ void Tessary_GetMenuState(ObjectPtr& Repository, std::string& Location, std::string& MenuName,
                                    std::string& ItemName, bool& IsEnabled, bool& IsChecked);
  /* 4 */ std::string Tessary_Connect(ObjectPtr& Repository);
  /* 5 */ Variant VantorLink_Version(ObjectPtr& Repository);
  /* 6 */ void Tessary_MenuClick(ObjectPtr& Repository, std::string& Location, std::string MenuName,
                                 std::string ItemName);
  /* 7 */ Variant Vantor_Merge(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                               Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles,
                               Variant& ImportFiles, Variant& IgnoreLocked, std::string& Language);
  /* 8 */ void Vantor_BuildProject(ObjectPtr& Repository, std::string& PackageGuid);
  /* 9 */ Variant Vantor_PreMerge(ObjectPtr& Repository, std::string& PackageGuid) override;
  /* 10 */ Variant Vantor_PostMerge(ObjectPtr& Repository, std::string& PackageGuid) override;
  /* 11 */ bool Vantor_PreGenerate(ObjectPtr& Repository, std::string& PackageGuid) override;
  /* 12 */ bool Vantor_PostGenerate(ObjectPtr& Repository, std::string& PackageGuid, std::string& FilePath,
                                    std::string& FileContents) override;
  /* 13 */ bool Vantor_View(ObjectPtr& Repository, std::string& PackageGuid, std::string& CodeID);
  /* 14 */ int32_t Vantor_Connect(ObjectPtr& Repository, int32_t& PackageID, std::string& PackageGuid);
  /* 15 */ bool Vantor_Disconnect(ObjectPtr& Repository, std::string& PackageGuid);
  /* 16 */ std::string Vantor_NewClass(ObjectPtr& Repository, std::string& PackageGuid, std::string& CodeID,
                                       std::string& Language);
  /* 17 */ void Vantor_RunExe(ObjectPtr& r, std::string& PackageGuid);
  /* 18 */ Variant Vantor_GetProperty(ObjectPtr& r, std::string& PackageGuid, std::string& PropertyName);
  /* 19 */ Variant Vantor_PreReverse(ObjectPtr& Repository, std::string& PackageGuid, Variant& FilePaths) override;
  /* 20 */ Variant Vantor_GetConnectedPackages(ObjectPtr& Repository);
  /* 21 */ void Tessary_OnContextItemChanged(ObjectPtr& Repository, std::string& Guid, int32_t& ot);
  /* 22 */ void Tessary_OnTabClose(ObjectPtr& Repository, std::string& TabName);
  /* 23 */ Variant Vantor_MergeEx(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                                  Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles,
                                  Variant& ImportObjects, Variant& ImportFiles, Variant& IgnoreLocked,
                                  std::string& Language) override;
  /* 24 */ void Tessary_Disconnect();

  TessaryVS& State() override { return state_; }
  const std::string& HelpFilePath() const { return helpFile_; }
  bool HasTeamLink() const { return teamLink_ != nullptr; }

  // The add-in as a late-bound automation object (members by name, by-ref
  // arguments written back), for native clients. Calls after the add-in
  // is gone fail with Error 462.
  automation::ObjectPtr AsObject();

 private:
  TessaryVS state_;
  std::string helpFile_;
  std::shared_ptr<TeamLink> teamLink_;
  std::shared_ptr<AddinObject> object_;
};

}  // namespace halyard
