// End-to-end tests: halyard-host run as a process on copies of the
// examples, as a user runs it.
#include <gtest/gtest.h>

#include "standins/host/testing/NestedPackages.h"
#include "tests/e2e/HostRun.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using halyard::e2e::HostRun;
using halyard::e2e::RunHost;
using halyard::e2e::RunHostIn;

// A fresh copy of the Shop example and a data folder of its own.
class HostProgram : public ::testing::Test {
 protected:
  // The folder name carries the process id and the test's name, so test programs running side by
  // side do not share one. Clearing it first drops what an earlier process with the same id may
  // have left when it ended before TearDown.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("halyard-e2e-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The tests let the host change the solution, so they work on this copy and the examples
    // folder keeps its state. Without the recursive option the project folders below Shop2005
    // would be missing.
    fs::copy(fs::path(HALYARD_EXAMPLES) / "Shop2005", root_ / "Shop2005", fs::copy_options::recursive);
    halyard::e2e::TwinFolder(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The data folder lies below root_, so the link recorded by Link() is found by the later
  // commands of the same test and goes with TearDown. The next test starts unlinked.
  std::string Common() const {
    return "--repo " + (root_ / "Shop2005/Shop.repository.xml").string() + " --solution " +
           (root_ / "Shop2005/Shop.sln").string() + " --package Shop --data " + (root_ / "appdata").string();
  }
  // Hands the run back instead of asserting, so a test that depends on the link wraps the call in
  // ASSERT_EQ on its status.
  HostRun Link() { return RunHost("link " + Common() + " --project Shop"); }

  fs::path root_;
};

TEST_F(HostProgram, DemoWritesTheExportedClassAndUpdatesTheModel) {
  // The demo works on a copy it makes itself, not on the one in root_. With --keep that copy
  // outlives the run, so its files can be read here.
  HostRun demo = RunHost("demo --keep --examples " + std::string(HALYARD_EXAMPLES));
  ASSERT_EQ(demo.status, 0) << demo.output;
  auto at = demo.output.find("The copy stays in ");
  ASSERT_NE(at, std::string::npos) << demo.output;
  // The searched text is 18 characters long, so the path starts at at + 18 and runs up to the next
  // line feed. The length is that line feed's position minus at minus 18.
  fs::path copy = demo.output.substr(at + 18, demo.output.find('\n', at) - at - 18);
  fs::path shop = copy / "examples/Shop2005";
  EXPECT_TRUE(fs::exists(shop / "Shop/Discount.cs"));
  EXPECT_NE(halyard::e2e::ReadBytes(shop / "Shop/Discount.cs").find("class Discount"), std::string::npos);
  EXPECT_NE(halyard::e2e::ReadBytes(shop / "Shop/Shop.csproj").find("Discount.cs"), std::string::npos);
  EXPECT_NE(halyard::e2e::ReadBytes(shop / "Shop.repository.xml").find("PaymentService"), std::string::npos);
  EXPECT_NE(demo.output.find("Broken.cs"), std::string::npos) << "the build lists the syntax error";
  // The demo chose this folder, so TearDown is not relied on to clear it.
  fs::remove_all(copy);
}

TEST_F(HostProgram, CheckTellsDriftFromAgreement) {
  // Exit codes tell results apart: check gives 1 when model and code differ, while 2 stands for a
  // command that could not do its work, as with an unlinked package.
  ASSERT_EQ(Link().status, 0);
  HostRun drifted = RunHost("check " + Common());
  EXPECT_EQ(drifted.status, 1) << drifted.output;
  EXPECT_NE(drifted.output.find("Shop::Discount: class only in the model"), std::string::npos) << drifted.output;
  EXPECT_NE(drifted.output.find("Shop::PaymentService: class only in the code"), std::string::npos) << drifted.output;

  // As the compare control shows it: the class only in the model goes to
  // the code, the one only in the code is new to the model.
  HostRun tree = RunHost("check --tree " + Common());
  EXPECT_EQ(tree.status, 1) << tree.output;
  // The spaces belong to the expected text, so a change of the column widths fails here as much as
  // a wrong arrow does.
  EXPECT_NE(tree.output.find("  Discount                          |       class Discount       | -> |           [NEW]"),
            std::string::npos)
      << tree.output;
  EXPECT_NE(tree.output.find("  PaymentService                    |           [NEW]            | <- |    class PaymentService"),
            std::string::npos)
      << tree.output;
  HostRun rows = RunHost("check --format tree " + Common());
  // The tab before the line feed is part of the format: the row ends in an empty field.
  EXPECT_NE(rows.output.find("1\tDiscount\tclass Discount\t-1\t2\t0\t\n"), std::string::npos) << rows.output;

  HostRun json = RunHost("check --json " + Common());
  EXPECT_EQ(json.status, 1);
  // The JSON is searched as text, so the single blank after the colon matters too.
  EXPECT_NE(json.output.find("\"inSync\": false"), std::string::npos) << json.output;

  // The merge brings the types together; members stay for people to settle.
  HostRun merged = RunHost("merge " + Common() + " --synch reverse --export all --import all --yes");
  ASSERT_EQ(merged.status, 0) << merged.output;
  HostRun again = RunHost("check --json " + Common());
  // Only differences of types must be gone. Member differences may remain, which is why the exit
  // status of this run is not checked.
  EXPECT_EQ(again.output.find("\"level\": \"type\""), std::string::npos) << again.output;
  // What the merge wrote compiles: the build finds only the errors that
  // were there before.
  HostRun build = RunHost("build " + Common());
  // Broken.cs keeps the build at status 1 whatever the merge wrote, so the status proves nothing
  // about the new files. The loop below searches the error list for them instead, by a name
  // standing right after a bar and a blank.
  EXPECT_EQ(build.status, 1) << build.output;
  EXPECT_NE(build.output.find("Broken.cs"), std::string::npos) << build.output;
  for (const char* written : {"Discount.cs", "OrderStatus.cs"})
    EXPECT_EQ(build.output.find(std::string("| ") + written), std::string::npos) << written << "\n" << build.output;
}

TEST_F(HostProgram, CancelledMergeChangesNothing) {
  ASSERT_EQ(Link().status, 0);
  // Taken after Link, because linking itself writes files, and before the scenario file exists,
  // which is why cancel.txt is erased from the second snapshot before comparing.
  auto before = halyard::e2e::SnapshotOf(root_);
  // The scenario ticks every export before it presses cancel, so there is a selection to throw
  // away. The unnamed stream closes at the end of the statement, so the text is on disk before the
  // host starts.
  std::ofstream(root_ / "cancel.txt") << "dialog frmMergeProject\n  check lstExport all\n  press cmdCancel\nend\n";
  HostRun run = RunHost("merge " + Common() + " --scenario " + (root_ / "cancel.txt").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("cancelled"), std::string::npos) << run.output;
  auto after = halyard::e2e::SnapshotOf(root_);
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
  // The comma runs Link first and drops its result, then builds. The same command that gave 2
  // above now gets past the link check and gives 1 for the compile error.
  HostRun build = (Link(), RunHost("build --quiet " + Common()));
  EXPECT_EQ(build.status, 1) << "Broken.cs does not compile: " << build.output;
}

TEST_F(HostProgram, GenerateWritesTheClassAndViewOpensItsCode) {
  ASSERT_EQ(Link().status, 0);
  HostRun generated = RunHost("generate " + Common() + " --class Discount");
  ASSERT_EQ(generated.status, 0) << generated.output;
  EXPECT_NE(halyard::e2e::ReadBytes(root_ / "Shop2005/Shop/Discount.cs").find("class Discount"), std::string::npos);
  EXPECT_NE(halyard::e2e::ReadBytes(root_ / "Shop2005/Shop/Shop.csproj").find("Discount.cs"), std::string::npos);
  HostRun view = RunHost("view " + Common() + " --element Order");
  EXPECT_EQ(view.status, 0) << view.output;
  EXPECT_NE(view.output.find("Order.cs"), std::string::npos) << view.output;
  // What is left to merge after the generation: the class only the code has.
  HostRun merged = RunHost("merge " + Common() + " --synch both --export all --import all --yes");
  ASSERT_EQ(merged.status, 0) << merged.output;
  EXPECT_NE(halyard::e2e::ReadBytes(root_ / "Shop2005/Shop.repository.xml").find("PaymentService"), std::string::npos);
}

// A repository nested as deep as a file may nest it is listed; one level
// more is refused with the reason, not a crash.
TEST_F(HostProgram, ARepositoryAtTheDepthLimitIsListedAndOnePastIsRefused) {
  using standins::host::HostRepository;
  const fs::path atLimit = root_ / "deep.repository.xml", past = root_ / "deeper.repository.xml";
  halyard::e2e::WriteBytes(atLimit, standins::host::testing::NestedPackagesText(HostRepository::kMaxFileDepth));
  halyard::e2e::WriteBytes(past, standins::host::testing::NestedPackagesText(HostRepository::kMaxFileDepth + 1));
  const std::string data = " --data " + (root_ / "appdata").string();

  HostRun listed = RunHost("packages --repo " + atLimit.string() + data);
  // Failure messages are cut to 200 characters because the indent grows with each level, which
  // makes the whole listing about a million characters long.
  EXPECT_EQ(listed.status, 0) << listed.output.substr(0, 200);
  // Each level indents by two blanks. With the limit of 1024 named in the message below, the
  // innermost package is p1021 behind 2042 blanks, so a listing that stopped early would not
  // contain this text.
  const std::string innermost = std::string(2 * (HostRepository::kMaxFileDepth - 3), ' ') + "p" +
                                std::to_string(HostRepository::kMaxFileDepth - 3) + "  {";
  EXPECT_NE(listed.output.find(innermost), std::string::npos) << listed.output.substr(0, 200);

  HostRun refused = RunHost("packages --repo " + past.string() + data);
  EXPECT_EQ(refused.status, 2) << refused.output.substr(0, 200);
  EXPECT_NE(refused.output.find("elements are nested more than 1024 levels deep"), std::string::npos)
      << refused.output.substr(0, 200);
}

// Projects in solution folders inside solution folders are looked at down
// the folders, a folder's projects in their order: the warnings for those
// that cannot be loaded and the projects an unknown --project is told of
// come in that order.
TEST_F(HostProgram, ProjectsOfNestedSolutionFoldersAreListedDownTheFolders) {
  const fs::path sln = root_ / "Shop2005/Shop.sln";
  std::string text = halyard::e2e::ReadBytes(sln);
  // These two ids must be the ones the example's Shop.sln uses for its Libraries folder and
  // Shop.Data project; the replacements below search for them. The ids after them are made up for
  // the added entries.
  const std::string libraries = "{0B7E5D4C-3A29-4F18-A6E5-7C8D9E0F1A22}", data = "{C3D4E5F6-0718-4293-A4B5-C6D7E8F90A13}";
  const std::string inner = "{EEEEEEEE-0000-0000-0000-000000000001}", gone = "{EEEEEEEE-0000-0000-0000-000000000002}",
                    extra = "{EEEEEEEE-0000-0000-0000-000000000003}";
  const std::string csharp = "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = ";
  // No files are written for Gone and Extra, so each must bring a warning that it cannot be
  // loaded.
  const std::string added =
      "Project(\"{2150E333-8FDC-42A3-9474-1A3956D46DE8}\") = \"Inner\", \"Inner\", \"" + inner + "\"\r\nEndProject\r\n" +
      csharp + "\"Gone\", \"Libraries\\Gone\\Gone.csproj\", \"" + gone + "\"\r\nEndProject\r\n" + csharp +
      "\"Extra\", \"Libraries\\Extra\\Extra.csproj\", \"" + extra + "\"\r\nEndProject\r\n";
  // Libraries holds Inner (Shop.Data, Gone), then Extra.
  const std::string nesting = "\t\t" + inner + " = " + libraries + "\r\n\t\t" + extra + " = " + libraries + "\r\n\t\t" +
                              gone + " = " + inner + "\r\n";
  // Changes the first match only. A failed ASSERT_NE leaves just the lambda, so the test records
  // the failure and goes on.
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // The line feed in front picks the line that starts with Global, as the GlobalSection lines are
  // indented by a tab.
  replace("\nGlobal", "\n" + added + "Global");
  replace(data + " = " + libraries, data + " = " + inner);
  replace("GlobalSection(NestedProjects) = preSolution\r\n", "GlobalSection(NestedProjects) = preSolution\r\n" + nesting);
  halyard::e2e::WriteBytes(sln, text);

  // An unknown project name makes the host list the projects it knows, which shows their order.
  HostRun run = RunHost("link " + Common() + " --project Nope");
  EXPECT_EQ(run.status, 2) << run.output;
  // npos is the largest value, so a missing second warning would still pass the order check; both
  // are therefore tested for presence first.
  const size_t first = run.output.find("warning: project Gone"), second = run.output.find("warning: project Extra");
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_NE(second, std::string::npos) << run.output;
  EXPECT_LT(first, second) << run.output;
  EXPECT_NE(run.output.find("has no such project (its projects: Shop, Shop.Data, Gone, Extra)"), std::string::npos)
      << run.output;
}

TEST(HostProgramArguments, BadArgumentsFailWithAReason) {
  // The r.xml and x.sln named here are not created by the test. Rows that use them expect a
  // complaint about the arguments, so arguments must be judged before files are opened.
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
      // Records would land in the current folder, where a check run from
      // elsewhere finds no link.
      {"packages --repo r.xml --data " + std::string(HALYARD_EXAMPLES) + "/README.md", "names a file, not a folder"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments);
    HostRun run = RunHost(row.arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
  }
  // Help needs no repository or solution and counts as success.
  HostRun help = RunHost("merge --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: halyard-host merge"), std::string::npos);
}

}  // namespace
