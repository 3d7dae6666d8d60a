// VisualStudio: a stand-in Visual Studio instance, its root object (_DTE)
// and the test aids around it.
//
//   platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(tmp));
//   auto vs = vs::VisualStudio::Start(os, "8.0", vs::StartOptions::UserStarted());
//   vs.AddSolution(tmp + "/Shop.sln").AddProject("Shop", vs::kind::kCSharpProject, guid, tmp + "/Shop")
//       .AddFile("Order.cs").AddNamespace("Shop").AddClass("Order");
//   // registered in os.runningObjects as "!VisualStudio.DTE.8.0:<n>"
//   vs.Faults().FailCall(3, automation::errors::kServerUnavailable);  // the third call from now fails
//   ... code under test calls vs.Dte() late-bound ...
//   EXPECT_LT(vs.Calls().Total(), 100);
//   vs.Close();  // every object of the instance now fails with 462
//
// A real solution folder is loaded with vs.OpenSolution(path) or by the
// automation call Solution.Open(path) (see Loader.h).
//
// Build events: BuildProject queues OnBuildDone; it is delivered to the
// sinks advised on Events.BuildEvents after BuildProject has returned, when
// the next call from any client reaches the instance or when
// DeliverPendingEvents() is called (a test's stand-in for the message loop).
// EventDelivery::DuringCall delivers it before BuildProject returns instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "automation/Error.h"
#include "automation/Object.h"
#include "platform/Platform.h"
#include "standins/visualstudio/Builder.h"
#include "standins/visualstudio/Constants.h"

namespace platform::native {
class NativePlatform;
class NativeWindows;
class FactoryRegistry;
}  // namespace platform::native

namespace standins::vs {

// MainWindowHost: where the main windows of the instances live, so that
// the platform's window calls (IsIconic, ShowWindow) and MainWindow's
// Visible and WindowState agree.
class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  virtual int64_t Create(bool visible) = 0;
  virtual void Destroy(int64_t hwnd) = 0;
  virtual bool IsVisible(int64_t hwnd) = 0;
  virtual void SetVisible(int64_t hwnd, bool visible) = 0;
  virtual bool IsMinimized(int64_t hwnd) = 0;
  virtual void SetMinimized(int64_t hwnd, bool minimized) = 0;
};

// NativeWindowHost: main windows in platform::native::NativeWindows.
class NativeWindowHost : public MainWindowHost {
 public:
  explicit NativeWindowHost(platform::native::NativeWindows& windows) : windows_(windows) {}
  int64_t Create(bool visible) override;
  void Destroy(int64_t hwnd) override;
  bool IsVisible(int64_t hwnd) override;
  void SetVisible(int64_t hwnd, bool visible) override;
  bool IsMinimized(int64_t hwnd) override;
  void SetMinimized(int64_t hwnd, bool minimized) override;

 private:
  platform::native::NativeWindows& windows_;
};

// Environment: the services an instance uses. They must outlive it.
struct Environment {
  platform::FileSystem& files;
  platform::RunningObjectTable& runningObjects;
  std::shared_ptr<MainWindowHost> windows;
};

enum class EventDelivery {
  Queued,      // after the call returns: next incoming call or DeliverPendingEvents
  DuringCall,  // before BuildProject returns
};

struct StartOptions {
  bool visible = false;      // main window shown
  bool userControl = false;  // UserControl flag
  bool registerInRunningObjects = true;
  EventDelivery delivery = EventDelivery::Queued;
  // Project files keep added items in memory until the project is saved
  // (Project.Save, File.SaveAll, SaveProjects), as Visual Studio does; off,
  // each added file is written to the project file at once. The first
  // change of a project file is always written at once.
  bool deferProjectSaves = false;

  // An instance started by automation: hidden, not under user control.
  static StartOptions Hidden() { return {}; }
  // An instance a user started: visible and under user control.
  static StartOptions UserStarted() {
    StartOptions o;
    o.visible = true;
    o.userControl = true;
    return o;
  }
};

// FaultPlan: injected failures over every object of one instance. Call
// numbers count the automation calls from the moment the plan is set, the
// next call being 1.
class FaultPlan {
 public:
  // The n-th call from now fails with `error`.
  void FailCall(int64_t n, int32_t error, std::string description = {});
  // Every call from the n-th one on fails with `error`.
  void FailFrom(int64_t n, int32_t error, std::string description = {});
  // Calls of member `member` (any object, matched without regard to case)
  // fail with `error`; `times` < 0 means every such call.
  void FailMember(const std::string& member, int32_t error, int32_t times = -1);
  void Clear();

  // Used by the instance on every call: raises when a fault is due.
  void OnCall(std::string_view member);

 private:
  struct MemberFault {
    std::string member;
    int32_t error;
    int32_t remaining;
  };
  int64_t seen_ = 0;
  int64_t failAt_ = 0;
  int32_t failAtError_ = 0;
  std::string failAtDescription_;
  int64_t failFrom_ = 0;
  int32_t failFromError_ = 0;
  std::string failFromDescription_;
  std::vector<MemberFault> members_;
};

