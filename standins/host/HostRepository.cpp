#include "standins/host/HostRepository.h"

#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <pugixml.hpp>

#include "automation/Collection.h"
#include "automation/TreeWalk.h"
#include "platform/TextFile.h"

namespace standins::host {

using automation::Args;
using automation::Arg;
using automation::Error;
using automation::MemberTable;
using automation::ObjectPtr;
using automation::Variant;

namespace {

constexpr int32_t kHostFailure = static_cast<int32_t>(0x80004005u);  // E_FAIL

Error NotFound() { return Error(kHostFailure, "Can't find matching ID", "Repository"); }

// The result of a package's code-model export: one property, the text.
class ExportResult : public automation::Dispatchable<ExportResult> {
 public:
  explicit ExportResult(std::string text) : text_(std::move(text)) {}
  static const MemberTable<ExportResult>& Members() {
    static const auto table =
        MemberTable<ExportResult>().Get("Text", [](ExportResult& r, Args&) { return Variant(r.text_); });
    return table;
  }

 private:
  std::string text_;
};

template <class T>
ObjectPtr CollectionOf(const std::vector<std::shared_ptr<T>>& items) {
  auto c = std::make_shared<automation::Collection>();
  for (const auto& item : items) c->Add(Variant(ObjectPtr(item)));
  return c;
}

const char* ExportTag(const HostElement& element) {
  if (element.type == "Class" || element.type == "Interface") return "Class";
  if (element.type == "Enumeration") return "Enum";
  if (element.type == "Struct") return "Struct";
  return nullptr;
}

// Whether the package (or a sub-package) holds a type that `placed` lacks.
// The package tree is walked with a list of its own, as every walk of it
// here is: its depth is what the file gave.
bool HoldsUnplaced(const HostPackage& package, const std::set<std::string>& placed) {
  std::vector<const HostPackage*> pending{&package};
  while (!pending.empty()) {
    const HostPackage* at = pending.back();
    pending.pop_back();
    for (const auto& e : at->elements)
      if (ExportTag(*e) && !placed.count(e->name)) return true;
    for (const auto& sub : at->packages) pending.push_back(sub.get());
  }
  return false;
}

// Adds to `parent` a Namespace per sub-package and a type per element, but
// for the types `placed` names (given contents place them already); with
// contents, a sub-package with nothing to add adds no Namespace. A
// sub-package is written whole before the next one is looked at: two of one
// name share a Namespace, and the second sees what the first added.
void WriteExport(pugi::xml_node parent, const HostPackage& package, const std::set<std::string>* placed) {
  auto keyOf = [](const char* tag, const std::string& name) { return std::string(tag) + '|' + name; };
  struct Level {
    pugi::xml_node parent;
    const HostPackage* package;
    // The children of `parent` by tag and name, the first of equal ones, so
    // that a package of many elements is not scanned once per element.
    std::unordered_map<std::string, pugi::xml_node> children;
    size_t nextSub = 0;
  };
  std::vector<Level> levels;
  auto enter = [&](pugi::xml_node node, const HostPackage& p) {
    Level level{node, &p, {}, 0};
    for (auto child : node.children())
      if (child.type() == pugi::node_element)
        level.children.emplace(keyOf(child.name(), child.attribute("Name").value()), child);
    levels.push_back(std::move(level));
  };
  auto append = [&](Level& level, const char* tag, const std::string& name) {
    auto node = level.parent.append_child(tag);
    node.append_attribute("Name") = name.c_str();
    level.children.emplace(keyOf(tag, name), node);
    return node;
  };
  enter(parent, package);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.nextSub < level.package->packages.size()) {
      const HostPackage& sub = *level.package->packages[level.nextSub++];
      auto found = level.children.find(keyOf("Namespace", sub.name));
      pugi::xml_node ns = found == level.children.end() ? pugi::xml_node() : found->second;
      if (!ns) {
        if (placed && !HoldsUnplaced(sub, *placed)) continue;
        ns = append(level, "Namespace", sub.name);
      }
      enter(ns, sub);  // `level` is not used past this
      continue;
    }
    for (const auto& element : level.package->elements) {
      const char* tag = ExportTag(*element);
      if (!tag || (placed && placed->count(element->name)) || level.children.count(keyOf(tag, element->name)))
        continue;
      auto node = append(level, tag, element->name);
      if (!element->codeFile.empty()) node.append_child("GenFile").text() = element->codeFile.c_str();
      if (element->type != "Enumeration") continue;
      // The constants, as the code side lists an enumeration's.
      for (const auto& item : element->items) {
        if (item->kind != kind::kAttribute) continue;
        auto constant = node.append_child("Attribute");
        constant.append_attribute("Name") = item->name.c_str();
        if (!item->notes.empty()) constant.append_child("Notes").text() = item->notes.c_str();
      }
    }
    levels.pop_back();
  }
}

