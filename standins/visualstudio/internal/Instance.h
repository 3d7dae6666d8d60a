// Instance: the state of one stand-in Visual Studio instance, shared by all
// its objects. Internal to the stand-in.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standins/visualstudio/Documents.h"
#include "standins/visualstudio/VisualStudio.h"

namespace standins::vs {



// ObjectList: a read-only automation collection (Count, Item by 1-based
// index or by name, Parent). Its items never change; lists of one
// snapshot share them, and so do its enumerators.
class ObjectList : public Node<ObjectList> {
 public:
  using Items = std::shared_ptr<const std::vector<ObjectPtr>>;
  static const automation::MemberTable<ObjectList>& Members();
  ObjectList(std::shared_ptr<Instance> instance, std::vector<ObjectPtr> items, ObjectPtr parent = nullptr);
  ObjectList(std::shared_ptr<Instance> instance, Items items, ObjectPtr parent);
  const std::vector<ObjectPtr>& List() const { return *items; }
  Items items;
  ObjectPtr parent;
  // Error raised by Item(name) for a name it does not hold.
  int32_t missingNameError = static_cast<int32_t>(0x80070057u);
};

// Properties: the Properties collection of a solution, project or item;
// each Item is a Property with Name and Value.
class Properties : public Node<Properties> {
 public:
  static const automation::MemberTable<Properties>& Members();
  using Reader = std::function<Variant(const std::string& name, bool& found)>;
  using Writer = std::function<bool(const std::string& name, const Variant& value)>;
  Properties(std::shared_ptr<Instance> instance, std::vector<std::string> names, Reader reader,
             Writer writer = {});
  std::vector<std::string> names;
  Reader reader;
  Writer writer;
};

struct PendingEvent {
  int32_t scope;
  int32_t action;
};

class Instance : public std::enable_shared_from_this<Instance> {
 public:
  Instance(platform::FileSystem& files, platform::RunningObjectTable& rot, std::shared_ptr<MainWindowHost> windows,
           std::string release, StartOptions options);
  ~Instance();

  // Every automation call passes here first.
  void Enter(std::string_view member);
  [[noreturn]] void RaiseClosed() const;

  void Close(int32_t error);
  void QueueBuildDone(int32_t scope, int32_t action);
  void DeliverPendingEvents();

  std::shared_ptr<Document> OpenDocument(const std::string& path, bool designer, std::shared_ptr<ProjectItem> item);
  std::shared_ptr<Window> WindowFor(const std::shared_ptr<Document>& doc, const std::string& viewKind);
  std::shared_ptr<Document> FindDocument(const std::string& path, bool designer) const;
  void CloseDocument(const std::shared_ptr<Document>& doc);
  void Activate(const std::shared_ptr<Window>& window);
  // Text of a file: the open document's, the item's builder text, or the
  // file on disk (empty when unreadable).
  std::string SourceText(const ProjectItem& item, bool* found = nullptr) const;
  // Re-parses an item's C# code after its text changed on disk.
  void RefreshCode(ProjectItem& item);

  platform::FileSystem& files;
  platform::RunningObjectTable& rot;
  std::shared_ptr<MainWindowHost> windowHost;
  std::string release;
  StartOptions options;

  bool closed = false;
  int32_t closeError = automation::errors::kServerUnavailable;
  FaultPlan faults;
  CallCounter calls;
  int64_t hwnd = 0;
  uint32_t rotCookie = 0;
  std::string rotName;
  bool userControl = false;

  ObjectPtr dte;
  std::shared_ptr<Solution> solution;
  std::shared_ptr<Window> mainWindow;
  std::shared_ptr<Window> taskListWindow;
  std::vector<std::shared_ptr<Document>> documents;
  std::vector<std::shared_ptr<Window>> windows;  // document windows
  std::weak_ptr<Window> activeWindow;
  std::vector<BuildTask> userTasks;
  std::vector<BuildTask> buildTasks;
  std::map<std::string, bool, automation::NoCaseLess> sourceControl;  // path -> checked out
  std::vector<CommandRecord> commands;
  std::vector<BuildRecord> builds;
  std::vector<std::string> started;
  std::map<uint32_t, ObjectPtr> buildSinks;
  uint32_t nextCookie = 1;
  std::deque<PendingEvent> pending;
  bool delivering = false;
  std::function<bool(VisualStudio&, Solution&, const std::string&)> solutionOpener;
};

// Helpers shared by the object files.
std::string VersionText(const std::string& release);
std::shared_ptr<Instance> LockInstance(const std::weak_ptr<Instance>& weak);
Variant Nothing();
Variant Bool(bool b);
// Raises an automation error with an HRESULT and a description.
[[noreturn]] void Fail(int32_t hr, const std::string& description);
inline constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kNotImpl = static_cast<int32_t>(0x80004001u);
inline constexpr int32_t kFileNotFoundHr = static_cast<int32_t>(0x80070002u);

// Object factories of the files that define them.
// The enumerator of a collection's _NewEnum over `items`.
ObjectPtr MakeEnumerator(const std::shared_ptr<Instance>& instance, std::vector<ObjectPtr> items);
ObjectPtr MakeEnumerator(const std::shared_ptr<Instance>& instance, ObjectList::Items items);
ObjectPtr MakeCodeModel(const std::shared_ptr<Project>& project);
ObjectPtr MakeFileCodeModel(const std::shared_ptr<ProjectItem>& item);
ObjectPtr MakeTaskList(const std::shared_ptr<Instance>& instance);
ObjectPtr MakeProjectItems(const std::shared_ptr<Instance>& instance, const std::shared_ptr<Project>& project,
                           const std::shared_ptr<ProjectItem>& item);
// Opens an item's document in a view and returns its window.
std::shared_ptr<Window> OpenItem(const std::shared_ptr<ProjectItem>& item, const std::string& viewKind);
// Runs a build of one project: fills the build tasks.
void RunBuild(Instance& instance, Project& project);
// Adds a file to a project and its project file on disk.
std::shared_ptr<ProjectItem> AddFileToProject(Project& project, const std::string& path);
// Writes the items a deferred project file does not hold yet.
void SaveProjectFile(Instance& instance, Project& project);
// Every project of the instance's solution, solution folders' included.
void SaveProjectFiles(Instance& instance);
// The project's code model elements: its files' top-level elements with
// namespaces merged by name, then the referenced namespaces.
std::vector<std::shared_ptr<CodeElement>> ProjectCodeElements(Project& project);
// AppendToCodeView adds the code of `item`, just added as the project's
// last item, to a project code view that was up to date before it, as a
// rebuild would; false (nothing done) when it cannot, and the next look
// rebuilds.
bool AppendToCodeView(Project& project, ProjectItem& item);
// A namespace's members: a merged view's gathered from its declarations.
ObjectList::Items NamespaceMembers(const CodeElement& ns);
// The declarations of a type in every file of its project (partial types).
std::vector<std::shared_ptr<CodeElement>> PartsOf(const CodeElement& type);
CodeElement* FindTypeByFullName(Project& project, const std::string& fullName);
// Source-control path comparison key.
std::string NormalizePath(const std::string& path);

}  // namespace standins::vs
