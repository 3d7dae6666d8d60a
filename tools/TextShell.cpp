/*
 * Draws dialogs and message boxes as text and answers them from a scenario or, when interactive,
 * from lines typed by a person. Load hands the scenario to the ScriptedShell base as queued
 * answers and one script per dialog block. Scripts go through RunSteps and typed input through
 * AskAtTerminal, and both end in RunStep, so a step acts the same from either side. A mistake in a
 * step ends a scripted run but is only printed at the terminal. Refresh and DrawProgress remember
 * what they last drew, which keeps repeats out of the output.
 */
#include "tools/TextShell.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "automation/Error.h"
#include "automation/Text.h"

namespace halyard::host {

using ui::scripted::ScriptFailure;

namespace {

// Captions carry "&" before their access key; "&&" is a literal "&".
std::string Plain(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A "&" at the very end has no key after it and is kept. "&Save && Close" comes out as "Save &
    // Close".
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// The pair "\r\n" must go first: replacing "\n" alone would leave a stray carriage return in the
// line. "a\r\nb" becomes "a / b".
std::string OneLine(const std::string& text) {
  std::string out = automation::ReplaceAll(automation::ReplaceAll(text, "\r\n", " / "), "\n", " / ");
  return out;
}

std::string AnswerName(int answer) {
  switch (answer) {
    case ui::mb::kIdOk: return "OK";
    case ui::mb::kIdCancel: return "Cancel";
    case ui::mb::kIdYes: return "Yes";
    case ui::mb::kIdNo: return "No";
    default: return std::to_string(answer);
  }
}

// The low four bits of the flags choose the buttons, and a set not listed here gets OK alone. The
// order matters: ShowMessage takes the first entry as the automatic answer, and AskAnswer numbers
// the entries as they stand.
std::vector<int> AnswersFor(int flags) {
  switch (flags & 0x0F) {
    case ui::mb::kOkCancel: return {ui::mb::kIdOk, ui::mb::kIdCancel};
    case ui::mb::kYesNo: return {ui::mb::kIdYes, ui::mb::kIdNo};
    case 3: return {ui::mb::kIdYes, ui::mb::kIdNo, ui::mb::kIdCancel};
    default: return {ui::mb::kIdOk};
  }
}

std::string IconName(int flags) {
  switch (flags & 0xF0) {
    case ui::mb::kCritical: return "error";
    case ui::mb::kQuestion: return "question";
    case ui::mb::kExclamation: return "warning";
    case ui::mb::kInformation: return "information";
    default: return "message";
  }
}

// With min 0, max 200, value 50 and width 30 the share is 7.5, which rounds to 8 marks and 22
// dots. An empty range draws an empty bar instead of dividing by zero. The clamp matters for a
// value outside the range: a negative count cast to size_t would ask for a huge string.
std::string Bar(double min, double max, double value, int width) {
  double span = max - min;
  int filled = span > 0 ? static_cast<int>(std::lround((value - min) / span * width)) : 0;
  filled = std::clamp(filled, 0, width);
  return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), '.') + "]";
}

// The row of `list` that `which` names (see Scenario::RowNamed).
int32_t FindRow(const ui::ListView& list, const std::string& which) {
  // The row's own text goes in as the first cell, the one that the errors of RowNamed and NoRow
  // quote.
  std::vector<std::vector<std::string>> rows;
  for (int32_t r = 0; r < list.RowCount(); ++r) {
    const auto& row = list.RowAt(r);
    rows.push_back({std::string(row.text)});
    for (const auto& sub : row.subItems) rows.back().push_back(sub.text);
  }
  int32_t found = Scenario::RowNamed(rows, which, list.Name());
  if (found < 0) throw std::runtime_error(Scenario::NoRow(rows, which, list.Name()));
  return found;
}

// Text wins over an index here, the reverse of RowNamed: with items "10" and "20", the word 10
// picks item 0 by its text and the word 1 picks item 1 by its index. Of equal items the first is
// taken. A caption matches with or without its access-key mark.
int32_t FindItem(const std::vector<std::string>& items, const std::string& which, const std::string& name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == which || Plain(items[i]) == which) return static_cast<int32_t>(i);
  bool numeric = !which.empty() && std::all_of(which.begin(), which.end(), ::isdigit);
  if (numeric && std::stoul(which) < items.size()) return std::stoi(which);
  throw std::runtime_error("no item \"" + which + "\" in " + name);
}

}  // namespace

