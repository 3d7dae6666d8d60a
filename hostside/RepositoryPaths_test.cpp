/*
 * Checks how file paths change between the relative form a repository stores and the absolute form
 * it holds in memory. The first two tests run StoredPath and AbsolutePath over tables of strings.
 * The others build package trees, pass them through ResolveRepositoryPaths and
 * RelativeRepositoryXml, and read codeFile and contents back. Paths are compared as text, so none
 * of the files named here has to exist.
 */
#include "hostside/RepositoryPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "automation/testing/SmallStack.h"
#include "standins/host/testing/NestedPackages.h"

namespace halyard::hostside {
namespace {

constexpr const char* kFolder = "/src/Shop";

// The ShopX row guards the folder boundary: "/src/Shop" has 9 characters, and the path is below it
// only if the character at index 9 is a slash. In "/src/ShopX/Order.cs" it is 'X', so the path
// comes back unchanged.
TEST(RepositoryPaths, StoredRelativeWithBackslashes) {
  struct Row {
    std::string path, stored;
  } rows[] = {
      {"/src/Shop/Shop/Order.cs", "Shop\\Order.cs"},
      {"/src/SHOP/Shop/Order.cs", "Shop\\Order.cs"},  // file names compare without case
      {"/src/Shop/./Shop/../Shop/Order.cs", "Shop\\Order.cs"},
      {"Shop/Order.cs", "Shop\\Order.cs"},
      {"/other/Order.cs", "/other/Order.cs"},
      {"/src/ShopX/Order.cs", "/src/ShopX/Order.cs"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(StoredPath(row.path, kFolder), row.stored);
  }
}

// The ".." parts are folded before the folder is compared: "Shop\..\..\Order.cs" joins to
// "/src/Shop/Shop/../../Order.cs", which becomes "/src/Order.cs" and is refused. The drive letter
// row counts as absolute, so it is compared as it stands and not joined to the folder.
TEST(RepositoryPaths, EitherFormReadsBelowTheFolderAndNothingOutside) {
  struct Row {
    std::string stored, absolute;  // empty absolute: refused
  } rows[] = {
      {"Shop\\Order.cs", "/src/Shop/Shop/Order.cs"},
      {"Shop/Model/../Order.cs", "/src/Shop/Shop/Order.cs"},
      {"/src/Shop/Shop/Order.cs", "/src/Shop/Shop/Order.cs"},
      {"..\\Order.cs", ""},
      {"Shop\\..\\..\\Order.cs", ""},
      {"/etc/passwd", ""},
      {"C:\\src\\Shop\\Order.cs", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    if (row.absolute.empty()) {
      EXPECT_THROW(AbsolutePath(row.stored, kFolder, "the file"), std::runtime_error);
    } else {
      EXPECT_EQ(AbsolutePath(row.stored, kFolder, "the file"), row.absolute);
    }
  }
}

TEST(RepositoryPaths, ARepositoryIsResolvedWholeOrNotAtAll) {
  auto repo = standins::host::HostRepository::Create();
  auto shop = repo->AddRootPackage("Model")->AddPackage("Shop")->Linked(true);
  auto order = shop->AddElement("Order")->CodeFile("Shop\\Order.cs");
  shop->Contents("<CodeModel Name=\"Shop\"><Class Name=\"Order\"><GenFile>Shop\\Order.cs</GenFile></Class></CodeModel>");
  ResolveRepositoryPaths(*repo, kFolder);
  EXPECT_EQ(order->codeFile, "/src/Shop/Shop/Order.cs");
  EXPECT_NE(shop->contents->find("<GenFile>/src/Shop/Shop/Order.cs</GenFile>"), std::string::npos) << *shop->contents;
  EXPECT_NE(RelativeRepositoryXml(*repo, kFolder).find("CodeFile=\"Shop\\Order.cs\""), std::string::npos);
  EXPECT_EQ(order->codeFile, "/src/Shop/Shop/Order.cs") << "saving leaves the repository as it was";

  auto stray = shop->AddElement("Stray")->CodeFile("..\\Stray.cs");
  // Back in stored form, this path is visited before the stray one. If resolving wrote while it
  // checked, the path would already be absolute when the error is raised, and the last expectation
  // would fail.
  order->CodeFile("Shop\\Order.cs");
  try {
    ResolveRepositoryPaths(*repo, kFolder);
    ADD_FAILURE() << "a path outside the folder was taken";
  } catch (const std::runtime_error& e) {
    // Shop is the linked package, which starts the naming afresh, so the element is plain "Stray"
    // and not "Model::Shop::Stray".
    EXPECT_NE(std::string(e.what()).find("the code file of Stray (..\\Stray.cs) lies outside"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(order->codeFile, "Shop\\Order.cs");
}

// Gives the refusal's message, or "no error" when every path resolved, so a test can compare both
// outcomes as text.
std::string ResolveError(standins::host::HostRepository& repo) {
  try {
    ResolveRepositoryPaths(repo, kFolder);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

// Paths are checked down the tree, a package's own before its
// sub-packages', those in order, so the first path outside the folder is
// the one named; below the linked package, sub-packages name namespaces.
TEST(RepositoryPaths, TheFirstPathDownTheTreeOutsideTheFolderIsNamed) {
  auto repo = standins::host::HostRepository::Create();
  auto model = repo->AddRootPackage("Model");
  auto shop = model->AddPackage("Shop")->Linked(true);
  auto billing = shop->AddPackage("Billing");
  billing->AddElement("Invoice")->CodeFile("Shop\\Invoice.cs");
  auto tax = billing->AddPackage("Tax");
  tax->Contents("<CodeModel Name=\"Tax\"><Class Name=\"Rate\"><GenFile>..\\Rate.cs</GenFile></Class></CodeModel>");
  // The contents were set first, yet this path is reported first, because a package's elements are
  // visited before the GenFile nodes of its contents.
  auto rule = tax->AddElement("Rule")->CodeFile("..\\Rule.cs");
  auto stock = model->AddPackage("Stock")->AddElement("Item")->CodeFile("..\\Item.cs");
  // The rows depend on their order: each change stays in force and mends the path named by the row
  // before, so the next one down the tree comes up. A null name means that none is left to refuse.
  // Stock lies beside the linked package and not below it, so its item is named from the root, as
  // "Model::Stock::Item".
  struct Row {
    std::function<void()> change;
    const char* named;
  } rows[] = {
      {[] {}, "the code file of Billing::Tax::Rule (..\\Rule.cs)"},
      {[&] { rule->CodeFile("Shop\\Rule.cs"); }, "the GenFile of Billing::Tax::Rate (..\\Rate.cs)"},
      {[&] { tax->Contents("<CodeModel Name=\"Tax\"/>"); }, "the code file of Model::Stock::Item (..\\Item.cs)"},
      {[&] { stock->CodeFile("Stock\\Item.cs"); }, nullptr},
  };
  for (const Row& row : rows) {
    row.change();
    const std::string error = ResolveError(*repo);
    SCOPED_TRACE(error);
    if (row.named) EXPECT_EQ(error.find(row.named), 0u);
    else EXPECT_EQ(error, "no error");
  }
}

// Packages nested as deep as a file may nest them have their paths read
// and written without a stack frame per level, each kept where it was.
TEST(RepositoryPaths, ATreeAtTheDepthLimitIsResolvedOnASmallStack) {
  using standins::host::HostRepository;
  // The number carried by the innermost package and its element. Were the limit 100, it would be
  // 97, and the packages would run from p0 to p97.
  const std::string last = std::to_string(HostRepository::kMaxFileDepth - 3);
  automation::testing::OnSmallStack([&] {
    auto repo = HostRepository::Parse(standins::host::testing::NestedPackagesText(HostRepository::kMaxFileDepth));
    auto root = repo->Roots().at(0);
    root->Contents("<CodeModel Name=\"p0\"><Class Name=\"C0\"><GenFile>Src\\C0.cs</GenFile></Class></CodeModel>");
    auto deepest = standins::host::testing::Innermost(root)->elements.at(0);
    // Taken before resolving, as the text that saving must give back exactly once the paths have
    // been made absolute and relative again.
    const std::string stored = repo->ToXml();

    ResolveRepositoryPaths(*repo, kFolder);
    EXPECT_EQ(deepest->codeFile, "/src/Shop/Src/C" + last + ".cs");
    EXPECT_NE(root->contents->find("<GenFile>/src/Shop/Src/C0.cs</GenFile>"), std::string::npos) << *root->contents;
    // Compared inside EXPECT_TRUE so that a failure does not print two very long texts.
    EXPECT_TRUE(RelativeRepositoryXml(*repo, kFolder) == stored);
    EXPECT_EQ(deepest->codeFile, "/src/Shop/Src/C" + last + ".cs");

    deepest->CodeFile("..\\Out.cs");
    std::string named = "the code file of p0";
    // The expected name is built level by level from the root. It shows that the prefix still
    // holds every package above the element at full depth.
    for (int i = 1; i < HostRepository::kMaxFileDepth - 2; ++i) named += "::p" + std::to_string(i);
    const std::string error = ResolveError(*repo);
    EXPECT_EQ(error.find(named + "::C" + last + " (..\\Out.cs) lies outside"), 0u) << error.substr(0, 80);
  });
}

}  // namespace
}  // namespace halyard::hostside
