// Resolution: which host package a selection belongs to, and which Visual
// Studio project an event's package is linked to.
//
//   ObjectPtr package = GetPackagePertainingToSelection(vs);   // or null
//   if (ResolvePackageProject(vs, packageGuid, true) && vs.CurrentProject) ...
#pragma once

#include <string>

#include "addin/TessaryVS.h"
#include "automation/Object.h"

namespace halyard {

// The host object kinds the climb distinguishes.
namespace object_kind {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kElement = 4;
inline constexpr int32_t kPackage = 5;
inline constexpr int32_t kPackageHolder = 8;  // a diagram-like object
inline constexpr int32_t kAttribute = 23;
inline constexpr int32_t kMethod = 24;
inline constexpr int32_t kSelectElement = 25;
}  // namespace object_kind

// HostRepository returns the repository held by vs.CurrentModel, or null.
automation::ObjectPtr HostRepository(TessaryVS& vs);

// GetPackagePertainingToSelection climbs from the model-tree selection to
// its package. Null for no selection (message 1014), a kind-25 object
// (message 1015), a model root (no message), or an error (reported as
// "GetPackagePertainingToSelection").
automation::ObjectPtr GetPackagePertainingToSelection(TessaryVS& vs);
automation::ObjectPtr GetPackagePertainingToSelection(TessaryVS& vs, const automation::ObjectPtr& repository);

// ResolvePackageProject runs the resolution sequence for an event's
// package: CurrentPackageGuid, the record (SetLastSyncDoc), then
// OpenVSProject into CurrentProject. Returns whether the record loaded;
// CurrentProject is null when the project cannot be reached.
bool ResolvePackageProject(TessaryVS& vs, const std::string& packageGuid, bool bringToFront);

}  // namespace halyard
