// End-to-end tests of `check` as a drift gate, on copies of the Depot
// fixture: a Visual Studio 2005 solution and two models of it, one kept in
// step with the code and one that drifted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/e2e/HostRun.h"

namespace fs = std::filesystem;

namespace {

using halyard::e2e::HostRun;
using halyard::e2e::RunHost;
using halyard::e2e::RunHostIn;

// Gives each test a folder of its own, holding clones of the fixture and the data folders passed
// as --data. A test clones, may alter the clone, links, and only then runs the command it is
// about, because check on a package that is not linked exits 2. The statuses expected of check are
// 0 when model and code agree, 1 when they differ, and 2 when the input is refused or the answer
// cannot be given.
class CheckGate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart, and the test name keeps
    // the tests of one process apart. The name can be read here because SetUp already runs as part
    // of the current test.
    root_ = fs::temp_directory_path() / ("halyard-check-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached TearDown, and process ids come round again, so leftovers
    // under the same name are cleared first. Otherwise Clone would copy onto existing files, which
    // fs::copy refuses by throwing.
    fs::remove_all(root_);
    fs::create_directories(root_);
    halyard::e2e::TwinFolder(root_);
  }
  // gtest calls this after a failed ASSERT as well, so a test that stops halfway still removes its
  // clones and data.
  void TearDown() override { fs::remove_all(root_); }

  // A clone of the fixture below `at`; returns its solution folder.
  fs::path Clone(const fs::path& at) {
    // The copy below creates only the last folder of its target, so the parents of a nested `at`
    // such as "ci/checkout/deeper" have to exist beforehand.
    fs::create_directories(root_ / at);
    // No overwrite option is given, so cloning twice to the same `at` throws. Tests that loop over
    // cases therefore use a different `at` for each one.
    fs::copy(fs::path(HALYARD_FIXTURES) / "Depot2005", root_ / at / "Depot2005", fs::copy_options::recursive);
    return root_ / at / "Depot2005";
  }
  // `model` is the file name up to ".repository.xml": "Depot.drifted" selects
  // Depot.drifted.repository.xml. Solution and package are the same for both models. The result
  // holds only flags, so a test can put any command and further flags before or after it.
  static std::string Args(const fs::path& clone, const std::string& model, const fs::path& data) {
    return "--repo " + (clone / (model + ".repository.xml")).string() + " --solution " + (clone / "Depot.sln").string() +
           " --package Depot --data " + data.string();
  }
  // Hands back the run instead of asserting on it, because a gtest ASSERT returns from the
  // enclosing function without a value and so cannot stand in one that returns a HostRun. Callers
  // assert status 0 themselves, which ends the test there.
  static HostRun Link(const std::string& args) { return RunHost("link " + args + " --project Depot"); }

  fs::path root_;
};

TEST_F(CheckGate, AModelEqualToTheCodeIsInSyncRightAfterLink) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  // Taken after link, so that anything link stores in the clone is not held against check in the
  // comparison at the end.
  auto before = halyard::e2e::SnapshotOf(clone);
  HostRun text = RunHost("check " + args);
  EXPECT_EQ(text.status, 0) << text.output;
  EXPECT_NE(text.output.find("Package Depot and project Depot (Depot.sln) agree."), std::string::npos) << text.output;
  HostRun json = RunHost("check --json " + args);
  // Fatal, unlike the status check of the text run, because the next step parses the output and
  // has no use for an error message.
  ASSERT_EQ(json.status, 0) << json.output;
  auto parsed = nlohmann::json::parse(json.output);
  EXPECT_TRUE(parsed["inSync"].get<bool>());
  EXPECT_TRUE(parsed["differences"].empty());
  EXPECT_EQ(halyard::e2e::SnapshotOf(clone), before) << "check writes nothing";
}

