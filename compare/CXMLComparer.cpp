#include "compare/CXMLComparer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "addin/TessaryVS.h"
#include "automation/Error.h"
#include "codemodel/CVSModel.h"
#include "automation/Text.h"
#include "codemodel/HelperFuncs.h"
#include "compare/HelperFuncs.h"

namespace halyard {

namespace {

// The comparison reads the documents through many small accessors; in a
// large program the link-time optimiser stops inlining them once its
// growth budget is spent, and a call per accessor then costs as much as
// the test it serves. Flattening the few functions that walk the trees
// keeps them inlined wherever the comparer is linked.
#if defined(__GNUC__)
#define HALYARD_FLATTEN __attribute__((flatten))
#else
#define HALYARD_FLATTEN
#endif

bool TagIs(const pugi::xml_node& node, const char* tag) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), tag) == 0;
}

bool IsTypeElement(const pugi::xml_node& node) {
  return TagIs(node, "Class") || TagIs(node, "Enum") || TagIs(node, "Struct");
}

// Tags of the children a source-only element is followed into.
bool IsDescendedInto(const pugi::xml_node& node) { return TagIs(node, "Namespace") || IsTypeElement(node); }

bool StartsWithIs(const pugi::xml_node& node) {
  const char* tag = node.name();
  return tag[0] == 'I' && tag[1] == 's';
}

// The text of a leaf without building a string in the usual cases (no
// children, or one text child).
std::string_view LeafText(const pugi::xml_node& node, std::string& buffer) {
  if (node.type() != pugi::node_element) return node.value();
  pugi::xml_node first = node.first_child();
  if (!first) return {};
  if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
    return first.value();
  buffer = NodeText(node);
  return buffer;
}

// Node key as the pairing sees it: the text tag [":" Name], held as views.
// Two keys are equal when those texts are equal, however they split.
struct KeyView {
  std::string_view tag;
  std::string_view name;
  bool hasName = false;

  size_t Length() const { return tag.size() + (hasName ? 1 + name.size() : 0); }
  char At(size_t i) const {
    if (i < tag.size()) return tag[i];
    if (i == tag.size()) return ':';
    return name[i - tag.size() - 1];
  }
  bool operator==(const KeyView& other) const {
    if (Length() != other.Length()) return false;
    if (hasName == other.hasName && tag == other.tag) return !hasName || name == other.name;
    for (size_t i = 0, n = Length(); i < n; ++i)
      if (At(i) != other.At(i)) return false;
    return true;
  }
};

struct KeyHash {
  size_t operator()(const KeyView& k) const {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull; };
    for (char c : k.tag) add(c);
    if (k.hasName) {
      add(':');
      for (char c : k.name) add(c);
    }
    // FNV leaves the low bits, which pick the table entry, weakly mixed.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
};

// The first attribute called "Name", found without a library call per
// attribute: every child the comparison pairs is asked for it.
HALYARD_FLATTEN pugi::xml_attribute NameAttribute(const pugi::xml_node& node) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (n[0] == 'N' && n[1] == 'a' && n[2] == 'm' && n[3] == 'e' && n[4] == 0) return a;
  }
  return {};
}

// The node key, or an error for an element with attributes but no "Name"
// (raised by GetNodeKey, so its text is the one the path procedures give).
HALYARD_FLATTEN std::optional<KeyView> KeyOf(const pugi::xml_node& node) {
  KeyView key;
  if (node.type() != pugi::node_element) return key;
  key.tag = node.name();
  if (!node.first_attribute()) return key;
  pugi::xml_attribute name = NameAttribute(node);
  if (!name) return std::nullopt;
  key.name = name.value();
  key.hasName = true;
  return key;
}

// Raises the error of an element with attributes but no "Name", as
// reading its key would.
HALYARD_FLATTEN void CheckNamed(const pugi::xml_node& node) {
  if (node.type() == pugi::node_element && node.first_attribute() && !NameAttribute(node)) GetNodeKey(node);
}

