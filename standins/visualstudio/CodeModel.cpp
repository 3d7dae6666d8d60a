// Code model: elements, the project's and files' code models, type
// references, merged namespaces and partial types.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "automation/Text.h"
#include "standins/visualstudio/internal/Instance.h"

namespace standins::vs {

using automation::Arg;
using automation::EqualsNoCase;
using automation::Error;
using automation::MemberTable;
using automation::RequireArgs;

// ---- builder

CodeElement::CodeElement(std::shared_ptr<Instance> instance, int32_t kind, std::string name)
    : Node(instance), kind(kind), name(std::move(name)) {}

// Reads share one static empty Extras when the element has none of its own, so looking at bases or
// docs allocates nothing. Do not keep the returned reference across a first MutableExtra call:
// that call creates a different object, and the kept reference would still show the empty one.
const CodeElement::Extras& CodeElement::Extra() const {
  static const Extras kNone;
  return extras_ ? *extras_ : kNone;
}

// Allocates the Extras on first use. A reference taken from it stays good for later calls, since
// the object sits behind a unique_ptr and is not replaced here.
CodeElement::Extras& CodeElement::MutableExtra() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

// Clearing the text of an element without Extras is skipped, because Extra already reports no
// comment for it. With Extras present, even an empty text must be written so that it replaces the
// old one.
void CodeElement::SetDocCommentText(std::string text) {
  if (text.empty() && !extras_) return;
  MutableExtra().docComment = std::move(text);
}

// Takes shared ownership of the child and links it back to this element, which must itself already
// be owned by a shared_ptr for shared_from_this to work. The returned reference lives as long as
// something holds the child, normally this element's own list.
CodeElement& CodeElement::Add(std::shared_ptr<CodeElement> child) {
  auto self = std::static_pointer_cast<CodeElement>(shared_from_this());
  // A child may arrive with a whole subtree built beforehand, so item and project are pushed down
  // through children, parameters and accessors. It is a std::function because the lambda has to
  // call itself by name.
  std::function<void(CodeElement&)> stamp = [&](CodeElement& e) {
    e.item = item;
    e.project = project;
    // Only a location other than kProject is inherited. A child marked external under a project
    // element therefore keeps its mark, while one added below an external element becomes external
    // too.
    if (infoLocation != location::kProject) e.infoLocation = infoLocation;
    for (auto& c : e.children) stamp(*c);
    for (auto& p : e.parameters) stamp(*p);
    if (e.Extra().getter) stamp(*e.Extra().getter);
    if (e.Extra().setter) stamp(*e.Extra().setter);
  };
  // Just the child itself gets a parent here. Deeper elements had theirs set when they were added,
  // and property accessors are linked by AddProperty.
  child->parent = self;
  stamp(*child);
  if (child->kind == element::kParameter)
    parameters.push_back(child);
  else
    children.push_back(child);
  // Moving the stamp on makes the merged view, the type index, the member lists and the resolved
  // bases stale, and they are redone on their next use. A tree not yet tied to a project has no
  // such caches to invalidate.
  if (auto p = project.lock()) ++p->viewStamp;
  return *child;
}

// Adds one nested namespace per dotted part and returns the innermost: "A.B" gives A holding B,
// and the result is B. It does not look for an existing A, so adding "A.C" next makes a second A
// element; the merged view is what joins the two.
CodeElement& CodeElement::AddNamespace(const std::string& n) {
  CodeElement* inner = this;
  for (auto& part : automation::Split(n, '.'))
    inner = &inner->Add(std::make_shared<CodeElement>(InstancePtr(), element::kNamespace, part));
  return *inner;
}

// The parent is read just to choose the default access; linking the two is left to Add. Any parent
// other than a namespace counts as nesting, an IDL library included.
static std::shared_ptr<CodeElement> NewType(const std::shared_ptr<Instance>& instance, int32_t kind,
                                            const std::string& name, const CodeElement& parent) {
  auto e = std::make_shared<CodeElement>(instance, kind, name);
  // Nested types default to private, as in C#.
  if (parent.kind != element::kNamespace) e->access = access::kPrivate;
  return e;
}

CodeElement& CodeElement::AddClass(const std::string& n) { return Add(NewType(InstancePtr(), element::kClass, n, *this)); }
CodeElement& CodeElement::AddInterface(const std::string& n) {
  return Add(NewType(InstancePtr(), element::kInterface, n, *this));
}
CodeElement& CodeElement::AddStruct(const std::string& n) {
  return Add(NewType(InstancePtr(), element::kStruct, n, *this));
}
CodeElement& CodeElement::AddEnum(const std::string& n) { return Add(NewType(InstancePtr(), element::kEnum, n, *this)); }
CodeElement& CodeElement::AddModule(const std::string& n) {
  return Add(NewType(InstancePtr(), element::kModule, n, *this));
}
// The return type goes into the same field that functions and variables use, so the Type member
// reads it in one way for all of them.
CodeElement& CodeElement::AddDelegate(const std::string& n, const std::string& returnType) {
  auto e = NewType(InstancePtr(), element::kDelegate, n, *this);
  e->type = returnType;
  return Add(e);
}
CodeElement& CodeElement::AddIdlLibrary(const std::string& n) {
  return Add(std::make_shared<CodeElement>(InstancePtr(), element::kIdlLibrary, n));
}
// Functions of an interface are made public here; elsewhere the element keeps its default access
// until SetAccess is called.
CodeElement& CodeElement::AddFunction(const std::string& n, const std::string& returnType) {
  auto e = std::make_shared<CodeElement>(InstancePtr(), element::kFunction, n);
  e->type = returnType;
  if (kind == element::kInterface) e->access = access::kPublic;
  return Add(e);
}
// Accessors are function elements kept in the Extras, not in children, so they do not show up
// among the members. Both carry the property's name, and QualifiedName skips the property above
// them: the getter of Count in A.C is "A.C.Count", not "A.C.Count.Count".
CodeElement& CodeElement::AddProperty(const std::string& n, const std::string& t, bool g, bool s) {
  auto e = std::make_shared<CodeElement>(InstancePtr(), element::kProperty, n);
  e->type = t;
  if (g) {
    auto& getter = e->MutableExtra().getter;
    getter = std::make_shared<CodeElement>(InstancePtr(), element::kFunction, n);
    getter->type = t;
    getter->functionKind = 2;  // vsCMFunctionPropertyGet
  }
  if (s) {
    auto& setter = e->MutableExtra().setter;
    setter = std::make_shared<CodeElement>(InstancePtr(), element::kFunction, n);
    setter->type = "void";
    setter->functionKind = 8;  // vsCMFunctionPropertySet
  }
  // The accessors must be in place before this call, because Add stamps item, project and location
  // onto them as it walks the new element. It leaves their parent unset, which is why the lines
  // below set it.
  CodeElement& added = Add(e);
  auto self = std::static_pointer_cast<CodeElement>(added.shared_from_this());
  if (added.Extra().getter) added.Extra().getter->parent = self;
  if (added.Extra().setter) added.Extra().setter->parent = self;
  return added;
}
// Fields start out private, except in enums and interfaces, where the element keeps its default
// access.
CodeElement& CodeElement::AddVariable(const std::string& n, const std::string& t) {
  auto e = std::make_shared<CodeElement>(InstancePtr(), element::kVariable, n);
  e->type = t;
  if (kind != element::kEnum && kind != element::kInterface) e->access = access::kPrivate;
  return Add(e);
}
// The type is the name of the enclosing element, not n: a constant Red added to the enum Color has
// type "Color". Without a value no initializer is stored, and no Extras are allocated for it.
CodeElement& CodeElement::AddConstant(const std::string& n, const std::string& value) {
  auto e = std::make_shared<CodeElement>(InstancePtr(), element::kVariable, n);
  e->type = name;
  if (!value.empty()) e->MutableExtra().initializer = value;
  return Add(e);
}
// Returns the function rather than the new parameter, so that several Param calls can be chained.
// Add files the element under parameters because of its kind.
CodeElement& CodeElement::Param(const std::string& n, const std::string& t) {
  auto p = std::make_shared<CodeElement>(InstancePtr(), element::kParameter, n);
  p->type = t;
  Add(p);
  return *this;
}
// The base is kept as written and resolved when Bases is read, so it may name a type that is added
// later. This does not move the view stamp; Bases notices a new name because the counts no longer
// match.
CodeElement& CodeElement::Base(const std::string& fullName) {
  MutableExtra().bases.push_back(fullName);
  return *this;
}
CodeElement& CodeElement::Implements(const std::string& fullName) {
  MutableExtra().interfaces.push_back(fullName);
  return *this;
}
CodeElement& CodeElement::SetAccess(int32_t a) {
  access = a;
  return *this;
}
// Wraps the inner XML in a doc element with CRLF line ends. SetDocComment stores its text without
// the wrapper.
CodeElement& CodeElement::Doc(const std::string& innerXml) {
  SetDocCommentText("<doc>\r\n" + innerXml + "\r\n</doc>");
  return *this;
}
CodeElement& CodeElement::SetDocComment(const std::string& raw) {
  SetDocCommentText(raw);
  return *this;
}
CodeElement& CodeElement::SetLines(int32_t s, int32_t e) {
  startLine = s;
  endLine = e;
  return *this;
}
// Changes this element alone. Children added afterwards inherit a non-project location through
// Add, but those already present keep theirs, so set the location before filling the element.
CodeElement& CodeElement::SetLocation(int32_t l) {
  infoLocation = l;
  return *this;
}
CodeElement& CodeElement::SetShared(bool s) {
  isShared = s;
  return *this;
}
// Steps back to the enclosing element in a chain of builder calls. At the top of a tree it stays
// where it is, so one Up too many goes unnoticed. After AddNamespace("A.B") a single Up leads to
// A, not to the element the call was made on.
CodeElement& CodeElement::Up() {
  auto p = parent.lock();
  return p ? *p : *this;
}

// Builds the name from the inside out by following the weak parent links, and ends where a parent
// is absent or gone. Functions and properties add no segment, so a parameter x of function F in
// A.C comes out as "A.C.x".
std::string CodeElement::QualifiedName() const {
  std::string full = name;
  for (auto p = parent.lock(); p; p = p->parent.lock()) {
    if (p->kind == element::kFunction || p->kind == element::kProperty) continue;
    full = p->name + "." + full;
  }
  return full;
}

// Looks at direct children, by exact case, and returns the first match, so later parts of the same
// name are not reached. Parameters are not searched. The pointer is borrowed from the child list.
CodeElement* CodeElement::FindChild(const std::string& n) const {
  for (auto& c : children)
    if (c->name == n) return c.get();
  return nullptr;
}

// ---- merged views

namespace {

// These kinds may be split into parts and are listed once per kind and name. Namespaces are merged
// by their views instead, and IDL libraries are not merged at all.
bool IsType(int32_t kind) {
  switch (kind) {
    case element::kClass: case element::kInterface: case element::kStruct: case element::kEnum:
    case element::kModule: case element::kDelegate: case element::kUnion:
      return true;
    default:
      return false;
  }
}

// A full name keeps the same view object for as long as it stays in the map, so automation objects
// handed out earlier still refer to the current namespace after a rebuild. The parent view matters
// only on creation.
std::shared_ptr<CodeElement> ViewFor(Project& project, const std::string& fullName, const std::string& simpleName,
                                     const std::shared_ptr<CodeElement>& parentView) {
  auto& view = project.namespaceViews[fullName];
  if (!view) {
    view = std::make_shared<CodeElement>(project.InstancePtr(), element::kNamespace, simpleName);
    view->project = std::static_pointer_cast<Project>(project.shared_from_this());
    view->parent = parentView;
  }
  return view;
}

// Adds one declaration of a namespace to its view and descends into the nested ones, whose full
// names grow by a segment at each level: "A", then "A.B".
void Register(Project& project, const std::shared_ptr<CodeElement>& ns, const std::string& fullName,
              const std::shared_ptr<CodeElement>& parentView) {
  auto view = ViewFor(project, fullName, ns->name, parentView);
  // This reference survives the recursion below, which may add views to the map, because the list
  // lives in the view's own Extras and not in the map entry.
  auto& mergedFrom = view->MutableExtra().mergedFrom;
  // The view takes its position and doc comment from the first part, and gives them up once for
  // the first part with source in the project. With parts external, project, project, the second
  // one wins: the third finds the view already at kProject, and a later external part fails the
  // outer test.
  if (mergedFrom.empty() || ns->infoLocation == location::kProject) {
    if (mergedFrom.empty() || view->infoLocation != location::kProject) {
      view->infoLocation = ns->infoLocation;
      view->item = ns->item;
      view->startLine = ns->startLine;
      view->startColumn = ns->startColumn;
      view->endLine = ns->endLine;
      view->endColumn = ns->endColumn;
      view->SetDocCommentText(ns->DocCommentText());
    }
  }
  // The order of the parts is the order in which NamespaceMembers lists their contents. The push
  // comes after the test above, which takes an empty list to mean a first part.
  mergedFrom.push_back(ns);
  for (auto& child : ns->children)
    if (child->kind == element::kNamespace) Register(project, child, fullName + "." + child->name, view);
}

// The merged view under construction: top-level elements in order, each
// namespace view and each type listed once.
struct ViewBuild {
  Project& project;
  std::vector<std::shared_ptr<CodeElement>> top;
  // Views can be told apart by address because there is one per full name.
  std::unordered_set<const CodeElement*> listedViews;
  // The kind belongs to the key, so a class and a struct of the same name are both listed.
  std::set<std::pair<int32_t, std::string>> listedTypes;

