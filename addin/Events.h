// Events: the code-synchronisation events behind the Vantor_ members of
// TessaryVSAddin. Each takes the add-in's state and the member's
// parameters; none lets an automation error reach the host.
#pragma once

#include <cstdint>
#include <string>

#include "addin/TessaryVS.h"
#include "automation/Object.h"

namespace halyard::events {

using automation::ObjectPtr;
using automation::Variant;

// Package-link events (addin/PackageEvents.cpp).
int32_t Vantor_Connect(TessaryVS& vs, const ObjectPtr& repository, int32_t packageId, const std::string& packageGuid);
bool Vantor_Disconnect(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid);
Variant Vantor_GetConnectedPackages(TessaryVS& vs, const ObjectPtr& repository);
Variant Vantor_GetProperty(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                           const std::string& propertyName);
void Vantor_RunExe(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid);
void Vantor_BuildProject(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid);
bool Vantor_View(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                 const std::string& codeId);

// Generation and reverse-engineering hooks (addin/GenerationHooks.cpp).
bool Vantor_PreGenerate(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid);
bool Vantor_PostGenerate(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                         const std::string& filePath, const std::string& fileContents);
Variant Vantor_PreReverse(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                          const Variant& filePaths);
std::string Vantor_NewClass(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                            const std::string& codeId, std::string& language);

// Merge events (merge/MergeEvents.cpp). The by-reference parameters are
// written only when the user accepted the merge.
struct MergeParameters {
  Variant& SynchObjects;
  Variant& SynchType;
  Variant& ExportObjects;
  Variant& ExportFiles;
  Variant* ImportObjects;  // null for Vantor_Merge, which has none
  Variant& ImportFiles;
  Variant& IgnoreLocked;
  std::string& Language;
};
Variant Vantor_MergeEx(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                       MergeParameters& out);
Variant Vantor_PreMerge(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid);
Variant Vantor_PostMerge(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid);

}  // namespace halyard::events