// The identical-subtree test. A pair is identical when its serialised
// texts are equal: same kinds, names, values, attributes in order and
// children in order. Walking a pair stops at the first difference and
// remembers the way there: how many leading children of each pair on that
// way are identical, and whether the difference lies deeper, inside the
// next pair. The comparison below then pairs those leading children
// without walking them again, and hands the rest of the way to the pair
// it descends into, so no subtree is walked once per ancestor.
struct Level {
  uint32_t identicalPrefix;  // leading children identical pairwise
  bool deeper;               // child `identicalPrefix` differs only inside
};

// Equal texts. Most texts met here are empty (an element's value, a text
// node's name) or differ in their first character; neither needs a call.
inline bool SameText(const char* a, const char* b) {
  if (*a != *b) return false;
  return !*a || std::strcmp(a + 1, b + 1) == 0;
}

HALYARD_FLATTEN bool SameOwn(const pugi::xml_node& a, const pugi::xml_node& b) {
  if (a.type() != b.type() || !SameText(a.name(), b.name()) || !SameText(a.value(), b.value())) return false;
  pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
  for (; x && y; x = x.next_attribute(), y = y.next_attribute())
    if (!SameText(x.name(), y.name()) || !SameText(x.value(), y.value())) return false;
  return !x && !y;
}

// True when the children of a and b (whose own data is the same) are
// identical; otherwise `way` receives the levels of the first difference,
// deepest first.
HALYARD_FLATTEN bool SameChildren(const pugi::xml_node& a, const pugi::xml_node& b, std::vector<Level>& way) {
  uint32_t i = 0;
  pugi::xml_node c = a.first_child(), d = b.first_child();
  for (; c && d; c = c.next_sibling(), d = d.next_sibling(), ++i) {
    if (!SameOwn(c, d)) {
      way.push_back({i, false});
      return false;
    }
    // Text nodes and empty elements, most of the pairs, need no call,
    // and neither do elements holding just their text.
    pugi::xml_node cc = c.first_child(), dc = d.first_child();
    if (!cc && !dc) continue;
    if (cc && dc && !cc.next_sibling() && !dc.next_sibling() && !cc.first_child() && !dc.first_child()) {
      if (!SameOwn(cc, dc)) {
        way.push_back({0, false});
        way.push_back({i, true});
        return false;
      }
    } else if (!SameChildren(c, d, way)) {
      way.push_back({i, true});
      return false;
    }
  }
  if (c || d) {
    way.push_back({i, false});
    return false;
  }
  return true;
}

// Fetches memory ahead of a walk through a document in the order it lies
// in memory (a parsed document's nodes follow each other in document
// order), so that the walk's reads are not each a wait of their own. A
// walk elsewhere only makes the fetches useless. The lead starts short,
// as most walks are (a small level, a type's members), and grows while
// the walk goes on in order, so that a long walk has more memory on its
// way at once.
class FetchAhead {
 public:
  void At(const void* p) {
#if defined(__GNUC__)
    const uintptr_t at = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63};
    if (at > next_ || at + lead_ < next_) {
      next_ = at;
      lead_ = kFirstLead;
    } else if (lead_ < kLongestLead) {
      lead_ *= 2;
    }
    for (const uintptr_t end = at + lead_; next_ < end; next_ += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(next_));
#else
    (void)p;
#endif
  }

 private:
  static constexpr uintptr_t kFirstLead = 2048;
  static constexpr uintptr_t kLongestLead = 8192;
  uintptr_t next_ = 0;
  uintptr_t lead_ = kFirstLead;
};

// One call of GetRequiredChanges.
class Comparison {
 public:
  Comparison(const NewFilePathFn& newFilePath, ChangeList& out) : newFilePath_(newFilePath), out_(out) {}