std::string Serialize(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace

// --- HostItem ---------------------------------------------------------------

const MemberTable<HostItem>& HostItem::Members() {
  static const auto table = MemberTable<HostItem>()
      .Get("ObjectType", [](HostItem& i, Args&) { return Variant(i.kind); })
      .Get("Name", [](HostItem& i, Args&) { return Variant(i.name); })
      .Get("ID", [](HostItem& i, Args&) { return Variant(i.id); })
      .Get("GUID", [](HostItem& i, Args&) { return Variant(i.guid); })
      .Get("PackageID", [](HostItem& i, Args&) { return Variant(i.packageId); })
      .Get("ParentID", [](HostItem& i, Args&) { return Variant(i.parentId); });
  return table;
}

// --- HostElement ------------------------------------------------------------

const MemberTable<HostElement>& HostElement::Members() {
  static const auto table = MemberTable<HostElement>()
      .Get("ObjectType", [](HostElement&, Args&) { return Variant(kind::kElement); })
      .Get("Name", [](HostElement& e, Args&) { return Variant(e.name); })
      .Get("Type", [](HostElement& e, Args&) { return Variant(e.type); })
      .Get("ElementID", [](HostElement& e, Args&) { return Variant(e.id); })
      .Get("ElementGUID", [](HostElement& e, Args&) { return Variant(e.guid); })
      .Get("PackageID", [](HostElement& e, Args&) { return Variant(e.packageId); })
      .Get("ParentID", [](HostElement&, Args&) { return Variant(int32_t{0}); })
      .Get("CodeFilePath", [](HostElement& e, Args&) { return Variant(e.codeFile); })
      .Get("DataString", [](HostElement& e, Args& a) {
        automation::RequireArgs(a, 1);
        int32_t index = a[0].ToLong();
        if (index < 0) throw Error::Standard(automation::errors::kSubscriptOutOfRange);
        auto i = static_cast<size_t>(index);
        return Variant(i < e.dataStrings.size() ? e.dataStrings[i] : std::string());
      });
  return table;
}

HostElementPtr HostElement::CodeFile(std::string path) {
  codeFile = std::move(path);
  return std::static_pointer_cast<HostElement>(shared_from_this());
}

HostElementPtr HostElement::Guid(std::string value) {
  if (auto repo = repo_.lock()) repo->NoteGuid(value);
  guid = std::move(value);
  return std::static_pointer_cast<HostElement>(shared_from_this());
}

HostElementPtr HostElement::Data(size_t index, std::string text) {
  if (dataStrings.size() <= index) dataStrings.resize(index + 1);
  dataStrings[index] = std::move(text);
  return std::static_pointer_cast<HostElement>(shared_from_this());
}

HostItemPtr HostElement::AddAttribute(std::string itemName) { return AddItem(kind::kAttribute, std::move(itemName)); }
HostItemPtr HostElement::AddMethod(std::string itemName) { return AddItem(kind::kMethod, std::move(itemName)); }

HostItemPtr HostElement::AddItem(int32_t itemKind, std::string itemName) {
  auto repo = repo_.lock();
  if (!repo) throw Error::Standard(automation::errors::kObjectNotSet);
  auto item = repo->NewItem(itemKind, std::move(itemName), packageId, id);
  items.push_back(item);
  return item;
}

// --- HostPackage ------------------------------------------------------------

const MemberTable<HostPackage>& HostPackage::Members() {
  static const auto table = MemberTable<HostPackage>()
      .Get("ObjectType", [](HostPackage&, Args&) { return Variant(kind::kPackage); })
      .Get("Name", [](HostPackage& p, Args&) { return Variant(p.name); })
      .Get("PackageID", [](HostPackage& p, Args&) { return Variant(p.id); })
      .Get("PackageGUID", [](HostPackage& p, Args&) { return Variant(p.guid); })
      .Get("ParentID", [](HostPackage& p, Args&) { return Variant(p.parentId); })
      .Get("IsLinked", [](HostPackage& p, Args&) { return Variant(p.linked); })
      .Get("Packages", [](HostPackage& p, Args&) { return Variant(CollectionOf(p.packages)); })
      .Get("Elements", [](HostPackage& p, Args&) { return Variant(CollectionOf(p.elements)); })
      .Method("ExportCodeModel", [](HostPackage& p, Args&) {
        return Variant(ObjectPtr(std::make_shared<ExportResult>(p.ExportText())));
      });
  return table;
}

HostPackage::~HostPackage() {
  std::vector<HostPackagePtr> pending = std::move(packages);
  while (!pending.empty()) {
    HostPackagePtr package = std::move(pending.back());
    pending.pop_back();
    // Held elsewhere too, it keeps its sub-packages until it ends there.
    if (package.use_count() != 1) continue;
    for (auto& sub : package->packages) pending.push_back(std::move(sub));
    package->packages.clear();
  }
}

HostPackagePtr HostPackage::AddPackage(std::string packageName, std::string packageGuid) {
  auto repo = repo_.lock();
  if (!repo) throw Error::Standard(automation::errors::kObjectNotSet);
  auto package = repo->NewPackage(std::move(packageName), std::move(packageGuid), id);
  repo->NoteGuid(package->guid);
  packages.push_back(package);
  return package;
}

HostElementPtr HostPackage::AddElement(std::string elementName, std::string elementType, std::string elementGuid) {
  auto repo = repo_.lock();
  if (!repo) throw Error::Standard(automation::errors::kObjectNotSet);
  auto element = repo->NewElement(std::move(elementName), std::move(elementType), std::move(elementGuid), id);
  repo->NoteGuid(element->guid);
  elements.push_back(element);
  return element;
}

HostItemPtr HostPackage::AddDiagram(std::string itemName) { return AddItem(kind::kDiagram, std::move(itemName)); }

HostItemPtr HostPackage::AddItem(int32_t itemKind, std::string itemName) {
  auto repo = repo_.lock();
  if (!repo) throw Error::Standard(automation::errors::kObjectNotSet);
  auto item = repo->NewItem(itemKind, std::move(itemName), id, 0);
  items.push_back(item);
  return item;
}

HostPackagePtr HostPackage::Linked(bool value) {
  linked = value;
  return std::static_pointer_cast<HostPackage>(shared_from_this());
}

HostPackagePtr HostPackage::Guid(std::string value) {
  if (auto repo = repo_.lock()) repo->NoteGuid(value);
  guid = std::move(value);
  return std::static_pointer_cast<HostPackage>(shared_from_this());
}

HostPackagePtr HostPackage::Contents(std::string codeModelXml) {
  contents = std::move(codeModelXml);
  return std::static_pointer_cast<HostPackage>(shared_from_this());
}

namespace {

// Enumeration elements of the package tree by name, each with the names of
// the sub-packages it sits in, in the order of a walk down the tree (a
// package's own before its sub-packages').
void EnumerationsOf(const HostPackage& package,
                    std::multimap<std::string, std::pair<std::vector<std::string>, const HostElement*>>& out) {
  std::vector<std::pair<const HostPackage*, size_t>> pending{{&package, 0}};
  std::vector<std::string> chain;
  while (!pending.empty()) {
    auto [at, depth] = pending.back();
    pending.pop_back();
    chain.resize(depth);
    if (depth) chain.back() = at->name;
    for (const auto& e : at->elements)
      if (e->type == "Enumeration") out.emplace(e->name, std::make_pair(chain, e.get()));
    for (auto sub = at->packages.rbegin(); sub != at->packages.rend(); ++sub) pending.emplace_back(sub->get(), depth + 1);
  }
}

// The constants an enumeration element holds and the contents' declaration
// of it lacks (items added to the element since the contents were written)
// join that declaration: the element is where the user edits them. True
// when any did.
bool AddElementConstants(pugi::xml_node root, const HostPackage& package) {
  std::multimap<std::string, std::pair<std::vector<std::string>, const HostElement*>> enums;
  EnumerationsOf(package, enums);
  if (enums.empty()) return false;
  bool added = false;
  for (auto found : root.select_nodes("//Enum")) {
    pugi::xml_node node = found.node();
    auto [from, to] = enums.equal_range(node.attribute("Name").value());
    if (from == to) continue;
    std::vector<std::string> namespaces;
    for (auto up = node.parent(); up && std::string_view(up.name()) == "Namespace"; up = up.parent())
      namespaces.insert(namespaces.begin(), up.attribute("Name").value());
    // Sub-packages spell the namespaces below the project's root namespace.
    const HostElement* element = from->second.second;
    for (auto it = from; it != to; ++it) {
      const auto& packages = it->second.first;
      if (packages.size() <= namespaces.size() &&
          std::equal(packages.begin(), packages.end(), namespaces.end() - static_cast<std::ptrdiff_t>(packages.size())))
        element = it->second.second;
    }
    std::set<std::string> listed;
    for (auto constant : node.children("Attribute")) listed.insert(constant.attribute("Name").value());
    for (const auto& item : element->items) {
      if (item->kind != kind::kAttribute || listed.count(item->name)) continue;
      auto constant = node.append_child("Attribute");
      constant.append_attribute("Name") = item->name.c_str();
      if (!item->notes.empty()) constant.append_child("Notes").text() = item->notes.c_str();
      listed.insert(item->name);
      added = true;
    }
  }
  return added;
}

}  // namespace

std::string HostPackage::ExportText() const {
  // The contents, when given, come first; what the package holds besides
  // (an element added since) joins them, so the file has one truth.
  pugi::xml_document doc;
  if (!contents) {
    auto root = doc.append_child("CodeModel");
    root.append_attribute("Name") = name.c_str();
    WriteExport(root, *this, nullptr);
    return Serialize(root);
  }
  if (!doc.load_string(contents->c_str()) || !doc.document_element()) return *contents;
  // The contents place the types they name, wherever they put them.
  std::set<std::string> placed;
  for (auto node : doc.select_nodes("//Class|//Enum|//Struct|//Module"))
    placed.insert(node.node().attribute("Name").value());
  bool constantsAdded = AddElementConstants(doc.document_element(), *this);
  bool unplaced = HoldsUnplaced(*this, placed);
  if (!constantsAdded && !unplaced) return *contents;
  if (unplaced) WriteExport(doc.document_element(), *this, &placed);
  return Serialize(doc.document_element());
}

namespace {
std::string PropertyOf(const std::vector<std::pair<std::string, std::string>>& properties, const std::string& key) {
  for (const auto& [k, v] : properties)
    if (automation::EqualsNoCase(k, key)) return v;
  return {};
}
}  // namespace

std::string HostItem::Property(const std::string& key) const { return PropertyOf(properties, key); }
std::string HostElement::Property(const std::string& key) const { return PropertyOf(properties, key); }

// --- HostRepository ---------------------------------------------------------

std::shared_ptr<HostRepository> HostRepository::Create() { return std::make_shared<HostRepository>(); }

int32_t HostRepository::KindOf(const ObjectPtr& object) {
  if (!object) return kind::kNone;
  return object->Get("ObjectType").ToLong();
}

const MemberTable<HostRepository>& HostRepository::Members() {
  static const auto table = MemberTable<HostRepository>()
      .Get("LibraryVersion", [](HostRepository& r, Args&) { return Variant(r.libraryVersion_); })
      .Get("ConnectionsEnabled", [](HostRepository& r, Args&) { return Variant(r.connectionsEnabled_); })
      .Method("GetTreeSelectedObject", [](HostRepository& r, Args&) { return Variant(r.treeSelection_); })
      .Method("GetTreeSelectedItemType", [](HostRepository& r, Args&) { return Variant(KindOf(r.treeSelection_)); })
      .Method("GetContextObject", [](HostRepository& r, Args&) { return Variant(r.context_); })
      .Method("GetContextItemType", [](HostRepository& r, Args&) { return Variant(KindOf(r.context_)); })
      .Method("GetPackageByID", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 1);
        auto p = r.FindPackage(a[0].ToLong());
        if (!p) throw NotFound();
        return Variant(ObjectPtr(p));
      })
      .Method("GetElementByID", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 1);
        auto e = r.FindElement(a[0].ToLong());
        if (!e) throw NotFound();
        return Variant(ObjectPtr(e));
      })
      .Method("GetPackageByGuid", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 1);
        return Variant(ObjectPtr(r.FindPackage(a[0].ToString())));
      })
      .Method("GetElementByGuid", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 1);
        return Variant(ObjectPtr(r.FindElement(a[0].ToString())));
      })
      .Method("AddTab", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 2);
        if (!r.factory_) throw Error::Standard(automation::errors::kCannotCreateObject);
        ObjectPtr control = r.factory_(a[1].ToString());
        if (!control) throw Error::Standard(automation::errors::kCannotCreateObject);
        r.tabs_.push_back({a[0].ToString(), a[1].ToString(), control});
        return Variant(control);
      })
      .Method("ActivateTab", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 1);
        std::string caption = a[0].ToString();
        r.activated_.push_back(caption);
        for (const auto& tab : r.tabs_)
          if (tab.caption == caption) return Variant(true);
        return Variant(false);
      })
      .Method("ImportSearchDefinition", [](HostRepository& r, Args& a) {
        automation::RequireArgs(a, 1);
        r.searches_.push_back(a[0].ToString());
        return Variant(true);
      });
  return table;
}

