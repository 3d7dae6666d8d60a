// Solution, projects, project items: automation members and builder calls.
#include <algorithm>
#include <functional>
#include <sstream>

#include <pugixml.hpp>

#include "automation/NameArray.h"
#include "automation/Text.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/internal/Instance.h"

namespace standins::vs {

using automation::Arg;
using automation::EqualsNoCase;
using automation::Error;
using automation::MemberTable;
using automation::RequireArgs;
namespace errors = automation::errors;

namespace {

// Both slashes separate parts, and empty parts and "." are dropped: "Views\.\Home//Index.aspx"
// gives Views, Home, Index.aspx. A ".." is kept as an ordinary part, since nothing here climbs to
// a parent folder. Text such as "", "." or "\" gives an empty list, which AddItemPath turns into
// an error.
std::vector<std::string> SplitPath(const std::string& relative) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : relative) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// NewProject puts this behind the project name to make the file name. A kind that is not listed
// still gets an extension, ".proj", so fullName is complete for unknown project types too.
std::string ProjectFileExtension(const std::string& kind) {
  if (EqualsNoCase(kind, kind::kCSharpProject)) return ".csproj";
  if (EqualsNoCase(kind, kind::kVBProject)) return ".vbproj";
  if (EqualsNoCase(kind, kind::kCppProject)) return ".vcproj";
  if (EqualsNoCase(kind, kind::kJSharpProject)) return ".vjsproj";
  return ".proj";
}

// The Project constructor takes languageGuid from here. Kinds without a language, such as solution
// folders, give an empty string, and SetLanguage can replace the result later.
std::string LanguageOfKind(const std::string& kind) {
  if (EqualsNoCase(kind, kind::kCSharpProject)) return language::kCSharp;
  if (EqualsNoCase(kind, kind::kVBProject)) return language::kVB;
  if (EqualsNoCase(kind, kind::kCppProject)) return language::kCpp;
  if (EqualsNoCase(kind, kind::kJSharpProject)) return language::kJSharp;
  return {};
}

// Path of `path` relative to `folder` with backslashes, as UniqueName and
// project files write it; the path itself when it is not below the folder.
std::string RelativeTo(const std::string& folder, const std::string& path) {
  // Both sides are compared with forward slashes, so a mix of styles still matches.
  // "/work/Shop/Web/Web.csproj" below "/work/Shop" becomes "Web\Web.csproj".
  std::string f = automation::ReplaceAll(folder, "\\", "/");
  std::string p = automation::ReplaceAll(path, "\\", "/");
  // The closing slash makes the prefix end at a folder boundary. Without it "/work/Shopping/a.cs"
  // would count as lying below "/work/Shop" and come out as "ping\a.cs".
  if (!f.empty() && f.back() != '/') f += '/';
  if (automation::StartsWithNoCase(p, f)) return automation::ReplaceAll(p.substr(f.size()), "/", "\\");
  return automation::ReplaceAll(path, "/", "\\");
}

// Walks the parts of `relative` down from `items`, reusing an item where one matches and creating
// it where none does, and returns the last. With a folder "admin" present, adding
// "Admin\Users.aspx" creates one item, the file; the same call again creates nothing and returns
// that file. `project` and `parent` may be null: a null parent means the top level, a null project
// means the lists are searched one item at a time.
ProjectItem& AddItemPath(std::vector<std::shared_ptr<ProjectItem>>& items, const std::shared_ptr<Instance>& instance,
                         const std::shared_ptr<Project>& project, const std::shared_ptr<ProjectItem>& parent,
                         const std::string& baseFolder, const std::string& relative, bool folderLeaf) {
  auto parts = SplitPath(relative);
  if (parts.empty()) throw Error(kInvalidArg, "An item needs a name: '" + relative + "'", "Visual Studio");
  auto* list = &items;
  std::shared_ptr<ProjectItem> current = parent;
  std::string folder = baseFolder;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Parts before the last are folders in both cases; the last is a file unless the caller asked
    // for a folder. For "a\b\c.cs" this is false, false, true. The flag is part of the match, so a
    // file and a folder of the same name can stand side by side.
    bool leafFile = i + 1 == parts.size() && !folderLeaf;
    std::string path = platform::JoinPath(folder, parts[i]);
    std::shared_ptr<ProjectItem> found;
    // Items of a project are found through its index rather than by a walk over the list, which
    // matters when a large folder is filled file by file. The index gives a raw pointer, so the
    // shared pointer is taken from the item itself.
    if (project) {
      if (ProjectItem* known = project->FindSibling(*list, !leafFile, parts[i]))
        found = std::static_pointer_cast<ProjectItem>(known->shared_from_this());
    } else {
      // There is no break, so the last match wins, as it does in the index that FindSibling uses.
      for (auto& item : *list)
        if (EqualsNoCase(item->name, parts[i]) && item->IsFolder() != leafFile) found = item;
    }
    if (!found) {
      found = std::make_shared<ProjectItem>(instance, parts[i], path,
                                            leafFile ? kind::kPhysicalFile : kind::kPhysicalFolder);
      // The links to project and parent are set before the item enters the list, so an item found
      // there later already knows both.
      found->project = project;
      found->parentItem = current;
      list->push_back(found);
      // Must follow the push_back: it moves the project's version on and enters the new item in
      // the lookups that are current. Without it the next FindSibling would trust an index that
      // lacks the item, and a second one of the same name would be created.
      if (project) project->AddedSibling(*list, *found);
    }
    current = found;
    // `list` now points at the item's own member vector. Items are held by shared pointers and do
    // not move when the vector around them grows, so this address stays good and can serve as part
    // of the index keys.
    list = &found->items;
    folder = path;
  }
  return *current;
}

// Depth first, with each item ahead of its children. The items of a sub-project are not entered,
// because they hang on the sub-project and not on the item's own list.
void CollectItems(const std::vector<std::shared_ptr<ProjectItem>>& items, std::vector<ProjectItem*>& out) {
  for (auto& item : items) {
    out.push_back(item.get());
    CollectItems(item->items, out);
  }
}

// A solution folder comes before the projects inside it, and nested folders are followed to any
// depth. Looking at the top-level items of a project is enough, since Project::AddProject puts its
// sub-project items there.
void CollectProjects(const std::vector<std::shared_ptr<Project>>& projects, std::vector<Project*>& out) {
  for (auto& p : projects) {
    out.push_back(p.get());
    for (auto& item : p->items)
      if (item->subProject) CollectProjects({item->subProject}, out);
  }
}

}  // namespace

// ---- ProjectItem

ProjectItem::ProjectItem(std::shared_ptr<Instance> instance, std::string name, std::string path, std::string kind)
    : Node(instance), name(std::move(name)), path(std::move(path)), kind(std::move(kind)) {}

// Goes by the physical folder kind alone. An item that holds a sub-project is not a folder by this
// test, so callers that want plain files also have to check subProject.
bool ProjectItem::IsFolder() const { return EqualsNoCase(kind, kind::kPhysicalFolder); }

// The new item becomes a child of this one and its path starts from this item's path. The item has
// to be owned by a shared pointer already, because shared_from_this is used to make it the parent.
ProjectItem& ProjectItem::AddFile(const std::string& relativePath) {
  auto self = std::static_pointer_cast<ProjectItem>(shared_from_this());
  return AddItemPath(items, InstancePtr(), project.lock(), self, path, relativePath, false);
}

ProjectItem& ProjectItem::AddFolder(const std::string& relativePath) {
  auto self = std::static_pointer_cast<ProjectItem>(shared_from_this());
  return AddItemPath(items, InstancePtr(), project.lock(), self, path, relativePath, true);
}