  void Consider(const std::shared_ptr<CodeElement>& e) {
    if (e->kind == element::kNamespace) {
      // Registration comes before the duplicate check: a second declaration of a listed namespace
      // adds nothing to the top level, but its parts must still reach the view.
      Register(project, e, e->name, nullptr);
      auto view = project.namespaceViews[e->name];
      if (listedViews.insert(view.get()).second) top.push_back(view);
      return;
    }
    // A further part of a partial type is not listed again.
    if (IsType(e->kind) && !listedTypes.emplace(e->kind, e->name).second) return;
    top.push_back(e);
  }
  // Keeps the state after the items' code, then adds the references'.
  void Finish() {
    // The state is copied, not moved, because the references are still to be added to the live
    // lists. The snapshot has to be taken before that, as AppendToCodeView puts a new item's code
    // between the items and the references.
    Project::ItemsView kept{top, listedViews, listedTypes, {}};
    // Parts are only ever appended during a build, so a count per view is enough to cut its list
    // back to the items' share later.
    for (auto& [name, view] : project.namespaceViews) kept.parts.emplace_back(view, view->Extra().mergedFrom.size());
    project.itemsView = std::move(kept);
    for (auto& r : project.references) Consider(r);
    // Views of namespaces no longer declared anywhere drop out.
    for (auto it = project.namespaceViews.begin(); it != project.namespaceViews.end();)
      it = it->second->Extra().mergedFrom.empty() ? project.namespaceViews.erase(it) : std::next(it);
    // Publishing the list and its stamp comes last; from here Rebuild returns at once until the
    // view stamp moves.
    project.topView = std::move(top);
    project.builtStamp = project.viewStamp;
  }
};

// Does nothing while the view matches the current stamp. Otherwise it walks the items' code first
// and the references last, so the project's own declarations come ahead of referenced ones.
void Rebuild(Project& project) {
  if (project.builtStamp == project.viewStamp) return;
  // Empties the part lists but keeps the view objects, which preserves their identity. The empty
  // lists also let Register choose position and doc comment afresh, and let Finish find the
  // namespaces that have disappeared.
  for (auto& [name, view] : project.namespaceViews) view->MutableExtra().mergedFrom.clear();
  ViewBuild build{project, {}, {}, {}};
  for (ProjectItem* item : project.AllItems())
    for (auto& e : item->code) build.Consider(e);
  build.Finish();
}

// Visits the types below `list` with their qualified names. A child's
// name is its scope's and its own: the scopes passed through are
// namespaces, types and libraries, which QualifiedName keeps, so no type
// walks back up its parents. `scope` is null for the top of a tree, whose
// own parents (if any) decide.
template <class Visit>
void CollectTypes(const std::vector<std::shared_ptr<CodeElement>>& list, const std::string* scope, Visit& visit) {
  // One buffer serves the whole list. Passing its address down is sound because the nested call
  // has a buffer of its own, and this one is rewritten only after that call returns.
  std::string full;
  for (auto& e : list) {
    if (e->kind == element::kNamespace || IsType(e->kind) || e->kind == element::kIdlLibrary) {
      if (scope) {
        // With scope "A.B" and element C this gives "A.B.C", the same text QualifiedName would
        // build by walking up.
        full.assign(*scope).append(1, '.').append(e->name);
      } else {
        full = e->QualifiedName();
      }
      // IDL libraries are visited along with the types, so they can be found by full name too. A
      // type is reported before the types nested in it; functions and variables are passed over.
      if (e->kind != element::kNamespace) visit(e, full);
      CollectTypes(e->children, &full, visit);
    }
  }
}

}  // namespace

// Extends the merged view by one new item without walking the others. It works only if the item is
// the project's last and has no sub-items, as its code then follows everything kept. On false
// nothing has been changed. The item must not be part of the kept view yet, and must be the only
// change since that view was taken, because Finish marks the result as current.
bool AppendToCodeView(Project& project, ProjectItem& item) {
  if (!project.itemsView || project.items.empty() || project.items.back().get() != &item || !item.items.empty())
    return false;
  // Back to the view after the items before this one: the references'
  // parts go, and come again after the new item's, as a rebuild has them.
  Project::ItemsView kept = std::move(*project.itemsView);
  // Moving the value out leaves the optional engaged with a hollowed-out state, so it is cleared
  // until Finish stores the new one.
  project.itemsView.reset();
  std::unordered_map<const CodeElement*, size_t> parts;
  for (auto& [view, count] : kept.parts) parts[view.get()] = count;
  for (auto& [name, view] : project.namespaceViews) {
    auto it = parts.find(view.get());
    // A view with three parts from items and one from references shrinks from four to three. A
    // view missing from the snapshot came from the references alone and drops to zero; it is
    // filled again, or erased, in Finish.
    view->MutableExtra().mergedFrom.resize(it == parts.end() ? 0 : it->second);
  }
  ViewBuild build{project, std::move(kept.top), std::move(kept.listedViews), std::move(kept.listedTypes)};
  for (auto& e : item.code) build.Consider(e);
  build.Finish();
  return true;
}

// Returns a copy of the list, so a caller can go on iterating while a later change triggers a
// rebuild.
std::vector<std::shared_ptr<CodeElement>> ProjectCodeElements(Project& project) {
  Rebuild(project);
  return project.topView;
}

namespace {

// The types a namespace's members already list, by kind and name. A large
// namespace lists tens of thousands: one slot array probed in place,
// rather than a node (and a copy of the name) per type. The names are
// views of the elements' own, which outlive the set.
class ListedTypes {
 public:
  // Insert is true when no type of that kind and name was listed before.
  bool Insert(int32_t kind, std::string_view name) {
    // Keeps the table at most half full, so Probe can count on a free slot to stop at. With 64
    // slots the 32nd entry still fits (64 > 64 is false) and the 33rd grows the table first (66 >
    // 64). The empty table grows here too, before Probe needs a size.
    if (2 * (used_ + 1) > slots_.size()) Grow();
    // Mixing in the kind lets a class and a struct of one name start at different slots. Equality
    // does not depend on it, since Probe compares kind and name as well.
    const uint64_t hash = std::hash<std::string_view>()(name) ^ (static_cast<uint64_t>(kind) * 0x9E3779B97F4A7C15ull);
    Slot& slot = Probe(hash, kind, name);
    if (slot.used) return false;
    // The slot reference is still valid because growing happened before the probe, not after it.
    slot = Slot{hash, name, kind, true};
    ++used_;
    return true;
  }

