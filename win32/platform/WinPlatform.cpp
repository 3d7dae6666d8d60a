/*
 * Implements operating system services on top of Win32 and COM: file access, registry settings,
 * code page conversion, timing, running objects, object creation, window control and help. Text is
 * converted with ToWide on its way into the wide-character calls and with FromWide on its way
 * back. File reads and writes report failure by throwing an Error built from the system code,
 * while probes and lookups answer with false, an empty result or a default. Two results tie calls
 * together: an Entry from Enumerate carries the moniker that FetchObject needs, and the cookie
 * from Register is what Revoke takes. WinPlatform bundles the service objects with the module
 * folder.
 */
#include "win32/platform/WinPlatform.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <stdexcept>

#include "automation/Error.h"
#include "win32/com/Bridge.h"
#include "win32/com/Errors.h"
#include "win32/com/Module.h"
#include "win32/com/WideText.h"

namespace win32 {

using automation::Error;
namespace errors = automation::errors;

namespace {

// The classic number for a system error.
int32_t FileErrorNumber(DWORD code) {
  // Several system codes fold into one number, so a caller cannot tell a locked file from a
  // write-protected disk. Codes not listed, such as a full disk, fall to the default.
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return errors::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return errors::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return errors::kPermissionDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return errors::kFileAlreadyExists;
    default:
      return errors::kPathFileAccess;
  }
}

// The classic file error for a system error, naming the file the caller
// works on (the target of a write, not its temporary file).
Error FileError(DWORD code, const std::string& path) {
  // The number also picks the message text, so a sharing violation on C:\a.txt yields the standard
  // text for kPermissionDenied followed by ": C:\a.txt".
  int32_t number = FileErrorNumber(code);
  return Error(number, Error::StandardDescription(number) + ": " + path);
}

// Owns one kernel handle and closes it once. The destructor drops the result of closing, so code
// that must know whether the close succeeded calls Close itself.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE get() const { return h_; }
  // CreateFileW signals failure with INVALID_HANDLE_VALUE and other Win32 calls use null, so both
  // count as no handle.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  bool Close() {
    bool ok = true;
    if (valid()) ok = CloseHandle(h_) != 0;
    // Forgetting the handle makes a second Close, including the one in the destructor, a harmless
    // no-op that returns true.
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

// Writes from the current file position until all bytes are out, advancing by what the system
// reports as written, so a partial write is resumed. Empty input writes nothing and succeeds.
void WriteAll(HANDLE file, const std::string& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 MiB: 2.5 MiB
    // becomes 1, 1 and 0.5. Treating a write of zero bytes as failure keeps the loop from spinning
    // forever.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      throw FileError(GetLastError(), path);
    done += written;
  }
}

// Owns one registry key and closes it on scope exit, which covers the early returns and throws of
// its users.
class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() {
    if (key_) RegCloseKey(key_);
  }
  // For passing to a call that opens a key. Use it only while the object is empty: a key already
  // held would be overwritten and never closed.
  HKEY* put() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Path below HKEY_CURRENT_USER shared by GetSetting and SaveSetting. It is the place Visual
// Basic's own settings functions use, so changing it would cut off values already stored.
std::wstring SettingsKey(const std::string& application, const std::string& section) {
  return L"Software\\VB and VBA Program Settings\\" + ToWide(application) + L"\\" + ToWide(section);
}

}  // namespace

// ---------------------------------------------------------------- files

