// TwinRun: each halyard-host run of an end-to-end test repeated by
// halyard-host.exe (Halyard.dll under Wine) on a mirror of the test's work
// folder; both must end with the same status and leave the same files.
//
// Off unless HALYARD_TWIN_HOST names halyard-host.exe; then
// HALYARD_TWIN_WINE is the program that runs it (cmake/wine-run), and
// WINEPREFIX the prefix where Halyard.dll is registered. A test names its
// work folder once:
//
//   TwinFolder(root_);
//   RunHostIn(root_ / "cwd", "link --repo " + ...);  // both programs
//
// Before each step the mirror is made again from the native folder, and
// the add-in's connection records and the journal of a run cut short (kept
// under --data natively, in the user's application data on Windows) are
// carried over with their paths translated, so every step starts both
// programs from the same state. A
// file the native run writes with LF may come out with CRLF on Windows;
// nothing else may differ. Steps that use what only halyard-host offers
// are run natively only.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace halyard::e2e::twin {

namespace fs = std::filesystem;

struct Output {
  int status = -1;
  std::string text;
};

inline Output Shell(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.text.append(buffer.data(), n);
  int raw = pclose(pipe);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return out;
}

inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The command line as the shell splits it (single and double quotes, no
// expansions: the tests' arguments use no more).
inline std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '\'' || c == '"') {
      quote = c, inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word), word.clear(), inWord = false;
    } else {
      word += c, inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Commands and options only halyard-host offers (halyard-host.exe refuses
// them with a message): a step using one runs natively only.
inline bool NativeOnly(const std::vector<std::string>& words) {
  static const std::set<std::string> kCommands = {"unlink", "demo", "help", "--version"};
  static const std::set<std::string> kOptions = {"--json", "--dry-run", "--format", "--tree", "--interactive",
                                                 "--help"};
  if (words.empty() || kCommands.count(words.front())) return true;
  bool repo = false;
  for (const auto& w : words) {
    if (kOptions.count(w.substr(0, w.find('=')))) return true;
    repo = repo || w == "--repo";
  }
  // Without --repo the native program reads halyard.json beside the
  // solution; halyard-host.exe has no such defaults.
  return !repo;
}

struct State {
  bool enabled = false;
  std::string host, wine;
  fs::path native;                   // the test's work folder
  fs::path mirror;                   // its copy for the Windows run
  std::set<std::string> records;     // record files this program put into the prefix
  std::string off;                   // why the rest of this test is native only
  std::string test;                  // the test the folder belongs to
};

inline State& Twin() {
  static State state = [] {
    State s;
    const char* host = std::getenv("HALYARD_TWIN_HOST");
    const char* wine = std::getenv("HALYARD_TWIN_WINE");
    s.enabled = host && *host && wine && *wine;
    if (s.enabled) s.host = host, s.wine = wine;
    return s;
  }();
  return state;
}

inline std::string CurrentTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The folder the Windows program sees for a Unix path ("Z:\tmp\...").
inline std::string WinPath(const fs::path& path) {
  std::string s = "Z:" + path.lexically_normal().string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// `text` with every path below `from` (Unix form) written below `to` as
// halyard-host.exe sees it; and back.
inline std::string ToWindows(std::string text, const fs::path& from, const fs::path& to) {
  const std::string prefix = from.string();
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = text.find(prefix, at)) != std::string::npos;) {
    out += text.substr(at, hit - at);
    size_t end = hit + prefix.size();
    if (end < text.size() && text[end] != '/' && text[end] != '"' && text[end] != '<' && text[end] != ' ') {
      out += prefix;
      at = end;
      continue;
    }
    while (end < text.size() && text[end] != '"' && text[end] != '<' && text[end] != '\'' && text[end] != '\n')
      ++end;
    out += WinPath(to.string() + text.substr(hit + prefix.size(), end - hit - prefix.size()));
    at = end;
  }
  return out + text.substr(at);
}

inline std::string ToNative(std::string text, const fs::path& from, const fs::path& to) {
  const std::string prefix = WinPath(from);
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = text.find(prefix, at)) != std::string::npos;) {
    out += text.substr(at, hit - at);
    size_t end = hit + prefix.size();
    while (end < text.size() && text[end] != '"' && text[end] != '<' && text[end] != '\n') ++end;
    std::string rest = text.substr(hit + prefix.size(), end - hit - prefix.size());
    for (char& c : rest)
      if (c == '\\') c = '/';
    out += to.string() + rest;
    at = end;
  }
  return out + text.substr(at);
}

