/*
 * Implements the platform services on the standard library and on tables held in the process. File
 * writes share one path: the bytes go to a temporary file beside the target, which is then renamed
 * over it, and errors name the target. The settings store caches nothing; a read parses the whole
 * file, and a save parses it, changes one value and writes it all again. The running-object table
 * guards its entries with a mutex, while the factory and window tables have no lock. The
 * NativePlatform constructor ties the services into one Platform and picks the clock and file
 * layer from the options.
 */
#include "platform/native/NativePlatform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "automation/Error.h"
#include "automation/Text.h"
#include "platform/PathText.h"

namespace platform::native {

namespace fs = std::filesystem;
using automation::Error;
namespace errors = automation::errors;

namespace {

// Comparing with std::errc conditions lets codes from the filesystem library and codes built from
// errno match alike. A code with no branch of its own, such as io_error, is raised as the
// path/file access error.
[[noreturn]] void RaiseFor(const std::error_code& ec, const std::string& path) {
  int32_t number = errors::kPathFileAccess;
  if (ec == std::errc::no_such_file_or_directory) number = errors::kFileNotFound;
  else if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system)
    number = errors::kPermissionDenied;
  else if (ec == std::errc::file_exists) number = errors::kFileAlreadyExists;
  throw Error(number, Error::StandardDescription(number) + ": " + path);
}

// A variable that is set but empty counts as unset; otherwise an empty HOME would turn the
// settings folder into /.config at the root.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

// "~" + the name without its extension + "." + random + ".tmp", in the same
// folder: a temporary file left by a crash never carries the target's
// extension, so listings by extension do not take it for the real file. A
// long name is cut, so that any name the folder takes has a temporary one.
std::string TempNameBeside(const std::string& path) {
  // Seeded once per process from the random device, so two processes writing the same target are
  // very unlikely to pick the same temporary name.
  static std::mt19937_64 rng{std::random_device{}()};
  fs::path target = PathOf(path);
  std::string stem = TextOf(target.stem());
  // With the stem held to 64 bytes the whole name is at most 86: the tilde, the stem, a dot, up to
  // 16 hex digits and four bytes of extension.
  if (stem.size() > 64) {
    // For a stem of three-byte characters, byte 64 is the second byte of the 22nd character, so
    // the cut steps back to 63 and keeps 21 whole ones.
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    stem.resize(cut);
  }
  std::ostringstream name;
  name << "~" << stem << "." << std::hex << rng() << ".tmp";
  return TextOf(target.parent_path() / PathOf(name.str()));
}

// Writes `bytes` to `path`; errors name `shown`, the file the caller is
// writing, of which `path` is only the temporary form.
void WriteAll(const std::string& path, const std::string& bytes, const std::string& shown) {
  // The stream tells only that opening failed. Clearing errno first means that a value found
  // afterwards does not stem from an earlier call.
  errno = 0;
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  if (!out) {
    int code = errno;
    // The file is created when absent, so ENOENT here points at its folder, and ENOTDIR at a plain
    // file used as a folder. RaiseFor would report the first as a missing file, so both are
    // handled before it is called.
    if (code == ENOENT || code == ENOTDIR)
      throw Error(errors::kPathNotFound, Error::StandardDescription(errors::kPathNotFound) + ": " + shown);
    // When the library left errno at 0, io_error takes its place, as a code of 0 would mean
    // success.
    RaiseFor(code ? std::error_code(code, std::generic_category()) : std::make_error_code(std::errc::io_error),
             shown);
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  out.close();
  // One check is enough here: a failed write, flush or close leaves its mark on the stream, so a
  // disk that fills up late is still noticed before the file is moved.
  if (!out) RaiseFor(std::make_error_code(std::errc::io_error), shown);
}

}  // namespace

NativeOptions NativeOptions::FromEnvironment() {
  std::string home = EnvOr("HOME", "/tmp");
  NativeOptions o;
  o.dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
  o.configHome = EnvOr("XDG_CONFIG_HOME", home + "/.config");
  std::error_code ec;
  // If the link cannot be read, the result is an empty path and the module folder stays empty;
  // nothing is thrown.
  o.moduleFolder = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
  return o;
}

// The three folders are created right away and may already exist. Errors are dropped, so a root
// that cannot be made shows up only when something below it is used.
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
  return !path.empty() && fs::exists(PathOf(path), ec);
}

