// Conversation: what the compare control asks its host and what it makes
// of the answers: the GetInfo requests of a row's painting, the popup menu
// built from a kind-5 answer, the menu command's side and path, and the
// hover report.
//
//   RowPlan plan = PlanRow(row, handle, columns, [&](GetInfoRequest& r) {
//     RaiseGetInfo(r.kind, r.row, r.column, r.retValue);
//     return true;
//   });
//   for (const CellPlan& cell : plan.cells) ... draw ...
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/Variant.h"
#include "treelist/TreeLayout.h"
#include "treelist/TreeModel.h"

namespace quillet {

// The kinds of GetInfo.
enum class InfoKind : int32_t {
  Text = 1,      // the text of a side cell (column 1 or 3)
  Mark = 2,      // the middle mark's image index, -1 for none
  Click = 3,     // a click in the middle cell; the answer is ignored
  Badge = 4,     // a side's badge image index (side 1 or 2), -1 for none
  Menu = 5,      // a side's popup menu entries (side 1 or 2)
};

// One GetInfo request; the host answers in retValue.
struct GetInfoRequest {
  InfoKind kind;
  uint32_t row;
  int32_t column;
  automation::Variant retValue;
};
// The host's side of the conversation. False when the host raised an error
// instead of answering; the request then counts as answered with nothing.
using GetInfoFn = std::function<bool(GetInfoRequest&)>;

// ImageAnswer: an image index from a kind-2 or kind-4 answer. The value is
// taken as a 32-bit integer whatever its type, so Empty counts as 0; values
// that cannot be one (arrays, objects, Null, text that is no number) and
// unanswered requests count as -1, no image.
int32_t ImageAnswer(const automation::Variant& answer, bool answered = true);

// The built-in images.
inline constexpr int32_t kBadgeCount = 2;   // NEW, REMOVED
inline constexpr int32_t kMarkCount = 4;    // "--", left arrow, right arrow, "??"

// CellPlan: what to paint in one column of a row, in the order of the
// requests that produced it.
struct CellPlan {
  int32_t column = 0;
  int32_t left = 0;   // the cell's x span in content coordinates
  int32_t right = 0;
  bool ellipse = false;        // side cell of a marked side
  int32_t badge = -1;          // side cell: the badge index, -1 none
  std::optional<std::string> text;  // side cell: the text answered
  int32_t mark = -1;           // middle cell: the mark index, -1 none
};
struct RowPlan {
  std::vector<CellPlan> cells;
  int32_t requests = 0;  // GetInfo requests raised
};

// PlanRow: raises the requests of one painted row, for columns 1 to
// count - 1: kind 2 (column 0) first for every column; then, on sides,
// kind 4 with the side and kind 1 with the column, the latter with the
// RetValue still holding the kind-4 answer; RetValue starts empty for each
// cell. Columns beyond 3 raise kind 2 only and paint nothing.
RowPlan PlanRow(const RowData& row, uint32_t handle, const ColumnModel& columns, const GetInfoFn& getInfo);

// The commands the control answers, and the popup entries' first command.
inline constexpr int32_t kFirstCommand = 0x8000;
inline constexpr int32_t kLastCommand = 0x80C8;
inline constexpr int32_t kFirstEntryCommand = 0x8001;
inline bool IsControlCommand(int32_t command) { return command >= kFirstCommand && command <= kLastCommand; }

// MenuEntry: one entry of a popup menu.
struct MenuEntry {
  enum class Kind { Separator, Command, Submenu } kind = Kind::Separator;
  std::string text;
  int32_t command = 0;               // Command entries
  std::vector<MenuEntry> entries;    // Submenu entries
};

// BuildPopupMenu: the popup a kind-5 answer asks for, or nothing when the
// answer is not an array. Element k of the array: "-" a separator; another
// string an entry with command 0x8001 + k; an array a submenu captioned with
// its element 0 holding its further strings (same "-" rule), each with the
// command 0x8001 + k of the submenu's position; anything else nothing, its
// position used up. Arrays inside a submenu and entries whose command would
// lie beyond 0x80C8 are left out: they could raise nothing.
std::optional<std::vector<MenuEntry>> BuildPopupMenu(const automation::Variant& answer);

// The container's own menu: "&Ignore..." (0x8001), a separator,
// "P&roperties..." (0x8003).
std::vector<MenuEntry> ContainerMenu();

// MenuClick: what the control reports for a menu command.
struct MenuClick {
  int32_t index = 0;   // the command less 0x8000
  int32_t side = 0;    // 1 or 2 for the side whose mark was set, else 0
  std::string path;    // the selected row's path A.B.C
};
// TakeMenuClick: for command `command` with `selected` the selected row:
// clears the row's first set side mark and reports its side. Nothing when
// no row is selected or the command is not the control's.
std::optional<MenuClick> TakeMenuClick(TreeModel& model, uint32_t selected, int32_t command);

// HoverTracker: reports a row's hover text only when it differs from the
// last one reported.
class HoverTracker {
 public:
  // The text to report for a move over a row with `data` (null: a row
  // without data or empty space, which reports nothing).
  std::optional<std::string> Move(const RowData* data);

 private:
  std::string last_;
};

}  // namespace quillet