bool WinFileSystem::Exists(const std::string& path) const {
  // True for directories as well as files. Any failure to read the attributes counts as not
  // existing.
  return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WinFileSystem::IsDirectory(const std::string& path) const {
  DWORD a = GetFileAttributesW(ToWide(path).c_str());
  // The failure value has all bits set, directory bit included, so it must be ruled out before the
  // bit is tested.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the last level only. The result is false if the parent is missing and also if the
// directory already exists.
bool WinFileSystem::MakeDirectory(const std::string& path) { return CreateDirectoryW(ToWide(path).c_str(), nullptr); }

std::string WinFileSystem::ReadFile(const std::string& path) const {
  // Sharing both read and write lets the file be read while another program has it open for
  // writing, provided that program shares reading.
  Handle file(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw FileError(GetLastError(), path);
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) throw FileError(GetLastError(), path);
    // A successful read of zero bytes is how a synchronous read reports the end of the file.
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  return bytes;
}

// Writes the whole content to a temporary file, flushes and closes it, then renames it over the
// target. Until the rename, the target keeps its old content, and each Error raised on the way
// deletes the temporary file first.
void WinFileSystem::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  std::wstring target = ToWide(path);
  // "~name.<pid>.tmp" beside the target: a file left by a crash never
  // carries the target's extension, so listings by extension skip it.
  size_t slash = target.find_last_of(L"\\/");
  // The folder keeps its trailing slash, and is empty for a bare file name. Staying in the
  // target's folder keeps the rename on one volume, which matters because the move is not allowed
  // to fall back to copying.
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  std::wstring stem = target.substr(folder.size());
  // Only the last extension goes, and a leading dot is not taken for one: "a.b.txt" gives "a.b"
  // and ".config" stays whole. For process 1234, C:\Proj\Book.bas is written through
  // C:\Proj\~Book.1234.tmp.
  if (size_t dot = stem.rfind(L'.'); dot != std::wstring::npos && dot > 0) stem.erase(dot);
  std::wstring temp = folder + L"~" + stem + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  {
    // CREATE_ALWAYS overwrites a leftover from an earlier process that had the same id. Share mode
    // 0 keeps other programs out until the content is complete.
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw FileError(GetLastError(), path);
    try {
      WriteAll(file.get(), bytes, path);
      // The data must reach the disk before the rename, or a power loss could leave the target's
      // name on a file with missing content.
      if (!FlushFileBuffers(file.get())) throw FileError(GetLastError(), path);
    } catch (const Error&) {
      // The handle was opened without delete sharing, so the file cannot be deleted until it is
      // closed. The error code is already inside the exception, so these calls cannot disturb it.
      file.Close();
      DeleteFileW(temp.c_str());
      throw;
    }
    // Closing here, before the move, is required because the open handle would block the rename.
    if (!file.Close()) {
      // DeleteFileW may overwrite the last error, so the code is saved first.
      DWORD code = GetLastError();
      DeleteFileW(temp.c_str());
      throw FileError(code, path);
    }
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    DeleteFileW(temp.c_str());
    throw FileError(code, path);
  }
}

// Unlike WriteFileAtomic, this never replaces anything: CREATE_NEW makes the system refuse an
// existing file, which surfaces as kFileAlreadyExists. Check and creation are one step, so no
// other program can slip in between.
void WinFileSystem::CreateNewFile(const std::string& path, const std::string& bytes) {
  std::wstring target = ToWide(path);
  Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw FileError(GetLastError(), path);
  try {
    WriteAll(file.get(), bytes, path);
  } catch (const Error&) {
    // A new file that could not be written is not left behind half-full.
    file.Close();
    DeleteFileW(target.c_str());
    throw;
  }
}

void WinFileSystem::RemoveFile(const std::string& path) {
  if (!DeleteFileW(ToWide(path).c_str())) throw FileError(GetLastError(), path);
}

// Returns bare names without the folder, in the order the file system gives them. Subdirectories
// are skipped, and with them "." and "..". A folder that cannot be searched gives an empty list,
// the same as one without files.
std::vector<std::string> WinFileSystem::ListFiles(const std::string& folder) const {
  std::vector<std::string> names;
  std::wstring pattern = ToWide(platform::JoinPath(folder, "*"));
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(FromWide(data.cFileName));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

std::optional<platform::FileSystem::Stamp> WinFileSystem::GetStamp(const std::string& path) const {
  // No access asked for: attributes only, so a file that another program
  // holds open (Visual Studio saving it) can still be stamped.
  HANDLE file = CreateFileW(ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A missing file, a directory and a failed query all give the same empty result, so callers
  // cannot tell them apart.
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  // Backup semantics let the open succeed on a directory, so directories are turned away here. The
  // second query is needed because the first does not supply the change time.
  const bool ok = GetFileInformationByHandle(file, &info) &&
                  !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                  GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  // Windows splits 64-bit values into two halves: high 1 and low 5 become 4294967301. Widening
  // before the shift is essential, since shifting a 32-bit value by 32 is undefined.
  auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  Stamp stamp;
  stamp.size = join(info.nFileSizeHigh, info.nFileSizeLow);
  stamp.modified = static_cast<int64_t>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  // The change time also moves when only metadata is altered, so it can reveal a change that the
  // write time does not show.
  stamp.changed = basic.ChangeTime.QuadPart;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.fileNumber = join(info.nFileIndexHigh, info.nFileIndexLow);
  return stamp;
}

std::string WinFileSystem::CurrentFolder() const {
  // With no buffer the call returns the size including the terminator, and with one it returns the
  // length without it. For C:\Work that is 8, then 7, so the resize drops the terminator.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(n, L'\0');
  n = GetCurrentDirectoryW(n, path.data());
  path.resize(n);
  return FromWide(path);
}

// ---------------------------------------------------------------- shell folders

int32_t WinShellFolders::GetAppDataFolder(std::string& path) {
  wchar_t buffer[MAX_PATH + 1] = {};
  HRESULT hr = SHGetFolderPathW(nullptr, 0x801A, nullptr, SHGFP_TYPE_CURRENT, buffer);
  // The path is assigned only on S_OK. Otherwise the caller's string stays as it was and the
  // returned HRESULT tells why.
  if (hr == S_OK) path = FromWide(buffer);
  return hr;
}

// ---------------------------------------------------------------- settings

std::string WinSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                         const std::string& key, const std::string& defaultValue) {
  RegKey k;
  // A missing key, a missing value, a value that is not text and a failed read all lead to the
  // default. Nothing is thrown for them.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey(application, section).c_str(), 0, KEY_QUERY_VALUE, k.put()) !=
      ERROR_SUCCESS)
    return defaultValue;
  std::wstring name = ToWide(key);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return defaultValue;
  // Stored text need not end in a terminator, so one spare character is added. For "ab" stored
  // with its terminator, size is 6 bytes and the buffer holds 4 characters.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return defaultValue;
  // The size is now the byte count actually read, and the text ends at the first terminator or at
  // that count: for "ab" the limit is 3 and the length 2. Variables in a REG_EXPAND_SZ value are
  // left unexpanded.
  value.resize(wcsnlen(value.data(), size / sizeof(wchar_t)));
  return FromWide(value);
}

void WinSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                   const std::string& key, const std::string& value) {
  RegKey k;
  // Opens the key or creates it, missing parent levels included, so the first save for an
  // application needs no preparation.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey(application, section).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, k.put(), nullptr) != ERROR_SUCCESS)
    throw Error::Standard(errors::kInvalidProcedureCall);
  std::wstring data = ToWide(value);
  // The size is in bytes and must count the terminator: "ab" is stored as 6 bytes, an empty string
  // as 2.
  if (RegSetValueExW(k.get(), ToWide(key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw Error::Standard(errors::kInvalidProcedureCall);
}

// ---------------------------------------------------------------- ANSI

std::string WinAnsiCodePage::ToAnsi(const std::string& utf8, bool* lossless) const {
  // Set before the early return, so empty text reports as lossless. The pointer may be null when
  // the caller does not care.
  if (lossless) *lossless = true;
  std::wstring wide = ToWide(utf8);
  if (wide.empty()) return {};
  BOOL usedDefault = FALSE;
  // This first call only measures. Without WC_NO_BEST_FIT_CHARS, characters missing from the code
  // page could be swapped for look-alikes without usedDefault being set, and the loss would go
  // unreported.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, &usedDefault);
  std::string out(static_cast<size_t>(n), '\0');
  usedDefault = FALSE;
  // The explicit length means no terminator is counted or written, so the output is exactly n
  // bytes. One character replaced by the default is enough to make the result lossy.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, &usedDefault);
  if (lossless) *lossless = !usedDefault;
  return out;
}

std::string WinAnsiCodePage::FromAnsi(const std::string& ansi) const {
  // MultiByteToWideChar rejects a length of zero, so empty text is answered without calling it.
  if (ansi.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return FromWide(wide);
}

// ---------------------------------------------------------------- clock

int64_t WinClock::NowMs() const { return static_cast<int64_t>(GetTickCount64()); }
// Cast directly, -1 would become 4294967295, which Sleep takes as waiting forever. Negative values
// are therefore raised to 0, which merely yields.
void WinClock::Sleep(int32_t ms) { ::Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms)); }

// ---------------------------------------------------------------- running objects

namespace {
// Keeps a moniker's reference alive behind the Entry's handle, so an entry stays usable after the
// enumeration has ended.
struct MonikerHandle {
  ComPtr<IMoniker> moniker;
};
}  // namespace

std::vector<platform::RunningObjectTable::Entry> WinRunningObjectTable::Enumerate() {
  ComPtr<IRunningObjectTable> rot;
  HRESULT hr = GetRunningObjectTable(0, rot.put());
  if (FAILED(hr)) throw ErrorFromHresult(hr);
  ComPtr<IEnumMoniker> monikers;
  hr = rot->EnumRunning(monikers.put());
  if (FAILED(hr)) throw ErrorFromHresult(hr);
  ComPtr<IBindCtx> bind;
  hr = CreateBindCtx(0, bind.put());
  if (FAILED(hr)) throw ErrorFromHresult(hr);

  // Names only: an item moniker's name is read without asking the
  // process that registered it.
  std::vector<Entry> entries;
  for (;;) {
    // Each entry needs its own holder, because the reference lives on in the returned list.
    auto handle = std::make_shared<MonikerHandle>();
    if (monikers->Next(1, handle->moniker.put(), nullptr) != S_OK) break;
    LPOLESTR name = nullptr;
    // An entry whose name cannot be read is skipped, so one bad registration does not spoil the
    // list.
    if (FAILED(handle->moniker->GetDisplayName(bind.get(), nullptr, &name)) || !name) continue;
    Entry entry;
    entry.displayName = FromWide(name);
    // GetDisplayName hands ownership of the string to the caller, so it is freed once converted.
    CoTaskMemFree(name);
    entry.handle = std::move(handle);
    entries.push_back(std::move(entry));
  }
  return entries;
}

automation::ObjectPtr WinRunningObjectTable::FetchObject(const Entry& entry) {
  // The cast is unchecked, so the handle must come from Enumerate. An empty handle is allowed and
  // gives null.
  auto handle = std::static_pointer_cast<const MonikerHandle>(entry.handle);
  if (!handle || !handle->moniker) return nullptr;
  ComPtr<IRunningObjectTable> rot;
  if (FAILED(GetRunningObjectTable(0, rot.put()))) return nullptr;
  ComPtr<IUnknown> object;
  // The object may have been revoked since it was listed, so a failed lookup gives null instead of
  // an exception.
  if (FAILED(rot->GetObject(handle->moniker.get(), object.put())) || !object) return nullptr;
  ComPtr<IDispatch> disp = object.query<IDispatch>(IID_IDispatch);
  return ObjectFromDispatch(disp.get());
}

uint32_t WinRunningObjectTable::Register(const std::string& displayName, automation::ObjectPtr object) {
  ComPtr<IDispatch> disp = DispatchFromObject(object);
  if (!disp) throw Error::Standard(errors::kObjectNotSet);
  // The item moniker puts its "!" delimiter in front of the name itself. Dropping one from the
  // input makes "!Book" and "Book" register alike, both displayed as "!Book".
  std::string item = displayName.rfind('!', 0) == 0 ? displayName.substr(1) : displayName;
  ComPtr<IMoniker> moniker;
  HRESULT hr = CreateItemMoniker(L"!", ToWide(item).c_str(), moniker.put());
  if (FAILED(hr)) throw ErrorFromHresult(hr);
  // In a freshly made Wine prefix the RPC service may still be starting.
  for (int attempt = 0;; ++attempt) {
    ComPtr<IRunningObjectTable> rot;
    hr = GetRunningObjectTable(0, rot.put());
    DWORD cookie = 0;
    // This flag makes the table hold a strong reference, so the object stays alive until Revoke is
    // called with the cookie.
    if (SUCCEEDED(hr)) hr = rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, disp.get(), moniker.get(), &cookie);
    if (SUCCEEDED(hr)) return cookie;
    // Every failure is retried, whatever its cause. With 50 pauses of 200 ms, a lasting error is
    // thrown only after about 10 seconds, during which the calling thread is blocked.
    if (attempt >= 50) throw ErrorFromHresult(hr);
    ::Sleep(200);
  }
}

void WinRunningObjectTable::Revoke(uint32_t cookie) {
  ComPtr<IRunningObjectTable> rot;
  if (SUCCEEDED(GetRunningObjectTable(0, rot.put()))) rot->Revoke(cookie);
}

// ---------------------------------------------------------------- objects

automation::ObjectPtr ComObjectFactory::Create(const std::string& progIdOrClsid) {
  std::wstring id = ToWide(progIdOrClsid);
  CLSID clsid;
  // A leading brace marks a class id in text form, and anything else is looked up as a ProgID. COM
  // must already be initialised on the calling thread, as nothing here does it.
  HRESULT hr = !id.empty() && id.front() == L'{' ? CLSIDFromString(id.c_str(), &clsid)
                                                 : CLSIDFromProgID(id.c_str(), &clsid);
  if (FAILED(hr)) throw Error::Standard(errors::kCannotCreateObject);
  ComPtr<IDispatch> disp;
  // Asks for IDispatch straight away, so a class without automation support fails here with the
  // same error as one that cannot be started.
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch, disp.put_void());
  if (FAILED(hr) || !disp) throw Error::Standard(errors::kCannotCreateObject);
  return ObjectFromDispatch(disp.get());
}