 private:
  struct Slot {
    // Keeping the hash lets Grow move entries without hashing the names again, and settles most
    // mismatches without comparing text.
    uint64_t hash = 0;
    std::string_view name;
    int32_t kind = 0;
    bool used = false;
  };
  // Returns the slot that holds this type, or the free one where it belongs. The mask works
  // because the size is a power of two, 64 doubled as needed: in a table of 64, a search starting
  // at slot 63 goes on at 64 & 63, which is 0.
  Slot& Probe(uint64_t hash, int32_t kind, std::string_view name) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.used || (slot.hash == hash && slot.kind == kind && slot.name == name)) return slot;
    }
  }
  // Slot positions depend on the table size, so the entries are placed anew through Probe. They
  // are distinct already, and the count of used slots does not change.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old)
      if (slot.used) Probe(slot.hash, slot.kind, slot.name) = slot;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace

// A namespace without parts, such as a single file's declaration, yields its own children. A
// merged view yields the members of its parts, cached and shared as a constant list, so later
// calls with nothing changed cost no copy. A view whose project is gone yields an empty list.
ObjectList::Items NamespaceMembers(const CodeElement& ns) {
  using List = std::vector<ObjectPtr>;
  if (ns.Extra().mergedFrom.empty()) return std::make_shared<const List>(ns.children.begin(), ns.children.end());
  auto project = ns.project.lock();
  if (!project) return std::make_shared<const List>();
  // May clear and refill this very view's parts, so they are read again afterwards. If the
  // namespace is no longer declared anywhere, the parts stay empty and so does the result.
  Rebuild(*project);
  const CodeElement::Extras& extra = ns.Extra();
  // The list holds for one view stamp; an Add or a rename anywhere in the project makes it stale.
  if (extra.members && extra.membersStamp == project->viewStamp) return extra.members;
  std::string full = ns.QualifiedName();
  List out;
  std::unordered_set<const CodeElement*> listedViews;
  ListedTypes listedTypes;
  for (auto& part : ns.Extra().mergedFrom) {
    for (auto& child : part->children) {
      if (child->kind == element::kNamespace) {
        // Rebuild has already registered the nested namespaces, so this is a lookup and creates
        // nothing. The child's view is listed instead of the child, once, at the place of its
        // first declaration.
        auto it = project->namespaceViews.find(full + "." + child->name);
        if (it == project->namespaceViews.end()) continue;
        if (listedViews.insert(it->second.get()).second) out.push_back(it->second);
        continue;
      }
      if (IsType(child->kind) && !listedTypes.Insert(child->kind, child->name)) continue;
      out.push_back(child);
    }
  }
  // Stored through a const reference, as a cache. This cannot touch the shared empty Extras: the
  // check at the top let through only an element that has parts, and therefore Extras of its own.
  extra.members = std::make_shared<const List>(std::move(out));
  extra.membersStamp = project->viewStamp;
  return extra.members;
}