// This and the next setters return the item itself so that calls can be chained. SetText stores
// the text and nothing more; the code model is filled separately, through AddCode.
ProjectItem& ProjectItem::SetText(const std::string& t) {
  text = t;
  return *this;
}
ProjectItem& ProjectItem::SetDesigner(bool d) {
  designer = d;
  return *this;
}
ProjectItem& ProjectItem::CollapseLines(int32_t first, int32_t last) {
  collapsed.emplace_back(first, last);
  return *this;
}
ProjectItem& ProjectItem::SetProperty(const std::string& n, const Variant& value) {
  properties[n] = value;
  return *this;
}

// Takes a whole tree of code elements and makes it part of this item. The tree is stamped as it
// stands at the moment of the call, so the item and project are known throughout it before it is
// listed in `code`.
CodeElement& ProjectItem::AddCode(std::shared_ptr<CodeElement> element) {
  auto self = std::static_pointer_cast<ProjectItem>(shared_from_this());
  // A std::function because the lambda calls itself. Besides children it has to reach parameters
  // and the getter and setter, which are kept outside `children` and would otherwise be left
  // without item and project.
  std::function<void(CodeElement&)> stamp = [&](CodeElement& e) {
    e.item = self;
    e.project = project;
    for (auto& c : e.children) stamp(*c);
    for (auto& p : e.parameters) stamp(*p);
    if (e.Extra().getter) stamp(*e.Extra().getter);
    if (e.Extra().setter) stamp(*e.Extra().setter);
  };
  stamp(*element);
  code.push_back(element);
  // Code has changed but the set of items has not, so viewStamp moves and itemsVersion stays. The
  // item lookups therefore remain current.
  if (auto p = project.lock()) ++p->viewStamp;
  return *element;
}

// A dotted name makes one element for each part: "Shop.Web.UI" gives Shop holding Web holding UI.
// The outermost is attached to the item first and the others are built beneath it. The innermost
// is returned, so types added to the result land in UI. An existing namespace of the same name in
// this item is not looked for.
CodeElement& ProjectItem::AddNamespace(const std::string& n) {
  auto parts = automation::Split(n, '.');
  auto ns = std::make_shared<CodeElement>(InstancePtr(), element::kNamespace, parts.front());
  AddCode(ns);
  CodeElement* inner = ns.get();
  for (size_t i = 1; i < parts.size(); ++i) inner = &inner->AddNamespace(parts[i]);
  return *inner;
}
CodeElement& ProjectItem::AddClass(const std::string& n) {
  return AddCode(std::make_shared<CodeElement>(InstancePtr(), element::kClass, n));
}
CodeElement& ProjectItem::AddInterface(const std::string& n) {
  return AddCode(std::make_shared<CodeElement>(InstancePtr(), element::kInterface, n));
}
CodeElement& ProjectItem::AddStruct(const std::string& n) {
  return AddCode(std::make_shared<CodeElement>(InstancePtr(), element::kStruct, n));
}
CodeElement& ProjectItem::AddEnum(const std::string& n) {
  return AddCode(std::make_shared<CodeElement>(InstancePtr(), element::kEnum, n));
}
CodeElement& ProjectItem::AddModule(const std::string& n) {
  return AddCode(std::make_shared<CodeElement>(InstancePtr(), element::kModule, n));
}
CodeElement& ProjectItem::AddDelegate(const std::string& n, const std::string& returnType) {
  auto e = std::make_shared<CodeElement>(InstancePtr(), element::kDelegate, n);
  // Set on the element before AddCode, so the delegate is complete when it joins the item.
  e->type = returnType;
  return AddCode(e);
}
CodeElement& ProjectItem::AddIdlLibrary(const std::string& n) {
  return AddCode(std::make_shared<CodeElement>(InstancePtr(), element::kIdlLibrary, n));
}

namespace {

// An item can have two open documents, one for text and one for the designer, and `designer` picks
// between them. Items are compared by address; a document whose item is gone locks to null and so
// matches none.
std::shared_ptr<Document> ItemDocument(Instance& instance, const ProjectItem& item, bool designer) {
  for (auto& doc : instance.documents)
    if (doc->designer == designer && doc->item.lock().get() == &item) return doc;
  return nullptr;
}

bool IsDesignerView(const std::string& viewKind) { return EqualsNoCase(viewKind, view::kDesigner); }
// An empty view kind is what the callers here pass when the script gave no argument, and it is
// treated like the explicit "any".
bool IsAnyView(const std::string& viewKind) { return viewKind.empty() || EqualsNoCase(viewKind, view::kAny); }

// Values set on the item come first, so SetProperty can override a computed one such as FullPath.
// `found` tells an unknown name apart from a known property whose value happens to be empty.
Variant ItemProperty(ProjectItem& item, const std::string& name, bool& found) {
  found = true;
  auto it = item.properties.find(name);
  if (it != item.properties.end()) return it->second;
  std::string full = item.path;
  if (item.IsFolder()) full = platform::JoinPath(full, "");
  if (EqualsNoCase(name, "FullPath") || EqualsNoCase(name, "LocalPath")) return Variant(full);
  if (EqualsNoCase(name, "FileName")) return Variant(item.name);
  if (EqualsNoCase(name, "URL")) return Variant("file:///" + full);
  if (EqualsNoCase(name, "Extension")) {
    // Counts from the last dot and keeps it: "Default.aspx.cs" gives ".cs", and "README" gives an
    // empty string.
    auto dot = item.name.rfind('.');
    return Variant(dot == std::string::npos ? std::string() : item.name.substr(dot));
  }
  found = false;
  return {};
}

}  // namespace

// Turns the asked view into one of the item's two documents and then into a window. For an item
// with a designer, an empty, "any" or primary view opens the designer; for one without, the same
// views open the text. Other view kinds open the text, except the designer view itself.
std::shared_ptr<Window> OpenItem(const std::shared_ptr<ProjectItem>& item, const std::string& viewKind) {
  Instance& instance = item->GetInstance();
  // Folders and sub-project items have no document of their own, so they are refused before a
  // document is opened for their path.
  if (item->IsFolder() || item->subProject) Fail(kFail, "The item cannot be opened: " + item->name);
  bool designer = IsDesignerView(viewKind) ||
                  ((EqualsNoCase(viewKind, view::kPrimary) || IsAnyView(viewKind)) && item->designer);
  // Reached when the designer view was asked for by name. The primary and "any" views set the flag
  // just for items that have a designer, so they cannot fail here.
  if (designer && !item->designer) Fail(kFail, "The item has no designer: " + item->name);
  auto doc = instance.OpenDocument(item->path, designer, item);
  auto window = instance.WindowFor(doc, viewKind);
  return window;
}