TEST_F(CheckGate, PlantedDifferencesAreEachReportedOnceWithBothValues) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot.drifted", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  struct Row {
    std::string path, what;
    // A null marks the side that lacks the element, which the text output words as "none". An
    // element present on both sides has two values, as with MaxItems: 1000 in the model and 500 in
    // the code.
    nlohmann::json model, code;
    std::string line;  // as the text output gives it
  } rows[] = {
      {"Acme::Inventory::Supplier", "onlyInModel", "class Supplier", nullptr,
       "Acme::Inventory::Supplier: class only in the model (model: class Supplier; code: none)"},
      {"Acme::Inventory::Shelf", "onlyInCode", nullptr, "class Shelf",
       "Acme::Inventory::Shelf: class only in the code (model: none; code: class Shelf) at Depot/Shelf.cs:6"},
      {"Acme::Inventory::Product::ApplyDiscount", "onlyInModel", "void ApplyDiscount(decimal)", nullptr,
       "Acme::Inventory::Product::ApplyDiscount: method only in the model (model: void ApplyDiscount(decimal); "
       "code: none) at Depot/Product.cs:8"},
      {"Acme::Inventory::StockLevel::Scarce", "renamed", "Scarce", "Low",
       "Acme::Inventory::StockLevel::Scarce: constant renamed (model: Scarce; code: Low) at Depot/StockLevel.cs:7"},
      {"Acme::Inventory::Limits::MaxItems", "differs", "1000", "500",
       "Acme::Inventory::Limits::MaxItems: field value differs (model: 1000; code: 500) at Depot/Limits.cs:5"},
  };
  HostRun text = RunHost("check " + args);
  EXPECT_EQ(text.status, 1) << text.output;
  HostRun json = RunHost("check --json " + args);
  EXPECT_EQ(json.status, 1) << json.output;
  auto parsed = nlohmann::json::parse(json.output);
  EXPECT_FALSE(parsed["inSync"].get<bool>());
  // The loop below proves that each planted row is reported, and this count proves that nothing
  // else is. Both are needed: an extra difference would pass the loop unnoticed.
  EXPECT_EQ(parsed["differences"].size(), std::size(rows)) << json.output;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    // The colon ends the path, but it also matches the first half of "::", so a row for a type
    // would match lines about its members too. The rows therefore must not hold both a type and
    // one of its members, or the search for a second report would fail.
    size_t at = text.output.find(row.path + ":");
    ASSERT_NE(at, std::string::npos) << text.output;
    EXPECT_EQ(text.output.find(row.path + ":", at + 1), std::string::npos) << "reported twice: " << text.output;
    // The two leading spaces and the newline pin the whole line, including its end. The Supplier
    // row thus also shows that an element without code gets no " at file:line" after it.
    EXPECT_NE(text.output.find("  " + row.line + "\n"), std::string::npos) << text.output;
    int found = 0;
    for (const auto& d : parsed["differences"]) {
      // The differences are matched by path and not by position, so the order of the rows above
      // need not be the order of the report.
      if (d["path"] != row.path) continue;
      ++found;
      EXPECT_EQ(d["what"], row.what);
      EXPECT_EQ(d["model"], row.model);
      EXPECT_EQ(d["code"], row.code);
    }
    EXPECT_EQ(found, 1);
  }
}

TEST_F(CheckGate, TwoClonesAtDifferentPathsAgree) {
  fs::path one = Clone("alice");
  fs::path two = Clone("ci/checkout/deeper");
  // The two clones use separate data folders, so the second knows nothing of the first except what
  // the copied model file carries.
  ASSERT_EQ(Link(Args(one, "Depot.drifted", root_ / "alice-data")).status, 0);
  // The linked model is committed; the second clone gets it as it is.
  fs::copy_file(one / "Depot.drifted.repository.xml", two / "Depot.drifted.repository.xml",
                fs::copy_options::overwrite_existing);
  // This link meets a model that the first clone has already linked. It must succeed and leave the
  // file byte for byte the same, which could not hold if a path of either clone were written into
  // it.
  ASSERT_EQ(Link(Args(two, "Depot.drifted", root_ / "ci-data")).status, 0);
  EXPECT_EQ(halyard::e2e::ReadBytes(one / "Depot.drifted.repository.xml"), halyard::e2e::ReadBytes(two / "Depot.drifted.repository.xml"))
      << "paths are stored relative to the solution's folder";
  // Equal files alone could also mean that neither stores a path, so one stored path is looked
  // for, written with a backslash as Visual Studio writes it.
  EXPECT_NE(halyard::e2e::ReadBytes(one / "Depot.drifted.repository.xml").find("CodeFile=\"Depot\\Product.cs\""), std::string::npos);
  // The empty string stands for the default text output. The trailing spaces separate each flag
  // from the arguments joined on after it.
  for (const char* format : {"", "--json ", "--format github "}) {
    SCOPED_TRACE(format);
    // Each check runs inside its own clone and is given absolute paths that differ from the
    // other's. Equal output then means that no part of those paths reaches the report.
    HostRun a = RunHostIn(one, "check " + std::string(format) + Args(one, "Depot.drifted", root_ / "alice-data"));
    HostRun b = RunHostIn(two, "check " + std::string(format) + Args(two, "Depot.drifted", root_ / "ci-data"));
    EXPECT_EQ(a.status, 1) << a.output;
    EXPECT_EQ(b.status, 1) << b.output;
    EXPECT_EQ(a.output, b.output);
  }
}

TEST_F(CheckGate, GithubFormatAnnotatesFileAndLine) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot.drifted", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  // Run from the solution folder, where the reported path Depot/Product.cs leads to the file.
  // GitHub turns lines of the form "::error file=...,line=...::message" into annotations on that
  // file and line.
  HostRun run = RunHostIn(clone, "check --format github " + args);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("::error file=Depot/Product.cs,line=8,title=Model drift::Acme::Inventory::Product::"
                            "ApplyDiscount: method only in the model"),
            std::string::npos)
      << run.output;
  // Supplier exists only in the model, so there is no file or line to point at and the annotation
  // carries the title alone.
  EXPECT_NE(run.output.find("::error title=Model drift::Acme::Inventory::Supplier: class only in the model"),
            std::string::npos)
      << run.output;
}

