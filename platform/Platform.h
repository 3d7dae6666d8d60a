// Platform: what the core needs from the operating system, as interfaces.
//
// Each service has a native implementation (platform/native: files under
// the user's XDG folders, an in-process running-object table, a factory
// registry that stand-ins register with) and a Win32 one (win32/). The
// add-in receives one Platform and hands it to the procedures that need it.
//
//   platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(tmp));
//   os.Get().files.WriteFileAtomic(path, bytes);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/Object.h"

namespace platform {

// The path separator of the platform's file names.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// FileSystem: files and folders. Paths are UTF-8 natively and ANSI on
// Windows, as the system's own file calls take them. Failures raise
// automation errors with the classic numbers (53 file not found, 70
// permission denied, 75 path/file access, 76 path not found).
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool Exists(const std::string& path) const = 0;
  virtual bool IsDirectory(const std::string& path) const = 0;
  // Creates one folder; false when it could not be created (it may exist).
  virtual bool MakeDirectory(const std::string& path) = 0;
  virtual std::string ReadFile(const std::string& path) const = 0;
  // Writes through a temporary file in the same folder, renamed over the
  // target, so a failure never leaves a half-written file.
  virtual void WriteFileAtomic(const std::string& path, const std::string& bytes) = 0;
  // Creates a new file with the bytes; fails (Error 58) when it exists.
  virtual void CreateNewFile(const std::string& path, const std::string& bytes) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
  // Names (not paths) of the files in `folder`, in listing order.
  virtual std::vector<std::string> ListFiles(const std::string& folder) const = 0;
  // Stamp: what tells a file's content has changed. Times are in the
  // platform's full resolution and only compared for equality; the change
  // time moves on every write and cannot be set back, and a file saved by
  // replacing it has a new identity (volume and file number).
  struct Stamp {
    uint64_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    uint64_t volume = 0;
    uint64_t fileNumber = 0;
    bool operator==(const Stamp&) const = default;
  };
  // The file's stamp, or nullopt when the file is missing.
  virtual std::optional<Stamp> GetStamp(const std::string& path) const = 0;
  // The process's current folder.
  virtual std::string CurrentFolder() const = 0;
};

// Result codes of the shell's folder query, as the platform gives them.
namespace folder_result {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFalse = 1;  // the folder does not exist
inline constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);
}  // namespace folder_result

// ShellFolders: the per-user folders the shell knows.
class ShellFolders {
 public:
  virtual ~ShellFolders() = default;
  // The roaming application-data folder, created when missing (the shell's
  // folder 0x801A). Returns a folder_result code; `path` is filled on kOk.
  virtual int32_t GetAppDataFolder(std::string& path) = 0;
};

// SettingsStore: the per-user application settings store.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string GetSetting(const std::string& application, const std::string& section,
                                 const std::string& key, const std::string& defaultValue) = 0;
  virtual void SaveSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

// AnsiCodePage: the system's ANSI code page.
class AnsiCodePage {
 public:
  virtual ~AnsiCodePage() = default;
  // Converts UTF-8 text to ANSI bytes. `lossless` tells whether every
  // character had a place in the code page.
  virtual std::string ToAnsi(const std::string& utf8, bool* lossless = nullptr) const = 0;
  virtual std::string FromAnsi(const std::string& ansi) const = 0;
};

// Clock: milliseconds and sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMs() const = 0;
  virtual void Sleep(int32_t ms) = 0;
};

// RunningObjectTable: the system's table of running automation objects.
class RunningObjectTable {
 public:
  // Listing gives names only: fetching an entry's object asks the process
  // that registered it, which may hang, so callers fetch only the entries
  // they want.
  struct Entry {
    std::string displayName;
    std::shared_ptr<const void> handle;  // opaque; for FetchObject
  };
  virtual ~RunningObjectTable() = default;
  virtual std::vector<Entry> Enumerate() = 0;
  // The entry's object; null when it can no longer be fetched or has no
  // dispatch interface.
  virtual automation::ObjectPtr FetchObject(const Entry& entry) = 0;
  // Registers an object under a display name; returns a cookie for Revoke.
  virtual uint32_t Register(const std::string& displayName, automation::ObjectPtr object) = 0;
  virtual void Revoke(uint32_t cookie) = 0;
};

// ObjectFactory: creation of automation objects by programmatic identifier
// or class identifier (braced GUID). Unknown classes raise Error 429.
class ObjectFactory {
 public:
  using Creator = std::function<automation::ObjectPtr()>;
  virtual ~ObjectFactory() = default;
  virtual automation::ObjectPtr Create(const std::string& progIdOrClsid) = 0;
};

// WindowService: the few window functions the core calls on other
// programs' windows.
class WindowService {
 public:
  virtual ~WindowService() = default;
  virtual bool IsIconic(int64_t hwnd) = 0;
  virtual bool ShowWindow(int64_t hwnd, int32_t command) = 0;  // 9 restore
  virtual bool SetForegroundWindow(int64_t hwnd) = 0;
};

// HelpService: the platform's help viewer.
class HelpService {
 public:
  virtual ~HelpService() = default;
  // HTML Help with no owner window; command 15 is HH_HELP_CONTEXT.
  virtual void ShowHelp(const std::string& helpFile, int32_t command, int32_t topic) = 0;
};

// Platform: the services together, and the add-in's own file.
struct Platform {
  FileSystem& files;
  ShellFolders& shellFolders;
  SettingsStore& settings;
  AnsiCodePage& ansi;
  Clock& clock;
  RunningObjectTable& runningObjects;
  ObjectFactory& objects;
  WindowService& windows;
  HelpService& help;
  // The folder of the add-in's own file (the platform's App.Path), without
  // a trailing separator unless it is a root.
  std::string moduleFolder;
};

// JoinPath joins a folder and a name with the platform separator, unless
// the folder already ends in one.
std::string JoinPath(const std::string& folder, const std::string& name);
// Folder part of a path (without the trailing separator), accepting both
// separators.
std::string ParentFolder(const std::string& path);
// File name part of a path.
std::string FileNameOf(const std::string& path);
// SortAsListed puts file names in the order the platform lists a folder:
// by name without regard to case, then by case.
void SortAsListed(std::vector<std::string>& names);

}  // namespace platform
