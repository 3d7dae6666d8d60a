/*
 * Runs the name test over a table of accepted and refused names, then tries the control-character
 * test by itself.
 */
#include "platform/FileNames.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(FileNamesTest, PlainNamesOnly) {
  struct Row {
    // Holds a std::string, not a char pointer, so that the row with a NUL inside keeps all 3
    // bytes.
    std::string name;
    bool plain;
  } rows[] = {
      {"Discount", true},
      {"Caf\xC3\xA9", true},
      {"Shape.Part", true},
      {"CONSOLE", true},
      {"COM0", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../../../outside/Escaped", false},
      {"..\\x", false},
      {"a/b", false},
      {"C:x", false},
      {std::string("a\0b", 3), false},
      {"tab\there", false},
      {"del\x7F", false},
      {"what?", false},
      {"a*b", false},
      {"<T>", false},
      {"trailing.", false},
      {"trailing ", false},
      {"CON", false},
      {"con", false},
      {"Nul.cs", false},
      {"com1", false},
      {"LPT9.txt", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsPlainFileName(row.name), row.plain);
  }
  // The length of 8 keeps the NUL and the X; without it the text would end at "@Shop#".
  EXPECT_TRUE(HasControlCharacters(std::string("@Shop#\0X", 8)));
  EXPECT_TRUE(HasControlCharacters("a\nb"));
  EXPECT_FALSE(HasControlCharacters("@Shop#Caf\xC3\xA9"));
}

}  // namespace
}  // namespace platform
