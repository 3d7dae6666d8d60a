/*
 * Exercises the control models through a dialog holding six of them, built afresh for each test on
 * a scripted shell. The list view gets the closest look: its rows carry optional unique keys, and
 * the tests check that keys, texts, tags, check marks and selection stay with their rows while
 * rows are added, removed and cleared. Calls that stand for a user, such as UserClick, are set
 * apart from changes made by code, since the two raise different events. Refused calls are read
 * through ErrorOf as error numbers, and several tests then read the state again to see that it did
 * not move.
 */
#include "automation/testing/ErrorOf.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation/Error.h"
#include "ui/Dialog.h"
#include "ui/scripted/ScriptedShell.h"

namespace ui {
namespace {

using automation::Error;

using automation::testing::ErrorOf;

// Each member hands itself to the dialog through `this`, so the base class must be built first,
// which C++ ensures. The names given here are the ones FindControl matches.
class Host : public Dialog {
 public:
  explicit Host(Shell& shell) : Dialog(shell, "frmHost") {}
  ListView lv{this, "lvItems"};
  CheckBox chk{this, "chkOption"};
  Button cmd{this, "cmdGo"};
  ComboBox cmb{this, "cmbSynch"};
  ProgressBar bar{this, "ProgressBar1"};
  Timer tmr{this, "tmr1"};
};

class ControlsTest : public ::testing::Test {
 protected:
  // The shell must stay declared before the host: the dialog base keeps a reference to it, and
  // members are destroyed in reverse order, so the shell outlives the dialog.
  scripted::ScriptedShell shell;
  Host host{shell};
};

TEST_F(ControlsTest, ListViewKeysAreUnique) {
  EXPECT_EQ(host.lv.AddRow("a", "k1"), 0);
  EXPECT_EQ(host.lv.AddRow("b"), 1);
  EXPECT_EQ(host.lv.AddRow("c"), 2);  // rows without keys never clash
  // Caught by hand because the description is checked as well as the number, while ErrorOf hands
  // back the number alone. FAIL covers the case where nothing is thrown.
  try {
    host.lv.AddRow("d", "k1");
    FAIL() << "duplicate key accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 35602);
    EXPECT_EQ(e.Description(), "Key is not unique in collection");
  }
  // The refused row must not linger: three adds succeeded, so the count is still 3 and "k1" still
  // names row 0.
  EXPECT_EQ(host.lv.RowCount(), 3);
  EXPECT_EQ(host.lv.FindKey("k1"), 0);
  EXPECT_EQ(host.lv.FindKey("k2"), -1);
  host.lv.RemoveRow(0);
  EXPECT_EQ(host.lv.AddRow("e", "k1"), 2);  // the key is free once its row is gone
}

// Enough rows for the key index to grow several times, then removals that
// shift the rows after them: every key still finds its row.
TEST_F(ControlsTest, ListViewFindsEveryKeyAfterGrowthAndRemovals) {
  const int kRows = 300;
  for (int i = 0; i < kRows; ++i) host.lv.AddRow("row", "@Ns#Class" + std::to_string(i));
  // Lands at row 300, behind the keyed rows 0 to 299, and is what a lookup of the empty key finds
  // below.
  host.lv.AddRow("no key");
  for (int i : {0, 150, 298}) EXPECT_EQ(host.lv.FindKey("@Ns#Class" + std::to_string(i)), i);
  // The higher row goes first. With row 0 removed first, row 150 would already be Class151 and the
  // table below would not hold.
  host.lv.RemoveRow(150);
  host.lv.RemoveRow(0);
  struct Case {
    std::string key;
    int32_t row;
  };
  // Keys between the two removed rows move down by one and later ones by two: Class149 goes from
  // 149 to 148, Class151 from 151 to 149, Class299 from 299 to 297. The unkeyed row goes from 300
  // to 298.
  for (const Case& c : std::vector<Case>{{"@Ns#Class0", -1},
                                         {"@Ns#Class1", 0},
                                         {"@Ns#Class149", 148},
                                         {"@Ns#Class150", -1},
                                         {"@Ns#Class151", 149},
                                         {"@Ns#Class299", kRows - 3},
                                         {"@Ns#Class300", -1},
                                         {"", kRows - 2}})
    EXPECT_EQ(host.lv.FindKey(c.key), c.row) << c.key;
  // Added after the removals, and refused once.
  EXPECT_EQ(host.lv.AddRow("again", "@Ns#Class150"), kRows - 1);
  // 299 rows were left after the removals, so the new one is row 299. Its key belonged to a
  // removed row and must now lead to the new place, not the old one.
  EXPECT_EQ(host.lv.FindKey("@Ns#Class150"), kRows - 1);
  EXPECT_EQ(ErrorOf([&] { host.lv.AddRow("twice", "@Ns#Class1"); }), 35602);
  host.lv.Clear();
  // Clear has to empty the key index along with the rows. A key left behind would be found here
  // and would make the next add fail as a duplicate.
  EXPECT_EQ(host.lv.FindKey("@Ns#Class1"), -1);
  EXPECT_EQ(host.lv.AddRow("fresh", "@Ns#Class1"), 0);
}

// Room made ahead, with keys already indexed or after a removal, changes
// nothing a caller sees.
TEST_F(ControlsTest, ListViewReservedRoomKeepsEveryKey) {
  for (int i = 0; i < 20; ++i) host.lv.AddRow("row", "k" + std::to_string(i));
  host.lv.Reserve(5000);  // the key index grows under the keys it holds
  for (int i = 20; i < 3000; ++i) host.lv.AddRow("row", "k" + std::to_string(i));
  // Samples both sides of the Reserve call: 0 and 19 were indexed before it, 20 and 2999 after it.
  for (int i : {0, 19, 20, 2999}) EXPECT_EQ(host.lv.FindKey("k" + std::to_string(i)), i);
  EXPECT_EQ(ErrorOf([&] { host.lv.AddRow("twice", "k7"); }), 35602);
  host.lv.RemoveRow(0);
  host.lv.Reserve(10000);
  EXPECT_EQ(host.lv.FindKey("k0"), -1);
  // Row 0 is gone, so each later key sits one row lower than its number: k2999 at 2998 and k1500
  // at 1499.
  EXPECT_EQ(host.lv.FindKey("k2999"), 2998);
  host.lv.Reserve(1);  // less than it holds: nothing lost
  EXPECT_EQ(host.lv.FindKey("k1500"), 1499);
  EXPECT_EQ(host.lv.RowCount(), 2999);
}

// Texts and keys of every length a row may hold, an embedded NUL
// included, read back as they were given.
TEST_F(ControlsTest, ListViewKeepsTextsAndKeysOfAnyLength) {
  // The embedded NUL needs the explicit length of 10, because a string built from the bare literal
  // would stop at "nul". That shorter text follows as its own entry, so the two differ only past
  // the NUL.
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "abc",
                                          "abcd",
                                          "abcde",
                                          std::string(15, 'x'),
                                          std::string(16, 'y'),
                                          std::string(17, 'z'),
                                          std::string("nul\0inside", 10),
                                          std::string("nul", 3),
                                          "Caf\xC3\xA9",
                                          std::string(300, 'w')};
  // The empty text goes in without a key, and the others take "k" plus their text, which keeps the
  // keys unique and one byte longer than the text.
  for (size_t i = 0; i < texts.size(); ++i) host.lv.AddRow(texts[i], texts[i].empty() ? "" : "k" + texts[i]);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const auto row = static_cast<int32_t>(i);
    EXPECT_EQ(host.lv.RowAt(row).text, texts[i]);
    EXPECT_EQ(host.lv.RowAt(row).key, texts[i].empty() ? "" : "k" + texts[i]);
    if (!texts[i].empty()) EXPECT_EQ(host.lv.FindKey("k" + texts[i]), row);
  }
  EXPECT_EQ(host.lv.FindKey("knul"), 9);  // not the key that goes on past a NUL
  // Five bytes, between the stored four-byte "knul" and the eleven-byte key that continues after
  // the NUL. A match on a prefix or a C string would wrongly find one of them.
  EXPECT_EQ(host.lv.FindKey(std::string("knul\0", 5)), -1);
  // "k" begins every stored key but is not one itself, since the row with the empty text was given
  // no key.
  EXPECT_EQ(host.lv.FindKey("k"), -1);
  EXPECT_EQ(host.lv.FindKey(""), 0);
}

