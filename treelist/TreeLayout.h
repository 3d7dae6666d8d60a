// TreeLayout: the compare control's columns, its horizontal scrolling and
// its hit zones, as arithmetic on plain numbers. The Win32 control measures
// its windows, asks these functions, and moves the windows as told.
//
//   ColumnModel columns({200, 150, 30, 150});
//   HorizontalScroll scroll;
//   scroll.FullLayout(metrics);
//   if (scroll.shown) ... SetScrollRange(bar, 0, scroll.rangeMax) ...
//   SideAt(columns, x);  // 1, 2, or 0 elsewhere
#pragma once

#include <cstdint>
#include <vector>

namespace quillet {

// ColumnModel: the header items' widths, left to right.
class ColumnModel {
 public:
  ColumnModel() = default;
  explicit ColumnModel(std::vector<int32_t> widths) : widths_(std::move(widths)) {}

  int32_t Count() const { return static_cast<int32_t>(widths_.size()); }
  int32_t Width(int32_t column) const;
  // The sum of all widths.
  int32_t TotalWidth() const;
  // The x of the column's left edge: the sum of the widths before it.
  int32_t Left(int32_t column) const;
  // The x of the column's right edge; 0 for a column that does not exist.
  int32_t Right(int32_t column) const;

 private:
  std::vector<int32_t> widths_;
};

// HeaderWidth: the smallest multiple of `clientWidth` larger than
// `totalWidth`, but never less than `clientWidth` (a width of 0 or less
// leaves the total width).
int32_t HeaderWidth(int32_t totalWidth, int32_t clientWidth);

// The sizes the layout reads, measured from the windows.
struct LayoutMetrics {
  int32_t totalWidth = 0;            // the columns' total width
  int32_t treeClientWidth = 0;
  bool treeHasVerticalBar = false;   // the tree shows its vertical scroll bar
  int32_t verticalBarWidth = 0;      // the system's vertical scroll bar width
  int32_t containerWidth = 0;        // outer width of the container
  int32_t containerClientWidth = 0;
};

// The scroll codes of the horizontal scroll bar's notification.
enum class ScrollCode : int32_t {
  LineLeft = 0,
  LineRight = 1,
  PageLeft = 2,
  PageRight = 3,
  ThumbPosition = 4,
  ThumbTrack = 5,
  Left = 6,
  Right = 7,
  EndScroll = 8,
};

// ScrollPosition: the new position for `code` from position `p`, the
// tree's client width `page`, the position the bar reports for thumb codes
// and the scroll limit. Moves to the right stop at limit - 1.
int32_t ScrollPosition(ScrollCode code, int32_t p, int32_t page, int32_t reported, int32_t limit);

// HorizontalScroll: the state of the control's own scroll bar and the
// header's place, changed by the layout procedures.
struct HorizontalScroll {
  bool shown = false;       // enabled and shown
  int32_t rangeMax = 0;     // range 0..rangeMax; 0 when hidden
  int32_t offset = 0;       // how far the view is scrolled right
  int32_t barWidth = 0;     // the bar's width when shown
  int32_t headerLeft = 0;   // the header's x in the container (-offset)
  int32_t headerWidth = 0;
  bool repaintTree = false;  // set when the tree must be repainted

  // FullLayout: after a row is inserted or a header item changes.
  void FullLayout(const LayoutMetrics& m);
  // Fit: after the container is resized or moved.
  void Fit(const LayoutMetrics& m);
  // VerticalBarCorrection: after clicks and keys, when the tree's vertical
  // scroll bar may have come or gone.
  void VerticalBarCorrection(const LayoutMetrics& m);
  // Scroll: applies a scroll code; returns how far the content moved left.
  int32_t Scroll(ScrollCode code, int32_t reported, const LayoutMetrics& m);
  // HeaderChanged: a header item changed (its width, say) and the total
  // width went from `oldTotal` to m.totalWidth; call after FullLayout.
  void HeaderChanged(int32_t oldTotal, bool barWasAtRightEnd, const LayoutMetrics& m);

 private:
  void Hide(const LayoutMetrics& m);
  void Show(const LayoutMetrics& m, int32_t range);
};

// What a point of a row hits, in tree content coordinates (the horizontal
// offset already added).
//
// SideAt: 1 strictly between the right edges of columns 0 and 1, 2 strictly
// between the right edges of columns 2 and 3, else 0. With fewer than four
// columns there are no sides beyond the ones the columns make.
int32_t SideAt(const ColumnModel& columns, int32_t x);
// InMiddleCell: whether (x, y) lies in column 2 of a row spanning
// rowTop..rowBottom, narrowed by 5 pixels on each side.
bool InMiddleCell(const ColumnModel& columns, int32_t x, int32_t y, int32_t rowTop, int32_t rowBottom);
// InTreeColumn: whether x lies left of column 0's right edge, or there is no
// column; only there does a click reach the expand buttons.
bool InTreeColumn(const ColumnModel& columns, int32_t x);

// The middle cell's narrowing and the ellipse's insets, shared by the
// painting and the hit test.
inline constexpr int32_t kMiddleInset = 5;

}  // namespace quillet
