/*
 * Pins the conversion rules of Variant, the bounds of Array and the helpers that build and read
 * name arrays. Most tests run tables of inputs, with SCOPED_TRACE naming the row that fails.
 * Failures are compared by error number: ErrorOf runs a lambda and gives the number raised, or 0
 * when nothing was thrown, so one table can hold both outcomes. Collection serves merely as a
 * handy object to put into a Variant.
 */
#include "automation/testing/ErrorOf.h"
#include "automation/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "automation/Collection.h"
#include "automation/Error.h"
#include "automation/NameArray.h"

namespace automation {
namespace {

// Runs `f` and returns the automation error number it raised, or 0.
using automation::testing::ErrorOf;

TEST(VariantTest, BooleansCrossAsMinusOne) {
  // RawInt reads the stored field without conversion, so this checks that the constructor itself
  // writes -1, while the lines below check the conversions.
  EXPECT_EQ(Variant(true).RawInt(), -1);
  EXPECT_EQ(Variant(false).RawInt(), 0);
  EXPECT_EQ(Variant(true).ToLong(), -1);
  EXPECT_EQ(Variant(true).ToShort(), -1);
  EXPECT_EQ(Variant(true).ToDouble(), -1.0);
  EXPECT_EQ(Variant(true).Type(), VarType::Bool);
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.5001 is no tie and gives
// 3. Text is parsed first and rounded afterwards, which is why "2.5" gives 2 as well. The last two
// rows are the ends of the 32-bit range, which must still be accepted.
TEST(VariantTest, ToLongRoundsHalfToEvenAndParsesText) {
  struct Row {
    Variant input;
    int32_t expected;
  };
  const std::vector<Row> rows = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {Variant(2.5f), 2},
      {"12", 12},
      {"  7  ", 7},
      {"-3", -3},
      {"2.5", 2},
      {"1e3", 1000},
      {"&H1F", 31},
      {"&hff", 255},
      {"&HFFFF", -1},  // four hex digits are a 16-bit value
      {"&H8000", -32768},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"True", -1},
      {"false", 0},
      {Variant(), 0},
      {Variant::Short(-7), -7},
      {2147483647.0, 2147483647},
      {-2147483648.0, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input.IsString() ? row.input.RawString() : std::to_string(row.input.ToDouble()));
    EXPECT_EQ(row.input.ToLong(), row.expected);
  }
}

// Most rows fail alike in both conversions. The last two separate them: 40000 and 32767.5, which
// rounds to 32768, fit 32 bits but not 16, so ToLong raises nothing and its column holds 0.
TEST(VariantTest, ConversionFailuresRaiseTheirNumbers) {
  // An array without elements is enough, because the conversion is refused by type before any
  // element is read.
  Array array;
  struct Row {
    const char* label;
    Variant input;
    int32_t toLong;    // error of ToLong
    int32_t toShort;   // error of ToShort
  };
  const std::vector<Row> rows = {
      {"empty text", "", errors::kTypeMismatch, errors::kTypeMismatch},
      {"blanks", "   ", errors::kTypeMismatch, errors::kTypeMismatch},
      {"letters", "abc", errors::kTypeMismatch, errors::kTypeMismatch},
      {"trailing letters", "12abc", errors::kTypeMismatch, errors::kTypeMismatch},
      {"inner blank", "1 2", errors::kTypeMismatch, errors::kTypeMismatch},
      {"C hex", "0x10", errors::kTypeMismatch, errors::kTypeMismatch},
      {"bare &H", "&H", errors::kTypeMismatch, errors::kTypeMismatch},
      {"bad hex digit", "&H1G", errors::kTypeMismatch, errors::kTypeMismatch},
      {"signed hex", "&H-1", errors::kTypeMismatch, errors::kTypeMismatch},
      {"infinity word", "inf", errors::kTypeMismatch, errors::kTypeMismatch},
      {"Null", Variant::Null(), errors::kInvalidUseOfNull, errors::kInvalidUseOfNull},
      {"array", Variant(array), errors::kTypeMismatch, errors::kTypeMismatch},
      {"object", Variant(std::make_shared<Collection>()), errors::kTypeMismatch, errors::kTypeMismatch},
      {"above 32 bits", 2147483648.0, errors::kOverflow, errors::kOverflow},
      {"below 32 bits", -2147483649.0, errors::kOverflow, errors::kOverflow},
      {"huge text", "1e400", errors::kOverflow, errors::kOverflow},
      {"nine hex digits", "&H100000000", errors::kOverflow, errors::kOverflow},
      {"NaN", std::nan(""), errors::kOverflow, errors::kOverflow},
      {"Long above 16 bits", 40000, 0, errors::kOverflow},
      {"rounds up past 16 bits", 32767.5, 0, errors::kOverflow},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ErrorOf([&] { row.input.ToLong(); }), row.toLong);
    EXPECT_EQ(ErrorOf([&] { row.input.ToShort(); }), row.toShort);
  }
  // Rounding brings both values into the 16-bit range before it is tested: -32768.5 is a tie and
  // goes to the even -32768, and 32767.4 goes down to 32767.
  EXPECT_EQ(Variant(-32768.5).ToShort(), -32768);
  EXPECT_EQ(Variant(32767.4).ToShort(), 32767);
}