bool NativeFileSystem::IsDirectory(const std::string& path) const {
  std::error_code ec;
  return !path.empty() && fs::is_directory(PathOf(path), ec);
}

bool NativeFileSystem::MakeDirectory(const std::string& path) {
  std::error_code ec;
  // True only when this call made the folder: one that already exists and one whose parent is
  // missing both give false.
  return fs::create_directory(PathOf(path), ec);
}

std::string NativeFileSystem::ReadFile(const std::string& path) const {
  std::error_code ec;
  // A folder is reported as a missing file too. It has to be caught before opening, because on
  // Linux a folder can open as a stream and fail only when read.
  if (!fs::is_regular_file(PathOf(path), ec)) RaiseFor(std::make_error_code(std::errc::no_such_file_or_directory), path);
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) RaiseFor(std::make_error_code(std::errc::permission_denied), path);
  std::ostringstream out;
  // For an empty file nothing is inserted and the output stream is marked failed. Its text is
  // still the right empty string, so the state must not be taken for a read error.
  out << in.rdbuf();
  return out.str();
}

// On POSIX systems rename replaces an existing target in one step, so a reader finds the old bytes
// or the new ones and no mixture. The code is returned, not thrown, so that the caller can remove
// the temporary file first.
std::error_code NativeFileSystem::MoveIntoPlace(const std::string& temp, const std::string& target) {
  std::error_code ec;
  fs::rename(PathOf(temp), PathOf(target), ec);
  return ec;
}

// The target is touched only by the final move, so a failure in any earlier step leaves its old
// content whole. Failures handled here discard the temporary file before the error leaves.
void NativeFileSystem::WriteBesideAndMove(const std::string& path, const std::string& bytes, bool mustBeNew) {
  if (mustBeNew && Exists(path)) RaiseFor(std::make_error_code(std::errc::file_exists), path);
  std::string temp = TempNameBeside(path);
  // An error from the removal is dropped so that the caller gets the failure that led here.
  auto discard = [&] {
    std::error_code ignored;
    fs::remove(PathOf(temp), ignored);
  };
  try {
    WriteAll(temp, bytes, path);
  } catch (const Error&) {
    discard();
    throw;
  }
  // Checked again: the file may have appeared while the bytes were written.
  if (mustBeNew && Exists(path)) {
    discard();
    RaiseFor(std::make_error_code(std::errc::file_exists), path);
  }
  if (std::error_code ec = MoveIntoPlace(temp, path)) {
    discard();
    RaiseFor(ec, path);
  }
}

void NativeFileSystem::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  WriteBesideAndMove(path, bytes, false);
}

void NativeFileSystem::CreateNewFile(const std::string& path, const std::string& bytes) {
  WriteBesideAndMove(path, bytes, true);
}

void NativeFileSystem::RemoveFile(const std::string& path) {
  std::error_code ec;
  // Without this check fs::remove would also delete an empty folder.
  if (!fs::is_regular_file(PathOf(path), ec)) RaiseFor(std::make_error_code(std::errc::no_such_file_or_directory), path);
  // fs::remove returns false with no error code when the file vanished after the check above; that
  // case is raised as permission denied.
  if (!fs::remove(PathOf(path), ec) || ec) RaiseFor(ec ? ec : std::make_error_code(std::errc::permission_denied), path);
}

