#include "automation/testing/ErrorOf.h"
#include "automation/Collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace automation {
namespace {

using automation::testing::ErrorOf;

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.Add(Variant("first"), "One");
    c.Add(Variant("second"));
    c.Add(Variant("third"), "Three");
  }
  Collection c;
};

TEST_F(CollectionTest, ItemsByIndexFromOneAndByKeyIgnoringCase) {
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item(1).ToString(), "first");
  EXPECT_EQ(c.Item(3).ToString(), "third");
  EXPECT_EQ(c.Item("ONE").ToString(), "first");
  EXPECT_EQ(c.Item("three").ToString(), "third");
  EXPECT_EQ(c.Item(Variant(2.0)).ToString(), "second");
  EXPECT_TRUE(c.Contains("one"));
  EXPECT_FALSE(c.Contains("two"));
}

TEST_F(CollectionTest, BadIndexesAndKeysRaise) {
  struct Row {
    const char* label;
    Variant indexOrKey;
    int32_t expected;
  };
  const std::vector<Row> rows = {
      {"zero", Variant(0), errors::kSubscriptOutOfRange},
      {"past the end", Variant(4), errors::kSubscriptOutOfRange},
      {"negative", Variant(-1), errors::kSubscriptOutOfRange},
      {"unknown key", Variant("Two"), errors::kInvalidProcedureCall},
      {"empty key", Variant(""), errors::kInvalidProcedureCall},
      {"Null", Variant::Null(), errors::kInvalidUseOfNull},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ErrorOf([&] { c.Item(row.indexOrKey); }), row.expected);
    EXPECT_EQ(ErrorOf([&] { c.Remove(row.indexOrKey); }), row.expected);
  }
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(ErrorOf([&] { c.Add(Variant("again"), "one"); }), errors::kKeyAlreadyExists);
  EXPECT_EQ(c.Count(), 3);
}

TEST_F(CollectionTest, RemoveKeepsKeysOnTheirItems) {
  c.Remove(Variant("one"));
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Item(1).ToString(), "second");
  EXPECT_EQ(c.Item("Three").ToString(), "third");
  EXPECT_FALSE(c.Contains("One"));
  c.Add(Variant("new first"), "one");  // the key is free again
  c.Remove(Variant(1));
  EXPECT_EQ(c.Item("THREE").ToString(), "third");
  EXPECT_EQ(c.Item("one").ToString(), "new first");
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_FALSE(c.Contains("three"));
}

TEST_F(CollectionTest, LateBoundMembers) {
  ObjectPtr object = std::make_shared<Collection>();
  object->Call("add", {Variant("x"), Variant("KeyX")});
  object->Call("Add", {Variant("y")});
  EXPECT_EQ(object->Get("COUNT").ToLong(), 2);
  EXPECT_EQ(object->Call("item", {Variant("keyx")}).ToString(), "x");
  EXPECT_EQ(object->Get("Item", {Variant(2)}).ToString(), "y");
  object->Call("Remove", {Variant(1)});
  EXPECT_EQ(object->Get("Count").ToLong(), 1);
  EXPECT_EQ(ErrorOf([&] { object->Call("Item"); }), errors::kWrongArgumentCount);
  EXPECT_EQ(ErrorOf([&] { object->Call("Add", {Variant("z"), Variant("KEYX2")}); }), 0);
  EXPECT_EQ(ErrorOf([&] { object->Call("Add", {Variant("z"), Variant("keyx2")}); }), errors::kKeyAlreadyExists);
}

}  // namespace
}  // namespace automation
