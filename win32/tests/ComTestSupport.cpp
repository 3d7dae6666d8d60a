/*
 * Lets a test or tool program act as a COM host from outside. Create turns a ProgID into an
 * IDispatch pointer, CallByName looks up a member and hands over to CallById, and the small
 * variant makers build the arguments. VsServer runs a server in another process and talks to it
 * through two named events, while MessageBoxWatcher answers message boxes from a thread of its
 * own. The rest prepares connection records, reads the registry and counts this process's windows
 * and GDI objects, so that counts before and after some work can be compared.
 */
#include "win32/tests/ComTestSupport.h"

#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win32/com/WideText.h"
#include "win32/uidriver/UiDriver.h"

namespace win32::testing {

// Wine shows the Unix root as drive Z:, so "/home/a" becomes "Z:\home\a". A path that already has
// a drive letter, such as "C:/x", only gets its slashes turned.
std::wstring WindowsPath(const std::string& unixPath) {
  std::wstring w = ToWide(unixPath);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  if (w.size() > 1 && w[1] == L':') return w;
  return L"Z:" + w;
}

// ---------------------------------------------------------------- message boxes

MessageBoxWatcher::MessageBoxWatcher() : thread_([this] { Run(); }) {}

// Run tests the flag at the top of each pass, so the join waits for at most the current pass and
// its sleep.
MessageBoxWatcher::~MessageBoxWatcher() {
  stop_ = true;
  thread_.join();
}

// Hands over the boxes noted so far and leaves the list empty, so each box is returned once.
std::vector<MessageBoxWatcher::Box> MessageBoxWatcher::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(boxes_, {});
}

void MessageBoxWatcher::Run() {
  uidriver::Driver boxes;
  while (!stop_) {
    for (const uidriver::MessageBox& box : boxes.MessageBoxes()) {
      // A box stays open until its own thread handles the posted click. Until then it is listed
      // again on each pass, and this keeps it from being noted and answered twice.
      if (std::find(answered_.begin(), answered_.end(), box.hwnd) != answered_.end() && IsWindow(box.hwnd)) continue;
      {
        // The lock covers only the list that Take shares; the answering below runs without it.
        std::lock_guard lock(mutex_);
        boxes_.push_back({FromWide(box.title), FromWide(box.text)});
      }
      answered_.push_back(box.hwnd);
      // The first button: OK, Yes or Abort, whichever the box has.
      for (int id : {IDOK, IDYES, IDABORT}) {
        if (HWND button = GetDlgItem(box.hwnd, id)) {
          // Posted rather than sent, so the watcher does not wait for the thread that owns the
          // box.
          PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          break;
        }
      }
    }
    Sleep(30);
  }
}

// ---------------------------------------------------------------- calls

DISPID IdOf(IDispatch* disp, const wchar_t* name) {
  // Stays DISPID_UNKNOWN when the lookup fails, which is what CallByName tests for.
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

// Takes the arguments in their natural order. No named arguments are passed, so this does not suit
// a property put, which needs one.
CallResult CallById(IDispatch* disp, DISPID id, std::vector<VARIANT> args, WORD flags) {
  // DISPPARAMS holds arguments last to first: for {a, b, c}, rgvarg[0] must be c.
  std::reverse(args.begin(), args.end());
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  CallResult r;
  EXCEPINFO excep{};
  UINT argErr = 0;
  r.hr = disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, r.value.get(), &excep, &argErr);
  if (r.hr == DISP_E_EXCEPTION) {
    // A server may put off filling in the error texts until asked, so the callback must run before
    // they are read.
    if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
    r.description = FromBstr(excep.bstrDescription);
    // A server reports its error in either scode or wCode and leaves the other zero.
    r.scode = excep.scode ? excep.scode : excep.wCode;
    // The caller of Invoke owns these three strings; SysFreeString accepts null for those not set.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
  }
  return r;
}

CallResult CallByName(IDispatch* disp, const wchar_t* name, std::vector<VARIANT> args, WORD flags) {
  DISPID id = IdOf(disp, name);
  if (id == DISPID_UNKNOWN) {
    CallResult r;
    r.hr = DISP_E_UNKNOWNNAME;
    return r;
  }
  return CallById(disp, id, std::move(args), flags);
}