Variant HostRepository::Invoke(std::string_view name, automation::InvokeKind invokeKind, Args& args) {
  calls_.emplace_back(name);
  auto failure = failNext_.find(std::string(name));
  if (failure != failNext_.end()) {
    Error error = failure->second;
    failNext_.erase(failure);
    throw error;
  }
  return Dispatchable<HostRepository>::Invoke(name, invokeKind, args);
}

void HostRepository::FailNext(std::string member, Error error) {
  failNext_.insert_or_assign(std::move(member), std::move(error));
}

bool HostRepository::CloseTab(const std::string& caption) {
  for (auto it = tabs_.begin(); it != tabs_.end(); ++it) {
    if (it->caption == caption) {
      tabs_.erase(it);
      return true;
    }
  }
  return false;
}

std::mt19937_64 HostRepository::SeededRandom() {
  // Runs that are to be compared (the same work through two hosts) make
  // the same GUIDs.
  if (const char* fixed = std::getenv("HALYARD_HOST_GUID_SEED"); fixed && *fixed)
    return std::mt19937_64(std::strtoull(fixed, nullptr, 10));
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  return std::mt19937_64(seed);
}

namespace {

// The text of a GUID as this repository makes them: braces, upper-case hex
// digits in groups of 8-4-4-4-12.
std::string GuidText(uint64_t high, uint64_t low) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return text;
}

// The 128 bits of a GUID written as GuidText writes one, in either case;
// none for other text, which no GUID made here can equal.
std::optional<std::pair<uint64_t, uint64_t>> GuidBits(std::string_view text) {
  static constexpr std::array<int8_t, 256> kHex = [] {
    std::array<int8_t, 256> hex{};
    for (auto& h : hex) h = -1;
    for (int c = 0; c < 10; ++c) hex['0' + c] = static_cast<int8_t>(c);
    for (int c = 0; c < 6; ++c) hex['A' + c] = hex['a' + c] = static_cast<int8_t>(10 + c);
    return hex;
  }();
  // Where the 32 digits stand, between the braces and the dashes.
  static constexpr std::array<uint8_t, 32> kDigitAt = {
      1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18,
      20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
  if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-' || text[37] != '}')
    return std::nullopt;
  uint64_t half[2] = {0, 0};
  for (size_t d = 0; d < kDigitAt.size(); ++d) {
    const int8_t value = kHex[static_cast<unsigned char>(text[kDigitAt[d]])];
    if (value < 0) return std::nullopt;
    half[d / 16] = half[d / 16] << 4 | static_cast<uint64_t>(value);
  }
  return std::make_pair(half[0], half[1]);
}

}  // namespace

size_t HostRepository::GuidHash::operator()(const std::pair<uint64_t, uint64_t>& bits) const {
  return std::hash<uint64_t>()(bits.first ^ (bits.second * 0x9E3779B97F4A7C15ull));
}

void HostRepository::NoteGuid(std::string_view guid) {
  if (auto bits = GuidBits(guid)) usedGuids_.insert(*bits);
}