TextShell::TextShell(std::ostream& out, std::istream& in, bool interactive)
    : out_(out), in_(in), interactive_(interactive) {
  SetIdleLimit(5 * 60 * 1000);
  // The script holds this, so the shell must stay at its address while scripts can run. Without a
  // terminal it does nothing.
  SetDefaultScript([this](ui::Dialog& d, ScriptedShell&) {
    if (interactive_) AskAtTerminal(d);
  });
}

void TextShell::Load(const Scenario& scenario) {
  for (const auto& m : scenario.messages) AnswerNext(m.answer, m.textPart);
  // The empty path that Parse stores for "cancel" becomes nullopt here.
  for (const auto& f : scenario.openFiles) AnswerOpenFile(f.empty() ? std::nullopt : std::optional<std::string>(f));
  for (const auto& block : scenario.dialogs) {
    // The script runs when the dialog is shown, perhaps after the scenario is gone, so it owns a
    // copy of the steps.
    auto steps = block.steps;
    OnDialog(block.dialog, [this, steps](ui::Dialog& d, ScriptedShell&) {
      RunSteps(d, steps);
      // Steps that leave the dialog open hand it to the person, if there is one.
      if (!d.IsClosed() && interactive_) AskAtTerminal(d);
    });
  }
}

std::string TextShell::Render(const ui::Dialog& dialog) {
  std::ostringstream s;
  const std::string title = Plain(dialog.Caption());
  // The rule shrinks as the title grows: 7 letters get 53 dashes, 60 or more get 2. The size is
  // tested first because an unsigned subtraction below zero would wrap.
  s << "+-- " << title << " " << std::string(title.size() < 60 ? 60 - title.size() : 2, '-') << "\n";
  std::vector<std::string> buttons;
  auto flushButtons = [&] {
    if (buttons.empty()) return;
    s << "|  ";
    for (const auto& b : buttons) s << b << " ";
    s << "\n";
    buttons.clear();
  };
  for (const ui::Control* c : dialog.Controls()) {
    // Timers and images are dropped before the first switch, so one lying between two buttons does
    // not break their row.
    if (!c->Visible() || c->Kind() == ui::ControlKind::Timer || c->Kind() == ui::ControlKind::Image) continue;
    switch (c->Kind()) {
      case ui::ControlKind::Button: {
        std::string b = "[ " + Plain(c->Caption()) + " ]";
        if (!c->Enabled()) b = "( " + Plain(c->Caption()) + " )";
        buttons.push_back(b);
        continue;
      }
      // Buttons are gathered and written as one row when another kind of control follows. The
      // continue above keeps them out of the second switch.
      default: flushButtons();
    }
    switch (c->Kind()) {
      case ui::ControlKind::Label:
        if (!c->Caption().empty()) s << "|  " << OneLine(Plain(c->Caption())) << "\n";
        break;
      case ui::ControlKind::Frame: s << "|  -- " << Plain(c->Caption()) << " --\n"; break;
      case ui::ControlKind::CheckBox: {
        auto* box = static_cast<const ui::CheckBox*>(c);
        s << "|  " << (box->Checked() ? "[x] " : "[ ] ") << Plain(c->Caption()) << (c->Enabled() ? "" : " (disabled)")
          << "\n";
        break;
      }
      case ui::ControlKind::TextBox: s << "|  " << c->Name() << ": " << c->Caption() << "\n"; break;
      case ui::ControlKind::ComboBox: {
        auto* combo = static_cast<const ui::ComboBox*>(c);
        s << "|  " << c->Name() << ": < " << combo->Text() << " >" << (c->Enabled() ? "" : " (disabled)");
        if (combo->ListCount() > 0) {
          s << "  of:";
          for (const auto& item : combo->Items()) s << " \"" << item << "\"";
        }
        s << "\n";
        break;
      }
      case ui::ControlKind::ListBox: {
        auto* list = static_cast<const ui::ListBox*>(c);
        s << "|  " << c->Name() << ":\n";
        for (int32_t i = 0; i < list->ListCount(); ++i)
          s << "|    " << (i == list->ListIndex() ? "> " : "  ") << list->Items()[static_cast<size_t>(i)] << "\n";
        break;
      }
      case ui::ControlKind::ListView: {
        auto* list = static_cast<const ui::ListView*>(c);
        s << "|  " << c->Name() << (c->Enabled() ? "" : " (disabled)") << ":";
        for (const auto& col : list->columns) s << " | " << (col.caption.empty() ? "-" : col.caption);
        s << "\n";
        for (int32_t r = 0; r < list->RowCount(); ++r) {
          const auto& row = list->RowAt(r);
          s << "|    " << (r == list->Selected() ? ">" : " ") << (list->checkboxes ? (row.checked ? "[x] " : "[ ] ") : " ")
            << row.text;
          for (const auto& sub : row.subItems) s << " | " << sub.text;
          s << "\n";
        }
        if (list->RowCount() == 0) s << "|    (empty)\n";
        break;
      }
      case ui::ControlKind::ProgressBar: {
        auto* bar = static_cast<const ui::ProgressBar*>(c);
        // Counted from Min: a bar from 10 to 60 standing at 25 reads "15 of 50".
        s << "|  " << Bar(bar->Min(), bar->Max(), bar->Value(), 30) << " " << bar->Value() - bar->Min() << " of "
          << bar->Max() - bar->Min() << "\n";
        break;
      }
      default: break;
    }
  }
  // Writes the buttons that no other control followed; without it a closing row of buttons would
  // be lost.
  flushButtons();
  s << "+" << std::string(64, '-') << "\n";
  return s.str();
}