// A text or key read from the list and handed back to it: the list stays
// as if a copy had been given.
TEST_F(ControlsTest, ListViewTakesItsOwnTextsBack) {
  // The strings are long so that a view of freed or moved storage would be likely to show up as a
  // wrong text. Row 0 gets the first key, and each row i from 1 to 200 then gets the key stem plus
  // i - 1.
  const std::string firstKey = "@Ns#" + std::string(30, 'k');
  const std::string stem(20, 't');
  host.lv.AddRow(stem + std::string(20, 't'), firstKey);
  // Each add grows the stores under the views it was handed, many times.
  for (int i = 0; i < 200; ++i) host.lv.AddRow(host.lv.RowAt(0).key, stem + std::to_string(i));
  for (int i = 1; i <= 200; ++i) host.lv.SetRowText(i, std::string(host.lv.RowAt(i).key) + "-t");
  // Row i is copied to row 200 + i, with its text serving as both text and key. Row 8, for
  // example, holds the stem plus "7-t", which becomes the key of row 208.
  for (int i = 1; i <= 200; ++i) host.lv.AddRow(host.lv.RowAt(i).text, host.lv.RowAt(i).text);
  // Runs upwards, so row i + 1 still has its old text when row i takes it. Each text moves down
  // one row: row 0 ends with "0-t" and row 199 with "199-t", while row 200 keeps its own.
  for (int i = 0; i < 200; ++i) host.lv.SetRowText(i, host.lv.RowAt(i + 1).text);
  ASSERT_EQ(host.lv.RowCount(), 401);
  EXPECT_EQ(host.lv.RowAt(0).text, stem + "0-t");
  EXPECT_EQ(host.lv.RowAt(199).text, stem + "199-t");
  EXPECT_EQ(host.lv.RowAt(200).text, stem + "199-t");
  EXPECT_EQ(host.lv.RowAt(400).key, stem + "199-t");
  EXPECT_EQ(host.lv.RowAt(400).text, stem + "199-t");
  EXPECT_EQ(host.lv.FindKey(stem + "7"), 8);
  EXPECT_EQ(host.lv.FindKey(stem + "7-t"), 208);
  EXPECT_EQ(host.lv.FindKey(firstKey), 0);
  // Row 3 still holds this key, so giving it back as the key of a new row is a duplicate, and the
  // count stays at 401.
  EXPECT_EQ(ErrorOf([&] { host.lv.AddRow("again", host.lv.RowAt(3).key); }), 35602);
  EXPECT_EQ(host.lv.RowCount(), 401);
}

