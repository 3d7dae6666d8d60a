/*
 * Checks how packages and elements are listed and looked up by name, path or GUID, against
 * repositories built in memory. A small hand-made tree, in which the names Shop, Tax and Rate each
 * occur twice, fixes the printed layout, the choice between namesakes and the error for an
 * ambiguous name. A generated repository nested to the depth limit then puts the same functions on
 * a small stack, where one large frame per level would overflow. Results are compared with the
 * nodes themselves, so a namesake from another branch does not pass.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/testing/SmallStack.h"
#include "standins/host/HostRepository.h"
#include "standins/host/testing/NestedPackages.h"
#include "tools/Commands.h"

namespace halyard::host {
namespace {

using standins::host::HostPackagePtr;
using standins::host::HostRepository;

// The last group has eleven zeros before the number, so n must be a single digit to make the usual
// twelve.
std::string Guid(int n) { return "{00000000-0000-0000-0000-00000000000" + std::to_string(n) + "}"; }

// Model
//   Shop (linked)
//     Billing
//       Tax: Rate
//   Tax: Rate
//     Shop
class PackageTree : public ::testing::Test {
 protected:
  void SetUp() override {
    repo = HostRepository::Create();
    model = repo->AddRootPackage("Model", Guid(1));
    // Of the two packages named Shop, this one alone gets the link flag, which settles the lookup
    // of the bare name.
    shop = model->AddPackage("Shop", Guid(2))->Linked(true);
    billing = shop->AddPackage("Billing", Guid(3));
    deepTax = billing->AddPackage("Tax", Guid(4));
    tax = model->AddPackage("Tax", Guid(5));
    otherShop = tax->AddPackage("Shop", Guid(6));
    deepTax->AddElement("Rate");
    tax->AddElement("Rate");
  }

  std::shared_ptr<HostRepository> repo;
  HostPackagePtr model, shop, billing, deepTax, tax, otherShop;
};

// The tree is listed and searched down from each root: a package before its
// sub-packages, those in order.
TEST_F(PackageTree, IsListedAndSearchedDownFromEachRoot) {
  // Both Shops have a record here but one has the flag clear, so both forms of the line are
  // printed.
  std::ostringstream listed;
  PrintPackages(listed, *repo, {Guid(2), Guid(6)}, [](const std::string& guid) { return "Shop of " + guid; });
  EXPECT_EQ(listed.str(), "Model  " + Guid(1) + "\n" +
                              "  Shop  " + Guid(2) + "  linked to project Shop of " + Guid(2) + "\n" +
                              "    Billing  " + Guid(3) + "\n" +
                              "      Tax  " + Guid(4) + "\n" +
                              "  Tax  " + Guid(5) + "\n" +
                              "    Shop  " + Guid(6) + "  (connection record, link flag clear)\n");

  // A null result means not found, without a throw. A leading slash ties the path to a root:
  // "/Tax" finds nothing, as the root is Model, while "Tax/Shop" may start at a lower level.
  struct Row {
    std::string which;
    HostPackagePtr expected;
  } rows[] = {
      {"Shop", shop},  // of two, the linked one
      {"Shop/Billing/Tax", deepTax},
      {"Model/Tax", tax},
      {"Tax/Shop", otherShop},
      {"/Model/Tax", tax},
      {"/Tax", nullptr},
      {Guid(4), deepTax},
      {"Nothing", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.which);
    EXPECT_EQ(PackageNamed(*repo, row.which), row.expected);
  }
  // Neither Tax is linked, so nothing breaks the tie and the lookup must throw, naming both
  // candidates.
  try {
    PackageNamed(*repo, "Tax");
    ADD_FAILURE() << "an ambiguous name was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("more than one package is named Tax (/Model/Shop/Billing/Tax " + Guid(4) +
                                         ", /Model/Tax " + Guid(5) + ")"),
              std::string::npos)
        << e.what();
  }
  // From Model the search goes down through Shop and Billing before it reaches the second Tax, so
  // the deeper Rate is found first.
  EXPECT_EQ(ElementNamed(*model, "Rate"), deepTax->elements.at(0));
  EXPECT_EQ(ElementNamed(*tax, "Rate"), tax->elements.at(0));
  EXPECT_EQ(ElementNamed(*model, "Nothing"), nullptr);
}

// Packages nested as deep as a file may nest them are listed and searched
// without a stack frame per level.
TEST(PackageTreeAtTheDepthLimit, IsListedAndSearchedOnASmallStack) {
  const int packages = HostRepository::kMaxFileDepth - 2;
  const std::string last = "p" + std::to_string(packages - 1);
  automation::testing::OnSmallStack([&] {
    auto repo = HostRepository::Parse(standins::host::testing::NestedPackagesText(HostRepository::kMaxFileDepth));
    HostPackagePtr root = repo->Roots().at(0);
    HostPackagePtr innermost = standins::host::testing::Innermost(root);

    std::ostringstream listed;
    PrintPackages(listed, *repo, {}, [](const std::string&) { return std::string("?"); });
    const std::string text = listed.str();
    // Indentation is two spaces per level below the root: the last of 5 packages would be indented
    // by 8.
    const std::string lastLine = std::string(static_cast<size_t>(packages - 1) * 2, ' ') + last + "  " +
                                 innermost->guid + "\n";
    ASSERT_GE(text.size(), lastLine.size());
    EXPECT_EQ(text.substr(text.size() - lastLine.size()), lastLine);

    std::string fromRoot;
    for (int i = 0; i < packages; ++i) fromRoot += "/p" + std::to_string(i);
    // Three spellings of one package; with three levels they would be p2, /p0/p1/p2 and p1/p2.
    for (const std::string& which : {last, fromRoot, fromRoot.substr(fromRoot.find("/p1/") + 1)}) {
      EXPECT_EQ(PackageNamed(*repo, which), innermost) << which.substr(0, 20);
    }
    // The element search's frame is small enough for a quarter of the
    // stack to hold it once per level.
    automation::testing::OnSmallStack(
        [&] { EXPECT_EQ(ElementNamed(*root, "C" + std::to_string(packages - 1)), innermost->elements.at(0)); },
        automation::testing::kSmallStack / 4);
  });
}

}  // namespace
}  // namespace halyard::host
