// The root object (_DTE) and what hangs directly off it: windows,
// commands, events, item operations, source control; the VisualStudio
// handle and the factory.
#include <algorithm>
#include <functional>

#include "automation/Text.h"
#include "platform/native/NativePlatform.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/internal/Instance.h"

namespace standins::vs {

using automation::Arg;
using automation::EqualsNoCase;
using automation::Error;
using automation::MemberTable;
using automation::RequireArgs;
namespace errors = automation::errors;

// ---- collections

ObjectList::ObjectList(std::shared_ptr<Instance> instance, std::vector<ObjectPtr> items, ObjectPtr parent)
    : Node(instance), items(std::make_shared<const std::vector<ObjectPtr>>(std::move(items))), parent(std::move(parent)) {}

ObjectList::ObjectList(std::shared_ptr<Instance> instance, Items items, ObjectPtr parent)
    : Node(instance), items(std::move(items)), parent(std::move(parent)) {}

namespace {

// The enumerator a collection's _NewEnum gives, as IEnumVARIANT: Next(n)
// hands out up to n further items in one call.
class ListEnumerator : public Node<ListEnumerator> {
 public:
  ListEnumerator(std::shared_ptr<Instance> instance, ObjectList::Items items)
      : Node(instance), items(std::move(items)) {}
  static const MemberTable<ListEnumerator>& Members() {
    static const auto table =
        MemberTable<ListEnumerator>()
            .Method("Next",
                    [](ListEnumerator& e, Args& a) {
                      RequireArgs(a, 1);
                      const int32_t wanted = a[0].ToLong();
                      if (wanted < 0) Fail(kInvalidArg, "The parameter is incorrect.");
                      automation::Array batch;
                      const auto& items = *e.items;
                      while (static_cast<int32_t>(batch.items.size()) < wanted && e.next < items.size())
                        batch.items.emplace_back(items[e.next++]);
                      return Variant(std::move(batch));
                    })
            .Method("Skip",
                    [](ListEnumerator& e, Args& a) {
                      RequireArgs(a, 1);
                      e.next = std::min(e.items->size(), e.next + static_cast<size_t>(std::max(0, a[0].ToLong())));
                      return Variant();
                    })
            .Method("Reset", [](ListEnumerator& e, Args&) {
              e.next = 0;
              return Variant();
            });
    return table;
  }
  ObjectList::Items items;  // as the collection held them when asked
  size_t next = 0;
};

}  // namespace

ObjectPtr MakeEnumerator(const std::shared_ptr<Instance>& instance, std::vector<ObjectPtr> items) {
  return std::make_shared<ListEnumerator>(instance, std::make_shared<const std::vector<ObjectPtr>>(std::move(items)));
}

ObjectPtr MakeEnumerator(const std::shared_ptr<Instance>& instance, ObjectList::Items items) {
  return std::make_shared<ListEnumerator>(instance, std::move(items));
}

const MemberTable<ObjectList>& ObjectList::Members() {
  static const auto table =
      MemberTable<ObjectList>()
          .Get("Count", [](ObjectList& l, Args&) { return Variant(static_cast<int32_t>(l.List().size())); })
          .Method(std::string(automation::kNewEnum),
                  [](ObjectList& l, Args&) { return Variant(MakeEnumerator(l.InstancePtr(), l.items)); })
          .Get("Parent", [](ObjectList& l, Args&) { return Variant(l.parent); })
          .Method("Item", [](ObjectList& l, Args& a) {
            RequireArgs(a, 1);
            if (a[0].IsNumeric()) {
              int32_t i = a[0].ToLong();
              if (i < 1 || i > static_cast<int32_t>(l.List().size())) Fail(kInvalidArg, "The parameter is incorrect.");
              return Variant(l.List()[i - 1]);
            }
            std::string name = a[0].ToString();
            for (auto& item : l.List()) {
              auto* model = dynamic_cast<ModelObject*>(item.get());
              if (model && EqualsNoCase(model->LookupName(), name)) return Variant(item);
            }
            Fail(l.missingNameError, "The parameter is incorrect.");
          });
  return table;
}

Properties::Properties(std::shared_ptr<Instance> instance, std::vector<std::string> names, Reader reader,
                       Writer writer)
    : Node(instance), names(std::move(names)), reader(std::move(reader)), writer(std::move(writer)) {}

namespace {

class Property : public Node<Property> {
 public:
  static const MemberTable<Property>& Members() {
    static const auto table =
        MemberTable<Property>()
            .Get("Name", [](Property& p, Args&) { return Variant(p.name); })
            .Property(
                "Value",
                [](Property& p, Args&) {
                  bool found = false;
                  Variant v = p.owner->reader(p.name, found);
                  if (!found) Fail(kInvalidArg, "The parameter is incorrect.");
                  return v;
                },
                [](Property& p, Args&, const Variant& v) {
                  if (!p.owner->writer || !p.owner->writer(p.name, v)) Fail(kFail, "The property is read-only.");
                })
            .Get("Collection", [](Property& p, Args&) { return Variant(p.owner); });
    return table;
  }
  Property(std::shared_ptr<Instance> instance, std::shared_ptr<Properties> owner, std::string name)
      : Node(instance), owner(std::move(owner)), name(std::move(name)) {}
  std::string LookupName() const override { return name; }
  std::shared_ptr<Properties> owner;
  std::string name;
};

}  // namespace

const MemberTable<Properties>& Properties::Members() {
  static const auto table =
      MemberTable<Properties>()
          .Get("Count", [](Properties& p, Args&) { return Variant(static_cast<int32_t>(p.names.size())); })
          .Method("Item", [](Properties& p, Args& a) {
            RequireArgs(a, 1);
            std::string name;
            if (a[0].IsNumeric()) {
              int32_t i = a[0].ToLong();
              if (i < 1 || i > static_cast<int32_t>(p.names.size())) Fail(kInvalidArg, "The parameter is incorrect.");
              name = p.names[i - 1];
            } else {
              name = a[0].ToString();
              bool found = false;
              p.reader(name, found);
              if (!found) Fail(kInvalidArg, "The parameter is incorrect.");
            }
            auto self = std::static_pointer_cast<Properties>(p.shared_from_this());
            return Variant(std::make_shared<Property>(p.InstancePtr(), self, name));
          });
  return table;
}

// ---- root and its satellites

class DteObject;

namespace {

class WindowsList : public Node<WindowsList> {
 public:
  using Node::Node;
  static const MemberTable<WindowsList>& Members() {
    static const auto table =
        MemberTable<WindowsList>()
            .Get("Count", [](WindowsList& w, Args&) { return Variant(static_cast<int32_t>(w.All().size())); })
            .Method("Item", [](WindowsList& w, Args& a) {
              RequireArgs(a, 1);
              auto all = w.All();
              if (a[0].IsNumeric()) {
                int32_t i = a[0].ToLong();
                if (i < 1 || i > static_cast<int32_t>(all.size())) Fail(kInvalidArg, "The parameter is incorrect.");
                return Variant(ObjectPtr(all[i - 1]));
              }
              std::string key = a[0].ToString();
              for (auto& window : all)
                if (EqualsNoCase(window->objectKind, key) || EqualsNoCase(window->caption, key))
                  return Variant(ObjectPtr(window));
              Fail(kInvalidArg, "The parameter is incorrect.");
            });
    return table;
  }
  std::vector<std::shared_ptr<Window>> All() {
    Instance& instance = GetInstance();
    std::vector<std::shared_ptr<Window>> all{instance.taskListWindow};
    all.insert(all.end(), instance.windows.begin(), instance.windows.end());
    return all;
  }
};

class CommandsObject : public Node<CommandsObject> {
 public:
  using Node::Node;
  static const MemberTable<CommandsObject>& Members() {
    static const auto table = MemberTable<CommandsObject>().Method("Raise", [](CommandsObject& c, Args& a) {
      RequireArgs(a, 2);
      Instance& instance = c.GetInstance();
      CommandRecord record;
      record.guid = a[0].ToString();
      record.id = a[1].ToLong();
      instance.commands.push_back(record);
      if (EqualsNoCase(record.guid, kStandardCommandSet) && record.id == kStartCommand) {
        // Start builds if needed and runs the startup project: the first project.
        auto projects = instance.solution->AllProjects();
        auto it = std::find_if(projects.begin(), projects.end(),
                               [](Project* p) { return !p->IsSolutionFolder() && !p->unloaded; });
        if (it == projects.end()) Fail(kFail, "There is no startup project.");
        instance.started.push_back((*it)->uniqueName);
      }
      return Variant();
    });
    return table;
  }
};

class BuildEventsObject : public Node<BuildEventsObject> {
 public:
  using Node::Node;
  static const MemberTable<BuildEventsObject>& Members() {
    static const auto table = MemberTable<BuildEventsObject>();
    return table;
  }
  uint32_t Advise(const std::shared_ptr<Object>& sink) override {
    Enter("Advise");
    if (!sink) throw Error::Standard(errors::kObjectNotSet);
    Instance& instance = GetInstance();
    uint32_t cookie = instance.nextCookie++;
    instance.buildSinks[cookie] = sink;
    return cookie;
  }
  void Unadvise(uint32_t cookie) override {
    auto instance = instance_.lock();
    if (!instance || instance->closed) return;  // nothing left to drop
    instance->calls.Count("Unadvise");
    instance->buildSinks.erase(cookie);
  }
};

class EventsObject : public Node<EventsObject> {
 public:
  using Node::Node;
  static const MemberTable<EventsObject>& Members() {
    static const auto table = MemberTable<EventsObject>().Get("BuildEvents", [](EventsObject& e, Args&) {
      if (!e.buildEvents) e.buildEvents = std::make_shared<BuildEventsObject>(e.InstancePtr());
      return Variant(ObjectPtr(e.buildEvents));
    });
    return table;
  }
  std::shared_ptr<BuildEventsObject> buildEvents;
};

std::shared_ptr<Window> OpenPath(Instance& instance, const std::string& path, const std::string& viewKind) {
  for (Project* project : instance.solution->AllProjects()) {
    if (ProjectItem* item = project->FindItemByPath(path)) {
      auto shared = std::static_pointer_cast<ProjectItem>(item->shared_from_this());
      return OpenItem(shared, viewKind.empty() ? view::kPrimary : viewKind);
    }
  }
  if (!instance.files.Exists(path) || instance.files.IsDirectory(path))
    Fail(kFileNotFoundHr, "The system cannot find the file specified: " + path);
  auto doc = instance.OpenDocument(path, false, nullptr);
  auto window = instance.WindowFor(doc, viewKind.empty() ? view::kText : viewKind);
  instance.Activate(window);
  return window;
}

class ItemOperationsObject : public Node<ItemOperationsObject> {
 public:
  using Node::Node;
  static const MemberTable<ItemOperationsObject>& Members() {
    static const auto table =
        MemberTable<ItemOperationsObject>()
            .Method("OpenFile",
                    [](ItemOperationsObject& o, Args& a) {
                      RequireArgs(a, 1);
                      std::string viewKind = Arg(a, 1).IsEmpty() ? std::string() : Arg(a, 1).ToString();
                      return Variant(ObjectPtr(OpenPath(o.GetInstance(), a[0].ToString(), viewKind)));
                    })
            .Method("IsFileOpen", [](ItemOperationsObject& o, Args& a) {
              RequireArgs(a, 1);
              return Bool(o.GetInstance().FindDocument(a[0].ToString(), false) != nullptr);
            });
    return table;
  }
};

class SourceControlObject : public Node<SourceControlObject> {
 public:
  using Node::Node;
  static const MemberTable<SourceControlObject>& Members() {
    static const auto table =
        MemberTable<SourceControlObject>()
            .Method("IsItemUnderSCC",
                    [](SourceControlObject& s, Args& a) {
                      RequireArgs(a, 1);
                      auto& map = s.GetInstance().sourceControl;
                      return Bool(map.count(NormalizePath(a[0].ToString())) != 0);
                    })
            .Method("IsItemCheckedOut",
                    [](SourceControlObject& s, Args& a) {
                      RequireArgs(a, 1);
                      auto& map = s.GetInstance().sourceControl;
                      auto it = map.find(NormalizePath(a[0].ToString()));
                      return Bool(it != map.end() && it->second);
                    })
            .Method("CheckOutItem", [](SourceControlObject& s, Args& a) {
              RequireArgs(a, 1);
              auto& map = s.GetInstance().sourceControl;
              auto it = map.find(NormalizePath(a[0].ToString()));
              if (it == map.end()) return Bool(false);
              it->second = true;
              return Bool(true);
            });
    return table;
  }
};

std::string DevenvPath(const std::string& release) {
  std::string folder = release == "7.1" ? "Microsoft Visual Studio .NET 2003"
                       : release == "9.0" ? "Microsoft Visual Studio 9.0"
                                          : "Microsoft Visual Studio 8";
  return "C:\\Program Files\\" + folder + "\\Common7\\IDE\\devenv.exe";
}

void SaveAll(Instance& instance) {
  auto docs = instance.documents;
  for (auto& doc : docs)
    if (!doc->saved) doc->SaveNow();
  SaveProjectFiles(instance);
}

void ToggleAllOutlining(Instance& instance) {
  auto window = instance.activeWindow.lock();
  if (!window || !window->document) return;
  Document& doc = *window->document;
  if (!doc.collapsed.empty())
    doc.collapsed.clear();
  else
    doc.collapsed = doc.regions;
}

}  // namespace

class DteObject : public Node<DteObject> {
 public:
  using Node::Node;
  static const MemberTable<DteObject>& Members();
  std::shared_ptr<WindowsList> windows;
  std::shared_ptr<CommandsObject> commands;
  std::shared_ptr<EventsObject> events;
  std::shared_ptr<ItemOperationsObject> itemOperations;
  std::shared_ptr<SourceControlObject> sourceControl;
};

const MemberTable<DteObject>& DteObject::Members() {
  static const auto table =
      MemberTable<DteObject>()
          .Get("Solution", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.GetInstance().solution)); })
          .Get("Windows", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.windows)); })
          .Get("MainWindow", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.GetInstance().mainWindow)); })
          .Get("Documents",
               [](DteObject& d, Args&) {
                 Instance& instance = d.GetInstance();
                 std::vector<ObjectPtr> docs(instance.documents.begin(), instance.documents.end());
                 return Variant(ObjectPtr(std::make_shared<ObjectList>(d.InstancePtr(), docs, d.shared_from_this())));
               })
          .Get("Commands", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.commands)); })
          .Get("Events", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.events)); })
          .Get("ItemOperations", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.itemOperations)); })
          .Get("SourceControl", [](DteObject& d, Args&) { return Variant(ObjectPtr(d.sourceControl)); })
          .Get("ActiveDocument",
               [](DteObject& d, Args&) {
                 auto window = d.GetInstance().activeWindow.lock();
                 return window && window->document ? Variant(ObjectPtr(window->document)) : Nothing();
               })
          .Get("ActiveWindow",
               [](DteObject& d, Args&) {
                 auto window = d.GetInstance().activeWindow.lock();
                 return window ? Variant(ObjectPtr(window)) : Variant(ObjectPtr(d.GetInstance().mainWindow));
               })
          .Method("ExecuteCommand",
                  [](DteObject& d, Args& a) {
                    RequireArgs(a, 1);
                    Instance& instance = d.GetInstance();
                    CommandRecord record;
                    record.name = a[0].ToString();
                    record.args = Arg(a, 1).IsEmpty() ? std::string() : Arg(a, 1).ToString();
                    if (EqualsNoCase(record.name, "File.SaveAll")) {
                      instance.commands.push_back(record);
                      SaveAll(instance);
                    } else if (EqualsNoCase(record.name, "Edit.ToggleAllOutlining")) {
                      instance.commands.push_back(record);
                      ToggleAllOutlining(instance);
                    } else {
                      Fail(kInvalidArg, "Command \"" + record.name + "\" is not valid.");
                    }
                    return Variant();
                  })
          .Method("OpenFile",
                  [](DteObject& d, Args& a) {
                    RequireArgs(a, 2);
                    return Variant(ObjectPtr(OpenPath(d.GetInstance(), a[1].ToString(), a[0].ToString())));
                  })
          .Get("FullName", [](DteObject& d, Args&) { return Variant(DevenvPath(d.GetInstance().release)); })
          .Get("Name", [](DteObject&, Args&) { return Variant("Microsoft Visual Studio"); })
          .Get("Version", [](DteObject& d, Args&) { return Variant(VersionText(d.GetInstance().release)); })
          .Get("DTE", [](DteObject& d, Args&) { return Variant(d.shared_from_this()); })
          .Property(
              "UserControl", [](DteObject& d, Args&) { return Bool(d.GetInstance().userControl); },
              [](DteObject& d, Args&, const Variant& v) { d.GetInstance().userControl = v.ToBool(); })
          .Method("Quit", [](DteObject& d, Args&) {
            d.GetInstance().Close(errors::kServerUnavailable);
            return Variant();
          });
  return table;
}

