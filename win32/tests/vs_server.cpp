// vs_server: a stand-in Visual Studio instance as its own process.
//
//   vs_server.exe --version 8.0 [--ready <event>] [--stop <event>] [--parent <pid>] [--test-aids]
//                 [--deferred-saves] [solution]
//
// Serves the stand-in object model (standins/visualstudio), with the
// solution opened by the stand-in's loader, over COM: the root object and registers it in the Running Object
// Table as "!VisualStudio.DTE.<version>:<process id>", so that Quillet's
// Utility finds it from another process and every call to it crosses the
// process boundary. It sets the ready event once registered and runs until
// the stop event is set or the parent process ends. Sinks advised through
// connection points get the instance's events.
//
// The program that plays the host also reaches what only a stand-in has,
// through members of the root object that Visual Studio itself lacks:
// UseFiles(files) makes the instance read and write through the files the
// caller lends (platform/RemoteFiles.h), so the caller's run holds every
// change it makes; FileChangedOnDisk(path) reads a changed file's code
// again; SaveProjects() writes what --deferred-saves kept in memory.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "automation/Object.h"
#include "platform/RemoteFiles.h"
#include "standins/visualstudio/VisualStudio.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/platform/WinPlatform.h"

namespace {

using automation::Args;
using automation::Variant;

// Main windows of the instance: real top-level windows of this process, so
// that another process's IsIconic, ShowWindow and SetForegroundWindow act
// on them as on Visual Studio's own.
class Win32WindowHost : public standins::vs::MainWindowHost {
 public:
  int64_t Create(bool visible) override {
    static const wchar_t* kClass = L"HalyardStandInMainWindow";
    static bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kClass;
      return RegisterClassW(&wc) != 0;
    }();
    if (!registered) return 0;
    HWND hwnd = CreateWindowExW(0, kClass, L"Microsoft Visual Studio", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd && visible) ShowWindow(hwnd, SW_SHOW);
    return reinterpret_cast<intptr_t>(hwnd);
  }
  void Destroy(int64_t hwnd) override { DestroyWindow(Window(hwnd)); }
  bool IsVisible(int64_t hwnd) override { return IsWindowVisible(Window(hwnd)); }
  void SetVisible(int64_t hwnd, bool visible) override { ShowWindow(Window(hwnd), visible ? SW_SHOW : SW_HIDE); }
  bool IsMinimized(int64_t hwnd) override { return IsIconic(Window(hwnd)); }
  void SetMinimized(int64_t hwnd, bool minimized) override {
    ShowWindow(Window(hwnd), minimized ? SW_MINIMIZE : SW_RESTORE);
  }

 private:
  static HWND Window(int64_t hwnd) { return reinterpret_cast<HWND>(static_cast<intptr_t>(hwnd)); }
};

// The files the instance uses: the disk until the host lends its own.
class RoutedFiles final : public platform::FileSystem {
 public:
  explicit RoutedFiles(platform::FileSystem& disk) : disk_(disk) {}
  void Lend(automation::ObjectPtr lent) {
    lent_ = lent ? std::make_unique<platform::RemoteFileSystem>(std::move(lent)) : nullptr;
  }

  bool Exists(const std::string& path) const override { return Now().Exists(path); }
  bool IsDirectory(const std::string& path) const override { return Now().IsDirectory(path); }
  bool MakeDirectory(const std::string& path) override { return Now().MakeDirectory(path); }
  std::string ReadFile(const std::string& path) const override { return Now().ReadFile(path); }
  void WriteFileAtomic(const std::string& path, const std::string& bytes) override {
    Now().WriteFileAtomic(path, bytes);
  }
  void CreateNewFile(const std::string& path, const std::string& bytes) override { Now().CreateNewFile(path, bytes); }
  void RemoveFile(const std::string& path) override { Now().RemoveFile(path); }
  std::vector<std::string> ListFiles(const std::string& folder) const override { return Now().ListFiles(folder); }
  std::optional<Stamp> GetStamp(const std::string& path) const override { return Now().GetStamp(path); }
  std::string CurrentFolder() const override { return Now().CurrentFolder(); }

 private:
  platform::FileSystem& Now() const { return lent_ ? *lent_ : disk_; }
  platform::FileSystem& disk_;
  std::unique_ptr<platform::RemoteFileSystem> lent_;
};