void TextShell::Refresh(const ui::Dialog& dialog) {
  if (dialog.IsClosed() || quiet_) return;
  std::string now = Render(dialog);
  // A dialog not drawn yet gets an empty entry here. Render returns at least a title and a bottom
  // line, so the first drawing differs from it and is written.
  std::string& last = lastDrawn_[&dialog];
  if (now == last) return;
  last = now;
  out_ << now << std::flush;
}

void TextShell::DrawProgress(const ui::Dialog& dialog, const ui::ProgressBar& bar) {
  if (quiet_) return;
  double span = bar.Max() - bar.Min();
  int percent = span > 0 ? static_cast<int>((bar.Value() - bar.Min()) * 100 / span) : 0;
  auto it = lastPercent_.find(&bar);
  // A bar that starts over (a new step) is drawn again from its next
  // quarter; within a step only each further quarter and the end are drawn.
  if (it == lastPercent_.end() || percent < it->second) {
    // A bar first seen at 10 percent is noted but not drawn, and is next drawn once it reaches 35.
    // First seen at 30, it is drawn at once. After a drawing at 35 the next marks are 60 and 85,
    // and then 100, which the second test lets through though it is only 15 further.
    lastPercent_[&bar] = percent;
    if (percent < 25) return;
    it = lastPercent_.find(&bar);
  } else if (percent < it->second + 25 && !(percent == 100 && it->second != 100)) {
    return;
  }
  it->second = percent;
  std::string step;
  if (const ui::Control* label = dialog.FindControl("lblProgress")) step = Plain(label->Caption());
  out_ << "   " << Bar(bar.Min(), bar.Max(), bar.Value(), 30) << " " << percent << "%";
  if (!step.empty()) out_ << "  " << step;
  out_ << "\n" << std::flush;
}

// A progress bar is drawn as it moves, since a long task may run without a Refresh. Other changes
// show at the next Refresh.
void TextShell::OnChanged(ui::Dialog& dialog, const ui::Control* control) {
  if (control && control->Kind() == ui::ControlKind::ProgressBar)
    DrawProgress(dialog, *static_cast<const ui::ProgressBar*>(control));
}

