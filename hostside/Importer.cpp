#include "hostside/Importer.h"

#include <set>
#include <stdexcept>

#include "addin/HostCalls.h"
#include "automation/NameArray.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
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
  if (!vs.CurrentProject) throw std::runtime_error("the project is not reachable for the import");
  std::shared_ptr<CVSModel> reader = vs.CurrentProject;
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  std::set<std::string> wanted(names.begin(), names.end());
  std::vector<std::string> fileList = automation::NamesOf(importFiles);
  pugi::xml_node root = MaterialisedContents(package, contents);
  for (pugi::xml_node node : TypeNodes(reader->RootNode())) {
    std::string name = node.attribute("Name").value();
    std::string file = node.child("GenFile").text().get();
    if (!wanted.count(name)) continue;
    bool inFiles = fileList.empty();
    for (const auto& f : fileList) inFiles = inFiles || automation::EqualsNoCase(f, file);
    if (!inFiles) continue;
    std::string path = GetElementPath(node);
    if (FindByPath(root, path)) continue;
    PathParts parts = SplitPath(path);
    EnsureNamespaces(root, parts.namespaces).append_copy(node);
    std::string tag = node.name();
    std::string type = tag == "Enum" ? "Enumeration" : tag == "Struct" ? "Struct"
                       : (tag == "Class" && !node.child("GenLanguage")) ? "Interface" : "Class";
    // The element joins the sub-package of its namespace, made if missing.
    if (!ElementFor(package, path)) {
      auto self = std::static_pointer_cast<HostPackage>(package.shared_from_this());
      SubPackageFor(self, parts.namespaces)->AddElement(name, type)->CodeFile(file);
    }
    work.typesImported.push_back(PathToDisplayName(path));
  }
}

}  // namespace halyard::hostside
