/*
 * Checks text-form detection, decoding, encoding, line-ending conversion and UTF-8 validation with
 * literal bytes. In the first test the form that detection returns is what decoding and encoding
 * then work from, and the encoded result must equal the starting bytes. The windows-1252 converter
 * stands in as the ANSI code page, so the results do not depend on the machine's own.
 */
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include "platform/native/NativePlatform.h"

namespace platform {
namespace {

TEST(TextFileTest, DetectsTheFormAndWritesItBack) {
  struct Row {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    bool mark;
    std::string newline;
    std::string text;
  };
  // Rows with zero bytes pass an explicit length, because building a string from a bare literal
  // stops at the first zero. The UTF-16 LE row counts 8 bytes: two for the mark and two each for
  // x, CR and LF.
  const Row rows[] = {
      {"ascii, CR LF", "a\r\nb", TextEncoding::kAnsi, false, "\r\n", "a\r\nb"},
      {"ascii, LF", "a\nb\n", TextEncoding::kAnsi, false, "\n", "a\nb\n"},
      {"no line end", "a", TextEncoding::kAnsi, false, "\r\n", "a"},
      {"Windows-1252", "Caf\xE9\r\n", TextEncoding::kAnsi, false, "\r\n", "Caf\xC3\xA9\r\n"},
      {"UTF-8 without mark", "Caf\xC3\xA9\n", TextEncoding::kUtf8, false, "\n", "Caf\xC3\xA9\n"},
      {"UTF-8 with mark", "\xEF\xBB\xBFx\r\n", TextEncoding::kUtf8, true, "\r\n", "x\r\n"},
      {"UTF-16 LE", std::string("\xFF\xFEx\0\r\0\n\0", 8), TextEncoding::kUtf16Le, true, "\r\n", "x\r\n"},
      {"UTF-16 BE", std::string("\xFE\xFF\0x\0\n", 6), TextEncoding::kUtf16Be, true, "\n", "x\n"},
      // U+010A: its low byte is LF, which is no line end.
      {"UTF-16 LE, LF byte inside a character", std::string("\xFF\xFE\x0A\x01\r\0\n\0", 8), TextEncoding::kUtf16Le,
       true, "\r\n", "\xC4\x8A\r\n"},
  };
  native::Windows1252 ansi;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TextForm form = DetectTextForm(row.bytes);
    EXPECT_EQ(form.encoding, row.encoding);
    EXPECT_EQ(form.byteOrderMark, row.mark);
    EXPECT_EQ(form.newline, row.newline);
    std::string text = DecodeText(row.bytes, form, ansi);
    EXPECT_EQ(text, row.text);
    // The decoded text no longer holds the mark, so EncodeText has to restore it from the form
    // alone.
    EXPECT_EQ(EncodeText(text, form, ansi), row.bytes);
  }
}

TEST(TextFileTest, NewlinesAreMadeOne) {
  // CR LF must be taken as one ending; converting CR and LF separately would leave an empty line
  // between a and b.
  EXPECT_EQ(WithNewlines("a\r\nb\nc\rd", "\r\n"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(WithNewlines("a\r\nb\n", "\n"), "a\nb\n");
}

TEST(TextFileTest, CharactersOutsideTheCodePageAreReported) {
  native::Windows1252 ansi;
  bool lossless = true;
  // The euro sign has a byte in windows-1252 but U+4E2D has none, so one character out of three is
  // enough to clear the flag.
  EncodeText("\xE2\x82\xAC \xE4\xB8\xAD", TextForm{}, ansi, &lossless);
  EXPECT_FALSE(lossless);
  // U+1F600 lies beyond 16 bits: less 0x10000 it is 0xF600, which splits into the pair D83D DE00,
  // stored low byte first.
  std::string smiley = EncodeText("\xF0\x9F\x98\x80", TextForm{TextEncoding::kUtf16Le, false, "\n"}, ansi);
  EXPECT_EQ(smiley, std::string("\x3D\xD8\x00\xDE", 4));
}

// Long runs of ASCII are passed over a word at a time: a sequence is judged
// the same wherever it falls among them, at a word's end or across two.
TEST(TextFileTest, Utf8IsJudgedWhereverItFallsAmongAscii) {
  struct Row {
    const char* what;
    std::string bytes;
    bool utf8;
  } rows[] = {
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"the replacement character itself", "\xEF\xBF\xBD", true},
      {"a lone continuation byte", "\x80", false},
      {"a sequence cut short", "\xE2\x82", false},
      {"a lead byte with ASCII after it", "\xC3" "a", false},
      {"a byte no sequence starts with", "\xFF", false},
      {"the last character there is", "\xF4\x8F\xBF\xBF", true},
      {"past the last character", "\xF4\x90\x80\x80", false},
      {"a lead byte only numbers past it take", "\xF5\x80\x80\x80", false},
      {"half of a surrogate pair", "\xED\xA0\x80", false},
      {"the character before the surrogates", "\xED\x9F\xBF", true},
      {"a slash written long in two bytes", "\xC0\xAF", false},
      {"a two-byte character written long in three", "\xE0\x82\xA9", false},
      {"a three-byte character written long in four", "\xF0\x82\x82\xAC", false},
  };
  for (const auto& row : rows) {
    // Offsets 0 to 17 pass through every position within an eight-byte word twice.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{9}}) {
        std::string text = std::string(before, 'a') + row.bytes + std::string(after, 'b');
        SCOPED_TRACE(std::string(row.what) + ", " + std::to_string(before) + " bytes before, " +
                     std::to_string(after) + " after");
        EXPECT_EQ(IsUtf8(text), row.utf8);
      }
    }
  }
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8(std::string(1000, 'x')));
  // A zero byte is an ordinary one-byte character and must not end the check.
  EXPECT_TRUE(IsUtf8(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace platform
