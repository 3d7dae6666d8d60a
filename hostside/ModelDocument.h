// ModelDocument: the Model documents the host keeps for a package and the
// code-model reader writes for a project, as the host walks and edits them.
//
//   auto doc = ParseModel(package.ExportText(), "the package Shop");
//   pugi::xml_node order = FindByPath(doc->document_element(), "@Shop#Order");
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "standins/host/HostRepository.h"

namespace halyard::hostside {

// IsTypeTag tells whether a Model document element names a type.
bool IsTypeTag(const std::string& tag);

// ParseModel parses a Model document text; raises std::runtime_error naming
// `what` on bad XML.
std::unique_ptr<pugi::xml_document> ParseModel(const std::string& text, const std::string& what);

// FindByPath returns the structural node whose element path is `path`, or an
// empty node.
pugi::xml_node FindByPath(pugi::xml_node root, const std::string& path);

// PathIndex: FindByPath for many paths of one document, walked once and
// kept current through the changes it is told of.
class PathIndex {
 public:
  explicit PathIndex(pugi::xml_node root);
  // Find returns what FindByPath(root, path) returns.
  pugi::xml_node Find(const std::string& path) const;
  // Appended: `node` (and what it holds) was just appended where no node
  // of its path was.
  void Appended(pugi::xml_node node);
  // Replacing: `copy`, just inserted beside `old`, takes its place; `old` is
  // removed next.
  void Replacing(pugi::xml_node old, pugi::xml_node copy);

 private:
  pugi::xml_node root_;
  std::unordered_map<std::string, pugi::xml_node> nodes_;
  // Paths whose first node a change left in doubt: looked up the long way.
  std::unordered_set<std::string> uncertain_;
};

// TypeNodes returns every type node of a document, in document order.
std::vector<pugi::xml_node> TypeNodes(pugi::xml_node root);

// PathParts: the namespace parts and the type names of an element path
// ("@A@B#C#D").
struct PathParts {
  std::vector<std::string> namespaces;
  std::vector<std::string> types;
};
PathParts SplitPath(const std::string& path);

// MaterialisedContents makes the package's contents explicit in `doc` (once),
// so that the host can change them, and returns its root.
pugi::xml_node MaterialisedContents(standins::host::HostPackage& package, pugi::xml_document& doc);

// StoreContents gives the package the contents of `doc`.
void StoreContents(standins::host::HostPackage& package, const pugi::xml_document& doc);

// EnsureNamespaces returns the namespace chain below `root`, created where
// missing (and told to `index`, when given).
pugi::xml_node EnsureNamespaces(pugi::xml_node root, const std::vector<std::string>& namespaces,
                                PathIndex* index = nullptr);

// ElementNamed returns the package's direct element named `name`, or null.
standins::host::HostElementPtr ElementNamed(const standins::host::HostPackage& package, const std::string& name);

// ElementFor returns the element that stands for the type at `typePath`:
// the one in the sub-package of its namespaces (the linked package stands
// for the project, its sub-packages for namespaces), else the first element
// of that name anywhere below the package; null when there is none.
standins::host::HostElementPtr ElementFor(const standins::host::HostPackage& package, const std::string& typePath);

// ElementBelow returns the first element named `name` in the package or
// below it, a package's own elements before its sub-packages', those in
// order; null when there is none.
standins::host::HostElementPtr ElementBelow(const standins::host::HostPackage& package, const std::string& name);

// ElementIndex: ElementFor for many paths of one package, walked once.
class ElementIndex {
 public:
  explicit ElementIndex(const standins::host::HostPackage& package);
  // Find returns what ElementFor(package, typePath) returns.
  standins::host::HostElementPtr Find(const std::string& typePath) const;
  // Added records an element just added to the sub-package of `namespaces`
  // where ElementFor found none of its name.
  void Added(const std::vector<std::string>& namespaces, const standins::host::HostElementPtr& element);

 private:
  std::unordered_map<std::string, standins::host::HostElementPtr> byPlace_, byName_;
};

// SubPackageFor returns the sub-package chain of `namespaces` below the
// package, made where missing.
standins::host::HostPackagePtr SubPackageFor(const standins::host::HostPackagePtr& package,
                                             const std::vector<std::string>& namespaces);

// CodeIdOf returns the code id ("@Ns#Type") of the type named `typeName` in
// the package's Model document, or "#typeName" when the document does not
// place it.
std::string CodeIdOf(const standins::host::HostPackage& package, const std::string& typeName);

// Join joins `items` with `sep` between them.
std::string Join(const std::vector<std::string>& items, const std::string& sep);

}  // namespace halyard::hostside