std::string HostRepository::NewGuid() {
  if (!guidRandom_) guidRandom_ = SeededRandom();
  std::mt19937_64& random = *guidRandom_;
  for (;;) {
    uint64_t high = random(), low = random();
    high = (high & ~uint64_t{0xF000}) | 0x4000;  // version 4
    low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);  // variant 10xx
    if (usedGuids_.insert({high, low}).second) return GuidText(high, low);
  }
}

std::string HostRepository::GuidFor(const std::string& seed) {
  // FNV-1a, twice with different offsets, for 128 bits.
  auto hash = [](const std::string& text, uint64_t h) {
    for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
    return h;
  };
  for (std::string s = seed;; s += "'") {
    uint64_t high = hash(s, 0xCBF29CE484222325ull), low = hash(s, 0x84222325CBF29CE4ull);
    high = (high & ~uint64_t{0xF000}) | 0x5000;  // version 5: made from a name
    low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);
    if (usedGuids_.insert({high, low}).second) return GuidText(high, low);
  }
}

HostPackagePtr HostRepository::AddRootPackage(std::string name, std::string guid) {
  auto package = NewPackage(std::move(name), std::move(guid), 0);
  NoteGuid(package->guid);
  roots_.push_back(package);
  return package;
}

namespace {
// Ids stay below the largest int32_t so that the next one can always be
// numbered past them.
int32_t TakeId(int32_t id, int32_t& next, const char* what) {
  if (id == 0) id = next;
  if (id < 0 || id == std::numeric_limits<int32_t>::max())
    throw Error(automation::errors::kInvalidProcedureCall, std::string(what) + " ID " + std::to_string(id) +
                                                                " is out of range");
  next = std::max(next, id + 1);
  return id;
}
}  // namespace

HostPackagePtr HostRepository::NewPackage(std::string name, std::string guid, int32_t parentId, int32_t id) {
  auto package = std::make_shared<HostPackage>();
  package->repo_ = std::static_pointer_cast<HostRepository>(shared_from_this());
  package->id = TakeId(id, nextPackageId_, "package");
  package->name = std::move(name);
  package->guid = guid.empty() ? NewGuid() : std::move(guid);
  package->parentId = parentId;
  packagesById_[package->id] = package;
  return package;
}

HostElementPtr HostRepository::NewElement(std::string name, std::string type, std::string guid, int32_t packageId,
                                          int32_t id) {
  auto element = std::make_shared<HostElement>();
  element->repo_ = std::static_pointer_cast<HostRepository>(shared_from_this());
  element->id = TakeId(id, nextElementId_, "element");
  element->name = std::move(name);
  element->type = type.empty() ? "Class" : std::move(type);
  element->guid = guid.empty() ? NewGuid() : std::move(guid);
  element->packageId = packageId;
  elementsById_[element->id] = element;
  return element;
}

HostItemPtr HostRepository::NewItem(int32_t itemKind, std::string name, int32_t packageId, int32_t parentId,
                                    int32_t id, std::string guid) {
  auto item = std::make_shared<HostItem>();
  item->kind = itemKind;
  item->id = TakeId(id, nextItemId_, "item");
  item->name = std::move(name);
  item->guid = guid.empty() ? NewGuid() : std::move(guid);
  item->packageId = packageId;
  item->parentId = parentId;
  return item;
}

HostPackagePtr HostRepository::FindPackage(int32_t id) const {
  auto it = packagesById_.find(id);
  return it == packagesById_.end() ? nullptr : it->second;
}

HostPackagePtr HostRepository::FindPackage(const std::string& guid) const {
  for (const auto& [id, package] : packagesById_)
    if (automation::EqualsNoCase(package->guid, guid)) return package;
  return nullptr;
}

HostElementPtr HostRepository::FindElement(int32_t id) const {
  auto it = elementsById_.find(id);
  return it == elementsById_.end() ? nullptr : it->second;
}

HostElementPtr HostRepository::FindElement(const std::string& guid) const {
  for (const auto& [id, element] : elementsById_)
    if (automation::EqualsNoCase(element->guid, guid)) return element;
  return nullptr;
}

ObjectPtr HostRepository::FindAnyByGuid(const std::string& guid) const {
  if (auto p = FindPackage(guid)) return p;
  if (auto e = FindElement(guid)) return e;
  for (const auto& [id, package] : packagesById_)
    for (const auto& item : package->items)
      if (automation::EqualsNoCase(item->guid, guid)) return item;
  for (const auto& [id, element] : elementsById_)
    for (const auto& item : element->items)
      if (automation::EqualsNoCase(item->guid, guid)) return item;
  return nullptr;
}

// --- Repository file --------------------------------------------------------

namespace {

std::string GuidOf(const ObjectPtr& object) {
  if (auto p = std::dynamic_pointer_cast<HostPackage>(object)) return p->guid;
  if (auto e = std::dynamic_pointer_cast<HostElement>(object)) return e->guid;
  if (auto i = std::dynamic_pointer_cast<HostItem>(object)) return i->guid;
  return {};
}

// Reads the file's ids in a first pass, so that objects without one are
// numbered past the largest given and never collide.
struct IdPlan {
  int32_t maxPackage = 0, maxElement = 0, maxItem = 0;
  // The file's GUIDs (text of the document), so that none made up while
  // loading repeats a later one.
  std::vector<std::string_view> guids;
  // Packages, elements and items; whether any has no GUID, which the loader
  // then makes from its place in the file.
  size_t objects = 0;
  bool guidsToMake = false;

  void Walk(const pugi::xml_node& root) {
    automation::WalkTree(root, [&](const pugi::xml_node& child, int) {
      std::string_view tag = child.name();
      if (tag == "Package") Take(kPackage, maxPackage, child);
      else if (tag == "Element") Take(kElement, maxElement, child);
      else if (tag == "Item") Take(kItem, maxItem, child);
      else return false;
      ++objects;
      std::string_view guid = child.attribute("GUID").value();
      if (guid.empty()) guidsToMake = true;
      else guids.push_back(guid);
      return true;
    });
    RefuseRepeatedIds();
  }

 private:
  enum Kind : uint8_t { kPackage, kElement, kItem };
  static constexpr const char* kWhat[] = {"package", "element", "item"};
  struct Given {
    pugi::xml_attribute text;
    int32_t id;
    Kind kind;
  };
  // The ids given, in file order; whether one repeats is looked at once
  // they are all read.
  std::vector<Given> given_;

  void Take(Kind kind, int32_t& max, const pugi::xml_node& node) {
    auto attr = node.attribute("ID");
    if (!attr) return;
    int32_t id = attr.as_int();  // saturates past the int32_t range
    const char* what = kWhat[kind];
    if (id <= 0 || id == std::numeric_limits<int32_t>::max()) {
      RefuseRepeatedIds();  // one before this one is the first fault
      if (id <= 0)
        throw Error(automation::errors::kInvalidProcedureCall, std::string("Invalid ") + what + " ID " + attr.value());
      throw Error(automation::errors::kInvalidProcedureCall,
                  std::string("Repository file: ") + what + " ID " + attr.value() + " is out of range");
    }
    given_.push_back({attr, id, kind});
    max = std::max(max, id);
  }

