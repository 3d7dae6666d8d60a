/*
 * Parses, searches and edits the Model documents and the package tree that a merge works on. Types
 * are addressed by element paths such as "@Shop#Order": the package side takes them apart with
 * SplitPath, while the document side compares them with GetElementPath of its nodes. PathIndex and
 * ElementIndex answer such lookups from maps filled in one walk, and must be told of changes made
 * afterwards. Edits gather in one document, which MaterialisedContents fills and StoreContents
 * writes back to the package.
 */
#include "hostside/ModelDocument.h"

#include <functional>
#include <sstream>
#include <stdexcept>

#include "automation/TreeWalk.h"
#include "compare/HelperFuncs.h"

namespace halyard::hostside {

using standins::host::HostElementPtr;
using standins::host::HostPackage;

bool IsTypeTag(const std::string& tag) { return tag == "Class" || tag == "Enum" || tag == "Struct" || tag == "Module"; }

std::unique_ptr<pugi::xml_document> ParseModel(const std::string& text, const std::string& what) {
  auto doc = std::make_unique<pugi::xml_document>();
  auto result = doc->load_string(text.c_str());
  if (!result) throw std::runtime_error(what + " is not a Model document: " + result.description());
  return doc;
}

pugi::xml_node FindByPath(pugi::xml_node root, const std::string& path) {
  pugi::xml_node found;
  automation::WalkTree(root, [&](pugi::xml_node node, int) {
    // The result tells WalkTree whether to go below the node. Unnamed elements return false, so
    // nothing beneath them is found; once a match is set, later nodes are turned away at the first
    // test.
    if (found || node.type() != pugi::node_element || !node.attribute("Name")) return false;
    if (GetElementPath(node) == path) found = node;
    return !found;
  });
  return found;
}

namespace {

// The walk of FindByPath: named elements below `node`, in document order,
// each with its path; with `self`, `node` first.
void ForEachNamed(pugi::xml_node node, bool self, const std::function<void(pugi::xml_node, const std::string&)>& f) {
  if (self) f(node, GetElementPath(node));
  automation::WalkTree(node, [&](pugi::xml_node child, int) {
    if (child.type() != pugi::node_element || !child.attribute("Name")) return false;
    f(child, GetElementPath(child));
    return true;
  });
}

}  // namespace

PathIndex::PathIndex(pugi::xml_node root) : root_(root) {
  // emplace keeps the first node of a path and the walk is in document order, so a duplicate path
  // resolves to the node FindByPath would give.
  ForEachNamed(root, false, [&](pugi::xml_node n, const std::string& path) { nodes_.emplace(path, n); });
}

pugi::xml_node PathIndex::Find(const std::string& path) const {
  // A path is never in both containers, and once in uncertain_ it stays there: its lookups walk
  // the document from then on.
  if (uncertain_.count(path)) return FindByPath(root_, path);
  auto it = nodes_.find(path);
  return it == nodes_.end() ? pugi::xml_node() : it->second;
}

void PathIndex::Appended(pugi::xml_node node) {
  ForEachNamed(node, true, [&](pugi::xml_node n, const std::string& path) {
    if (uncertain_.count(path)) return;
    auto [it, added] = nodes_.emplace(path, n);
    if (added) return;
    // Held elsewhere too: which comes first is left to the long way.
    nodes_.erase(it);
    uncertain_.insert(path);
  });
}

void PathIndex::Replacing(pugi::xml_node old, pugi::xml_node copy) {
  // A path that led into `old` now leads to the first of its nodes in
  // `copy`, which stands where `old` stood; a path that leads elsewhere as
  // well, or no longer into the copy, may now be first elsewhere.
  std::unordered_set<std::string> freed, taken;
  // Both nodes must still be in the tree, since their paths depend on their parents. Only paths
  // recorded for a node inside `old` are freed; one that an outside node holds keeps its entry.
  ForEachNamed(old, true, [&](pugi::xml_node n, const std::string& path) {
    auto it = nodes_.find(path);
    if (it != nodes_.end() && it->second == n) {
      nodes_.erase(it);
      freed.insert(path);
    }
  });
  ForEachNamed(copy, true, [&](pugi::xml_node n, const std::string& path) {
    if (taken.count(path) || uncertain_.count(path)) return;
    auto it = nodes_.find(path);
    // Doubtful paths were skipped above, so a path with no entry belongs to no other node, and the
    // copy's first node can take it.
    if (freed.count(path) || it == nodes_.end()) {
      nodes_[path] = n;
      taken.insert(path);
    } else {
      nodes_.erase(it);
      uncertain_.insert(path);
    }
  });
  // If Order with a nested Line gives way to Order with Note, Line's path was freed but not taken.
  // A later Order may still hold a Line, so that path has to be searched for.
  for (const auto& path : freed)
    if (!taken.count(path)) uncertain_.insert(path);
}

std::vector<pugi::xml_node> TypeNodes(pugi::xml_node root) {
  std::vector<pugi::xml_node> out;
  automation::WalkTree(root, [&](pugi::xml_node node, int) {
    if (node.type() != pugi::node_element) return false;
    if (IsTypeTag(node.name())) out.push_back(node);
    // Only namespaces and types are entered; members are passed over with whatever they hold.
    return std::string(node.name()) == "Namespace" || IsTypeTag(node.name());
  });
  return out;
}

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  std::string current;
  char marker = 0;
  auto flush = [&] {
    if (marker == '@') parts.namespaces.push_back(current);
    else if (marker == '#') parts.types.push_back(current);
    current.clear();
  };
  // For "@A#C$Field", '#' stores A as a namespace, then '$' stores C as a type and ends the loop,
  // so Field is never collected. Text before the first marker is dropped, as marker is still 0.
  for (char c : path) {
    if (c == '@' || c == '#' || c == '$' || c == '%') {
      flush();
      marker = c;
      if (c == '$' || c == '%') break;
    } else {
      current += c;
    }
  }
  // The last part has no marker after it, so it is stored here; after the break there is nothing
  // left to store.
  if (marker == '@' || marker == '#') flush();
  return parts;
}