// A halyard.json beside the solution makes the CI step `halyard-host check`.
TEST_F(CheckGate, HalyardJsonGivesTheDefaults) {
  // The four values in halyard.json replace the flags that Args would give. They are relative, and
  // the commands run in the clone, so the data folder must turn up there as .halyard, which the
  // last line looks for.
  fs::path clone = Clone("work");
  std::ofstream(clone / "halyard.json")
      << R"({"repo": "Depot.drifted.repository.xml", "solution": "Depot.sln", "package": "Depot", "data": ".halyard"})";
  // The project is still named by flag, because the halyard.json written above has no entry for
  // it.
  HostRun link = RunHostIn(clone, "link --project Depot");
  ASSERT_EQ(link.status, 0) << link.output;
  HostRun check = RunHostIn(clone, "check");
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_NE(check.output.find("Acme::Inventory::Supplier: class only in the model"), std::string::npos) << check.output;
  EXPECT_TRUE(fs::exists(clone / ".halyard"));
}

TEST_F(CheckGate, BadInputExitsTwoWithTheReasonAndWritesNothing) {
  struct Row {
    // An empty `from` selects the halyard.json cases, where `to` becomes the whole file. Otherwise
    // the first occurrence of `from` in the drifted model is replaced by `to`.
    std::string name, from, to;  // a change to the model, or to halyard.json when `name` says so
    std::string says;
  } rows[] = {
      {"a code file above the solution", "CodeFile=\"Depot\\Product.cs\"", "CodeFile=\"..\\..\\Product.cs\"",
       "lies outside the solution folder"},
      {"an absolute code file elsewhere", "CodeFile=\"Depot\\Product.cs\"", "CodeFile=\"/etc/Product.cs\"",
       "lies outside the solution folder"},
      {"a sub-package named like a dotted namespace", "<Package Name=\"Acme\">", "<Package Name=\"Acme.Tools\">",
       "cannot hold '.'"},
      {"halyard.json that is not JSON", "", "{repo: Depot.repository.xml", "is not JSON"},
      {"halyard.json naming a missing model", "", R"({"repo": "Nope.repository.xml"})", "which does not exist"},
      {"halyard.json with an unknown key", "", R"({"solutoin": "Depot.sln"})", "unknown key \"solutoin\""},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string folder = "case" + std::to_string(++n);
    fs::path clone = Clone(folder);
    fs::path model = clone / "Depot.drifted.repository.xml";
    if (row.from.empty()) {
      std::ofstream(clone / "halyard.json") << row.to;
    } else {
      std::string text = halyard::e2e::ReadBytes(model);
      // Without this a change in the fixture's wording would leave the model as it was, and the
      // case would no longer test the bad input it is named after.
      ASSERT_NE(text.find(row.from), std::string::npos);
      text.replace(text.find(row.from), row.from.size(), row.to);
      std::ofstream(model, std::ios::binary) << text;
    }
    // Taken once the bad input is in place, so it is the state that both commands must leave
    // behind.
    auto before = halyard::e2e::SnapshotOf(clone);
    // The data folder lies beside the clone and not in it, so whatever a command keeps there does
    // not count in the comparison of snapshots.
    std::string args = Args(clone, "Depot.drifted", root_ / folder / "data");
    for (const std::string command : {"link", "check"}) {
      // The flags are complete even in the halyard.json cases, so a bad halyard.json is refused
      // although --repo and --solution are given on the command line too.
      HostRun run = RunHost(command + " " + args + (command == "link" ? " --project Depot" : ""));
      EXPECT_EQ(run.status, 2) << run.output;
      // The status does not tell the cases apart: after a refused link, check would exit 2 merely
      // because the package is not linked. Only the reason in the output shows that the bad input
      // itself was noticed.
      EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
    }
    EXPECT_EQ(halyard::e2e::SnapshotOf(clone), before);
  }
}

}  // namespace

namespace {

// A merge flag names a row by its whole name or by the type's own name; a
// piece of a name is refused rather than taken for the first row holding it.
TEST_F(CheckGate, MergeFlagsNameWholeRowsOnly) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot.drifted", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  auto before = halyard::e2e::SnapshotOf(clone);
  // A beginning, a middle and an end of Acme::Inventory::Supplier: each occurs in that row's name,
  // yet none is the whole name or the type's own name, Supplier.
  for (const char* piece : {"Supp", "Inventory", "plier"}) {
    SCOPED_TRACE(piece);
    HostRun merge = RunHost("merge --quiet " + args + " --export " + piece);
    EXPECT_EQ(merge.status, 2) << merge.output;
    EXPECT_NE(merge.output.find("no row \"" + std::string(piece) + "\" in lstExport"), std::string::npos)
        << merge.output;
  }
  EXPECT_EQ(halyard::e2e::SnapshotOf(clone), before);
  for (const char* name : {"Supplier", "Acme::Inventory::Supplier"}) {
    SCOPED_TRACE(name);
    // A dry run, so that both spellings are tried on the same unmerged model and the one snapshot
    // taken after link still serves for the last comparison.
    HostRun merge = RunHost("merge --quiet --dry-run " + args + " --export " + name);
    EXPECT_EQ(merge.status, 0) << merge.output;
    EXPECT_NE(merge.output.find("Supplier"), std::string::npos) << merge.output;
    EXPECT_EQ(merge.output.find(" saved."), std::string::npos) << "a dry run claims it saved\n" << merge.output;
  }
  EXPECT_EQ(halyard::e2e::SnapshotOf(clone), before);
}