// The root object: Visual Studio's, with the stand-in's own members beside
// it (see above). With --test-aids it also answers AppendTo(text), which
// writes into its by-reference argument, so a client can see a write-back
// cross the process boundary.
class StandInRoot : public automation::Object {
 public:
  StandInRoot(standins::vs::VisualStudio vs, RoutedFiles& files, bool testAids)
      : vs_(std::move(vs)), dte_(vs_.Dte()), files_(files), testAids_(testAids) {}
  Variant Invoke(std::string_view name, automation::InvokeKind kind, Args& args) override {
    if (testAids_ && automation::EqualsNoCase(name, "AppendTo")) {
      automation::RequireArgs(args, 1);
      args[0] = Variant(args[0].ToString() + dte_->Get("Version").ToString());
      return Variant(true);
    }
    if (automation::EqualsNoCase(name, "UseFiles")) {
      automation::RequireArgs(args, 1);
      files_.Lend(args[0].IsObject() ? args[0].ToObject() : nullptr);
      return {};
    }
    if (automation::EqualsNoCase(name, "FileChangedOnDisk")) {
      automation::RequireArgs(args, 1);
      vs_.FileChangedOnDisk(args[0].ToString());
      return {};
    }
    if (automation::EqualsNoCase(name, "SaveProjects")) {
      vs_.SaveProjects();
      return {};
    }
    return dte_->Invoke(name, kind, args);
  }
  bool HasMember(std::string_view name) const override {
    for (std::string_view own : {"UseFiles", "FileChangedOnDisk", "SaveProjects"})
      if (automation::EqualsNoCase(name, own)) return true;
    return (testAids_ && automation::EqualsNoCase(name, "AppendTo")) || dte_->HasMember(name);
  }

 private:
  standins::vs::VisualStudio vs_;
  automation::ObjectPtr dte_;
  RoutedFiles& files_;
  bool testAids_;
};

struct Options {
  std::string version = "8.0";
  std::wstring ready;
  std::wstring stop;
  DWORD parent = 0;
  std::string solution;
  bool testAids = false;
  bool deferredSaves = false;
};

bool Parse(int argc, wchar_t** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    auto next = [&]() -> std::wstring { return i + 1 < argc ? argv[++i] : L""; };
    if (a == L"--version") o.version = win32::FromWide(next());
    else if (a == L"--ready") o.ready = next();
    else if (a == L"--stop") o.stop = next();
    else if (a == L"--parent") o.parent = static_cast<DWORD>(std::wcstoul(next().c_str(), nullptr, 10));
    else if (a == L"--test-aids") o.testAids = true;
    else if (a == L"--deferred-saves") o.deferredSaves = true;
    else if (!a.empty() && a[0] == L'-') return false;
    else o.solution = win32::FromWide(a);
  }
  return !o.version.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: vs_server --version <n.n> [--ready <event>] [--stop <event>] [--parent <pid>] [--test-aids] "
                 "[--deferred-saves] [solution]\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  int exitCode = 0;
  {
    win32::WinRunningObjectTable table;
    win32::WinFileSystem disk;
    RoutedFiles files(disk);
    std::string name = "!VisualStudio.DTE." + options.version + ":" + std::to_string(GetCurrentProcessId());
    standins::vs::VisualStudio vs;
    uint32_t cookie = 0;
    try {
      standins::vs::Environment environment{files, table, std::make_shared<Win32WindowHost>()};
      standins::vs::StartOptions start = standins::vs::StartOptions::UserStarted();
      // Registered below under this process's id, as Visual Studio does.
      start.registerInRunningObjects = false;
      start.deferProjectSaves = options.deferredSaves;
      vs = standins::vs::VisualStudio::Start(environment, options.version, start);
      if (!options.solution.empty()) vs.OpenSolution(options.solution);
      automation::ObjectPtr root = std::make_shared<StandInRoot>(vs, files, options.testAids);
      cookie = table.Register(name, root);
    } catch (const automation::Error& e) {
      std::fprintf(stderr, "vs_server: cannot serve %s: %s\n", name.c_str(), e.Description().c_str());
      exitCode = 4;
    }
    if (exitCode == 0) {
      std::vector<HANDLE> waits;
      if (!options.stop.empty()) {
        if (HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, options.stop.c_str())) waits.push_back(stop);
      }
      if (options.parent) {
        if (HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, options.parent)) waits.push_back(parent);
      }
      if (!options.ready.empty()) {
        if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, options.ready.c_str())) {
          SetEvent(ready);
          CloseHandle(ready);
        }
      }
      // Serve calls (they arrive as window messages in this apartment)
      // until told to stop; never longer than ten minutes, so that a lost
      // test cannot leave a server behind.
      const ULONGLONG deadline = GetTickCount64() + 10 * 60 * 1000;
      for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        DWORD r = MsgWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                                            static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 1000)),
                                            QS_ALLINPUT);
        if (r < WAIT_OBJECT_0 + waits.size()) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        // Events raised during a call (a build's end) reach their sinks
        // once the call has returned, as from Visual Studio's message loop.
        vs.DeliverPendingEvents();
      }
      for (HANDLE h : waits) CloseHandle(h);
      table.Revoke(cookie);
      vs.Close();
    }
  }
  CoUninitialize();
  return exitCode;
}