// The automation members by name. The table is a function-local static, built on the first call
// and shared by the items of every instance, so the lambdas capture no item and work on the one
// they are passed.
const MemberTable<ProjectItem>& ProjectItem::Members() {
  static const auto table =
      MemberTable<ProjectItem>()
          .Property(
              "Name", [](ProjectItem& i, Args&) { return Variant(i.name); },
              [](ProjectItem& i, Args&, const Variant& v) {
                // The name is part of the keys in the project's sibling lookups. ItemsChanged
                // makes them stale, so that the next lookup finds the item under its new name and
                // no longer under the old one.
                i.name = v.ToString();
                if (auto p = i.project.lock()) p->ItemsChanged();
              })
          .Method("FileNames",
                  [](ProjectItem& i, Args& a) {
                    // A missing index counts as 1, and both 0 and 1 are accepted and give the same
                    // name; 2 or -1 fails. A sub-project item answers with the file of its project
                    // and not with its own path.
                    int32_t index = Arg(a, 0).IsEmpty() ? 1 : Arg(a, 0).ToLong();
                    if (index < 0 || index > 1) Fail(kInvalidArg, "The parameter is incorrect.");
                    if (i.subProject) return Variant(i.subProject->fullName);
                    return Variant(i.IsFolder() ? platform::JoinPath(i.path, "") : i.path);
                  })
          .Get("FileCount", [](ProjectItem&, Args&) { return Variant(int16_t(1)); })
          .Get("Kind", [](ProjectItem& i, Args&) { return Variant(i.kind); })
          .Get("ProjectItems",
               [](ProjectItem& i, Args&) {
                 auto self = std::static_pointer_cast<ProjectItem>(i.shared_from_this());
                 return Variant(MakeProjectItems(i.InstancePtr(), i.project.lock(), self));
               })
          .Get("Properties",
               [](ProjectItem& i, Args&) {
                 auto self = std::static_pointer_cast<ProjectItem>(i.shared_from_this());
                 // The computed names come first and the set ones follow. A set property that
                 // differs from a listed name in case alone, such as "filename", is not listed a
                 // second time.
                 std::vector<std::string> names{"FullPath", "FileName", "LocalPath", "URL", "Extension"};
                 for (const auto& property : i.properties)
                   if (std::none_of(names.begin(), names.end(),
                                    [&](auto& x) { return EqualsNoCase(x, property.first); }))
                     names.push_back(property.first);
                 // The Properties object can outlive the item, so it holds a weak pointer. Once
                 // the item is gone each property reads as not found instead of reaching into
                 // freed memory or keeping the item alive.
                 std::weak_ptr<ProjectItem> weak = self;
                 return Variant(ObjectPtr(std::make_shared<Properties>(
                     i.InstancePtr(), names, [weak](const std::string& n, bool& found) -> Variant {
                       auto item = weak.lock();
                       if (!item) {
                         found = false;
                         return {};
                       }
                       return ItemProperty(*item, n, found);
                     })));
               })
          .Method("IsOpen",
                  [](ProjectItem& i, Args& a) {
                    std::string viewKind = Arg(a, 0).IsEmpty() ? std::string() : Arg(a, 0).ToString();
                    Instance& instance = i.GetInstance();
                    // Both documents are looked up first because the "any" view is satisfied by
                    // either one. The primary view follows the same rule as in OpenItem: the
                    // designer for items that have one, the text for the others.
                    bool text = ItemDocument(instance, i, false) != nullptr;
                    bool designer = ItemDocument(instance, i, true) != nullptr;
                    if (IsAnyView(viewKind)) return Bool(text || designer);
                    if (IsDesignerView(viewKind)) return Bool(designer);
                    if (EqualsNoCase(viewKind, view::kPrimary)) return Bool(i.designer ? designer : text);
                    return Bool(text);
                  })
          .Method("Open",
                  [](ProjectItem& i, Args& a) {
                    // Without an argument the primary view is opened, so an item with a designer
                    // shows that and any other item its text.
                    std::string viewKind = Arg(a, 0).IsEmpty() ? std::string(view::kPrimary) : Arg(a, 0).ToString();
                    auto self = std::static_pointer_cast<ProjectItem>(i.shared_from_this());
                    return Variant(ObjectPtr(OpenItem(self, viewKind)));
                  })
          .Get("Document",
               [](ProjectItem& i, Args&) {
                 Instance& instance = i.GetInstance();
                 // With both documents open the designer's is returned; the text document is the
                 // answer when no designer is open. With neither open the result is Nothing and
                 // not an error.
                 auto doc = ItemDocument(instance, i, true);
                 if (!doc) doc = ItemDocument(instance, i, false);
                 return doc ? Variant(ObjectPtr(doc)) : Nothing();
               })
          .Get("Object", [](ProjectItem& i, Args&) { return i.subProject ? Variant(ObjectPtr(i.subProject)) : Nothing(); })
          .Get("SubProject",
               [](ProjectItem& i, Args&) { return i.subProject ? Variant(ObjectPtr(i.subProject)) : Nothing(); })
          .Get("FileCodeModel",
               [](ProjectItem& i, Args&) {
                 // These items have no source text to model. Nothing lets a script walk all items
                 // and skip them without error handling.
                 if (i.IsFolder() || i.subProject) return Nothing();
                 auto self = std::static_pointer_cast<ProjectItem>(i.shared_from_this());
                 return Variant(MakeFileCodeModel(self));
               })
          .Get("ContainingProject",
               [](ProjectItem& i, Args&) {
                 auto p = i.project.lock();
                 return p ? Variant(ObjectPtr(p)) : Nothing();
               })
          .Get("Collection",
               [](ProjectItem& i, Args&) {
                 auto parent = i.parentItem.lock();
                 return Variant(MakeProjectItems(i.InstancePtr(), i.project.lock(), parent));
               })
          .Get("DTE", [](ProjectItem& i, Args&) { return Variant(ObjectPtr(i.GetInstance().dte)); })
          .Get("Saved",
               [](ProjectItem& i, Args&) {
                 // Looks at the text document alone. An item that is not open has nothing unsaved
                 // in it and so reports true.
                 auto doc = ItemDocument(i.GetInstance(), i, false);
                 return Bool(!doc || doc->saved);
               })
          .Method("Save", [](ProjectItem& i, Args& a) {
            auto doc = ItemDocument(i.GetInstance(), i, false);
            // A missing argument is passed on as an empty name. When the text document is not open
            // the call does nothing and does not fail.
            if (doc) doc->SaveNow(Arg(a, 0).IsEmpty() ? std::string() : Arg(a, 0).ToString());
            return Variant();
          });
  return table;
}

// ---- ProjectItems

namespace {

// The ProjectItems collection of a project's top level or, when `item` is set, of that item's
// children. It keeps no list of its own: Count and Item read the live list on each call, so items
// added after the object was handed out are seen. The shared pointers keep project and item alive
// as long as a script holds the collection.
class ProjectItemsObject : public Node<ProjectItemsObject> {
 public:
  ProjectItemsObject(std::shared_ptr<Instance> instance, std::shared_ptr<Project> project,
                     std::shared_ptr<ProjectItem> item)
      : Node(instance), project(std::move(project)), item(std::move(item)) {}
  static const MemberTable<ProjectItemsObject>& Members() {
    static const auto table =
        MemberTable<ProjectItemsObject>()
            .Get("Count", [](ProjectItemsObject& c, Args&) { return Variant(static_cast<int32_t>(c.List().size())); })
            .Method(std::string(automation::kNewEnum),
                    [](ProjectItemsObject& c, Args&) {
                      // The enumerator gets a copy of the list. A loop that adds items while it
                      // runs goes on over the items that were there when it began, and its
                      // position cannot be upset by the vector growing.
                      auto& list = c.List();
                      return Variant(MakeEnumerator(c.InstancePtr(), std::vector<ObjectPtr>(list.begin(), list.end())));
                    })
            .Method("Item",
                    [](ProjectItemsObject& c, Args& a) {
                      RequireArgs(a, 1);
                      auto& list = c.List();
                      if (a[0].IsNumeric()) {
                        // Positions start at 1: Item(1) is list[0], and with three items 3 is the
                        // last that works. 0, negative numbers and 4 fail before the list is
                        // touched.
                        int32_t i = a[0].ToLong();
                        if (i < 1 || i > static_cast<int32_t>(list.size()))
                          Fail(kInvalidArg, "The parameter is incorrect.");
                        return Variant(ObjectPtr(list[i - 1]));
                      }
                      // Names go through the project's index, whose keys contain the address of
                      // `list`. This works because List returns a reference to the real member
                      // vector; a copy of it would never be found. Of several items with equal
                      // names the first is returned.
                      if (ProjectItem* found = c.project->FindItemNamed(list, a[0].ToString()))
                        return Variant(ObjectPtr(found->shared_from_this()));
                      Fail(kInvalidArg, "The parameter is incorrect.");
                    })
            .Get("Parent",
                 [](ProjectItemsObject& c, Args&) {
                   return c.item ? Variant(ObjectPtr(c.item)) : Variant(ObjectPtr(c.project));
                 })
            .Get("ContainingProject", [](ProjectItemsObject& c, Args&) { return Variant(ObjectPtr(c.project)); })
            .Get("Kind", [](ProjectItemsObject&, Args&) { return Variant(kind::kPhysicalFolder); })
            .Method("AddFromFile",
                    [](ProjectItemsObject& c, Args& a) {
                      RequireArgs(a, 1);
                      // The arguments are checked first, so a call without a file name fails for
                      // that reason even on a solution folder. Solution folders hold sub-projects
                      // here and take no files.
                      if (!c.project || c.project->IsSolutionFolder())
                        Fail(kNotImpl, "Files cannot be added here.");
                      return Variant(ObjectPtr(AddFileToProject(*c.project, a[0].ToString())));
                    })
            .Method("AddFromFileCopy", [](ProjectItemsObject& c, Args& a) {
              RequireArgs(a, 1);
              if (!c.project || c.project->IsSolutionFolder()) Fail(kNotImpl, "Files cannot be added here.");
              return Variant(ObjectPtr(AddFileToProject(*c.project, a[0].ToString())));
            });
    return table;
  }
  // Reads `project` without a check when there is no item. MakeProjectItems is the place that
  // guarantees a project.
  std::vector<std::shared_ptr<ProjectItem>>& List() { return item ? item->items : project->items; }
  std::shared_ptr<Project> project;
  std::shared_ptr<ProjectItem> item;
};

}  // namespace

