#include "treelist/Conversation.h"

#include <gtest/gtest.h>

#include "automation/Collection.h"
#include "automation/Error.h"

namespace quillet {
namespace {

using automation::Array;
using automation::Variant;

Variant List(std::vector<Variant> items) {
  Array a;
  a.items = std::move(items);
  return Variant(std::move(a));
}

TEST(ImageAnswer, AnyTypeAsA32BitIntegerOrNone) {
  struct Row {
    const char* what;
    Variant answer;
    int32_t expected;
  };
  const Row rows[] = {
      {"left empty", Variant(), 0},
      {"long", Variant(int32_t{2}), 2},
      {"short", Variant(int16_t{-1}), -1},
      {"double", Variant(2.5), 2},
      {"numeric string", Variant("3"), 3},
      {"other string", Variant("NEW"), -1},
      {"boolean true", Variant(true), -1},
      {"null", Variant::Null(), -1},
      {"array", List({Variant(1)}), -1},
      {"object", Variant(std::make_shared<automation::Collection>()), -1},
      {"huge", Variant(1e12), -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ImageAnswer(r.answer), r.expected);
  }
  EXPECT_EQ(ImageAnswer(Variant(int32_t{1}), false), -1);
}

struct Asked {
  InfoKind kind;
  int32_t column;
  std::string retOnEntry;
};

TEST(PlanRow, AsksInTheOrderOfThePaintingAndReadsTheAnswers) {
  RowData row;
  row.sideMark[1] = true;
  std::vector<Asked> asked;
  auto host = [&](GetInfoRequest& r) {
    asked.push_back({r.kind, r.column, r.retValue.IsEmpty() ? "" : r.retValue.ToString()});
    switch (r.kind) {
      case InfoKind::Mark: r.retValue = Variant(int32_t{2}); break;
      case InfoKind::Badge: r.retValue = r.column == 1 ? Variant(int32_t{-1}) : Variant(int32_t{1}); break;
      case InfoKind::Text: r.retValue = Variant(r.column == 1 ? "Order" : "Order2"); break;
      default: break;
    }
    return true;
  };
  RowPlan plan = PlanRow(row, 7, ColumnModel({200, 150, 30, 150}), host);
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_EQ(plan.requests, 7);
  const std::vector<std::pair<InfoKind, int32_t>> order = {
      {InfoKind::Mark, 0}, {InfoKind::Badge, 1}, {InfoKind::Text, 1}, {InfoKind::Mark, 0},
      {InfoKind::Mark, 0}, {InfoKind::Badge, 2}, {InfoKind::Text, 3}};
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(asked[i].kind, order[i].first);
    EXPECT_EQ(asked[i].column, order[i].second);
  }
  // Each cell starts with an empty RetValue; the text request sees the badge answer.
  EXPECT_EQ(asked[0].retOnEntry, "");
  EXPECT_EQ(asked[2].retOnEntry, "-1");
  EXPECT_EQ(asked[3].retOnEntry, "");
  EXPECT_EQ(asked[6].retOnEntry, "1");

