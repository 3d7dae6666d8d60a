// Builder: the objects of a stand-in Visual Studio instance, and the few
// C++ calls that fill them in a test.
//
//   auto vs = vs::VisualStudio::Start(os, "8.0");
//   vs::Project& p = vs.AddSolution(dir + "/Shop.sln")
//                        .AddProject("Shop", vs::kind::kCSharpProject, "{1A2B...}", dir + "/Shop");
//   vs::CodeElement& order = p.AddFile("Order.cs").AddNamespace("Shop").AddClass("Order");
//   order.SetAccess(vs::access::kPublic).Doc("<summary>An order.</summary>");
//   order.AddFunction("Total", "decimal").Param("tax", "int");
//   p.AddFile("Forms/Main.cs").SetDesigner(true);   // item in folder "Forms"
//
// Every object here is an automation::Object whose members carry the names
// of the automation model (Name, FullName, Kind, ProjectItems, CodeModel,
// ...). Builder calls are plain C++: they neither count as calls nor fail
// by fault injection. Objects are owned by their parents (instance, then
// solution, project, item, element); back references are weak. The
// VisualStudio handle (or the factory that started the instance) keeps the
// instance alive; once it is gone, calls on its objects fail with 462.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automation/Object.h"
#include "standins/visualstudio/Constants.h"

namespace standins::vs {

class Instance;
class Solution;
class Project;
class ProjectItem;
class CodeElement;
class Document;

using automation::Args;
using automation::InvokeKind;
using automation::ObjectPtr;
using automation::Variant;

// ModelObject: what every object of an instance shares: the instance it
// belongs to (for closing, call counting and fault injection).
class ModelObject : public automation::Object {
 public:
  explicit ModelObject(const std::shared_ptr<Instance>& instance) : instance_(instance) {}
  // The instance; Error 462 once it has gone.
  Instance& GetInstance() const;
  std::shared_ptr<Instance> InstancePtr() const;
  // The name a collection's Item(name) matches; empty when none.
  virtual std::string LookupName() const { return {}; }

 protected:
  // Counts the call and raises the error of a closed instance or of an
  // injected fault.
  void Enter(std::string_view member) const;
  // Weak: the instance owns its objects, and a caller's reference to an
  // object must not keep a closed instance alive.
  std::weak_ptr<Instance> instance_;
};

// Node: a ModelObject whose members come from `Self::Members()`.
template <class Self>
class Node : public ModelObject {
 public:
  using ModelObject::ModelObject;
  Variant Invoke(std::string_view name, InvokeKind kind, Args& args) override {
    Enter(name);
    return Self::Members().Invoke(static_cast<Self&>(*this), name, kind, args);
  }
  bool HasMember(std::string_view name) const override { return Self::Members().Has(name); }
};

// CodeElement: one element of a code model: namespace, class, interface,
// structure, enumeration, module, delegate, function, property, variable,
// parameter or IDL library (`kind`, the vsCMElement value).
class CodeElement : public Node<CodeElement> {
 public:
  static const automation::MemberTable<CodeElement>& Members();
  CodeElement(std::shared_ptr<Instance> instance, int32_t kind, std::string name);

  // Children. A dotted namespace name makes nested namespaces and returns
  // the innermost. Each returns the new element.
  CodeElement& AddNamespace(const std::string& name);
  CodeElement& AddClass(const std::string& name);
  CodeElement& AddInterface(const std::string& name);
  CodeElement& AddStruct(const std::string& name);
  CodeElement& AddEnum(const std::string& name);
  CodeElement& AddModule(const std::string& name);
  CodeElement& AddDelegate(const std::string& name, const std::string& returnType = "void");
  CodeElement& AddIdlLibrary(const std::string& name);
  CodeElement& AddFunction(const std::string& name, const std::string& returnType = "void");
  CodeElement& AddProperty(const std::string& name, const std::string& type, bool getter = true,
                           bool setter = true);
  CodeElement& AddVariable(const std::string& name, const std::string& type);
  // An enumeration constant (a variable).
  CodeElement& AddConstant(const std::string& name, const std::string& value = {});
  CodeElement& Add(std::shared_ptr<CodeElement> child);

