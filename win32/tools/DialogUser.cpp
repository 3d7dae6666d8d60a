/*
 * Answers message boxes and dialogs from a worker thread while the caller's thread is held in the
 * call that showed them. Run polls about every 30 ms: a new message box goes to AnswerMessage, a
 * known dialog to RunDialog, which plays one unused scenario block through RunStep. Exceptions and
 * unanswered windows end up in Fail, which stops the polling. The failure and the message records
 * are shared with the caller's thread under mutex_; the other progress marks are the worker's own
 * while it runs. Start comes before the call to be answered, ThrowIfFailed after it.
 */
#include "win32/tools/DialogUser.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/Text.h"
#include "win32/com/WideText.h"
#include "win32/dialogs/DialogView.h"
#include "win32/uidriver/UiDriver.h"

namespace win32::host {

namespace {

using halyard::host::Scenario;
namespace ids = halyard::StringIDs;

// How each dialog's caption starts.
struct Known {
  // Compared with the dialog name of the scenario's blocks in RunDialog.
  const char* name;
  std::string caption;
};

// Run tries these in order and works in one window a round, so the earlier entry wins when two of
// them show at once.
std::vector<Known> KnownDialogs() {
  using halyard::GetResString;
  return {
      {"frmConnections", GetResString(ids::ConnectionsCaption)},
      {"frmMergeProgress", "Analysing Changes"},
      {"frmMergeProject", GetResString(ids::MergeProjectCaption)},
      {"frmExportNewClassFileChooser", GetResString(ids::AssignSelectedCaption)},
      {"frmExportNewClass", GetResString(ids::AssignClassesCaption)},
      {"frmBuildVSProject", "Build "},
      {"frmAbout", GetResString(ids::MessageTitle)},
  };
}

// The buffer starts zeroed, so a failed lookup gives an empty string; a class name over 63
// characters is cut.
std::wstring ClassOf(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}

bool IsIndex(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

DialogUser::DialogUser(Scenario scenario, bool yesToMessages, bool quiet)
    : scenario_(std::move(scenario)), yes_(yesToMessages), quiet_(quiet), driver_(std::make_unique<uidriver::Driver>()) {
  // Sized from the member, since the parameter has been moved from by now. Flag i belongs to block
  // i of scenario_.dialogs.
  blockUsed_.assign(scenario_.dialogs.size(), false);
}

// The worker uses this object's members, so it must be joined before they are destroyed.
DialogUser::~DialogUser() { Stop(); }

void DialogUser::Start() {
  // Refused here, before a thread exists, so the caller gets the exception directly and not
  // through Failure.
  if (!scenario_.openFiles.empty())
    throw std::runtime_error("open-file answers are not supported by halyard-host.exe (the scenario has " +
                             std::to_string(scenario_.openFiles.size()) + ")");
  // Cleared before the thread starts, or a Start after a Stop would end at once. Stop has to come
  // between two Starts: assigning to a std::thread that is still joinable terminates the process.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void DialogUser::Stop() {
  // Run looks at the flag between rounds, so the join may wait for a whole scenario block to
  // finish. A second Stop finds nothing to join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::string DialogUser::Failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void DialogUser::ThrowIfFailed() const {
  std::string f = Failure();
  if (!f.empty()) throw std::runtime_error(f);
}

std::vector<std::string> DialogUser::MessagesShown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

size_t DialogUser::MessageCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.size();
}

// Takes a count from MessageCount as its mark; messages_ and problems_ grow together under one
// lock, so the index fits both. It walks back from the newest: with five boxes and a mark of 3 it
// looks at entries 4 and 3, passing over empty texts. A mark at or past the end gives "".
std::string DialogUser::ProblemShownSince(size_t since) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = problems_.size(); i-- > since;)
    if (!problems_[i].empty()) return problems_[i];
  return {};
}

void DialogUser::Fail(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first failure is kept, as later ones may only follow from it.
  if (failure_.empty()) failure_ = what;
}

