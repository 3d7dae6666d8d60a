// TextView: the compare control's rows as text, for a terminal: the same
// row model and the same GetInfo conversation as the control's painting,
// with columns measured in characters instead of pixels.
//
//   std::string text = RenderText(model, {{"Element", 40}, {"Model", 28}, {"", 4}, {"Code", 28}}, host);
#pragma once

#include <string>
#include <vector>

#include "treelist/Conversation.h"
#include "treelist/TreeModel.h"

namespace quillet {

struct TextColumn {
  std::string title;
  int32_t width;  // in characters
};

// RenderText: a header line, a rule, and one line per row in tree order
// (every row expanded), each cell cut to its column with "..." when too long.
// Side cells show the badge ("[NEW]", "[REMOVED]") before the text, the
// middle cell the mark ("--", "<-", "->", "??"); the side mark of a row
// shows as "( ... )".
std::string RenderText(const TreeModel& model, const std::vector<TextColumn>& columns, const GetInfoFn& getInfo);

// Fit: `text` cut or padded to `width` characters (UTF-8 aware), centred
// when `centre` is set.
std::string Fit(const std::string& text, int32_t width, bool centre);

}  // namespace quillet
