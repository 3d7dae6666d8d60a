#include "treelist/Conversation.h"

#include "automation/Error.h"
#include "treelist/resources/Strings.h"

namespace quillet {

using automation::Variant;
using automation::VarType;

int32_t ImageAnswer(const Variant& answer, bool answered) {
  if (!answered) return -1;
  switch (answer.Type()) {
    case VarType::Empty: return 0;
    case VarType::Bool:
    case VarType::Short:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::String:
      try {
        return answer.ToLong();
      } catch (const automation::Error&) {
        return -1;
      }
    default: return -1;
  }
}

RowPlan PlanRow(const RowData& row, uint32_t handle, const ColumnModel& columns, const GetInfoFn& getInfo) {
  RowPlan plan;
  auto ask = [&](InfoKind kind, int32_t column, Variant& ret) {
    GetInfoRequest request{kind, handle, column, std::move(ret)};
    ++plan.requests;
    bool answered = getInfo(request);
    ret = std::move(request.retValue);
    return answered;
  };
  for (int32_t i = 1; i < columns.Count(); ++i) {
    CellPlan cell;
    cell.column = i;
    cell.left = columns.Left(i);
    cell.right = columns.Right(i);
    Variant ret;
    bool markAnswered = ask(InfoKind::Mark, 0, ret);
    int32_t markAnswer = ImageAnswer(ret, markAnswered);
    if (i == 1 || i == 3) {
      int32_t side = i == 1 ? 1 : 2;
      cell.ellipse = row.sideMark[side - 1];
      ret = Variant();
      bool badgeAnswered = ask(InfoKind::Badge, side, ret);
      cell.badge = ImageAnswer(ret, badgeAnswered);
      if (cell.badge >= kBadgeCount) cell.badge = -1;
      // The text request sees the badge answer, as the host expects.
      if (ask(InfoKind::Text, i, ret) && ret.IsString()) cell.text = ret.RawString();
    } else if (i == 2) {
      cell.mark = markAnswer >= 0 && markAnswer < kMarkCount ? markAnswer : -1;
    }
    plan.cells.push_back(std::move(cell));
  }
  return plan;
}

namespace {

std::optional<MenuEntry> Entry(const Variant& v, int32_t command) {
  if (!v.IsString()) return std::nullopt;
  MenuEntry e;
  if (v.RawString() == "-") return e;
  e.kind = MenuEntry::Kind::Command;
  e.text = v.RawString();
  e.command = command;
  return e;
}

}  // namespace

std::optional<std::vector<MenuEntry>> BuildPopupMenu(const Variant& answer) {
  if (!answer.IsArray()) return std::nullopt;
  const auto& items = answer.ToArray().items;
  std::vector<MenuEntry> menu;
  for (size_t k = 0; k < items.size(); ++k) {
    const int64_t command = kFirstEntryCommand + static_cast<int64_t>(k);
    const Variant& item = items[k];
    bool inRange = command <= kLastCommand;
    if (item.IsString()) {
      if (item.RawString() != "-" && !inRange) continue;
      if (auto e = Entry(item, static_cast<int32_t>(command))) menu.push_back(std::move(*e));
    } else if (item.IsArray() && inRange) {
      const auto& sub = item.ToArray().items;
      MenuEntry submenu;
      submenu.kind = MenuEntry::Kind::Submenu;
      if (!sub.empty()) {
        try {
          submenu.text = sub[0].ToString();
        } catch (const automation::Error&) {
        }
      }
      for (size_t j = 1; j < sub.size(); ++j)
        if (auto e = Entry(sub[j], static_cast<int32_t>(command))) submenu.entries.push_back(std::move(*e));
      menu.push_back(std::move(submenu));
    }
  }
  return menu;
}

std::vector<MenuEntry> ContainerMenu() {
  std::vector<MenuEntry> menu(3);
  menu[0].kind = MenuEntry::Kind::Command;
  menu[0].text = GetString(strings::kMenuIgnore);
  menu[0].command = kFirstCommand + 1;
  menu[2].kind = MenuEntry::Kind::Command;
  menu[2].text = GetString(strings::kMenuProperties);
  menu[2].command = kFirstCommand + 3;
  return menu;
}

std::optional<MenuClick> TakeMenuClick(TreeModel& model, uint32_t selected, int32_t command) {
  if (!IsControlCommand(command)) return std::nullopt;
  RowData* data = model.Data(selected);
  if (!data) return std::nullopt;
  MenuClick click;
  click.index = command - kFirstCommand;
  click.path = model.Path(selected);
  for (int32_t side = 1; side <= 2; ++side) {
    if (data->sideMark[side - 1]) {
      data->sideMark[side - 1] = false;
      click.side = side;
      break;
    }
  }
  return click;
}

std::optional<std::string> HoverTracker::Move(const RowData* data) {
  if (!data) return std::nullopt;
  std::string text = data->Part(kHoverPart);
  if (text == last_) return std::nullopt;
  last_ = text;
  return text;
}

}  // namespace quillet
