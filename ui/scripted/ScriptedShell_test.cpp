/*
 * Runs the scripted shell and its dialogs on a virtual clock, with scripts in place of a user. A
 * test registers a script with OnDialog or queues an answer, then calls ShowModal, ShowMessage or
 * ShowOpenFile, and the script acts while the dialog is open by pressing keys, clicking buttons
 * and letting time pass with Elapse. Timers fire from the same clock, so tick times can be
 * compared exactly. Afterwards the tests read what the shell recorded, such as dialogs shown,
 * messages and failures. Scripts and answers have to be in place before the call that uses them.
 */
#include "ui/scripted/ScriptedShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/Error.h"

namespace ui::scripted {
namespace {

// A dialog that records its form events and offers the usual buttons.
class frmProbe : public Dialog {
 public:
  // Both handlers record their word before Close, so events tells which button ended the dialog.
  // The isDefault and isCancel flags are what tie PressEnter to cmdOK and PressEscape to
  // cmdCancel.
  explicit frmProbe(Shell& shell, std::string name = "frmProbe") : Dialog(shell, std::move(name)) {
    cmdOK.isDefault = true;
    cmdCancel.isCancel = true;
    cmdOK.onClick = [this] {
      events.push_back("ok");
      Close();
    };
    cmdCancel.onClick = [this] {
      events.push_back("cancel");
      Close();
    };
  }
  Button cmdOK{this, "cmdOK"};
  Button cmdCancel{this, "cmdCancel"};
  Timer tmr1{this, "tmr1"};
  Timer tmr2{this, "tmr2"};
  std::vector<std::string> events;
  int loads = 0, activations = 0, unloads = 0;

