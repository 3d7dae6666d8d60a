// ComTestSupport: what the Wine test programs share: the COM apartment,
// a watcher that answers the message boxes the code under test shows,
// late-bound calls by name and by DISPID, and stand-in Visual Studio
// server processes.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <ostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/com/ComPtr.h"

namespace win32::testing {

// Where a file of the build tree is, as Wine sees it ("Z:\..." for a Unix
// path).
std::wstring WindowsPath(const std::string& unixPath);

// MessageBoxWatcher: presses the first button of every message box this
// process shows, and remembers each box's title and text.
class MessageBoxWatcher {
 public:
  struct Box {
    std::string title;
    std::string text;
  };
  MessageBoxWatcher();
  ~MessageBoxWatcher();
  std::vector<Box> Take();

 private:
  void Run();
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Box> boxes_;
  std::vector<HWND> answered_;
  std::thread thread_;
};

// Result of a late-bound call.
struct CallResult {
  HRESULT hr = S_OK;
  UniqueVariant value;
  std::string description;  // from EXCEPINFO on DISP_E_EXCEPTION
  int32_t scode = 0;
};

// Calls `name` with `args` (first to last; VARIANTs are passed as given,
// so a VT_BYREF argument gets the callee's write-back).
CallResult CallByName(IDispatch* disp, const wchar_t* name, std::vector<VARIANT> args,
                      WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET);
CallResult CallById(IDispatch* disp, DISPID id, std::vector<VARIANT> args,
                    WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET);
DISPID IdOf(IDispatch* disp, const wchar_t* name);

// VARIANT makers (the caller's vector owns nothing: BSTRs made here live
// until the end of the test program, which is fine for tests).
VARIANT Str(const wchar_t* s);
VARIANT Long(int32_t n);
VARIANT Disp(IDispatch* d);
VARIANT RefBool(VARIANT_BOOL* b);
VARIANT RefStr(BSTR* b);

VARIANT RefVariant(VARIANT* v);

// DllCanUnloadNow of a loaded module; S_OK when it is not loaded.
HRESULT CanUnload(const wchar_t* module);
// A file's bytes, "" when it cannot be read.
std::string ReadAll(const std::wstring& path);
// The connection record of a package in the user's data folder.
std::wstring ConnectionRecordPath(const std::wstring& packageGuid);
// Writes the record that links a package to the Shop project of the Shop
// example's solution, as the connections dialog writes it.
bool WriteShopRecord(const std::wstring& recordPath, const std::wstring& solutionPath);

// Creates a class by ProgID.
ComPtr<IDispatch> Create(const wchar_t* progId, HRESULT* hr = nullptr);

// A registry key under HKEY_CLASSES_ROOT exists.
bool ClassesKeyExists(const std::wstring& key);
std::wstring ClassesValue(const std::wstring& key, const wchar_t* name);

// VsServer: one stand-in Visual Studio process, stopped on destruction.
class VsServer {
 public:
  // `extra` is appended to the command line (options, a solution path).
  VsServer(const std::string& exe, const std::string& version, const std::wstring& extra = L"--test-aids");
  ~VsServer();
  VsServer(const VsServer&) = delete;
  VsServer& operator=(const VsServer&) = delete;
  bool Ready() const { return ready_; }
  DWORD ProcessId() const { return pi_.dwProcessId; }
  // Asks it to stop and waits for the process to end.
  void Stop();
  // Ends it without letting it revoke its registration.
  void Kill();

 private:
  PROCESS_INFORMATION pi_{};
  HANDLE stopEvent_ = nullptr;
  bool ready_ = false;
};

// GuiObjects: what this process holds of the window system. On Windows
// both counts are GetGuiResources'. Wine's GetGuiResources is a stub that
// answers 0, so under Wine `gdi` is read from the process's GDI handle table
// (every live pen, brush, font, bitmap, region, device context), and `user`
// counts this process's windows of every thread: top-level, child and
// message-only, but for COM's apartment window. Menus, cursors, icons,
// hooks and window classes are not in Wine's `user` (a class is checked by
// name where it matters). Both counts include what the window system keeps
// once made (Wine keeps every device context it made, for one), so a leak
// shows as growth when the same work is done again.
struct GuiObjects {
  long gdi = 0;
  long user = 0;
  // What they are, for a failure message: the windows' classes, and under
  // Wine the GDI objects by kind.
  std::string what;
  bool operator==(const GuiObjects& o) const { return gdi == o.gdi && user == o.user; }
};
GuiObjects CountGuiObjects();
std::ostream& operator<<(std::ostream& out, const GuiObjects& counts);

// The folder of this test program (the stand-in server is built beside it).
std::string BuildFolder();

}  // namespace win32::testing
