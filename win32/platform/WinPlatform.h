// WinPlatform: the platform services over Win32 and COM.
//
// The core's strings are UTF-8; every service converts at this edge and
// calls the system's wide-character functions, so names outside the ANSI
// code page (a user folder, a solution path from Visual Studio) survive.
// Only AnsiCodePage converts to and from the system's ANSI code page.
//
//   win32::WinPlatform os(win32::ModuleFolder());
//   halyard::TessaryVSAddin addin(os.Get(), shell);
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace win32 {

class WinFileSystem : public platform::FileSystem {
 public:
  bool Exists(const std::string& path) const override;
  bool IsDirectory(const std::string& path) const override;
  bool MakeDirectory(const std::string& path) override;
  std::string ReadFile(const std::string& path) const override;
  void WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void CreateNewFile(const std::string& path, const std::string& bytes) override;
  void RemoveFile(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  std::optional<Stamp> GetStamp(const std::string& path) const override;
  std::string CurrentFolder() const override;
};

// The shell's roaming application-data folder (SHGetFolderPath, 0x801A).
class WinShellFolders : public platform::ShellFolders {
 public:
  int32_t GetAppDataFolder(std::string& path) override;
};

// The per-user settings store of automation programs:
// HKCU\Software\VB and VBA Program Settings\<application>\<section>.
class WinSettingsStore : public platform::SettingsStore {
 public:
  std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                         const std::string& defaultValue) override;
  void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

class WinAnsiCodePage : public platform::AnsiCodePage {
 public:
  std::string ToAnsi(const std::string& utf8, bool* lossless) const override;
  std::string FromAnsi(const std::string& ansi) const override;
};

class WinClock : public platform::Clock {
 public:
  int64_t NowMs() const override;
  void Sleep(int32_t ms) override;
};

// The system's Running Object Table. Registration uses an item moniker
// ("!" + the rest of the display name) and keeps the object alive;
// a registration refused while the system's RPC service is still
// starting is retried for a few seconds.
class WinRunningObjectTable : public platform::RunningObjectTable {
 public:
  std::vector<Entry> Enumerate() override;
  automation::ObjectPtr FetchObject(const Entry& entry) override;
  uint32_t Register(const std::string& displayName, automation::ObjectPtr object) override;
  void Revoke(uint32_t cookie) override;
};

// Creation through the system's class registry: a programmatic identifier
// or a braced class identifier.
class ComObjectFactory : public platform::ObjectFactory {
 public:
  automation::ObjectPtr Create(const std::string& progIdOrClsid) override;
};

class WinWindowService : public platform::WindowService {
 public:
  bool IsIconic(int64_t hwnd) override;
  bool ShowWindow(int64_t hwnd, int32_t command) override;
  bool SetForegroundWindow(int64_t hwnd) override;
};

// HTML Help, through hhctrl.ocx loaded when first needed.
class WinHelpService : public platform::HelpService {
 public:
  ~WinHelpService() override;
  void ShowHelp(const std::string& helpFile, int32_t command, int32_t topic) override;

 private:
  void* library_ = nullptr;
  void* function_ = nullptr;
  bool tried_ = false;
};

class WinPlatform {
 public:
  explicit WinPlatform(std::string moduleFolder);
  WinPlatform(const WinPlatform&) = delete;
  WinPlatform& operator=(const WinPlatform&) = delete;

  platform::Platform& Get() { return platform_; }

  WinFileSystem files;
  WinShellFolders shellFolders;
  WinSettingsStore settings;
  WinAnsiCodePage ansi;
  WinClock clock;
  WinRunningObjectTable runningObjects;
  ComObjectFactory objects;
  WinWindowService windows;
  WinHelpService help;

 private:
  platform::Platform platform_;
};

// The folder of the module this code is linked into, without a trailing
// separator (unless it is a root).
std::string ModuleFolder();

// An empty folder of this process's own below the Windows temporary folder,
// named `prefix` and the process id; what an earlier process of the same id
// left there is removed first.
std::filesystem::path FreshTempFolder(const std::wstring& prefix);

}  // namespace win32
