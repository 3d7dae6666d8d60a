// ScriptedShell: the shell of the tests. Dialogs run on a virtual clock,
// message boxes are answered from a queue and recorded, and a scripted user
// acts on each dialog when it is shown.
//
//   ui::scripted::ScriptedShell shell;
//   shell.AnswerNext(ui::mb::kIdYes);                       // next message box
//   shell.OnDialog<frmConnections>([&](frmConnections& d, ScriptedShell& s) {
//     s.Elapse(1000);                          // let its timer tick
//     d.ListViewVSProjects.UserClick(0);
//     d.cmdConnect.Click();
//   });
//   ... run the code under test ...
//   EXPECT_EQ(shell.Messages().size(), 1u);
//
// Anything the script did not foresee fails loudly: a message box with no
// answer queued, or a dialog left open with nothing more to do, throws
// ScriptFailure (not an automation error, so no trap in the core swallows
// it) and is recorded in Failures().
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "ui/Dialog.h"
#include "ui/Shell.h"

namespace ui::scripted {

class ScriptFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct MessageRecord {
  std::string text;
  std::string title;
  int flags = 0;
  int answer = 0;
};

struct OpenFileRecord {
  OpenFileRequest request;
  std::optional<std::string> answer;  // nullopt: the user cancelled
};

class ScriptedShell : public Shell {
 public:
  using DialogScript = std::function<void(Dialog&, ScriptedShell&)>;

  ScriptedShell();

  // Message boxes: answers are taken in order. An answer may name a text
  // the message must contain; a mismatch fails the script.
  void AnswerNext(int answer, std::string expectedTextPart = {});
  const std::vector<MessageRecord>& Messages() const { return messages_; }
  bool HasQueuedAnswer() const { return !answers_.empty(); }
  bool HasQueuedOpenFileAnswer() const { return !openFileAnswers_.empty(); }
  void ClearMessages() { messages_.clear(); }

  // Dialogs: scripts run in the order the dialogs are shown, per dialog
  // name. Without a script the dialog runs its timers until it closes
  // itself; if it does not, that is a failure.
  void OnDialog(const std::string& dialogName, DialogScript script);
  template <class D>
  void OnDialog(std::function<void(D&, ScriptedShell&)> script);
  // The script for dialogs that have none queued (for example a shell that
  // asks a person at a terminal). Without one such dialogs run their
  // timers until they close.
  void SetDefaultScript(DialogScript script) { defaultScript_ = std::move(script); }
  // Names of the dialogs shown, in order.
  const std::vector<std::string>& DialogsShown() const { return shown_; }

  // Open-file dialogs: answered in order; nullopt cancels.
  void AnswerOpenFile(std::optional<std::string> path);
  const std::vector<OpenFileRecord>& OpenFileRequests() const { return openFiles_; }

  // Advances the virtual clock by `ms`, firing every timer of the open
  // dialogs that falls due on the way, in time order.
  void Elapse(int64_t ms);
  // Fires timers until `done` holds or `limitMs` of virtual time pass;
  // returns whether `done` held.
  bool RunUntil(const std::function<bool()>& done, int64_t limitMs = 600000);

  // How long an unscripted dialog may run its timers before it counts as
  // left open.
  void SetIdleLimit(int64_t ms) { idleLimitMs_ = ms; }

  const std::vector<std::string>& Failures() const { return failures_; }
  int Beeps() const { return beeps_; }
  int HelpKeys() const { return helpKeys_; }
  Pointer CurrentPointer() const { return pointer_; }
  const std::vector<Pointer>& PointerHistory() const { return pointers_; }

  // Shell
  int ShowMessage(const std::string& text, int flags, const std::string& title) override;
  void ShowModal(Dialog& dialog, Dialog* owner) override;
  bool ShowOpenFile(const OpenFileRequest& request, std::string& chosenPath) override;
  void SetPointer(Pointer pointer) override;
  void Beep() override { ++beeps_; }
  void SendHelpKey(Dialog&) override { ++helpKeys_; }
  int64_t Now() const override { return now_; }

  // Dialogs currently shown, innermost last.
  const std::vector<Dialog*>& OpenDialogs() const { return stack_; }

 private:
  struct Answer {
    int answer;
    std::string expectedTextPart;
  };
  [[noreturn]] void Fail(const std::string& what);
  // The next due timer of the open dialogs at or before `until`, or null.
  // A timer whose handler is still running is not due again until it
  // returns.
  Timer* NextDueTimer(int64_t until) const;
  void Fire(Timer& timer);

  int64_t now_ = 0;
  int64_t idleLimitMs_ = 600000;
  std::deque<Answer> answers_;
  std::vector<MessageRecord> messages_;
  std::map<std::string, std::deque<DialogScript>> scripts_;
  std::vector<std::string> shown_;
  DialogScript defaultScript_;
  std::deque<std::optional<std::string>> openFileAnswers_;
  std::vector<OpenFileRecord> openFiles_;
  std::vector<Dialog*> stack_;
  std::vector<const Timer*> firing_;
  std::vector<std::string> failures_;
  int beeps_ = 0;
  int helpKeys_ = 0;
  Pointer pointer_ = Pointer::Default;
  std::vector<Pointer> pointers_;
};

template <class D>
void ScriptedShell::OnDialog(std::function<void(D&, ScriptedShell&)> script) {
  // The dialog's name is not known before it exists; match by type.
  OnDialog(std::string("type:") + typeid(D).name(), [script](Dialog& d, ScriptedShell& s) {
    auto* typed = dynamic_cast<D*>(&d);
    if (!typed) throw ScriptFailure("scripted dialog has an unexpected type: " + d.Name());
    script(*typed, s);
  });
}

}  // namespace ui::scripted
