// HostRepository: the stand-in of the modelling host's repository.
//
// It offers, by name and late-bound, every member the add-in calls on the
// host (listed in standins/host/README.md, the contract for every client):
// library version, connections-entry state, tree selection, context item,
// lookups by id and GUID, the package's code-model export, tabs and the
// search import. It is built in a few lines by tests or loaded from a
// repository file, and saved back atomically.
//
//   auto repo = standins::host::HostRepository::Create();
//   repo->SetLibraryVersion(793);
//   auto model = repo->AddRootPackage("Model");
//   auto domain = model->AddPackage("Domain")->Linked(true)
//                     ->Contents("<CodeModel Name=\"Domain\"><Class Name=\"Customer\"/></CodeModel>");
//   auto customer = domain->AddElement("Customer", "Class")->CodeFile("C:\\src\\Customer.cs");
//   customer->AddMethod("Save");
//   repo->SelectInTree(customer);
//   automation::ObjectPtr r = repo;   // what the add-in receives
//
// Objects are kept by the repository; ids are handed out from 1 upwards
// (packages, elements and other items each count on their own) and GUIDs
// are made up when the builder is given none.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "automation/Object.h"

namespace standins::host {

// Object kinds the host reports through ObjectType.
namespace kind {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kElement = 4;
inline constexpr int32_t kPackage = 5;
inline constexpr int32_t kDiagram = 8;  // holds a package identifier
inline constexpr int32_t kAttribute = 23;
inline constexpr int32_t kMethod = 24;
inline constexpr int32_t kParameter = 25;  // its element must be selected instead
}  // namespace kind

// A child of a package, an element or the repository as the repository file
// gave it, so that saving keeps the file's order and comments.
// One is kept per child of every element and package, so it is small: a
// comment's text, which few children are, is held apart.
struct FileChild {
  enum class Kind : uint8_t { CodeModel, Package, Element, Item, Data, Comment };
  const void* object = nullptr;  // Package, Element, Item: the object it was loaded as
  std::shared_ptr<const std::string> commentText;  // Comment: its text
  uint32_t index = 0;  // Data: the data string's index; others: the place in its list when loaded
  Kind kind = Kind::Comment;
  const std::string& Comment() const;
};

class HostRepository;
class HostPackage;
class HostElement;
class HostItem;
using HostPackagePtr = std::shared_ptr<HostPackage>;
using HostElementPtr = std::shared_ptr<HostElement>;
using HostItemPtr = std::shared_ptr<HostItem>;

// HostItem: an object that is neither package nor element: a diagram
// (kind 8), an attribute or method of an element (23, 24), a parameter
// (25) or any other kind a test needs.
class HostItem : public automation::Dispatchable<HostItem> {
 public:
  static const automation::MemberTable<HostItem>& Members();

  int32_t kind = 0;
  int32_t id = 0;
  std::string name;
  std::string guid;
  int32_t packageId = 0;  // the package that holds it
  int32_t parentId = 0;   // the element that owns it; 0 when a package holds it directly
  // Attributes and methods: the type as the model gives it (an attribute's
  // type, a method's return type), and a method's parameters. The host
  // program writes code from them.
  std::string type;
  struct Parameter {
    std::string name;
    std::string type;
  };
  std::vector<Parameter> parameters;
  // What else the model says of it (Access, Value, Static, Stereotype, ...),
  // in the file's order, and its documentation.
  std::vector<std::pair<std::string, std::string>> properties;
  std::string notes;
  // The value of property `key` (any case), or "".
  std::string Property(const std::string& key) const;
};

// HostElement: a model element (kind 4).
class HostElement : public automation::Dispatchable<HostElement> {
 public:
  static const automation::MemberTable<HostElement>& Members();

  // Builder.
  HostElementPtr CodeFile(std::string path);
  HostElementPtr Guid(std::string guid);
  HostElementPtr Data(size_t index, std::string text);
  HostItemPtr AddAttribute(std::string name);
  HostItemPtr AddMethod(std::string name);
  HostItemPtr AddItem(int32_t kind, std::string name);

  int32_t id = 0;
  std::string name;
  std::string type;  // "Class", "Interface", "Enumeration", ...
  std::string guid;
  int32_t packageId = 0;
  std::string codeFile;
  std::vector<std::string> dataStrings;  // indexed data strings; missing ones read ""
  std::vector<HostItemPtr> items;
  // What else the model says of it (Access, TypeParameters, Partial, ...),
  // in the file's order, and its documentation.
  std::vector<std::pair<std::string, std::string>> properties;
  std::string notes;
  std::string Property(const std::string& key) const;
  // Children in file order; those added or left out since go as they are.
  std::vector<FileChild> fileOrder;