 protected:
  void OnLoad() override { ++loads; }
  void OnActivate() override { ++activations; }
  void OnUnload() override { ++unloads; }
};

TEST(DialogTest, LifecycleAndKeys) {
  ScriptedShell shell;
  frmProbe d(shell);
  // The script runs inside ShowModal once the dialog is loaded, which is why the extra Load below
  // leaves loads at 1.
  shell.OnDialog("frmProbe", [](Dialog& dialog, ScriptedShell&) {
    auto& probe = static_cast<frmProbe&>(dialog);
    probe.Load();  // a second Load does nothing
    probe.cmdCancel.SetEnabled(false);
    probe.PressEscape();  // a disabled cancel button is not pressed
    probe.PressEnter();
  });
  shell.ShowModal(d, nullptr);
  EXPECT_EQ(d.loads, 1);
  EXPECT_EQ(d.activations, 1);
  EXPECT_EQ(d.unloads, 1);
  EXPECT_EQ(d.events, (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(d.IsClosed());
  // Closing an already closed dialog must not run OnUnload a second time, so the count stays at 1.
  d.Close();
  EXPECT_EQ(d.unloads, 1);
  EXPECT_TRUE(shell.OpenDialogs().empty());
}

TEST(DialogTest, EscapeCloseBoxAndCloseFromLoad) {
  ScriptedShell shell;
  frmProbe escaped(shell);
  shell.OnDialog("frmProbe", [](Dialog& d, ScriptedShell&) { d.PressEscape(); });
  shell.ShowModal(escaped, nullptr);
  EXPECT_EQ(escaped.events, (std::vector<std::string>{"cancel"}));

  frmProbe boxed(shell);
  // The close box ends the dialog without going through cmdCancel, so neither handler records an
  // event.
  shell.OnDialog("frmProbe", [](Dialog& d, ScriptedShell&) { d.CloseBox(); });
  shell.ShowModal(boxed, nullptr);
  EXPECT_TRUE(boxed.IsClosed());
  EXPECT_TRUE(boxed.events.empty());

  // A dialog that unloads itself while loading is never activated.
  class frmQuits : public frmProbe {
   public:
    using frmProbe::frmProbe;

   protected:
    // Closing here comes before activation, yet OnUnload must still run once. This override
    // replaces the counting one, so loads is not a useful check for this dialog.
    void OnLoad() override { Close(); }
  } quits(shell, "frmQuits");
  // No script is registered for frmQuits; ShowModal returns because the dialog has already closed
  // itself.
  shell.ShowModal(quits, nullptr);
  EXPECT_EQ(quits.activations, 0);
  EXPECT_EQ(quits.unloads, 1);
  EXPECT_EQ(shell.DialogsShown(), (std::vector<std::string>{"frmProbe", "frmProbe", "frmQuits"}));
}

TEST(ScriptedShellTest, TimersFireInTimeOrderOnTheVirtualClock) {
  ScriptedShell shell;
  frmProbe d(shell);
  std::vector<std::string> ticks;
  d.tmr1.onTimer = [&] { ticks.push_back("a@" + std::to_string(shell.Now())); };
  d.tmr2.onTimer = [&] { ticks.push_back("b@" + std::to_string(shell.Now())); };
  shell.OnDialog("frmProbe", [&](Dialog&, ScriptedShell& s) {
    d.tmr1.SetInterval(300);
    d.tmr2.SetInterval(500);
    // Over 1000 ms the 300 ms timer ticks at 300, 600 and 900 and the 500 ms timer at 500 and
    // 1000. A tick due exactly at the end of the span still fires, and both timers share one time
    // order instead of running one after the other.
    s.Elapse(1000);
    d.cmdOK.Click();
  });
  shell.ShowModal(d, nullptr);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a@300", "b@500", "a@600", "a@900", "b@1000"}));
  EXPECT_EQ(shell.Now(), 1000);
}

TEST(ScriptedShellTest, IntervalAndEnableChangesRestartTheCount) {
  ScriptedShell shell;
  frmProbe d(shell);
  std::vector<int64_t> ticks;
  d.tmr1.onTimer = [&] { ticks.push_back(shell.Now()); };
  shell.OnDialog("frmProbe", [&](Dialog&, ScriptedShell& s) {
    d.tmr1.SetInterval(1000);
    s.Elapse(700);
    // Setting the same value again still restarts the count: the tick moves from 1000 to 700 +
    // 1000 = 1700.
    d.tmr1.SetInterval(1000);  // restarts at 700
    s.Elapse(1500);            // ticks at 1700, now 2200
    d.tmr1.SetEnabled(false);
    s.Elapse(5000);            // nothing until 7200
    // Enabling starts a whole new interval and does not resume the 500 ms that had passed since
    // the tick at 1700, so the next tick is at 7200 + 1000 = 8200.
    d.tmr1.SetEnabled(true);
    s.Elapse(1000);            // ticks at 8200
    // An interval of 0 stops the timer although it is still enabled, so the long wait below adds
    // no tick.
    d.tmr1.SetInterval(0);
    s.Elapse(10000);
    d.cmdOK.Click();
  });
  shell.ShowModal(d, nullptr);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1700, 8200}));
}

TEST(ScriptedShellTest, TimersStartWhenTheDialogIsShown) {
  ScriptedShell shell;
  frmProbe d(shell);
  d.tmr1.SetInterval(1000);  // set before the dialog is shown
  int64_t firedAt = -1;
  d.tmr1.onTimer = [&] {
    firedAt = shell.Now();
    d.Close();
  };
  // Time that passes before the dialog is shown does not count for its timers. The interval starts
  // at 5000, so the tick comes at 6000 and not at once.
  shell.Elapse(5000);
  shell.ShowModal(d, nullptr);  // unscripted: runs its timers until it closes
  EXPECT_EQ(firedAt, 6000);
}

TEST(ScriptedShellTest, TimerHandlerShowsAnotherDialogModally) {
  ScriptedShell shell;
  frmProbe outer(shell, "frmOuter");
  int innerShows = 0;
  size_t depth = 0;
  outer.tmr1.SetInterval(500);
  outer.tmr1.onTimer = [&] {
    // Disabled before the modal call, because the inner dialog lets 10000 ms pass and this 500 ms
    // timer would otherwise come due again.
    outer.tmr1.SetEnabled(false);  // once, as the dialogs do
    frmProbe inner(shell, "frmInner");
    ++innerShows;
    shell.ShowModal(inner, &outer);
    // Reached after the inner dialog has closed. Its events outlive the close, since inner is a
    // local of this handler.
    outer.events.push_back("inner returned " + inner.events.at(0));
    outer.Close();
  };
  shell.OnDialog("frmInner", [&](Dialog& d, ScriptedShell& s) {
    // Both dialogs are open at this point, the outer one waiting inside its own timer handler,
    // hence a depth of 2.
    depth = s.OpenDialogs().size();
    s.Elapse(10000);
    static_cast<frmProbe&>(d).cmdOK.Click();
  });
  shell.OnDialog("frmOuter", [](Dialog&, ScriptedShell& s) {
    // The tick at 500 opens the inner dialog, which waits 10000 ms and brings the clock to 10500.
    // This wait was due to end at 1000, which has passed by then, so the clock stays at 10500.
    s.Elapse(1000);  // the inner dialog's own wait runs inside this one
  });
  shell.ShowModal(outer, nullptr);
  EXPECT_EQ(innerShows, 1);
  EXPECT_EQ(depth, 2u);
  EXPECT_EQ(outer.events, (std::vector<std::string>{"inner returned ok"}));
  EXPECT_EQ(shell.DialogsShown(), (std::vector<std::string>{"frmOuter", "frmInner"}));
  EXPECT_EQ(shell.Now(), 10500);  // the clock never runs backwards
}

TEST(ScriptedShellTest, RunningTimerIsNotReenteredByANestedDialog) {
  ScriptedShell shell;
  frmProbe outer(shell, "frmOuter");
  int entries = 0;
  int64_t secondAt = 0;
  outer.tmr1.SetInterval(100);
  outer.tmr1.onTimer = [&] {
    ++entries;
    // The second entry closes the outer dialog, which lets the unscripted ShowModal below return.
    if (entries > 1) {
      secondAt = shell.Now();
      outer.Close();
      return;
    }
    frmProbe inner(shell, "frmInner");
    inner.tmr1.SetInterval(1000);
    inner.tmr1.onTimer = [&] { inner.Close(); };
    // The first tick comes at 100 and keeps the handler busy until 1100. The outer timer is still
    // enabled and comes due during that time, but its handler must not be entered again until this
    // call has returned.
    shell.ShowModal(inner, &outer);  // closes itself after 1000 ms
  };
  shell.ShowModal(outer, nullptr);
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(secondAt, 1100);  // the tick missed meanwhile comes once, right after
}

TEST(ScriptedShellTest, MessageBoxesAreAnsweredFromTheQueueAndRecorded) {
  ScriptedShell shell;
  // The optional second argument is text that the message has to contain; an answer without it
  // accepts the message whatever its words.
  shell.AnswerNext(mb::kIdYes, "Save them");
  shell.AnswerNext(mb::kIdOk);
  EXPECT_EQ(shell.ShowMessage("Save them now?", 52, "Title A"), mb::kIdYes);
  EXPECT_EQ(shell.ShowMessage("Done", 16, "Title B"), mb::kIdOk);
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_EQ(shell.Messages()[0].text, "Save them now?");
  EXPECT_EQ(shell.Messages()[0].title, "Title A");
  EXPECT_EQ(shell.Messages()[0].flags, 52);
  EXPECT_EQ(shell.Messages()[0].answer, mb::kIdYes);
  EXPECT_EQ(shell.Messages()[1].flags, 16);

  // An answer is waiting, but the message lacks the expected words, so the call must fail instead
  // of using it.
  shell.AnswerNext(mb::kIdOk, "expected words");
  EXPECT_THROW(shell.ShowMessage("other words", 48, "T"), ScriptFailure);
}

TEST(ScriptedShellTest, UnexpectedMessageBoxFailsWithItsTextPastAutomationTraps) {
  ScriptedShell shell;
  std::string what;
  try {
    // The inner try plays the part of code that traps automation errors. ScriptFailure must not be
    // caught as automation::Error, or such code would swallow a failed script and the test would
    // go on.
    try {
      shell.ShowMessage("Something broke", 16, "Title");
    } catch (const automation::Error&) {
      FAIL() << "a trap of the core caught the script failure";
    }
  } catch (const ScriptFailure& e) {
    what = e.what();
  }
  EXPECT_NE(what.find("Something broke"), std::string::npos);
  // The failure is kept in the shell as well as thrown, and the message is recorded although it
  // got no answer.
  ASSERT_EQ(shell.Failures().size(), 1u);
  EXPECT_NE(shell.Failures()[0].find("Something broke"), std::string::npos);
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].text, "Something broke");
}

