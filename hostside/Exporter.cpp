#include "hostside/Exporter.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "addin/TessaryVSAddin.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/CSharpWriter.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "hostside/LinkedProject.h"
#include "hostside/ModelDocument.h"

namespace halyard::hostside {

using standins::host::HostPackage;

namespace {

// The type paths of each file, files in the order they first come.
struct FileGroups {
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> types;
  void Add(const std::string& file, const std::string& typePath) {
    if (!types.count(file)) order.push_back(file);
    types[file].push_back(typePath);
  }
};

// Writes the code of `typePaths` into `file`: a new file holds just them, an
// existing one gets them appended.
void WriteTypesToFile(HostContext& host, const HostPackage& package, const std::string& file,
                      const std::vector<std::string>& typePaths, HostWork& work) {
  std::string code = GenerateCSharp(package, typePaths);
  if (host.Files().Exists(file)) {
    std::string old = host.Ansi().FromAnsi(host.Files().ReadFile(file));
    code = old + (old.empty() || old.back() == '\n' ? "" : "\r\n") + "\r\n" + code;
  }
  WriteGenerated(host, package, file, code, work);
}

}  // namespace

void WriteGenerated(HostContext& host, const HostPackage& package, const std::string& file,
                    const std::string& contents, HostWork& work) {
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package.guid, path = file, text = contents;
  bool existed = host.Files().Exists(file);
  if (existed) host.Files().WriteFileAtomic(file, host.Ansi().ToAnsi(contents, nullptr));
  host.Addin().Vantor_PostGenerate(repo, guid, path, text);
  if (!host.Files().Exists(file)) {
    work.notes.push_back("the add-in did not write " + file);
    return;
  }
  work.filesWritten.push_back(file);
}

void ExportTypes(HostContext& host, HostPackage& package, const std::vector<std::string>& paths,
                 const std::vector<std::string>& files, pugi::xml_document& contents, HostWork& work) {
  if (paths.empty()) return;
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package.guid;
  if (!host.Addin().Vantor_PreGenerate(repo, guid)) {
    work.notes.push_back("generation was cancelled; nothing was exported");
    return;
  }
  FileGroups groups;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string file = i < files.size() ? files[i] : std::string();
    if (file.empty()) {
      work.notes.push_back(PathToDisplayName(paths[i]) + " has no file; not exported");
      continue;
    }
    groups.Add(file, paths[i]);
  }
  pugi::xml_node root = MaterialisedContents(package, contents);
  for (const auto& file : groups.order) {
    WriteTypesToFile(host, package, file, groups.types[file], work);
    for (const auto& path : groups.types[file]) {
      work.typesExported.push_back(PathToDisplayName(path));
      std::string name = GetLastPathPart(path);
      if (auto e = ElementNamed(package, name)) e->CodeFile(file);
      if (pugi::xml_node node = FindByPath(root, path)) {
        pugi::xml_node genFile = node.child("GenFile");
        if (!genFile) genFile = node.append_child("GenFile");
        genFile.text().set(file.c_str());
      }
    }
  }
}

GenerateResult GenerateClasses(HostContext& host, HostPackage& package, const std::vector<std::string>& wanted,
                               HostWork& work) {
  auto doc = ParseModel(package.ExportText(), "the package " + package.name);
  auto reader = ReachProject(host, package);
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  std::vector<std::string> paths, files;
  std::set<std::string> found;
  for (pugi::xml_node node : TypeNodes(doc->document_element())) {
    std::string name = node.attribute("Name").value();
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
    found.insert(name);
    std::string path = GetElementPath(node);
    // Code the project has is never written over: generation adds what is
    // missing; enumerations follow the model through a forward merge.
    if (FindByPath(reader->RootNode(), path)) {
      work.notes.push_back(PathToDisplayName(path) + " is already in the code; not written");
      continue;
    }
    std::string file = node.child("GenFile").text().get();
    if (file.empty())
      if (auto e = ElementNamed(package, name)) file = e->codeFile;
    if (file.empty()) file = reader->GetNewFilePath(path);
    paths.push_back(path);
    files.push_back(file);
  }
  for (const auto& w : wanted)
    if (!found.count(w)) throw std::runtime_error("package " + package.name + " has no class " + w);
  if (found.empty()) throw std::runtime_error("package " + package.name + " has no class to generate");
  FileGroups groups;
  for (size_t i = 0; i < paths.size(); ++i) groups.Add(files[i], paths[i]);
  if (groups.order.empty()) return GenerateResult::kNothing;
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package.guid;
  if (!host.Addin().Vantor_PreGenerate(repo, guid)) return GenerateResult::kCancelled;
  for (const auto& file : groups.order) {
    WriteTypesToFile(host, package, file, groups.types[file], work);
    for (const auto& p : groups.types[file]) work.typesExported.push_back(PathToDisplayName(p));
  }
  return GenerateResult::kDone;
}

}  // namespace halyard::hostside