// ---------------------------------------------------------------- windows

namespace {
// Going through intptr_t first matches the integer to the pointer's width on both 32-bit and
// 64-bit builds.
HWND AsWindow(int64_t hwnd) { return reinterpret_cast<HWND>(static_cast<intptr_t>(hwnd)); }
}  // namespace

bool WinWindowService::IsIconic(int64_t hwnd) { return ::IsIconic(AsWindow(hwnd)) != 0; }
// The result tells whether the window was visible before the call, not whether the call succeeded.
bool WinWindowService::ShowWindow(int64_t hwnd, int32_t command) { return ::ShowWindow(AsWindow(hwnd), command) != 0; }
bool WinWindowService::SetForegroundWindow(int64_t hwnd) { return ::SetForegroundWindow(AsWindow(hwnd)) != 0; }

// ---------------------------------------------------------------- help

WinHelpService::~WinHelpService() {
  if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

void WinHelpService::ShowHelp(const std::string& helpFile, int32_t command, int32_t topic) {
  using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  if (!tried_) {
    // Set before loading, so a failed attempt is remembered and not repeated on each request. The
    // library stays loaded until the destructor, since function_ points into it.
    tried_ = true;
    library_ = LoadLibraryW(L"hhctrl.ocx");
    if (library_)
      function_ = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library_), "HtmlHelpW"));
  }
  // Without the help viewer there is nothing to show; the add-in carries on.
  if (!function_) return;
  std::wstring file = ToWide(helpFile);
  reinterpret_cast<HtmlHelpFn>(function_)(nullptr, file.c_str(), static_cast<UINT>(command),
                                          static_cast<DWORD_PTR>(topic));
}

// ---------------------------------------------------------------- bundle

WinPlatform::WinPlatform(std::string moduleFolder)
    : platform_{files, shellFolders, settings, ansi, clock, runningObjects, objects, windows, help,
                std::move(moduleFolder)} {}

std::string ModuleFolder() {
  std::string path = FromWide(ThisModulePath());
  std::string folder = platform::ParentFolder(path);
  // A bare "C:" means the current directory on that drive, so the root gets its backslash back.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

// Returns an empty folder named after the prefix and process id. A second call with the same
// prefix in one process clears the folder handed out before, so callers that need separate folders
// must use different prefixes.
std::filesystem::path FreshTempFolder(const std::wstring& prefix) {
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) throw std::runtime_error("the Windows temporary folder is not known");
  std::filesystem::path folder = std::filesystem::path(temp) / (prefix + std::to_wstring(GetCurrentProcessId()));
  std::error_code ignored;
  // Clears leftovers from an earlier run that had the same process id. Failure is ignored here,
  // whereas failing to create the folder throws.
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace win32
