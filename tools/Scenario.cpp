/*
 * Turns scenario text into queued answers and blocks of dialog steps, and matches a step's word to
 * a row of a list. FromFile passes the file's text to Parse, which cuts each line with Words and
 * remembers which dialog block is open. A mistake raises an error, so no half-parsed scenario is
 * returned. RowNamed and NoRow work later, while steps run, on plain cell texts.
 */
#include "tools/Scenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "automation/Text.h"
#include "ui/Shell.h"

namespace halyard::host {

// The flag any tells an empty word from no word: a pair of quotes yields an empty word, a run of
// blanks yields none. Quotes may open inside a word, so a"b c"d is the one word ab cd. An unquoted
// # ends the line, and a word begun before it still counts.
std::vector<std::string> Scenario::Words(const std::string& line) {
  std::vector<std::string> words;
  std::string current;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(current);
      current.clear();
      any = false;
    } else if (!quoted && c == '#') {
      break;
    } else {
      current += c;
      any = true;
    }
  }
  if (quoted) throw std::runtime_error("unterminated quote");
  if (any) words.push_back(current);
  return words;
}

// Fewer than ten digits are accepted, at most 999999999, so stoll cannot overflow. A sign, a blank
// or an empty word is refused.
int64_t Scenario::Milliseconds(const std::string& word) {
  bool digits = !word.empty() && word.size() < 10;
  for (char c : word) digits = digits && c >= '0' && c <= '9';
  if (!digits) throw std::runtime_error("wait takes a number of milliseconds, not '" + word + "'");
  return std::stoll(word);
}

int Scenario::AnswerFromWord(const std::string& word) {
  std::string w = automation::ToLowerAscii(word);
  if (w == "ok") return ui::mb::kIdOk;
  if (w == "cancel") return ui::mb::kIdCancel;
  if (w == "yes") return ui::mb::kIdYes;
  if (w == "no") return ui::mb::kIdNo;
  return 0;
}

Scenario Scenario::Parse(const std::string& text) {
  static const std::vector<std::string> kVerbs = {"wait",  "click",  "dblclick", "check",  "uncheck", "press",
                                                  "select", "type",  "toggle",   "escape", "enter",   "close"};
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Points into scenario.dialogs, whose elements would move if the vector grew. It stays valid
  // because lines inside a block never reach the push_back below: a dialog line before end is
  // refused as an unknown step.
  DialogSteps* open = nullptr;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("scenario line " + std::to_string(number) + ": " + why);
  };
  while (std::getline(lines, line)) {
    ++number;
    // FromFile reads in binary, so a CRLF line still ends in a carriage return, which would stick
    // to its last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    try {
      words = Words(line);
    } catch (const std::runtime_error& e) {
      fail(e.what());
    }
    if (words.empty()) continue;
    const std::string verb = automation::ToLowerAscii(words[0]);
    if (open) {
      if (verb == "end") {
        open = nullptr;
        continue;
      }
      bool known = false;
      for (const auto& v : kVerbs) known = known || v == verb;
      if (!known) fail("unknown dialog step '" + words[0] + "'");
      // A bad wait is refused here, before the scenario starts. Arguments of the other verbs are
      // checked in TextShell::RunStep, where the dialog's controls can be looked up.
      if (verb == "wait") {
        if (words.size() != 2) fail("wait needs a number of milliseconds");
        try {
          Milliseconds(words[1]);
        } catch (const std::runtime_error& e) {
          fail(e.what());
        }
      }
      open->steps.push_back({verb, std::vector<std::string>(words.begin() + 1, words.end()), number, {}});
      continue;
    }
    if (verb == "message") {
      if (words.size() < 2 || !AnswerFromWord(words[1])) fail("message needs an answer: ok, cancel, yes or no");
      scenario.messages.push_back({AnswerFromWord(words[1]), words.size() > 2 ? words[2] : std::string()});
    } else if (verb == "open-file") {
      if (words.size() != 2) fail("open-file needs a path or 'cancel'");
      scenario.openFiles.push_back(automation::EqualsNoCase(words[1], "cancel") ? std::string() : words[1]);
    } else if (verb == "dialog") {
      if (words.size() != 2) fail("dialog needs a dialog name");
      scenario.dialogs.push_back({words[1], {}});
      open = &scenario.dialogs.back();
    } else {
      fail("unknown line '" + words[0] + "'");
    }
  }
  if (open) throw std::runtime_error("scenario: dialog " + open->dialog + " has no 'end'");
  return scenario;
}

Scenario Scenario::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read scenario file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

void Scenario::SetOrigins(const std::function<std::string(const Step&)>& of) {
  for (auto& d : dialogs)
    for (auto& step : d.steps) step.origin = of(step);
}

// An index inside the list wins over text; a number past its end is tried as text. Whole cells are
// compared before last parts: with rows Book and Acme::Book, Book picks row 0 in the first pass,
// while with Acme::Book and Shop::Book the second pass finds two rows and raises an error.
int32_t Scenario::RowNamed(const std::vector<std::vector<std::string>>& rows, const std::string& which,
                           const std::string& list) {
  bool numeric = !which.empty() && std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (numeric) {
    size_t index = std::stoul(which);
    if (index < rows.size()) return static_cast<int32_t>(index);
  }
  auto lastPart = [](const std::string& cell) {
    size_t at = cell.rfind("::");
    return at == std::string::npos ? cell : cell.substr(at + 2);
  };
  for (int pass = 0; pass < 2; ++pass) {
    auto matches = [&](const std::string& cell) { return pass == 0 ? cell == which : lastPart(cell) == which; };
    int32_t found = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (std::none_of(rows[r].begin(), rows[r].end(), matches)) continue;
      if (found >= 0 && found != static_cast<int32_t>(r))
        throw std::runtime_error("\"" + which + "\" names more than one row in " + list + " (\"" +
                                 rows[static_cast<size_t>(found)].front() + "\", \"" + rows[r].front() +
                                 "\"); give the whole name");
      found = static_cast<int32_t>(r);
    }
    if (found >= 0) return found;
  }
  return -1;
}

// Rows are shown by their first cell. Even a row without cells adds a pair of quotes, so empty
// names means no rows.
std::string Scenario::NoRow(const std::vector<std::vector<std::string>>& rows, const std::string& which,
                            const std::string& list) {
  std::string names;
  for (size_t r = 0; r < rows.size(); ++r) names += (r ? ", \"" : "\"") + (rows[r].empty() ? "" : rows[r].front()) + "\"";
  return "no row \"" + which + "\" in " + list +
         (names.empty() ? std::string(" (the list is empty)") : " (rows: " + names + ")");
}

}  // namespace halyard::host