// Adds, removals, new texts and check marks in a long random run, each step
// compared with a plain list of what every row must hold: removals shift
// keys, texts and marks together, and space given up is taken back without
// losing a row.
TEST_F(ControlsTest, ListViewMatchesAPlainListThroughAnyEdits) {
  // The plain list finds keys by scanning, so it shares no indexing logic with the control it is
  // compared to.
  struct Expected {
    std::string text;
    std::string key;
    bool checked = false;
  };
  std::vector<Expected> model;
  uint32_t seed = 12345;
  // The fixed seed makes every run take the same steps, so a failing step number can be
  // reproduced. The low eight bits are dropped because in a generator of this kind they repeat
  // after short cycles. `below` must not be zero.
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  const auto textOf = [&next](uint32_t n) { return "text " + std::to_string(n) + std::string(next(30), '.'); };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t what = next(100);
    // About 45 steps in 100 add, 30 remove, 15 change a text, 9 flip a mark and 1 clears. An empty
    // list always adds, which also keeps the other branches from calling next(0).
    if (what < 45 || model.empty()) {
      // One add in five has no key. The rest draw from only 120 keys, so clashes with rows still
      // present come up often, and so does the reuse of keys whose rows have gone.
      const std::string key = next(5) == 0 ? std::string() : "@Ns#K" + std::to_string(next(120));
      const std::string text = textOf(next(1000));
      const bool taken =
          !key.empty() && std::any_of(model.begin(), model.end(), [&key](const Expected& e) { return e.key == key; });
      if (taken) {
        EXPECT_EQ(ErrorOf([&] { host.lv.AddRow(text, key); }), 35602);
      } else {
        EXPECT_EQ(host.lv.AddRow(text, key), static_cast<int32_t>(model.size()));
        model.push_back({text, key});
      }
    } else if (what < 75) {
      const uint32_t row = next(static_cast<uint32_t>(model.size()));
      host.lv.RemoveRow(static_cast<int32_t>(row));
      model.erase(model.begin() + row);
    } else if (what < 90) {
      const uint32_t row = next(static_cast<uint32_t>(model.size()));
      // One new text in four is empty, so rows shrink to nothing as well as grow.
      model[row].text = next(4) == 0 ? std::string() : textOf(next(1000));
      host.lv.SetRowText(static_cast<int32_t>(row), model[row].text);
    } else if (what < 99) {
      const uint32_t row = next(static_cast<uint32_t>(model.size()));
      model[row].checked = !model[row].checked;
      host.lv.SetChecked(static_cast<int32_t>(row), model[row].checked);
    } else {
      host.lv.Clear();
      model.clear();
    }
    ASSERT_EQ(host.lv.RowCount(), static_cast<int32_t>(model.size()));
    // An empty key is no duplicate, so many rows may have one. Looking it up must give the first
    // such row, or -1 when every row has a key.
    int32_t firstUnkeyed = -1;
    for (size_t r = 0; r < model.size(); ++r) {
      const auto row = static_cast<int32_t>(r);
      ASSERT_EQ(host.lv.RowAt(row).text, model[r].text) << r;
      ASSERT_EQ(host.lv.RowAt(row).key, model[r].key) << r;
      ASSERT_EQ(host.lv.Checked(row), model[r].checked) << r;
      if (model[r].key.empty()) {
        if (firstUnkeyed < 0) firstUnkeyed = row;
      } else {
        ASSERT_EQ(host.lv.FindKey(model[r].key), row) << model[r].key;
      }
    }
    ASSERT_EQ(host.lv.FindKey(""), firstUnkeyed);
    // Drawn from the same 120 keys, so it is often one that a removed row once held. The lookup is
    // checked only if no present row has it.
    const std::string absent = "@Ns#K" + std::to_string(next(120));
    if (std::none_of(model.begin(), model.end(), [&absent](const Expected& e) { return e.key == absent; }))
      ASSERT_EQ(host.lv.FindKey(absent), -1) << absent;
  }
}

