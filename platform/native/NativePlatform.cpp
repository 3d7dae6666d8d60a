#include "platform/native/NativePlatform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "automation/Error.h"

namespace platform::native {

namespace fs = std::filesystem;
using automation::Error;
namespace errors = automation::errors;

namespace {

[[noreturn]] void RaiseFor(const std::error_code& ec, const std::string& path) {
  int32_t number = errors::kPathFileAccess;
  if (ec == std::errc::no_such_file_or_directory) number = errors::kFileNotFound;
  else if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system)
    number = errors::kPermissionDenied;
  else if (ec == std::errc::file_exists) number = errors::kFileAlreadyExists;
  throw Error(number, Error::StandardDescription(number) + ": " + path);
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string TempNameBeside(const std::string& path) {
  static std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream name;
  name << path << ".tmp" << std::hex << rng();
  return name.str();
}

void WriteAll(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  if (!out) RaiseFor(std::make_error_code(std::errc::permission_denied), path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) RaiseFor(std::make_error_code(std::errc::io_error), path);
}

}  // namespace

NativeOptions NativeOptions::FromEnvironment() {
  std::string home = EnvOr("HOME", "/tmp");
  NativeOptions o;
  o.dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
  o.configHome = EnvOr("XDG_CONFIG_HOME", home + "/.config");
  std::error_code ec;
  o.moduleFolder = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
  return o;
}

NativeOptions NativeOptions::ForTests(const std::string& root) {
  NativeOptions o;
  o.dataHome = root + "/data";
  o.configHome = root + "/config";
  o.moduleFolder = root + "/module";
  o.virtualClock = true;
  std::error_code ec;
  fs::create_directories(o.dataHome, ec);
  fs::create_directories(o.configHome, ec);
  fs::create_directories(o.moduleFolder, ec);
  return o;
}

// ---- files

bool NativeFileSystem::Exists(const std::string& path) const {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool NativeFileSystem::IsDirectory(const std::string& path) const {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool NativeFileSystem::MakeDirectory(const std::string& path) {
  std::error_code ec;
  return fs::create_directory(path, ec);
}

std::string NativeFileSystem::ReadFile(const std::string& path) const {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) RaiseFor(std::make_error_code(std::errc::no_such_file_or_directory), path);
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseFor(std::make_error_code(std::errc::permission_denied), path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void NativeFileSystem::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  std::string temp = TempNameBeside(path);
  try {
    WriteAll(temp, bytes, std::ios::trunc);
  } catch (...) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    RaiseFor(ec, path);
  }
}

void NativeFileSystem::CreateNewFile(const std::string& path, const std::string& bytes) {
  if (Exists(path)) RaiseFor(std::make_error_code(std::errc::file_exists), path);
  // Written beside and renamed into place, so a failure leaves no partial
  // file.
  std::string temp = TempNameBeside(path);
  try {
    WriteAll(temp, bytes, std::ios::trunc);
  } catch (...) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
  if (Exists(path)) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    RaiseFor(std::make_error_code(std::errc::file_exists), path);
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    RaiseFor(ec, path);
  }
}

void NativeFileSystem::RemoveFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) RaiseFor(std::make_error_code(std::errc::no_such_file_or_directory), path);
  if (!fs::remove(path, ec) || ec) RaiseFor(ec ? ec : std::make_error_code(std::errc::permission_denied), path);
}

std::vector<std::string> NativeFileSystem::ListFiles(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    std::error_code e2;
    if (entry.is_regular_file(e2)) names.push_back(entry.path().filename().string());
  }
  return names;
}

std::optional<FileSystem::Stamp> NativeFileSystem::GetStamp(const std::string& path) const {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  auto time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return Stamp{size, static_cast<int64_t>(time.time_since_epoch().count())};
}

std::string NativeFileSystem::CurrentFolder() const {
  std::error_code ec;
  return fs::current_path(ec).string();
}

// ---- shell folders

int32_t NativeShellFolders::GetAppDataFolder(std::string& path) {
  if (forced_) return *forced_;
  std::error_code ec;
  fs::create_directories(appData_, ec);
  if (!fs::is_directory(appData_, ec)) return folder_result::kFalse;
  path = appData_;
  return folder_result::kOk;
}

// ---- settings

NativeSettingsStore::Sections NativeSettingsStore::Load() const {
  Sections sections;
  std::ifstream in(file_);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos || current.empty()) continue;
    sections[current][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return sections;
}

std::string NativeSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                            const std::string& key, const std::string& defaultValue) {
  auto sections = Load();
  auto s = sections.find(application + "\\" + section);
  if (s == sections.end()) return defaultValue;
  auto k = s->second.find(key);
  return k == s->second.end() ? defaultValue : k->second;
}

void NativeSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                      const std::string& key, const std::string& value) {
  if (key.find_first_of("=\n\r") != std::string::npos || value.find_first_of("\n\r") != std::string::npos)
    throw Error::Standard(errors::kInvalidProcedureCall);
  auto sections = Load();
  sections[application + "\\" + section][key] = value;
  std::ostringstream out;
  for (const auto& [name, keys] : sections) {
    out << '[' << name << "]\n";
    for (const auto& [k, v] : keys) out << k << '=' << v << '\n';
  }
  std::error_code ec;
  fs::create_directories(fs::path(file_).parent_path(), ec);
  NativeFileSystem().WriteFileAtomic(file_, out.str());
}

// ---- ANSI

namespace {
// Code points of bytes 0x80..0x9F in windows-1252; 0 marks an unused byte.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) out += static_cast<char>(c);
  else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `i`; invalid bytes decode as U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}
}  // namespace

std::string Windows1252::ToAnsi(const std::string& utf8, bool* lossless) const {
  std::string out;
  bool exact = true;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (kHigh1252[k] == c && c != 0) found = k;
    if (found >= 0) out += static_cast<char>(0x80 + found);
    else {
      out += '?';
      exact = false;
    }
  }
  if (lossless) *lossless = exact;
  return out;
}

std::string Windows1252::FromAnsi(const std::string& ansi) const {
  std::string out;
  for (unsigned char b : ansi) {
    if (b >= 0x80 && b < 0xA0) AppendUtf8(out, kHigh1252[b - 0x80] ? kHigh1252[b - 0x80] : b);
    else AppendUtf8(out, b);
  }
  return out;
}

// ---- clocks

int64_t RealClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Sleep(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void VirtualClock::Sleep(int32_t ms) {
  ++sleeps_;
  now_ += ms;
  if (onSleep) onSleep(now_);
}

// ---- running objects

std::vector<RunningObjectTable::Entry> InProcessRunningObjectTable::Enumerate() {
  std::lock_guard lock(mutex_);
  std::vector<Entry> out;
  for (auto& [cookie, entry] : entries_) out.push_back(entry);
  return out;
}

uint32_t InProcessRunningObjectTable::Register(const std::string& displayName, automation::ObjectPtr object) {
  std::lock_guard lock(mutex_);
  uint32_t cookie = next_++;
  entries_.push_back({cookie, Entry{displayName, std::move(object)}});
  return cookie;
}

void InProcessRunningObjectTable::Revoke(uint32_t cookie) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& e) { return e.first == cookie; });
}

// ---- factory

void FactoryRegistry::Register(const std::string& progIdOrClsid, Creator creator) {
  creators_[progIdOrClsid] = std::move(creator);
}

void FactoryRegistry::Unregister(const std::string& progIdOrClsid) { creators_.erase(progIdOrClsid); }

automation::ObjectPtr FactoryRegistry::Create(const std::string& progIdOrClsid) {
  auto it = creators_.find(progIdOrClsid);
  if (it == creators_.end()) throw Error::Standard(errors::kCannotCreateObject);
  created_.push_back(progIdOrClsid);
  auto object = it->second();
  if (!object) throw Error::Standard(errors::kCannotCreateObject);
  return object;
}

// ---- windows

int64_t NativeWindows::NewWindow(State initial) {
  int64_t hwnd = next_;
  next_ += 0x10;
  windows_[hwnd] = initial;
  return hwnd;
}

void NativeWindows::CloseWindow(int64_t hwnd) {
  windows_.erase(hwnd);
  if (foreground_ == hwnd) foreground_ = 0;
}

NativeWindows::State* NativeWindows::Find(int64_t hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

bool NativeWindows::IsIconic(int64_t hwnd) {
  State* s = Find(hwnd);
  return s && s->minimized;
}

bool NativeWindows::ShowWindow(int64_t hwnd, int32_t command) {
  State* s = Find(hwnd);
  if (!s) return false;
  bool wasVisible = s->visible;
  switch (command) {
    case 0: s->visible = false; break;                           // SW_HIDE
    case 2: case 6: case 7: s->visible = true; s->minimized = true; break;  // minimise
    default: s->visible = true; s->minimized = false; break;     // show, restore
  }
  return wasVisible;
}

bool NativeWindows::SetForegroundWindow(int64_t hwnd) {
  if (!Find(hwnd)) return false;
  foreground_ = hwnd;
  return true;
}

// ---- together

NativePlatform::NativePlatform(NativeOptions options)
    : shellFolders(options.dataHome), settings(options.configHome + "/halyard/settings.ini") {
  Clock& clock = options.virtualClock ? static_cast<Clock&>(virtualClock) : static_cast<Clock&>(realClock);
  platform_.reset(new Platform{files, shellFolders, settings, ansi, clock, runningObjects, factory, windows, help,
                               options.moduleFolder});
}

}  // namespace platform::native
