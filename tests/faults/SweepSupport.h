// SweepSupport: what the fault suite's tests share: snapshots of a work
// folder, halyard-host run as a process with test hooks in its environment,
// and the readings of its output.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/HostRun.h"

namespace sweep {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;

using halyard::e2e::ReadBytes;

// The add-in's settings (the last synchronise type the user chose) are the
// user's preference, saved when the choice is made; they are not part of
// what a run changes.
inline constexpr const char* kSettings = "appdata/halyard/settings.ini";

inline Snapshot Take(const fs::path& root) {
  Snapshot files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(e.path(), root).string();
    if (e.is_regular_file() && name != kSettings) files[name] = ReadBytes(e.path());
  }
  return files;
}

inline void Restore(const fs::path& root, const Snapshot& files) {
  fs::remove_all(root);
  for (const auto& [name, bytes] : files) {
    fs::path path = root / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
}

// The repository after a run, with the GUIDs the run made up for new
// objects (random by design) written as one mark, so two runs that made the
// same objects compare equal.
inline Snapshot WithoutMadeUpGuids(Snapshot files, const Snapshot& before) {
  static const std::regex kGuid(R"re(GUID="(\{[0-9A-Fa-f-]{36}\})")re");
  for (auto& [name, bytes] : files) {
    if (name.size() < 15 || name.compare(name.size() - 15, 15, ".repository.xml") != 0) continue;
    auto old = before.find(name);
    const std::string known = old == before.end() ? std::string() : old->second;
    std::string out;
    auto begin = std::sregex_iterator(bytes.begin(), bytes.end(), kGuid);
    size_t at = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      const auto& m = *it;
      out += bytes.substr(at, static_cast<size_t>(m.position(0)) - at);
      out += known.find(m.str(1)) == std::string::npos ? std::string("GUID=\"{made up}\"") : m.str(0);
      at = static_cast<size_t>(m.position(0) + m.length(0));
    }
    bytes = out + bytes.substr(at);
  }
  return files;
}

// What differs between two snapshots, for a failure's message.
inline std::string Difference(const Snapshot& want, const Snapshot& got) {
  std::string out;
  for (const auto& [name, bytes] : got) {
    auto it = want.find(name);
    if (it == want.end()) out += " +" + name;
    else if (it->second != bytes) out += " ~" + name;
  }
  for (const auto& [name, bytes] : want)
    if (!got.count(name)) out += " -" + name;
  return out;
}

struct Run : halyard::e2e::HostRun {  // status 124 when it hung
  int64_t calls = -1;
};

inline Run RunHost(const fs::path& work, const std::string& arguments, const std::string& environment) {
  const fs::path callsFile = work.parent_path() / (work.filename().string() + ".calls");
  fs::remove(callsFile);
  Run run;
  static_cast<halyard::e2e::HostRun&>(run) = halyard::e2e::RunHostIn(
      work, arguments, "HALYARD_TEST_VS_CALLS='" + callsFile.string() + "' " + environment + " timeout -s KILL 60");
  std::ifstream calls(callsFile);
  calls >> run.calls;
  return run;
}

inline int Boxes(const std::string& output) {
  int boxes = 0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("** ", 0) == 0 && line.find(" box \"") != std::string::npos) ++boxes;
  return boxes;
}

// The lines that report a result: no dialog drawing, no message boxes, no
// progress.
inline std::string Report(const std::string& output) {
  std::string out;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    static const char* kNoise[] = {"**", "|", "+--", "->", "==", "   [", "Visual Studio 8.0 started", "Note:"};
    bool noise = line.empty();
    for (const char* prefix : kNoise) noise = noise || line.rfind(prefix, 0) == 0;
    if (!noise) out += line + "\n";
  }
  return out;
}


// The arguments every run gets after the flow's own.
inline constexpr const char* kCommon =
    " --repo Shop2005/Shop.repository.xml --solution Shop2005/Shop.sln --package Shop --data appdata --yes";

// A fresh copy of the Shop example in `work`, linked; returns its files.
inline Snapshot LinkedExample(const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(fs::path(HALYARD_EXAMPLES) / "Shop2005", work / "Shop2005", fs::copy_options::recursive);
  Run link = RunHost(work, std::string("link") + kCommon + " --project Shop", "");
  if (link.status != 0) throw std::runtime_error("the clean link failed: " + link.output);
  return Take(work);
}

}  // namespace sweep