TEST(ScriptedShellTest, UnscriptedDialogThatNeverClosesFails) {
  struct Row {
    const char* label;
    int32_t interval;  // 0: no timer at all
  };
  for (const Row& row : {Row{"no timers", 0}, Row{"polling timer", 1000}}) {
    SCOPED_TRACE(row.label);
    ScriptedShell shell;
    // The limit ends a dialog that nobody closes. With a 1000 ms timer, ticks come at 1000, 2000
    // and so on up to 60000, which makes 60; with interval 0 there are none.
    shell.SetIdleLimit(60000);
    frmProbe d(shell, "frmStuck");
    int ticks = 0;
    d.tmr1.SetInterval(row.interval);
    d.tmr1.onTimer = [&] { ++ticks; };
    try {
      shell.ShowModal(d, nullptr);
      FAIL() << "returned";
    } catch (const ScriptFailure& e) {
      EXPECT_NE(std::string(e.what()).find("frmStuck"), std::string::npos);
    }
    EXPECT_LE(shell.Now(), 60000);
    EXPECT_EQ(ticks, row.interval ? 60 : 0);
    // The exception leaves ShowModal early, and the dialog must still be taken off the open list.
    EXPECT_TRUE(shell.OpenDialogs().empty());
  }
}

TEST(ScriptedShellTest, ScriptsRunInOrderAndByType) {
  ScriptedShell shell;
  std::vector<std::string> runs;
  shell.OnDialog("frmProbe", [&](Dialog& d, ScriptedShell&) {
    runs.push_back("first");
    d.Close();
  });
  shell.OnDialog("frmProbe", [&](Dialog& d, ScriptedShell&) {
    runs.push_back("second");
    d.Close();
  });
  // The typed script fits all three dialogs below, since they share one class. The two scripts
  // registered by name are taken first, one per showing, so the typed one is left for frmOther.
  shell.OnDialog<frmProbe>([&](frmProbe& d, ScriptedShell&) {
    runs.push_back("typed " + d.Name());
    d.cmdOK.Click();
  });
  for (const char* name : {"frmProbe", "frmProbe", "frmOther"}) {
    frmProbe d(shell, name);
    shell.ShowModal(d, nullptr);
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "second", "typed frmOther"}));
}

TEST(ScriptedShellTest, OpenFileDialogsAreAnsweredInOrder) {
  ScriptedShell shell;
  shell.AnswerOpenFile("/tmp/a.sln");
  // An empty optional plays a user who cancels: ShowOpenFile returns false and leaves the chosen
  // path empty.
  shell.AnswerOpenFile(std::nullopt);
  OpenFileRequest request;
  request.title = "Open Visual Studio .Net Solution";
  std::string chosen;
  EXPECT_TRUE(shell.ShowOpenFile(request, chosen));
  EXPECT_EQ(chosen, "/tmp/a.sln");
  chosen.clear();
  EXPECT_FALSE(shell.ShowOpenFile(request, chosen));
  EXPECT_EQ(chosen, "");
  ASSERT_EQ(shell.OpenFileRequests().size(), 2u);
  EXPECT_EQ(shell.OpenFileRequests()[0].request.title, "Open Visual Studio .Net Solution");
  // Both answers are used up, so a third request fails instead of repeating the last one.
  EXPECT_THROW(shell.ShowOpenFile(request, chosen), ScriptFailure);
}

}  // namespace
}  // namespace ui::scripted