ObjectPtr MakeProjectItems(const std::shared_ptr<Instance>& instance, const std::shared_ptr<Project>& project,
                           const std::shared_ptr<ProjectItem>& item) {
  // An item refers to its project weakly, so a script may still hold an item whose project is
  // gone; locking then gives null. Stopping here means that the members of the collection can use
  // the project freely.
  if (!project) Fail(kFail, "The project is no longer available.");
  return std::make_shared<ProjectItemsObject>(instance, project, item);
}

// ---- Project

Project::Project(std::shared_ptr<Instance> instance, std::string name, std::string kind)
    : Node(instance), name(std::move(name)), kind(std::move(kind)) {
  // The parameter `kind` has been moved from by now and hides the member of the same name, so the
  // member has to be read through `this`. Without that the language would be worked out from a
  // moved-from string.
  languageGuid = LanguageOfKind(this->kind);
  if (EqualsNoCase(this->kind, kind::kCppProject)) platformName = "Win32";
}

bool Project::IsSolutionFolder() const { return EqualsNoCase(kind, kind::kSolutionFolder); }

// Starts at the project's own folder with no parent item, so the first part of the path becomes a
// top-level item. ProjectItem::AddFile does the same from within a folder.
ProjectItem& Project::AddFile(const std::string& relativePath) {
  auto self = std::static_pointer_cast<Project>(shared_from_this());
  return AddItemPath(items, InstancePtr(), self, nullptr, folder, relativePath, false);
}

ProjectItem& Project::AddFolder(const std::string& relativePath) {
  auto self = std::static_pointer_cast<Project>(shared_from_this());
  return AddItemPath(items, InstancePtr(), self, nullptr, folder, relativePath, true);
}

// Adds a file that may lie outside the project folder. It becomes a top-level item under its bare
// file name, keeps the full path as given, and no folder items are made for it. No existing item
// is looked for, so a second call with the same path adds a second item.
ProjectItem& Project::AddLinkedFile(const std::string& fullPath) {
  auto item = std::make_shared<ProjectItem>(InstancePtr(), platform::FileNameOf(fullPath), fullPath, kind::kPhysicalFile);
  item->project = std::static_pointer_cast<Project>(shared_from_this());
  items.push_back(item);
  // Comes after the push_back and after `project` is set, as in AddItemPath, so the lookups take
  // in a finished item that is already listed.
  AddedSibling(items, *item);
  return *item;
}

// Returns the namespace for a dotted name among the project's references and creates the parts
// that are missing. After "System", asking for "System.Collections" reuses System and adds
// Collections below it; asking again returns the same element. The top part is compared with
// regard to case.
CodeElement& Project::AddReferencedNamespace(const std::string& n) {
  auto self = std::static_pointer_cast<Project>(shared_from_this());
  auto parts = automation::Split(n, '.');
  std::shared_ptr<CodeElement> top;
  for (auto& r : references)
    if (r->name == parts.front()) top = r;
  if (!top) {
    top = std::make_shared<CodeElement>(InstancePtr(), element::kNamespace, parts.front());
    // Marks the namespace as coming from outside the project's own sources. Each level created
    // here gets the mark, since AddNamespace below is not told about it.
    top->infoLocation = location::kExternal;
    top->project = self;
    references.push_back(top);
  }
  CodeElement* inner = top.get();
  for (size_t i = 1; i < parts.size(); ++i) {
    CodeElement* next = inner->FindChild(parts[i]);
    // A child of that name may be a type instead of a namespace; the path cannot go on through it,
    // so a namespace is added beside it.
    if (!next || next->kind != element::kNamespace) {
      next = &inner->AddNamespace(parts[i]);
      next->infoLocation = location::kExternal;
    }
    inner = next;
  }
  ++viewStamp;
  return *inner;
}

// Builds a small set of well-known framework types, enough for lookups such as System.String or
// System.Collections.IEnumerable. The namespaces are marked external by AddReferencedNamespace,
// while each type has to go through the `external` helper. Namespaces are reused on a second call,
// but types are added without a look at what is there.
Project& Project::AddStandardReferences() {
  auto external = [](CodeElement& e) -> CodeElement& {
    e.infoLocation = location::kExternal;
    return e;
  };
  CodeElement& system = AddReferencedNamespace("System");
  for (const char* t : {"Object", "String", "Exception", "Attribute", "EventArgs"}) external(system.AddClass(t));
  external(system.AddStruct("Int32"));
  external(system.AddInterface("IDisposable"));
  CodeElement& collections = AddReferencedNamespace("System.Collections");
  external(collections.AddClass("ArrayList"));
  external(collections.AddInterface("IEnumerable"));
  CodeElement& win32 = AddReferencedNamespace("Microsoft.Win32");
  external(win32.AddClass("Registry"));
  return *this;
}

Project& Project::SetProperty(const std::string& n, const Variant& value) {
  properties[n] = value;
  return *this;
}
Project& Project::SetLanguage(const std::string& guid) {
  languageGuid = guid;
  return *this;
}
Project& Project::SetConfiguration(const std::string& n) {
  configuration = n;
  return *this;
}
Project& Project::SetUnloaded(bool u) {
  unloaded = u;
  return *this;
}
Project& Project::AddBuildTask(BuildTask task) {
  buildTasks.push_back(std::move(task));
  return *this;
}

// Creates a project without putting it in any list; Solution::Add or Project::AddProject does
// that. The solution is passed in because uniqueName is worked out from its location, here and
// once. The solution therefore needs its fullName before projects are created, or they get their
// full path as unique name.
static std::shared_ptr<Project> NewProject(const std::shared_ptr<Instance>& instance, const std::string& name,
                                           const std::string& kindGuid, const std::string& guid,
                                           const std::string& folder, const std::shared_ptr<Solution>& solution) {
  auto project = std::make_shared<Project>(instance, name, kindGuid);
  project->guid = guid;
  project->solution = solution;
  // A solution folder has no file on disk: folder and fullName stay empty, and its plain name
  // serves as unique name.
  if (project->IsSolutionFolder()) {
    project->uniqueName = name;
    return project;
  }
  project->folder = folder;
  project->fullName = platform::JoinPath(folder, name + ProjectFileExtension(kindGuid));
  // With the solution at "/work/Shop/Shop.sln", a C# project Web in "/work/Shop/Web" gets fullName
  // "/work/Shop/Web/Web.csproj" and uniqueName "Web\Web.csproj". A null solution, or one without a
  // file name, leaves this empty and uniqueName equal to fullName.
  std::string solutionFolder = solution && !solution->fullName.empty() ? platform::ParentFolder(solution->fullName) : "";
  project->uniqueName = solutionFolder.empty() ? project->fullName : RelativeTo(solutionFolder, project->fullName);
  return project;
}

