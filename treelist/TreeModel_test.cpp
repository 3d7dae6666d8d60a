#include "treelist/TreeModel.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

const std::string P(kPartSeparator);

TEST(TextParts, ReadAndWriteByTheSeparator) {
  struct Row {
    std::string texts;
    int32_t index;
    std::string text;      // written to part `index`
    std::string expected;  // the texts afterwards
  };
  const Row rows[] = {
      {"X", 3, "three", "X" + P + P + P + "three"},
      {"X", 0, "Y", "Y"},
      {"a" + P + "b" + P + "c", 1, "B", "a" + P + "B" + P + "c"},
      {"a" + P + "b", 2, "c", "a" + P + "b" + P + "c"},
      {"a" + P + "b", 1, "", "a" + P},
      {"", 0, "n", "n"},
      {"", 1, "n", P + "n"},
      {"a", 1, "x" + P + "y", "a" + P + "x" + P + "y"},  // a separator in the text makes parts
      {"a" + P + "b", -1, "z", "a" + P + "b"},           // a negative index changes nothing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.texts + " / " + std::to_string(row.index));
    std::string texts = row.texts;
    SetTextPart(texts, row.index, row.text);
    EXPECT_EQ(texts, row.expected);
  }

  const std::string texts = "X" + P + P + P + "three";
  struct Read {
    int32_t index;
    const char* expected;
  };
  for (const Read& r : {Read{0, "X"}, Read{1, ""}, Read{2, ""}, Read{3, "three"}, Read{4, ""}, Read{9, ""},
                        Read{-1, ""}}) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(TextPart(texts, r.index), r.expected);
  }
  // A multi-byte character next to the separator stays whole.
  EXPECT_EQ(TextPart("\xC3\xA9" + P + "\xC3\xB6", 1), "\xC3\xB6");
}

class TreeModelTest : public ::testing::Test {
 protected:
  // A: A1 (A1a, A1b), A2; B; C
  void SetUp() override {
    ASSERT_TRUE(model.Insert(1, 0, "A"));
    ASSERT_TRUE(model.Insert(2, 1, "A1"));
    ASSERT_TRUE(model.Insert(3, 2, "A1a"));
    ASSERT_TRUE(model.Insert(4, 2, "A1b"));
    ASSERT_TRUE(model.Insert(5, 1, "A2"));
    ASSERT_TRUE(model.Insert(6, 0, "B"));
    ASSERT_TRUE(model.Insert(7, 0, "C"));
  }
  TreeModel model;
};

TEST_F(TreeModelTest, KeepsTreeOrderAndTheLastChildOfEachParent) {
  EXPECT_EQ(model.Rows(), (std::vector<TreeModel::Handle>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(model.LastChild(0), 7u);
  EXPECT_EQ(model.LastChild(1), 5u);
  EXPECT_EQ(model.LastChild(2), 4u);
  EXPECT_EQ(model.LastChild(3), 0u);
  EXPECT_EQ(model.LastChild(99), 0u);
  EXPECT_EQ(model.RowCount(), 7);
  // Taken handles, handle 0 and unknown parents are refused and not counted.
  EXPECT_FALSE(model.Insert(3, 0, "again"));
  EXPECT_FALSE(model.Insert(0, 0, "none"));
  EXPECT_FALSE(model.Insert(8, 99, "orphan"));
  EXPECT_EQ(model.RowCount(), 7);
}

TEST_F(TreeModelTest, TopLevelPositionsAndPaths) {
  struct Row {
    int64_t index;
    TreeModel::Handle expected;
  };
  for (const Row& r : {Row{0, 1}, Row{1, 6}, Row{2, 7}, Row{3, 0}, Row{-1, 0}, Row{1LL << 40, 0}}) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(model.TopLevelAt(r.index), r.expected);
  }
  EXPECT_EQ(model.TopLevelIndex(6), 1);
  EXPECT_EQ(model.TopLevelIndex(1), 0);
  // Not a top-level row: the walk ends behind the last one.
  EXPECT_EQ(model.TopLevelIndex(3), 3);
  EXPECT_EQ(TreeModel().TopLevelIndex(5), 0);

  EXPECT_EQ(model.Path(4), "A.A1.A1b");
  EXPECT_EQ(model.Path(6), "B");
  EXPECT_EQ(model.Path(42), "");
  // The path reads part 0, not the label given at insertion.
  model.Data(2)->SetPart(0, "Renamed");
  model.Data(2)->SetPart(1, "left");
  EXPECT_EQ(model.Path(3), "A.Renamed.A1a");
}

TEST_F(TreeModelTest, RemovingARowTakesItsChildrenAndCountsOne) {
  EXPECT_TRUE(model.Remove(2));  // A1 with two children
  EXPECT_EQ(model.RowCount(), 6);
  EXPECT_EQ(model.Size(), 4u);
  EXPECT_EQ(model.Data(3), nullptr);
  EXPECT_EQ(model.Rows(), (std::vector<TreeModel::Handle>{1, 5, 6, 7}));
  EXPECT_FALSE(model.Remove(2));
  EXPECT_FALSE(model.Remove(0));
  // The last child is kept right when it goes.
  EXPECT_TRUE(model.Remove(7));
  EXPECT_EQ(model.LastChild(0), 6u);
  EXPECT_TRUE(model.Insert(8, 0, "D"));
  EXPECT_EQ(model.TopLevelAt(2), 8u);
  model.Clear();
  EXPECT_EQ(model.RowCount(), 0);
  EXPECT_EQ(model.Size(), 0u);
  EXPECT_EQ(model.LastChild(0), 0u);
}

TEST(TreeModel, ADeepChainIsRemovedWithoutRecursion) {
  TreeModel model;
  const TreeModel::Handle depth = 200000;
  for (TreeModel::Handle h = 1; h <= depth; ++h) ASSERT_TRUE(model.Insert(h, h - 1, "n"));
  EXPECT_TRUE(model.Remove(1));
  EXPECT_EQ(model.Size(), 0u);
}

}  // namespace
}  // namespace quillet