  // Properties; each returns this element for chaining.
  CodeElement& Param(const std::string& name, const std::string& type);  // function, delegate, property
  CodeElement& Base(const std::string& fullName);        // base class / base interface
  CodeElement& Implements(const std::string& fullName);  // implemented interface of a class
  CodeElement& SetAccess(int32_t vsCMAccess);
  // The documentation comment in the automation model's form:
  // "<doc>" CR LF inner CR LF "</doc>".
  CodeElement& Doc(const std::string& innerXml);
  CodeElement& SetDocComment(const std::string& raw);
  CodeElement& SetLines(int32_t startLine, int32_t endLine);
  CodeElement& SetLocation(int32_t vsCMInfoLocation);
  CodeElement& SetShared(bool shared = true);
  // The enclosing element (this one at the top).
  CodeElement& Up();

  // Qualified name: enclosing namespaces and types joined by ".".
  std::string QualifiedName() const;
  CodeElement* FindChild(const std::string& name) const;

  std::string LookupName() const override { return name; }
  // An element of a 2003 instance lacks what the 2005 code model added.
  Variant Invoke(std::string_view name, InvokeKind kind, Args& args) override;
  bool HasMember(std::string_view name) const override;

  // What a walk of the code model reads of every type comes first, next
  // to the instance and the reference counts: a large project's elements
  // are met once each, and every further cache line is a further miss.
  int32_t kind;
  int32_t infoLocation = location::kProject;
  int32_t access = access::kPublic;

  struct Extras;

 private:
  std::unique_ptr<Extras> extras_;

 public:
  std::string name;
  std::weak_ptr<ProjectItem> item;  // the file declaring it; empty for external
  std::weak_ptr<Project> project;
  std::vector<std::shared_ptr<CodeElement>> children;    // Members / Children
  std::weak_ptr<CodeElement> parent;
  int32_t startLine = 1, startColumn = 1, endLine = 1, endColumn = 1;
  std::string type;  // return type, variable or property type, as written
  bool isShared = false;
  bool isPartial = false;
  bool isAbstract = false;
  bool isConstant = false;  // a const field; enumeration constants are constant anyway
  int32_t functionKind = 128;  // vsCMFunction: 1 constructor, 128 function, ...
  std::vector<std::shared_ptr<CodeElement>> parameters;  // Kind 6

  // What only some kinds of element have, kept apart: a large project has
  // many members, and most of them have none of it.
  struct Extras {
    // A walk reads the comment and the bases of every type: they lead.
    std::string docComment;
    std::vector<std::string> bases;
    // What Bases last answered, and the project's viewStamp it holds for:
    // a large project's bases are resolved once per change of its code,
    // as Visual Studio keeps them. A base the project declares is the
    // project's and held weakly, so that types naming each other (or
    // themselves) as bases do not keep each other alive; one made up for a
    // name outside the project is held here.
    mutable uint64_t basesStamp = ~uint64_t(0);
    mutable std::vector<std::weak_ptr<CodeElement>> resolvedBases;
    mutable std::vector<std::shared_ptr<CodeElement>> madeUpBases;
    std::vector<std::string> interfaces;
    std::string initializer;
    std::shared_ptr<CodeElement> getter, setter;  // property accessors (functions)
    // Set on merged namespace views of a project's code model: the
    // declarations they stand for.
    std::vector<std::shared_ptr<CodeElement>> mergedFrom;
    // What Members last answered, and the viewStamp it holds for: a large
    // project's namespace is listed once per change of its code.
    mutable std::shared_ptr<const std::vector<std::shared_ptr<automation::Object>>> members;
    mutable uint64_t membersStamp = ~uint64_t(0);
  };
  const Extras& Extra() const;
  Extras& MutableExtra();
  // The documentation comment; empty text keeps no Extras.
  const std::string& DocCommentText() const { return Extra().docComment; }
  void SetDocCommentText(std::string text);
};

// ProjectItem: a file or folder of a project, or an item of a solution
// folder (a file, or a sub-project through `subProject`).
class ProjectItem : public Node<ProjectItem> {
 public:
  static const automation::MemberTable<ProjectItem>& Members();
  ProjectItem(std::shared_ptr<Instance> instance, std::string name, std::string path, std::string kind);

