/*
 * Checks the layout arithmetic on plain numbers, with no window involved. The pure functions run
 * through tables of inputs and expected results, and SCOPED_TRACE tells which row failed. Some
 * scroll tests instead chain calls on one HorizontalScroll, whose range, offset and header place
 * carry over from call to call, so the order of steps there is part of what is tested.
 */
#include "treelist/TreeLayout.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ColumnModel, EdgesAndTotal) {
  ColumnModel columns({200, 150, 30, 150});
  EXPECT_EQ(columns.TotalWidth(), 530);
  EXPECT_EQ(columns.Left(0), 0);
  // Edges are running sums: 200 + 150 = 350 starts column 2, and its 30 more end it at 380.
  EXPECT_EQ(columns.Left(2), 350);
  EXPECT_EQ(columns.Right(2), 380);
  EXPECT_EQ(columns.Right(3), 530);
  EXPECT_EQ(columns.Right(4), 0);
  EXPECT_EQ(columns.Width(-1), 0);
  EXPECT_EQ(ColumnModel().TotalWidth(), 0);
}

TEST(HeaderWidth, SmallestMultipleAboveTheTotal) {
  struct Row {
    int32_t total, client, expected;
  };
  // A total equal to a multiple moves on to the next one, 400 to 800, because the header must be
  // wider than the columns.
  for (const Row& r : {Row{300, 400, 400}, Row{400, 400, 800}, Row{530, 400, 800}, Row{1201, 400, 1600},
                       Row{0, 400, 400}, Row{530, 0, 530}}) {
    SCOPED_TRACE(std::to_string(r.total) + "/" + std::to_string(r.client));
    EXPECT_EQ(HeaderWidth(r.total, r.client), r.expected);
  }
}

TEST(ScrollPosition, EachScrollCode) {
  // Position 100, page 300, limit 500.
  struct Row {
    ScrollCode code;
    int32_t p, reported, expected;
  };
  // A line step is 6. A nonzero thumb report goes to the next multiple of 6 above it, 5 to 6 and 6
  // to 12, while 0 stays 0; 498 would give 504 and is capped at 499.
  const Row rows[] = {
      {ScrollCode::LineLeft, 100, 0, 94},   {ScrollCode::LineLeft, 7, 0, 1},
      {ScrollCode::LineLeft, 6, 0, 0},      {ScrollCode::LineRight, 100, 0, 106},
      {ScrollCode::LineRight, 497, 0, 499},  // capped at the limit less one
      {ScrollCode::PageLeft, 100, 0, 0},    {ScrollCode::PageLeft, 450, 0, 150},
      {ScrollCode::PageRight, 100, 0, 400}, {ScrollCode::PageRight, 300, 0, 499},
      {ScrollCode::ThumbTrack, 100, 0, 0},  {ScrollCode::ThumbTrack, 100, 5, 6},
      {ScrollCode::ThumbPosition, 0, 6, 12}, {ScrollCode::ThumbPosition, 0, 498, 499},
      {ScrollCode::Left, 100, 0, 0},        {ScrollCode::Right, 100, 0, 499},
      {ScrollCode::EndScroll, 100, 0, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.code) * 1000 + r.p);
    EXPECT_EQ(ScrollPosition(r.code, r.p, 300, r.reported, 500), r.expected);
  }
}

// treeClient is used as given, so a caller that passes vbar = true takes the bar's 16 off itself:
// 400 - 16 = 384.
LayoutMetrics Metrics(int32_t total, int32_t treeClient, bool vbar = false) {
  LayoutMetrics m;
  m.totalWidth = total;
  m.treeClientWidth = treeClient;
  m.treeHasVerticalBar = vbar;
  m.verticalBarWidth = 16;
  m.containerWidth = 404;
  m.containerClientWidth = 400;
  return m;
}

TEST(HorizontalScroll, ShownWhenTheColumnsAreWiderThanTheTreeAndHiddenAgain) {
  HorizontalScroll s;
  s.FullLayout(Metrics(530, 400));
  EXPECT_TRUE(s.shown);
  EXPECT_EQ(s.rangeMax, 130);
  EXPECT_EQ(s.barWidth, 404);
  EXPECT_EQ(s.offset, 0);
  // One page is 400, past the range of 130, so the move stops at 129, the limit less one.
  EXPECT_EQ(s.Scroll(ScrollCode::PageRight, 0, Metrics(530, 400)), 129);
  EXPECT_EQ(s.offset, 129);
  EXPECT_EQ(s.headerLeft, -129);
  EXPECT_EQ(s.headerWidth, 800);
  // A new row keeps the offset the header shows.
  s.FullLayout(Metrics(530, 400));
  EXPECT_EQ(s.offset, 129);
  // With a vertical bar the scroll bar leaves room for it.
  s.FullLayout(Metrics(530, 384, true));
  EXPECT_EQ(s.barWidth, 388);
  EXPECT_EQ(s.rangeMax, 146);
  // Narrowed columns hide it and reset the offset.
  s.FullLayout(Metrics(380, 400));
  EXPECT_FALSE(s.shown);
  EXPECT_EQ(s.rangeMax, 0);
  EXPECT_EQ(s.offset, 0);
  EXPECT_EQ(s.headerLeft, 0);
  EXPECT_EQ(s.headerWidth, 400);
  EXPECT_TRUE(s.repaintTree);
  // Scrolling a hidden bar does nothing.
  EXPECT_EQ(s.Scroll(ScrollCode::Right, 0, Metrics(380, 400)), 0);
}

