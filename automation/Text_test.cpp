#include "automation/Text.h"

#include <gtest/gtest.h>

#include <map>

namespace automation {
namespace {

TEST(Utf16ToUtf8, DecodesBothByteOrders) {
  struct Row {
    std::string bytes;
    bool bigEndian;
    std::string expected;
  } rows[] = {
      {std::string("A\0\xE9\0", 4), false, "A\xC3\xA9"},                     // "Aé"
      {std::string("\0A\0\xE9", 4), true, "A\xC3\xA9"},
      {std::string("\x3D\xD8\x00\xDE", 4), false, "\xF0\x9F\x98\x80"},      // a surrogate pair
      {std::string("\x3D\xD8" "A\0", 4), false, "\xEF\xBF\xBD" "A"},       // a lone high surrogate
      {std::string("A\0B", 3), false, "A"},                                  // odd trailing byte
      {"", false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(Utf16ToUtf8(row.bytes, row.bigEndian), row.expected);
  }
}

TEST(EqualsNoCase, UpperCasesAsWindowsComparesFileNames) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  } rows[] = {
      {"{ab-1}", "{AB-1}", true},
      {"\xC3\xA9.cs", "\xC3\x89.cs", true},                  // é.cs, É.cs
      {"\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\x94\xD0\x9E\xD0\x9C", true},  // дом, ДОМ
      {"stra\xC3\x9F" "e", "STRASSE", false},                // ß has no one-letter upper case
      {"\xC3\xBF", "\xC5\xB8", true},                        // ÿ, Ÿ
      {"\xC4\xB1", "I", true},                                 // dotless ı upper-cases to I
      {"\xC4\xB0", "i", false},                                // İ is no upper case of i
      {"\xE2\x84\xAA", "k", false},                           // the Kelvin sign stays itself
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},   // outside the BMP: unchanged
      {"a\xFF" "b", "A\xFF" "B", true},                      // a byte that is no UTF-8
      {"a\xFF", "a\xFE", false},
      {"\xC3", "\xC3\xA9", false},                            // a cut sequence
      {"\xC0\xAE", ".", false},                                // an overlong form is no '.'
      {"", "", true},
      {"a", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " | " + row.b);
    EXPECT_EQ(EqualsNoCase(row.a, row.b), row.equal);
    EXPECT_EQ(EqualsNoCase(row.b, row.a), row.equal);
    NoCaseLess less;
    EXPECT_EQ(!less(row.a, row.b) && !less(row.b, row.a), row.equal);
    EXPECT_EQ(FoldCase(row.a) == FoldCase(row.b), row.equal);
  }
}

TEST(EqualsNoCase, PrefixSuffixAndSearchMatchSpansOfTheSameLength) {
  const std::string folder = "C:\\Work\\\xC3\x89t\xC3\xA9\\";  // C:\Work\Été\ -
  EXPECT_TRUE(StartsWithNoCase("c:\\work\\\xC3\xA9t\xC3\xA9\\A.cs", folder));
  EXPECT_TRUE(EndsWithNoCase("\xC3\x89T\xC3\x89.CS", "\xC3\xA9t\xC3\xA9.cs"));
  EXPECT_EQ(FindNoCase("x/\xC3\x89t\xC3\xA9/y", "\xC3\xA9T\xC3\x89"), 2u);
  // ı and I differ in length: the prefix form does not cut inside a letter.
  EXPECT_FALSE(StartsWithNoCase("\xC4\xB1x", "Ix"));
}

TEST(NoCaseLess, KeysThatDifferOnlyInCaseAreOne) {
  std::map<std::string, int, NoCaseLess> files;
  files["\xC3\xA9.cs"] = 1;
  files["\xC3\x89.CS"] = 2;
  files["e.cs"] = 3;
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("\xC3\x89.cs"), 2);
}

}  // namespace
}  // namespace automation
