/*
 * Climbs from the item selected in the host's model tree to the package that holds it, and leads
 * from a package GUID to its sync record and Visual Studio project. The climb reads the object
 * kind again after each step up and ends at a package, at a refusal or at an error. The project
 * lookup passes its data through fields of the shared TessaryVS object, so the package GUID must
 * be set before the record loads, and the record before the project opens.
 */
#include "vslink/Resolution.h"

#include "addin/HelperFuncs.h"
#include "compare/CTessaryModel.h"
#include "codemodel/CVSModel.h"
#include "vslink/Discovery.h"
#include "vslink/HostMembers.h"
#include "vslink/SyncRecord.h"

namespace halyard {

using automation::ObjectPtr;
using automation::Variant;

ObjectPtr HostRepository(TessaryVS& vs) { return vs.CurrentModel ? vs.CurrentModel->Repository : nullptr; }

ObjectPtr GetPackagePertainingToSelection(TessaryVS& vs) {
  return GetPackagePertainingToSelection(vs, HostRepository(vs));
}

ObjectPtr GetPackagePertainingToSelection(TessaryVS& vs, const ObjectPtr& repository) {
  try {
    // Thrown inside the try, so a missing repository is reported like a failing host call.
    if (!repository) throw automation::Error::Standard(automation::errors::kObjectNotSet);
    int32_t kind = repository->Call(host::kGetTreeSelectedItemType).ToLong();
    if (kind == object_kind::kNone) {
      vs.shell.ShowMessage(GetResString(StringIDs::SelectTreeItem), ui::mb::kExclamation,
                           GetResString(StringIDs::MessageTitle));
      return nullptr;
    }
    ObjectPtr current = automation::ObjectOf(repository->Call(host::kGetTreeSelectedObject));
    while ((kind = current->Get(host::kObjectType).ToLong()) != object_kind::kPackage) {
      switch (kind) {
        case object_kind::kSelectElement:
          vs.shell.ShowMessage(GetResString(StringIDs::SelectContainingElement), ui::mb::kExclamation,
                               GetResString(StringIDs::MessageTitle));
          return nullptr;
        case object_kind::kPackageHolder:
          current = automation::ObjectOf(repository->Call(host::kGetPackageById, {current->Get(host::kPackageId)}));
          break;
        case object_kind::kAttribute:
        case object_kind::kMethod:
          // An attribute takes two steps: this one to its element, then the default case to that
          // element's package.
          current = automation::ObjectOf(repository->Call(host::kGetElementById, {current->Get(host::kParentId)}));
          break;
        default:
          current = automation::ObjectOf(repository->Call(host::kGetPackageById, {current->Get(host::kPackageId)}));
          break;
      }
    }
    // A root of the model is no package a user links.
    if (current->Get(host::kParentId).ToLong() == 0) return nullptr;
    return current;
  } catch (const automation::Error& e) {
    ReportError(vs, e, "GetPackagePertainingToSelection", 0);
    return nullptr;
  }
}

bool ResolvePackageProject(TessaryVS& vs, const std::string& packageGuid, bool bringToFront) {
  vs.CurrentPackageGuid = packageGuid;
  // On false, CurrentProject keeps whatever it held before the call.
  if (!SetLastSyncDoc(vs)) return false;
  std::string solutionPath = GetSolutionPath(vs.CurrentSyncDoc);
  vs.CurrentProject = OpenVSProject(vs, vs.CurrentProjectGuid, solutionPath, bringToFront);
  return true;
}

}  // namespace halyard
