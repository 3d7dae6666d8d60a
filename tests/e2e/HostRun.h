// HostRun: halyard-host run as a process, as a user runs it, for the
// end-to-end tests.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace e2e {

struct HostRun {
  int status = -1;
  std::string output;
};

// RunHost runs halyard-host with `arguments` (shell words), in `folder`
// when one is given; standard error goes with the output.
inline HostRun RunHost(const std::string& arguments, const std::filesystem::path& folder = {}) {
  std::string command = std::string(HALYARD_HOST) + " " + arguments + " 2>&1 </dev/null";
  if (!folder.empty()) command = "cd '" + folder.string() + "' && " + command;
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Snapshot: every file below `root` with its bytes.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).string()] = ReadText(e.path());
  return files;
}

}  // namespace e2e