// IsNumeric answers for a text exactly what converting it would do.
TEST(VariantTest, TextIsNumericWhenItConverts) {
  struct Row {
    const char* text;
    bool numeric;
  };
  const Row rows[] = {
      {"12", true},    {" 3.5 ", true}, {"-1e3", true},  {"&H1F", true},   {"&HFFFFFFFF", true},
      {"", false},     {"  ", false},   {"abc", false},  {"12abc", false}, {"&H", false},
      {"&H1G", false}, {"0x10", false}, {"1e400", false}, {"&H100000000", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Variant(row.text).IsNumeric(), row.numeric);
    EXPECT_EQ(ErrorOf([&] { Variant(row.text).ToDouble(); }) == 0, row.numeric);
  }
}

// Doubles are written with up to 15 significant digits, so 123456789012345 just fits without an
// exponent and 1e20 needs one. The float 0.1f is written with 7 digits, which hides its rounding
// error, and negative zero loses its sign.
TEST(VariantTest, ToStringWritesAutomationText) {
  struct Row {
    Variant input;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {true, "True"},
      {false, "False"},
      {Variant(), ""},
      {42, "42"},
      {Variant::Short(-1), "-1"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {-0.0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {1e20, "1E+20"},
      {123456789012345.0, "123456789012345"},
      {Variant(0.1f), "0.1"},
      {"as is", "as is"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(row.input.ToString(), row.expected);
  }
  // Null and arrays both have no text, but they must raise different numbers.
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToString(); }), errors::kInvalidUseOfNull);
  EXPECT_EQ(ErrorOf([] { Variant(Array{}).ToString(); }), errors::kTypeMismatch);
}

// Text is trimmed and its case ignored, so " true " passes. Other text has to be a number, and any
// value but zero is true, 0.5 included.
TEST(VariantTest, ToBoolAcceptsTrueFalseTextAndNumbers) {
  struct Row {
    Variant input;
    bool expected;
  };
  const std::vector<Row> rows = {
      {"True", true}, {"FALSE", false}, {" true ", true}, {"0", false}, {"2", true},
      {"-1", true},   {Variant(), false}, {0.0, false},  {0.5, true},  {Variant::Short(0), false},
  };
  for (const auto& row : rows) {
    // The label calls ToString, which throws for Null; that case is therefore checked after the
    // loop.
    SCOPED_TRACE(row.input.ToString());
    EXPECT_EQ(row.input.ToBool(), row.expected);
  }
  EXPECT_EQ(ErrorOf([] { Variant("yes").ToBool(); }), errors::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToBool(); }), errors::kInvalidUseOfNull);
}

TEST(VariantTest, EmptyAndNullFollowAutomationRules) {
  Variant empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.IsNumeric());
  EXPECT_EQ(empty.ToDouble(), 0.0);
  EXPECT_FALSE(Variant::Null().IsNumeric());
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToDouble(); }), errors::kInvalidUseOfNull);

  // Empty equals both "" and 0, yet those two do not equal each other: "" is not numeric, so it is
  // compared with the text "0". The equality is not transitive and cannot serve to group values.
  EXPECT_TRUE(ValueEquals(empty, Variant("")));
  EXPECT_TRUE(ValueEquals(empty, Variant(0)));
  EXPECT_TRUE(ValueEquals(Variant("1"), Variant(1)));
  EXPECT_TRUE(ValueEquals(Variant(true), Variant(-1)));
  EXPECT_FALSE(ValueEquals(Variant("a"), Variant("A")));  // strings compare binary
  EXPECT_FALSE(ValueEquals(Variant::Null(), Variant::Null()));
  // A text that is no number makes the comparison false; it does not raise a type mismatch.
  EXPECT_FALSE(ValueEquals(Variant("x"), Variant(0)));
}

TEST(VariantTest, ObjectAccessDistinguishesNothingFromNonObjects) {
  auto c = std::make_shared<Collection>();
  EXPECT_EQ(Variant(c).ToObject(), c);
  // A null reference keeps the type Object, so it is Nothing and not Empty.
  EXPECT_TRUE(Variant(ObjectPtr()).IsNothing());
  EXPECT_EQ(ErrorOf([] { Variant("x").ToObject(); }), errors::kObjectRequired);
  // ObjectOf tells a missing object from a wrong value: Empty and Nothing raise kObjectNotSet,
  // while a number raises kObjectRequired.
  EXPECT_EQ(ErrorOf([] { ObjectOf(Variant()); }), errors::kObjectNotSet);
  EXPECT_EQ(ErrorOf([] { ObjectOf(Variant(ObjectPtr())); }), errors::kObjectNotSet);
  EXPECT_EQ(ErrorOf([] { ObjectOf(Variant(3)); }), errors::kObjectRequired);
}

