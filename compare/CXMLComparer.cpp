#include "compare/CXMLComparer.h"

#include <cstdint>
#include <cstring>
#include <functional>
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

constexpr uint32_t kNoEntry = UINT32_MAX;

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
    return static_cast<size_t>(h);
  }
};

// The node key, or an error for an element with attributes but no "Name"
// (raised by GetNodeKey, so its text is the one the path procedures give).
std::optional<KeyView> KeyOf(const pugi::xml_node& node) {
  KeyView key;
  if (node.type() != pugi::node_element) return key;
  key.tag = node.name();
  if (!node.first_attribute()) return key;
  pugi::xml_attribute name = node.attribute("Name");
  if (!name) return std::nullopt;
  key.name = name.value();
  key.hasName = true;
  return key;
}

KeyView RequireKey(const pugi::xml_node& node) {
  std::optional<KeyView> key = KeyOf(node);
  if (!key) GetNodeKey(node);  // raises the error of a nameless element
  return *key;
}

// Subtree fingerprints in preorder, so that the identical-subtree test is
// one comparison of numbers plus one confirming walk of an identical pair,
// instead of serialising every subtree at every level above it.
class SubtreeHashes {
 public:
  struct Entry {
    pugi::xml_node_struct* node;
    uint64_t hash;
    uint32_t size;  // nodes in the subtree, itself included
  };

  void Build(const pugi::xml_node& root) {
    entries_.clear();
    if (root) Add(root);
  }

  // The entry index of `node` when `expected` names it, else kNoEntry (a
  // node added after the fingerprints were taken).
  uint32_t Check(uint32_t expected, const pugi::xml_node& node) const {
    if (expected < entries_.size() && entries_[expected].node == node.internal_object()) return expected;
    return kNoEntry;
  }
  uint32_t FirstChild(uint32_t index) const { return index == kNoEntry ? kNoEntry : index + 1; }
  uint32_t NextSibling(uint32_t index) const {
    return index == kNoEntry ? kNoEntry : index + entries_[index].size;
  }
  uint64_t HashOf(uint32_t index, const pugi::xml_node& node) const {
    return index == kNoEntry ? Compute(node) : entries_[index].hash;
  }

  static uint64_t Compute(const pugi::xml_node& node) {
    uint64_t h = Own(node);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) h = Mix(h, Compute(child));
    return Finish(h);
  }

 private:
  static uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
  }
  static uint64_t Str(const char* s) { return std::hash<std::string_view>{}(std::string_view(s)); }
  static uint64_t Own(const pugi::xml_node& node) {
    uint64_t h = Mix(static_cast<uint64_t>(node.type()), Str(node.name()));
    h = Mix(h, Str(node.value()));
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      h = Mix(Mix(h, Str(a.name())), Str(a.value()));
    return h;
  }
  static uint64_t Finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }

  uint64_t Add(const pugi::xml_node& node) {
    size_t index = entries_.size();
    entries_.push_back({node.internal_object(), 0, 0});
    uint64_t h = Own(node);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) h = Mix(h, Add(child));
    h = Finish(h);
    entries_[index].hash = h;
    entries_[index].size = static_cast<uint32_t>(entries_.size() - index);
    return h;
  }

  std::vector<Entry> entries_;
};

// Same serialised text: same kinds, names, values, attributes in order and
// children in order.
bool SameSubtree(const pugi::xml_node& a, const pugi::xml_node& b) {
  if (a.type() != b.type() || std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0)
    return false;
  pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
  for (; x && y; x = x.next_attribute(), y = y.next_attribute())
    if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0) return false;
  if (x || y) return false;
  pugi::xml_node c = a.first_child(), d = b.first_child();
  for (; c && d; c = c.next_sibling(), d = d.next_sibling())
    if (!SameSubtree(c, d)) return false;
  return !c && !d;
}

// One call of GetRequiredChanges.
class Comparison {
 public:
  Comparison(const NewFilePathFn& newFilePath, ChangeList& out) : newFilePath_(newFilePath), out_(out) {}

  void Run(pugi::xml_node target, pugi::xml_node source) {
    targetHashes_.Build(target);
    sourceHashes_.Build(source);
    CompareNodes(target, target ? 0 : kNoEntry, source, source ? 0 : kNoEntry);
  }

 private:
  // The unmatched source children of one pair, in order; matched ones are
  // marked taken rather than removed, so positions stay put.
  struct Slot {
    pugi::xml_node node;
    uint32_t entry;
    bool taken = false;
    bool keyKnown = false;
    std::optional<KeyView> key;
  };

  class Unmatched {
   public:
    std::vector<Slot> slots;

    const std::optional<KeyView>& KeyAt(size_t i) {
      Slot& s = slots[i];
      if (!s.keyKnown) {
        s.key = KeyOf(s.node);
        s.keyKnown = true;
      }
      return s.key;
    }