namespace {

// The declarations by full name, as the walks of FindTypeByFullName and
// PartsOf met them: the files' in item order, then the references'.
void IndexTypes(Project& project) {
  // The index has its own stamp and reads the declarations directly, so it does not need the
  // merged view to be built.
  if (project.typesStamp == project.viewStamp) return;
  project.typesByFullName.clear();
  project.referencedTypes.clear();
  auto declared = [&](const std::shared_ptr<CodeElement>& e, const std::string& full) {
    // Every declaration of a name is kept in item order, because PartsOf needs them all and
    // FindTypeByFullName takes the first. The pointers are borrowed from the trees.
    project.typesByFullName[full].push_back(e.get());
  };
  for (ProjectItem* item : project.AllItems()) CollectTypes(item->code, nullptr, declared);
  auto referenced = [&](const std::shared_ptr<CodeElement>& e, const std::string& full) {
    // emplace leaves an existing entry alone, so the first reference to declare a name wins.
    project.referencedTypes.emplace(full, e.get());
  };
  CollectTypes(project.references, nullptr, referenced);
  project.typesStamp = project.viewStamp;
}

}  // namespace

// Gives the declarations in the project's items that share the type's full name and kind, the type
// itself among them if it is declared there. The kind check keeps a struct A.C out of the parts of
// a class A.C. Referenced types are not searched, so one known only from a reference has no parts.
std::vector<std::shared_ptr<CodeElement>> PartsOf(const CodeElement& type) {
  auto project = type.project.lock();
  if (!project || !IsType(type.kind)) return {};
  IndexTypes(*project);
  std::vector<std::shared_ptr<CodeElement>> parts;
  auto it = project->typesByFullName.find(type.QualifiedName());
  if (it == project->typesByFullName.end()) return parts;
  for (CodeElement* e : it->second)
    if (e->kind == type.kind && e->name == type.name)
      parts.push_back(std::static_pointer_cast<CodeElement>(e->shared_from_this()));
  return parts;
}