int TextShell::ShowMessage(const std::string& text, int flags, const std::string& title) {
  // Brings the open dialogs up to date first, so the output shows the state in which the box
  // appeared.
  for (auto* d : OpenDialogs()) Refresh(*d);
  out_ << "** " << IconName(flags) << " box \"" << title << "\":\n";
  std::istringstream lines(automation::ReplaceAll(text, "\r\n", "\n"));
  std::string line;
  while (std::getline(lines, line)) out_ << "**   " << line << "\n";
  int answer;
  // A queued answer goes before the automatic one, and both go before the person. With no queued
  // answer, no automatic answer and no terminal, the base class decides what happens.
  if (!HasQueuedAnswer() && autoAnswer_) {
    answer = AnswersFor(flags).front();
  } else if (HasQueuedAnswer() || !interactive_) {
    answer = ScriptedShell::ShowMessage(text, flags, title);
  } else {
    answer = AskAnswer(flags);
  }
  out_ << "** answer: " << AnswerName(answer) << "\n" << std::flush;
  // Reached only once there is an answer: a box whose answer raised an error is not recorded.
  shown_.push_back({text, title, flags, answer});
  return answer;
}

int TextShell::AskAnswer(int flags) {
  std::vector<int> answers = AnswersFor(flags);
  for (;;) {
    out_ << "** choose:";
    for (size_t i = 0; i < answers.size(); ++i) out_ << "  " << i + 1 << ") " << AnswerName(answers[i]);
    out_ << "\n> " << std::flush;
    std::string line;
    // Without this the loop would ask forever once the input has ended.
    if (!std::getline(in_, line)) throw ScriptFailure("input ended while a message box was waiting for an answer");
    try {
      // For a Yes/No box, "2" returns answers[1], which is No. Text that is no number raises an
      // exception, swallowed below, and a number out of range falls through; either way the
      // question is asked again.
      size_t choice = std::stoul(line);
      if (choice >= 1 && choice <= answers.size()) return answers[choice - 1];
    } catch (const std::exception&) {
    }
  }
}

bool TextShell::ShowOpenFile(const ui::OpenFileRequest& request, std::string& chosenPath) {
  out_ << "** open-file dialog \"" << request.title << "\" in " << request.initialFolder << "\n";
  bool ok;
  if (HasQueuedOpenFileAnswer() || !interactive_) {
    ok = ScriptedShell::ShowOpenFile(request, chosenPath);
  } else {
    out_ << "** file path (empty cancels)\n> " << std::flush;
    std::string line;
    // At the end of the input the line stays empty, which cancels the dialog, where AskAnswer
    // would raise an error.
    std::getline(in_, line);
    ok = !line.empty();
    if (ok) chosenPath = line;
  }
  out_ << "** " << (ok ? "chosen: " + chosenPath : std::string("cancelled")) << "\n" << std::flush;
  return ok;
}

void TextShell::Beep() {
  ScriptedShell::Beep();
  out_ << "** (beep)\n";
}

void TextShell::ShowModal(ui::Dialog& dialog, ui::Dialog* owner) {
  ++depth_;
  // Lowers depth_ on leaving the method, also when a script's error passes through ShowModal.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  if (!quiet_) out_ << "== dialog " << dialog.Name() << " opens\n";
  ScriptedShell::ShowModal(dialog, owner);
  // Drawings are kept by the dialog's address. Left in place, this one would suppress the first
  // drawing of a later showing at that address if it looked the same.
  lastDrawn_.erase(&dialog);
  if (!quiet_) out_ << "== dialog " << dialog.Name() << " closed\n" << std::flush;
}

void TextShell::RunSteps(ui::Dialog& dialog, const std::vector<Scenario::Step>& steps) {
  for (const auto& step : steps) {
    // An earlier step may have closed the dialog; the steps after it are then dropped without an
    // error.
    if (dialog.IsClosed()) return;
    if (onIdle) onIdle();
    Refresh(dialog);
    std::ostringstream said;
    said << "-> " << step.verb;
    for (const auto& a : step.args) said << " " << a;
    if (!quiet_) out_ << said.str() << "\n";
    try {
      RunStep(dialog, step);
    } catch (const std::runtime_error& e) {
      if (dynamic_cast<const ScriptFailure*>(&e) || dynamic_cast<const automation::Error*>(&e)) throw;
      throw ScriptFailure((step.origin.empty() ? "scenario line " + std::to_string(step.line) : step.origin) + ": " +
                          e.what());
    }
  }
  Refresh(dialog);
}

