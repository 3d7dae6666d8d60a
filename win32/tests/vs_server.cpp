// vs_server: a stand-in Visual Studio instance as its own process.
//
//   vs_server.exe --version 8.0 [--ready <event>] [--stop <event>] [--parent <pid>] [solution]
//
// Serves the root object over COM and registers it in the Running Object
// Table as "!VisualStudio.DTE.<version>:<process id>", so that Quillet's
// Utility finds it from another process and every call to it crosses the
// process boundary. It sets the ready event once registered and runs until
// the stop event is set or the parent process ends.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "automation/Object.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/platform/WinPlatform.h"

namespace {

using automation::Args;
using automation::MemberTable;
using automation::Variant;

// The root object until the stand-in object model is served here: the
// members a discovery walk starts with.
class StandInSolution : public automation::Dispatchable<StandInSolution> {
 public:
  explicit StandInSolution(std::string path) : path_(std::move(path)) {}
  static const MemberTable<StandInSolution>& Members() {
    static const auto table = MemberTable<StandInSolution>()
                                  .Get("FullName", [](StandInSolution& s, Args&) { return Variant(s.path_); })
                                  .Get("IsOpen", [](StandInSolution& s, Args&) { return Variant(!s.path_.empty()); });
    return table;
  }

 private:
  std::string path_;
};

class StandInDte : public automation::Dispatchable<StandInDte> {
 public:
  StandInDte(std::string version, std::string solution)
      : version_(std::move(version)), solution_(std::make_shared<StandInSolution>(std::move(solution))) {}
  static const MemberTable<StandInDte>& Members() {
    static const auto table =
        MemberTable<StandInDte>()
            .Get("Name", [](StandInDte&, Args&) { return Variant("Microsoft Visual Studio"); })
            .Get("Version", [](StandInDte& d, Args&) { return Variant(d.version_); })
            .Get("Solution", [](StandInDte& d, Args&) { return Variant(d.solution_); })
            .Get("ProcessId", [](StandInDte&, Args&) { return Variant(static_cast<int32_t>(GetCurrentProcessId())); })
            // Writes into its by-reference argument, for tests of the
            // cross-process write-back.
            .Method("AppendTo", [](StandInDte& d, Args& a) {
              automation::RequireArgs(a, 1);
              a[0] = Variant(a[0].ToString() + d.version_);
              return Variant(true);
            });
    return table;
  }

 private:
  std::string version_;
  std::shared_ptr<StandInSolution> solution_;
};

struct Options {
  std::string version = "8.0";
  std::wstring ready;
  std::wstring stop;
  DWORD parent = 0;
  std::string solution;
};

bool Parse(int argc, wchar_t** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    auto next = [&]() -> std::wstring { return i + 1 < argc ? argv[++i] : L""; };
    if (a == L"--version") o.version = win32::FromWide(next());
    else if (a == L"--ready") o.ready = next();
    else if (a == L"--stop") o.stop = next();
    else if (a == L"--parent") o.parent = static_cast<DWORD>(std::wcstoul(next().c_str(), nullptr, 10));
    else if (!a.empty() && a[0] == L'-') return false;
    else o.solution = win32::FromWide(a);
  }
  return !o.version.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: vs_server --version <n.n> [--ready <event>] [--stop <event>] [--parent <pid>] [solution]\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  int exitCode = 0;
  {
    win32::WinRunningObjectTable table;
    auto dte = std::make_shared<StandInDte>(options.version, options.solution);
    std::string name = "!VisualStudio.DTE." + options.version + ":" + std::to_string(GetCurrentProcessId());
    uint32_t cookie = 0;
    try {
      cookie = table.Register(name, dte);
    } catch (const automation::Error& e) {
      std::fprintf(stderr, "vs_server: cannot register %s: %s\n", name.c_str(), e.Description().c_str());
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
      }
      for (HANDLE h : waits) CloseHandle(h);
      table.Revoke(cookie);
    }
  }
  CoUninitialize();
  return exitCode;
}
