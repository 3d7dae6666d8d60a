#include "treelist/TreeLayout.h"

#include <algorithm>
#include <numeric>

namespace quillet {

namespace {
constexpr int32_t kLineStep = 6;
}  // namespace

int32_t ColumnModel::Width(int32_t column) const {
  return column >= 0 && column < Count() ? widths_[column] : 0;
}

int32_t ColumnModel::TotalWidth() const {
  int64_t sum = std::accumulate(widths_.begin(), widths_.end(), int64_t{0});
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t ColumnModel::Left(int32_t column) const {
  int64_t sum = 0;
  for (int32_t i = 0; i < column && i < Count(); ++i) sum += widths_[i];
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t ColumnModel::Right(int32_t column) const {
  if (column < 0 || column >= Count()) return 0;
  return Left(column + 1);
}

int32_t HeaderWidth(int32_t totalWidth, int32_t clientWidth) {
  if (clientWidth <= 0) return std::max(totalWidth, 0);
  if (totalWidth < clientWidth) return clientWidth;
  int64_t multiple = (static_cast<int64_t>(totalWidth) / clientWidth + 1) * clientWidth;
  return static_cast<int32_t>(std::min<int64_t>(multiple, INT32_MAX));
}

int32_t ScrollPosition(ScrollCode code, int32_t p, int32_t page, int32_t reported, int32_t limit) {
  int64_t next = p;
  bool right = false;
  switch (code) {
    case ScrollCode::LineLeft: next = p < 7 ? 0 : p - kLineStep; break;
    case ScrollCode::LineRight: next = int64_t{p} + kLineStep; right = true; break;
    case ScrollCode::PageLeft: next = std::max<int64_t>(int64_t{p} - page, 0); break;
    case ScrollCode::PageRight: next = int64_t{p} + page; right = true; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
      next = reported <= 0 ? 0 : (int64_t{reported} / kLineStep + 1) * kLineStep;
      right = true;
      break;
    case ScrollCode::Left: next = 0; break;
    case ScrollCode::Right: next = limit; right = true; break;
    case ScrollCode::EndScroll: break;
  }
  if (right) next = std::min<int64_t>(next, int64_t{limit} - 1);
  return static_cast<int32_t>(std::max<int64_t>(next, 0));
}

void HorizontalScroll::Hide(const LayoutMetrics& m) {
  shown = false;
  rangeMax = 0;
  offset = 0;
  barWidth = 0;
  headerLeft = 0;
  headerWidth = HeaderWidth(m.totalWidth, m.containerClientWidth);
  repaintTree = true;
}

void HorizontalScroll::Show(const LayoutMetrics& m, int32_t range) {
  shown = true;
  rangeMax = range;
  barWidth = m.containerWidth - (m.treeHasVerticalBar ? m.verticalBarWidth : 0);
  offset = std::clamp(offset, 0, rangeMax);
  headerLeft = -offset;
}

void HorizontalScroll::FullLayout(const LayoutMetrics& m) {
  repaintTree = false;
  if (m.totalWidth > m.treeClientWidth) {
    // The header keeps its place; the offset is read from it.
    offset = std::max(0, -headerLeft);
    Show(m, m.totalWidth - m.treeClientWidth);
    if (headerWidth < m.totalWidth) headerWidth = HeaderWidth(m.totalWidth, m.containerClientWidth);
  } else {
    Hide(m);
  }
}

void HorizontalScroll::Fit(const LayoutMetrics& m) {
  repaintTree = false;
  int32_t before = offset;
  if (m.totalWidth > m.treeClientWidth) {
    Show(m, m.totalWidth - m.treeClientWidth);
    headerWidth = std::max(m.containerWidth, HeaderWidth(m.totalWidth, m.containerClientWidth));
    repaintTree = offset != before;
  } else {
    Hide(m);
    headerWidth = m.containerWidth;
  }
  VerticalBarCorrection(m);
}

void HorizontalScroll::VerticalBarCorrection(const LayoutMetrics& m) {
  const int32_t excess = m.totalWidth - m.treeClientWidth;
  if (!shown || rangeMax == 0) {
    if (m.treeHasVerticalBar && excess > 0) Show(m, excess);
    return;
  }
  if (m.treeHasVerticalBar && rangeMax == excess - m.verticalBarWidth) {
    rangeMax += m.verticalBarWidth;
    barWidth = m.containerWidth - m.verticalBarWidth;
    return;
  }
  if (!m.treeHasVerticalBar && rangeMax == excess + m.verticalBarWidth) {
    if (rangeMax - m.verticalBarWidth <= 0) {
      Hide(m);
      return;
    }
    rangeMax -= m.verticalBarWidth;
    barWidth = m.containerWidth;
    if (offset > rangeMax) {
      offset = rangeMax;
      headerLeft = -offset;
      repaintTree = true;
    }
  }
}

int32_t HorizontalScroll::Scroll(ScrollCode code, int32_t reported, const LayoutMetrics& m) {
  if (!shown) return 0;
  int32_t next = ScrollPosition(code, offset, m.treeClientWidth, reported, rangeMax);
  int32_t moved = next - offset;
  offset = next;
  headerLeft = -offset;
  headerWidth = m.totalWidth > m.containerClientWidth ? HeaderWidth(m.totalWidth, m.treeClientWidth)
                                                      : m.containerClientWidth;
  repaintTree = moved != 0;
  return moved;
}

void HorizontalScroll::HeaderChanged(int32_t oldTotal, bool barWasAtRightEnd, const LayoutMetrics& m) {
  if (shown && barWasAtRightEnd && m.totalWidth < oldTotal) {
    // Keep the header's right end at the tree's right edge.
    offset = std::clamp(m.totalWidth - m.treeClientWidth, 0, rangeMax);
    headerLeft = -offset;
  }
  repaintTree = true;
}

int32_t SideAt(const ColumnModel& columns, int32_t x) {
  if (columns.Count() >= 2 && x > columns.Right(0) && x < columns.Right(1)) return 1;
  if (columns.Count() >= 4 && x > columns.Right(2) && x < columns.Right(3)) return 2;
  return 0;
}

bool InMiddleCell(const ColumnModel& columns, int32_t x, int32_t y, int32_t rowTop, int32_t rowBottom) {
  if (columns.Count() < 3) return false;
  int32_t left = columns.Left(2) + kMiddleInset;
  int32_t right = columns.Right(2) - kMiddleInset;
  return x >= left && x < right && y >= rowTop && y < rowBottom;
}

bool InTreeColumn(const ColumnModel& columns, int32_t x) { return columns.Count() == 0 || x < columns.Right(0); }

}  // namespace quillet
