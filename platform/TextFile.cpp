/*
 * Finds out how the bytes of a text file are encoded and converts between them and UTF-8.
 * DetectTextForm goes by the byte order mark, or without one by IsUtf8, and notes the first line
 * ending. DecodeText and EncodeText take the resulting TextForm, so a text can be written in the
 * form it was read in. Neither converts line endings itself; WithNewlines is a separate step.
 */
#include "platform/TextFile.h"

#include <cstdint>
#include <cstring>

#include "automation/Text.h"

namespace platform {

namespace {

// The next code point of UTF-8 text; U+FFFD for a broken sequence.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  // n is the number of bytes that follow the first: 0xC3 >> 5 is 6, so one follows. A byte that
  // cannot start a character gives -1.
  int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (n < 0 || i + static_cast<size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) {
    ++i;
    return n == 0 ? c : 0xFFFD;
  }
  // The mask drops the length bits of the first byte. For C3 A9 it leaves 3, and 3 << 6 | 0x29 is
  // 0xE9.
  char32_t cp = n == 0 ? c : c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b >> 6) != 2) {
      // Steps over the first byte only, since the byte that broke the sequence may itself start a
      // character.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(n) + 1;
  return cp;
}

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
  char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
  out += bigEndian ? hi : lo;
  out += bigEndian ? lo : hi;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  // Runs of ASCII, most of most text, are passed over eight bytes at a time.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (size_t i = 0; i < bytes.size();) {
    if (uint64_t word; i + sizeof word <= bytes.size()) {
      // Copied because the position need not be aligned for a 64-bit read. The mask is the same in
      // each byte, so the machine's byte order does not matter.
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if (!(word & kHighBits)) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t at = i;
    const char32_t c = NextCodePoint(bytes, i);
    // U+FFFD can also stand in the text as a real character; it means a broken sequence only when
    // the bytes are not its own encoding.
    if (c == 0xFFFD && bytes.substr(at, 3) != "\xEF\xBF\xBD") return false;
    // Well-formed means the shortest form of a character: no longer form
    // of a smaller number, no half of a UTF-16 surrogate pair, nothing past
    // U+10FFFF. Other readers refuse those bytes, so they are not UTF-8 here.
    const size_t length = i - at;
    // ASCII was passed over above, so the length is at least 2 here. The bytes C0 80 decode to 0,
    // which is below 0x80, and are refused.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  }
  return true;
}

TextForm DetectTextForm(std::string_view bytes) {
  TextForm form;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    form.encoding = TextEncoding::kUtf8;
    form.byteOrderMark = true;
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    form.encoding = TextEncoding::kUtf16Le;
    form.byteOrderMark = true;
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    form.encoding = TextEncoding::kUtf16Be;
    form.byteOrderMark = true;
  } else {
    bool high = false;
    for (char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    // Pure ASCII is reported as kAnsi, so a character beyond ASCII added before encoding needs a
    // place in the code page.
    form.encoding = high && IsUtf8(bytes) ? TextEncoding::kUtf8 : TextEncoding::kAnsi;
  }
  // Line endings are looked for in the decoded text: in UTF-16 a CR or LF
  // byte can be half of another character.
  std::string text = form.encoding == TextEncoding::kUtf16Le || form.encoding == TextEncoding::kUtf16Be
                         ? automation::Utf16ToUtf8(bytes.substr(2), form.encoding == TextEncoding::kUtf16Be)
                         : std::string(bytes);
  // Only the first line ending counts: "a\r\nb\n" gives CR LF. Without one, form.newline keeps its
  // default.
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos)
    form.newline = text[end] == '\n' ? "\n" : (end + 1 < text.size() && text[end + 1] == '\n') ? "\r\n" : "\r";
  return form;
}

std::string DecodeText(std::string_view bytes, const TextForm& form, const AnsiCodePage& ansi) {
  switch (form.encoding) {
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return automation::Utf16ToUtf8(bytes.substr(form.byteOrderMark ? 2 : 0),
                                     form.encoding == TextEncoding::kUtf16Be);
    case TextEncoding::kUtf8:
      return std::string(bytes.substr(form.byteOrderMark ? 3 : 0));
    case TextEncoding::kAnsi:
      break;
  }
  return ansi.FromAnsi(std::string(bytes));
}

std::string EncodeText(std::string_view text, const TextForm& form, const AnsiCodePage& ansi, bool* lossless) {
  // Set up front because the UTF-8 and UTF-16 cases return without touching it.
  if (lossless) *lossless = true;
  std::string out;
  switch (form.encoding) {
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: {
      bool big = form.encoding == TextEncoding::kUtf16Be;
      if (form.byteOrderMark) AppendUnit(out, 0xFEFF, big);
      for (size_t i = 0; i < text.size();) {
        char32_t c = NextCodePoint(text, i);
        if (c >= 0x10000) {
          // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
          // 0x3D give D83D and lower ten bits 0x200 give DE00.
          c -= 0x10000;
          AppendUnit(out, static_cast<uint16_t>(0xD800 + (c >> 10)), big);
          AppendUnit(out, static_cast<uint16_t>(0xDC00 + (c & 0x3FF)), big);
        } else {
          AppendUnit(out, static_cast<uint16_t>(c), big);
        }
      }
      return out;
    }
    case TextEncoding::kUtf8:
      return (form.byteOrderMark ? std::string("\xEF\xBB\xBF") : std::string()) + std::string(text);
    case TextEncoding::kAnsi:
      break;
  }
  return ansi.ToAnsi(std::string(text), lossless);
}

std::string WithNewlines(std::string_view text, std::string_view newline) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Takes CR LF as one break; otherwise "a\r\nb" would gain an empty line.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += newline;
    } else if (text[i] == '\n') {
      out += newline;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace platform
