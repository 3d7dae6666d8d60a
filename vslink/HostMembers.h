// HostMembers: the names of the host's members that the Visual Studio link
// calls late-bound (the host's contract, standins/host/README.md).
#pragma once

#include <cstdint>

namespace halyard::host {

inline constexpr const char* kObjectType = "ObjectType";
inline constexpr const char* kName = "Name";
inline constexpr const char* kPackageId = "PackageID";
inline constexpr const char* kParentId = "ParentID";
inline constexpr const char* kPackageGuid = "PackageGUID";
inline constexpr const char* kIsLinked = "IsLinked";
inline constexpr const char* kLibraryVersion = "LibraryVersion";
inline constexpr const char* kGetTreeSelectedObject = "GetTreeSelectedObject";
inline constexpr const char* kGetTreeSelectedItemType = "GetTreeSelectedItemType";
inline constexpr const char* kGetPackageById = "GetPackageByID";
inline constexpr const char* kGetElementById = "GetElementByID";
inline constexpr const char* kGetPackageByGuid = "GetPackageByGuid";

// The lowest host library version the add-in works with.
inline constexpr int32_t kLowestLibraryVersion = 785;

}  // namespace halyard::host