  // Nested items; `relativePath` may name sub-folders ("Sub/A.cs").
  ProjectItem& AddFile(const std::string& relativePath);
  ProjectItem& AddFolder(const std::string& relativePath);
  // Text of the file when it does not exist on disk (builder projects).
  ProjectItem& SetText(const std::string& text);
  // The item opens in a designer by default (a form).
  ProjectItem& SetDesigner(bool designer = true);
  // Lines first..last (1-based) of the file are hidden when it is opened,
  // until outlining is toggled; the line `first` itself stays visible.
  ProjectItem& CollapseLines(int32_t first, int32_t last);
  ProjectItem& SetProperty(const std::string& name, const Variant& value);

  // Top-level code of the file.
  CodeElement& AddNamespace(const std::string& name);
  CodeElement& AddClass(const std::string& name);
  CodeElement& AddInterface(const std::string& name);
  CodeElement& AddStruct(const std::string& name);
  CodeElement& AddEnum(const std::string& name);
  CodeElement& AddModule(const std::string& name);
  CodeElement& AddDelegate(const std::string& name, const std::string& returnType = "void");
  CodeElement& AddIdlLibrary(const std::string& name);
  CodeElement& AddCode(std::shared_ptr<CodeElement> element);

  bool IsFolder() const;
  Project* GetProject() const { return project.lock().get(); }
  std::string LookupName() const override { return name; }

  std::string name;
  std::string path;  // full path of the file or folder
  std::string kind;
  std::vector<std::shared_ptr<ProjectItem>> items;
  std::vector<std::shared_ptr<CodeElement>> code;
  std::optional<std::string> text;
  bool designer = false;
  std::vector<std::pair<int32_t, int32_t>> collapsed;
  std::map<std::string, Variant, automation::NoCaseLess> properties;
  std::shared_ptr<Project> subProject;
  std::weak_ptr<ProjectItem> parentItem;
  std::weak_ptr<Project> project;
  // The item's code model was produced by parsing its file; it is parsed
  // again after its document is saved.
  bool parsed = false;
};

// A task item that a build of the project reports in addition to what
// parsing finds (builder projects).
struct BuildTask {
  int32_t priority = priority::kHigh;
  std::string file;
  int32_t line = 0;
  std::string description;
};

// Project: a project of the solution, or a solution folder
// (kind::kSolutionFolder) whose items hold sub-projects.
class Project : public Node<Project> {
 public:
  static const automation::MemberTable<Project>& Members();
  Project(std::shared_ptr<Instance> instance, std::string name, std::string kind);

  ProjectItem& AddFile(const std::string& relativePath);
  ProjectItem& AddFolder(const std::string& relativePath);
  // A file outside the project's folder: a linked item at the top, named by
  // its file name, whose path is the file's own full path.
  ProjectItem& AddLinkedFile(const std::string& fullPath);
  // A namespace of a referenced assembly (InfoLocation external).
  CodeElement& AddReferencedNamespace(const std::string& name);
  // "System" and "Microsoft" with a few external types, as a project that
  // references the framework lists them.
  Project& AddStandardReferences();
  Project& SetProperty(const std::string& name, const Variant& value);
  Project& SetLanguage(const std::string& languageGuid);
  Project& SetConfiguration(const std::string& name);
  // The project failed to load: FullName and most members then raise.
  Project& SetUnloaded(bool unloaded = true);
  // Task items the next builds report.
  Project& AddBuildTask(BuildTask task);
  // Solution folders: a project or folder inside this folder.
  Project& AddProject(const std::string& name, const std::string& kind, const std::string& guid,
                      const std::string& folder);
  Project& AddSolutionFolder(const std::string& name);
  // Writes a small project file to `fullName` naming the GUID and the
  // items, so that the project can be read back from disk.
  void WriteProjectFile() const;

  bool IsSolutionFolder() const;
  // Items of the project, depth first.
  std::vector<ProjectItem*> AllItems() const;
  ProjectItem* FindItemByPath(const std::string& path) const;
  // The item of that name and kind in `list` (the project's or an item's
  // items), the last when several match; null when none.
  ProjectItem* FindSibling(const std::vector<std::shared_ptr<ProjectItem>>& list, bool folder,
                           const std::string& name) const;
  // The first item of that name in `list`, of any kind, as
  // ProjectItems.Item(name) answers; null when none.
  ProjectItem* FindItemNamed(const std::vector<std::shared_ptr<ProjectItem>>& list, const std::string& name) const;
  // Records an item just appended to `list`.
  void AddedSibling(const std::vector<std::shared_ptr<ProjectItem>>& list, ProjectItem& item);
  // Every change to the items (added, renamed, moved) passes here.
  void ItemsChanged();
  std::string LookupName() const override { return uniqueName; }

