// The Acme2008 example as a new user runs it: a Visual Studio 2008 solution
// and a model written by hand, through link, check, generate, a merge each
// way and a build; then every file on disk against the expected ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/testing/TempFolder.h"
#include "tests/e2e/HostRun.h"

namespace halyard::e2e {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Elements the run adds get random GUIDs; only their place is compared.
std::string WithoutRandomGuids(const std::string& text) {
  static const std::regex kRandom("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  return std::regex_replace(text, kRandom, "{random}");
}

TEST(Acme2008, LinkCheckGenerateMergeBothWaysAndBuild) {
  platform::testing::TempFolder temp("halyard-acme");  // removed however the test ends
  fs::path root = temp.Path();
  fs::copy(fs::path(HALYARD_EXAMPLES) / "Acme2008", root / "Acme2008", fs::copy_options::recursive);
  fs::create_directories(root / "cwd");
  fs::path acme = root / "Acme2008";
  auto original = SnapshotOf(acme);
  std::string common = "--repo " + (acme / "Acme.repository.xml").string() + " --solution " +
                       (acme / "Acme.sln").string() + " --package '/Acme model/Inventory' --data " +
                       (root / "data").string() + " --yes --quiet";
  auto run = [&](const std::string& arguments) { return RunHostIn(root / "cwd", arguments); };

  HostRun link = run("link " + common + " --project Acme.Inventory");
  ASSERT_EQ(link.status, 0) << link.output;

  HostRun drift = run("check " + common);
  EXPECT_EQ(drift.status, 1) << drift.output;
  for (const char* line : {"Acme::Inventory::Category::Training: constant only in the model",
                           "Acme::Inventory::Supplier: class only in the model",
                           "Acme::Inventory::Shipment: class only in the model",
                           "Acme::Inventory::Internal::Bin: class only in the code",
                           "Acme::Inventory::Internal::ReorderPolicy: class only in the code"})
    EXPECT_NE(drift.output.find(line), std::string::npos) << line << "\n" << drift.output;

  HostRun generated = run("generate " + common + " --class Supplier");
  ASSERT_EQ(generated.status, 0) << generated.output;
  EXPECT_NE(generated.output.find(acme.string() + "/Acme.Inventory/Suppliers/Supplier.cs"), std::string::npos)
      << generated.output;

  HostRun forward = run("merge " + common + " --synch forward --export all");
  ASSERT_EQ(forward.status, 0) << forward.output;
  EXPECT_NE(forward.output.find("Acme::Inventory::Category (code takes the model's constants)"), std::string::npos)
      << forward.output;

  HostRun reverse = run("merge " + common + " --synch reverse --import all");
  ASSERT_EQ(reverse.status, 0) << reverse.output;

  HostRun again = run("generate " + common);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("Nothing to generate."), std::string::npos) << again.output;

  HostRun build = run("build " + common);
  EXPECT_EQ(build.status, 0) << "every generated file compiles: " << build.output;

  HostRun agree = run("check " + common);
  EXPECT_EQ(agree.status, 0) << agree.output;

  // The files as they should be: the changed and new ones from expected/,
  // with "$/" for the example's folder; every other one as it was.
  fs::path expectedRoot = fs::path(HALYARD_EXAMPLES) / "expected/Acme2008";
  auto expected = original;
  for (auto& [name, bytes] : expected) bytes = WithoutRandomGuids(bytes);
  for (const auto& [name, bytes] : SnapshotOf(expectedRoot))
    expected[name] = WithoutRandomGuids(Replaced(bytes, "$/", acme.string() + "/"));
  auto actual = SnapshotOf(acme);
  for (auto& [name, bytes] : actual) bytes = WithoutRandomGuids(bytes);
  for (const auto& [name, bytes] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(actual.count(name)) << "missing";
    EXPECT_EQ(actual[name], bytes);
  }
  for (const auto& [name, bytes] : actual) EXPECT_TRUE(expected.count(name)) << "unexpected file " << name;
  EXPECT_TRUE(fs::is_empty(root / "cwd"));
}

}  // namespace
}  // namespace halyard::e2e