  // Refuses the first id, in file order, that one of its kind had before.
  // A sort tells whether any repeats; only then is the file order walked.
  void RefuseRepeatedIds() const {
    // An id's kind and number in one key.
    auto keyOf = [](const Given& g) { return uint64_t{g.kind} << 32 | static_cast<uint32_t>(g.id); };
    std::vector<uint64_t> keys;
    keys.reserve(given_.size());
    for (const Given& g : given_) keys.push_back(keyOf(g));
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) == keys.end()) return;
    std::set<uint64_t> seen;
    for (const Given& g : given_)
      if (!seen.insert(keyOf(g)).second)
        throw Error(automation::errors::kInvalidProcedureCall,
                    std::string("Duplicate ") + kWhat[g.kind] + " ID " + g.text.value());
  }
};

// An element's data strings are few; a large Index would only allocate.
constexpr unsigned kMaxDataIndex = 1024;

size_t DataIndex(const pugi::xml_node& data) {
  auto attr = data.attribute("Index");
  if (!attr) return 0;
  std::string_view text = attr.value();
  unsigned index = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (ec != std::errc() || end != text.data() + text.size() || index > kMaxDataIndex)
    throw Error(automation::errors::kInvalidProcedureCall, "Repository file: Data Index " + std::string(text) +
                                                               " is out of range (0 to " +
                                                               std::to_string(kMaxDataIndex) + ")");
  return index;
}

bool IsElement(const pugi::xml_node& node) { return node.type() == pugi::node_element; }

using Properties = std::vector<std::pair<std::string, std::string>>;

// The attributes of `node` named in `names`, in their order, each the first
// of its name (as xml_node::attribute finds it); with `others`, every other
// attribute goes there in file order. One pass over the node's attributes.
template <size_t N>
std::array<pugi::xml_attribute, N> ReadAttributes(const pugi::xml_node& node,
                                                  const std::array<std::string_view, N>& names,
                                                  Properties* others = nullptr) {
  std::array<pugi::xml_attribute, N> found;
  for (pugi::xml_attribute a : node.attributes()) {
    std::string_view name = a.name();
    auto known = std::find(names.begin(), names.end(), name);
    if (known == names.end()) {
      if (others) others->emplace_back(name, a.value());
    } else if (pugi::xml_attribute& slot = found[static_cast<size_t>(known - names.begin())]; !slot) {
      slot = a;
    }
  }
  return found;
}

// XmlOut: the repository file written as it is walked, in the layout of
// pugixml's indented output (two spaces, " />" for an empty element, text
// of an element on its line), so a large model needs no DOM of its own to
// be saved.
class XmlOut {
 public:
  explicit XmlOut(std::string& out) : out_(out) { out_ += "<?xml version=\"1.0\"?>\n"; }

  void Open(const char* name) {
    RefuseDeeperThanAFileMayNest(open_.size() + 1);
    BeginChild();
    out_ += '<';
    out_ += name;
    open_.push_back(name);
    tagOpen_ = true;
  }
  void Attribute(const char* name, const std::string& value) { Attribute(name, value.c_str()); }
  void Attribute(const char* name, const char* value) {
    out_ += ' ';
    // An attribute without a name is written as pugixml writes one.
    out_ += *name ? name : ":anonymous";
    out_ += "=\"";
    Escaped(value, true);
    out_ += '"';
  }
  void Attribute(const char* name, long long value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
    *end = 0;
    Attribute(name, digits);
  }
  // The open element's text, its only content.
  void TextElementHere(const std::string& text) {
    out_ += '>';
    tagOpen_ = false;
    Escaped(text.c_str(), false);
    textOnly_ = true;
  }
  void Close() {
    const char* name = open_.back();
    open_.pop_back();
    if (tagOpen_) {
      out_ += " />";
      tagOpen_ = false;
      return;
    }
    if (!textOnly_) {
      out_ += '\n';
      Indent();
    }
    textOnly_ = false;
    out_ += "</";
    out_ += name;
    out_ += '>';
  }
  // A child element holding only `text`.
  void TextElement(const char* name, const std::string& text) {
    Open(name);
    TextElementHere(text);
    Close();
  }
  void Comment(const std::string& text) {
    BeginChild();
    out_ += "<!--";
    // "--" may not stand in a comment, nor "-" at its end.
    for (const char* s = text.c_str(); *s; ++s) {
      out_ += *s;
      if (*s == '-' && (s[1] == '-' || s[1] == 0)) out_ += ' ';
    }
    out_ += "-->";
  }
  // A copy of `node` with everything below it, as a child.
  void Subtree(const pugi::xml_node& node) {
    RefuseDeeperThanAFileMayNest(open_.size() + 1);
    if (!automation::NestedWithin(node, HostRepository::kMaxFileDepth - static_cast<int>(open_.size()) - 1, IsElement))
      RefuseDeeperThanAFileMayNest(HostRepository::kMaxFileDepth + 1);
    if (tagOpen_) {
      out_ += '>';
      tagOpen_ = false;
    }
    if (!open_.empty() || wroteTop_) out_ += '\n';
    wroteTop_ = true;
    struct Append : pugi::xml_writer {
      std::string& to;
      explicit Append(std::string& s) : to(s) {}
      void write(const void* data, size_t size) override { to.append(static_cast<const char*>(data), size); }
    } append(out_);
    // pugixml indents the subtree itself and ends it with a line break,
    // which the next child or closing tag brings anyway.
    node.print(append, "  ", pugi::format_default, pugi::encoding_utf8, static_cast<unsigned>(open_.size()));
    if (!out_.empty() && out_.back() == '\n') out_.pop_back();
  }
  void Finish() { out_ += '\n'; }