    // The first untaken slot whose key is `key`, as a linear search from
    // the start would find it (raising the same error on a nameless
    // element met before the match); npos when none.
    size_t Find(const KeyView& key) {
      while (front_ < slots.size() && slots[front_].taken) ++front_;
      if (front_ == slots.size()) return npos;
      const std::optional<KeyView>& frontKey = KeyAt(front_);
      if (!frontKey) RequireKey(slots[front_].node);
      if (*frontKey == key) return front_;
      if (!indexed_) BuildIndex();
      size_t found = npos;
      auto it = index_.find(key);
      if (it != index_.end()) {
        Bucket& bucket = it->second;
        while (bucket.cursor < bucket.positions.size() && slots[bucket.positions[bucket.cursor]].taken)
          ++bucket.cursor;
        if (bucket.cursor < bucket.positions.size()) found = bucket.positions[bucket.cursor];
      }
      if (firstNameless_ != npos && (found == npos || firstNameless_ < found)) RequireKey(slots[firstNameless_].node);
      return found;
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

   private:
    struct Bucket {
      std::vector<size_t> positions;
      size_t cursor = 0;
    };

    void BuildIndex() {
      indexed_ = true;
      index_.reserve(slots.size() - front_);
      for (size_t i = front_; i < slots.size(); ++i) {
        if (slots[i].taken) continue;
        const std::optional<KeyView>& key = KeyAt(i);
        if (!key) {
          // A nameless element is never matched, so it stays first.
          if (firstNameless_ == npos) firstNameless_ = i;
          continue;
        }
        index_[*key].positions.push_back(i);
      }
    }

    size_t front_ = 0;
    bool indexed_ = false;
    size_t firstNameless_ = npos;
    std::unordered_map<KeyView, Bucket, KeyHash> index_;
  };

  void CompareNodes(pugi::xml_node a, uint32_t ia, pugi::xml_node b, uint32_t ib) {
    if (a && b && targetHashes_.HashOf(ia, a) == sourceHashes_.HashOf(ib, b) && SameSubtree(a, b)) return;

    Unmatched r;
    if (b) {
      uint32_t e = sourceHashes_.FirstChild(ib);
      for (pugi::xml_node cb = b.first_child(); cb; cb = cb.next_sibling()) {
        e = sourceHashes_.Check(e, cb);
        r.slots.push_back({cb, e});
        e = sourceHashes_.NextSibling(e);
      }
    }

    std::vector<pugi::xml_node> targetOnly;
    std::string textBuffer, otherBuffer;
    if (a && b) {
      uint32_t e = targetHashes_.FirstChild(ia);
      for (pugi::xml_node ca = a.first_child(); ca; ca = ca.next_sibling()) {
        e = targetHashes_.Check(e, ca);
        const uint32_t caEntry = e;
        e = targetHashes_.NextSibling(e);

        KeyView key = RequireKey(ca);
        size_t pos = r.Find(key);
        if (pos == Unmatched::npos && TagIs(ca, "Namespace")) {
          pugi::xml_node added = AddNamedElement(b, "Namespace", GetNodeName(ca));
          r.slots.push_back({added, kNoEntry});
          pos = r.slots.size() - 1;
        }
        if (IsStructuralNode(ca)) {
          if (pos == Unmatched::npos) {
            targetOnly.push_back(ca);
          } else {
            r.slots[pos].taken = true;
            CompareNodes(ca, caEntry, r.slots[pos].node, r.slots[pos].entry);
          }
        } else {
          std::string_view s;
          if (pos == Unmatched::npos) {
            s = StartsWithIs(ca) ? std::string_view("False") : std::string_view();
          } else {
            r.slots[pos].taken = true;
            s = LeafText(r.slots[pos].node, otherBuffer);
          }
          if (LeafText(ca, textBuffer) != s) AddValueDiff(ca);
        }
      }
    }

    for (Slot& slot : r.slots) {
      if (slot.taken) continue;
      pugi::xml_node cb = slot.node;
      if (IsStructuralNode(cb)) {
        AddSourceOnly(cb);
      } else {
        std::string_view text = LeafText(cb, textBuffer);
        if (StartsWithIs(cb) ? text != "False" : !text.empty()) AddValueDiff(cb);
      }
    }
    for (const pugi::xml_node& node : targetOnly) AddTargetOnly(node);
  }

  void AddSourceOnly(const pugi::xml_node& node) {
    auto change = std::make_shared<CChange>();
    change->ChangeKind = CChange::SourceOnly;
    change->ElementPath = GetElementPath(node);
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
      if (IsDescendedInto(child)) AddSourceOnly(child);
  }

  // Both value builders give the same record for the leaf they name.
  void AddValueDiff(const pugi::xml_node& leaf) {
    auto change = std::make_shared<CChange>();
    change->ChangeKind = CChange::ValueDiffers;
    change->ElementPath = GetElementPath(leaf);
    change->GenFile = CXMLComparer::GetGenFile(leaf);
    change->IsLocked = CXMLComparer::GetLockedState(leaf);
    out_.push_back(std::move(change));
  }

  void AddTargetOnly(const pugi::xml_node& node) {
    auto change = std::make_shared<CChange>();
    change->ChangeKind = CChange::TargetOnly;
    change->ElementPath = GetElementPath(node);
    change->IsLocked = CXMLComparer::GetLockedState(node);
    out_.push_back(std::move(change));
  }

  const NewFilePathFn& newFilePath_;
  ChangeList& out_;
  SubtreeHashes targetHashes_;
  SubtreeHashes sourceHashes_;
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
    return vs.CurrentProject ? vs.CurrentProject->GetNewFilePath(codeId) : std::string();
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