// The project's own declaration takes precedence over a referenced one of the same name. The match
// is by exact case, null means not found, and the pointer is borrowed, so callers that keep it
// take a shared_ptr.
CodeElement* FindTypeByFullName(Project& project, const std::string& fullName) {
  IndexTypes(project);
  if (auto it = project.typesByFullName.find(fullName); it != project.typesByFullName.end())
    return it->second.front();
  auto it = project.referencedTypes.find(fullName);
  return it == project.referencedTypes.end() ? nullptr : it->second;
}

// ---- automation objects

namespace {

// A type reference is the type's text as it stood when the reference was made; changing the
// element's type later does not alter it. The text is not resolved: "void" reports kind 7 and
// anything else 1. It holds its element strongly.
class CodeTypeRef : public Node<CodeTypeRef> {
 public:
  CodeTypeRef(std::shared_ptr<Instance> instance, std::string text, std::shared_ptr<CodeElement> parent)
      : Node(instance), text(std::move(text)), parent(std::move(parent)) {}
  static const MemberTable<CodeTypeRef>& Members() {
    static const auto table =
        MemberTable<CodeTypeRef>()
            .Get("AsString", [](CodeTypeRef& t, Args&) { return Variant(t.text); })
            .Get("AsFullName", [](CodeTypeRef& t, Args&) { return Variant(t.text); })
            .Get("TypeKind", [](CodeTypeRef& t, Args&) {
              // vsCMTypeRef: 0 other, 1 code type, 7 void
              return Variant(t.text == "void" ? 7 : 1);
            })
            .Get("Parent", [](CodeTypeRef& t, Args&) { return Variant(ObjectPtr(t.parent)); });
    return table;
  }
  std::string text;
  std::shared_ptr<CodeElement> parent;
};

// Elements from references and placeholders have no text to point at, so requests for their item
// or position fail here with the element's name.
void RequireProject(const CodeElement& e) {
  if (e.infoLocation != location::kProject) Fail(kFail, "The element '" + e.name + "' has no source in the project.");
}

// Finds the open text document of the element's item, passing over designer windows on the same
// item. Null means the file is not open, or the element has no item.
std::shared_ptr<Document> OpenDocOf(const CodeElement& e) {
  auto item = e.item.lock();
  if (!item) return nullptr;
  Instance& instance = e.GetInstance();
  for (auto& doc : instance.documents)
    if (!doc->designer && doc->item.lock() == item) return doc;
  return nullptr;
}

Variant Point(CodeElement& e, bool start) {
  RequireProject(e);
  auto point = std::make_shared<TextPoint>(e.InstancePtr(), OpenDocOf(e), start ? e.startLine : e.endLine,
                                           start ? e.startColumn : e.endColumn, false);
  // The item is recorded on the point separately, so the file is known even when no document is
  // open.
  point->item = e.item;
  return Variant(ObjectPtr(point));
}

// Copies the elements into a new list object, so adding to the element later does not change a
// list already handed out.
ObjectPtr List(CodeElement& e, const std::vector<std::shared_ptr<CodeElement>>& items) {
  std::vector<ObjectPtr> list(items.begin(), items.end());
  return std::make_shared<ObjectList>(e.InstancePtr(), list, e.shared_from_this());
}

// A base or interface named by text: the project's type when it declares
// one of that name, else an external placeholder.
std::shared_ptr<CodeElement> ResolveType(CodeElement& from, const std::string& written, int32_t fallbackKind,
                                         bool* madeUp = nullptr) {
  auto project = from.project.lock();
  std::string simple = written;
  auto dot = simple.rfind('.');
  if (dot != std::string::npos) simple = simple.substr(dot + 1);
  // The written text is tried as a full name first, then below the enclosing scopes from the
  // innermost outwards. For class C in A.B with base "D" the order is "D", "A.B.D", "A.D"; a
  // top-level D therefore wins over a nearer one.
  if (project) {
    if (CodeElement* t = FindTypeByFullName(*project, written))
      return std::static_pointer_cast<CodeElement>(t->shared_from_this());
    // Relative to the enclosing namespaces.
    for (auto p = from.parent.lock(); p; p = p->parent.lock())
      if (CodeElement* t = FindTypeByFullName(*project, p->QualifiedName() + "." + written))
        return std::static_pointer_cast<CodeElement>(t->shared_from_this());
  }
  // The caller is told about a placeholder because no tree owns it: it lives only as long as the
  // returned pointer or a copy is kept. Its name is the last segment, so "X.Y.Z" gives "Z".
  if (madeUp) *madeUp = true;
  auto placeholder = std::make_shared<CodeElement>(from.InstancePtr(), fallbackKind, simple);
  // Marked external so that asking for its position or project item fails in RequireProject.
  placeholder->infoLocation = location::kExternal;
  placeholder->project = from.project;
  return placeholder;
}

// Gives one element per name, in the order written, with a placeholder where nothing matches.
// Nothing is cached, so placeholders are new on each call.
std::vector<std::shared_ptr<CodeElement>> Resolved(CodeElement& e, const std::vector<std::string>& names,
                                                   int32_t fallbackKind) {
  std::vector<std::shared_ptr<CodeElement>> out;
  for (auto& n : names) out.push_back(ResolveType(e, n, fallbackKind));
  return out;
}

}  // namespace

