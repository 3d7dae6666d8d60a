// Text: the string helpers automation code leans on.
//
// Strings in the core are UTF-8. Comparisons "without regard to case"
// upper-case both sides as Windows does for file names (Unicode simple
// upper-casing, Basic Multilingual Plane); bytes that are no UTF-8 compare
// as they are. The prefix, suffix and search forms match spans of the
// same length in bytes, so callers may cut by the other text's size.
//
//   EqualsNoCase("{ab-1}", "{AB-1}")  // true
//   ReplaceAll("a\\nb", "\\n", "\r\n") // "a\r\nb"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// FoldCase is the upper-cased form of `s` that EqualsNoCase compares: two
// texts have the same form exactly when they are equal without regard to
// case (a key for maps and sets).
std::string FoldCase(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
// Position of `needle` in `haystack` ignoring case, or npos.
size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t from = 0);
// Spaces (only spaces, as automation's Trim) removed at both ends.
std::string Trim(std::string_view s);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Replaces the first occurrence of `from`; returns false when there is none.
bool ReplaceFirst(std::string& s, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view s, char sep);
// Upper-case hexadecimal without leading zeros; a negative number as its
// 32-bit two's complement (eight digits).
std::string HexNumber(int32_t n);

// AppendUtf8 appends code point `cp` encoded as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);
// Utf16ToUtf8 decodes UTF-16 bytes (little- or big-endian, no byte-order
// mark); a trailing odd byte is dropped, a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian = false);

// Functor for maps keyed case-insensitively.
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace automation
