#include "tools/HostMerge.h"

#include <algorithm>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "addin/HelperFuncs.h"
#include "automation/NameArray.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/CTessaryModel.h"
#include "compare/CXMLComparer.h"
#include "compare/HelperFuncs.h"
#include "tools/HostSession.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"

namespace halyard::host {

namespace fs = std::filesystem;
using automation::Variant;
using standins::host::HostElementPtr;
using standins::host::HostPackage;
using standins::host::HostPackagePtr;

namespace {

bool IsTypeTag(const std::string& tag) { return tag == "Class" || tag == "Enum" || tag == "Struct" || tag == "Module"; }

// Parses a Model document text; raises std::runtime_error on bad XML.
std::unique_ptr<pugi::xml_document> ParseModel(const std::string& text, const std::string& what) {
  auto doc = std::make_unique<pugi::xml_document>();
  auto result = doc->load_string(text.c_str());
  if (!result) throw std::runtime_error(what + " is not a Model document: " + result.description());
  return doc;
}

// The structural node whose element path is `path`, or an empty node.
pugi::xml_node FindByPath(pugi::xml_node root, const std::string& path) {
  pugi::xml_node found;
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
    for (auto child : node.children()) {
      if (found || child.type() != pugi::node_element || !child.attribute("Name")) continue;
      if (GetElementPath(child) == path) {
        found = child;
        return;
      }
      walk(child);
    }
  };
  walk(root);
  return found;
}

// Every type node of a document, in document order.
std::vector<pugi::xml_node> TypeNodes(pugi::xml_node root) {
  std::vector<pugi::xml_node> out;
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
    for (auto child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (IsTypeTag(child.name())) out.push_back(child);
      if (std::string(child.name()) == "Namespace" || IsTypeTag(child.name())) walk(child);
    }
  };
  walk(root);
  return out;
}

// The namespace parts and the type names of an element path ("@A@B#C#D").
struct PathParts {
  std::vector<std::string> namespaces;
  std::vector<std::string> types;
};
PathParts SplitPath(const std::string& path) {
  PathParts parts;
  std::string current;
  char marker = 0;
  auto flush = [&] {
    if (marker == '@') parts.namespaces.push_back(current);
    else if (marker == '#') parts.types.push_back(current);
    current.clear();
  };
  for (char c : path) {
    if (c == '@' || c == '#' || c == '$' || c == '%') {
      flush();
      marker = c;
      if (c == '$' || c == '%') break;
    } else {
      current += c;
    }
  }
  if (marker == '@' || marker == '#') flush();
  return parts;
}