// Expects the verb in lower case, as Parse and AskAtTerminal supply it. Mistakes are raised as
// plain runtime errors without a place, which RunSteps adds and AskAtTerminal has no need of.
void TextShell::RunStep(ui::Dialog& dialog, const Scenario::Step& step) {
  const auto& a = step.args;
  auto need = [&](size_t n) {
    if (a.size() < n) throw std::runtime_error("'" + step.verb + "' needs " + std::to_string(n) + " argument(s)");
  };
  auto control = [&](const std::string& name) -> ui::Control& {
    ui::Control* c = dialog.FindControl(name);
    if (!c) throw std::runtime_error("dialog " + dialog.Name() + " has no control " + name);
    return *c;
  };
  auto listView = [&](const std::string& name) -> ui::ListView& {
    auto* l = dynamic_cast<ui::ListView*>(&control(name));
    if (!l) throw std::runtime_error(name + " is not a list view");
    return *l;
  };
  if (step.verb == "wait") {
    need(1);
    // Milliseconds checks the word again because a step typed at the terminal has not been through
    // Parse.
    Elapse(Scenario::Milliseconds(a[0]));
    if (onIdle) onIdle();
  } else if (step.verb == "click" || step.verb == "dblclick") {
    need(2);
    auto& l = listView(a[0]);
    int32_t row = FindRow(l, a[1]);
    step.verb == "click" ? l.UserClick(row) : l.UserDoubleClick(row);
  } else if (step.verb == "check" || step.verb == "uncheck") {
    need(2);
    auto& l = listView(a[0]);
    bool on = step.verb == "check";
    if (automation::EqualsNoCase(a[1], "all")) {
      // RowCount is asked again before each row, so the loop keeps within the list if checking a
      // row changes its length.
      for (int32_t r = 0; r < l.RowCount(); ++r) l.UserCheck(r, on);
    } else {
      l.UserCheck(FindRow(l, a[1]), on);
    }
  } else if (step.verb == "press") {
    need(1);
    auto* b = dynamic_cast<ui::Button*>(&control(a[0]));
    if (!b) throw std::runtime_error(a[0] + " is not a button");
    // Refuses what a person could not do either. The drawing it speaks of comes from the Refresh
    // that both callers make before a step.
    if (!b->Enabled() || !b->Visible())
      throw std::runtime_error(a[0] + " (" + Plain(b->Caption()) + ") is disabled in the dialog as drawn above");
    b->Click();
  } else if (step.verb == "select") {
    need(2);
    ui::Control& c = control(a[0]);
    if (auto* combo = dynamic_cast<ui::ComboBox*>(&c)) combo->SetListIndex(FindItem(combo->Items(), a[1], a[0]));
    else if (auto* list = dynamic_cast<ui::ListBox*>(&c)) list->SetListIndex(FindItem(list->Items(), a[1], a[0]));
    else throw std::runtime_error(a[0] + " is not a list");
  } else if (step.verb == "type") {
    need(2);
    ui::Control& c = control(a[0]);
    if (auto* combo = dynamic_cast<ui::ComboBox*>(&c)) combo->SetText(a[1]);
    else if (auto* box = dynamic_cast<ui::TextBox*>(&c)) box->SetText(a[1]);
    else throw std::runtime_error(a[0] + " takes no text");
  } else if (step.verb == "toggle") {
    need(1);
    auto* box = dynamic_cast<ui::CheckBox*>(&control(a[0]));
    if (!box) throw std::runtime_error(a[0] + " is not a check box");
    box->SetChecked(!box->Checked());
  } else if (step.verb == "escape") {
    dialog.PressEscape();
  } else if (step.verb == "enter") {
    dialog.PressEnter();
  } else if (step.verb == "close") {
    dialog.CloseBox();
  }
}

