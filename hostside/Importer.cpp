/*
 * Copies types found in code into a package's Model document and adds a package element for each
 * one that lacks it. The add-in prepares the project, whose reader then supplies the type nodes;
 * those that pass the name and file filters are added and reported in the HostWork. Both indexes
 * are updated along with the additions, so a path met twice is added once.
 */
#include "hostside/Importer.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <stdexcept>

#include "addin/HostCalls.h"
#include "automation/NameArray.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/CodeMembers.h"
#include "hostside/HostContext.h"
#include "hostside/ModelDocument.h"

namespace halyard::hostside {

using automation::Variant;
using standins::host::HostPackage;

void ImportTypes(HostContext& host, HostPackage& package, const std::vector<std::string>& names,
                 const Variant& importFiles, pugi::xml_document& contents, HostWork& work) {
  if (names.empty()) return;
  TessaryVS& vs = host.Addin().State();
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package.guid;
  Variant files = importFiles;
  host.Addin().Vantor_PreReverse(repo, guid, files);
  // Checked only after the call above, because the project is dereferenced next.
  if (!vs.CurrentProject) throw std::runtime_error("the project is not reachable for the import");
  std::shared_ptr<CVSModel> reader = vs.CurrentProject;
  reader->LoadCurrent();
  // A pugi node is a bare handle that does not keep its document alive, so the document is held
  // while the loop runs.
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  std::set<std::string> wanted(names.begin(), names.end());
  std::unordered_set<std::string> fileList;
  for (const auto& f : automation::NamesOf(importFiles)) fileList.insert(automation::FoldCase(f));
  pugi::xml_node root = MaterialisedContents(package, contents);
  // Looked up once per type: kept current as types and elements are added.
  PathIndex model(root);
  ElementIndex elements(package);
  std::unordered_map<std::string, pugi::xml_node> namespaces;
  for (pugi::xml_node node : TypeNodes(reader->RootNode())) {
    std::string name = node.attribute("Name").value();
    std::string file = node.child("GenFile").text().get();
    if (!wanted.count(name)) continue;
    // An empty list means no file filter. Files match without regard to case, type names exactly.
    if (!fileList.empty() && !fileList.count(automation::FoldCase(file))) continue;
    std::string path = GetElementPath(node);
    // A type already in the model is left as it is.
    if (model.Find(path)) continue;
    PathParts parts = SplitPath(path);
    // The separator is a control character, so the chains {"A", "B"} and {"A.B"} get different
    // keys.
    std::string chain = Join(parts.namespaces, "\x1F");
    auto at = namespaces.find(chain);
    if (at == namespaces.end()) at = namespaces.emplace(chain, EnsureNamespaces(root, parts.namespaces, &model)).first;
    model.Appended(at->second.append_copy(node));
    std::string tag = node.name();
    // A Class node without GenLanguage becomes an Interface; one with it, or any tag not named
    // here, becomes a Class.
    std::string type = tag == "Enum" ? "Enumeration" : tag == "Struct" ? "Struct"
                       : (tag == "Class" && !node.child("GenLanguage")) ? "Interface" : "Class";
    // The element joins the sub-package of its namespace, made if missing.
    if (!elements.Find(path)) {
      // shared_from_this requires the package to be owned by a shared_ptr already.
      auto self = std::static_pointer_cast<HostPackage>(package.shared_from_this());
      auto element = SubPackageFor(self, parts.namespaces)->AddElement(name, type);
      element->CodeFile(file);
      // The element carries what the code declares, as a model of the
      // class would; the Model document holds the types, not their members.
      if (automation::ObjectPtr code = reader->CodeIDToElement(path, file)) {
        TakeCodeTypeFacts(*element, code, reader->Language);
        TakeCodeMembers(*element, ReadCodeMembers(code, reader->Language));
      }
      elements.Added(parts.namespaces, element);
    }
    // Reached also when the element existed and only the model node was new.
    work.typesImported.push_back(PathToDisplayName(path));
  }
}

}  // namespace halyard::hostside