 private:
  // A model can grow deeper than a file may nest (an import adding
  // namespaces below deep packages); written out, it could not be read
  // again, so it is not written.
  static void RefuseDeeperThanAFileMayNest(size_t depth) {
    if (depth > static_cast<size_t>(HostRepository::kMaxFileDepth))
      throw Error(automation::errors::kInvalidProcedureCall,
                  "The repository holds elements nested more than " + std::to_string(HostRepository::kMaxFileDepth) +
                      " levels deep; its file could not be read again, so nothing was saved");
  }
  void BeginChild() {
    if (tagOpen_) {
      out_ += '>';
      tagOpen_ = false;
    }
    if (!open_.empty() || wroteTop_) out_ += '\n';
    wroteTop_ = true;
    Indent();
  }
  void Indent() { out_.append(2 * open_.size(), ' '); }
  // As pugixml escapes: in attributes &, <, " and every control
  // character; in text &, <, > and the control characters but tab and
  // line breaks. A string ends at its first NUL, as a C string does.
  static constexpr uint8_t kInText = 1, kInAttribute = 2;
  static const std::array<uint8_t, 256>& Special() {
    static const std::array<uint8_t, 256> table = [] {
      std::array<uint8_t, 256> t{};
      for (int c = 0; c < 32; ++c) t[c] = kInText | kInAttribute;
      for (unsigned char c : {'\t', '\r', '\n'}) t[c] = kInAttribute;
      t['&'] = t['<'] = kInText | kInAttribute;
      t['>'] = kInText;
      t['"'] = kInAttribute;
      return t;
    }();
    return table;
  }
  void Escaped(const char* s, bool attribute) {
    const std::array<uint8_t, 256>& special = Special();
    const uint8_t where = attribute ? kInAttribute : kInText;
    for (;;) {
      const char* run = s;
      while (!(special[static_cast<unsigned char>(*s)] & where)) ++s;
      out_.append(run, static_cast<size_t>(s - run));
      const unsigned char c = static_cast<unsigned char>(*s);
      if (c == 0) return;
      ++s;
      if (c == '&') out_ += "&amp;";
      else if (c == '<') out_ += "&lt;";
      else if (c == '>') out_ += "&gt;";
      else if (c == '"') out_ += "&quot;";
      else {
        const char reference[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
        out_.append(reference, sizeof reference);
      }
    }
  }

  std::string& out_;
  std::vector<const char*> open_;
  bool tagOpen_ = false;
  bool wroteTop_ = false;
  bool textOnly_ = false;
};

// What elements and items both carry: the identity first among the
// attributes, the other properties and the notes last.
template <class T>
void WriteIdentity(XmlOut& out, const T& object) {
  out.Attribute("Name", object.name);
  out.Attribute("ID", object.id);
  out.Attribute("GUID", object.guid);
}
template <class T>
void WritePropertiesAndNotes(XmlOut& out, const T& object) {
  for (const auto& [k, v] : object.properties) out.Attribute(k.c_str(), v);
  if (!object.notes.empty()) out.TextElement("Notes", object.notes);
}

void WriteItem(XmlOut& out, const HostItem& item) {
  out.Open("Item");
  out.Attribute("Kind", item.kind);
  WriteIdentity(out, item);
  if (!item.type.empty()) out.Attribute("Type", item.type);
  WritePropertiesAndNotes(out, item);
  for (const auto& p : item.parameters) {
    out.Open("Param");
    out.Attribute("Name", p.name);
    out.Attribute("Type", p.type);
    out.Close();
  }
  out.Close();
}

// The children of one owner of one kind, each written once: a child the
// file gave is found at the place it was loaded to (checked against the
// object, falling back to an index by identity built on first need).
template <class T>
class Children {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  explicit Children(const std::vector<std::shared_ptr<T>>& list) : list_(list), done_(list.size()) {}
  size_t Find(const FileChild& child) {
    if (child.index < list_.size() && list_[child.index].get() == child.object) return child.index;
    if (byObject_.empty())
      for (size_t i = 0; i < list_.size(); ++i) byObject_.emplace(list_[i].get(), i);
    auto it = byObject_.find(child.object);
    return it == byObject_.end() ? npos : it->second;
  }
  // The child at `place` the first time it is asked for, else null.
  const T* Take(size_t place) {
    if (place >= list_.size() || done_[place] || !list_[place]) return nullptr;
    done_[place] = 1;
    return list_[place].get();
  }
  size_t Size() const { return list_.size(); }

 private:
  const std::vector<std::shared_ptr<T>>& list_;
  std::vector<char> done_;
  std::unordered_map<const void*, size_t> byObject_;
};

FileChild MakeChild(FileChild::Kind kind, const void* object = nullptr, size_t index = 0, std::string comment = {}) {
  FileChild child;
  child.kind = kind;
  child.object = object;
  // Ids, and so the places in a list, are 32-bit; a Data index is at most
  // kMaxDataIndex.
  child.index = static_cast<uint32_t>(index);
  if (kind == FileChild::Kind::Comment) child.commentText = std::make_shared<const std::string>(std::move(comment));
  return child;
}

}  // namespace

const std::string& FileChild::Comment() const {
  static const std::string kNone;
  return commentText ? *commentText : kNone;
}

namespace {

// Writes each child once: first in the order the file gave, then those added
// since in the default order.
void WriteElement(XmlOut& out, const HostElement& element) {
  out.Open("Element");
  WriteIdentity(out, element);
  out.Attribute("Type", element.type);
  if (!element.codeFile.empty()) out.Attribute("CodeFile", element.codeFile);
  WritePropertiesAndNotes(out, element);
  std::vector<char> dataDone(element.dataStrings.size());
  auto writeData = [&](size_t i) {
    if (i >= element.dataStrings.size() || element.dataStrings[i].empty() || dataDone[i]) return;
    dataDone[i] = 1;
    out.Open("Data");
    out.Attribute("Index", static_cast<long long>(i));
    out.TextElementHere(element.dataStrings[i]);
    out.Close();
  };
  Children items(element.items);
  auto writeItem = [&](size_t place) {
    if (const HostItem* item = items.Take(place)) WriteItem(out, *item);
  };
  for (const auto& child : element.fileOrder) {
    if (child.kind == FileChild::Kind::Data) writeData(child.index);
    else if (child.kind == FileChild::Kind::Item) writeItem(items.Find(child));
    else if (child.kind == FileChild::Kind::Comment) out.Comment(child.Comment());
  }
  for (size_t i = 0; i < element.dataStrings.size(); ++i) writeData(i);
  for (size_t i = 0; i < items.Size(); ++i) writeItem(i);
  out.Close();
}

// One package being written: its own start tag and children first, then
// each sub-package in turn, as Next hands them out.
class PackageWrite {
 public:
  PackageWrite(XmlOut& out, const HostPackage& package)
      : out_(out), package_(package), packages_(package.packages), elements_(package.elements), items_(package.items) {
    out_.Open("Package");
    out_.Attribute("Name", package.name);
    out_.Attribute("ID", package.id);
    out_.Attribute("GUID", package.guid);
    out_.Attribute("Linked", package.linked ? "true" : "false");
  }

  // Writes the package's children up to the next sub-package to write, in
  // the order the file gave and then those added since in the default
  // order, and answers that sub-package; null once all is written.
  const HostPackage* Next() {
    while (nextInFile_ < package_.fileOrder.size()) {
      const FileChild& child = package_.fileOrder[nextInFile_++];
      switch (child.kind) {
        case FileChild::Kind::CodeModel: WriteContents(); break;
        case FileChild::Kind::Package:
          if (const HostPackage* sub = packages_.Take(packages_.Find(child))) return sub;
          break;
        case FileChild::Kind::Element: WriteElementAt(elements_.Find(child)); break;
        case FileChild::Kind::Item: WriteItemAt(items_.Find(child)); break;
        case FileChild::Kind::Comment: out_.Comment(child.Comment()); break;
        case FileChild::Kind::Data: break;
      }
    }
    if (!restStarted_) {
      restStarted_ = true;
      WriteContents();
      for (size_t i = 0; i < elements_.Size(); ++i) WriteElementAt(i);
      for (size_t i = 0; i < items_.Size(); ++i) WriteItemAt(i);
    }
    while (nextPackage_ < packages_.Size())
      if (const HostPackage* sub = packages_.Take(nextPackage_++)) return sub;
    return nullptr;
  }

