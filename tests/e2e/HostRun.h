// HostRun: halyard-host run as a process, as a user runs it, and the files
// it leaves, for the end-to-end tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/TwinRun.h"

namespace halyard::e2e {

namespace fs = std::filesystem;

struct HostRun {
  int status = -1;  // the exit status; 128+n when signal n ended it
  std::string output;
};

// Runs halyard-host with `arguments` in folder `cwd` (the test's own);
// `prefix` goes before the program on the shell's command line (variables
// of its environment, a wrapper such as `timeout`). In a twin run,
// halyard-host.exe too (see TwinRun.h), unless a prefix sets the native
// program's run up.
inline HostRun RunHostIn(const fs::path& cwd, const std::string& arguments, const std::string& prefix = "") {
  fs::path data;
  std::set<std::string> records;
  bool twin = prefix.empty() && twin::BeginStep(cwd, arguments, &data, &records);
  auto out = twin::Shell("cd '" + cwd.string() + "' && " + prefix + (prefix.empty() ? "" : " ") +
                         std::string(HALYARD_HOST) + " " + arguments);
  HostRun run{out.status, out.text};
  if (twin) twin::RunWindows(cwd, arguments, run.status, run.output, data, records);
  return run;
}

// Runs halyard-host with `arguments` in the test's working folder.
inline HostRun RunHost(const std::string& arguments) { return RunHostIn(fs::current_path(), arguments); }

inline std::string ReadBytes(const fs::path& path) { return twin::Bytes(path); }
inline void WriteBytes(const fs::path& path, const std::string& bytes) { twin::PutBytes(path, bytes); }

// Every file below `root` (links not followed) with its bytes.
inline std::map<std::string, std::string> SnapshotOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() || e.is_symlink())
      files[e.path().lexically_relative(root).string()] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string()
                                                                          : ReadBytes(e.path());
  return files;
}

}  // namespace halyard::e2e