// The command line speaks of the flags the user gave.
TEST_F(CheckGate, LinkUnlinkAndPackagesSpeakOfTheUsersFlags) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot", root_ / "data");
  std::string packages = "packages --repo " + (clone / "Depot.repository.xml").string() + " --data " +
                         (root_ / "data").string();
  // Tried before any link exists, so the refusal concerns the project name alone. The message has
  // to repeat the flag as typed and list the projects that could be named instead.
  HostRun nope = RunHost("link --quiet " + args + " --project Nope");
  EXPECT_EQ(nope.status, 2);
  EXPECT_NE(nope.output.find("--project Nope: " + (clone / "Depot.sln").string() +
                             " has no such project (its projects: Depot)"),
            std::string::npos)
      << nope.output;
  ASSERT_EQ(Link(args).status, 0);
  // Linking again to the same project is not an error: it exits 0 and says so. With --force, as
  // below, the output reports a link made instead.
  HostRun again = RunHost("link --quiet " + args + " --project Depot");
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("already linked to project Depot"), std::string::npos) << again.output;
  HostRun forced = RunHost("link --quiet --force " + args + " --project Depot");
  EXPECT_EQ(forced.status, 0) << forced.output;
  EXPECT_NE(forced.output.find("Package Depot is linked"), std::string::npos) << forced.output;
  HostRun merge = RunHost("merge --quiet " + args + " --import Nope");
  EXPECT_EQ(merge.status, 2);
  EXPECT_NE(merge.output.find("--import Nope: no row \"Nope\" in lstImport"), std::string::npos) << merge.output;
  HostRun listed = RunHost(packages);
  EXPECT_NE(listed.output.find("linked to project Depot of " + (clone / "Depot.sln").string()), std::string::npos)
      << listed.output;
  HostRun unlinked = RunHost("unlink --quiet --repo " + (clone / "Depot.repository.xml").string() +
                             " --package Depot --data " + (root_ / "data").string());
  EXPECT_EQ(unlinked.status, 0) << unlinked.output;
  // The same listing showed the link a moment ago, so its absence here is the work of unlink and
  // not of a listing that never mentions links.
  EXPECT_EQ(RunHost(packages).output.find("linked to project"), std::string::npos);
  HostRun check = RunHost("check " + args);
  // Status 2 and not 1: without a link nothing has been compared, and a CI step must be able to
  // tell that from drift.
  EXPECT_EQ(check.status, 2);
  EXPECT_NE(check.output.find("package Depot is not linked here"), std::string::npos) << check.output;
  HostRun version = RunHost("--version");
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the start, so the name must open the output and not
  // merely occur in it.
  EXPECT_EQ(version.output.rfind("halyard-host ", 0), 0u) << version.output;
}

}  // namespace

