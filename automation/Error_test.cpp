#include "automation/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/Text.h"

namespace automation {
namespace {

TEST(ErrorTest, StandardErrorsCarryNumberDescriptionAndSource) {
  struct Row {
    int32_t number;
    std::string description;
  };
  const std::vector<Row> rows = {
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {9, "Subscript out of range"},
      {13, "Type mismatch"},
      {53, "File not found"},
      {91, "Object variable or With block variable not set"},
      {94, "Invalid use of Null"},
      {424, "Object required"},
      {429, "ActiveX component can't create object"},
      {438, "Object doesn't support this property or method"},
      {457, "This key is already associated with an element of this collection"},
      {462, "The remote server machine does not exist or is unavailable"},
      {errors::kRpcDisconnected, "The object invoked has disconnected from its clients."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.number);
    Error e = Error::Standard(row.number, "Halyard");
    EXPECT_EQ(e.Number(), row.number);
    EXPECT_EQ(e.Description(), row.description);
    EXPECT_EQ(e.Source(), "Halyard");
    EXPECT_EQ(std::string(e.what()), row.description);
  }
  EXPECT_EQ(errors::kRpcDisconnected, -2147417848);
  EXPECT_EQ(Error::StandardDescription(12345), "");
  EXPECT_EQ(Error::Standard(12345).Description(), "Automation error");
}

TEST(ErrorTest, ThrownAsAnExceptionWithItsOwnNumber) {
  try {
    throw Error(-2147024809, "The parameter is incorrect.", "VisualStudio");
  } catch (const std::runtime_error& base) {
    const auto* e = dynamic_cast<const Error*>(&base);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Number(), -2147024809);
    EXPECT_EQ(e->Source(), "VisualStudio");
  }
}

TEST(TextTest, HexNumberIsUpperCaseWithoutLeadingZerosAndEightDigitsWhenNegative) {
  struct Row {
    int32_t input;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {0, "0"},           {9, "9"},          {91, "5B"},
      {462, "1CE"},       {0x7FFFFFFF, "7FFFFFFF"}, {-1, "FFFFFFFF"},
      {errors::kRpcDisconnected, "80010108"}, {-2147024809, "80070057"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(HexNumber(row.input), row.expected);
  }
}

TEST(TextTest, CaseFoldingHelpers) {
  EXPECT_TRUE(EqualsNoCase("{AB-cd}", "{ab-CD}"));
  EXPECT_FALSE(EqualsNoCase("ab", "abc"));
  EXPECT_EQ(FindNoCase("Solution.SLN", "sln"), 9u);
  EXPECT_EQ(FindNoCase("abc", "d"), std::string::npos);
  EXPECT_TRUE(StartsWithNoCase("VisualStudio.DTE.8.0", "visualstudio.dte"));
  EXPECT_TRUE(EndsWithNoCase("Form1.CS", ".cs"));
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(ReplaceAll("a\\nb\\n", "\\n", "\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace automation