inline std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void PutBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The prefix user's roaming application data.
inline fs::path PrefixAppData() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) return {};
  std::error_code ec;
  for (const auto& user : fs::directory_iterator(fs::path(prefix) / "drive_c/users", ec)) {
    fs::path roaming = user.path() / "AppData/Roaming";
    if (fs::exists(roaming) && user.path().filename() != "Public") return roaming;
  }
  return {};
}

// The prefix's folder of connection records, as the add-in keeps them.
inline fs::path PrefixRecords() {
  fs::path roaming = PrefixAppData();
  return roaming.empty() ? roaming : roaming / "Corvane Systems/Ravelin";
}

// The journal of a run cut short, where each program looks for it: below
// --data natively, in the user's application data on Windows.
inline fs::path NativeJournal(const fs::path& data) { return data / "halyard-host/run.journal"; }
inline fs::path PrefixJournal() {
  fs::path roaming = PrefixAppData();
  return roaming.empty() ? roaming : roaming / "halyard-host/run.journal";
}

// The native run's journal (if any) made the prefix's, paths translated,
// so that both programs start the step with the same run to settle.
inline void CarryJournal(const State& s, const fs::path& data) {
  fs::path journal = PrefixJournal();
  if (journal.empty()) return;
  std::error_code ec;
  fs::remove(journal, ec);
  fs::remove(journal.string() + ".tmp", ec);
  if (!data.empty() && fs::exists(NativeJournal(data)))
    PutBytes(journal, ToWindows(Bytes(NativeJournal(data)), s.native, s.mirror));
}

inline fs::path NativeRecords(const fs::path& data) { return data / "Corvane Systems/Ravelin"; }

// What a folder holds: each file's bytes ("-> target" for a link, with
// its mode), each empty folder; `skip` is left out.
inline std::map<std::string, std::string> Tree(const fs::path& root, const fs::path& skip) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    if (!skip.empty() && p == skip) {
      it.disable_recursion_pending();
      continue;
    }
    std::string name = p.lexically_relative(root).string();
    if (it->is_symlink()) files[name] = "-> " + fs::read_symlink(p).string();
    else if (it->is_regular_file()) files[name] = Bytes(p);
    else if (it->is_directory() && fs::is_empty(p)) files[name + "/"] = "";
  }
  return files;
}

inline std::string WithoutCr(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

// The first lines where two texts part, for the failure message.
inline std::string Difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, r;
  for (int line = 1; std::getline(x, l) || std::getline(y, r); ++line) {
    if (!std::getline(y, r)) r = "<end>";
    if (l != r) return "line " + std::to_string(line) + ":\n  native:  " + l + "\n  windows: " + r;
    l.clear();
  }
  return "(they differ in bytes not lines: " + std::to_string(a.size()) + " against " + std::to_string(b.size()) +
         ")";
}

// The Windows run's differences from the native one, "" for none.
inline std::string Compare(const fs::path& native, const fs::path& mirror, const fs::path& skip,
                           const fs::path& mirrorSkip) {
  auto a = Tree(native, skip), b = Tree(mirror, mirrorSkip);
  std::string problems;
  for (const auto& [name, bytes] : a) {
    auto other = b.find(name);
    if (other == b.end()) {
      problems += "only the native run has " + name + "\n";
      continue;
    }
    std::string theirs = other->second;
    if (bytes.rfind("-> ", 0) == 0) theirs = ToNative(theirs, mirror, native);
    if (theirs == bytes) continue;
    if (bytes.find('\r') == std::string::npos && WithoutCr(theirs) == bytes) continue;
    problems += name + " differs, " + Difference(bytes, theirs) + "\n";
  }
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) problems += "only the Windows run has " + name + "\n";
  return problems;
}