namespace {

// build prints errors and warnings as compilers do, with the model element
// whose code holds the line.
TEST_F(CheckGate, BuildNamesTheModelElementOfEachError) {
  fs::path clone = Clone("work");
  fs::path product = clone / "Depot/Product.cs";
  std::string code = halyard::e2e::ReadBytes(product);
  // The ASSERT returns from this lambda only, not from the test. It still keeps replace from being
  // called with npos, which would throw. Only the first occurrence changes, and `code` stays in
  // memory until WriteBytes stores it.
  auto replace = [&](const std::string& from, const std::string& to) {
    ASSERT_NE(code.find(from), std::string::npos) << from;
    code.replace(code.find(from), from.size(), to);
  };
  // The stray parenthesis breaks the property's header. It adds no line, so the error is reported
  // on the line where the header already stood, 24.
  replace("        public decimal Price\r\n", "        public decimal Price(\r\n");
  // The directive becomes a line of its own right after the return, inside the Level property. It
  // has to be attributed to Level although the syntax error sits in Price, earlier in the same
  // class.
  replace("                return StockLevel.Empty;\r\n",
          "                return StockLevel.Empty;\r\n#warning Levels are not final\r\n");
  halyard::e2e::WriteBytes(product, code);
  std::string args = Args(clone, "Depot", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  HostRun text = RunHost("build --quiet " + args);
  EXPECT_EQ(text.status, 1) << text.output;
  EXPECT_NE(text.output.find("Depot/Product.cs(24): error: Syntax error near '(' "
                             "(in Acme::Inventory::Product::Price)\n"),
            std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("Depot/Product.cs(34): warning: #warning: 'Levels are not final' "
                             "(in Acme::Inventory::Product::Level)\n"),
            std::string::npos)
      << text.output;
  HostRun json = RunHost("build --json " + args);
  EXPECT_EQ(json.status, 1) << json.output;
  auto report = nlohmann::json::parse(json.output);
  EXPECT_EQ(report["errors"], 1);
  EXPECT_EQ(report["warnings"], 1);
  // Fatal because the two lines below index into the array. The error comes first and the warning
  // second.
  ASSERT_EQ(report["messages"].size(), 2u);
  // The same element that the text output calls Acme::Inventory::Product::Price, in the path form:
  // "@" before each of Acme and Inventory, "#" before the class and "$" before the member.
  EXPECT_EQ(report["messages"][0]["elementPath"], "@Acme@Inventory#Product$Price");
  EXPECT_EQ(report["messages"][1]["element"], "Acme::Inventory::Product::Level");
}

}  // namespace

namespace {

TEST_F(CheckGate, AProjectThatDoesNotLoadIsNamed) {
  fs::path clone = Clone("work");
  std::string sln = halyard::e2e::ReadBytes(clone / "Depot.sln");
  // Two projects that cannot be opened for different reasons: Reports names a file that is never
  // created, and Site is a web site given by an address instead of a path.
  std::string entry =
      "Project(\"{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}\") = \"Reports\", \"Reports\\Reports.csproj\", "
      "\"{0B7C2D11-3E4F-4A5B-8C6D-7E8F9A0B1C2D}\"\r\nEndProject\r\n"
      "Project(\"{E24C65DC-7377-472B-9ABA-BC803B73C61A}\") = \"Site\", \"http://localhost/Site\", "
      "\"{5D1E2F30-4A5B-4C6D-8E9F-0A1B2C3D4E5F}\"\r\n"
      "\tProjectSection(WebsiteProperties) = preProject\r\n"
      "\t\tDebug.AspNetCompiler.VirtualPath = \"/Site\"\r\n"
      "\tEndProjectSection\r\nEndProject\r\n";
  // Puts the entries after the existing projects and before the solution's global part, where
  // Visual Studio keeps them. The search includes the line end, so "GlobalSection" cannot match.
  sln.insert(sln.find("Global\r\n"), entry);
  halyard::e2e::WriteBytes(clone / "Depot.sln", sln);
  std::string args = Args(clone, "Depot", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  HostRun check = RunHost("check " + args);
  // A project that does not load costs only a warning as long as it is not the linked one. Depot
  // still loads and agrees with its model, so the gate stays green.
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("warning: project Reports (" + (clone / "Reports/Reports.csproj").string() +
                              ") could not be loaded: the file is missing"),
            std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("warning: project Site (http://localhost/Site) could not be loaded: it is a web site on "
                              "a server, which is not opened here"),
            std::string::npos)
      << check.output;
}

}  // namespace

namespace {

// Two outputs asked for at once are refused, not one of them silently
// dropped; a tree of a package in sync says that it agrees.
TEST_F(CheckGate, OutputFlagsThatConflictAreRefusedAndATreeInSyncSaysSo) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  struct Row {
    std::string flags, says;
  } rows[] = {
      {"--json --tree", "--json and --tree ask for different outputs"},
      {"--format github --tree", "--format github and --tree ask for different outputs"},
      {"--json --format github", "--json and --format github ask for different outputs"},
      {"--format tree --tree", "--format tree and --tree ask for different outputs"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    // Package and link are in order, as the runs further down with the same arguments show by
    // exiting 0. Status 2 here can thus come only from the pair of flags.
    HostRun run = RunHost("check " + row.flags + " " + args);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
  }
  // Pairs that do not conflict: text can be combined with the tree, and naming JSON twice still
  // asks for one output.
  for (const std::string flags : {"--tree", "--format text --tree", "--json --format json"}) {
    SCOPED_TRACE(flags);
    HostRun run = RunHost("check " + flags + " " + args);
    EXPECT_EQ(run.status, 0) << run.output;
    // The sentence belongs to the text and tree outputs. For JSON the exit status alone is
    // checked.
    if (flags.find("json") == std::string::npos)
      EXPECT_NE(run.output.find("Package Depot and project Depot (Depot.sln) agree."), std::string::npos)
          << run.output;
  }
}

// view --element takes the paths check prints, as well as a bare name.
TEST_F(CheckGate, ViewTakesTheElementPathsCheckPrints) {
  fs::path clone = Clone("work");
  std::string args = Args(clone, "Depot", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  // "::", "/" and "." all separate the parts of a path, and leading parts may be left out, as in
  // Inventory::Product. Parts that are given must fit, though: Acme::Stock::Product is refused
  // instead of falling back to the class named Product.
  struct Row {
    std::string element;
    int status;
    std::string says;
  } rows[] = {
      {"Product", 0, "Product.cs at line"},
      {"Acme::Inventory::Product", 0, "Product.cs at line"},
      {"Acme/Inventory/StockLevel", 0, "StockLevel.cs at line"},
      {"Acme.Inventory.Limits", 0, "Limits.cs at line"},
      {"Inventory::Product", 0, "Product.cs at line"},
      {"Acme::Inventory::Product::ApplyDiscount", 0, "Product.cs at line"},
      {"Acme::Stock::Product", 2, "holds no element Acme::Stock::Product"},
      {"Nope", 2, "holds no element Nope"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    HostRun run = RunHost("view --quiet " + args + " --element " + row.element);
    EXPECT_EQ(run.status, row.status) << run.output;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
  }
}

}  // namespace

namespace {

// A source file the code model was built without (cut short, or listed and
// missing) leaves check without a trustworthy answer: it names the file and
// exits 2, and no write declares the type the parser lost a second time.
TEST_F(CheckGate, AFileThatDoesNotParseOrIsMissingMakesTheAnswerIncomplete) {
  struct Row {
    std::string name, file, text;  // empty text: the file is removed
    std::string says;
    // Set for the file cut short, where the type is still in the source but lost to the parser, so
    // a write would add a second declaration. For the deleted file no write is tried.
    bool writesRefused;
  } rows[] = {
      {"an enumeration cut short", "StockLevel.cs",
       "namespace Acme.Inventory\n{\n    public enum StockLevel\n    {\n        Empty = 0,\n", "Depot/StockLevel.cs:",
       true},
      {"a class whose file was deleted", "Shelf.cs", "", "Depot/Shelf.cs is in the project but does not exist", false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::path clone = Clone("case" + std::to_string(++n));
    std::string args = Args(clone, "Depot", root_ / ("data" + std::to_string(n)));
    // Linked while the sources are still whole, so that the damage done next is met by check and
    // not by link.
    ASSERT_EQ(Link(args).status, 0);
    if (row.text.empty()) fs::remove(clone / "Depot" / row.file);
    else std::ofstream(clone / "Depot" / row.file, std::ios::binary) << row.text;
    // Taken after the damage, so the comparison at the end covers both checks and, for the cut
    // file, the refused generate and merge.
    auto before = halyard::e2e::SnapshotOf(clone);
    HostRun text = RunHost("check " + args);
    EXPECT_EQ(text.status, 2) << text.output;
    EXPECT_NE(text.output.find(row.says), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("the answer is incomplete"), std::string::npos) << text.output;
    HostRun json = RunHost("check --json " + args);
    EXPECT_EQ(json.status, 2) << json.output;
    // The output can carry other text around the JSON, so the report is cut out from the first "{"
    // to the last "}". Parsing the whole output would throw if a message stood before or after it.
    size_t open = json.output.find('{'), close = json.output.rfind('}');
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << json.output;
    auto parsed = nlohmann::json::parse(json.output.substr(open, close - open + 1));
    EXPECT_FALSE(parsed["complete"].get<bool>());
    ASSERT_EQ(parsed["unreadFiles"].size(), 1u) << json.output;
    // The file is given relative to the solution folder and with a forward slash, as in the text
    // output.
    EXPECT_EQ(parsed["unreadFiles"][0]["file"], "Depot/" + row.file);
    if (row.writesRefused) {
      for (const std::string command : {"generate --quiet", "merge --quiet --export all"}) {
        SCOPED_TRACE(command);
        HostRun write = RunHost(command + " " + args);
        EXPECT_EQ(write.status, 2) << write.output;
        EXPECT_NE(write.output.find("would declare it twice"), std::string::npos) << write.output;
      }
    }
    EXPECT_EQ(halyard::e2e::SnapshotOf(clone), before) << "nothing is written";
  }
}

}  // namespace

namespace {

// The indented lines below the line of PrintWork's list that starts with
// `title`.
std::string Section(const std::string& output, const std::string& title) {
  std::istringstream lines(output);
  std::string line, section;
  bool in = false;
  while (std::getline(lines, line)) {
    // The title line only opens the section and is not part of it. From "Synchronised:", "  A
    // (x)", "Done" the result is "  A (x)" and a line end. A title that is missing, or has no
    // indented line below it, gives an empty string, which the caller reads as nothing listed.
    if (line.rfind(title, 0) == 0) in = true;
    else if (in && line.rfind("  ", 0) == 0) section += line + "\n";
    else in = false;
  }
  return section;
}

// A merge names what it left different exactly as check then reports it,
// and never lists a type that still differs as synchronised.
TEST_F(CheckGate, AMergeNamesWhatItLeftDifferentAndClaimsNoMore) {
  for (const std::string synch : {"both", "reverse", "forward"}) {
    SCOPED_TRACE(synch);
    fs::path clone = Clone("work-" + synch);
    std::string args = Args(clone, "Depot.drifted", root_ / ("data-" + synch));
    ASSERT_EQ(Link(args).status, 0);
    HostRun merge = RunHost("merge --quiet " + args + " --synch " + synch + " --export all --import all");
    ASSERT_EQ(merge.status, 0) << merge.output;
    // The status is not checked, since it depends on whether the direction of the merge leaves
    // differences. The list in the JSON is what the merge's own words are measured against.
    HostRun check = RunHost("check --json " + args);
    auto parsed = nlohmann::json::parse(check.output);
    std::string still = Section(merge.output, "Still different");
    std::string synchronised = Section(merge.output, "Synchronised:");
    // Holds in both directions: a merge that leaves differences must have the section, and one
    // that leaves none must not print an entry in it.
    EXPECT_EQ(still.empty(), parsed["differences"].empty()) << merge.output;
    for (const auto& d : parsed["differences"]) {
      std::string path = d["path"].get<std::string>();
      SCOPED_TRACE(path);
      EXPECT_NE(still.find("  " + path + ": "), std::string::npos) << merge.output;
      // Climbs from the element to its owners: for Acme::Inventory::Product::ApplyDiscount it
      // tries that path, then Acme::Inventory::Product, then Acme::Inventory, and stops at Acme,
      // which holds no "::". A type thus may not be listed as synchronised while one of its
      // members differs. The " (" after the name keeps a longer name with the same beginning from
      // matching.
      for (std::string type = path; type.find("::") != std::string::npos; type = type.substr(0, type.rfind("::")))
        EXPECT_EQ(synchronised.find("  " + type + " ("), std::string::npos) << merge.output;
    }
  }
}

}  // namespace

namespace {

// When the model takes the code's values for a type, its members' values
// come along: the gate goes green for them after the merge.
TEST_F(CheckGate, AReverseMergeGivesTheModelTheCodesMemberValues) {
  fs::path clone = Clone("work");
  fs::path model = clone / "Depot.drifted.repository.xml";
  std::string text = halyard::e2e::ReadBytes(model);
  // A type property that differs makes the merge synchronise Limits.
  const std::string limits = "<Element Name=\"Limits\" Type=\"Class\">";
  ASSERT_NE(text.find(limits), std::string::npos);
  text.replace(text.find(limits), limits.size(), "<Element Name=\"Limits\" Type=\"Class\" CodeFile=\"Depot\\Old.cs\">");
  std::ofstream(model, std::ios::binary) << text;
  std::string args = Args(clone, "Depot.drifted", root_ / "data");
  ASSERT_EQ(Link(args).status, 0);
  HostRun before = RunHost("check " + args);
  // The difference has to be there before the merge, or its absence afterwards would prove
  // nothing.
  ASSERT_NE(before.output.find("Acme::Inventory::Limits::MaxItems: field value differs (model: 1000; code: 500)"),
            std::string::npos)
      << before.output;
  HostRun merge = RunHost("merge --quiet " + args + " --synch reverse");
  ASSERT_EQ(merge.status, 0) << merge.output;
  EXPECT_NE(merge.output.find("Acme::Inventory::Limits (model takes the code's values)"), std::string::npos)
      << merge.output;
  HostRun after = RunHost("check " + args);
  // The bare name is searched for, so neither MaxItems nor the altered CodeFile of Limits may
  // still be reported. The line after it shows that check did produce a report and did not simply
  // print nothing.
  EXPECT_EQ(after.output.find("Limits"), std::string::npos) << after.output;
  EXPECT_NE(after.output.find("Acme::Inventory::Product::ApplyDiscount: method only in the model"), std::string::npos)
      << after.output;
  std::string saved = halyard::e2e::ReadBytes(model);
  size_t item = saved.find("Name=\"MaxItems\"");
  ASSERT_NE(item, std::string::npos);
  // The text from the name up to the next ">" is the rest of that one tag, so a Value="500" on
  // another element cannot satisfy the test.
  EXPECT_NE(saved.substr(item, saved.find('>', item) - item).find("Value=\"500\""), std::string::npos) << saved;
}

}  // namespace

namespace {

// A merge towards the model gives its elements the members the code
// declares: after importing every class into an empty package, and after
// taking the code's side of a drifted model, check finds no member the code
// has and the model lacks, and no member whose type or value differs.
TEST_F(CheckGate, MergesTowardsTheModelBringTheCodesMembers) {
  struct Case {
    const char* name;   // also the clone's folder
    const char* model;  // "" for an empty package written here
    const char* merge;
    // The lines cut down to path and kind of difference, without the values in parentheses. An
    // empty list also means that check must exit 0.
    std::vector<std::string> left;  // what check still names, in order
  };
  const std::vector<Case> cases = {
      {"import-into-empty-package", "", "--synch none --export none --import all", {}},
      {"code-side-of-drifted-model",
       "Depot.drifted",
       "--synch reverse --export none --import all",
       {"Acme::Inventory::Product::ApplyDiscount: method only in the model",
        "Acme::Inventory::Supplier: class only in the model"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path clone = Clone(c.name);
    std::string model = c.model;
    if (model.empty()) {
      model = "Empty";
      // The package named Depot must exist, because Args always passes --package Depot. It holds
      // no elements, so whatever the saved model has in the end came from the import.
      halyard::e2e::WriteBytes(clone / "Empty.repository.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Repository LibraryVersion=\"793\">\n"
                               "  <Package Name=\"Model\">\n    <Package Name=\"Depot\"/>\n  </Package>\n</Repository>\n");
    }
    std::string args = Args(clone, model, root_ / c.name / "data");
    ASSERT_EQ(Link(args).status, 0);
    HostRun merge = RunHost("merge " + args + " --quiet " + c.merge);
    ASSERT_EQ(merge.status, 0) << merge.output;
    HostRun check = RunHost("check " + args);
    std::vector<std::string> left;
    std::istringstream lines(check.output);
    // Only the lines of differences start with two spaces and "Acme::". Each is cut from the third
    // character to the first " (": "  Acme::Inventory::Supplier: class only in the model (model:
    // ..." becomes "Acme::Inventory::Supplier: class only in the model". The parentheses of a
    // method's signature come later in the line and do no harm.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("  Acme::", 0) == 0) left.push_back(line.substr(2, line.find(" (") - 2));
    EXPECT_EQ(left, c.left) << check.output;
    EXPECT_EQ(check.status, c.left.empty() ? 0 : 1) << check.output;
    // What the import wrote reads as a model of the class would.
    std::string saved = halyard::e2e::ReadBytes(clone / (model + ".repository.xml"));
    if (model == "Empty") {
      // Looked up in the saved file itself, so that an import which drops a parameter's name or
      // type is caught even if check were to pass it over.
      EXPECT_NE(saved.find("<Item Kind=\"24\" Name=\"Store\""), std::string::npos) << saved;
      EXPECT_NE(saved.find("<Param Name=\"count\" Type=\"int\""), std::string::npos) << saved;
      EXPECT_NE(saved.find("Name=\"MaxItems\""), std::string::npos) << saved;
    }
  }
}

}  // namespace

namespace {

// An enumeration as a team writes it (tabs, documentation, comments of
// their own lines) is synchronised: both ways the code gains the model's
// constant in place, and either way a constant the model takes from the
// code keeps the value the code gives it.
TEST_F(CheckGate, EnumerationsWrittenWithTabsAndCommentsSynchroniseWithTheirValues) {
  const std::string code =
      "namespace Acme.Inventory\r\n{\r\n\t/// <summary>How much of a product is on hand.</summary>\r\n"
      "\tpublic enum StockLevel\r\n\t{\r\n\t\t/// <summary>None left.</summary>\r\n\t\tEmpty = 0,\r\n"
      "\t\tLow = 1,\t// reorder\r\n\t\tPlenty = 2,\r\n\t\t/* more than the shelf holds */\r\n"
      "\t\tOverstocked = 0x10\r\n\t}\r\n}\r\n";
  struct Case {
    const char* synch;
    std::string codeAfter;  // StockLevel.cs after the merge
  } cases[] = {
      {"both", code.substr(0, code.find("0x10")) + "0x10,\r\n\t\tReserved = 7\r\n\t}\r\n}\r\n"},
      {"reverse", code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.synch);
    fs::path clone = Clone(c.synch);
    halyard::e2e::WriteBytes(clone / "Depot" / "StockLevel.cs", code);
    fs::path model = clone / "Depot.repository.xml";
    std::string text = halyard::e2e::ReadBytes(model);
    const std::string plenty = "<Item Kind=\"23\" Name=\"Plenty\" Value=\"2\"/>";
    ASSERT_NE(text.find(plenty), std::string::npos);
    // Reserved stands after Plenty in the model but does not exist in the code, so there is
    // something to carry over when the merge goes both ways.
    text.insert(text.find(plenty) + plenty.size(), "<Item Kind=\"23\" Name=\"Reserved\" Value=\"7\"/>");
    halyard::e2e::WriteBytes(model, text);
    std::string args = Args(clone, "Depot", root_ / c.synch / "data");
    ASSERT_EQ(Link(args).status, 0);
    HostRun merge = RunHost("merge --quiet " + args + " --synch " + c.synch);
    ASSERT_EQ(merge.status, 0) << merge.output;
    EXPECT_EQ(merge.output.find("cannot be edited"), std::string::npos) << merge.output;
    // A comparison of whole files, so lost comments, tabs turned into spaces or changed line ends
    // fail as surely as a wrong constant.
    EXPECT_EQ(halyard::e2e::ReadBytes(clone / "Depot" / "StockLevel.cs"), c.codeAfter);
    std::string saved = halyard::e2e::ReadBytes(model);
    size_t item = saved.find("Name=\"Overstocked\"");
    ASSERT_NE(item, std::string::npos) << saved;
    // The model must hold the value as the code spells it, 0x10, and not the equal number 16.
    EXPECT_NE(saved.substr(item, saved.find('>', item) - item).find("Value=\"0x10\""), std::string::npos) << saved;
  }
}

}  // namespace