// Nests a project in this solution folder by means of an item that holds it. The chain of
// ownership runs downwards, from folder to item to sub-project; the links back, parentItem and the
// item's project, are weak, so no cycle keeps them alive.
Project& Project::AddProject(const std::string& n, const std::string& kindGuid, const std::string& guid,
                             const std::string& f) {
  if (!IsSolutionFolder()) throw Error(kFail, "Only a solution folder holds projects", "Visual Studio");
  auto self = std::static_pointer_cast<Project>(shared_from_this());
  auto project = NewProject(InstancePtr(), n, kindGuid, guid, f, solution.lock());
  auto item = std::make_shared<ProjectItem>(InstancePtr(), n, project->fullName, kind::kSubProject);
  item->subProject = project;
  item->project = self;
  project->parentItem = item;
  items.push_back(item);
  // The item was pushed directly and not through AddItemPath. Making the lookups stale here has
  // them built again, with the new item, at the next search.
  ItemsChanged();
  return *project;
}

Project& Project::AddSolutionFolder(const std::string& n) {
  return AddProject(n, kind::kSolutionFolder, "{" + std::string("00000000-0000-0000-0000-") + "000000000000}", "");
}

// The pointers are not owning: they are good as long as the items stay in the tree, so the result
// is for immediate use and should not be stored.
std::vector<ProjectItem*> Project::AllItems() const {
  std::vector<ProjectItem*> out;
  CollectItems(items, out);
  return out;
}

namespace {

// An item among its siblings, as AddItemPath matches them: by list, kind
// of item and name without regard to case.
std::string SiblingKey(const std::vector<std::shared_ptr<ProjectItem>>& list, bool folder, const std::string& name) {
  // The address of the list stands for the parent folder, which spares building a path. In a list
  // at address 1000 a file "Web.config" has the key "1000|f|web.config" and a folder of that name
  // "1000|d|web.config", so neither hides the other.
  return std::to_string(reinterpret_cast<uintptr_t>(&list)) + (folder ? "|d|" : "|f|") +
         automation::ToLowerAscii(name);
}

// An item among its siblings by name alone, as ProjectItems.Item matches.
std::string NameKey(const std::vector<std::shared_ptr<ProjectItem>>& list, const std::string& name) {
  // Files and folders share one key here, unlike in SiblingKey, because a script gives a name
  // without saying which it wants. Case is folded by a different function too, so the keys of the
  // two maps cannot be exchanged.
  return std::to_string(reinterpret_cast<uintptr_t>(&list)) + "|" + automation::FoldCase(name);
}

void IndexSiblings(const std::vector<std::shared_ptr<ProjectItem>>& list,
                   std::unordered_map<std::string, ProjectItem*>& index,
                   std::unordered_map<std::string, ProjectItem*>& byName) {
  for (auto& item : list) {
    index[SiblingKey(list, item->IsFolder(), item->name)] = item.get();  // the last of equal names wins
    byName.emplace(NameKey(list, item->name), item.get());               // the first wins
    IndexSiblings(item->items, index, byName);
  }
}

}  // namespace

// `list` must be the project's own items vector or that of an item within it, passed by reference,
// because its address is part of the key. For any other list the result is null, as it is for an
// unknown name.
ProjectItem* Project::FindSibling(const std::vector<std::shared_ptr<ProjectItem>>& list, bool folder,
                                  const std::string& itemName) const {
  IndexSiblingsIfStale();
  auto it = siblings.find(SiblingKey(list, folder, itemName));
  return it == siblings.end() ? nullptr : it->second;
}

ProjectItem* Project::FindItemNamed(const std::vector<std::shared_ptr<ProjectItem>>& list,
                                    const std::string& itemName) const {
  IndexSiblingsIfStale();
  auto it = siblingsByName.find(NameKey(list, itemName));
  return it == siblingsByName.end() ? nullptr : it->second;
}

// Builds both sibling lookups anew if the items have changed since the last time. It is const
// because the maps are caches and not part of the project's state. They hold raw pointers, so any
// code that adds, removes or renames items has to call ItemsChanged or AddedSibling, or a later
// search may return an item that is gone.
void Project::IndexSiblingsIfStale() const {
  if (siblingsStamp == itemsVersion) return;
  siblings.clear();
  siblingsByName.clear();
  IndexSiblings(items, siblings, siblingsByName);
  siblingsStamp = itemsVersion;
}

// itemsVersion is what the lookups compare their stamps with, so raising it makes all of them
// stale at once without clearing any. viewStamp rises as well, but it also moves when code or
// references are added, which leaves the item lookups alone.
void Project::ItemsChanged() {
  ++itemsVersion;
  ++viewStamp;
}

void Project::AddedSibling(const std::vector<std::shared_ptr<ProjectItem>>& list, ProjectItem& item) {
  // The lookups that were current take the new item in rather than being
  // built again, so that adding files one by one stays linear.
  const bool siblingsCurrent = siblingsStamp == itemsVersion;
  // Both flags must be read before ItemsChanged, because after it no stamp equals the version any
  // more. Say version and siblingsStamp are 5 and itemsStamp is 3: the version becomes 6, the
  // sibling maps take the item and go to 6, and the path map stays at 3 to be rebuilt when it is
  // next needed.
  const bool pathsCurrent = itemsStamp == itemsVersion;
  ItemsChanged();
  if (siblingsCurrent) {
    // Assignment here and emplace on the next line repeat the rules of IndexSiblings: the newest
    // item wins in the first map, the earliest in the second. The item stands last in its list, so
    // a full rebuild would give the same result.
    siblings[SiblingKey(list, item.IsFolder(), item.name)] = &item;
    siblingsByName.emplace(NameKey(list, item.name), &item);
    siblingsStamp = itemsVersion;
  }
  if (pathsCurrent) {
    // Folders and sub-projects are left out, as in the full build in FindItemByPath. A path that
    // is already known keeps its first item.
    if (!item.IsFolder() && !item.subProject) itemsByPath.emplace(NormalizePath(item.path), &item);
    itemsStamp = itemsVersion;
  }
}

// Finds a file item by its full path, whatever folder it is in, and returns null if there is none.
// The map has its own stamp, apart from the sibling lookups, so it is built when a path is first
// asked for and not by every project that gets files. Stored and asked paths both pass through
// NormalizePath, so two spellings that it makes equal meet.
ProjectItem* Project::FindItemByPath(const std::string& p) const {
  if (itemsStamp != itemsVersion) {
    itemsByPath.clear();
    for (ProjectItem* item : AllItems())
      if (!item->IsFolder() && !item->subProject) itemsByPath.emplace(NormalizePath(item->path), item);
    itemsStamp = itemsVersion;
  }
  auto it = itemsByPath.find(NormalizePath(p));
  return it == itemsByPath.end() ? nullptr : it->second;
}

