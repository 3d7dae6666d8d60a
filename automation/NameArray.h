// Name arrays: how lists of names cross automation in this system.
//
// A name array is Empty, or a one-dimensional array of variants with lower
// bound 1, each element a string. String arrays (any lower bound) use
// StringArray.
//
//   Variant v = MakeNameArray({"A", "B"});   // A at index 1, B at index 2
//   NamesOf(v);                              // {"A", "B"}
#pragma once

#include <string>
#include <vector>

#include "automation/Variant.h"

namespace automation {

// Empty for no names, else a variant array of strings indexed from 1.
Variant MakeNameArray(const std::vector<std::string>& names);
// A string array with the given lower bound, even when empty.
Variant StringArray(const std::vector<std::string>& items, int32_t lowerBound);
// A variant array with the given lower bound.
Variant VariantArray(std::vector<Variant> items, int32_t lowerBound);
// The strings of an array (any lower bound), in index order; Empty gives
// none; a scalar raises Error 13.
std::vector<std::string> NamesOf(const Variant& v);

}  // namespace automation