// ---- the handle

int64_t NativeWindowHost::Create(bool visible) {
  platform::native::NativeWindows::State state;
  state.visible = visible;
  return windows_.NewWindow(state);
}
void NativeWindowHost::Destroy(int64_t hwnd) { windows_.CloseWindow(hwnd); }
bool NativeWindowHost::IsVisible(int64_t hwnd) {
  auto* s = windows_.Find(hwnd);
  return s && s->visible;
}
void NativeWindowHost::SetVisible(int64_t hwnd, bool visible) {
  if (auto* s = windows_.Find(hwnd)) s->visible = visible;
}
bool NativeWindowHost::IsMinimized(int64_t hwnd) {
  auto* s = windows_.Find(hwnd);
  return s && s->minimized;
}
void NativeWindowHost::SetMinimized(int64_t hwnd, bool minimized) {
  if (auto* s = windows_.Find(hwnd)) s->minimized = minimized;
}

VisualStudio VisualStudio::Start(platform::native::NativePlatform& os, const std::string& version,
                                 StartOptions options) {
  Environment env{os.Get().files, os.runningObjects, std::make_shared<NativeWindowHost>(os.windows)};
  return Start(env, version, options);
}

static std::string FreeRunningObjectName(platform::RunningObjectTable& rot, const std::string& release) {
  // Stands for the process id: the lowest number no entry uses yet.
  auto entries = rot.Enumerate();
  for (int n = 4100;; n += 4) {
    std::string suffix = ":" + std::to_string(n);
    bool taken = std::any_of(entries.begin(), entries.end(), [&](const platform::RunningObjectTable::Entry& e) {
      return automation::StartsWith(e.displayName, "!VisualStudio.DTE.") &&
             e.displayName.size() > suffix.size() &&
             e.displayName.compare(e.displayName.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
    if (!taken) return "!VisualStudio.DTE." + release + suffix;
  }
}

VisualStudio VisualStudio::Start(const Environment& environment, const std::string& version, StartOptions options) {
  if (version != "7.1" && version != "8.0" && version != "9.0")
    throw Error(errors::kCannotCreateObject, "No Visual Studio release " + version, "Visual Studio");
  auto instance = std::make_shared<Instance>(environment.files, environment.runningObjects, environment.windows,
                                             version, options);
  auto dte = std::make_shared<DteObject>(instance);
  dte->windows = std::make_shared<WindowsList>(instance);
  dte->commands = std::make_shared<CommandsObject>(instance);
  dte->events = std::make_shared<EventsObject>(instance);
  dte->itemOperations = std::make_shared<ItemOperationsObject>(instance);
  dte->sourceControl = std::make_shared<SourceControlObject>(instance);
  instance->dte = dte;
  instance->solution = std::make_shared<Solution>(instance);
  instance->mainWindow = std::make_shared<Window>(instance, Window::Role::Main, window::kMainWindow,
                                                  "Microsoft Visual Studio");
  instance->taskListWindow =
      std::make_shared<Window>(instance, Window::Role::TaskList, window::kTaskList, "Task List");
  instance->taskListWindow->object = MakeTaskList(instance);
  if (instance->windowHost) instance->hwnd = instance->windowHost->Create(options.visible);
  if (options.registerInRunningObjects) {
    instance->rotName = FreeRunningObjectName(instance->rot, version);
    instance->rotCookie = instance->rot.Register(instance->rotName, dte);
  }
  return VisualStudio(instance);
}

ObjectPtr VisualStudio::Dte() const { return instance_->dte; }

Solution& VisualStudio::AddSolution(const std::string& path) {
  auto solution = std::make_shared<Solution>(instance_);
  solution->fullName = path;
  solution->isOpen = true;
  instance_->solution = solution;
  return *solution;
}

Solution& VisualStudio::OpenSolution(const std::string& path) {
  OpenSolutionFromDisk(*instance_, path);
  return *instance_->solution;
}

Solution& VisualStudio::GetSolution() const { return *instance_->solution; }
void VisualStudio::Close(int32_t error) { instance_->Close(error); }
bool VisualStudio::IsClosed() const { return instance_->closed; }
const std::string& VisualStudio::Release() const { return instance_->release; }
std::string VisualStudio::VersionText() const { return vs::VersionText(instance_->release); }
std::string VisualStudio::RunningObjectName() const { return instance_->rotName; }
int64_t VisualStudio::MainWindowHandle() const { return instance_->hwnd; }
bool VisualStudio::UserControl() const { return instance_->userControl; }
void VisualStudio::SetUserControl(bool on) { instance_->userControl = on; }
void VisualStudio::DeferProjectSaves(bool on) { instance_->options.deferProjectSaves = on; }
void VisualStudio::SaveProjects() { SaveProjectFiles(*instance_); }

void VisualStudio::FileChangedOnDisk(const std::string& path) {
  if (!instance_->solution) return;
  std::function<void(Project&)> reload = [&](Project& project) {
    if (ProjectItem* item = project.FindItemByPath(path)) instance_->RefreshCode(*item);
    for (ProjectItem* item : project.AllItems())
      if (item->subProject) reload(*item->subProject);
  };
  for (auto& project : instance_->solution->projects) reload(*project);
}

void VisualStudio::SetSourceControl(const std::string& path, bool checkedOut) {
  instance_->sourceControl[NormalizePath(path)] = checkedOut;
}

FaultPlan& VisualStudio::Faults() { return instance_->faults; }
CallCounter& VisualStudio::Calls() { return instance_->calls; }

Document* VisualStudio::FindDocument(const std::string& path) const {
  auto doc = instance_->FindDocument(path, false);
  if (!doc) doc = instance_->FindDocument(path, true);
  return doc.get();
}

std::vector<Document*> VisualStudio::OpenDocuments() const {
  std::vector<Document*> docs;
  for (auto& d : instance_->documents) docs.push_back(d.get());
  return docs;
}

void VisualStudio::AddTaskItem(BuildTask task) { instance_->userTasks.push_back(std::move(task)); }
const std::vector<CommandRecord>& VisualStudio::Commands() const { return instance_->commands; }
const std::vector<BuildRecord>& VisualStudio::Builds() const { return instance_->builds; }
const std::vector<std::string>& VisualStudio::StartedProjects() const { return instance_->started; }
void VisualStudio::DeliverPendingEvents() { instance_->DeliverPendingEvents(); }
size_t VisualStudio::PendingEvents() const { return instance_->pending.size(); }

void VisualStudio::SetSolutionOpener(std::function<bool(VisualStudio&, Solution&, const std::string&)> opener) {
  instance_->solutionOpener = std::move(opener);
}

// ---- factory

VisualStudioFactory::VisualStudioFactory(platform::native::NativePlatform& os) : os_(os) {
  for (const char* release : {"7.1", "8.0", "9.0"}) {
    std::string r = release;
    os_.factory.Register(std::string("VisualStudio.DTE.") + release, [this, r]() -> ObjectPtr {
      VisualStudio vs = VisualStudio::Start(os_, r, StartOptions::Hidden());
      if (onStart) onStart(vs);
      started_.push_back(vs);
      return vs.Dte();
    });
  }
}

VisualStudioFactory::~VisualStudioFactory() {
  for (const char* release : {"7.1", "8.0", "9.0"})
    os_.factory.Unregister(std::string("VisualStudio.DTE.") + release);
}

}  // namespace standins::vs