std::vector<std::string> NativeFileSystem::ListFiles(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  // An empty name lists the current folder, and a folder that cannot be opened lists as empty
  // instead of raising an error.
  fs::directory_iterator it(PathOf(folder.empty() ? "." : folder), ec);
  if (ec) return names;
  for (const auto& entry : it) {
    std::error_code e2;
    // Subfolders are left out, and so are entries whose type cannot be read. Only the last part of
    // the path is kept.
    if (entry.is_regular_file(e2)) names.push_back(TextOf(entry.path().filename()));
  }
  // The platform lists a folder in name order; a directory stream's order
  // is arbitrary.
  SortAsListed(names);
  return names;
}

std::optional<FileSystem::Stamp> NativeFileSystem::GetStamp(const std::string& path) const {
  Stamp stamp;
#ifndef _WIN32
  // One stat for all of it: discovery stamps every project file on every
  // pass.
  struct stat st {};
  // Folders, devices and missing paths have no stamp; a link is stamped as the file it leads to.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  stamp.size = static_cast<uint64_t>(st.st_size);
  // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005. The cast comes
  // before the multiplication so that it is done in 64 bits.
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // Programs can set the modification time back but not the change time, so this still shows an
  // edit that restored the former.
  stamp.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.volume = static_cast<uint64_t>(st.st_dev);
  // WriteFileAtomic makes its new file while the old one still exists, so the two have different
  // numbers, and a replacement shows even when size and time agree.
  stamp.fileNumber = static_cast<uint64_t>(st.st_ino);
#else
  std::error_code ec;
  stamp.size = fs::file_size(PathOf(path), ec);
  if (ec) return std::nullopt;
  auto time = fs::last_write_time(PathOf(path), ec);
  if (ec) return std::nullopt;
  stamp.modified = static_cast<int64_t>(time.time_since_epoch().count());
#endif
  return stamp;
}

std::string NativeFileSystem::CurrentFolder() const {
  std::error_code ec;
  return TextOf(fs::current_path(ec));
}

// ---- shell folders

int32_t NativeShellFolders::GetAppDataFolder(std::string& path) {
  // A forced result is answered before the disk is touched and leaves the caller's path as it was.
  if (forced_) return *forced_;
  std::error_code ec;
  // The error is dropped because the check that follows decides: a folder that is there, old or
  // new, gives kOk.
  fs::create_directories(PathOf(appData_), ec);
  if (!fs::is_directory(PathOf(appData_), ec)) return folder_result::kFalse;
  path = appData_;
  return folder_result::kOk;
}

// ---- settings

namespace {

// Backslashes and line breaks are escaped everywhere, since the file is read line by line. Names
// also escape '=' and brackets, so a key line cannot pass for a section header. Values need
// neither: the first bare '=' ends the name, and a=b=c after it is taken whole.
std::string Escape(const std::string& text, bool isName) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '=':
      case '[':
      case ']':
        if (isName) out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

// Undoes Escape. Each backslash is consumed with the character after it, so C:\\new gives back
// C:\new and the n is not read as a line break. A backslash at the very end stays as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += c;
    }
  }
  return out;
}

// Position of the first '=' that is not escaped, or npos.
size_t FindSeparator(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // Skipping the next character steps over whole pairs, so an '=' after two backslashes is a
    // separator, while one after a single backslash belongs to the name.
    if (line[i] == '\\') ++i;
    else if (line[i] == '=') return i;
  }
  return std::string::npos;
}

}  // namespace