// Writes the project file afresh from the items in memory, in one of two forms: the Visual C++
// one, or MSBuild for all other kinds. An existing file at fullName is replaced as a whole, so
// anything in it that is not modelled here is lost. Solution folders have no file and are skipped.
void Project::WriteProjectFile() const {
  if (IsSolutionFolder()) return;
  pugi::xml_document doc;
  bool cpp = EqualsNoCase(kind, kind::kCppProject);
  std::vector<ProjectItem*> files;
  for (ProjectItem* item : AllItems())
    if (!item->IsFolder()) files.push_back(item);
  if (cpp) {
    auto root = doc.append_child("VisualStudioProject");
    root.append_attribute("ProjectType") = "Visual C++";
    root.append_attribute("Version") = "8.00";
    root.append_attribute("Name") = name.c_str();
    root.append_attribute("ProjectGUID") = guid.c_str();
    // Paths are written relative to the project and with a leading ".\": "src/main.cpp" in the
    // project folder becomes ".\src\main.cpp".
    auto filesNode = root.append_child("Files");
    for (ProjectItem* item : files)
      filesNode.append_child("File").append_attribute("RelativePath") =
          (".\\" + RelativeTo(folder, item->path)).c_str();
  } else {
    auto root = doc.append_child("Project");
    root.append_attribute("DefaultTargets") = "Build";
    root.append_attribute("xmlns") = "http://schemas.microsoft.com/developer/msbuild/2003";
    auto group = root.append_child("PropertyGroup");
    group.append_child("ProjectGuid").text() = guid.c_str();
    group.append_child("OutputType").text() = "Library";
    // A RootNamespace that was set, by SetProperty or by a script through the Properties
    // collection, goes into the file; otherwise the project name is used. ProjectProperty falls
    // back in the same way, so the file and the automation model agree.
    auto rootNs = properties.find("RootNamespace");
    group.append_child("RootNamespace").text() =
        rootNs != properties.end() ? rootNs->second.ToString().c_str() : name.c_str();
    group.append_child("AssemblyName").text() = name.c_str();
    // Files below the project folder are listed by relative path, such as "Admin\Users.aspx". A
    // linked file from elsewhere keeps its whole path, because RelativeTo cannot shorten it.
    auto itemGroup = root.append_child("ItemGroup");
    for (ProjectItem* item : files)
      itemGroup.append_child("Compile").append_attribute("Include") = RelativeTo(folder, item->path).c_str();
  }
  std::ostringstream out;
  // Saved to memory first, with a byte-order mark and as UTF-8, so that the file is written in one
  // atomic step and a reader never meets half a document.
  doc.save(out, "  ", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf8);
  Instance& instance = GetInstance();
  // The folder has to exist before the write. A project built in memory may name one that has not
  // been created yet.
  if (!folder.empty() && !instance.files.IsDirectory(folder)) instance.files.MakeDirectory(folder);
  instance.files.WriteFileAtomic(fullName, out.str());
}

namespace {

// The counterpart of ItemProperty for projects. Set values win over computed ones. The computed
// names depend on the kind: a C++ project knows ProjectDirectory and ProjectFile, while the others
// know RootNamespace, DefaultNamespace and AssemblyName, all three answered with the project name.
Variant ProjectProperty(Project& p, const std::string& name, bool& found) {
  found = true;
  auto it = p.properties.find(name);
  if (it != p.properties.end()) return it->second;
  bool cpp = EqualsNoCase(p.kind, kind::kCppProject);
  std::string dir = platform::JoinPath(p.folder, "");
  if (EqualsNoCase(name, "FullPath") || EqualsNoCase(name, "LocalPath")) return Variant(dir);
  if (EqualsNoCase(name, "FileName")) return Variant(platform::FileNameOf(p.fullName));
  if (cpp) {
    if (EqualsNoCase(name, "ProjectDirectory")) return Variant(dir);
    if (EqualsNoCase(name, "ProjectFile")) return Variant(platform::FileNameOf(p.fullName));
  } else {
    if (EqualsNoCase(name, "RootNamespace") || EqualsNoCase(name, "DefaultNamespace") ||
        EqualsNoCase(name, "AssemblyName"))
      return Variant(p.name);
  }
  found = false;
  return {};
}

// Guards the members that need the project's contents. Name, UniqueName and Kind do not call it,
// so a script can still list an unloaded project and recognise it by its Kind before touching
// anything else.
void RequireLoaded(const Project& p) {
  if (p.unloaded) Fail(kNotImpl, "The project '" + p.name + "' is unavailable.");
}

// A view of the project's one configuration. It stores no values: the names are read from the
// project at each call, so a later SetConfiguration shows through objects already handed out.
class Configuration : public Node<Configuration> {
 public:
  Configuration(std::shared_ptr<Instance> instance, std::shared_ptr<Project> project)
      : Node(instance), project(std::move(project)) {}
  static const MemberTable<Configuration>& Members() {
    static const auto table =
        MemberTable<Configuration>()
            .Get("ConfigurationName", [](Configuration& c, Args&) { return Variant(c.project->configuration); })
            .Get("PlatformName", [](Configuration& c, Args&) { return Variant(c.project->platformName); })
            .Get("IsBuildable", [](Configuration&, Args&) { return Bool(true); })
            .Get("Owner", [](Configuration& c, Args&) { return Variant(ObjectPtr(c.project)); });
    return table;
  }
  std::shared_ptr<Project> project;
};

// Presents a project as having a single configuration, which is why Count is 1 and the row names
// hold one entry. ActiveConfiguration makes a new object on each call; two of them are different
// objects but read the same project.
class ConfigurationManager : public Node<ConfigurationManager> {
 public:
  ConfigurationManager(std::shared_ptr<Instance> instance, std::shared_ptr<Project> project)
      : Node(instance), project(std::move(project)) {}
  static const MemberTable<ConfigurationManager>& Members() {
    static const auto table =
        MemberTable<ConfigurationManager>()
            .Get("ActiveConfiguration",
                 [](ConfigurationManager& c, Args&) {
                   return Variant(ObjectPtr(std::make_shared<Configuration>(c.InstancePtr(), c.project)));
                 })
            .Get("Count", [](ConfigurationManager&, Args&) { return Variant(1); })
            .Get("ConfigurationRowNames",
                 [](ConfigurationManager& c, Args&) {
                   return automation::VariantArray({Variant(c.project->configuration)}, 0);
                 });
    return table;
  }
  std::shared_ptr<Project> project;
};

}  // namespace