const MemberTable<CodeElement>& CodeElement::Members() {
  static const auto table =
      MemberTable<CodeElement>()
          .Property(
              "Name", [](CodeElement& e, Args&) { return Variant(e.name); },
              [](CodeElement& e, Args&, const Variant& v) {
                e.name = v.ToString();
                if (auto p = e.project.lock()) ++p->viewStamp;  // names key the lookups
              })
          .Get("FullName",
               [](CodeElement& e, Args&) {
                 // Qualifying a parameter would put it directly below the type, as in "A.C.x",
                 // since QualifiedName leaves the function out.
                 if (e.kind == element::kParameter) return Variant(e.name);
                 return Variant(e.QualifiedName());
               })
          .Get("Kind", [](CodeElement& e, Args&) { return Variant(e.kind); })
          .Get("InfoLocation", [](CodeElement& e, Args&) { return Variant(e.infoLocation); })
          .Get("IsCodeType", [](CodeElement& e, Args&) { return Bool(IsType(e.kind)); })
          .Get("ProjectItem",
               [](CodeElement& e, Args&) {
                 RequireProject(e);
                 auto item = e.item.lock();
                 if (!item) Fail(kFail, "The element has no project item.");
                 return Variant(ObjectPtr(item));
               })
          .Get("StartPoint", [](CodeElement& e, Args&) { return Point(e, true); })
          .Get("EndPoint", [](CodeElement& e, Args&) { return Point(e, false); })
          .Method("GetStartPoint", [](CodeElement& e, Args&) { return Point(e, true); })
          .Method("GetEndPoint", [](CodeElement& e, Args&) { return Point(e, false); })
          .Get("Members",
               [](CodeElement& e, Args&) {
                 // Namespaces go through NamespaceMembers, which merges the parts when the element
                 // is a view. Other elements have just their own children.
                 if (e.kind == element::kNamespace)
                   return Variant(ObjectPtr(std::make_shared<ObjectList>(e.InstancePtr(), NamespaceMembers(e), e.shared_from_this())));
                 return Variant(List(e, e.children));
               })
          .Get("Children",
               [](CodeElement& e, Args&) {
                 if (e.kind == element::kNamespace)
                   return Variant(ObjectPtr(std::make_shared<ObjectList>(e.InstancePtr(), NamespaceMembers(e), e.shared_from_this())));
                 // Works on a copy, so that appending the parameters does not add them to the
                 // element's children.
                 auto all = e.children;
                 all.insert(all.end(), e.parameters.begin(), e.parameters.end());
                 return Variant(List(e, all));
               })
          .Get("Bases",
               [](CodeElement& e, Args&) {
                 const CodeElement::Extras& extra = e.Extra();
                 // Besides saving work, this makes sure the cache fields written below belong to
                 // the element's own Extras and not to the shared empty one.
                 if (extra.bases.empty()) return Variant(List(e, {}));
                 auto project = e.project.lock();
                 // Without a project there is no stamp to compare, and the bases are resolved
                 // again on each read.
                 const uint64_t stamp = project ? project->viewStamp : ~uint64_t(0);
                 std::vector<std::shared_ptr<CodeElement>> bases;
                 if (project && extra.basesStamp == stamp) {
                   for (const auto& base : extra.resolvedBases)
                     if (auto held = base.lock()) bases.push_back(std::move(held));
                 }
                 // A short count means the cache cannot be used: the stamp moved, a cached base
                 // has been destroyed, or Base added a name since. With two names and one expired
                 // entry, 1 != 2 resolves both again.
                 if (bases.size() != extra.bases.size()) {
                   // An unknown base of an interface must be an interface itself; for other kinds
                   // a class is assumed.
                   int32_t fallback = e.kind == element::kInterface ? element::kInterface : element::kClass;
                   bases.clear();
                   extra.resolvedBases.clear();
                   extra.madeUpBases.clear();
                   for (const auto& name : extra.bases) {
                     bool madeUp = false;
                     bases.push_back(ResolveType(e, name, fallback, &madeUp));
                     extra.resolvedBases.push_back(bases.back());
                     // Resolved bases are tracked weakly, as their own trees own them. A
                     // placeholder has no such owner, so it is kept here to give repeated reads
                     // the same object.
                     if (madeUp) extra.madeUpBases.push_back(bases.back());
                   }
                   extra.basesStamp = stamp;
                 }
                 return Variant(List(e, bases));
               })
          .Get("ImplementedInterfaces",
               [](CodeElement& e, Args&) {
                 return Variant(List(e, Resolved(e, e.Extra().interfaces, element::kInterface)));
               })
          .Method("IsDerivedFrom",
                  [](CodeElement& e, Args& a) {
                    RequireArgs(a, 1);
                    std::string n = a[0].ToString();
                    // Compares the text as written, for direct bases and interfaces, without
                    // resolving names: a base written "Base" matches "Base" but not "A.Base".
                    for (auto& b : e.Extra().bases)
                      if (b == n) return Bool(true);
                    for (auto& b : e.Extra().interfaces)
                      if (b == n) return Bool(true);
                    return Bool(false);
                  })
          .Property(
              "Access", [](CodeElement& e, Args&) { return Variant(e.access); },
              [](CodeElement& e, Args&, const Variant& v) { e.access = v.ToLong(); })
          .Property(
              "DocComment", [](CodeElement& e, Args&) { return Variant(e.DocCommentText()); },
              [](CodeElement& e, Args&, const Variant& v) { e.SetDocCommentText(v.ToString()); })
          .Get("Comment", [](CodeElement&, Args&) { return Variant(""); })
          .Get("Parts",
               [](CodeElement& e, Args&) {
                 auto parts = PartsOf(e);
                 // A type with no declaration in the project's items, such as a referenced one, is
                 // reported as its own single part.
                 if (parts.empty() && IsType(e.kind)) parts.push_back(std::static_pointer_cast<CodeElement>(e.shared_from_this()));
                 return Variant(List(e, parts));
               })
          .Get("PartialClasses", [](CodeElement& e, Args&) { return Variant(List(e, PartsOf(e))); })
          .Get("ClassKind",
               [](CodeElement& e, Args&) {
                 // vsCMClassKind: 1 main class, 4 partial class
                 return Variant(e.isPartial ? 4 : 1);
               })
          .Get("Parameters", [](CodeElement& e, Args&) { return Variant(List(e, e.parameters)); })
          .Property(
              "Type",
              [](CodeElement& e, Args&) {
                return Variant(ObjectPtr(std::make_shared<CodeTypeRef>(
                    e.InstancePtr(), e.type, std::static_pointer_cast<CodeElement>(e.shared_from_this()))));
              },
              [](CodeElement& e, Args&, const Variant& v) {
                // Accepts plain text or an object with an AsString member, such as the reference
                // that reading Type returns, so one element's type can be assigned to another.
                e.type = v.IsObject() ? v.ToObject()->Get("AsString").ToString() : v.ToString();
              })
          .Get("Getter",
               [](CodeElement& e, Args&) { return e.Extra().getter ? Variant(ObjectPtr(e.Extra().getter)) : Nothing(); })
          .Get("Setter",
               [](CodeElement& e, Args&) { return e.Extra().setter ? Variant(ObjectPtr(e.Extra().setter)) : Nothing(); })
          .Property(
              "IsShared", [](CodeElement& e, Args&) { return Bool(e.isShared); },
              [](CodeElement& e, Args&, const Variant& v) { e.isShared = v.ToBool(); })
          .Get("IsAbstract", [](CodeElement& e, Args&) { return Bool(e.isAbstract); })
          .Get("MustImplement", [](CodeElement& e, Args&) { return Bool(e.isAbstract); })
          .Get("FunctionKind", [](CodeElement& e, Args&) { return Variant(e.functionKind); })
          .Get("IsConstant", [](CodeElement& e, Args&) {
            // Members of an enum count as constants through their parent, so AddConstant need not
            // set the flag.
            auto p = e.parent.lock();
            return Bool(e.isConstant || (p && p->kind == element::kEnum));
          })
          .Get("InitExpression", [](CodeElement& e, Args&) { return Variant(e.Extra().initializer); })
          .Get("Parent",
               [](CodeElement& e, Args&) {
                 // A top-level element has no parent element and reports the project's code model
                 // instead, as a new object on each read.
                 if (auto p = e.parent.lock()) return Variant(ObjectPtr(p));
                 auto project = e.project.lock();
                 if (!project) return Nothing();
                 return Variant(MakeCodeModel(project));
               })
          .Get("Namespace",
               [](CodeElement& e, Args&) {
                 // Returns the nearest enclosing namespace by following parent links. For an
                 // element declared in a file that is the declaration around it, not the merged
                 // view.
                 for (auto p = e.parent.lock(); p; p = p->parent.lock())
                   if (p->kind == element::kNamespace) return Variant(ObjectPtr(p));
                 return Nothing();
               })
          .Get("Attributes", [](CodeElement& e, Args&) { return Variant(List(e, {})); })
          .Get("Language",
               [](CodeElement& e, Args&) {
                 auto project = e.project.lock();
                 return Variant(project ? project->languageGuid : std::string());
               })
          .Get("DTE", [](CodeElement& e, Args&) { return Variant(ObjectPtr(e.GetInstance().dte)); })
          .Method("Prototype", [](CodeElement& e, Args&) {
            // Lists the parameter types without their names: Add with an int and a string gives
            // "Add(int, string)".
            std::string text = e.name + "(";
            for (size_t i = 0; i < e.parameters.size(); ++i) text += (i ? ", " : "") + e.parameters[i]->type;
            return Variant(text + ")");
          });
  return table;
}

