#include "treelist/TextView.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(TextView, RowsAsTheControlPaintsThem) {
  TreeModel model;
  model.Insert(1, 0, "Shop");
  model.Insert(2, 1, "Order");
  model.Insert(3, 2, "Total");
  model.Data(2)->sideMark[0] = true;
  // Order: only in the model; Total: differs.
  using automation::Variant;
  auto host = [](GetInfoRequest& r) {
    switch (r.kind) {
      case InfoKind::Mark: r.retValue = Variant(r.row == 1 ? int32_t{-1} : r.row == 2 ? int32_t{2} : int32_t{3}); break;
      case InfoKind::Badge: r.retValue = Variant(r.row == 2 && r.column == 2 ? int32_t{0} : int32_t{-1}); break;
      case InfoKind::Text:
        if (r.row == 2 && r.column == 1) r.retValue = Variant("class Order");
        if (r.row == 3) r.retValue = Variant(r.column == 1 ? "decimal" : "a very long type name indeed");
        break;
      default: break;
    }
    return true;
  };
  std::string text = RenderText(model, {{"Element", 12}, {"Model", 14}, {"", 4}, {"Code", 14}}, host);
  EXPECT_EQ(text,
            "  Element   |    Model     |    |     Code\n"
            "------------+--------------+----+--------------\n"
            "Shop        |              |    |\n"
            "  Order     |(class Order) | -> |    [NEW]\n"
            "    Total   |   decimal    | ?? |a very long...\n");
}

TEST(TextView, FitCountsCharactersNotBytes) {
  EXPECT_EQ(Fit("\xC3\xA9t\xC3\xA9", 5, false), "\xC3\xA9t\xC3\xA9  ");
  EXPECT_EQ(Fit("abcdefgh", 6, false), "abc...");
  EXPECT_EQ(Fit("abcdefgh", 2, false), "ab");
  EXPECT_EQ(Fit("ab", 0, false), "");
}

}  // namespace
}  // namespace quillet
