#include "automation/NameArray.h"

namespace automation {

Variant StringArray(const std::vector<std::string>& items, int32_t lowerBound) {
  Array a;
  a.lowerBound = lowerBound;
  a.elementType = VarType::String;
  a.items.reserve(items.size());
  for (const auto& s : items) a.items.emplace_back(s);
  return Variant(std::move(a));
}

Variant MakeNameArray(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  // The host reads each entry as a variant holding a string.
  std::vector<Variant> items;
  items.reserve(names.size());
  for (const auto& s : names) items.emplace_back(s);
  return VariantArray(std::move(items), 1);
}

Variant VariantArray(std::vector<Variant> items, int32_t lowerBound) {
  Array a;
  a.lowerBound = lowerBound;
  a.elementType = VarType::Variant;
  a.items = std::move(items);
  return Variant(std::move(a));
}

std::vector<std::string> NamesOf(const Variant& v) {
  if (v.IsEmpty()) return {};
  std::vector<std::string> names;
  for (const auto& item : v.ToArray().items) names.push_back(item.ToString());
  return names;
}

}  // namespace automation
