// Strings: the numbers of Quillet's string table, and its texts for the
// native build.
//
//   quillet::GetString(quillet::strings::kBadgeNew);  // "NEW"
#pragma once

#include <cstdint>
#include <string>

namespace quillet {

namespace strings {
#define QUILLET_STRING(number, name, text) inline constexpr int32_t k##name = number;
#include "treelist/resources/StringTable.inc"
#undef QUILLET_STRING
}  // namespace strings

// GetString: the text of entry `number`; empty for a number not in the table.
std::string GetString(int32_t number);

}  // namespace quillet
