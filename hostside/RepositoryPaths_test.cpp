#include "hostside/RepositoryPaths.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace halyard::hostside {
namespace {

constexpr const char* kFolder = "/src/Shop";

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
  order->CodeFile("Shop\\Order.cs");
  try {
    ResolveRepositoryPaths(*repo, kFolder);
    ADD_FAILURE() << "a path outside the folder was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the code file of Stray (..\\Stray.cs) lies outside"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(order->codeFile, "Shop\\Order.cs");
}

}  // namespace
}  // namespace halyard::hostside