NativeSettingsStore::Sections NativeSettingsStore::Load() const {
  Sections sections;
  std::istringstream in(files_ ? (files_->Exists(file_) ? files_->ReadFile(file_) : std::string())
                               : [&] {
                                   // If the file does not exist the stream yields no text, and the
                                   // store reads as empty.
                                   std::ifstream file(PathOf(file_), std::ios::binary);
                                   std::ostringstream text;
                                   text << file.rdbuf();
                                   return text.str();
                                 }());
  std::string line, current;
  bool inSection = false;
  while (std::getline(in, line)) {
    // Accepts files with CR LF endings. A CR that belongs to a value is written as an escape, so
    // none is lost here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = Unescape(std::string_view(line).substr(1, line.size() - 2));
      inSection = true;
      continue;
    }
    size_t eq = FindSeparator(line);
    // Comments, lines without a separator and entries before the first header are passed over.
    // SaveSetting writes only what was loaded, so they are gone from the file after the next save.
    if (eq == std::string::npos || !inSection) continue;
    // A repeated key takes the later value, and blocks whose names differ only in case merge under
    // the first spelling.
    sections[current][Unescape(std::string_view(line).substr(0, eq))] =
        Unescape(std::string_view(line).substr(eq + 1));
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
  auto sections = Load();
  sections[application + "\\" + section][key] = value;
  std::ostringstream out;
  for (const auto& [name, keys] : sections) {
    // The joined name holds a backslash, which Escape doubles: App and Options appear in the file
    // as [App\\Options].
    out << '[' << Escape(name, true) << "]\n";
    for (const auto& [k, v] : keys) out << Escape(k, true) << '=' << Escape(v, false) << '\n';
  }
  if (!files_) {
    std::error_code ec;
    fs::create_directories(PathOf(file_).parent_path(), ec);
    NativeFileSystem().WriteFileAtomic(file_, out.str());
    return;
  }
  std::vector<fs::path> missing;
  // MakeDirectory makes one level at a time, so this climbs to the nearest folder that exists. If
  // only /r exists, a file in /r/a/b collects /r/a/b and then /r/a, and the loop after it creates
  // them in reverse.
  for (fs::path p = PathOf(file_).parent_path(); !p.empty() && !files_->IsDirectory(TextOf(p)); p = p.parent_path()) {
    missing.push_back(p);
    // A root is its own parent, so without this stop the climb would not end when the layer does
    // not report the root as a folder.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) files_->MakeDirectory(TextOf(*it));
  files_->WriteFileAtomic(file_, out.str());
}

// ---- ANSI

namespace {
// Code points of bytes 0x80..0x9F in windows-1252; 0 marks an unused byte.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at `i`; invalid bytes decode as U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  // Needs i inside the string and moves it on by at least one byte, so a caller's loop ends. A
  // byte that breaks a sequence is not consumed: C3 61 gives U+FFFD and then the letter a.
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  if (b >= 0xF8) return 0xFFFD;
  int extra = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
  // A continuation byte with no lead ends here, before the count is used as a shift, where a
  // negative one would be undefined.
  if (extra < 0) return 0xFFFD;
  // The mask keeps the lead byte's payload: five bits for one extra byte, four for two, three for
  // three. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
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
    // The five bytes the code page leaves undefined stand for the C1
    // controls of the same number, both ways, as the platform converts them.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 ||
        c == 0x9D) {
      out += static_cast<char>(c);
      continue;
    }
    // The position in the table gives the byte: the euro sign at 0 becomes 0x80, and U+201C at 19
    // becomes 0x93.
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (kHigh1252[k] == c && c != 0) found = k;
    if (found >= 0) out += static_cast<char>(0x80 + found);
    else {
      // One mark stands for each decoded character, not for each byte, so a four-byte emoji
      // becomes a single '?'.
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
    // Outside 0x80 to 0x9F a byte equals its code point. Inside, a zero in the table means the
    // byte keeps its own number, which ToAnsi maps back.
    if (b >= 0x80 && b < 0xA0) automation::AppendUtf8(out, kHigh1252[b - 0x80] ? kHigh1252[b - 0x80] : b);
    else automation::AppendUtf8(out, b);
  }
  return out;
}

// ---- clocks

int64_t RealClock::NowMs() const {
  using namespace std::chrono;
  // A steady clock does not jump when the system time is set, so only differences between two
  // readings have a meaning.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Sleep(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void VirtualClock::Sleep(int32_t ms) {
  // The count and the time change before the callback runs, so NowMs called from inside it already
  // gives the new time.
  ++sleeps_;
  now_ += ms;
  if (onSleep) onSleep(now_);
}

// ---- running objects

