#include "automation/testing/ErrorOf.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/Error.h"
#include "ui/Dialog.h"
#include "ui/scripted/ScriptedShell.h"

namespace ui {
namespace {

using automation::Error;

using automation::testing::ErrorOf;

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
  scripted::ScriptedShell shell;
  Host host{shell};
};

TEST_F(ControlsTest, ListViewKeysAreUnique) {
  EXPECT_EQ(host.lv.AddRow("a", "k1"), 0);
  EXPECT_EQ(host.lv.AddRow("b"), 1);
  EXPECT_EQ(host.lv.AddRow("c"), 2);  // rows without keys never clash
  try {
    host.lv.AddRow("d", "k1");
    FAIL() << "duplicate key accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 35602);
    EXPECT_EQ(e.Description(), "Key is not unique in collection");
  }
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
  host.lv.AddRow("no key");
  for (int i : {0, 150, 298}) EXPECT_EQ(host.lv.FindKey("@Ns#Class" + std::to_string(i)), i);
  host.lv.RemoveRow(150);
  host.lv.RemoveRow(0);
  struct Case {
    std::string key;
    int32_t row;
  };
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
  EXPECT_EQ(host.lv.FindKey("@Ns#Class150"), kRows - 1);
  EXPECT_EQ(ErrorOf([&] { host.lv.AddRow("twice", "@Ns#Class1"); }), 35602);
  host.lv.Clear();
  EXPECT_EQ(host.lv.FindKey("@Ns#Class1"), -1);
  EXPECT_EQ(host.lv.AddRow("fresh", "@Ns#Class1"), 0);
}

// Room made ahead, with keys already indexed or after a removal, changes
// nothing a caller sees.
TEST_F(ControlsTest, ListViewReservedRoomKeepsEveryKey) {
  for (int i = 0; i < 20; ++i) host.lv.AddRow("row", "k" + std::to_string(i));
  host.lv.Reserve(5000);  // the key index grows under the keys it holds
  for (int i = 20; i < 3000; ++i) host.lv.AddRow("row", "k" + std::to_string(i));
  for (int i : {0, 19, 20, 2999}) EXPECT_EQ(host.lv.FindKey("k" + std::to_string(i)), i);
  EXPECT_EQ(ErrorOf([&] { host.lv.AddRow("twice", "k7"); }), 35602);
  host.lv.RemoveRow(0);
  host.lv.Reserve(10000);
  EXPECT_EQ(host.lv.FindKey("k0"), -1);
  EXPECT_EQ(host.lv.FindKey("k2999"), 2998);
  host.lv.Reserve(1);  // less than it holds: nothing lost
  EXPECT_EQ(host.lv.FindKey("k1500"), 1499);
  EXPECT_EQ(host.lv.RowCount(), 2999);
}

TEST_F(ControlsTest, ListViewSubItemsAndTags) {
  int32_t row = host.lv.AddRow("Class1", "{1}");
  host.lv.SetSubItem(row, 2, "File.cs", "file");
  EXPECT_EQ(host.lv.SubItemText(row, 1), "");  // created empty on the way
  EXPECT_EQ(host.lv.SubItemText(row, 2), "File.cs");
  EXPECT_EQ(host.lv.SubItemKey(row, 2), "file");
  EXPECT_EQ(host.lv.SubItemText(row, 5), "");
  host.lv.SetSubItem(row, 2, "Other.cs");
  EXPECT_EQ(host.lv.SubItemKey(row, 2), "file");  // an empty key keeps the old one
  host.lv.SetTag(row, automation::Variant(42));
  EXPECT_EQ(host.lv.Tag(row).ToLong(), 42);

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
  host.lv.UserDoubleClick(2);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(doubles, 1);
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
  host.cmd.Click();
  host.cmd.SetEnabled(false);
  host.cmd.Click();
  host.cmd.SetEnabled(true);
  host.cmd.SetVisible(false);
  host.cmd.Click();
  EXPECT_EQ(clicks, 1);

  int checks = 0;
  host.chk.onClick = [&] { ++checks; };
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
  EXPECT_EQ(ErrorOf([&] { host.cmb.SetListIndex(3); }), 380);
  EXPECT_EQ(host.cmb.ListIndex(), 1);

  host.cmb.editable = true;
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
  EXPECT_EQ(host.Controls().size(), 6u);
  EXPECT_EQ(host.FindControl("cmbSynch"), &host.cmb);
}

}  // namespace
}  // namespace ui