VARIANT Str(const wchar_t* s) {
  VARIANT v;
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(s);
  return v;
}
VARIANT Long(int32_t n) {
  VARIANT v;
  V_VT(&v) = VT_I4;
  V_I4(&v) = n;
  return v;
}
// Borrows the pointer without AddRef. The caller keeps the object alive for the call and must not
// clear this variant, which would release a reference it never took.
VARIANT Disp(IDispatch* d) {
  VARIANT v;
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = d;
  return v;
}
VARIANT RefBool(VARIANT_BOOL* b) {
  VARIANT v;
  V_VT(&v) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&v) = b;
  return v;
}
// The callee reads and may replace the string through the pointer, so the BSTR variable must
// outlive the call and is freed by the caller.
VARIANT RefStr(BSTR* b) {
  VARIANT v;
  V_VT(&v) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&v) = b;
  return v;
}

// The form in which Automation passes an untyped by-reference parameter. The variant pointed to
// must be initialised and stays the caller's to clear.
VARIANT RefVariant(VARIANT* v) {
  VARIANT r;
  V_VT(&r) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&r) = v;
  return r;
}

// Looks the module up without loading it. One that is not loaded answers S_OK, and one lacking the
// DllCanUnloadNow export answers E_FAIL.
HRESULT CanUnload(const wchar_t* module) {
  HMODULE m = GetModuleHandleW(module);
  if (!m) return S_OK;
  auto fn = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(m, "DllCanUnloadNow")));
  return fn ? fn() : E_FAIL;
}

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, just
// like an empty file.
std::string ReadAll(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Returns an empty path when the application data folder cannot be had. The flag creates that
// folder only, not the two below it.
std::wstring ConnectionRecordPath(const std::wstring& packageGuid) {
  wchar_t data[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, data) != S_OK) return {};
  return (std::filesystem::path(data) / L"Corvane Systems" / L"Ravelin" / (packageGuid + L".xml")).wstring();
}

bool WriteShopRecord(const std::wstring& recordPath, const std::wstring& solutionPath) {
  // The ProjectGuid in examples/Shop2005/Shop/Shop.csproj.
  constexpr const char* kShopProjectGuid = "{6A1F3C2E-8B4D-4E5A-9C77-1D2E3F405A61}";
  std::filesystem::path record(recordPath);
  // ConnectionRecordPath only composes the path, so the folders holding the record may not exist
  // yet.
  std::filesystem::create_directories(record.parent_path());
  std::ofstream out(record, std::ios::binary);
  out << "<CorvaneSync><CodeModel/><SolutionPath>" << FromWide(solutionPath)
      << "</SolutionPath><ProjectName>Shop</ProjectName><VSProjectGuid>" << kShopProjectGuid
      << "</VSProjectGuid><Options><Language>C#</Language></Options></CorvaneSync>";
  return out.good();
}

// Returns a null pointer on failure, and `hr`, if given, receives the result of the step that
// failed: the ProgID lookup or the creation.
ComPtr<IDispatch> Create(const wchar_t* progId, HRESULT* hr) {
  CLSID clsid;
  HRESULT h = CLSIDFromProgID(progId, &clsid);
  ComPtr<IDispatch> disp;
  if (SUCCEEDED(h)) h = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, disp.put_void());
  if (hr) *hr = h;
  return disp;
}

bool ClassesKeyExists(const std::wstring& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// A null name reads the key's default value. Missing values, those that are not plain strings and
// those too long for the buffer all come back empty.
std::wstring ClassesValue(const std::wstring& key, const wchar_t* name) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return {};
  return data;
}

// ---------------------------------------------------------------- servers

VsServer::VsServer(const std::string& exe, const std::string& version, const std::wstring& extra) {
  static std::atomic<int> serial{0};
  // Process id and counter keep the event names apart between programs and between servers of one
  // program: the first server of process 1234 uses "HalyardVsServer-1234-1-ready".
  std::wstring base = L"HalyardVsServer-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  std::wstring readyName = base + L"-ready";
  std::wstring stopName = base + L"-stop";
  // Both events are manual-reset, so a signal stays set even if it comes before the other side
  // waits. They exist before the process starts, so it can open them by name.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, stopName.c_str());
  std::wstring command = L"\"" + WindowsPath(exe) + L"\" --version " + ToWide(version) + L" --ready " + readyName +
                         L" --stop " + stopName + L" --parent " + std::to_wstring(GetCurrentProcessId()) + L" " + extra;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
  // constant.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
    // Waiting on the process as well ends the wait at once if the server dies early. Only the
    // first handle, the ready event, counts as success.
    HANDLE waits[] = {ready, pi_.hProcess};
    // Registration retries for a while when the RPC service is starting.
    ready_ = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
  }
  CloseHandle(ready);
}

