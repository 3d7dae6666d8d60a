// LoadCache: what one walk of a code model remembers while it runs: the
// path of each project item, the lock answer of each file and the Name of
// each base type, so that types sharing a file or a base ask once.
//
//   internal::ObjectTexts paths;
//   uint32_t at = paths.Find(item.get());
//   if (at == internal::kNone) at = paths.Add(item, ReadPath(item));
//   std::string_view path = paths.Text(at);
//
// A large project's walk meets tens of thousands of items and bases. The
// tables are flat: one slot array probed in place, the entries in the
// order they were added, their texts packed in one buffer. Nothing is
// allocated per entry, and a lookup touches one slot and, on a match of
// the slot's tag, one entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/Object.h"

namespace halyard::internal {

inline constexpr uint32_t kNone = UINT32_MAX;

// FlatIndex maps a 32-bit hash to the numbers of the entries added under
// it; the caller holds the entries and says which one matches. Linear
// probing; the slots double when half of them are used.
class FlatIndex {
 public:
  // Find is the first entry of `hash` for which `matches(entry)` holds, or
  // kNone.
  template <class Matches>
  uint32_t Find(uint32_t hash, Matches&& matches) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.entry == kNone) return kNone;
      if (slot.hash == hash && matches(slot.entry)) return slot.entry;
    }
  }
  // Add files entry number `entry` under `hash`.
  void Add(uint32_t hash, uint32_t entry) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Place(hash, entry);
    ++used_;
  }
  size_t Size() const { return used_; }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = kNone;
  };
  void Place(uint32_t hash, uint32_t entry) {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].entry != kNone) at = (at + 1) & mask;
    slots_[at] = Slot{hash, entry};
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old)
      if (slot.entry != kNone) Place(slot.hash, slot.entry);
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// Texts packed one after another; an entry is its offset and length.
class PackedTexts {
 public:
  uint32_t Add(std::string_view text) {
    spans_.push_back({static_cast<uint32_t>(buffer_.size()), static_cast<uint32_t>(text.size())});
    buffer_.append(text);
    return static_cast<uint32_t>(spans_.size() - 1);
  }
  // Text of entry `at`; valid until the next Add.
  std::string_view Text(uint32_t at) const {
    const Span& span = spans_[at];
    return std::string_view(buffer_).substr(span.offset, span.length);
  }
  size_t Size() const { return spans_.size(); }

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  std::string buffer_;
  std::vector<Span> spans_;
};

// ObjectTexts: a text per automation object, by identity. Each object is
// held until the table goes, so no other object can take its address (and
// its answer) meanwhile.
class ObjectTexts {
 public:
  uint32_t Find(const automation::Object* object) const {
    return index_.Find(HashOf(object), [&](uint32_t at) { return objects_[at].get() == object; });
  }
  uint32_t Add(automation::ObjectPtr object, std::string_view text) {
    const uint32_t at = texts_.Add(text);
    index_.Add(HashOf(object.get()), at);
    objects_.push_back(std::move(object));
    return at;
  }
  // Text of entry `at`; valid until the next Add.
  std::string_view Text(uint32_t at) const { return texts_.Text(at); }
  const automation::Object* Object(uint32_t at) const { return objects_[at].get(); }

 private:
  static uint32_t HashOf(const automation::Object* object) {
    // The high half of a multiplicative hash: objects of one size sit at
    // regular distances, which the low bits of the address repeat.
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull) >> 32);
  }
  FlatIndex index_;
  PackedTexts texts_;
  std::vector<automation::ObjectPtr> objects_;
};

// TextFlags: a yes or no per text, the text compared exactly.
class TextFlags {
 public:
  uint32_t Find(std::string_view text) const {
    return index_.Find(HashOf(text), [&](uint32_t at) { return texts_.Text(at) == text; });
  }
  uint32_t Add(std::string_view text, bool flag) {
    const uint32_t at = texts_.Add(text);
    index_.Add(HashOf(text), at);
    flags_.push_back(flag);
    return at;
  }
  bool Flag(uint32_t at) const { return flags_[at]; }
  std::string_view Text(uint32_t at) const { return texts_.Text(at); }

 private:
  static uint32_t HashOf(std::string_view text) {
    const size_t h = std::hash<std::string_view>()(text);
    return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
  }
  FlatIndex index_;
  PackedTexts texts_;
  std::vector<bool> flags_;
};

// LoadCache: the tables of one load, with the entries of the last item
// and file asked (the types of one file mostly follow each other).
struct LoadCache {
  ObjectTexts itemPaths;
  uint32_t lastItem = kNone;
  TextFlags lockStates;
  uint32_t lastLock = kNone;
  ObjectTexts baseNames;
};

}  // namespace halyard::internal