// The mirror made again from the native folder: same files, modes and
// links (a link into the folder points into the mirror).
inline void Mirror(const State& s) {
  std::error_code ec;
  // The folder itself stays: a mirror that is gone marks its records as
  // left over (see CarryRecords), and twin programs run side by side.
  fs::create_directories(s.mirror, ec);
  for (const auto& e : fs::directory_iterator(s.mirror, ec)) fs::remove_all(e.path(), ec);
  Shell("cp -a " + Quoted(s.native.string() + "/.") + " " + Quoted(s.mirror.string()));
  for (auto it = fs::recursive_directory_iterator(s.mirror, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_symlink()) continue;
    std::string target = fs::read_symlink(it->path()).string();
    if (target.rfind(s.native.string() + "/", 0) != 0) continue;
    fs::path moved = s.mirror / fs::path(target).lexically_relative(s.native);
    fs::path link = it->path();
    fs::remove(link, ec);
    fs::create_symlink(moved, link, ec);
  }
}

inline std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

// The prefix's records made the native ones, paths translated; answers
// what the prefix then holds.
inline std::set<std::string> CarryRecords(State& s, const fs::path& data, const fs::path& repo) {
  fs::path prefix = PrefixRecords();
  if (prefix.empty()) return {};
  std::error_code ec;
  // The records this step may touch: those of the model's packages (one
  // an earlier program left among them) and those it carried before.
  std::string model = Bytes(repo);
  static const std::regex kGuid("GUID=\"(\\{[0-9A-Fa-f-]{36}\\})\"");
  for (std::sregex_iterator m(model.begin(), model.end(), kGuid), end; m != end; ++m)
    s.records.insert((*m)[1].str() + ".xml");
  // And those an earlier twin run left for a mirror that is gone.
  static const std::regex kMirror("Z:(\\\\[^<\"]*?\\.windows)\\\\");
  for (const auto& name : Names(prefix)) {
    std::string text = Bytes(prefix / name);
    std::smatch m;
    if (!std::regex_search(text, m, kMirror)) continue;
    std::string folder = m[1].str();
    for (char& c : folder)
      if (c == '\\') c = '/';
    if (!fs::exists(folder)) s.records.insert(name);
  }
  for (const auto& name : s.records) fs::remove(prefix / name, ec);
  s.records.clear();
  if (!data.empty())
    for (const auto& name : Names(NativeRecords(data))) {
      PutBytes(prefix / name, ToWindows(Bytes(NativeRecords(data) / name), s.native, s.mirror));
      s.records.insert(name);
    }
  return Names(prefix);
}

// The records the Windows run left against the native ones; `before` is
// what the prefix held before the step (other tests' records among them).
inline std::string CompareRecords(State& s, const fs::path& data, const std::set<std::string>& before) {
  fs::path prefix = PrefixRecords();
  if (prefix.empty()) return {};
  std::set<std::string> native = data.empty() ? std::set<std::string>() : Names(NativeRecords(data));
  // Other tests' records come and go beside ours; a new one is ours when
  // it names the mirror.
  std::set<std::string> windows;
  for (const auto& name : Names(prefix))
    if (s.records.count(name) || (!before.count(name) && Bytes(prefix / name).find(WinPath(s.mirror) + "\\") !=
                                                              std::string::npos))
      windows.insert(name);
  std::string problems;
  for (const auto& name : windows)
    if (!native.count(name)) problems += "only the Windows run keeps the record " + name + "\n";
  for (const auto& name : native) {
    if (!windows.count(name)) {
      problems += "only the native run keeps the record " + name + "\n";
      continue;
    }
    std::string theirs = ToNative(Bytes(prefix / name), s.mirror, s.native);
    std::string ours = Bytes(NativeRecords(data) / name);
    if (theirs != ours) problems += "the record " + name + " differs, " + Difference(ours, theirs) + "\n";
  }
  s.records.insert(windows.begin(), windows.end());
  return problems;
}

// The Windows program's words for the native `words`: no --data, paths
// below the work folder in the mirror.
inline std::vector<std::string> WindowsWords(const State& s, const std::vector<std::string>& words, fs::path* data,
                                             fs::path* repo = nullptr) {
  static const std::set<std::string> kPaths = {"--repo", "--solution", "--scenario"};
  std::vector<std::string> out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--data" && i + 1 < words.size()) {
      *data = words[++i];
      continue;
    }
    if (repo && i > 0 && words[i - 1] == "--repo") *repo = words[i];
    bool path = i > 0 && kPaths.count(words[i - 1]) && !words[i].empty() && words[i].front() == '/';
    std::string w = ToWindows(words[i], s.native, s.mirror);
    out.push_back(path && w == words[i] ? WinPath(w) : w);
  }
  return out;
}