TEST_F(ControlsTest, ListViewSubItemsAndTags) {
  int32_t row = host.lv.AddRow("Class1", "{1}");
  // Sub-items count from 1. Setting number 2 on a new row has to make number 1 too, while reading
  // number 5 below gives an empty text and no error.
  host.lv.SetSubItem(row, 2, "File.cs", "file");
  EXPECT_EQ(host.lv.SubItemText(row, 1), "");  // created empty on the way
  EXPECT_EQ(host.lv.SubItemText(row, 2), "File.cs");
  EXPECT_EQ(host.lv.SubItemKey(row, 2), "file");
  EXPECT_EQ(host.lv.SubItemText(row, 5), "");
  host.lv.SetSubItem(row, 2, "Other.cs");
  EXPECT_EQ(host.lv.SubItemKey(row, 2), "file");  // an empty key keeps the old one
  host.lv.SetTag(row, automation::Variant(42));
  EXPECT_EQ(host.lv.Tag(row).ToLong(), 42);

  // Number 0 is refused for reading and for writing. The row is checked too: only row 0 exists, so
  // rows 1 and -1 are out of range.
  EXPECT_EQ(ErrorOf([&] { host.lv.SubItemText(row, 0); }), automation::errors::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { host.lv.SetSubItem(row, 0, "x"); }), automation::errors::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { host.lv.SubItemText(1, 1); }), automation::errors::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { host.lv.RowAt(-1); }), automation::errors::kSubscriptOutOfRange);

  // A row without one reads Empty; a tag moves with its row when an
  // earlier row goes.
  int32_t other = host.lv.AddRow("Class2", "{2}");
  EXPECT_TRUE(host.lv.Tag(other).IsEmpty());
  host.lv.SetTag(other, automation::Variant(7));
  host.lv.RemoveRow(row);
  EXPECT_EQ(host.lv.Tag(0).ToLong(), 7);
  EXPECT_EQ(host.lv.FindKey("{2}"), 0);
}

