#include "treelist/TextView.h"

#include "treelist/resources/Strings.h"

namespace quillet {

namespace {

// Characters, not bytes: continuation bytes do not count.
int32_t Length(const std::string& s) {
  int32_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Prefix(const std::string& s, int32_t chars) {
  size_t i = 0;
  int32_t n = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == chars) break;
      ++n;
    }
    ++i;
  }
  return s.substr(0, i);
}

int32_t Depth(const TreeModel& model, TreeModel::Handle row) {
  int32_t depth = 0;
  for (TreeModel::Handle p = model.Parent(row); p; p = model.Parent(p)) ++depth;
  return depth;
}

std::string BadgeText(int32_t badge) {
  if (badge == 0) return "[" + GetString(strings::kBadgeNew) + "]";
  if (badge == 1) return "[" + GetString(strings::kBadgeRemoved) + "]";
  return {};
}

std::string MarkText(int32_t mark) {
  switch (mark) {
    case 0: return GetString(strings::kMarkSame);
    case 1: return GetString(strings::kMarkLeft);
    case 2: return GetString(strings::kMarkRight);
    case 3: return GetString(strings::kMarkUnknown);
  }
  return {};
}

}  // namespace

std::string Fit(const std::string& text, int32_t width, bool centre) {
  if (width <= 0) return {};
  int32_t n = Length(text);
  if (n > width) return width <= 3 ? Prefix(text, width) : Prefix(text, width - 3) + "...";
  int32_t pad = width - n;
  int32_t left = centre ? pad / 2 : 0;
  return std::string(left, ' ') + text + std::string(pad - left, ' ');
}

std::string RenderText(const TreeModel& model, const std::vector<TextColumn>& columns, const GetInfoFn& getInfo) {
  std::vector<int32_t> widths;
  for (const auto& c : columns) widths.push_back(c.width);
  ColumnModel columnModel(widths);
  auto trim = [](std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
  };
  std::string out, header, rule;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) header += "|", rule += "+";
    header += Fit(columns[i].title, columns[i].width, true);
    rule += std::string(columns[i].width, '-');
  }
  out += trim(header) + trim(rule);
  for (TreeModel::Handle row : model.Rows()) {
    const RowData* data = model.Data(row);
    std::string line = Fit(std::string(2 * Depth(model, row), ' ') + data->Part(kNamePart),
                           columns.empty() ? 0 : columns[0].width, false);
    RowPlan plan = PlanRow(*data, row, columnModel, getInfo);
    for (const CellPlan& cell : plan.cells) {
      const int32_t width = columnModel.Width(cell.column);
      std::string text;
      if (cell.column == 1 || cell.column == 3) {
        text = BadgeText(cell.badge);
        if (cell.text && !cell.text->empty()) text += (text.empty() ? "" : " ") + *cell.text;
        if (cell.ellipse) text = "(" + text + ")";
      } else if (cell.column == 2) {
        text = MarkText(cell.mark);
      }
      line += "|" + Fit(text, width, true);
    }
    out += trim(line);
  }
  return out;
}

}  // namespace quillet