 private:
  void WriteContents() {
    if (!package_.contents || contentsDone_) return;
    contentsDone_ = true;
    pugi::xml_document contents;
    if (contents.load_string(package_.contents->c_str()) && contents.document_element())
      out_.Subtree(contents.document_element());
  }
  void WriteElementAt(size_t place) {
    if (const HostElement* element = elements_.Take(place)) WriteElement(out_, *element);
  }
  void WriteItemAt(size_t place) {
    if (const HostItem* item = items_.Take(place)) WriteItem(out_, *item);
  }

  XmlOut& out_;
  const HostPackage& package_;
  Children<HostPackage> packages_;
  Children<HostElement> elements_;
  Children<HostItem> items_;
  bool contentsDone_ = false;
  bool restStarted_ = false;
  size_t nextInFile_ = 0;
  size_t nextPackage_ = 0;
};

// Writes the package and everything below it, each sub-package where the
// file had it; the packages open at once are kept in a list, not on the
// stack, however deep the tree.
void WritePackage(XmlOut& out, const HostPackage& package) {
  std::vector<std::unique_ptr<PackageWrite>> open;
  open.push_back(std::make_unique<PackageWrite>(out, package));
  while (!open.empty()) {
    if (const HostPackage* sub = open.back()->Next()) {
      open.push_back(std::make_unique<PackageWrite>(out, *sub));
    } else {
      open.pop_back();
      out.Close();
    }
  }
}


// Comments inside a package's CodeModel stay out of its contents: the
// contents are a Model document, which holds none.
void RemoveComments(pugi::xml_node node) {
  std::vector<pugi::xml_node> comments;
  automation::WalkTree(node, [&](const pugi::xml_node& child, int) {
    if (child.type() != pugi::node_comment) return true;
    comments.push_back(child);
    return false;
  });
  for (auto& comment : comments) comment.parent().remove_child(comment);
}

}  // namespace

std::shared_ptr<HostRepository> HostRepository::Parse(std::string xmlText) {
  pugi::xml_document doc;
  // The file says how it is encoded (byte-order mark, declaration); what
  // claims UTF-8 must be UTF-8, or names read from it would be written back
  // as bytes no reader can take.
  // Parsed in place: a large model's file would otherwise be held twice.
  const bool validUtf8 = platform::IsUtf8(xmlText);
  const bool characterReferences = xmlText.find("&#") != std::string::npos;
  // As its first line ends (in UTF-16 a NUL stands between CR and LF).
  const size_t firstLineEnd = xmlText.find('\n');
  const bool crlf = firstLineEnd != std::string::npos && firstLineEnd > 0 &&
                    (xmlText[firstLineEnd - 1] == '\r' ||
                     (firstLineEnd > 1 && xmlText[firstLineEnd - 1] == '\0' && xmlText[firstLineEnd - 2] == '\r'));
  pugi::xml_parse_result parsed = doc.load_buffer_inplace(xmlText.data(), xmlText.size(),
                                                          pugi::parse_default | pugi::parse_comments, pugi::encoding_auto);
  if (!parsed)
    throw Error(automation::errors::kInvalidProcedureCall,
                std::string("Repository file does not parse: ") + parsed.description() + " at offset " +
                    std::to_string(parsed.offset));
  if (parsed.encoding == pugi::encoding_utf8 && !validUtf8)
    throw Error(automation::errors::kInvalidProcedureCall,
                "Repository file is not valid UTF-8; a file in another encoding must say so in its XML "
                "declaration (encoding=\"ISO-8859-1\", for example)");
  // A reference to a number far past any character would be
  // saved as bytes that no reader, this one included, takes back.
  if (characterReferences) {
    bool decodable = true;
    automation::WalkTree(doc.root(), [&](const pugi::xml_node& node, int) {
      decodable = decodable && platform::IsUtf8(node.value());
      for (auto a : node.attributes()) decodable = decodable && platform::IsUtf8(a.value());
      return decodable;
    });
    if (!decodable)
      throw Error(automation::errors::kInvalidProcedureCall,
                  "Repository file: a character reference (&#...;) names no character");
  }
  auto root = doc.child("Repository");
  if (!root) throw Error(automation::errors::kInvalidProcedureCall, "Repository file has no Repository element");
  // Packages nest as deep as the file says; the limit keeps what is built
  // from them (and written back) within what a real model comes near.
  if (!automation::NestedWithin(doc.root(), HostRepository::kMaxFileDepth, IsElement))
    throw Error(automation::errors::kInvalidProcedureCall, "Repository file: elements are nested more than " +
                                                               std::to_string(HostRepository::kMaxFileDepth) +
                                                               " levels deep");

  IdPlan plan;
  plan.Walk(root);
  auto repo = Create();
  repo->crlf_ = crlf;
  repo->libraryVersion_ = root.attribute("LibraryVersion").as_int(793);
  repo->connectionsEnabled_ = root.attribute("ConnectionsEnabled").as_bool(true);

  // Ids given in the file are kept; the others are numbered past them.
  repo->nextPackageId_ = plan.maxPackage + 1;
  repo->nextElementId_ = plan.maxElement + 1;
  repo->nextItemId_ = plan.maxItem + 1;
  repo->usedGuids_.reserve(plan.objects);
  for (std::string_view guid : plan.guids) repo->NoteGuid(guid);
  // Objects without a GUID get one made from their place in the file.
  auto guidOf = [&](const pugi::xml_attribute& given, const std::string& place) {
    std::string guid = given.value();
    return guid.empty() ? repo->GuidFor(place) : guid;
  };
  // The place of a child: its tag, name and, after the first, its number
  // among same-named siblings. Children are placed once each, in file
  // order, so a count per place so far gives that number. Places are only
  // made when some object needs a GUID made from its own (an empty place
  // stands for it otherwise).
  std::unordered_map<std::string, int> placed;
  auto placeOf = [&placed, &plan](const pugi::xml_node& node, const std::string& parentPlace) {
    std::string place;
    if (!plan.guidsToMake) return place;
    place.append(parentPlace).append("/").append(node.name()).append(node.attribute("Kind").value());
    place.append(":").append(node.attribute("Name").value());
    if (int same = placed[place]++) place.append("~").append(std::to_string(same));
    return place;
  };
  // What an item and an element read of their attributes; the others are
  // their properties.
  static constexpr std::array<std::string_view, 5> kItemAttributes{"Kind", "Name", "ID", "GUID", "Type"};
  static constexpr std::array<std::string_view, 5> kElementAttributes{"Name", "ID", "GUID", "Type", "CodeFile"};
  auto readItem = [&](const pugi::xml_node& node, int32_t packageId, int32_t parentId, const std::string& parentPlace) {
    Properties properties;
    auto [kind, name, id, guid, type] = ReadAttributes(node, kItemAttributes, &properties);
    if (!kind) throw Error(automation::errors::kInvalidProcedureCall, "Repository file: Item without Kind");
    auto item = repo->NewItem(kind.as_int(), name.value(), packageId, parentId, id.as_int(0),
                              guidOf(guid, placeOf(node, parentPlace)));
    item->type = type.value();
    item->properties = std::move(properties);
    item->notes = node.child("Notes").text().get();
    for (auto param : node.children("Param"))
      item->parameters.push_back({param.attribute("Name").value(), param.attribute("Type").value()});
    return item;
  };
  auto readElement = [&](const pugi::xml_node& node, HostPackage& package, const std::string& place) {
    std::string elementPlace = placeOf(node, place);
    Properties properties;
    auto [name, id, guid, type, codeFile] = ReadAttributes(node, kElementAttributes, &properties);
    auto element =
        repo->NewElement(name.value(), type.value(), guidOf(guid, elementPlace), package.id, id.as_int(0));
    element->codeFile = codeFile.value();
    element->properties = std::move(properties);
    element->notes = node.child("Notes").text().get();
    package.elements.push_back(element);
    package.fileOrder.push_back(MakeChild(FileChild::Kind::Element, element.get(), package.elements.size() - 1));
    for (auto part : node.children()) {
      std::string_view partTag = part.name();
      if (part.type() == pugi::node_comment) {
        element->fileOrder.push_back(MakeChild(FileChild::Kind::Comment, nullptr, 0, part.value()));
      } else if (partTag == "Data") {
        size_t index = DataIndex(part);
        element->Data(index, part.text().get());
        element->fileOrder.push_back(MakeChild(FileChild::Kind::Data, nullptr, index));
      } else if (partTag == "Item") {
        element->items.push_back(readItem(part, package.id, element->id, elementPlace));
        element->fileOrder.push_back(
            MakeChild(FileChild::Kind::Item, element->items.back().get(), element->items.size() - 1));
      }
    }
  };
  // Packages in file order, each made before what follows it in the file, so
  // numbering stays as a reader going down the file gives it. The package
  // (and its place) at each level of the walk holds the nodes one deeper.
  std::vector<HostPackage*> packageAt{nullptr};
  std::vector<std::string> placeAt{""};
  automation::WalkTree(root, [&](const pugi::xml_node& node, int depth) {
    using Kind = FileChild::Kind;
    HostPackage* parent = packageAt[static_cast<size_t>(depth) - 1];
    const std::string& parentPlace = placeAt[static_cast<size_t>(depth) - 1];
    std::string_view tag = node.name();
    if (tag == "Package") {
      static constexpr std::array<std::string_view, 4> kPackageAttributes{"Name", "ID", "GUID", "Linked"};
      auto [name, id, guid, linked] = ReadAttributes(node, kPackageAttributes);
      std::string place = placeOf(node, parentPlace);
      auto package = repo->NewPackage(name.value(), guidOf(guid, place), parent ? parent->id : 0, id.as_int(0));
      package->linked = linked.as_bool(false);
      auto& siblings = parent ? parent->packages : repo->roots_;
      auto& order = parent ? parent->fileOrder : repo->rootOrder_;
      siblings.push_back(package);
      order.push_back(MakeChild(Kind::Package, package.get(), siblings.size() - 1));
      packageAt.resize(static_cast<size_t>(depth) + 1);
      placeAt.resize(static_cast<size_t>(depth) + 1);
      packageAt.back() = package.get();
      placeAt.back() = std::move(place);
      return true;
    }
    if (node.type() == pugi::node_comment) {
      (parent ? parent->fileOrder : repo->rootOrder_).push_back(MakeChild(Kind::Comment, nullptr, 0, node.value()));
    } else if (!parent) {
      // Only packages and comments belong at the top.
    } else if (tag == "CodeModel") {
      RemoveComments(node);
      parent->contents = Serialize(node);
      parent->fileOrder.push_back(MakeChild(Kind::CodeModel));
    } else if (tag == "Element") {
      readElement(node, *parent, parentPlace);
    } else if (tag == "Item") {
      parent->items.push_back(readItem(node, parent->id, 0, parentPlace));
      parent->fileOrder.push_back(MakeChild(Kind::Item, parent->items.back().get(), parent->items.size() - 1));
    }
    return false;
  });
  bool beforeRoot = true;
  for (auto node : doc.children()) {
    if (node == root) beforeRoot = false;
    else if (node.type() == pugi::node_comment)
      (beforeRoot ? repo->leadingComments_ : repo->trailingComments_).push_back(node.value());
  }

  auto resolve = [&](const char* attribute) -> ObjectPtr {
    std::string guid = root.attribute(attribute).value();
    if (guid.empty()) return nullptr;
    ObjectPtr found = repo->FindAnyByGuid(guid);
    if (!found)
      throw Error(automation::errors::kInvalidProcedureCall,
                  std::string("Repository file: ") + attribute + " names no object: " + guid);
    return found;
  };
  repo->treeSelection_ = resolve("TreeSelection");
  repo->context_ = resolve("Context");
  return repo;
}