VsServer::~VsServer() {
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

// Asks the server to end through its event and terminates it only after 30 seconds. Clearing pi_
// makes a second call return at once, so the destructor may follow an explicit Stop or Kill.
void VsServer::Stop() {
  if (!pi_.hProcess) return;
  SetEvent(stopEvent_);
  if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  pi_ = {};
}

void VsServer::Kill() {
  if (!pi_.hProcess) return;
  TerminateProcess(pi_.hProcess, 1);
  // TerminateProcess returns before the process has ended, so the wait is what makes it gone when
  // Kill returns.
  WaitForSingleObject(pi_.hProcess, 30000);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  pi_ = {};
}

// The folder of the running program, without a trailing separator; callers add "\\vs_server.exe".
std::string BuildFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path = buffer;
  return FromWide(path.substr(0, path.find_last_of(L"\\/")));
}

namespace {

// Wine's ntdll exports this function and the one in Windows does not.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine keeps a process's GDI handles in a table the process can read,
// named by its PEB; an entry with a type is a live object.
long WineGdiObjects(std::map<int, int>* kinds) {
#pragma pack(push, 1)
  struct Entry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t user;
  };
#pragma pack(pop)
  static_assert(sizeof(Entry) == 24);
  constexpr size_t kEntries = 0x10000;
  constexpr size_t kPebGdiTable = 0x94;  // PEB.GdiSharedHandleTable, 32-bit
  auto* peb = reinterpret_cast<const char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
  auto* table = *reinterpret_cast<const Entry* const*>(peb + kPebGdiTable);
  // The value -1 tells an unavailable table apart from a count of zero.
  if (!table) return -1;
  long n = 0;
  for (size_t i = 0; i < kEntries; ++i)
    if (table[i].type) ++n, ++(*kinds)[table[i].type];
  return n;
}

// Adds one to the tally of the window's class. Returning TRUE keeps the enumeration going.
BOOL CALLBACK NoteChild(HWND hwnd, LPARAM param) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  ++(*reinterpret_cast<std::map<std::wstring, int>*>(param))[name];
  return TRUE;
}

// Windows of other processes are skipped, still with TRUE so the search goes on. EnumChildWindows
// already visits all descendants, so NoteChild need not recurse.
BOOL CALLBACK NoteWindowAndChildren(HWND hwnd, LPARAM param) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  NoteChild(hwnd, param);
  EnumChildWindows(hwnd, NoteChild, param);
  return TRUE;
}

long ProcessWindows(std::map<std::wstring, int>* classes) {
  auto param = reinterpret_cast<LPARAM>(classes);
  EnumWindows(NoteWindowAndChildren, param);
  // EnumWindows leaves out message-only windows, so these are walked separately below
  // HWND_MESSAGE.
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    NoteWindowAndChildren(w, param);
  long n = 0;
  // COM's apartment window is COM's: made by the first call across
  // apartments, it stays until CoUninitialize.
  for (const auto& [name, count] : *classes) n += name == L"OleMainThreadWndClass" ? 0 : count;
  return n;
}

}  // namespace

// Under Wine the USER figure counts windows only, while GetGuiResources also counts other USER
// objects, so compare figures only from the same platform. The class tally is taken on both, as it
// feeds the description.
GuiObjects CountGuiObjects() {
  GuiObjects counts;
  std::map<std::wstring, int> classes;
  long windows = ProcessWindows(&classes);
  std::map<int, int> kinds;
  if (UnderWine()) {
    counts.gdi = WineGdiObjects(&kinds);
    counts.user = windows;
  } else {
    counts.gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    counts.user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  }
  for (const auto& [name, n] : classes) counts.what += " " + FromWide(name) + "x" + std::to_string(n);
  if (!kinds.empty()) counts.what += " | GDI by kind:";
  for (const auto& [kind, n] : kinds) counts.what += " " + std::to_string(kind) + "x" + std::to_string(n);
  return counts;
}

// The description starts with a space of its own: two buttons and one static give "(windows:
// Buttonx2 Staticx1)".
std::ostream& operator<<(std::ostream& out, const GuiObjects& counts) {
  return out << "GDI " << counts.gdi << ", USER " << counts.user << " (windows:" << counts.what << ")";
}

}  // namespace win32::testing