// The package's contents made explicit, so that the host can change them.
pugi::xml_node MaterialisedContents(HostPackage& package, pugi::xml_document& doc) {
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

// The namespace chain of `parts` below `root`, created where missing.
pugi::xml_node EnsureNamespaces(pugi::xml_node root, const std::vector<std::string>& namespaces) {
  pugi::xml_node at = root;
  for (const auto& name : namespaces) {
    pugi::xml_node next;
    for (auto child : at.children("Namespace"))
      if (name == child.attribute("Name").value()) next = child;
    if (!next) {
      next = at.append_child("Namespace");
      next.append_attribute("Name") = name.c_str();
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

std::string Indent(int depth) { return std::string(static_cast<size_t>(depth) * 4, ' '); }

std::vector<std::string> EnumConstants(pugi::xml_node enumNode) {
  std::vector<std::string> names;
  for (auto attr : enumNode.children("Attribute")) names.push_back(attr.attribute("Name").value());
  return names;
}

// The documentation of a constant as the Model document keeps it: the
// comment's XML without the "///" markers.
std::string ConstantNotes(pugi::xml_node enumNode, const std::string& constant) {
  for (auto attr : enumNode.children("Attribute"))
    if (constant == attr.attribute("Name").value()) return attr.child("Notes").text().get();
  return {};
}

std::string EnumCode(const std::string& name, const std::string& access, pugi::xml_node enumNode, int depth) {
  std::vector<std::string> constants = EnumConstants(enumNode);
  std::ostringstream code;
  code << Indent(depth) << automation::ToLowerAscii(access.empty() ? "Public" : access) << " enum " << name << "\r\n"
       << Indent(depth) << "{\r\n";
  for (size_t i = 0; i < constants.size(); ++i) {
    std::string notes = ConstantNotes(enumNode, constants[i]);
    for (const auto& l : automation::Split(automation::ReplaceAll(notes, "\r\n", "\n"), '\n'))
      if (!notes.empty()) code << Indent(depth + 1) << "/// " << l << "\r\n";
    code << Indent(depth + 1) << constants[i] << (i + 1 < constants.size() ? "," : "") << "\r\n";
  }
  code << Indent(depth) << "}\r\n";
  return code.str();
}

std::string TypeCode(const HostPackage& package, pugi::xml_node node, const std::string& name, int depth) {
  std::string tag = node ? node.name() : "Class";
  if (tag == "Enum") {
    std::string access = node.child("Access").text().get();
    if (access == "Package") access = "internal";
    return EnumCode(name, access, node, depth);
  }
  HostElementPtr element = ElementNamed(package, name);
  bool isInterface = element && element->type == "Interface";
  std::string keyword = tag == "Struct" ? "struct" : isInterface ? "interface" : "class";
  std::ostringstream code;
  code << Indent(depth) << "public " << keyword << " " << name << "\r\n" << Indent(depth) << "{\r\n";
  if (element) {
    for (const auto& item : element->items) {
      if (item->kind == standins::host::kind::kAttribute && !isInterface) {
        code << Indent(depth + 1) << "public " << (item->type.empty() ? "object" : item->type) << " " << item->name
             << ";\r\n";
      } else if (item->kind == standins::host::kind::kMethod) {
        std::string result = item->type.empty() ? "void" : item->type;
        code << Indent(depth + 1) << (isInterface ? "" : "public ") << result << " " << item->name << "(";
        for (size_t i = 0; i < item->parameters.size(); ++i)
          code << (i ? ", " : "") << (item->parameters[i].type.empty() ? "object" : item->parameters[i].type) << " "
               << item->parameters[i].name;
        code << ")";
        if (isInterface) {
          code << ";\r\n";
        } else {
          code << "\r\n" << Indent(depth + 1) << "{\r\n";
          if (result != "void") code << Indent(depth + 2) << "throw new System.NotImplementedException();\r\n";
          code << Indent(depth + 1) << "}\r\n";
        }
      }
    }
  }
  code << Indent(depth) << "}\r\n";
  return code.str();
}

std::string Join(const std::vector<std::string>& items, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

// What the merge analysis compares, for the check.
struct Analysis {
  std::string project, solution;
  std::vector<std::string> onlyInModel, onlyInCode, differs;
  bool InSync() const { return onlyInModel.empty() && onlyInCode.empty() && differs.empty(); }
};

std::shared_ptr<CVSModel> ReachProject(HostSession& session, const HostPackage& package) {
  TessaryVS& vs = session.Addin().State();
  vs.CurrentPackageGuid = package.guid;
  if (!SetLastSyncDoc(vs)) throw std::runtime_error("package " + package.name + " is not linked to a project");
  auto reader = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), false);
  if (!reader) throw std::runtime_error("the linked project of " + package.name + " cannot be reached");
  vs.CurrentProject = reader;
  return reader;
}

Analysis Analyse(HostSession& session, const HostPackage& package) {
  TessaryVS& vs = session.Addin().State();
  auto reader = ReachProject(session, package);
  if (!vs.CurrentModel || !vs.CurrentModel->LoadFromRunningTessary())
    throw std::runtime_error("the package's model could not be read");
  reader->LoadCurrent();
  CXMLComparer comparer(NewFilePathsOf(vs));
  ChangeList toCode = comparer.GetRequiredChanges(reader->RootNode(), vs.CurrentModel->RootNode());
  ChangeList toModel = comparer.GetRequiredChanges(vs.CurrentModel->RootNode(), reader->RootNode());
  Analysis a;
  std::set<std::string> seen;
  try {
    a.project = reader->Project->Get("Name").ToString();
    a.solution = reader->DTE->GetObjectRef("Solution")->Get("FullName").ToString();
  } catch (const automation::Error&) {
  }
  // A property's difference reads as the type and the property it concerns.
  auto differs = [&](const CChange& c) {
    if (!seen.insert(c.ElementPath).second) return;
    std::string type = PathToDisplayName(GetTypePath(c.ElementPath));
    std::string whole = PathToDisplayName(c.ElementPath);
    std::string property = whole.size() > type.size() + 2 ? whole.substr(type.size() + 2) : GetLastPathPart(c.ElementPath);
    a.differs.push_back(type.empty() ? whole : type + ": " + property);
  };
  for (const auto& c : toCode) {
    if (c->ChangeKind == CChange::SourceOnly) a.onlyInModel.push_back(PathToDisplayName(c->ElementPath));
    else if (c->ChangeKind == CChange::ValueDiffers) differs(*c);
  }
  for (const auto& c : toModel) {
    if (c->ChangeKind == CChange::SourceOnly) a.onlyInCode.push_back(PathToDisplayName(c->ElementPath));
    else if (c->ChangeKind == CChange::ValueDiffers) differs(*c);
  }
  return a;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + JsonString(items[i]);
  return out + "]";
}

// Writes a file the host generated: new files through the add-in's
// post-generation hook (which also adds them to the project), existing
// ones itself, then the hook so open editors show the new text.
void WriteGenerated(HostSession& session, const HostPackage& package, const std::string& file,
                    const std::string& contents, HostWork& work) {
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package.guid, path = file, text = contents;
  bool existed = session.Os().files.Exists(file);
  if (existed) session.Os().files.WriteFileAtomic(file, session.Os().ansi.ToAnsi(contents, nullptr));
  session.Addin().Vantor_PostGenerate(repo, guid, path, text);
  if (!session.Os().files.Exists(file)) {
    work.notes.push_back("the add-in did not write " + file);
    return;
  }
  work.filesWritten.push_back(file);
}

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
void WriteTypesToFile(HostSession& session, const HostPackage& package, const std::string& file,
                      const std::vector<std::string>& typePaths, HostWork& work) {
  std::string code = GenerateCSharp(package, typePaths);
  if (session.Os().files.Exists(file)) {
    std::string old = session.Os().ansi.FromAnsi(session.Os().files.ReadFile(file));
    code = old + (old.empty() || old.back() == '\n' ? "" : "\r\n") + "\r\n" + code;
  }
  WriteGenerated(session, package, file, code, work);
}

void ExportTypes(HostSession& session, HostPackage& package, const std::vector<std::string>& paths,
                 const std::vector<std::string>& files, pugi::xml_document& contents, HostWork& work) {
  if (paths.empty()) return;
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package.guid;
  if (!session.Addin().Vantor_PreGenerate(repo, guid)) {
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
    WriteTypesToFile(session, package, file, groups.types[file], work);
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

void ImportTypes(HostSession& session, HostPackage& package, const std::vector<std::string>& names,
                 const Variant& importFiles, pugi::xml_document& contents, HostWork& work) {
  if (names.empty()) return;
  TessaryVS& vs = session.Addin().State();
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package.guid;
  Variant files = importFiles;
  session.Addin().Vantor_PreReverse(repo, guid, files);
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
    if (!ElementNamed(package, name)) package.AddElement(name, type)->CodeFile(file);
    work.typesImported.push_back(PathToDisplayName(path));
  }
}

void SynchroniseTypes(HostSession& session, HostPackage& package, const std::vector<std::string>& paths,
                      int32_t synchType, pugi::xml_document& contents, HostWork& work) {
  if (paths.empty() || synchType == 0) return;
  TessaryVS& vs = session.Addin().State();
  if (!vs.CurrentProject) throw std::runtime_error("the project is not reachable for synchronising");
  // Held here: the add-in's generation hook rebinds CurrentProject, which
  // would free the document this walk reads.
  std::shared_ptr<CVSModel> reader = vs.CurrentProject;
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  pugi::xml_node codeRoot = reader->RootNode();
  pugi::xml_node modelRoot = MaterialisedContents(package, contents);
  bool generationAllowed = false, generationAsked = false;
  for (const auto& path : paths) {
    // Types this merge has just exported or imported already agree.
    std::string shownPath = PathToDisplayName(path);
    if (std::find(work.typesExported.begin(), work.typesExported.end(), shownPath) != work.typesExported.end() ||
        std::find(work.typesImported.begin(), work.typesImported.end(), shownPath) != work.typesImported.end())
      continue;
    pugi::xml_node model = FindByPath(modelRoot, path);
    pugi::xml_node code = FindByPath(codeRoot, path);
    std::string shown = PathToDisplayName(path);
    // A type on one side only is brought over by export or import, not by
    // synchronising its values.
    if (!model || !code) continue;
    bool isEnum = (model && std::string(model.name()) == "Enum") || (code && std::string(code.name()) == "Enum");
    bool forward = synchType == 1 || (synchType == 3 && isEnum);
    bool reverse = synchType == 2 || synchType == 3;
    if (reverse && code) {
      std::vector<std::string> extra;
      if (synchType == 3 && model && isEnum) {
        // Both ways: each side gains the constants only the other has.
        std::vector<std::string> have = EnumConstants(code);
        for (const auto& c : EnumConstants(model))
          if (std::find(have.begin(), have.end(), c) == have.end()) extra.push_back(c);
      }
      pugi::xml_node copy;
      if (model) {
        copy = model.parent().insert_copy_after(code, model);
        model.parent().remove_child(model);
      } else {
        copy = EnsureNamespaces(modelRoot, SplitPath(path).namespaces).append_copy(code);
      }
      for (const auto& c : extra) copy.append_child("Attribute").append_attribute("Name") = c.c_str();
      model = copy;
      if (!(synchType == 3 && isEnum)) work.typesSynchronised.push_back(shown + " (model takes the code's values)");
    }
    if (forward && model) {
      if (!isEnum || !code) {
        work.notes.push_back(shown + ": only enumerations are rewritten in code; left as it is");
        continue;
      }
      automation::ObjectPtr element = reader->CodeIDToElement(path, code.child("GenFile").text().get());
      std::string file = code.child("GenFile").text().get();
      if (!element || file.empty()) {
        work.notes.push_back(shown + ": its declaration was not found in the code; left as it is");
        continue;
      }
      if (!generationAsked) {
        automation::ObjectPtr repo = session.RepositoryObject();
        std::string guid = package.guid;
        generationAllowed = session.Addin().Vantor_PreGenerate(repo, guid);
        generationAsked = true;
      }
      if (!generationAllowed) {
        work.notes.push_back(shown + ": generation was cancelled");
        continue;
      }
      int32_t first = element->GetObjectRef("StartPoint")->Get("Line").ToLong();
      int32_t last = element->GetObjectRef("EndPoint")->Get("Line").ToLong();
      std::string text = session.Os().ansi.FromAnsi(session.Os().files.ReadFile(file));
      std::vector<std::string> lines = automation::Split(automation::ReplaceAll(text, "\r\n", "\n"), '\n');
      if (first < 1 || last < first || static_cast<size_t>(last) > lines.size()) {
        work.notes.push_back(shown + ": its lines in " + file + " are out of range; left as it is");
        continue;
      }
      const std::string& startLine = lines[static_cast<size_t>(first - 1)];
      int depth = static_cast<int>(startLine.find_first_not_of(' ') == std::string::npos
                                       ? 0
                                       : startLine.find_first_not_of(' ') / 4);
      std::string access = code.child("Access").text().get();
      if (access == "Package") access = "internal";
      std::string replacement = EnumCode(GetLastPathPart(path), access, model, depth);
      std::vector<std::string> out(lines.begin(), lines.begin() + first - 1);
      for (const auto& l : automation::Split(automation::ReplaceAll(replacement, "\r\n", "\n"), '\n'))
        if (!l.empty()) out.push_back(l);
      out.insert(out.end(), lines.begin() + last, lines.end());
      WriteGenerated(session, package, file, Join(out, "\r\n"), work);
      work.typesSynchronised.push_back(shown + (synchType == 3 ? " (constants of both sides, in model and code)"
                                                               : " (code takes the model's values)"));
    }
  }
}

}  // namespace

std::string CodeIdOf(const HostPackage& package, const std::string& typeName) {
  try {
    auto doc = ParseModel(package.ExportText(), "package");
    for (pugi::xml_node node : TypeNodes(doc->document_element()))
      if (typeName == node.attribute("Name").value()) return GetElementPath(node);
  } catch (const std::exception&) {
  }
  return "#" + typeName;
}

std::string GenerateCSharp(const HostPackage& package, const std::vector<std::string>& typePaths) {
  auto doc = ParseModel(package.ExportText(), "the package " + package.name);
  std::ostringstream code;
  code << "// Generated by the modelling host from package " << package.name << ".\r\n";
  std::vector<std::string> done;
  for (size_t i = 0; i < typePaths.size(); ++i) {
    const std::string& path = typePaths[i];
    if (std::find(done.begin(), done.end(), path) != done.end()) continue;
    PathParts parts = SplitPath(path);
    if (parts.types.empty()) continue;
    pugi::xml_node node = FindByPath(doc->document_element(), path);
    std::string ns = Join(parts.namespaces, ".");
    int depth = 0;
    code << "\r\n";
    if (!ns.empty()) {
      code << "namespace " << ns << "\r\n{\r\n";
      depth = 1;
    }
    // A nested type sits inside partial declarations of its outer types.
    for (size_t t = 0; t + 1 < parts.types.size(); ++t)
      code << Indent(depth + static_cast<int>(t)) << "public partial class " << parts.types[t] << "\r\n"
           << Indent(depth + static_cast<int>(t)) << "{\r\n";
    int inner = depth + static_cast<int>(parts.types.size()) - 1;
    code << TypeCode(package, node, parts.types.back(), inner);
    for (size_t t = parts.types.size() - 1; t-- > 0;) code << Indent(depth + static_cast<int>(t)) << "}\r\n";
    if (!ns.empty()) code << "}\r\n";
    done.push_back(path);
  }
  return code.str();
}

bool RunMerge(HostSession& session, const HostPackagePtr& package, HostWork& work) {
  automation::ObjectPtr repo = session.RepositoryObject();
  std::string guid = package->guid;
  Variant synchObjects, synchType = Variant::Null(), exportObjects, exportFiles, importObjects, importFiles,
      ignoreLocked;
  std::string language;
  auto& addin = session.Addin();
  addin.Vantor_PreMerge(repo, guid);
  Variant ok = addin.Vantor_MergeEx(repo, guid, synchObjects, synchType, exportObjects, exportFiles, importObjects,
                                    importFiles, ignoreLocked, language);
  bool accepted = ok.ToBool() && !synchType.IsNull();
  if (accepted) {
    session.Say("The add-in answered: synchronise type " + synchType.ToString() + ", export " +
                std::to_string(automation::NamesOf(exportObjects).size()) + ", import " +
                std::to_string(automation::NamesOf(importObjects).size()) + ", language \"" + language + "\"");
    pugi::xml_document contents;
    ExportTypes(session, *package, automation::NamesOf(exportObjects), automation::NamesOf(exportFiles), contents,
                work);
    ImportTypes(session, *package, automation::NamesOf(importObjects), importFiles, contents, work);
    SynchroniseTypes(session, *package, automation::NamesOf(synchObjects), synchType.ToLong(), contents, work);
    if (contents.first_child()) StoreContents(*package, contents);
    session.SaveRepository();
  }
  addin.Vantor_PostMerge(repo, guid);
  return accepted;
}

namespace {

void PrintWork(std::ostream& out, const HostWork& work) {
  auto list = [&](const char* title, const std::vector<std::string>& items) {
    if (items.empty()) return;
    out << title << "\n";
    for (const auto& i : items) out << "  " << i << "\n";
  };
  list("Exported:", work.typesExported);
  list("Imported into the model:", work.typesImported);
  list("Synchronised:", work.typesSynchronised);
  list("Files written:", work.filesWritten);
  list("Left alone:", work.notes);
}

std::string ChoiceSteps(const std::string& list, const std::string& choice) {
  if (choice.empty() || choice == "none") return {};
  if (choice == "all") return "  check " + list + " all\n";
  std::string steps;
  for (const auto& name : automation::Split(choice, ',')) steps += "  check " + list + " \"" + name + "\"\n";
  return steps;
}

std::string MergeScenario(const CommandLine& line) {
  std::string synch = automation::ToLowerAscii(line.Get("synch", "none"));
  static const std::map<std::string, std::string> kSynch = {
      {"none", "None"}, {"forward", "Forward"}, {"reverse", "Reverse"}, {"both", "Both"}};
  if (!kSynch.count(synch)) throw std::runtime_error("--synch takes none, forward, reverse or both");
  std::string s = "dialog frmMergeProject\n  select cmbSynch " + kSynch.at(synch) + "\n";
  if (line.Has("ignore-locked")) s += "  toggle chkIgnoreLocked\n";
  s += ChoiceSteps("lstExport", line.Get("export", "none"));
  s += ChoiceSteps("lstImport", line.Get("import", "none"));
  s += "  press cmdRun\nend\ndialog frmExportNewClass\n  press cmdOK\nend\n";
  return s;
}

}  // namespace

int Merge(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions options = OptionsFrom(line);
  HostSession session(options, out, in);
  bool answered = line.Has("synch") || line.Has("export") || line.Has("import");
  if (!answered && !options.interactive && !line.Has("scenario"))
    throw std::runtime_error("the merge dialog needs answers: give --synch, --export or --import, a --scenario, "
                             "or run at a terminal (--interactive)");
  if (answered) session.Shell().Load(Scenario::Parse(MergeScenario(line)));
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  HostWork work;
  bool accepted = RunMerge(session, package, work);
  session.Disconnect();
  if (!accepted) {
    out << "The merge was cancelled; nothing was changed.\n";
    return kExitOk;
  }
  PrintWork(out, work);
  out << session.RepositoryPath() << " saved.\n";
  return kExitOk;
}

int Generate(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostSession session(OptionsFrom(line), out, in);
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  auto doc = ParseModel(package->ExportText(), "the package " + package->name);
  std::vector<std::string> wanted = automation::Split(line.Get("class"), ',');
  if (line.Get("class").empty()) wanted.clear();
  auto reader = ReachProject(session, *package);
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  HostWork work;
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
      if (auto e = ElementNamed(*package, name)) file = e->codeFile;
    if (file.empty()) file = reader->GetNewFilePath(path);
    paths.push_back(path);
    files.push_back(file);
  }
  for (const auto& w : wanted)
    if (!found.count(w)) throw std::runtime_error("package " + package->name + " has no class " + w);
  if (found.empty()) throw std::runtime_error("package " + package->name + " has no class to generate");
  FileGroups groups;
  for (size_t i = 0; i < paths.size(); ++i) groups.Add(files[i], paths[i]);
  if (!groups.order.empty()) {
    automation::ObjectPtr repo = session.RepositoryObject();
    std::string guid = package->guid;
    if (!session.Addin().Vantor_PreGenerate(repo, guid)) {
      out << "Generation was cancelled.\n";
      session.Disconnect();
      return kExitOk;
    }
    for (const auto& file : groups.order) {
      WriteTypesToFile(session, *package, file, groups.types[file], work);
      for (const auto& p : groups.types[file]) work.typesExported.push_back(PathToDisplayName(p));
    }
  }
  session.Disconnect();
  PrintWork(out, work);
  if (groups.order.empty()) out << "Nothing to generate.\n";
  return kExitOk;
}

int Check(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions options = OptionsFrom(line);
  options.interactive = false;
  options.quiet = true;
  HostSession session(options, out, in);
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  Analysis a = Analyse(session, *package);
  session.Disconnect();
  if (line.Has("json")) {
    out << "{\"package\": " << JsonString(package->name) << ", \"project\": " << JsonString(a.project)
        << ", \"solution\": " << JsonString(a.solution) << ", \"inSync\": " << (a.InSync() ? "true" : "false")
        << ", \"onlyInModel\": " << JsonList(a.onlyInModel) << ", \"onlyInCode\": " << JsonList(a.onlyInCode)
        << ", \"differs\": " << JsonList(a.differs) << "}\n";
  } else if (a.InSync()) {
    out << "Package " << package->name << " and project " << a.project << " (" << a.solution << ") agree.\n";
  } else {
    out << "Package " << package->name << " and project " << a.project << " (" << a.solution << ") differ:\n";
    for (const auto& s : a.onlyInModel) out << "  only in the model: " << s << "\n";
    for (const auto& s : a.onlyInCode) out << "  only in the code:  " << s << "\n";
    for (const auto& s : a.differs) out << "  differs:           " << s << "\n";
    out << "('halyard-host merge' brings them together.)\n";
  }
  return a.InSync() ? kExitOk : kExitDiffers;
}

}  // namespace halyard::host