 private:
  friend class HostRepository;
  std::weak_ptr<HostRepository> repo_;
};

// HostPackage: a package (kind 5). A root of the model has ParentID 0.
class HostPackage : public automation::Dispatchable<HostPackage> {
 public:
  static const automation::MemberTable<HostPackage>& Members();
  // Releases the sub-packages level by level rather than by nested
  // destructors, so a tree as deep as a file may make it ends on any stack.
  ~HostPackage() override;

  // Builder.
  HostPackagePtr AddPackage(std::string name, std::string guid = {});
  HostElementPtr AddElement(std::string name, std::string type = "Class", std::string guid = {});
  HostItemPtr AddDiagram(std::string name);
  HostItemPtr AddItem(int32_t kind, std::string name);
  HostPackagePtr Linked(bool linked);
  HostPackagePtr Guid(std::string guid);
  // The package's contents as a Model document ("CodeModel" element text).
  HostPackagePtr Contents(std::string codeModelXml);

  // The Model document text the code-model export hands out: the contents
  // when given, else one written from the package's elements and
  // sub-packages (see README.md).
  std::string ExportText() const;

  int32_t id = 0;
  std::string name;
  std::string guid;
  int32_t parentId = 0;
  bool linked = false;
  std::optional<std::string> contents;
  std::vector<HostPackagePtr> packages;
  std::vector<HostElementPtr> elements;
  std::vector<HostItemPtr> items;
  // Children in file order; children added since follow them (CodeModel,
  // Element, Item, Package), those removed are left out.
  std::vector<FileChild> fileOrder;

 private:
  friend class HostRepository;
  std::weak_ptr<HostRepository> repo_;
};

// WalkPackages calls visit(package, depth) for `root` (depth 0) and every
// package below it, each before its sub-packages and those in their order;
// visit answers whether to go into the package's sub-packages. The packages
// still to visit are kept in a list, not on the stack, so a tree as deep as
// a file may make it is walked on any stack.
//
//   WalkPackages(root, [&](const HostPackage& p, size_t depth) {
//     names.push_back(std::string(depth * 2, ' ') + p.name);
//     return true;
//   });
template <class Package, class Visit>
void WalkPackages(Package& root, Visit&& visit) {
  std::vector<std::pair<Package*, size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [at, depth] = pending.back();
    pending.pop_back();
    if (!visit(*at, depth)) continue;
    for (auto sub = at->packages.rbegin(); sub != at->packages.rend(); ++sub)
      pending.emplace_back(sub->get(), depth + 1);
  }
}

// HostRepository: the repository object handed to every add-in member.
class HostRepository : public automation::Dispatchable<HostRepository> {
 public:
  static const automation::MemberTable<HostRepository>& Members();
  static std::shared_ptr<HostRepository> Create();

  // The deepest a repository file may nest its elements (the Repository
  // element being level 1): deep enough for packages nested far beyond any
  // real model, each holding a Model document of the add-in's own limit.
  static constexpr int kMaxFileDepth = 1024;

  // Loads a repository file (format in README.md). Errors: automation
  // errors 53 (missing file) and 5 with the parser's description.
  static std::shared_ptr<HostRepository> Load(const std::string& path);
  static std::shared_ptr<HostRepository> Parse(std::string xmlText);
  // Writes the repository file through a temporary file renamed over the
  // target, so a failed save leaves the old file whole.
  void Save(const std::string& path) const;
  std::string ToXml() const;

  // Builder.
  HostPackagePtr AddRootPackage(std::string name, std::string guid = {});
  void SetLibraryVersion(int32_t version) { libraryVersion_ = version; }
  void SetConnectionsEnabled(bool enabled) { connectionsEnabled_ = enabled; }
  // Tree selection and context item; nullptr clears them (kind 0).
  void SelectInTree(automation::ObjectPtr object) { treeSelection_ = std::move(object); }
  void SetContext(automation::ObjectPtr object) { context_ = std::move(object); }
  // Where AddTab creates the control it hosts, by programmatic identifier;
  // without one AddTab fails with Error 429.
  using ObjectCreator = std::function<automation::ObjectPtr(const std::string& progId)>;
  void SetObjectFactory(ObjectCreator creator) { factory_ = std::move(creator); }
  // Makes the next call of `member` (any case) fail with `error`.
  void FailNext(std::string member, automation::Error error);

