// TextShell: the shell of halyard-host. Dialogs are drawn as text when they
// open and whenever what they show changed; message boxes are printed with
// their title, text and answer. Answers come from a scenario (see
// Scenario.h) and, when the scenario has none and a person is at the
// terminal, from a numbered choice asked there.
//
//   TextShell shell(std::cout, std::cin, /*interactive=*/true);
//   shell.Load(Scenario::Parse(text));
//   addin.Tessary_Connect(repo);   // dialogs run through `shell`
//
// Timers run on a virtual clock, as in the tests: the host program never
// waits for a timer in real time.
#pragma once

#include <iosfwd>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/Scenario.h"
#include "ui/scripted/ScriptedShell.h"

namespace halyard::host {

class TextShell : public ui::scripted::ScriptedShell {
 public:
  TextShell(std::ostream& out, std::istream& in, bool interactive);

  // Queues the scenario's answers and dialog steps.
  void Load(const Scenario& scenario);

  // Draws a dialog as text.
  static std::string Render(const ui::Dialog& dialog);

  int ShowMessage(const std::string& text, int flags, const std::string& title) override;
  void ShowModal(ui::Dialog& dialog, ui::Dialog* owner) override;
  bool ShowOpenFile(const ui::OpenFileRequest& request, std::string& chosenPath) override;
  void OnChanged(ui::Dialog& dialog, const ui::Control* control) override;
  void Beep() override;

  // Answer every message box that has no queued answer with its first
  // button (OK or Yes), printing that it did so.
  void SetAutoAnswer(bool on) { autoAnswer_ = on; }
  // Quiet: dialogs and the steps taken in them are not drawn; message
  // boxes and their answers still are.
  void SetQuiet(bool on) { quiet_ = on; }
  // Runs whenever a dialog idles between steps: where events from other
  // programs (a finished build) arrive, as in a message loop.
  std::function<void()> onIdle;

  // Every message box shown so far, however it was answered.
  const std::vector<ui::scripted::MessageRecord>& Shown() const { return shown_; }

  // Prints the dialog again if it changed since it was last drawn.
  void Refresh(const ui::Dialog& dialog);

 private:
  void RunSteps(ui::Dialog& dialog, const std::vector<Scenario::Step>& steps);
  void RunStep(ui::Dialog& dialog, const Scenario::Step& step);
  void AskAtTerminal(ui::Dialog& dialog);
  int AskAnswer(int flags);
  void DrawProgress(const ui::Dialog& dialog, const ui::ProgressBar& bar);

  std::ostream& out_;
  std::istream& in_;
  bool interactive_;
  bool autoAnswer_ = false;
  bool quiet_ = false;
  std::vector<ui::scripted::MessageRecord> shown_;
  std::map<const ui::Dialog*, std::string> lastDrawn_;
  std::map<const ui::ProgressBar*, int> lastPercent_;
  int depth_ = 0;
};

}  // namespace halyard::host