// The upper bound is lowerBound + size - 1, so three elements from 1 end at 3. An empty array ends
// one below its start, at -1 or 0, and the loop over its indexes then runs no times.
TEST(ArrayTest, BoundsFollowTheLowerBound) {
  struct Row {
    int32_t lowerBound;
    size_t size;
    int32_t upperBound;
  };
  for (const auto& row : std::vector<Row>{{0, 3, 2}, {1, 3, 3}, {0, 0, -1}, {1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(row.lowerBound) + "/" + std::to_string(row.size));
    Array a;
    a.lowerBound = row.lowerBound;
    // Each element is ten times its offset, so a lookup that forgets the lower bound reads a wrong
    // number or raises an error.
    for (size_t i = 0; i < row.size; ++i) a.items.emplace_back(static_cast<int32_t>(i * 10));
    EXPECT_EQ(a.UpperBound(), row.upperBound);
    for (int32_t i = row.lowerBound; i <= row.upperBound; ++i)
      EXPECT_EQ(a.At(i).ToLong(), (i - row.lowerBound) * 10);
    // The index just outside each end must fail; for an empty array these two are the only indexes
    // tried.
    EXPECT_EQ(ErrorOf([&] { a.At(row.lowerBound - 1); }), errors::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { a.At(row.upperBound + 1); }), errors::kSubscriptOutOfRange);
  }
}

TEST(ArrayTest, VariantsCopyArraysDeeplyAndMovesLeaveEmpty) {
  // The second argument is the lower bound, so the elements are found at 1 and 2.
  Variant original = VariantArray({Variant(1), Variant("b")}, 1);
  Variant copy = original;
  // Writing through the copy must leave the original alone, which holds only if the elements were
  // copied and not shared.
  copy.MutableArray().At(1) = Variant("changed");
  EXPECT_EQ(original.ToArray().At(1).ToLong(), 1);

  Variant moved = std::move(original);
  EXPECT_EQ(moved.ToArray().At(2).ToString(), "b");
  EXPECT_TRUE(original.IsEmpty());  // NOLINT(bugprone-use-after-move): the state is specified
  // The moved-from value has to fail on its type, before the array it gave away is touched.
  EXPECT_EQ(ErrorOf([&] { original.ToArray(); }), errors::kTypeMismatch);

  Variant target = Variant("old");
  // Move assignment is tested onto a string, so the target has to change its type as well as take
  // over the array.
  target = std::move(copy);
  EXPECT_EQ(target.ToArray().At(1).ToString(), "changed");
  EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(ErrorOf([] { Variant(3).ToArray(); }), errors::kTypeMismatch);
}

TEST(NameArrayTest, NameArraysAreEmptyOrBasedAtOne) {
  // No names give Empty and not an array of length zero, so callers must be ready for a value that
  // ToArray refuses.
  EXPECT_TRUE(MakeNameArray({}).IsEmpty());

  Variant names = MakeNameArray({"A", "B"});
  const Array& a = names.ToArray();
  EXPECT_EQ(a.lowerBound, 1);
  EXPECT_EQ(a.UpperBound(), 2);
  EXPECT_EQ(a.elementType, VarType::Variant);
  EXPECT_EQ(a.At(1).Type(), VarType::String);
  EXPECT_EQ(a.At(1).ToString(), "A");
  EXPECT_EQ(a.At(2).ToString(), "B");
  // NamesOf reads back what MakeNameArray built, in the same order.
  EXPECT_EQ(NamesOf(names), (std::vector<std::string>{"A", "B"}));

  // StringArray, unlike MakeNameArray, stays an array when it has no elements; its upper bound is
  // 0 + 0 - 1 = -1.
  Variant zeroBased = StringArray({}, 0);
  // ASSERT stops the test here on failure, since ToArray on the next line would throw for anything
  // else.
  ASSERT_TRUE(zeroBased.IsArray());
  EXPECT_EQ(zeroBased.ToArray().UpperBound(), -1);
  EXPECT_TRUE(NamesOf(zeroBased).empty());

  // NamesOf takes Empty as no names and turns elements into text, so 7 becomes "7" and true
  // becomes "True". A single string is not treated as a list of one and raises a type mismatch.
  EXPECT_TRUE(NamesOf(Variant()).empty());
  EXPECT_EQ(NamesOf(VariantArray({Variant(7), Variant(true)}, 0)), (std::vector<std::string>{"7", "True"}));
  EXPECT_EQ(ErrorOf([] { NamesOf(Variant("A")); }), errors::kTypeMismatch);
}

}  // namespace
}  // namespace automation
