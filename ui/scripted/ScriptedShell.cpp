/*
 * Plays the platform for tests on a clock that moves only when timers fire or Elapse is called.
 * ShowModal puts the dialog on a stack, loads and activates it, runs one script, then fires timers
 * until it closes. Scripts and handlers may open further dialogs, so these calls nest. Answers
 * come from queues filled beforehand, and an empty queue ends in Fail, which records the failure
 * and throws.
 */
#include "ui/scripted/ScriptedShell.h"

#include <algorithm>
#include <typeinfo>

namespace ui::scripted {

ScriptedShell::ScriptedShell() = default;

void ScriptedShell::Fail(const std::string& what) {
  failures_.push_back(what);
  throw ScriptFailure(what);
}

void ScriptedShell::AnswerNext(int answer, std::string expectedTextPart) {
  answers_.push_back({answer, std::move(expectedTextPart)});
}

int ScriptedShell::ShowMessage(const std::string& text, int flags, const std::string& title) {
  if (answers_.empty()) {
    // Recorded before Fail throws, so the unexpected box still shows up in Messages().
    messages_.push_back({text, title, flags, 0});
    Fail("unexpected message box \"" + title + "\": " + text);
  }
  Answer a = answers_.front();
  answers_.pop_front();
  messages_.push_back({text, title, flags, a.answer});
  if (!a.expectedTextPart.empty() && text.find(a.expectedTextPart) == std::string::npos)
    Fail("message box \"" + text + "\" does not contain \"" + a.expectedTextPart + "\"");
  return a.answer;
}

void ScriptedShell::OnDialog(const std::string& dialogName, DialogScript script) {
  scripts_[dialogName].push_back(std::move(script));
}

void ScriptedShell::AnswerOpenFile(std::optional<std::string> path) { openFileAnswers_.push_back(std::move(path)); }

bool ScriptedShell::ShowOpenFile(const OpenFileRequest& request, std::string& chosenPath) {
  if (openFileAnswers_.empty()) {
    openFiles_.push_back({request, std::nullopt});
    Fail("unexpected open-file dialog \"" + request.title + "\"");
  }
  auto answer = openFileAnswers_.front();
  openFileAnswers_.pop_front();
  openFiles_.push_back({request, answer});
  if (!answer) return false;
  chosenPath = *answer;
  return true;
}

void ScriptedShell::SetPointer(Pointer pointer) {
  pointer_ = pointer;
  pointers_.push_back(pointer);
}

// Looks through all open dialogs, so outer ones keep ticking under an inner one. On equal due
// times the outer dialog, then the earlier control, wins.
Timer* ScriptedShell::NextDueTimer(int64_t until) const {
  Timer* best = nullptr;
  for (Dialog* d : stack_) {
    if (d->IsClosed()) continue;
    for (Control* c : d->Controls()) {
      if (c->Kind() != ControlKind::Timer) continue;
      auto* t = static_cast<Timer*>(c);
      if (!t->Enabled() || t->Interval() <= 0 || !t->onTimer) continue;
      if (std::find(firing_.begin(), firing_.end(), t) != firing_.end()) continue;
      if (t->DueAt() > until) continue;
      if (!best || t->DueAt() < best->DueAt()) best = t;
    }
  }
  return best;
}

void ScriptedShell::Fire(Timer& timer) {
  // The clock never runs back: a nested Elapse may already have passed this due time. Rearming
  // before the handler lets the handler change the timer afterwards.
  now_ = std::max(now_, timer.DueAt());
  timer.Rearm(now_);
  firing_.push_back(&timer);
  struct Done {
    std::vector<const Timer*>& firing;
    // Runs on exceptions too; otherwise the timer would count as firing for good and never be due
    // again.
    ~Done() { firing.pop_back(); }
  } done{firing_};
  timer.onTimer();
}

void ScriptedShell::Elapse(int64_t ms) {
  int64_t until = now_ + ms;
  while (Timer* t = NextDueTimer(until)) Fire(*t);
  // A handler may itself have moved the clock beyond `until`.
  now_ = std::max(now_, until);
}

bool ScriptedShell::RunUntil(const std::function<bool()>& done, int64_t limitMs) {
  int64_t limit = now_ + limitMs;
  while (!done()) {
    // On false the clock stays at the last timer fired, not at the limit.
    Timer* t = NextDueTimer(limit);
    if (!t) return false;
    Fire(*t);
  }
  return true;
}

void ScriptedShell::ShowModal(Dialog& dialog, Dialog* /*owner*/) {
  shown_.push_back(dialog.Name());
  stack_.push_back(&dialog);
  struct Pop {
    std::vector<Dialog*>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{stack_};

  // Timers start counting when their dialog is shown, not when it was
  // constructed.
  for (Control* c : dialog.Controls())
    if (c->Kind() == ControlKind::Timer) static_cast<Timer*>(c)->Rearm(now_);
  dialog.Load();
  if (dialog.IsClosed()) return;
  dialog.Activate();
  if (dialog.IsClosed()) return;

  DialogScript script;
  // A script queued by name goes before one queued by type, and one showing uses up only one of
  // them.
  for (const std::string& key : {dialog.Name(), std::string("type:") + typeid(dialog).name()}) {
    auto it = scripts_.find(key);
    if (it != scripts_.end() && !it->second.empty()) {
      script = std::move(it->second.front());
      it->second.pop_front();
      break;
    }
  }
  if (!script) script = defaultScript_;
  if (script) script(dialog, *this);
  if (dialog.IsClosed()) return;
  if (!RunUntil([&] { return dialog.IsClosed(); }, idleLimitMs_))
    Fail("dialog " + dialog.Name() + " was left open with nothing more to do");
}

}  // namespace ui::scripted
