// End-to-end tests: halyard-host run as a process on copies of the
// examples, as a user runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct HostRun {
  int status = -1;
  std::string output;
};

HostRun RunHost(const std::string& arguments) {
  std::string command = std::string(HALYARD_HOST) + " " + arguments + " 2>&1 </dev/null";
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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadText(e.path());
  return files;
}

// A fresh copy of the Shop example and a data folder of its own.
class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("halyard-e2e-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy(fs::path(HALYARD_EXAMPLES) / "Shop2005", root_ / "Shop2005", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Common() const {
    return "--repo " + (root_ / "Shop2005/Shop.repository.xml").string() + " --solution " +
           (root_ / "Shop2005/Shop.sln").string() + " --package Shop --data " + (root_ / "appdata").string();
  }
  HostRun Link() { return RunHost("link " + Common() + " --project Shop"); }

  fs::path root_;
};

TEST_F(HostProgram, DemoWritesTheExportedClassAndUpdatesTheModel) {
  HostRun demo = RunHost("demo --keep --examples " + std::string(HALYARD_EXAMPLES));
  ASSERT_EQ(demo.status, 0) << demo.output;
  auto at = demo.output.find("The copy stays in ");
  ASSERT_NE(at, std::string::npos) << demo.output;
  fs::path copy = demo.output.substr(at + 18, demo.output.find('\n', at) - at - 18);
  fs::path shop = copy / "examples/Shop2005";
  EXPECT_TRUE(fs::exists(shop / "Shop/Discount.cs"));
  EXPECT_NE(ReadText(shop / "Shop/Discount.cs").find("class Discount"), std::string::npos);
  EXPECT_NE(ReadText(shop / "Shop/Shop.csproj").find("Discount.cs"), std::string::npos);
  EXPECT_NE(ReadText(shop / "Shop.repository.xml").find("PaymentService"), std::string::npos);
  EXPECT_NE(demo.output.find("Broken.cs"), std::string::npos) << "the build lists the syntax error";
  fs::remove_all(copy);
}

TEST_F(HostProgram, CheckTellsDriftFromAgreement) {
  ASSERT_EQ(Link().status, 0);
  HostRun drifted = RunHost("check " + Common());
  EXPECT_EQ(drifted.status, 1) << drifted.output;
  EXPECT_NE(drifted.output.find("only in the model: Shop::Discount"), std::string::npos) << drifted.output;
  EXPECT_NE(drifted.output.find("only in the code:  Shop::PaymentService"), std::string::npos) << drifted.output;

  HostRun json = RunHost("check --json " + Common());
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.output.find("\"inSync\": false"), std::string::npos) << json.output;

  HostRun merged = RunHost("merge " + Common() + " --synch reverse --export all --import all --yes");
  ASSERT_EQ(merged.status, 0) << merged.output;
  HostRun again = RunHost("check " + Common());
  EXPECT_EQ(again.status, 0) << again.output;
  // What the merge wrote compiles: the build finds only the errors that
  // were there before.
  HostRun build = RunHost("build " + Common());
  EXPECT_EQ(build.status, 1) << build.output;
  EXPECT_NE(build.output.find("Broken.cs"), std::string::npos) << build.output;
  for (const char* written : {"Discount.cs", "OrderStatus.cs"})
    EXPECT_EQ(build.output.find(std::string("| ") + written), std::string::npos) << written << "\n" << build.output;
}

TEST_F(HostProgram, CancelledMergeChangesNothing) {
  ASSERT_EQ(Link().status, 0);
  auto before = Snapshot(root_);
  std::ofstream(root_ / "cancel.txt") << "dialog frmMergeProject\n  check lstExport all\n  press cmdCancel\nend\n";
  HostRun run = RunHost("merge " + Common() + " --scenario " + (root_ / "cancel.txt").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("cancelled"), std::string::npos) << run.output;
  auto after = Snapshot(root_);
  after.erase("cancel.txt");
  EXPECT_EQ(before, after);
}

TEST_F(HostProgram, CommandsOnAnUnlinkedPackageSaySo) {
  for (const char* command : {"check", "build", "generate"}) {
    SCOPED_TRACE(command);
    HostRun run = RunHost(std::string(command) + " " + Common());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("package Shop is not linked here"), std::string::npos) << run.output;
  }
  HostRun build = (Link(), RunHost("build --quiet " + Common()));
  EXPECT_EQ(build.status, 1) << "Broken.cs does not compile: " << build.output;
}

TEST(HostProgramArguments, BadArgumentsFailWithAReason) {
  struct Row {
    std::string arguments;
    std::string says;
  } rows[] = {
      {"frobnicate", "unknown command"},
      {"check --solution x.sln --package P", "--repo is required"},
      {"packages --repo /nonexistent/repo.xml", "cannot load repository"},
      {"link --repo", "needs a value"},
      {"check --repo r.xml --frobnicate x", "unknown option --frobnicate"},
      {"packages --repo r.xml extra", "unexpected argument 'extra'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments);
    HostRun run = RunHost(row.arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
  }
  HostRun help = RunHost("merge --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: halyard-host merge"), std::string::npos);
}

}  // namespace
