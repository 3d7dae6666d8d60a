// TreeModel: the compare control's rows as its own code sees them: the row
// data each row owns (text parts, side marks, bold, colour), the parent and
// sibling order, and the control's row count.
//
// The Win32 control mirrors every row of its tree-view here under the
// tree's own item handle; the text view of `halyard-host check --tree` uses
// it alone. Keeping each parent's last child makes "insert as the last
// child" constant-time, whatever the number of siblings.
//
//   TreeModel model;
//   model.Insert(h, model.LastChild(0) /* insert after */, 0, "Shop");
//   model.Data(h)->SetPart(4, "hover text");
//   model.Path(child);  // "Shop.Order.Total"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet {

// The separator of a row's text parts: the character 0xB6 (a pilcrow),
// kept as UTF-8 inside the core.
inline constexpr std::string_view kPartSeparator = "\xC2\xB6";

// TextPart: part `index` of `texts` (the text before the first separator is
// part 0); empty when there is no such part or the index is negative.
std::string TextPart(std::string_view texts, int32_t index);
// SetTextPart: replaces part `index`, appending empty parts until it can
// be appended when `texts` has fewer. A `text` holding the separator
// becomes several parts. A negative index changes nothing.
void SetTextPart(std::string& texts, int32_t index, std::string_view text);

// The text parts the control itself reads.
inline constexpr int32_t kNamePart = 0;
inline constexpr int32_t kHoverPart = 4;

// RowData: the record each row owns.
struct RowData {
  std::string texts;
  // Side 1 is column 1, side 2 column 3; set while a popup menu was opened
  // on that side.
  bool sideMark[2] = {false, false};
  bool bold = false;
  uint32_t colour = 0;

  std::string Part(int32_t index) const { return TextPart(texts, index); }
  void SetPart(int32_t index, std::string_view text) { SetTextPart(texts, index, text); }
};

// TreeModel: rows by handle (0 is "none", as for the tree-view).
class TreeModel {
 public:
  using Handle = uint32_t;

  // Insert adds row `row` as the last child of `parent` (0: top level) with
  // part 0 = `name` and the given colour; the row count goes up by one.
  // False when `row` is 0 or taken, or `parent` names no row.
  bool Insert(Handle row, Handle parent, std::string_view name, uint32_t colour = 0);
  // The last child of `parent` (0: the last top-level row); 0 when it has
  // none. The tree-view inserts a new last child after it.
  Handle LastChild(Handle parent) const;

  bool Contains(Handle row) const { return rows_.count(row) != 0; }
  // The row's data; null for a handle that names no row.
  RowData* Data(Handle row);
  const RowData* Data(Handle row) const;
  Handle Parent(Handle row) const;
  Handle FirstChild(Handle row) const;
  Handle NextSibling(Handle row) const;

  // Remove deletes the row with all its descendants and their data; the row
  // count goes down by one, whatever the children. False when `row` names
  // no row.
  bool Remove(Handle row);
  // Clear deletes every row; the row count becomes 0.
  void Clear();

  // The control's row count (inserted less deleted rows).
  int32_t RowCount() const { return rowCount_; }
  // The number of rows held, descendants included.
  size_t Size() const { return rows_.size(); }

  // TopLevelAt: the top-level row at 0-based `index`; 0 when there are
  // fewer rows or the index is negative.
  Handle TopLevelAt(int64_t index) const;
  // TopLevelIndex: how many top-level rows precede `row` when it is one;
  // for any other handle, the number of top-level rows (the walk ends
  // behind the last one); 0 for an empty tree.
  int32_t TopLevelIndex(Handle row) const;

  // Path: part 0 of the row and of each of its ancestors, from the top
  // level down, joined with "."; empty for a handle that names no row.
  std::string Path(Handle row) const;

  // Every row, parents before their children, in tree order.
  std::vector<Handle> Rows() const;

 private:
  struct Node {
    RowData data;
    Handle parent = 0;
    Handle firstChild = 0;
    Handle lastChild = 0;
    Handle previous = 0;
    Handle next = 0;
  };
  void Unlink(Node& node);

  std::unordered_map<Handle, Node> rows_;
  Handle firstTop_ = 0;
  Handle lastTop_ = 0;
  int32_t rowCount_ = 0;
};

}  // namespace quillet