const MemberTable<Project>& Project::Members() {
  static const auto table =
      MemberTable<Project>()
          .Property(
              "Name", [](Project& p, Args&) { return Variant(p.name); },
              [](Project& p, Args&, const Variant& v) { p.name = v.ToString(); })
          .Get("UniqueName", [](Project& p, Args&) { return Variant(p.uniqueName); })
          .Get("Kind", [](Project& p, Args&) { return Variant(p.unloaded ? kind::kUnloadedProject : p.kind); })
          .Get("FullName",
               [](Project& p, Args&) {
                 RequireLoaded(p);
                 return Variant(p.fullName);
               })
          .Get("FileName",
               [](Project& p, Args&) {
                 RequireLoaded(p);
                 return Variant(p.fullName);
               })
          .Get("DTE", [](Project& p, Args&) { return Variant(ObjectPtr(p.GetInstance().dte)); })
          .Get("ProjectItems",
               [](Project& p, Args&) {
                 RequireLoaded(p);
                 auto self = std::static_pointer_cast<Project>(p.shared_from_this());
                 return Variant(MakeProjectItems(p.InstancePtr(), self, nullptr));
               })
          .Get("Properties",
               [](Project& p, Args&) {
                 RequireLoaded(p);
                 // Checked after RequireLoaded. A solution folder is loaded but has no project
                 // properties, so it answers Nothing, where an unloaded project raises an error.
                 if (p.IsSolutionFolder()) return Nothing();
                 std::vector<std::string> names{"FullPath", "LocalPath", "FileName"};
                 if (EqualsNoCase(p.kind, kind::kCppProject)) {
                   // The listed names have to match what ProjectProperty can answer for this kind;
                   // a name added in one place is needed in the other as well.
                   names.insert(names.end(), {"ProjectDirectory", "ProjectFile"});
                 } else {
                   names.insert(names.end(), {"RootNamespace", "DefaultNamespace", "AssemblyName"});
                 }
                 for (const auto& property : p.properties)
                   if (std::none_of(names.begin(), names.end(),
                                    [&](auto& x) { return EqualsNoCase(x, property.first); }))
                     names.push_back(property.first);
                 // Weak for the same reason as in the properties of an item: a collection held by
                 // a script must neither keep a removed project alive nor reach into it.
                 std::weak_ptr<Project> weak = std::static_pointer_cast<Project>(p.shared_from_this());
                 return Variant(ObjectPtr(std::make_shared<Properties>(
                     p.InstancePtr(), names,
                     [weak](const std::string& n, bool& found) -> Variant {
                       auto project = weak.lock();
                       if (!project) {
                         found = false;
                         return {};
                       }
                       return ProjectProperty(*project, n, found);
                     },
                     [weak](const std::string& n, const Variant& v) {
                       // Project properties can be written. The value goes into the map that
                       // ProjectProperty reads first, so it is returned from then on, even for a
                       // name that was computed before. False reports that the project is gone and
                       // nothing was stored.
                       auto project = weak.lock();
                       if (!project) return false;
                       project->properties[n] = v;
                       return true;
                     })));
               })
          .Get("CodeModel",
               [](Project& p, Args&) {
                 RequireLoaded(p);
                 if (p.IsSolutionFolder()) return Nothing();
                 return Variant(MakeCodeModel(std::static_pointer_cast<Project>(p.shared_from_this())));
               })
          .Get("ConfigurationManager",
               [](Project& p, Args&) {
                 RequireLoaded(p);
                 if (p.IsSolutionFolder()) return Nothing();
                 return Variant(ObjectPtr(std::make_shared<ConfigurationManager>(
                     p.InstancePtr(), std::static_pointer_cast<Project>(p.shared_from_this()))));
               })
          .Get("Object", [](Project& p, Args&) { return Variant(p.shared_from_this()); })
          .Get("ParentProjectItem",
               [](Project& p, Args&) {
                 auto item = p.parentItem.lock();
                 return item ? Variant(ObjectPtr(item)) : Nothing();
               })
          .Get("Collection",
               [](Project& p, Args&) {
                 Instance& instance = p.GetInstance();
                 // The list is copied from the instance's current solution and holds its top-level
                 // projects. This is so for a nested project as well, which is therefore not in
                 // its own Collection.
                 std::vector<ObjectPtr> list(instance.solution->projects.begin(), instance.solution->projects.end());
                 return Variant(ObjectPtr(std::make_shared<ObjectList>(p.InstancePtr(), list, instance.solution)));
               })
          .Get("Saved", [](Project& p, Args&) { return Bool(!p.fileEdit || p.fileEdit->unsaved.empty()); })
          .Method("Save", [](Project& p, Args&) {
            SaveProjectFile(p.GetInstance(), p);
            return Variant();
          });
  return table;
}

// ---- Solution

Solution::Solution(std::shared_ptr<Instance> instance) : Node(instance) {}

// `self` is given to NewProject before the project is listed, because the unique name depends on
// the solution's folder. Add then sets the same link again, which matters for projects that were
// made elsewhere.
Project& Solution::AddProject(const std::string& n, const std::string& kindGuid, const std::string& guid,
                              const std::string& f) {
  auto self = std::static_pointer_cast<Solution>(shared_from_this());
  return Add(NewProject(InstancePtr(), n, kindGuid, guid, f, self));
}

Project& Solution::AddSolutionFolder(const std::string& n) {
  return AddProject(n, kind::kSolutionFolder, "{00000000-0000-0000-0000-000000000000}", "");
}

// Takes shared ownership of a project and lists it at the top level. The link back to the solution
// is weak. uniqueName is left as it is, so a project made elsewhere must bring its own.
Project& Solution::Add(std::shared_ptr<Project> project) {
  project->solution = std::static_pointer_cast<Solution>(shared_from_this());
  projects.push_back(project);
  return *project;
}

// Includes solution folders and unloaded projects, so callers that want something to build have to
// filter, as SolutionBuild does. The pointers are not owning.
std::vector<Project*> Solution::AllProjects() const {
  std::vector<Project*> out;
  CollectProjects(projects, out);
  return out;
}

// Two passes, so that a unique name anywhere in the solution beats a plain name earlier in the
// list. "Web\Web.csproj" is found in the first pass and "Web" normally in the second; but a
// solution folder called Web has that as its unique name and is then found first. Null means no
// match.
Project* Solution::FindProject(const std::string& nameOrUniqueName) const {
  for (Project* p : AllProjects())
    if (EqualsNoCase(p->uniqueName, nameOrUniqueName)) return p;
  for (Project* p : AllProjects())
    if (EqualsNoCase(p->name, nameOrUniqueName)) return p;
  return nullptr;
}

// Writes the solution file and then the file of each project, nested ones included. It needs
// fullName to be set, since the folder and the relative project paths come from it.
void Solution::WriteToDisk() const {
  std::string folder = platform::ParentFolder(fullName);
  std::string text = "\r\nMicrosoft Visual Studio Solution File, Format Version " + formatVersion + "\r\n";
  auto projectsAll = AllProjects();
  std::vector<std::pair<std::string, std::string>> nesting;
  for (Project* p : projectsAll) {
    // In the file, solution folders carry a different type guid from the one automation reports as
    // their Kind. They also have no path, so their name is written twice.
    std::string type = p->IsSolutionFolder() ? kind::kSolutionFolderInFile : p->kind;
    std::string path = p->IsSolutionFolder() ? p->name : RelativeTo(folder, p->fullName);
    text += "Project(\"" + type + "\") = \"" + p->name + "\", \"" + path + "\", \"" + p->guid + "\"\r\nEndProject\r\n";
    // Gathered while the projects are written but needed later, because the nesting section stands
    // in the Global part behind the whole project list. Each pair is child first, then parent.
    for (auto& item : p->items)
      if (item->subProject) nesting.emplace_back(item->subProject->guid, p->guid);
  }
  text += "Global\r\n";
  // The section is left out entirely for a flat solution.
  if (!nesting.empty()) {
    text += "\tGlobalSection(NestedProjects) = preSolution\r\n";
    for (auto& [child, parent] : nesting) text += "\t\t" + child + " = " + parent + "\r\n";
    text += "\tEndGlobalSection\r\n";
  }
  text += "EndGlobal\r\n";
  Instance& instance = GetInstance();
  // The text is built without a byte-order mark and gets the UTF-8 one here, in front of the blank
  // first line.
  instance.files.WriteFileAtomic(fullName, "\xEF\xBB\xBF" + text);
  for (Project* p : projectsAll) p->WriteProjectFile();
}