namespace {

// Members of CodeClass2, CodeStruct2 and CodeInterface2: the 2005 code
// model's additions, absent from a 2003 instance. (Functions, variables
// and properties had IsShared from the start; classes gained it.)
bool AddedIn2005(const CodeElement& e, std::string_view member) {
  // Names are compared without regard to case. IsShared counts as an addition for classes alone,
  // so functions, variables and properties keep it in the older release.
  for (const char* name : {"Parts", "PartialClasses", "ClassKind"})
    if (automation::EqualsNoCase(member, name)) return true;
  return e.kind == element::kClass && automation::EqualsNoCase(member, "IsShared");
}

bool IsRelease2003(const Instance& instance) { return instance.release == "7.1"; }

}  // namespace

// The release check has to come before the table lookup, because the one static table lists these
// members for every release. The error uses the standard text for an unknown member, with the name
// added.
Variant CodeElement::Invoke(std::string_view member, InvokeKind invokeKind, Args& args) {
  Enter(member);
  if (AddedIn2005(*this, member) && IsRelease2003(GetInstance()))
    throw automation::Error(automation::errors::kNoSuchMember,
                            automation::Error::StandardDescription(automation::errors::kNoSuchMember) + ": '" +
                                std::string(member) + "'");
  return Members().Invoke(*this, member, invokeKind, args);
}

