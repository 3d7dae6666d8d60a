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

namespace halyard::e2e {

namespace fs = std::filesystem;

struct HostRun {
  int status = -1;  // the exit status; 128+n when signal n ended it
  std::string output;
};

// Runs halyard-host with `arguments` in folder `cwd` (the test's own);
// `prefix` goes before the program on the shell's command line (variables
// of its environment, a wrapper such as `timeout`).
inline HostRun RunHostIn(const fs::path& cwd, const std::string& arguments, const std::string& prefix = "") {
  std::string command = "cd '" + cwd.string() + "' && " + prefix + (prefix.empty() ? "" : " ") +
                        std::string(HALYARD_HOST) + " " + arguments + " 2>&1 </dev/null";
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return run;
}

// Runs halyard-host with `arguments` in the test's working folder.
inline HostRun RunHost(const std::string& arguments) { return RunHostIn(fs::current_path(), arguments); }

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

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