TEST(HorizontalScroll, VerticalBarCorrection) {
  struct Row {
    const char* what;
    bool shownBefore;
    int32_t rangeBefore, offsetBefore;
    LayoutMetrics m;
    bool shown;
    int32_t range, offset;
  };
  // The range is the total less the tree's width, 600 - 484 = 116. In the third row it shrinks to
  // 100 and pulls the offset down with it. The fifth row stays hidden although 600 exceeds 500, as
  // it has neither a vertical bar nor an earlier range.
  const Row rows[] = {
      {"vertical bar appears, no range yet", false, 0, 0, Metrics(500, 484, true), true, 16, 0},
      {"vertical bar appears, range grows", true, 100, 0, Metrics(600, 484, true), true, 116, 0},
      {"vertical bar goes, range shrinks", true, 116, 116, Metrics(600, 500, false), true, 100, 100},
      {"vertical bar goes, nothing left", true, 16, 10, Metrics(500, 500, false), false, 0, 0},
      {"no vertical bar and no range", false, 0, 0, Metrics(600, 500, false), false, 0, 0},
      {"range already right", true, 116, 5, Metrics(600, 484, true), true, 116, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HorizontalScroll s;
    s.shown = r.shownBefore;
    s.rangeMax = r.rangeBefore;
    s.offset = r.offsetBefore;
    s.headerLeft = -r.offsetBefore;
    s.VerticalBarCorrection(r.m);
    EXPECT_EQ(s.shown, r.shown);
    EXPECT_EQ(s.rangeMax, r.range);
    EXPECT_EQ(s.offset, r.offset);
    EXPECT_EQ(s.headerLeft, -r.offset);
  }
}

TEST(HorizontalScroll, NarrowerColumnsAtTheRightEndKeepTheHeaderAtTheTreesEdge) {
  HorizontalScroll s;
  s.FullLayout(Metrics(700, 400));
  s.Scroll(ScrollCode::Right, 0, Metrics(700, 400));
  EXPECT_EQ(s.offset, 299);
  s.FullLayout(Metrics(600, 400));
  // The Right code stopped at 299, one short of the range. After both calls the offset is the full
  // 600 - 400 = 200, not 199.
  s.HeaderChanged(700, true, Metrics(600, 400));
  EXPECT_EQ(s.offset, 200);
  EXPECT_EQ(s.headerLeft, -200);
}

TEST(HitZones, SidesLieStrictlyBetweenColumnEdges) {
  ColumnModel columns({200, 150, 30, 150});  // right edges 200, 350, 380, 530
  struct Row {
    int32_t x, side;
  };
  for (const Row& r : {Row{100, 0}, Row{200, 0}, Row{201, 1}, Row{349, 1}, Row{350, 0}, Row{365, 0}, Row{380, 0},
                       Row{381, 2}, Row{529, 2}, Row{530, 0}, Row{900, 0}, Row{-5, 0}}) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(SideAt(columns, r.x), r.side);
  }
  EXPECT_EQ(SideAt(ColumnModel({200}), 250), 0);
  // Right edges are 200, 300 and 330. Side 1 needs just the first two, while side 2 needs a fourth
  // column, so 340 hits nothing.
  EXPECT_EQ(SideAt(ColumnModel({200, 100, 30}), 250), 1);
  EXPECT_EQ(SideAt(ColumnModel({200, 100, 30}), 340), 0);

  // The middle cell, 350..380 narrowed by 5: 355..374 on rows 20..36.
  struct Cell {
    int32_t x, y;
    bool inside;
  };
  // The left and top bounds belong to the cell, the right and bottom ones do not: 375 and y = 36
  // miss.
  for (const Cell& c : {Cell{355, 25, true}, Cell{374, 20, true}, Cell{354, 25, false}, Cell{375, 25, false},
                        Cell{360, 36, false}, Cell{360, 19, false}}) {
    SCOPED_TRACE(c.x * 100 + c.y);
    EXPECT_EQ(InMiddleCell(columns, c.x, c.y, 20, 36), c.inside);
  }
  EXPECT_FALSE(InMiddleCell(ColumnModel({200, 100}), 250, 25, 20, 36));
  EXPECT_TRUE(InTreeColumn(columns, 199));
  EXPECT_FALSE(InTreeColumn(columns, 200));
  EXPECT_TRUE(InTreeColumn(ColumnModel(), 5000));
}

}  // namespace
}  // namespace quillet