namespace {

// Pairs the text a person reads with a step ready for RunStep, so picking a number needs no
// parsing.
struct Choice {
  std::string label;
  Scenario::Step step;
};

// What a person could do in the dialog now, as numbered choices.
std::vector<Choice> ChoicesFor(const ui::Dialog& dialog) {
  std::vector<Choice> choices;
  auto add = [&](std::string label, std::string verb, std::vector<std::string> args) {
    choices.push_back({std::move(label), {std::move(verb), std::move(args), 0, {}}});
  };
  for (const ui::Control* c : dialog.Controls()) {
    if (!c->Visible() || !c->Enabled()) continue;
    switch (c->Kind()) {
      case ui::ControlKind::Button: add("press " + Plain(c->Caption()), "press", {c->Name()}); break;
      case ui::ControlKind::CheckBox: add("toggle " + Plain(c->Caption()), "toggle", {c->Name()}); break;
      case ui::ControlKind::ComboBox: {
        auto* combo = static_cast<const ui::ComboBox*>(c);
        // The current item is left out, as choosing it would change nothing.
        for (int32_t i = 0; i < combo->ListCount(); ++i)
          if (i != combo->ListIndex())
            add(c->Name() + ": choose \"" + combo->Items()[static_cast<size_t>(i)] + "\"", "select",
                {c->Name(), std::to_string(i)});
        break;
      }
      case ui::ControlKind::ListView: {
        auto* list = static_cast<const ui::ListView*>(c);
        for (int32_t r = 0; r < list->RowCount(); ++r) {
          const auto& row = list->RowAt(r);
          // Joins the row's texts for reading and skips blank ones: "Book", "" and "3" give "Book
          // | 3".
          std::string text(row.text);
          for (const auto& sub : row.subItems)
            if (!sub.text.empty()) text += (text.empty() ? "" : " | ") + sub.text;
          // A list with check boxes offers the opposite of each row's state; other lists offer a
          // click on the rows not selected. Rows go by index, which RowNamed tries first, so two
          // rows with the same text stay apart.
          if (list->checkboxes)
            add(c->Name() + ": " + (row.checked ? "uncheck " : "check ") + text, row.checked ? "uncheck" : "check",
                {c->Name(), std::to_string(r)});
          else if (r != list->Selected())
            add(c->Name() + ": select " + text, "click", {c->Name(), std::to_string(r)});
        }
        break;
      }
      default: break;
    }
  }
  add("wait a second", "wait", {"1000"});
  return choices;
}

}  // namespace

void TextShell::AskAtTerminal(ui::Dialog& dialog) {
  // Let the dialog settle first: timers due now (a first refresh, an
  // analysis) run before the person is asked.
  Elapse(1000);
  // Tested before the first question too, since a timer run by the Elapse above may have closed
  // the dialog.
  while (!dialog.IsClosed()) {
    if (onIdle) onIdle();
    Refresh(dialog);
    std::vector<Choice> choices = ChoicesFor(dialog);
    out_ << "?? " << Plain(dialog.Caption()) << ": what now?\n";
    for (size_t i = 0; i < choices.size(); ++i) out_ << "   " << i + 1 << ") " << choices[i].label << "\n";
    out_ << "   (or type a scenario step, e.g. 'type cmbFileList C:\\x.cs')\n> " << std::flush;
    std::string line;
    if (!std::getline(in_, line)) throw ScriptFailure("input ended while dialog " + dialog.Name() + " was open");
    auto words = Scenario::Words(line);
    if (words.empty()) continue;
    Scenario::Step step;
    // Digits standing alone pick from the list just printed; anything else is taken as a step.
    bool number = std::all_of(words[0].begin(), words[0].end(), ::isdigit) && words.size() == 1;
    if (number) {
      size_t pick = std::stoul(words[0]);
      if (pick < 1 || pick > choices.size()) {
        out_ << "   " << words[0] << " is not one of the choices\n";
        continue;
      }
      step = choices[pick - 1].step;
    } else {
      // The verb is lowered as in Parse, because RunStep compares it exactly.
      step = {automation::ToLowerAscii(words[0]), std::vector<std::string>(words.begin() + 1, words.end()), 0, {}};
    }
    try {
      RunStep(dialog, step);
      Elapse(0);
    } catch (const automation::Error&) {
      // This handler and the next must stand before the general one, which would print the error
      // and carry on.
      throw;
    } catch (const ScriptFailure&) {
      throw;
    } catch (const std::exception& e) {
      // A mistyped step costs only this message; the loop then draws what changed and asks again.
      out_ << "   " << e.what() << "\n";
    }
  }
}

}  // namespace halyard::host
