#include "automation/Collection.h"

namespace automation {

const MemberTable<Collection>& Collection::Members() {
  static const auto table =
      MemberTable<Collection>()
          .Get("Count", [](Collection& c, Args&) { return Variant(c.Count()); })
          .Method("Item",
                  [](Collection& c, Args& a) {
                    RequireArgs(a, 1);
                    return c.Item(a[0]);
                  })
          .Method("Add",
                  [](Collection& c, Args& a) {
                    RequireArgs(a, 1);
                    c.Add(a[0], Arg(a, 1).IsEmpty() ? std::string() : Arg(a, 1).ToString());
                    return Variant();
                  })
          .Method("Remove", [](Collection& c, Args& a) {
            RequireArgs(a, 1);
            c.Remove(a[0]);
            return Variant();
          });
  return table;
}

void Collection::Add(Variant item, std::string key) {
  if (!key.empty()) {
    if (byKey_.count(key)) throw Error::Standard(errors::kKeyAlreadyExists);
    byKey_[key] = items_.size();
  }
  items_.push_back(std::move(item));
  keys_.push_back(std::move(key));
}

size_t Collection::IndexOf(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    auto it = byKey_.find(indexOrKey.RawString());
    if (it == byKey_.end()) throw Error::Standard(errors::kInvalidProcedureCall);
    return it->second;
  }
  int32_t index = indexOrKey.ToLong();
  if (index < 1 || index > Count()) throw Error::Standard(errors::kSubscriptOutOfRange);
  return static_cast<size_t>(index - 1);
}

const Variant& Collection::Item(int32_t index) const { return items_[IndexOf(Variant(index))]; }
const Variant& Collection::Item(std::string_view key) const { return items_[IndexOf(Variant(key))]; }
const Variant& Collection::Item(const Variant& indexOrKey) const { return items_[IndexOf(indexOrKey)]; }

bool Collection::Contains(std::string_view key) const { return byKey_.count(key) != 0; }

void Collection::Remove(const Variant& indexOrKey) {
  size_t at = IndexOf(indexOrKey);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  byKey_.clear();
  for (size_t i = 0; i < keys_.size(); ++i)
    if (!keys_[i].empty()) byKey_[keys_[i]] = i;
}

void Collection::Clear() {
  items_.clear();
  keys_.clear();
  byKey_.clear();
}

}  // namespace automation