  std::string name;
  std::string kind;
  std::string guid;
  std::string fullName;  // the project file
  std::string folder;    // without a trailing separator
  std::string uniqueName;
  std::string languageGuid;
  std::string configuration = "Debug";
  std::string platformName = "Any CPU";
  bool unloaded = false;
  bool fromDisk = false;
  // Format of the project file on disk: "msbuild", "2003" or "vcproj";
  // empty for a project the builder made.
  std::string fileFormat;
  std::vector<std::shared_ptr<ProjectItem>> items;
  std::vector<std::shared_ptr<CodeElement>> references;
  std::map<std::string, Variant, automation::NoCaseLess> properties;
  std::vector<BuildTask> buildTasks;
  std::weak_ptr<Solution> solution;
  std::weak_ptr<ProjectItem> parentItem;  // the solution folder's item holding it
  // Merged namespace views of the project's code model, by full name.
  std::map<std::string, std::shared_ptr<CodeElement>> namespaceViews;
  std::vector<std::shared_ptr<CodeElement>> topView;
  // The view as it stood after the items' code and before the references',
  // so that a file added at the end joins it without a rebuild.
  struct ItemsView {
    std::vector<std::shared_ptr<CodeElement>> top;
    std::unordered_set<const CodeElement*> listedViews;
    std::set<std::pair<int32_t, std::string>> listedTypes;
    std::vector<std::pair<std::shared_ptr<CodeElement>, size_t>> parts;  // each view's parts from items
  };
  std::optional<ItemsView> itemsView;
  uint64_t viewStamp = 0;
  uint64_t builtStamp = ~uint64_t(0);
  uint64_t itemsVersion = 0;
  // The project file as this instance last wrote it and where its next file
  // item goes, so that adding many files does not read it again each time;
  // used only while the file's stamp is the one it left.
  struct FileEdit {
    std::string bytes;
    size_t at = 0;                          // byte offset of the next item's line
    std::string before, after;              // an item's line around its path (UTF-8)
    int encoding = 0;                       // platform::TextEncoding of the file
    std::pair<uint64_t, int64_t> stamp{};   // size and time after the write
    // Items added since the file was last written, while its saves are
    // deferred; the file holds them once the project is saved.
    std::vector<std::string> unsaved;
  };
  std::optional<FileEdit> fileEdit;
  // Lookups by file path and by type name, so that finding an item or a
  // type does not walk the whole project; rebuilt when viewStamp moves.
  mutable std::unordered_map<std::string, ProjectItem*> itemsByPath;
  mutable uint64_t itemsStamp = ~uint64_t(0);
  mutable std::unordered_map<std::string, ProjectItem*> siblings;
  mutable std::unordered_map<std::string, ProjectItem*> siblingsByName;
  mutable uint64_t siblingsStamp = ~uint64_t(0);
  void IndexSiblingsIfStale() const;
  // Declarations of the files' code, in item order, then the references'.
  std::unordered_map<std::string, std::vector<CodeElement*>> typesByFullName;
  std::unordered_map<std::string, CodeElement*> referencedTypes;
  uint64_t typesStamp = ~uint64_t(0);
};

// Solution: the open solution of an instance.
class Solution : public Node<Solution> {
 public:
  static const automation::MemberTable<Solution>& Members();
  explicit Solution(std::shared_ptr<Instance> instance);

  Project& AddProject(const std::string& name, const std::string& kind, const std::string& guid,
                      const std::string& folder);
  Project& AddSolutionFolder(const std::string& name);
  Project& Add(std::shared_ptr<Project> project);
  // Writes the .sln (format 9.00 unless set) and every project file.
  void WriteToDisk() const;

  // Every project, solution folders' sub-projects included, depth first.
  std::vector<Project*> AllProjects() const;
  Project* FindProject(const std::string& nameOrUniqueName) const;

  std::string fullName;  // empty when no solution is open
  std::string formatVersion = "9.00";
  bool isOpen = false;
  std::vector<std::shared_ptr<Project>> projects;
  std::string activeConfiguration = "Debug";
};

}  // namespace standins::vs
