/*
 * Writes C# for model types that the project's code does not have yet. ExportTypes and
 * GenerateClasses both settle a file for each type, leave out what InCode finds, group the rest by
 * file and refuse hidden declarations before they ask Vantor_PreGenerate for leave to go on. Only
 * then does WriteGroups generate and write file by file, and each file ends in WriteGenerated,
 * which calls Vantor_PostGenerate. ExportTypes afterwards records the files in the package and in
 * the model document. What was written, and what was skipped and why, is gathered in the HostWork
 * passed through.
 */
#include "hostside/Exporter.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "addin/HostCalls.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/CSharpWriter.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "hostside/LinkedProject.h"
#include "hostside/ModelDocument.h"
#include "hostside/SourceFiles.h"
#include "platform/TextFile.h"
#include "platform/PathText.h"

namespace halyard::hostside {

namespace fs = std::filesystem;
using standins::host::HostPackage;

namespace {

// The type paths of each file, files in the order they first come.
struct FileGroups {
  // Kept beside the map because the map sorts by file name, while files are to be written in the
  // order the types asked for them.
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> types;
  void Add(const std::string& file, const std::string& typePath) {
    // Must come before the next line, whose operator[] creates the entry and would make every file
    // look known.
    if (!types.count(file)) order.push_back(file);
    types[file].push_back(typePath);
  }
  // The types' own names, as their declarations spell them.
  std::set<std::string> TypeNames() const {
    // Takes the last type part of each path, so a nested type gives its own name and not its
    // container's; the same name in two namespaces counts once.
    std::set<std::string> names;
    for (const auto& [file, paths] : types)
      for (const auto& path : paths)
        if (auto parts = SplitPath(path); !parts.types.empty()) names.insert(parts.types.back());
    return names;
  }
};

// An empty result stands both for a project without a root namespace and for one whose property
// cannot be read; callers then place types by their model path alone.
std::string RootNamespaceOf(CVSModel& reader) {
  try {
    return reader.Project->GetObjectRef("Properties")
        ->GetObjectRef("Item", {automation::Variant("RootNamespace")})
        ->Get("Value")
        .ToString();
  } catch (const automation::Error&) {
    return {};
  }
}

// Makes the folders of `file` that are missing, through the run.
void EnsureFolderOf(HostContext& host, const std::string& file) {
  // Collected from the innermost folder outwards and made in reverse, because a run refuses a
  // folder whose parent is missing. For /p/A/B/T.cs with only /p present, it collects B, then A,
  // and makes A, then B.
  std::vector<fs::path> missing;
  for (fs::path p = platform::PathOf(file).parent_path(); !p.empty() && !host.Files().IsDirectory(platform::TextOf(p));
       p = p.parent_path()) {
    missing.push_back(p);
    // A root is its own parent; without this stop the walk would never end where even the root is
    // not found.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) host.Files().MakeDirectory(platform::TextOf(*it));
}

// Writes the code of `typePaths` into `file`: a new file holds just them, an
// existing one gets them appended in its own form.
void WriteTypesToFile(HostContext& host, const CSharpSource& source, const CSharpOptions& options,
                      const std::string& file, const std::vector<std::string>& typePaths, HostWork& work) {
  const HostPackage& package = source.package;
  // Generated before the file is looked at, so an error in generation leaves the file and its
  // folder untouched.
  std::string code = GenerateCSharp(source, typePaths, options);
  if (!host.Files().Exists(file)) {
    EnsureFolderOf(host, file);
    // The bytes are empty because they are used only for a file that exists; a new one is written
    // by the add-in from `code`.
    WriteGenerated(host, package, file, code, {}, work);
    return;
  }
  std::string bytes = host.Files().ReadFile(file);
  platform::TextForm form = platform::DetectTextForm(bytes);
  std::string old = platform::DecodeText(bytes, form, host.Ansi());
  std::string nl = form.newline;
  // Leaves one blank line between old and new code: a file ending in "}" gets two newlines, one
  // ending in "}" and a newline gets one.
  std::string added = (old.empty() || old.back() == '\n' || old.back() == '\r' ? "" : nl) + nl +
                      platform::WithNewlines(code, nl);
  // Only the appended part is encoded: the file's own bytes stay as they are.
  platform::TextForm tail = form;
  // A byte order mark is valid only at the start of a file; in the appended part it would land as
  // a stray character in the middle.
  tail.byteOrderMark = false;
  std::string appended = bytes + platform::EncodeText(added, tail, host.Ansi());
  // Passes the content twice: as decoded text for the hook, and as bytes in the file's own
  // encoding for the disk.
  WriteGenerated(host, package, file, old + added, appended, work);
}

// Empty when the project cannot name its folder; ResolveCodeFile then returns relative paths
// without a folder before them.
std::string ProjectFolderOf(CVSModel& reader) {
  try {
    return reader.GetProjectFolder();
  } catch (const automation::Error&) {
    return {};
  }
}

}  // namespace

// An empty `file` comes back empty and means that none is assigned; each caller decides what
// follows. With the folder "/p", "Src\A.cs" becomes "/p/Src/A.cs" on a platform other than
// Windows.
std::string ResolveCodeFile(const std::string& projectFolder, const std::string& file, const std::string& element) {
  if (file.empty()) return file;
  // Matches a drive ("C:") or a share (two backslashes). The cast is needed because isalpha is
  // undefined for negative char values, which bytes of non-ASCII names can have.
  bool windowsAbsolute = (file.size() >= 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':') ||
                         file.rfind("\\\\", 0) == 0;
#ifndef _WIN32
  if (windowsAbsolute)
    throw std::runtime_error("the code file of " + element + ", " + file +
                             ", is a Windows path that cannot exist here; give it relative to the project's folder");
  // Elsewhere a backslash is an ordinary character, and "Src\A.cs" would name one oddly named file
  // instead of a file in Src.
  std::string path = automation::ReplaceAll(file, "\\", "/");
#else
  std::string path = file;
#endif
  fs::path p = platform::PathOf(path);
  // Code goes only into source files: a model naming the project file, the
  // solution or a text file beside them would get a class appended to it.
  std::string extension = platform::TextOf(p.extension());
  bool source = false;
  for (const char* known : {".cs", ".vb", ".h", ".jsl"}) source = source || automation::EqualsNoCase(extension, known);
  if (!source)
    throw std::runtime_error("the code file of " + element + ", " + file +
                             ", is not a source file (.cs, .vb, .h or .jsl); nothing was written to it");
  // Normalising lets "./A.cs" and "A.cs" fall into the same group in FileGroups, so the file is
  // written once with all its types.
  if (p.is_absolute() || windowsAbsolute || projectFolder.empty()) return platform::TextOf(p.lexically_normal());
  return platform::TextOf((platform::PathOf(projectFolder) / p).lexically_normal());
}

// Asks the index first and the project's code model only when that finds nothing.
bool InCode(CVSModel& reader, const PathIndex& code, const std::string& typePath, const std::string& rootNamespace) {
  if (code.Find(typePath)) return true;
  std::vector<std::string> ids{typePath};
  if (SplitPath(typePath).namespaces.empty() && !rootNamespace.empty()) {
    std::string prefix;
    // With the root namespace "Acme.Shop", the type "#T" is also sought as "@Acme@Shop#T", the
    // place it has once compiled in that project.
    for (const auto& part : automation::Split(rootNamespace, '.')) prefix += "@" + part;
    ids.push_back(prefix + typePath);
  }
  for (const auto& id : ids)
    if (reader.CodeIDToElement(id, {})) return true;
  return false;
}

void WriteGenerated(HostContext& host, const HostPackage& package, const std::string& file, const std::string& text,
                    const std::string& bytes, HostWork& work) {
  automation::ObjectPtr repo = host.RepositoryObject();
  // The hook gets copies, so nothing it does to them reaches the package or the caller's strings.
  std::string guid = package.guid, path = file, contents = text;
  // An existing file must be on disk before the hook runs, which shows it in open editors; a
  // missing one is left for the hook to create.
  if (host.Files().Exists(file)) host.Files().WriteFileAtomic(file, bytes);
  host.Addin().Vantor_PostGenerate(repo, guid, path, contents);
  // The add-in writes a new file and adds it to the project; when it could
  // not, it said why, and the run has failed.
  if (!host.Files().Exists(file)) throw std::runtime_error("the add-in did not write " + file);
  work.filesWritten.push_back(file);
}

namespace {

// Writes every group's file, saying how far it got now and then.
void WriteGroups(HostContext& host, const HostPackage& package, const pugi::xml_document& model,
                 const CSharpOptions& options, const FileGroups& groups, HostWork& work) {
  PathIndex index(model.document_element());
  ElementIndex elements(package);
  CSharpSource source{package, index, elements};
  // Progress comes about every twentieth: 200 files give a step of 10. Fewer than 50 files pass
  // without a word, and the last file is reported even where the step does not divide the total.
  size_t total = groups.order.size(), step = std::max<size_t>(1, total / 20), n = 0;
  for (const auto& file : groups.order) {
    WriteTypesToFile(host, source, options, file, groups.types.at(file), work);
    for (const auto& p : groups.types.at(file)) work.typesExported.push_back(PathToDisplayName(p));
    if (total >= 50 && (++n % step == 0 || n == total))
      host.Say("Writing files: " + std::to_string(n) + " of " + std::to_string(total));
  }
}

}  // namespace

// All that can refuse the export, such as a bad path, another language or a hidden declaration,
// comes before the first write. `paths` and `files` are matched by position.
void ExportTypes(HostContext& host, HostPackage& package, const std::vector<std::string>& paths,
                 const std::vector<std::string>& files, pugi::xml_document& contents, HostWork& work,
                 const std::string& language) {
  if (paths.empty()) return;
  // Without an open project the reader is null: the language check, the look for existing code and
  // the hidden-declaration check are skipped, and no root namespace is known.
  std::shared_ptr<CVSModel> reader = host.Addin().State().CurrentProject;
  std::string folder = reader ? ProjectFolderOf(*reader) : std::string();
  CSharpOptions options;
  if (reader) options.rootNamespace = RootNamespaceOf(*reader);
  std::shared_ptr<pugi::xml_document> codeDoc;
  std::unique_ptr<PathIndex> code;
  if (reader) {
    RequireCSharp(*reader, "nothing was exported");
    reader->LoadCurrent();
    // Held for the whole function so that the document outlives the index over its nodes.
    codeDoc = reader->Document();
    code = std::make_unique<PathIndex>(reader->RootNode());
  }
  FileGroups groups;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string shown = PathToDisplayName(paths[i]);
    // A `files` list shorter than `paths` is allowed; the types beyond its end count as having no
    // file.
    std::string file = ResolveCodeFile(folder, i < files.size() ? files[i] : std::string(), shown);
    if (file.empty()) {
      work.notes.push_back(shown + " has no file; not exported");
      continue;
    }
    if (reader && InCode(*reader, *code, paths[i], options.rootNamespace)) {
      work.notes.push_back(shown + " is already in the code; not written");
      continue;
    }
    groups.Add(file, paths[i]);
  }
  // Everything was skipped, so the add-in is not asked about a generation that would write
  // nothing.
  if (groups.order.empty()) return;
  if (reader) RefuseHiddenDeclarations(host, *reader, groups.TypeNames());
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package.guid;
  if (!host.Addin().Vantor_PreGenerate(repo, guid)) {
    work.notes.push_back("generation was cancelled; nothing was exported");
    return;
  }
  // Has to come before WriteGroups and the index further down, as both work on `contents`.
  MaterialisedContents(package, contents);
  WriteGroups(host, package, contents, options, groups, work);
  PathIndex model(contents.document_element());
  ElementIndex elements(package);
  for (const auto& file : groups.order) {
    for (const auto& path : groups.types[file]) {
      // The element and the document node are looked up separately, and either may be missing;
      // whichever exists is updated.
      auto element = elements.Find(path);
      if (element) element->CodeFile(file);
      if (pugi::xml_node node = model.Find(path)) {
        // A class now in code has the project's language, as the code side
        // says; an interface has none.
        bool isClass = std::string(node.name()) == "Class" && !(element && element->type == "Interface");
        // A language the model already states is kept.
        if (isClass && !language.empty() && !node.child("GenLanguage"))
          node.prepend_child("GenLanguage").text().set(language.c_str());
        pugi::xml_node genFile = node.child("GenFile");
        // An existing GenFile is reused, so a second export changes its text and adds no second
        // tag.
        if (!genFile) genFile = node.append_child("GenFile");
        genFile.text().set(file.c_str());
      }
    }
  }
}

// An empty `wanted` means every class. The result tells kNothing, where all classes were in the
// code already, from kCancelled, where the add-in declined; errors are thrown.
GenerateResult GenerateClasses(HostContext& host, HostPackage& package, const std::vector<std::string>& wanted,
                               HostWork& work) {
  auto doc = ParseModel(package.ExportText(), "the package " + package.name);
  auto reader = ReachProject(host, package);
  RequireCSharp(*reader, "nothing was generated");
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  std::string folder = ProjectFolderOf(*reader);
  CSharpOptions options;
  options.rootNamespace = RootNamespaceOf(*reader);
  PathIndex code(reader->RootNode());
  ElementIndex elements(package);
  FileGroups groups;
  std::set<std::string> found;
  for (pugi::xml_node node : TypeNodes(doc->document_element())) {
    std::string name = node.attribute("Name").value();
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
    // Recorded before the look into the code, so a wanted class that is already there gets a note
    // and is not reported as missing.
    found.insert(name);
    std::string path = GetElementPath(node);
    // Code the project has is never written over: generation adds what is
    // missing; enumerations follow the model through a forward merge.
    if (InCode(*reader, code, path, options.rootNamespace)) {
      work.notes.push_back(PathToDisplayName(path) + " is already in the code; not written");
      continue;
    }
    // The file is chosen in three steps: the document's GenFile, then the element's own code file,
    // then a new path from the reader. Only the first two are model input and go through
    // ResolveCodeFile.
    std::string file = node.child("GenFile").text().get();
    if (file.empty())
      if (auto e = elements.Find(path)) file = e->codeFile;
    file = file.empty() ? reader->GetNewFilePath(path) : ResolveCodeFile(folder, file, PathToDisplayName(path));
    groups.Add(file, path);
  }
  // Checked after the whole loop but before any write, so one misspelt name stops the generation
  // with no file touched.
  for (const auto& w : wanted)
    if (!found.count(w)) throw std::runtime_error("package " + package.name + " has no class " + w);
  if (found.empty()) throw std::runtime_error("package " + package.name + " has no class to generate");
  if (groups.order.empty()) return GenerateResult::kNothing;
  RefuseHiddenDeclarations(host, *reader, groups.TypeNames());
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package.guid;
  if (!host.Addin().Vantor_PreGenerate(repo, guid)) return GenerateResult::kCancelled;
  WriteGroups(host, package, *doc, options, groups, work);
  return GenerateResult::kDone;
}

}  // namespace halyard::hostside