// The step once more through halyard-host.exe, and what differs.
inline void RunWindows(const fs::path& cwd, const std::string& arguments, int nativeStatus,
                       const std::string& nativeOutput, const fs::path& data, const std::set<std::string>& before) {
  State& s = Twin();
  fs::path ignored;
  std::vector<std::string> words = WindowsWords(s, Words(arguments), &ignored);
  fs::path at = s.mirror;
  std::string rel = cwd.lexically_relative(s.native).string();
  if (!rel.empty() && rel.rfind("..", 0) != 0) at = s.mirror / rel;
  std::string command = "cd " + Quoted(at.string()) + " && timeout 300 " + Quoted(s.wine) + " " + Quoted(s.host);
  for (const auto& w : words) command += " " + Quoted(w);
  // Into a file, not a pipe: Wine's services, when this step starts them,
  // inherit the output and would hold a pipe open after the step.
  fs::path log = s.mirror.string() + ".log";
  Output windows = Shell(command + " >" + Quoted(log.string()) + " 2>&1");
  windows.text = Bytes(log);
  std::error_code ec;
  fs::remove(log, ec);
  std::string problems;
  if (windows.status != nativeStatus)
    problems += "exit status " + std::to_string(windows.status) + ", native " + std::to_string(nativeStatus) + "\n";
  fs::path skip, mirrorSkip;
  if (!data.empty() && data.lexically_relative(s.native).string().rfind("..", 0) != 0)
    skip = data, mirrorSkip = s.mirror / data.lexically_relative(s.native);
  problems += Compare(s.native, s.mirror, skip, mirrorSkip);
  problems += CompareRecords(s, data, before);
  if (!problems.empty())
    ADD_FAILURE() << "halyard-host.exe " << arguments << "\ndiffers from the native run:\n"
                  << problems << "--- native output:\n" << nativeOutput << "--- windows output:\n" << windows.text;
}

// Begins a step: true when it is to run through both programs, with the
// mirror and the records set up.
inline bool BeginStep(const fs::path& cwd, const std::string& arguments, fs::path* data,
                      std::set<std::string>* before) {
  State& s = Twin();
  if (!s.enabled || s.native.empty() || s.test != CurrentTest() || !s.off.empty()) return false;
  std::vector<std::string> words = Words(arguments);
  if (NativeOnly(words)) return false;
  fs::path repo;
  WindowsWords(s, words, data, &repo);
  // A halyard.json beside the solution or where the command runs gives the
  // native program defaults and checks that halyard-host.exe has not.
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i - 1] == "--solution" && fs::exists(fs::path(words[i]).parent_path() / "halyard.json")) return false;
  if (fs::exists(cwd / "halyard.json")) return false;
  Mirror(s);
  *before = CarryRecords(s, *data, repo);
  CarryJournal(s, *data);
  return true;
}

// Cleans up after the test program: the mirror and the records it put in
// the prefix.
struct Cleanup {
  ~Cleanup() {
    State& s = Twin();
    std::error_code ec;
    if (!s.mirror.empty()) fs::remove_all(s.mirror, ec);
    fs::path prefix = PrefixRecords();
    if (!prefix.empty())
      for (const auto& name : s.records) fs::remove(prefix / name, ec);
  }
};

}  // namespace halyard::e2e::twin

namespace halyard::e2e {

// TwinFolder: the test's work folder; a twin run mirrors it for the
// Windows program (does nothing unless twin runs are on).
inline void TwinFolder(const std::filesystem::path& root) {
  twin::State& s = twin::Twin();
  // Made after the state, so it ends before it.
  static twin::Cleanup cleanup;
  if (!s.enabled) return;
  std::error_code ec;
  if (!s.mirror.empty()) std::filesystem::remove_all(s.mirror, ec);
  s.native = root.lexically_normal();
  s.mirror = s.native.string() + ".windows";
  s.test = twin::CurrentTest();
  s.off.clear();
}

// TwinOff: the rest of this test runs natively only, for `reason` (what
// only halyard-host offers); twin runs print it.
inline void TwinOff(const std::string& reason) {
  twin::State& s = twin::Twin();
  if (!s.enabled || !s.off.empty()) return;
  s.off = reason;
  std::printf("[twin] %s: native only from here: %s\n", twin::CurrentTest().c_str(), reason.c_str());
}

}  // namespace halyard::e2e