TEST_F(ControlsTest, ListViewCheckFromCodeRaisesNoEventButAUsersCheckDoes) {
  host.lv.checkboxes = true;
  for (const char* s : {"a", "b", "c"}) host.lv.AddRow(s);
  std::vector<int32_t> events;
  host.lv.onItemCheck = [&](int32_t row) { events.push_back(row); };

  host.lv.SetChecked(1, true);
  EXPECT_TRUE(host.lv.Checked(1));
  EXPECT_TRUE(events.empty());

  // Events come from user changes alone, one for each real change. Row 1 was checked by code, so
  // the user's uncheck is a change and is reported, giving 2 and then 1.
  host.lv.UserCheck(2, true);
  host.lv.UserCheck(2, true);  // no change, no event
  host.lv.UserCheck(1, false);
  EXPECT_EQ(events, (std::vector<int32_t>{2, 1}));
  EXPECT_FALSE(host.lv.Checked(1));
  EXPECT_TRUE(host.lv.Checked(2));
}

TEST_F(ControlsTest, ListViewSelectionFollowsRemovalsAndClicks) {
  for (const char* s : {"a", "b", "c"}) host.lv.AddRow(s);
  int clicks = 0, doubles = 0;
  host.lv.onClick = [&] { ++clicks; };
  host.lv.onDblClick = [&] { ++doubles; };
  host.lv.UserClick(2);
  // A double click also counts as a click, so the two calls give two clicks and one double click.
  host.lv.UserDoubleClick(2);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(doubles, 1);
  // The selection belongs to the row, not to its number: "c" moves from 2 to 1 when "a" goes, and
  // removing "c" itself leaves nothing selected.
  host.lv.RemoveRow(0);
  EXPECT_EQ(host.lv.Selected(), 1);  // still "c"
  host.lv.RemoveRow(1);
  EXPECT_EQ(host.lv.Selected(), -1);
  EXPECT_EQ(ErrorOf([&] { host.lv.Select(5); }), automation::errors::kSubscriptOutOfRange);
  host.lv.Clear();
  EXPECT_EQ(host.lv.RowCount(), 0);
}