// Must give the same answer as Invoke, or a member would be reported present and then refused. If
// the instance is already gone, the table alone decides.
bool CodeElement::HasMember(std::string_view member) const {
  if (AddedIn2005(*this, member)) {
    auto instance = InstancePtr();
    if (instance && IsRelease2003(*instance)) return false;
  }
  return Members().Has(member);
}

namespace {

// The project's code model. It holds the project strongly and keeps no elements itself: its lists
// are taken from the merged view whenever they are read.
class CodeModelObject : public Node<CodeModelObject> {
 public:
  CodeModelObject(std::shared_ptr<Instance> instance, std::shared_ptr<Project> project)
      : Node(instance), project(std::move(project)) {}
  static const MemberTable<CodeModelObject>& Members() {
    // Makes one getter per element kind, covering top-level elements only. On a project that is
    // not C++ it raises the unknown-member error, although the member is in the table.
    auto cppList = [](int32_t kind) {
      return [kind](CodeModelObject& m, Args&) {
        // The parameter named kind does not hide the namespace here, because a name before "::" is
        // looked up among namespaces and types only.
        if (!EqualsNoCase(m.project->kind, kind::kCppProject))
          throw Error::Standard(automation::errors::kNoSuchMember);
        std::vector<ObjectPtr> list;
        for (auto& e : ProjectCodeElements(*m.project))
          if (e->kind == kind) list.push_back(e);
        return Variant(ObjectPtr(std::make_shared<ObjectList>(m.InstancePtr(), list, m.shared_from_this())));
      };
    };
    static const auto table =
        MemberTable<CodeModelObject>()
            .Get("Language", [](CodeModelObject& m, Args&) { return Variant(m.project->languageGuid); })
            .Get("CodeElements",
                 [](CodeModelObject& m, Args&) {
                   auto elements = ProjectCodeElements(*m.project);
                   std::vector<ObjectPtr> list(elements.begin(), elements.end());
                   return Variant(ObjectPtr(std::make_shared<ObjectList>(m.InstancePtr(), list, m.shared_from_this())));
                 })
            .Method("CodeTypeFromFullName",
                    [](CodeModelObject& m, Args& a) {
                      RequireArgs(a, 1);
                      std::string name = a[0].ToString();
                      // C++ names scopes with "::".
                      if (EqualsNoCase(m.project->kind, kind::kCppProject))
                        name = automation::ReplaceAll(name, "::", ".");
                      // The index uses dots for every language, so for a C++ project "N::C" has
                      // become "N.C" by now. A name that is not found gives Nothing, not an error.
                      CodeElement* t = FindTypeByFullName(*m.project, name);
                      return t ? Variant(t->shared_from_this()) : Nothing();
                    })
            .Get("IsCaseSensitive",
                 [](CodeModelObject& m, Args&) { return Bool(!EqualsNoCase(m.project->kind, kind::kVBProject)); })
            .Get("Parent", [](CodeModelObject& m, Args&) { return Variant(ObjectPtr(m.project)); })
            .Get("DTE", [](CodeModelObject& m, Args&) { return Variant(ObjectPtr(m.GetInstance().dte)); })
            .Get("Classes", cppList(element::kClass))
            .Get("Interfaces", cppList(element::kInterface))
            .Get("Enums", cppList(element::kEnum))
            .Get("Structs", cppList(element::kStruct))
            .Get("Namespaces", cppList(element::kNamespace))
            .Get("IDLLibraries", cppList(element::kIdlLibrary))
            .Get("Functions", cppList(element::kFunction))
            .Get("Variables", cppList(element::kVariable));
    return table;
  }
  std::shared_ptr<Project> project;
};

// The code model of a single file. Its elements are the item's own declarations, unmerged, so a
// namespace shows what this file puts in it, while the project's model shows the joined view.
class FileCodeModelObject : public Node<FileCodeModelObject> {
 public:
  FileCodeModelObject(std::shared_ptr<Instance> instance, std::shared_ptr<ProjectItem> item)
      : Node(instance), item(std::move(item)) {}
  static const MemberTable<FileCodeModelObject>& Members() {
    static const auto table =
        MemberTable<FileCodeModelObject>()
            .Get("Language",
                 [](FileCodeModelObject& m, Args&) {
                   // The item may have lost its project, in which case the language is an empty
                   // string.
                   auto project = m.item->project.lock();
                   return Variant(project ? project->languageGuid : std::string());
                 })
            .Get("CodeElements",
                 [](FileCodeModelObject& m, Args&) {
                   std::vector<ObjectPtr> list(m.item->code.begin(), m.item->code.end());
                   return Variant(ObjectPtr(std::make_shared<ObjectList>(m.InstancePtr(), list, m.shared_from_this())));
                 })
            .Get("Parent", [](FileCodeModelObject& m, Args&) { return Variant(ObjectPtr(m.item)); })
            .Get("DTE", [](FileCodeModelObject& m, Args&) { return Variant(ObjectPtr(m.GetInstance().dte)); });
    return table;
  }
  std::shared_ptr<ProjectItem> item;
};

}  // namespace

// Each call makes a new object, so two code models of one project are equal in content but not the
// same object. The project must not be null.
ObjectPtr MakeCodeModel(const std::shared_ptr<Project>& project) {
  return std::make_shared<CodeModelObject>(project->InstancePtr(), project);
}

ObjectPtr MakeFileCodeModel(const std::shared_ptr<ProjectItem>& item) {
  return std::make_shared<FileCodeModelObject>(item->InstancePtr(), item);
}

}  // namespace standins::vs
