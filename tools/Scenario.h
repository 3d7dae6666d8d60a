// Scenario: the answers halyard-host gives in place of a person.
//
// A scenario is a text file of lines; "#" starts a comment.
//
//   message yes "Connect package"      # next message box; must contain the text
//   open-file C:\work\Shop.sln          # next open-file dialog ("cancel" cancels)
//   dialog frmConnections               # steps for the next showing of that dialog
//     wait 1000                         # let timers run for 1000 ms
//     click ListViewVSProjects "Shop.Core"
//     press cmdConnect
//   end
//
// Dialog steps: wait <ms>; click|dblclick <list> <row>; check|uncheck
// <list> <row>|all; press <button>; select <combo-or-list> <item>; type
// <combo-or-text> <text>; toggle <check box>; escape; enter; close. A row
// is a 0-based index or a text that the row's text or one of its sub-items
// contains. Answers: ok, cancel, yes, no.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halyard::host {

struct Scenario {
  struct Message {
    int answer = 0;
    std::string textPart;
  };
  struct Step {
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
    // What the step answers for, when a command line made it ("--export
    // Nope"); a failing step names it instead of its line.
    std::string origin;
  };
  struct DialogSteps {
    std::string dialog;
    std::vector<Step> steps;
  };
  // In file order; messages and open-file answers are taken in order, each
  // dialog block by the next showing of its dialog.
  std::vector<Message> messages;
  std::vector<std::string> openFiles;  // "" cancels
  std::vector<DialogSteps> dialogs;

  // Parses a scenario; raises std::runtime_error naming the line of a
  // mistake.
  static Scenario Parse(const std::string& text);
  static Scenario FromFile(const std::string& path);
  // Splits a line into words; double quotes group words.
  static std::vector<std::string> Words(const std::string& line);
  // A step's milliseconds; raises std::runtime_error for anything else.
  static int64_t Milliseconds(const std::string& word);
  // "yes" -> 6 etc.; 0 for an unknown word.
  static int AnswerFromWord(const std::string& word);
  // Gives each dialog step the origin `of(step)` returns.
  void SetOrigins(const std::function<std::string(const Step&)>& of);

  // The row of a list that a step's word `which` names, given each row's
  // cells: an index, a cell's whole text, or the last part of a cell's
  // qualified name ("Book" for "Acme::Book"). A part of a name never picks
  // a row: "Book" must not choose "Acme::Books::Author". -1 for none;
  // raises std::runtime_error naming `list` when it names more than one.
  static int32_t RowNamed(const std::vector<std::vector<std::string>>& rows, const std::string& which,
                          const std::string& list);
  // The error for a row that no row of `list` answers to.
  static std::string NoRow(const std::vector<std::vector<std::string>>& rows, const std::string& which,
                           const std::string& list);
};

}  // namespace halyard::host