  // Lookups (null when absent).
  HostPackagePtr FindPackage(int32_t id) const;
  HostPackagePtr FindPackage(const std::string& guid) const;
  HostElementPtr FindElement(int32_t id) const;
  HostElementPtr FindElement(const std::string& guid) const;
  const std::vector<HostPackagePtr>& Roots() const { return roots_; }

  int32_t LibraryVersion() const { return libraryVersion_; }
  bool ConnectionsEnabled() const { return connectionsEnabled_; }

  // What the add-in did to the host.
  struct Tab {
    std::string caption;
    std::string progId;
    automation::ObjectPtr control;
  };
  const std::vector<Tab>& Tabs() const { return tabs_; }
  // Captions passed to ActivateTab, in order.
  const std::vector<std::string>& ActivatedTabs() const { return activated_; }
  // Texts passed to ImportSearchDefinition, in order.
  const std::vector<std::string>& ImportedSearches() const { return searches_; }
  // Every member called on the repository, by its name in the table.
  const std::vector<std::string>& Calls() const { return calls_; }
  // Closes a tab as the user would; the host then tells the add-in.
  bool CloseTab(const std::string& caption);

  automation::Variant Invoke(std::string_view name, automation::InvokeKind kind,
                             automation::Args& args) override;

 private:
  friend class HostPackage;
  friend class HostElement;
  // id 0 takes the next free number. A GUID given is one the repository
  // has noted (NoteGuid) or notes next; none makes one up.
  HostPackagePtr NewPackage(std::string name, std::string guid, int32_t parentId, int32_t id = 0);
  HostElementPtr NewElement(std::string name, std::string type, std::string guid, int32_t packageId,
                            int32_t id = 0);
  HostItemPtr NewItem(int32_t kind, std::string name, int32_t packageId, int32_t parentId, int32_t id = 0,
                      std::string guid = {});
  static int32_t KindOf(const automation::ObjectPtr& object);

  int32_t libraryVersion_ = 793;
  bool connectionsEnabled_ = true;
  automation::ObjectPtr treeSelection_;
  automation::ObjectPtr context_;
  ObjectCreator factory_;
  std::vector<HostPackagePtr> roots_;
  std::vector<FileChild> rootOrder_;        // the Repository element's children as loaded
  std::vector<std::string> leadingComments_;  // comments before and after the Repository element
  std::vector<std::string> trailingComments_;
  bool crlf_ = false;  // the file's lines end in CR LF, as the save keeps them
  std::map<int32_t, HostPackagePtr> packagesById_;
  std::map<int32_t, HostElementPtr> elementsById_;
  int32_t nextPackageId_ = 1;
  int32_t nextElementId_ = 1;
  int32_t nextItemId_ = 1;
  // Every GUID the repository holds or was given, by its bits, so that a
  // made-up GUID is never one of them (text in another form than made-up
  // GUIDs take can never be one, and is not kept).
  struct GuidHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& bits) const;
  };
  std::unordered_set<std::pair<uint64_t, uint64_t>, GuidHash> usedGuids_;
  // Seeded from HALYARD_HOST_GUID_SEED when it is set, else at random; on
  // the first GUID made up, since seeding costs more than a small file's load.
  static std::mt19937_64 SeededRandom();
  std::optional<std::mt19937_64> guidRandom_;
  void NoteGuid(std::string_view guid);
  std::vector<Tab> tabs_;
  std::vector<std::string> activated_;
  std::vector<std::string> searches_;
  std::vector<std::string> calls_;
  std::map<std::string, automation::Error, automation::NoCaseLess> failNext_;

 public:
  // A random version-4 GUID in braces, upper case, that no object of the
  // repository has (repository files made up elsewhere share no GUIDs).
  std::string NewGuid();
  // A GUID made from `seed` (the object's place in the file), so that a file
  // without GUIDs gives the same ones on every load; never one the
  // repository has.
  std::string GuidFor(const std::string& seed);
  // Lookup of any object (package, element, item) by GUID, for loading.
  automation::ObjectPtr FindAnyByGuid(const std::string& guid) const;
};

}  // namespace standins::host