void DialogUser::Run() {
  const auto known = KnownDialogs();
  try {
    while (!stop_ && Failure().empty()) {
      for (const auto& box : driver_->MessageBoxes()) {
        // A box stays in the driver's list until it closes, so without this mark the next round
        // could answer it twice.
        if (seen_.count(box.hwnd)) continue;
        seen_.insert(box.hwnd);
        AnswerMessage(box.hwnd);
      }
      for (const auto& k : known) {
        HWND dialog = driver_->FindDialog(ToWide(k.caption), true);
        // A dialog that is not visible yet is not marked as seen, so later rounds look at it
        // again.
        if (!dialog || seen_.count(dialog) || !IsWindowVisible(dialog)) continue;
        seen_.insert(dialog);
        RunDialog(dialog, k.name);
        // One dialog a round: message boxes are looked at again before the next dialog is taken.
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  // Whatever the scenario did not answer is closed, so the call that
  // showed it returns and the failure can be reported.
  if (!Failure().empty()) driver_->CloseEverything([this] { return stop_.load(); });
}

void DialogUser::AnswerMessage(HWND hwnd) {
  // Looks the box up afresh; one that closed since Run listed it is left without an answer or a
  // record.
  uidriver::MessageBox box;
  for (const auto& b : driver_->MessageBoxes())
    if (b.hwnd == hwnd) box = b;
  if (!box.hwnd) return;
  std::string title = FromWide(box.title), text = FromWide(box.text);
  std::string flat = automation::ReplaceAll(automation::ReplaceAll(text, "\r\n", " "), "\n", " ");
  int answer = 0;
  // Scenario messages are used strictly in order. If the next one does not fit this box it is not
  // used up but waits for a later box, and this box falls to the yes_ rule. An empty textPart fits
  // whatever box comes; otherwise the text is searched with its line breaks still in it.
  if (nextMessage_ < scenario_.messages.size()) {
    const auto& m = scenario_.messages[nextMessage_];
    if (m.textPart.empty() || text.find(m.textPart) != std::string::npos) {
      answer = m.answer;
      ++nextMessage_;
    }
  }
  bool hasYes = GetDlgItem(box.hwnd, IDYES) != nullptr;
  // Zero means no answer so far. A box without a Yes button gets OK.
  if (!answer && yes_) answer = hasYes ? IDYES : IDOK;
  {
    // Recorded before the button is pressed: once the box closes, the caller's thread goes on and
    // may read these lists at once.
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(title + ": " + flat);
    problems_.push_back(flat);
  }
  std::printf("** [%s] %s\n", title.c_str(), flat.c_str());
  if (!answer) {
    Fail("a message box was left unanswered: [" + title + "] " + flat +
         " (answer it with a 'message' line of a --scenario, or --yes)");
    return;
  }
  if (!GetDlgItem(box.hwnd, answer)) {
    // OK where the scenario says yes, and the other way round.
    int other = answer == IDYES ? IDOK : answer == IDOK ? IDYES : answer == IDNO ? IDCANCEL : IDNO;
    // The swap is made only if the other button exists: Yes and OK stand in for each other, as do
    // No and Cancel.
    if (GetDlgItem(box.hwnd, other)) answer = other;
  }
  std::printf("   -> %s\n", answer == IDOK ? "OK" : answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel");
  std::fflush(stdout);
  driver_->Answer(box, answer);
}

void DialogUser::RunDialog(HWND dialog, const std::string& name) {
  std::string caption = FromWide(driver_->Text(dialog));
  for (size_t i = 0; i < scenario_.dialogs.size(); ++i) {
    // Each block serves one showing. With two blocks for the same dialog, the first showing takes
    // the first and the next showing the second.
    if (blockUsed_[i] || scenario_.dialogs[i].dialog != name) continue;
    blockUsed_[i] = true;
    if (!quiet_) std::printf("-- dialog \"%s\" (%s)\n", caption.c_str(), name.c_str());
    // As a person, who acts on what the dialog shows once it has shown it
    // and once what it opened in front of itself (the merge dialog's
    // analysis) has gone.
    driver_->SettleUntilUsable(dialog);
    for (const auto& step : scenario_.dialogs[i].steps) {
      std::string words = step.verb;
      for (const auto& a : step.args) words += " " + a;
      if (!quiet_) {
        std::printf("   -> %s\n", words.c_str());
        std::fflush(stdout);
      }
      RunStep(dialog, step);
    }
    return;
  }
  // The progress dialog goes by itself.
  if (name == "frmMergeProgress") return;
  Fail("the dialog \"" + caption + "\" (" + name + ") was left open: the scenario has no steps for it");
}

int DialogUser::ControlId(HWND dialog, const std::string& name) const {
  // Two cases are refused alike: a name with no id, and a known control that this dialog does not
  // have.
  int id = win32::ControlIdOfName(name);
  if (!id || !GetDlgItem(dialog, id))
    throw std::runtime_error("the dialog \"" + FromWide(driver_->Text(dialog)) + "\" has no control " + name);
  return id;
}

// Reads the whole list as text on each try and lets Scenario::RowNamed pick the row, which gives a
// negative number when none fits.
int DialogUser::RowOf(HWND dialog, int list, const std::string& row) {
  const std::string name = win32::ControlNameOfId(list);
  // Rows may come after the dialog shows: a row that no row answers to is
  // waited for, and refused once the list has held still for a second.
  std::vector<std::vector<std::string>> cells;
  int found = -1;
  auto still = std::chrono::steady_clock::now();
  driver_->WaitUntil(
      [&] {
        std::vector<std::vector<std::string>> now;
        // At least one column is read, so a list that reports none still gives a text for each
        // row.
        int rows = driver_->ListRowCount(dialog, list), columns = std::max(1, driver_->ListColumnCount(dialog, list));
        for (int r = 0; r < rows; ++r) {
          now.emplace_back();
          for (int c = 0; c < columns; ++c) now.back().push_back(FromWide(driver_->ListText(dialog, list, r, c)));
        }
        found = Scenario::RowNamed(now, row, name);
        if (found >= 0) return true;
        // A change in the content restarts the second: if the last row comes after 0.4 s, the
        // search gives up after about 1.4 s. The copy also supplies the rows for the error
        // message.
        if (now != cells) cells = now, still = std::chrono::steady_clock::now();
        // An empty list never counts as still; it is waited for until the driver's own limit.
        return !cells.empty() && std::chrono::steady_clock::now() - still > std::chrono::seconds(1);
      },
      "a row \"" + row + "\" in " + name);
  if (found < 0) throw std::runtime_error(Scenario::NoRow(cells, row, name));
  return found;
}

void DialogUser::RunStep(HWND dialog, const Scenario::Step& step) {
  const std::string& verb = step.verb;
  // Checks the word count where a word is used, so a step that is too short fails with its
  // scenario line instead of reading past the end.
  auto arg = [&](size_t i) -> const std::string& {
    if (i >= step.args.size())
      throw std::runtime_error("scenario line " + std::to_string(step.line) + ": '" + verb + "' needs more words");
    return step.args[i];
  };
  // An earlier step of the same block may have closed the dialog.
  if (!IsWindow(dialog)) throw std::runtime_error("scenario line " + std::to_string(step.line) + ": the dialog closed before '" + verb + "'");
  // As a person, who can act on a control only once the dialog offers it:
  // the merge dialog's lists and choices wait for its analysis.
  bool onControl = verb == "click" || verb == "dblclick" || verb == "check" || verb == "uncheck" || verb == "select" ||
                   verb == "type";
  if (onControl) {
    int id = ControlId(dialog, arg(0));
    driver_->WaitUntil([&] { return driver_->IsEnabled(dialog, id); }, arg(0) + " to be enabled");
  }
  if (verb == "wait") {
    std::this_thread::sleep_for(std::chrono::milliseconds(Scenario::Milliseconds(arg(0))));
  } else if (verb == "click" || verb == "dblclick") {
    int id = ControlId(dialog, arg(0));
    int row = RowOf(dialog, id, arg(1));
    if (verb == "click") driver_->SelectRow(dialog, id, row);
    else driver_->DoubleClickRow(dialog, id, row);
  } else if (verb == "check" || verb == "uncheck") {
    int id = ControlId(dialog, arg(0));
    if (arg(1) == "all") {
      // The rows may come after the dialog shows; a list that stays empty
      // for the driver's whole wait is no failure: there is nothing to check.
      try {
        driver_->WaitUntil([&] { return driver_->ListRowCount(dialog, id) > 0; }, "rows in " + arg(0));
      } catch (const uidriver::DriverError&) {
      }
      for (int r = 0, n = driver_->ListRowCount(dialog, id); r < n; ++r) driver_->CheckRow(dialog, id, r, verb == "check");
    } else {
      driver_->CheckRow(dialog, id, RowOf(dialog, id, arg(1)), verb == "check");
    }
  } else if (verb == "press" || verb == "toggle") {
    int id = ControlId(dialog, arg(0));
    // These two verbs are not in onControl, so they wait for the control here.
    driver_->WaitUntil([&] { return driver_->IsEnabled(dialog, id); }, arg(0) + " to be enabled");
    driver_->Click(dialog, id);
  } else if (verb == "select") {
    int id = ControlId(dialog, arg(0));
    // One verb serves two kinds of control; the window class decides, and what is not a list view
    // is handled as a combo box.
    if (ClassOf(GetDlgItem(dialog, id)) == WC_LISTVIEWW) {
      driver_->SelectRow(dialog, id, RowOf(dialog, id, arg(1)));
    } else {
      std::wstring want = ToWide(arg(1));
      int index = -1;
      driver_->WaitUntil(
          [&] {
            auto items = driver_->ComboItems(dialog, id);
            // An exact match goes before a partial one: for "Core" among "Core.Tests" and "Core",
            // this loop picks index 1, where the partial search alone would pick 0. Both run again
            // on each try, as items may still be arriving.
            for (size_t i = 0; i < items.size() && index < 0; ++i)
              if (items[i] == want) index = static_cast<int>(i);
            for (size_t i = 0; i < items.size() && index < 0; ++i)
              if (items[i].find(want) != std::wstring::npos) index = static_cast<int>(i);
            return index >= 0;
          },
          "an item \"" + arg(1) + "\" in " + arg(0));
      driver_->ChooseComboItem(dialog, id, index);
    }
  } else if (verb == "type") {
    driver_->TypeComboText(dialog, ControlId(dialog, arg(0)), ToWide(arg(1)));
  } else if (verb == "escape" || verb == "enter") {
    driver_->PressKey(dialog, verb == "escape" ? VK_ESCAPE : VK_RETURN);
  } else if (verb == "close") {
    driver_->CloseBox(dialog);
  } else {
    throw std::runtime_error("scenario line " + std::to_string(step.line) + ": unknown step '" + verb + "'");
  }
  // Let the dialog take the action in before the next step reads it.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // What may close the dialog or start a long step is not waited for: the
  // thread may not pump again until that step is over.
  bool mayLeave = verb == "press" || verb == "toggle" || verb == "escape" || verb == "enter" || verb == "close" ||
                  verb == "dblclick";
  // Windows disables the owner while a modal window is in front of it, so a disabled dialog is not
  // waited for; Run has to get back to its loop to answer that window.
  if (!mayLeave && IsWindow(dialog) && IsWindowEnabled(dialog)) driver_->Settle(dialog);
}

}  // namespace win32::host
