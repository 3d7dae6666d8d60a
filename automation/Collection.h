// Collection: the ordered, 1-based automation collection with optional
// case-insensitive keys, also callable late-bound (Count, Item, Add, Remove).
//
//   auto c = std::make_shared<Collection>();
//   c->Add(Variant("a"), "first");
//   c->Item(1);             // "a"
//   c->Item("FIRST");       // "a"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/Object.h"

namespace automation {

class Collection : public Dispatchable<Collection> {
 public:
  static const MemberTable<Collection>& Members();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Add appends; a key already present raises Error 457.
  void Add(Variant item, std::string key = {});
  // Item by 1-based index (Error 9 outside) or by key (Error 5 when absent).
  const Variant& Item(int32_t index) const;
  const Variant& Item(std::string_view key) const;
  const Variant& Item(const char* key) const { return Item(std::string_view(key)); }
  const Variant& Item(const Variant& indexOrKey) const;
  bool Contains(std::string_view key) const;
  void Remove(const Variant& indexOrKey);
  void Clear();

  const std::vector<Variant>& Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  size_t IndexOf(const Variant& indexOrKey) const;
  std::vector<Variant> items_;
  std::vector<std::string> keys_;  // parallel to items_; empty when unkeyed
  std::map<std::string, size_t, NoCaseLess> byKey_;
};

}  // namespace automation