  void Run(pugi::xml_node target, pugi::xml_node source) { CompareNodes(target, source, nullptr, 0); }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);
  static constexpr uint32_t kNone = UINT32_MAX;

  // The unmatched source children of one pair, in order. Matched ones are
  // marked taken rather than removed, so positions stay put; a search
  // gives what a linear search from the start would give, raising the
  // same error on a nameless element met before the match.
  class Unmatched {
   public:
    struct Slot {
      // A large level lists many slots, and the index walks them more
      // than once: they are kept small.
      explicit Slot(pugi::xml_node n) : node(n) {}
      pugi::xml_node node;
      // The node key, read once (a slot left behind by a missing child is
      // asked again at every search): tagSize characters at `tag`, then,
      // with a name, ":" and nameSize characters at `name`.
      const char* tag = "";
      const char* name = "";
      uint32_t tagSize = 0;
      uint32_t nameSize = 0;
      uint32_t nextSameKey = kNone;
      // Set once the index lists the slot: its key's neighbour before it
      // and its table entry.
      uint32_t prevSameKey = kNone;
      uint32_t entry = kNone;
      // The hash of the key (which the slot must have), computed once.
      uint32_t hash = 0;
      bool taken = false;

      // False for an element with attributes but no "Name".
      bool HasKey() {
        if (!(state_ & kRead)) Read();
        return state_ & kKeyed;
      }
      // The key of a slot that has one.
      KeyView View() const {
        KeyView key;
        key.tag = std::string_view(tag, tagSize);
        key.name = std::string_view(name, nameSize);
        key.hasName = state_ & kHasName;
        return key;
      }
      KeyView RequiredKey() {
        if (!HasKey()) GetNodeKey(node);  // raises the error of a nameless element
        return View();
      }
      uint32_t Hash() {
        if (!(state_ & kHashed)) {
          hash = HashOf(View());
          state_ |= kHashed;
        }
        return hash;
      }

     private:
      enum : uint8_t { kRead = 1, kKeyed = 2, kHasName = 4, kHashed = 8 };
      void Read() {
        state_ |= kRead;
        std::optional<KeyView> key = KeyOf(node);
        if (!key) return;
        state_ |= kKeyed;
        tag = key->tag.data();
        tagSize = static_cast<uint32_t>(key->tag.size());
        if (key->hasName) {
          state_ |= kHasName;
          name = key->name.data();
          nameSize = static_cast<uint32_t>(key->name.size());
        }
      }
      uint8_t state_ = 0;
    };
    static uint32_t HashOf(const KeyView& key) { return static_cast<uint32_t>(KeyHash()(key)); }
    // The source children are listed as the walk reaches them, so each is
    // read while the pair it belongs to is compared rather than in a pass
    // of its own ahead of the walk.
    // Starts on the children of `parent` (a missing one has none),
    // keeping the buffers of the level compared before.
    void Reset(pugi::xml_node parent) {
      slots.clear();
      pending_ = parent ? parent.first_child() : pugi::xml_node();
      front_ = hint_ = 0;
      skippedSlots_.clear();
      skipped_.Clear();
      skippedNameless_ = indexed_ = cached_ = false;
      firstNameless_ = npos;
    }
    std::vector<Slot> slots;

    // At least n slots, or every child.
    void Need(size_t n) {
      while (slots.size() < n && pending_) {
        slots.emplace_back(pending_);
        pending_ = pending_.next_sibling();
      }
    }
    // Whether the children are cached: listed by the index in a span of
    // memory that stays in the cache.
    bool Cached() const { return cached_; }

    // Every child (before the caller appends one of its own).
    const std::vector<Slot>& All() {
      Need(SIZE_MAX);
      return slots;
    }

    // Takes a slot without a search (the caller knows it is the first
    // untaken one).
    void TakeFirst(size_t pos) {
      Need(pos + 1);
      slots[Took(pos)].taken = true;
    }

    // Find's answer is taken by the caller. `sameOwn` tells whether the
    // slot found has the same tag, value and attributes as `target`.
    HALYARD_FLATTEN size_t Find(const pugi::xml_node& target, bool& sameOwn) {
      sameOwn = false;
      // The target's key, read only when the tests of alike children fail.
      std::optional<KeyView> targetKey;
      auto keyOf = [&]() -> const KeyView& {
        if (!targetKey) targetKey = KeyOf(target);
        return *targetKey;
      };
      for (;; ++front_) {
        Need(front_ + 1);
        if (front_ == slots.size()) return npos;
        if (!slots[front_].taken) break;
      }
      // The usual case: both sides list their children in the same order,
      // most of them alike. Alike children have the same key; that test
      // is the one the comparison of the pair starts with anyway.
      if (front_ >= hint_) {
        if (SameOwn(target, slots[front_].node)) {
          sameOwn = true;
          return Took(front_);
        }
      } else {
        // A child that only the source has keeps the front behind; from
        // then on the slot after the last match is the likely one, when
        // no untaken slot before it has the key.
        Need(hint_ + 1);
        if (hint_ < slots.size() && !slots[hint_].taken && !skippedNameless_) {
          Slot& hint = slots[hint_];
          const bool alike = SameOwn(target, hint.node);
          if ((alike || (hint.HasKey() && hint.View() == keyOf())) && !SkippedMayHold(hint_)) {
            sameOwn = alike;
            return Took(hint_);
          }
        }
      }
      if (slots[front_].RequiredKey() == keyOf()) return Took(front_);
      if (front_ >= hint_) {
        Need(hint_ + 1);
        if (hint_ < slots.size() && !slots[hint_].taken && !skippedNameless_) {
          Slot& hint = slots[hint_];
          if (hint.HasKey() && hint.View() == keyOf() && !SkippedMayHold(hint_)) return Took(hint_);
        }
      }
      if (!indexed_) BuildIndex();
      size_t found = Lookup(keyOf());
      if (firstNameless_ != npos && (found == npos || firstNameless_ < found)) slots[firstNameless_].RequiredKey();
      return found == npos ? npos : Took(found);
    }

   private:
    struct Entry {
      uint32_t head = kNone;  // first slot of the key not known to be taken
      uint32_t tail = kNone;  // last slot of the key
      uint32_t hash = 0;
    };

    void BuildIndex() {
      // Going from sibling to sibling jumps over each one's subtree in
      // memory, and each step would wait for memory of its own; fetching
      // the memory after each sibling ahead of the walk turns the waits
      // into one stream, and leaves the subtrees cached for the
      // comparison that follows. The names lie in the document's text,
      // which streams apart.
      // The keys of the slots listed before are hashed first; the new
      // ones are hashed as they are listed, while the walk waits for
      // memory anyway.
      for (size_t i = front_; i < slots.size(); ++i)
        if (!slots[i].taken && slots[i].HasKey()) slots[i].Hash();
      FetchAhead ahead, textAhead;
      const uintptr_t from = reinterpret_cast<uintptr_t>(pending_.internal_object());
      uintptr_t to = from;
      while (pending_) {
        to = reinterpret_cast<uintptr_t>(pending_.internal_object());
        Slot& slot = slots.emplace_back(pending_);
        if (slot.HasKey()) slot.Hash();
        ahead.At(pending_.internal_object());
        if (const char* tag = pending_.name(); *tag) textAhead.At(tag);
        pending_ = pending_.next_sibling();
      }
      indexed_ = true;
      cached_ = to - from < kCachedSpan;
      size_t capacity = 16;
      while (capacity < 2 * (slots.size() - front_)) capacity *= 2;
      table_.assign(capacity, Entry{});
      const size_t mask = capacity - 1;
      // The hashes are known before the insertions, so the table's
      // entries can be fetched ahead: a large level's table is larger
      // than the cache.
      constexpr size_t kAhead = 16;
      for (size_t i = front_; i < slots.size(); ++i) {
        if (i + kAhead < slots.size()) __builtin_prefetch(&table_[slots[i + kAhead].hash & mask]);
        if (slots[i].taken) continue;
        if (!slots[i].HasKey()) {
          // Never matched, so it stays the first nameless one.
          if (firstNameless_ == npos) firstNameless_ = i;
          continue;
        }
        const uint32_t h = slots[i].hash;
        size_t e = Probe(slots[i].View(), h);
        Entry& entry = table_[e];
        if (entry.head == kNone) {
          entry = {static_cast<uint32_t>(i), static_cast<uint32_t>(i), h};
        } else {
          slots[entry.tail].nextSameKey = static_cast<uint32_t>(i);
          slots[i].prevSameKey = entry.tail;
          entry.tail = static_cast<uint32_t>(i);
        }
        slots[i].entry = static_cast<uint32_t>(e);
      }
    }

    // The table entry of `key`: its own, or the empty one where it goes.
    size_t Probe(const KeyView& key, uint32_t h) {
      size_t mask = table_.size() - 1;
      for (size_t e = h & mask;; e = (e + 1) & mask) {
        const Entry& entry = table_[e];
        if (entry.head == kNone) return e;
        if (entry.hash == h && slots[entry.tail].View() == key) return e;
      }
    }

    size_t Lookup(const KeyView& key) {
      Entry& entry = table_[Probe(key, HashOf(key))];
      if (entry.head == kNone) return npos;
      return FirstUntaken(entry);
    }

    // Taken slots leave the front of their key's chain; the last one
    // stays as the entry's mark.
    size_t FirstUntaken(Entry& entry) {
      while (entry.head != entry.tail && slots[entry.head].taken) entry.head = slots[entry.head].nextSameKey;
      return slots[entry.head].taken ? npos : entry.head;
    }

    // Moves the hint past `pos`, noting the untaken slots it passes.
    size_t Took(size_t pos) {
      for (; hint_ < pos; ++hint_) {
        if (slots[hint_].taken) continue;
        if (!slots[hint_].HasKey()) {
          skippedNameless_ = true;
          continue;
        }
        if (indexed_) continue;  // the index answers for them
        if (skippedSlots_.size() == kFewSkipped)
          for (uint32_t i : skippedSlots_) skipped_.Add(slots[i].Hash());
        skippedSlots_.push_back(static_cast<uint32_t>(hint_));
        if (skippedSlots_.size() > kFewSkipped) skipped_.Add(slots[hint_].Hash());
      }
      if (hint_ == pos) ++hint_;
      return pos;
    }

    // Whether a slot the hint went past untaken may have the key of
    // `like` (a slot with a key). A few are compared one by one; more go
    // through their hashes.
    bool SkippedMayHold(size_t pos) {
      Slot& like = slots[pos];
      if (like.entry != kNone) {
        // Listed in the index, which knows exactly: a slot whose key no
        // slot before it has needs no look at the table.
        if (like.prevSameKey == kNone) return false;
        return FirstUntaken(table_[like.entry]) < pos;
      }
      if (skippedSlots_.size() > kFewSkipped) return skipped_.MayHold(like.Hash());
      const KeyView key = like.View();
      for (uint32_t i : skippedSlots_)
        if (!slots[i].taken && slots[i].View() == key) return true;
      return false;
    }

    // Key hashes of the slots the hint went past untaken (a slot taken
    // later stays in; that only costs a search).
    class HashSet {
     public:
      void Add(size_t h) {
        if (2 * (count_ + 1) > table_.size()) Grow();
        Insert(h);
      }
      void Clear() {
        if (count_ == 0) return;
        std::fill(table_.begin(), table_.end(), Cell{});
        count_ = 0;
      }
      bool MayHold(size_t h) const {
        if (count_ == 0) return false;
        size_t mask = table_.size() - 1;
        for (size_t e = h & mask; table_[e].used; e = (e + 1) & mask)
          if (table_[e].hash == h) return true;
        return false;
      }

     private:
      struct Cell {
        size_t hash = 0;
        bool used = false;
      };
      void Insert(size_t h) {
        size_t mask = table_.size() - 1;
        size_t e = h & mask;
        while (table_[e].used && table_[e].hash != h) e = (e + 1) & mask;
        if (!table_[e].used) ++count_;
        table_[e] = {h, true};
      }
      void Grow() {
        std::vector<Cell> old = std::move(table_);
        table_.assign(old.empty() ? 16 : old.size() * 2, Cell{});
        count_ = 0;
        for (const Cell& c : old)
          if (c.used) Insert(c.hash);
      }
      std::vector<Cell> table_;
      size_t count_ = 0;
    };

    pugi::xml_node pending_;
    size_t front_ = 0;
    size_t hint_ = 0;
    static constexpr size_t kFewSkipped = 8;
    // A level the index streamed through that spans less than this stays
    // cached for the comparison that follows.
    static constexpr uintptr_t kCachedSpan = 256 * 1024;
    bool cached_ = false;
    std::vector<uint32_t> skippedSlots_;
    HashSet skipped_;  // filled once there are more than a few
    bool skippedNameless_ = false;
    bool indexed_ = false;
    size_t firstNameless_ = npos;
    std::vector<Entry> table_;
  };

  // `way`, when given, tells that a and b differ and how (from the walk
  // of an ancestor pair); `depth` is its length.
  // A pair with the same tag, value and attributes: most are identical
  // below as well, which needs no comparison of its own. `way` is the
  // caller's, kept for the next pair.
  void CompareAlike(const pugi::xml_node& a, const pugi::xml_node& b, std::vector<Level>& way) {
    way.clear();
    if (SameChildren(a, b, way)) return;
    std::reverse(way.begin(), way.end());
    CompareNodes(a, b, way.data(), way.size());
  }

  HALYARD_FLATTEN void CompareNodes(pugi::xml_node a, pugi::xml_node b, const Level* way, size_t depth) {
    std::vector<Level> ownWay;
    if (a && b && !way) {
      if (!SameOwn(a, b)) {
        ownWay.push_back({0, false});
      } else if (SameChildren(a, b, ownWay)) {
        return;
      } else {
        std::reverse(ownWay.begin(), ownWay.end());  // this pair's level first
      }
      way = ownWay.data();
      depth = ownWay.size();
    }
    const uint32_t identicalPrefix = way ? way[0].identicalPrefix : 0;
    const bool deeper = way && way[0].deeper && depth > 1;

    if (open_ == depths_.size()) depths_.push_back(std::make_unique<Depth>());
    Depth& here = *depths_[open_];
    Unmatched& r = here.unmatched;
    r.Reset(b);
    here.paths = PairPaths{a, b};
    struct Close {
      size_t& open;
      ~Close() { --open; }
    } close{++open_};

    std::vector<pugi::xml_node> targetOnly;
    std::vector<Level> childWay;
    std::string textBuffer, otherBuffer;
    if (a && b) {
      uint32_t i = 0;
      FetchAhead targetAhead, sourceAhead;
      for (pugi::xml_node ca = a.first_child(); ca; ca = ca.next_sibling(), ++i) {
        CheckNamed(ca);  // raises for a nameless element, as the search would
        if (i < identicalPrefix) {
          // Identical to the source child at the same place, which every
          // search for its key finds first; such a pair gives nothing.
          r.TakeFirst(i);
          continue;
        }
        targetAhead.At(ca.internal_object());
        bool sameOwn = false;
        size_t pos = r.Find(ca, sameOwn);
        if (pos != npos && !r.Cached()) sourceAhead.At(r.slots[pos].node.internal_object());
        if (pos == npos && TagIs(ca, "Namespace")) {
          r.All();
          pugi::xml_node added = AddNamedElement(b, "Namespace", GetNodeName(ca));
          r.slots.emplace_back(added);
          pos = r.slots.size() - 1;
        }
        if (IsStructuralNode(ca)) {
          if (pos == npos) {
            targetOnly.push_back(ca);
          } else {
            r.slots[pos].taken = true;
            if (deeper && i == identicalPrefix && pos == identicalPrefix)
              CompareNodes(ca, r.slots[pos].node, way + 1, depth - 1);
            else if (sameOwn)
              CompareAlike(ca, r.slots[pos].node, childWay);
            else
              CompareNodes(ca, r.slots[pos].node, nullptr, 0);
          }
        } else {
          std::string_view s;
          if (pos == npos) {
            s = StartsWithIs(ca) ? std::string_view("False") : std::string_view();
          } else {
            r.slots[pos].taken = true;
            s = LeafText(r.slots[pos].node, otherBuffer);
          }
          if (LeafText(ca, textBuffer) != s) AddValueDiff(ca, here.paths.Target());
        }
      }
    }

    // The children left on either side were read long before in a wide
    // level; their records are built with the next few fetched ahead.
    const std::vector<Unmatched::Slot>& slots = r.All();
    std::vector<pugi::xml_node>& left = here.left;
    left.clear();
    for (const Unmatched::Slot& slot : slots)
      if (!slot.taken) left.push_back(slot.node);
    for (size_t i = 0; i < left.size(); ++i) {
      FetchForRecord(left, i);
      pugi::xml_node cb = left[i];
      if (IsStructuralNode(cb)) {
        AddSourceOnly(cb, here.paths.Source());
      } else {
        std::string_view text = LeafText(cb, textBuffer);
        if (StartsWithIs(cb) ? text != "False" : !text.empty()) AddValueDiff(cb, here.paths.Source());
      }
    }
    for (size_t i = 0; i < targetOnly.size(); ++i) {
      FetchForRecord(targetOnly, i);
      AddTargetOnly(targetOnly[i], here.paths.Target());
    }
  }

  // Fetches what the records of nodes[i + 2] and nodes[i + 4] will read:
  // the further one's node and what follows it in memory (attributes,
  // first children), the nearer one's text, whose place its node (fetched
  // two records ago) tells.
  static void FetchForRecord(const std::vector<pugi::xml_node>& nodes, size_t i) {
#if defined(__GNUC__)
    if (i + 4 < nodes.size()) {
      const uintptr_t at = reinterpret_cast<uintptr_t>(nodes[i + 4].internal_object());
      for (uintptr_t offset = 0; offset < 512; offset += 64) __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
    }
    if (i + 2 < nodes.size()) {
      const uintptr_t text = reinterpret_cast<uintptr_t>(nodes[i + 2].name());
      for (uintptr_t offset = 0; offset < 256; offset += 64) __builtin_prefetch(reinterpret_cast<const void*>(text + offset));
    }
#else
    (void)nodes;
    (void)i;
#endif
  }

  // The builders take the path of the node's parent, which every record
  // of a pair's children shares.
  void AddSourceOnly(const pugi::xml_node& node, const std::string& parentPath) {
    auto change = std::make_shared<CChange>();
    const CChange& record = *change;
    change->ChangeKind = CChange::SourceOnly;
    change->ElementPath = GetChildElementPath(parentPath, node);
    if (!copies_) copies_ = std::make_shared<pugi::xml_document>();
    change->SourceElement = NodeRef::DeepCopy(node, copies_);
    change->GenFile = CXMLComparer::GetGenFile(node);
    // Only a type gets a proposed file: a namespace or a member naming
    // one would take a file name that a new class may need.
    if (change->GenFile.empty() && IsTypeElement(node) && newFilePath_)
      change->GenFile = newFilePath_(change->ElementPath);
    change->IsLocked = CXMLComparer::GetLockedState(node);
    out_.push_back(std::move(change));
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
      if (IsDescendedInto(child)) AddSourceOnly(child, record.ElementPath);
  }

  // Both value builders give the same record for the leaf they name.
  void AddValueDiff(const pugi::xml_node& leaf, const std::string& parentPath) {
    auto change = std::make_shared<CChange>();
    change->ChangeKind = CChange::ValueDiffers;
    change->ElementPath = GetChildElementPath(parentPath, leaf);
    change->GenFile = CXMLComparer::GetGenFile(leaf);
    change->IsLocked = CXMLComparer::GetLockedState(leaf);
    out_.push_back(std::move(change));
  }

  void AddTargetOnly(const pugi::xml_node& node, const std::string& parentPath) {
    auto change = std::make_shared<CChange>();
    change->ChangeKind = CChange::TargetOnly;
    change->ElementPath = GetChildElementPath(parentPath, node);
    change->IsLocked = CXMLComparer::GetLockedState(node);
    out_.push_back(std::move(change));
  }

  const NewFilePathFn& newFilePath_;
  ChangeList& out_;
  // The element paths of the pair compared at one depth, each read from
  // its document when the first record of the pair's children needs it:
  // reading the ancestors again for every record waits on memory the
  // walk left long ago.
  class PairPaths {
   public:
    PairPaths() = default;
    PairPaths(pugi::xml_node target, pugi::xml_node source) : target_(target), source_(source) {}
    const std::string& Target() { return Of(target_, targetPath_); }
    const std::string& Source() { return Of(source_, sourcePath_); }

   private:
    static const std::string& Of(const pugi::xml_node& node, std::optional<std::string>& path) {
      if (!path) path = GetElementPath(node);
      return *path;
    }
    pugi::xml_node target_, source_;
    std::optional<std::string> targetPath_, sourcePath_;
  };
  // One unmatched list per depth of the recursion, reused by the next
  // pair at that depth: their buffers are allocated once per call rather
  // than once per pair.
  struct Depth {
    Unmatched unmatched;
    PairPaths paths;
    std::vector<pugi::xml_node> left;  // source children no target child took
  };
  std::vector<std::unique_ptr<Depth>> depths_;
  size_t open_ = 0;
  // Holds the copies of source-only elements; shared by their records.
  std::shared_ptr<pugi::xml_document> copies_;
};

