// Resources: the binary resources compiled into the add-in (besides the
// string table), by type and number, as the Windows resource script names
// them. Each resource's bytes live in one file under addin/resources/,
// which the Windows resource script names (108 XML "WorkItemSearch.xml")
// and every build embeds as a byte array.
//
//   std::string_view xml = halyard::resources::LoadResourceData("XML", 108);
#pragma once

#include <cstdint>
#include <string_view>

namespace halyard::resources {

// The saved search "Work Items" that the work-item link hands to the host.
inline constexpr int32_t kWorkItemSearch = 108;

// LoadResourceData returns the bytes of resource `id` of type `type`
// (matched without regard to case), or raises Error 326 when there is none.
std::string_view LoadResourceData(std::string_view type, int32_t id);

}  // namespace halyard::resources