TEST_F(ControlsTest, ProgressBarRejectsValuesOutsideItsBounds) {
  struct Row {
    const char* label;
    std::function<void(ProgressBar&)> act;
    int32_t error;
    double value;
  };
  // Each case starts from a new bar, which runs from 0 to 100 with value 0. A refused call gives
  // 380 and leaves the value at 0. Moving a bound past the value is allowed and pulls the value
  // along: 80 becomes 50 under a maximum of 50.
  const std::vector<Row> rows = {
      {"in range", [](ProgressBar& b) { b.SetValue(40); }, 0, 40},
      {"at max", [](ProgressBar& b) { b.SetValue(100); }, 0, 100},
      {"below min", [](ProgressBar& b) { b.SetValue(-1); }, 380, 0},
      {"above max", [](ProgressBar& b) { b.SetValue(100.5); }, 380, 0},
      {"max below value clamps",
       [](ProgressBar& b) {
         b.SetValue(80);
         b.SetMax(50);
       },
       0, 50},
      {"min above max", [](ProgressBar& b) { b.SetMin(101); }, 380, 0},
      {"max below min", [](ProgressBar& b) { b.SetMax(-1); }, 380, 0},
      {"min above value clamps",
       [](ProgressBar& b) {
         b.SetValue(10);
         b.SetMin(20);
       },
       0, 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ProgressBar bar(nullptr, "bar");
    EXPECT_EQ(ErrorOf([&] { row.act(bar); }), row.error);
    EXPECT_EQ(bar.Value(), row.value);
  }
}

TEST_F(ControlsTest, ButtonsAndCheckBoxesRunTheirHandlersLikeTheirWindows) {
  int clicks = 0;
  host.cmd.onClick = [&] { ++clicks; };
  // Of the three clicks only this one runs the handler; the next comes while the button is
  // disabled and the last while it is hidden.
  host.cmd.Click();
  host.cmd.SetEnabled(false);
  host.cmd.Click();
  host.cmd.SetEnabled(true);
  host.cmd.SetVisible(false);
  host.cmd.Click();
  EXPECT_EQ(clicks, 1);

  int checks = 0;
  host.chk.onClick = [&] { ++checks; };
  // Unlike a list view row, a check box reports changes made from code. Setting the same state
  // again is no change, so three calls give two events.
  host.chk.SetChecked(true);
  host.chk.SetChecked(true);
  host.chk.SetChecked(false);
  EXPECT_EQ(checks, 2);
}

TEST_F(ControlsTest, ComboBoxSelectionAndText) {
  for (const char* s : {"None", "Forward", "Both"}) host.cmb.AddItem(s);
  int clicks = 0;
  host.cmb.onClick = [&] { ++clicks; };
  host.cmb.SetListIndex(1);
  EXPECT_EQ(host.cmb.Text(), "Forward");
  EXPECT_EQ(clicks, 1);
  // Three items make 2 the last index. The refused call leaves item 1 selected.
  EXPECT_EQ(ErrorOf([&] { host.cmb.SetListIndex(3); }), 380);
  EXPECT_EQ(host.cmb.ListIndex(), 1);

  host.cmb.editable = true;
  // A text equal to an item selects that item; any other text is kept as typed with no item
  // selected.
  host.cmb.SetText("Both");
  EXPECT_EQ(host.cmb.ListIndex(), 2);
  host.cmb.SetText("typed");
  EXPECT_EQ(host.cmb.ListIndex(), -1);
  EXPECT_EQ(host.cmb.Text(), "typed");
}

TEST_F(ControlsTest, FontsOnlyOnControlsThatShowText) {
  EXPECT_TRUE(host.lv.HasFont());
  EXPECT_TRUE(host.cmd.HasFont());
  EXPECT_FALSE(host.bar.HasFont());
  EXPECT_FALSE(host.tmr.HasFont());
  EXPECT_FALSE(Image(nullptr, "img").HasFont());
  // The image above was built without a dialog, so only the host's own six members are counted.
  EXPECT_EQ(host.Controls().size(), 6u);
  EXPECT_EQ(host.FindControl("cmbSynch"), &host.cmb);
}

}  // namespace
}  // namespace ui