pugi::xml_node NearestType(pugi::xml_node node) {
  while (node && !IsTypeElement(node)) node = node.parent();
  return node;
}

}  // namespace

NewFilePathFn NewFilePathsOf(TessaryVS& vs) {
  return [&vs](const std::string& codeId) {
    if (!vs.CurrentProject) return std::string();
    try {
      return vs.CurrentProject->GetNewFilePath(codeId);
    } catch (const automation::Error& e) {
      // A name that cannot be a file gets no proposal; the export
      // assignment asks for its file. Other failures are the analysis's.
      if (e.Number() != automation::errors::kInvalidProcedureCall) throw;
      return std::string();
    }
  };
}

CXMLComparer::CXMLComparer(NewFilePathFn newFilePath) : newFilePath_(std::move(newFilePath)) {}

ChangeList CXMLComparer::GetRequiredChanges(pugi::xml_node target, pugi::xml_node source) {
  ChangeList changes;
  Comparison(newFilePath_, changes).Run(target, source);
  return changes;
}

std::string CXMLComparer::GetGenFile(const pugi::xml_node& node) {
  pugi::xml_node type = NearestType(node);
  if (!type) return {};
  pugi::xml_node genFile = type.child("GenFile");
  return genFile ? NodeText(genFile) : std::string();
}

bool CXMLComparer::GetLockedState(const pugi::xml_node& node) {
  pugi::xml_node type = NearestType(node);
  if (!type) return false;
  pugi::xml_attribute locked = type.attribute("IsLocked");
  return locked && automation::EqualsNoCase(locked.value(), "True");
}

}  // namespace halyard
