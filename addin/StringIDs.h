// StringIDs: one named constant per string-table entry.
//
//   GetResString(StringIDs::MessageTitle)   // "Vantor Dudo for Visual Studio.NET"
#pragma once

#include <cstdint>

namespace halyard::StringIDs {

enum : int32_t {
#define HALYARD_STRING(number, name, text) name = number,
#include "addin/resources/StringTable.inc"
#undef HALYARD_STRING
};

}  // namespace halyard::StringIDs