std::vector<RunningObjectTable::Entry> InProcessRunningObjectTable::Enumerate() {
  std::lock_guard lock(mutex_);
  std::vector<Entry> out;
  // The handle carries the cookie, not the object, so a list kept by a caller does not keep the
  // objects alive.
  for (const auto& r : entries_) out.push_back(Entry{r.displayName, std::make_shared<const uint32_t>(r.cookie)});
  return out;
}

automation::ObjectPtr InProcessRunningObjectTable::FetchObject(const Entry& entry) {
  // The cast is unchecked, so a handle that is not null must be one that Enumerate made.
  auto cookie = std::static_pointer_cast<const uint32_t>(entry.handle);
  if (!cookie) return nullptr;
  std::lock_guard lock(mutex_);
  for (const auto& r : entries_)
    if (r.cookie == *cookie) return r.object;
  return nullptr;  // revoked since it was listed
}

uint32_t InProcessRunningObjectTable::Register(const std::string& displayName, automation::ObjectPtr object) {
  std::lock_guard lock(mutex_);
  // Numbers rise from 1 and a revoked one is not handed out again before the counter wraps, so an
  // old entry does not lead to a newer object.
  uint32_t cookie = next_++;
  entries_.push_back({cookie, displayName, std::move(object)});
  return cookie;
}

void InProcessRunningObjectTable::Revoke(uint32_t cookie) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Registration& r) { return r.cookie == cookie; });
}

// ---- factory

void FactoryRegistry::Register(const std::string& progIdOrClsid, Creator creator) {
  creators_[progIdOrClsid] = std::move(creator);
}

void FactoryRegistry::Unregister(const std::string& progIdOrClsid) { creators_.erase(progIdOrClsid); }

automation::ObjectPtr FactoryRegistry::Create(const std::string& progIdOrClsid) {
  auto it = creators_.find(progIdOrClsid);
  if (it == creators_.end()) throw Error::Standard(errors::kCannotCreateObject);
  // Recorded before the creator runs, in the caller's spelling. A creator that returns null
  // therefore still leaves an entry, while an unknown identifier leaves none.
  created_.push_back(progIdOrClsid);
  auto object = it->second();
  if (!object) throw Error::Standard(errors::kCannotCreateObject);
  return object;
}

// ---- windows

int64_t NativeWindows::NewWindow(State initial) {
  // Handles start at 0x10010 and go up by 0x10. They are not reused after a close, so a stale
  // handle finds no window.
  int64_t hwnd = next_;
  next_ += 0x10;
  windows_[hwnd] = initial;
  return hwnd;
}

void NativeWindows::CloseWindow(int64_t hwnd) {
  windows_.erase(hwnd);
  if (foreground_ == hwnd) foreground_ = 0;
}

// The pointer leads into the map: it stays good while other windows come and go, but not after
// this one is closed.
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
  // The result is the visibility before the call, not success, so showing a hidden window returns
  // false although it worked.
  bool wasVisible = s->visible;
  switch (command) {
    case 0: s->visible = false; break;                                       // hide
    case 2: case 6: case 7: s->visible = true; s->minimized = true; break;  // minimise
    case 5: case 8: s->visible = true; break;  // show as it is, minimised or not
    default: s->visible = true; s->minimized = false; break;                // normal, restore, maximise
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
    : shellFolders(options.dataHome), settings(options.configHome + "/halyard/settings.ini", options.files) {
  // The casts give both branches the common base type, which the conditional needs in order to
  // yield one reference.
  Clock& clock = options.virtualClock ? static_cast<Clock&>(virtualClock) : static_cast<Clock&>(realClock);
  // The caller's file layer, when set, was also given to the settings store above, so settings
  // writes pass through it too. Platform refers to members of this object, which therefore has to
  // outlive its users.
  platform_.reset(new Platform{options.files ? *options.files : files, shellFolders, settings, ansi, clock, runningObjects, factory, windows, help,
                               options.moduleFolder});
}

}  // namespace platform::native