namespace {

// Reads the name from the solution at each call. Activate accepts the call and leaves the active
// configuration as it is.
class SolutionConfiguration : public Node<SolutionConfiguration> {
 public:
  SolutionConfiguration(std::shared_ptr<Instance> instance, std::shared_ptr<Solution> solution)
      : Node(instance), solution(std::move(solution)) {}
  static const MemberTable<SolutionConfiguration>& Members() {
    static const auto table = MemberTable<SolutionConfiguration>()
                                  .Get("Name", [](SolutionConfiguration& c, Args&) {
                                    return Variant(c.solution->activeConfiguration);
                                  })
                                  .Method("Activate", [](SolutionConfiguration&, Args&) { return Variant(); });
    return table;
  }
  std::shared_ptr<Solution> solution;
};

// Builds are run at once, inside the call; the "done" event is queued afterwards. Results are left
// in the instance's buildTasks, from which LastBuildInfo reads.
class SolutionBuild : public Node<SolutionBuild> {
 public:
  SolutionBuild(std::shared_ptr<Instance> instance, std::shared_ptr<Solution> solution)
      : Node(instance), solution(std::move(solution)) {}
  static const MemberTable<SolutionBuild>& Members() {
    static const auto table =
        MemberTable<SolutionBuild>()
            .Method("BuildProject",
                    [](SolutionBuild& b, Args& a) {
                      RequireArgs(a, 2);
                      Instance& instance = b.GetInstance();
                      // Two arguments are required and the third is optional. a[2] is read just
                      // when Arg found a value there, so a call with two arguments does not run
                      // past the end.
                      BuildRecord record{a[0].ToString(), a[1].ToString(), Arg(a, 2).IsEmpty() ? false : a[2].ToBool()};
                      Project* project = b.solution->FindProject(record.uniqueName);
                      // Checked before the record is stored, so a refused request leaves no trace
                      // in `builds` and queues no event.
                      if (!project || project->IsSolutionFolder() || project->unloaded)
                        Fail(kInvalidArg, "The project '" + record.uniqueName + "' cannot be built.");
                      instance.builds.push_back(record);
                      RunBuild(instance, *project);
                      instance.QueueBuildDone(build::kScopeProject, build::kActionBuild);
                      return Variant();
                    })
            .Method("Build",
                    [](SolutionBuild& b, Args&) {
                      Instance& instance = b.GetInstance();
                      // Starts from an empty list, so that tasks of an earlier build do not mix
                      // with this one.
                      instance.buildTasks.clear();
                      for (Project* p : b.solution->AllProjects())
                        if (!p->IsSolutionFolder() && !p->unloaded) {
                          // What RunBuild leaves in buildTasks is taken as the tasks of this one
                          // project. The earlier ones are set aside first and put back in front,
                          // so the final list runs in project order: two tasks from the first
                          // project and one from the second give three, the first project's
                          // leading.
                          std::vector<BuildTask> keep = instance.buildTasks;
                          RunBuild(instance, *p);
                          keep.insert(keep.end(), instance.buildTasks.begin(), instance.buildTasks.end());
                          instance.buildTasks = keep;
                        }
                      // A build of the whole solution is recorded with an empty project name,
                      // which tells it from the records of BuildProject. One event with solution
                      // scope is queued after all projects, not one for each.
                      instance.builds.push_back({b.solution->activeConfiguration, "", false});
                      instance.QueueBuildDone(build::kScopeSolution, build::kActionBuild);
                      return Variant();
                    })
            .Get("ActiveConfiguration",
                 [](SolutionBuild& b, Args&) {
                   return Variant(ObjectPtr(std::make_shared<SolutionConfiguration>(b.InstancePtr(), b.solution)));
                 })
            .Get("BuildState", [](SolutionBuild&, Args&) { return Variant(3); })  // vsBuildStateDone
            .Get("LastBuildInfo",
                 [](SolutionBuild& b, Args&) {
                   Instance& instance = b.GetInstance();
                   // The answer is 1 if any task of the last build has high priority and 0
                   // otherwise. It is a yes or no and not the number of failed projects; warnings
                   // of lower priority do not count.
                   bool failed = std::any_of(instance.buildTasks.begin(), instance.buildTasks.end(),
                                             [](const BuildTask& t) { return t.priority == priority::kHigh; });
                   return Variant(failed ? 1 : 0);
                 })
            .Get("StartupProjects", [](SolutionBuild& b, Args&) {
              // The first project that is loaded and is not a solution folder serves as startup
              // project, in the order of AllProjects, so one nested in a folder may be chosen.
              // Without such a project the value is empty.
              for (Project* p : b.solution->AllProjects())
                if (!p->IsSolutionFolder() && !p->unloaded)
                  return automation::VariantArray({Variant(p->uniqueName)}, 0);
              return Variant();
            });
    return table;
  }
  std::shared_ptr<Solution> solution;
};

}  // namespace

// Count, Item, Projects and the enumerator cover the top level alone. Projects inside solution
// folders are reached through the ProjectItems of their folder.
const MemberTable<Solution>& Solution::Members() {
  static const auto table =
      MemberTable<Solution>()
          .Method("Open",
                  [](Solution& s, Args& a) {
                    RequireArgs(a, 1);
                    // The path goes straight to the loader, and an error raised there reaches the
                    // script unchanged.
                    OpenSolutionFromDisk(s.GetInstance(), a[0].ToString());
                    return Variant();
                  })
          .Method("Close",
                  [](Solution& s, Args&) {
                    Instance& instance = s.GetInstance();
                    // Closing puts a new, empty solution in the instance instead of clearing this
                    // one. A script that still holds the old object can go on reading it, but
                    // changes to it no longer touch the instance.
                    auto fresh = std::make_shared<Solution>(s.InstancePtr());
                    instance.solution = fresh;
                    return Variant();
                  })
          .Get("FullName", [](Solution& s, Args&) { return Variant(s.fullName); })
          .Get("FileName", [](Solution& s, Args&) { return Variant(s.fullName); })
          .Get("IsOpen", [](Solution& s, Args&) { return Bool(s.isOpen); })
          .Get("Count", [](Solution& s, Args&) { return Variant(static_cast<int32_t>(s.projects.size())); })
          .Method(std::string(automation::kNewEnum),
                  [](Solution& s, Args&) {
                    return Variant(MakeEnumerator(s.InstancePtr(), std::vector<ObjectPtr>(s.projects.begin(), s.projects.end())));
                  })
          .Method("Item",
                  [](Solution& s, Args& a) {
                    RequireArgs(a, 1);
                    std::vector<ObjectPtr> list(s.projects.begin(), s.projects.end());
                    // Hands the lookup to a temporary ObjectList over the same projects, so that
                    // Solution.Item and Solution.Projects.Item follow one set of rules for
                    // positions, names and errors.
                    ObjectList l(s.InstancePtr(), list);
                    Args args{a[0]};
                    return ObjectList::Members().Invoke(l, "Item", InvokeKind::Method, args);
                  })
          .Get("Projects",
               [](Solution& s, Args&) {
                 std::vector<ObjectPtr> list(s.projects.begin(), s.projects.end());
                 return Variant(ObjectPtr(std::make_shared<ObjectList>(s.InstancePtr(), list, s.shared_from_this())));
               })
          .Get("Properties",
               [](Solution& s, Args&) {
                 std::weak_ptr<Solution> weak = std::static_pointer_cast<Solution>(s.shared_from_this());
                 return Variant(ObjectPtr(std::make_shared<Properties>(
                     s.InstancePtr(), std::vector<std::string>{"Name", "Path"},
                     [weak](const std::string& n, bool& found) -> Variant {
                       auto solution = weak.lock();
                       // A solution that is gone makes both properties unknown. For a live one
                       // this starts as true and is set back to false at the end if the name was
                       // neither of the two.
                       found = solution != nullptr;
                       if (!solution) return {};
                       std::string file = platform::FileNameOf(solution->fullName);
                       if (EqualsNoCase(n, "Name")) {
                         // Removes the last extension alone: "Shop.Web.sln" gives "Shop.Web". A
                         // file name without a dot is returned whole. Path, by contrast, is the
                         // full name of the file and not its folder.
                         auto dot = file.rfind('.');
                         return Variant(dot == std::string::npos ? file : file.substr(0, dot));
                       }
                       if (EqualsNoCase(n, "Path")) return Variant(solution->fullName);
                       found = false;
                       return {};
                     })));
               })
          .Get("SolutionBuild",
               [](Solution& s, Args&) {
                 return Variant(ObjectPtr(std::make_shared<SolutionBuild>(
                     s.InstancePtr(), std::static_pointer_cast<Solution>(s.shared_from_this()))));
               })
          .Get("DTE", [](Solution& s, Args&) { return Variant(ObjectPtr(s.GetInstance().dte)); })
          .Get("Parent", [](Solution& s, Args&) { return Variant(ObjectPtr(s.GetInstance().dte)); })
          .Get("Saved", [](Solution&, Args&) { return Bool(true); });
  return table;
}

}  // namespace standins::vs
