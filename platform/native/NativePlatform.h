// NativePlatform: the platform services on Linux, for tests, benchmarks and
// halyard-host.
//
// Files are real files; the data folder is the XDG data home; settings are a
// file under the XDG config home; the running-object table, the object
// factory and the windows are in-process registries the stand-ins register
// with; help requests are recorded.
//
//   auto os = NativePlatform(NativeOptions::ForTests("/tmp/t1"));
//   os.factory.Register("VisualStudio.DTE.8.0", [] { return MakeInstance(); });
//   platform::Platform& p = os.Get();
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "automation/Text.h"
#include "platform/Platform.h"

namespace platform::native {

struct NativeOptions {
  std::string dataHome;    // stands for the roaming application-data folder
  std::string configHome;  // holds the settings file
  std::string moduleFolder;
  bool virtualClock = false;
  // When set, the platform's files are these instead of its own (a layer
  // that sees every change of a run); kept by the caller.
  FileSystem* files = nullptr;

  // The user's XDG folders ($XDG_DATA_HOME or ~/.local/share, ...).
  static NativeOptions FromEnvironment();
  // Everything below `root`, and a virtual clock.
  static NativeOptions ForTests(const std::string& root);
};

class NativeFileSystem : public FileSystem {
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

 protected:
  // Moves the written temporary file over the target; a test can make it
  // fail to see that the target is kept.
  virtual std::error_code MoveIntoPlace(const std::string& temp, const std::string& target);

 private:
  void WriteBesideAndMove(const std::string& path, const std::string& bytes, bool mustBeNew);
};

class NativeShellFolders : public ShellFolders {
 public:
  explicit NativeShellFolders(std::string appData) : appData_(std::move(appData)) {}
  int32_t GetAppDataFolder(std::string& path) override;
  // Test aid: make the next queries answer `result` instead.
  void ForceResult(std::optional<int32_t> result) { forced_ = result; }
  const std::string& AppData() const { return appData_; }

 private:
  std::string appData_;
  std::optional<int32_t> forced_;
};

// Settings in an INI-style file: one "[application\section]" block per
// section, "key=value" lines; saved atomically. Names match without regard
// to case, as the registry's do; backslashes, line breaks and (in names)
// '=' and '[' are escaped with a backslash, so any value round-trips.
class NativeSettingsStore : public SettingsStore {
 public:
  // `files`, when given, is where the file is read and written (a layer
  // that sees every change of a run); kept by the caller.
  explicit NativeSettingsStore(std::string file, FileSystem* files = nullptr)
      : file_(std::move(file)), files_(files) {}
  std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                         const std::string& defaultValue) override;
  void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                   const std::string& value) override;
  const std::string& File() const { return file_; }

 private:
  using Keys = std::map<std::string, std::string, automation::NoCaseLess>;
  using Sections = std::map<std::string, Keys, automation::NoCaseLess>;
  Sections Load() const;
  std::string file_;
  FileSystem* files_;
};

// Windows-1252, the ANSI code page of the systems the add-in ships to.
class Windows1252 : public AnsiCodePage {
 public:
  std::string ToAnsi(const std::string& utf8, bool* lossless) const override;
  std::string FromAnsi(const std::string& ansi) const override;
};

class RealClock : public Clock {
 public:
  int64_t NowMs() const override;
  void Sleep(int32_t ms) override;
};

// VirtualClock: Sleep advances time at once.
class VirtualClock : public Clock {
 public:
  int64_t NowMs() const override { return now_; }
  void Sleep(int32_t ms) override;
  void Advance(int64_t ms) { now_ += ms; }
  // Called on every Sleep, after time has advanced (a test can change the
  // world while the code waits).
  std::function<void(int64_t now)> onSleep;
  int64_t SleepCalls() const { return sleeps_; }

 private:
  int64_t now_ = 0;
  int64_t sleeps_ = 0;
};

class InProcessRunningObjectTable : public RunningObjectTable {
 public:
  std::vector<Entry> Enumerate() override;
  automation::ObjectPtr FetchObject(const Entry& entry) override;
  uint32_t Register(const std::string& displayName, automation::ObjectPtr object) override;
  void Revoke(uint32_t cookie) override;

 private:
  struct Registration {
    uint32_t cookie;
    std::string displayName;
    automation::ObjectPtr object;
  };
  std::mutex mutex_;
  uint32_t next_ = 1;
  std::vector<Registration> entries_;
};

class FactoryRegistry : public ObjectFactory {
 public:
  // Registers a creator under a programmatic identifier or a braced class
  // identifier (matched without regard to case).
  void Register(const std::string& progIdOrClsid, Creator creator);
  void Unregister(const std::string& progIdOrClsid);
  automation::ObjectPtr Create(const std::string& progIdOrClsid) override;
  // Identifiers created so far, in order.
  const std::vector<std::string>& Created() const { return created_; }

 private:
  std::map<std::string, Creator, automation::NoCaseLess> creators_;
  std::vector<std::string> created_;
};

// NativeWindows: top-level windows of the stand-ins, by handle.
class NativeWindows : public WindowService {
 public:
  struct State {
    bool visible = false;
    bool minimized = false;
  };
  // A new window; handles are never 0.
  int64_t NewWindow(State initial);
  int64_t NewWindow() { return NewWindow(State{}); }
  void CloseWindow(int64_t hwnd);
  State* Find(int64_t hwnd);
  int64_t Foreground() const { return foreground_; }

  bool IsIconic(int64_t hwnd) override;
  bool ShowWindow(int64_t hwnd, int32_t command) override;
  bool SetForegroundWindow(int64_t hwnd) override;

 private:
  std::map<int64_t, State> windows_;
  int64_t next_ = 0x10010;
  int64_t foreground_ = 0;
};

class RecordedHelp : public HelpService {
 public:
  struct Request {
    std::string file;
    int32_t command;
    int32_t topic;
  };
  void ShowHelp(const std::string& helpFile, int32_t command, int32_t topic) override {
    requests.push_back({helpFile, command, topic});
  }
  std::vector<Request> requests;
};

class NativePlatform {
 public:
  explicit NativePlatform(NativeOptions options);
  NativePlatform(const NativePlatform&) = delete;
  NativePlatform& operator=(const NativePlatform&) = delete;

  Platform& Get() { return *platform_; }

  NativeFileSystem files;
  NativeShellFolders shellFolders;
  NativeSettingsStore settings;
  Windows1252 ansi;
  RealClock realClock;
  VirtualClock virtualClock;
  InProcessRunningObjectTable runningObjects;
  FactoryRegistry factory;
  NativeWindows windows;
  RecordedHelp help;

 private:
  std::unique_ptr<Platform> platform_;
};

}  // namespace platform::native