  ASSERT_EQ(plan.cells.size(), 3u);
  EXPECT_FALSE(plan.cells[0].ellipse);
  EXPECT_EQ(plan.cells[0].badge, -1);
  EXPECT_EQ(plan.cells[0].text, "Order");
  EXPECT_EQ(plan.cells[1].mark, 2);
  EXPECT_EQ(plan.cells[1].left, 350);
  EXPECT_EQ(plan.cells[1].right, 380);
  EXPECT_TRUE(plan.cells[2].ellipse);
  EXPECT_EQ(plan.cells[2].badge, 1);
  EXPECT_EQ(plan.cells[2].text, "Order2");
}

TEST(PlanRow, SilentWrongAndRaisingHosts) {
  RowData row;
  ColumnModel columns({200, 150, 30, 150, 80});
  // A host that answers nothing gets the first badge and the first mark.
  RowPlan silent = PlanRow(row, 1, columns, [](GetInfoRequest&) { return true; });
  ASSERT_EQ(silent.cells.size(), 4u);
  EXPECT_EQ(silent.cells[0].badge, 0);
  EXPECT_FALSE(silent.cells[0].text.has_value());
  EXPECT_EQ(silent.cells[1].mark, 0);
  // A fifth column asks for the mark and paints nothing.
  EXPECT_EQ(silent.requests, 8);
  EXPECT_EQ(silent.cells[3].mark, -1);

  // Answers of the wrong type, out-of-range indices and raised errors paint nothing.
  struct Row {
    const char* what;
    std::function<bool(GetInfoRequest&)> host;
  };
  const Row rows[] = {
      {"raises", [](GetInfoRequest&) { return false; }},
      {"arrays", [](GetInfoRequest& r) { r.retValue = List({Variant("x")}); return true; }},
      {"objects", [](GetInfoRequest& r) { r.retValue = Variant(std::make_shared<automation::Collection>()); return true; }},
      {"beyond the images", [](GetInfoRequest& r) { r.retValue = r.kind == InfoKind::Text ? Variant(5) : Variant(int32_t{9}); return true; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RowPlan plan = PlanRow(row, 1, columns, r.host);
    EXPECT_EQ(plan.cells[0].badge, -1);
    EXPECT_FALSE(plan.cells[0].text.has_value());
    EXPECT_EQ(plan.cells[1].mark, -1);
    EXPECT_EQ(plan.cells[2].badge, -1);
  }
  // Without columns beyond the tree nothing is asked.
  EXPECT_EQ(PlanRow(row, 1, ColumnModel({200}), [](GetInfoRequest&) { return true; }).requests, 0);
}

std::string Describe(const std::vector<MenuEntry>& menu) {
  std::string s;
  for (const MenuEntry& e : menu) {
    if (!s.empty()) s += " ";
    switch (e.kind) {
      case MenuEntry::Kind::Separator: s += "-"; break;
      case MenuEntry::Kind::Command: s += e.text + "=" + std::to_string(e.command - kFirstCommand); break;
      case MenuEntry::Kind::Submenu: s += e.text + "[" + Describe(e.entries) + "]"; break;
    }
  }
  return s;
}

TEST(BuildPopupMenu, EntriesSeparatorsSubmenusAndSkippedPositions) {
  struct Row {
    const char* what;
    Variant answer;
    const char* expected;  // null: no menu
  };
  const Row rows[] = {
      {"two entries and a separator", List({Variant("Export"), Variant("-"), Variant("Import")}),
       "Export=1 - Import=3"},
      {"a submenu", List({Variant("A"), List({Variant("More"), Variant("X"), Variant("-"), Variant("Y")})}),
       "A=1 More[X=2 - Y=2]"},
      {"skipped positions", List({Variant(5), Variant(), Variant("C")}), "C=3"},
      {"a submenu with non-strings and deeper arrays",
       List({List({Variant(7), Variant(1), List({Variant("deep")}), Variant("Z")})}), "7[Z=1]"},
      {"an empty submenu", List({List({})}), "[]"},
      {"an empty array", List({}), ""},
      {"a string", Variant("Export"), nullptr},
      {"empty", Variant(), nullptr},
      {"a number", Variant(3), nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto menu = BuildPopupMenu(r.answer);
    if (!r.expected) {
      EXPECT_FALSE(menu.has_value());
      continue;
    }
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(Describe(*menu), r.expected);
  }
}

TEST(BuildPopupMenu, EntriesBeyondTheCommandRangeAreLeftOut) {
  std::vector<Variant> many;
  for (int i = 0; i < 10000; ++i) many.push_back(Variant("e" + std::to_string(i)));
  auto menu = BuildPopupMenu(List(many));
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->size(), 200u);
  EXPECT_EQ(menu->back().command, kLastCommand);
  EXPECT_EQ(menu->back().text, "e199");

  // Deep nesting is read one level down only.
  Variant nested = List({Variant("leaf")});
  for (int i = 0; i < 1000; ++i) {
    std::vector<Variant> level;
    level.push_back(Variant("level"));
    level.push_back(std::move(nested));
    nested = List(std::move(level));
  }
  auto deep = BuildPopupMenu(nested);
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(Describe(*deep), "level=1 level[]");
}

TEST(TakeMenuClick, ReportsTheMarkedSideOnceAndThePath) {
  TreeModel model;
  model.Insert(1, 0, "A");
  model.Insert(2, 1, "B");
  model.Insert(3, 2, "C");
  model.Data(3)->sideMark[1] = true;
  auto first = TakeMenuClick(model, 3, 0x8003);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->index, 3);
  EXPECT_EQ(first->side, 2);
  EXPECT_EQ(first->path, "A.B.C");
  EXPECT_FALSE(model.Data(3)->sideMark[1]);
  auto second = TakeMenuClick(model, 3, 0x8001);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->side, 0);
  // Side 1 is reported first when both are set, and only it is cleared.
  model.Data(3)->sideMark[0] = model.Data(3)->sideMark[1] = true;
  EXPECT_EQ(TakeMenuClick(model, 3, 0x8000)->side, 1);
  EXPECT_TRUE(model.Data(3)->sideMark[1]);

  EXPECT_FALSE(TakeMenuClick(model, 0, 0x8001).has_value());   // no selection
  EXPECT_FALSE(TakeMenuClick(model, 3, 0x80C9).has_value());   // not the control's
  EXPECT_FALSE(TakeMenuClick(model, 3, 0x7FFF).has_value());
  EXPECT_EQ(TakeMenuClick(model, 3, 0x80C8)->index, 200);
}

TEST(HoverTracker, ReportsEachNewTextOnce) {
  RowData a, b, c;
  a.SetPart(kHoverPart, "int Order.Total");
  b.SetPart(kHoverPart, "int Order.Total");
  c.SetPart(kHoverPart, "string Order.Name");
  HoverTracker hover;
  EXPECT_EQ(hover.Move(&a), "int Order.Total");
  EXPECT_EQ(hover.Move(&a), std::nullopt);
  EXPECT_EQ(hover.Move(nullptr), std::nullopt);   // empty space keeps the text
  EXPECT_EQ(hover.Move(&a), std::nullopt);
  EXPECT_EQ(hover.Move(&b), std::nullopt);        // same text on another row
  EXPECT_EQ(hover.Move(&c), "string Order.Name");
  EXPECT_EQ(hover.Move(&a), "int Order.Total");
  // A row without a hover part reports the empty text once, after another text.
  RowData none;
  EXPECT_EQ(hover.Move(&none), "");
  EXPECT_EQ(HoverTracker().Move(&none), std::nullopt);
}

}  // namespace
}  // namespace quillet