// CallCounter: the automation calls an instance received.
class CallCounter {
 public:
  int64_t Total() const { return total_; }
  int64_t To(const std::string& member) const;
  const std::map<std::string, int64_t, automation::NoCaseLess>& ByMember() const { return byMember_; }
  void Reset();
  void Count(std::string_view member);

 private:
  struct ExactHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  int64_t total_ = 0;
  std::map<std::string, int64_t, automation::NoCaseLess> byMember_;
  // Each spelling met, to its member's count: a walk makes tens of
  // thousands of calls to a handful of members.
  std::unordered_map<std::string, int64_t*, ExactHash, std::equal_to<>> bySpelling_;
};

// What the instance was asked to do, for tests to check.
struct CommandRecord {
  std::string guid;  // Commands.Raise
  int32_t id = 0;
  std::string name;  // ExecuteCommand
  std::string args;
};
struct BuildRecord {
  std::string configuration;
  std::string uniqueName;
  bool wait = false;
};

class VisualStudio {
 public:
  // Starts an instance of release `version` ("7.1", "8.0" or "9.0";
  // Version answers "7.10", "8.0", "9.0"). Windows in os.windows, files in
  // the platform's files (os.Get().files), registration in os.runningObjects.
  static VisualStudio Start(platform::native::NativePlatform& os, const std::string& version = "8.0",
                            StartOptions options = {});
  static VisualStudio Start(const Environment& environment, const std::string& version,
                            StartOptions options = {});

  VisualStudio() = default;
  explicit VisualStudio(std::shared_ptr<Instance> instance) : instance_(std::move(instance)) {}
  explicit operator bool() const { return instance_ != nullptr; }

  // The root object (_DTE).
  ObjectPtr Dte() const;

  // A new, empty open solution in memory (nothing is read or written).
  Solution& AddSolution(const std::string& path);
  // Loads a solution folder from disk, as Solution.Open does.
  Solution& OpenSolution(const std::string& path);
  Solution& GetSolution() const;

  // Releases the instance: its ROT entry and main window go, and every
  // call on any of its objects fails with `error` (462 or 0x80010108).
  void Close(int32_t error = automation::errors::kServerUnavailable);
  bool IsClosed() const;

  const std::string& Release() const;  // "8.0"
  std::string VersionText() const;     // "8.0", "7.10"
  std::string RunningObjectName() const;
  int64_t MainWindowHandle() const;
  bool UserControl() const;
  void SetUserControl(bool on);
  // StartOptions::deferProjectSaves for an instance already started.
  void DeferProjectSaves(bool on);
  // Writes what every project of the solution holds in memory only.
  void SaveProjects();

  // A file of the solution changed outside the instance: as Visual Studio
  // reloads it, the code model of its items is read again from the file.
  void FileChangedOnDisk(const std::string& path);

  // Source control: `path` under source control, checked out or not.
  void SetSourceControl(const std::string& path, bool checkedOut);

  FaultPlan& Faults();
  CallCounter& Calls();

  // The open document of a file, or null.
  Document* FindDocument(const std::string& path) const;
  std::vector<Document*> OpenDocuments() const;
  // Task list items added by the test (kept across builds).
  void AddTaskItem(BuildTask task);

  const std::vector<CommandRecord>& Commands() const;
  const std::vector<BuildRecord>& Builds() const;
  // Unique names of the projects that command 295 started.
  const std::vector<std::string>& StartedProjects() const;

  // Delivers queued events (OnBuildDone) to the advised sinks.
  void DeliverPendingEvents();
  size_t PendingEvents() const;

  // Called by Solution.Open before the loader: return true when the hook
  // has filled the solution itself (for factory-started instances whose
  // solution a test builds).
  void SetSolutionOpener(std::function<bool(VisualStudio&, Solution&, const std::string& path)> opener);

  Instance& GetInstance() const { return *instance_; }
  const std::shared_ptr<Instance>& InstancePtr() const { return instance_; }

 private:
  std::shared_ptr<Instance> instance_;
};

// VisualStudioFactory: registers "VisualStudio.DTE.7.1", "VisualStudio.DTE.8.0"
// and "VisualStudio.DTE.9.0" in a factory registry. Each creation starts a
// new hidden instance (not under user control, main window hidden),
// registered in the ROT; the caller then opens its solution with
// Solution.Open. The factory keeps the instances it started.
class VisualStudioFactory {
 public:
  explicit VisualStudioFactory(platform::native::NativePlatform& os);
  ~VisualStudioFactory();
  VisualStudioFactory(const VisualStudioFactory&) = delete;
  VisualStudioFactory& operator=(const VisualStudioFactory&) = delete;

  // Runs on every new instance before it is handed out.
  std::function<void(VisualStudio&)> onStart;

  const std::vector<VisualStudio>& Started() const { return started_; }

 private:
  platform::native::NativePlatform& os_;
  std::vector<VisualStudio> started_;
};

}  // namespace standins::vs