std::shared_ptr<HostRepository> HostRepository::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw Error(automation::errors::kFileNotFound, "File not found: " + path);
  // Read at its size in one go: a large model's file is megabytes.
  std::string text(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.gcount() != static_cast<std::streamsize>(text.size()))
    throw Error(automation::errors::kFileNotFound, "The file could not be read whole: " + path);
  return Parse(std::move(text));
}

std::string HostRepository::ToXml() const {
  std::string text;
  XmlOut out(text);
  for (const auto& comment : leadingComments_) out.Comment(comment);
  out.Open("Repository");
  out.Attribute("LibraryVersion", libraryVersion_);
  out.Attribute("ConnectionsEnabled", connectionsEnabled_ ? "true" : "false");
  if (std::string g = GuidOf(treeSelection_); !g.empty()) out.Attribute("TreeSelection", g);
  if (std::string g = GuidOf(context_); !g.empty()) out.Attribute("Context", g);
  Children roots(roots_);
  auto writeRoot = [&](size_t place) {
    if (const HostPackage* package = roots.Take(place)) WritePackage(out, *package);
  };
  for (const auto& child : rootOrder_) {
    if (child.kind == FileChild::Kind::Comment) out.Comment(child.Comment());
    else if (child.kind == FileChild::Kind::Package) writeRoot(roots.Find(child));
  }
  for (size_t i = 0; i < roots.Size(); ++i) writeRoot(i);
  out.Close();
  for (const auto& comment : trailingComments_) out.Comment(comment);
  out.Finish();
  if (!crlf_) return text;
  // A line end already CR LF (text that holds one) stays as it is.
  std::string lines;
  lines.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
    lines += text[i];
  }
  return lines;
}

void HostRepository::Save(const std::string& path) const {
  namespace fs = std::filesystem;
  std::string text = ToXml();
  fs::path target(path);
  fs::path temp = target;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(automation::errors::kPathFileAccess, "Cannot write " + temp.string());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw Error(automation::errors::kPathFileAccess, "Cannot write " + temp.string());
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw Error(automation::errors::kPathFileAccess, "Cannot replace " + path + ": " + ec.message());
  }
}

}  // namespace standins::host