pugi::xml_node MaterialisedContents(HostPackage& package, pugi::xml_document& doc) {
  // A filled `doc` is returned as it is, which keeps the edits of earlier steps. One that stays
  // empty tells RunMerge that there is nothing to store.
  if (!doc.first_child()) {
    auto parsed = ParseModel(package.ExportText(), "the package " + package.name);
    doc.reset(*parsed);
  }
  return doc.document_element();
}

void StoreContents(HostPackage& package, const pugi::xml_document& doc) {
  std::ostringstream text;
  doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
  package.Contents(text.str());
}

pugi::xml_node EnsureNamespaces(pugi::xml_node root, const std::vector<std::string>& namespaces, PathIndex* index) {
  pugi::xml_node at = root;
  for (const auto& name : namespaces) {
    pugi::xml_node next;
    for (auto child : at.children("Namespace"))
      if (name == child.attribute("Name").value()) next = child;
    if (!next) {
      next = at.append_child("Namespace");
      // The name must be set before the index is told, because the node's path is built from it.
      next.append_attribute("Name") = name.c_str();
      if (index) index->Appended(next);
    }
    at = next;
  }
  return at;
}

HostElementPtr ElementNamed(const HostPackage& package, const std::string& name) {
  for (const auto& e : package.elements)
    if (e->name == name) return e;
  return nullptr;
}

HostElementPtr ElementFor(const HostPackage& package, const std::string& typePath) {
  PathParts parts = SplitPath(typePath);
  if (parts.types.empty()) return nullptr;
  const std::string& name = parts.types.back();
  const HostPackage* at = &package;
  for (const auto& ns : parts.namespaces) {
    const HostPackage* next = nullptr;
    for (const auto& sub : at->packages)
      if (!next && sub->name == ns) next = sub.get();
    if (!next) {
      // With a namespace missing, the placed lookup is skipped and only the search by name
      // remains.
      at = nullptr;
      break;
    }
    at = next;
  }
  if (at)
    if (auto e = ElementNamed(*at, name)) return e;
  return ElementBelow(package, name);
}

HostElementPtr ElementBelow(const HostPackage& package, const std::string& name) {
  HostElementPtr found;
  standins::host::WalkPackages(package, [&](const HostPackage& p, size_t) {
    if (!found) found = ElementNamed(p, name);
    return !found;
  });
  return found;
}

namespace {
std::string PlaceKey(const std::vector<std::string>& namespaces, const std::string& name) {
  std::string key;
  // The separator keeps C in {"A", "B"} apart from C in {"AB"}.
  for (const auto& n : namespaces) key += n + '\x1F';
  return key + name;
}
}  // namespace

ElementIndex::ElementIndex(const HostPackage& package) {
  // The names of the sub-packages down to the one visited; the first
  // element of a place or a name, down the tree, is the one kept.
  std::vector<std::string> chain;
  standins::host::WalkPackages(package, [&](const HostPackage& p, size_t depth) {
    // Going from A/A1 at depth 2 to B at depth 1 cuts the chain to one name, which B then
    // overwrites. At depth 0 it is empty, since the package itself is not a namespace.
    chain.resize(depth);
    if (depth) chain.back() = p.name;
    for (const auto& e : p.elements) {
      byPlace_.emplace(PlaceKey(chain, e->name), e);
      byName_.emplace(e->name, e);
    }
    return true;
  });
}

void ElementIndex::Added(const std::vector<std::string>& namespaces, const HostElementPtr& element) {
  byPlace_.emplace(PlaceKey(namespaces, element->name), element);
  byName_.emplace(element->name, element);
}

HostElementPtr ElementIndex::Find(const std::string& typePath) const {
  PathParts parts = SplitPath(typePath);
  if (parts.types.empty()) return nullptr;
  auto at = byPlace_.find(PlaceKey(parts.namespaces, parts.types.back()));
  if (at != byPlace_.end()) return at->second;
  auto named = byName_.find(parts.types.back());
  return named == byName_.end() ? nullptr : named->second;
}

standins::host::HostPackagePtr SubPackageFor(const standins::host::HostPackagePtr& package,
                                             const std::vector<std::string>& namespaces) {
  standins::host::HostPackagePtr at = package;
  for (const auto& ns : namespaces) {
    standins::host::HostPackagePtr next;
    for (const auto& sub : at->packages)
      if (sub->name == ns) next = sub;
    at = next ? next : at->AddPackage(ns);
  }
  return at;
}

// Each call parses the whole export text. The first type of that name in document order wins,
// nested types included, and text that cannot be parsed falls back like a type that is not there.
std::string CodeIdOf(const HostPackage& package, const std::string& typeName) {
  try {
    auto doc = ParseModel(package.ExportText(), "package");
    for (pugi::xml_node node : TypeNodes(doc->document_element()))
      if (typeName == node.attribute("Name").value()) return GetElementPath(node);
  } catch (const std::exception&) {
  }
  return "#" + typeName;
}

std::string Join(const std::vector<std::string>& items, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

}  // namespace halyard::hostside
