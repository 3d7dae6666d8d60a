// Every halyard-host command the READMEs show runs as written: on a copy of
// examples/, with /tmp/appdata standing for a folder of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/TempFolder.h"
#include "tests/e2e/HostRun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "out/native/tools/halyard-host";

// The commands of a README's code blocks, continuation lines joined.
std::vector<std::string> CommandsOf(const std::string& text) {
  std::vector<std::string> commands;
  std::istringstream lines(text);
  std::string line, pending;
  while (std::getline(lines, line)) {
    std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (pending.empty() && trimmed.rfind(kProgram, 0) != 0) continue;
    auto comment = trimmed.find(" #");
    if (comment != std::string::npos) trimmed.resize(comment);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    bool continues = !trimmed.empty() && trimmed.back() == '\\';
    if (continues) trimmed.pop_back();
    pending += trimmed + " ";
    if (!continues) {
      commands.push_back(pending);
      pending.clear();
    }
  }
  return commands;
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

TEST(Readmes, EveryCommandShownRunsAsWritten) {
  platform::testing::TempFolder temp("halyard-readme");  // removed however the test ends
  fs::path root = temp.Path();
  fs::copy(fs::path(HALYARD_SOURCE) / "examples", root / "examples", fs::copy_options::recursive);
  int ran = 0;
  for (const char* readme : {"README.md", "tools/README.md"}) {
    for (const auto& command : CommandsOf(halyard::e2e::ReadBytes(fs::path(HALYARD_SOURCE) / readme))) {
      SCOPED_TRACE(std::string(readme) + ": " + command);
      std::string arguments = Replaced(command.substr(std::string(kProgram).size()), "/tmp/appdata",
                                       (root / "appdata").string());
      halyard::e2e::HostRun run = halyard::e2e::RunHostIn(root, arguments);
      // A check may find drift (1); nothing shown may fail to run (2).
      EXPECT_TRUE(run.status == 0 || (run.status == 1 && command.find(" check ") != std::string::npos))
          << run.status << "\n" << run.output;
      ++ran;
    }
  }
  EXPECT_GE(ran, 4);
}

}  // namespace
