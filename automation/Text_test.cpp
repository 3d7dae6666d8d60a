#include "automation/Text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace automation
