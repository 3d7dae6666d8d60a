/*
 * Case-blind comparison, byte-wise text edits and UTF conversion for UTF-8 strings. CompareNoCase
 * reads both texts unit by unit through NextUnit, upper-cases each unit with SimpleUpper and
 * orders by the result; the equality, prefix, suffix and search forms and NoCaseLess rest on it.
 * FoldCase takes the same two steps and writes the units back, so its keys agree with the
 * comparison. No state is kept between calls.
 */
#include "automation/Text.h"

#include <algorithm>
#include <cstdio>

namespace automation {

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct UpperPair {
  uint16_t from;
  uint16_t to;
};
#include "automation/UnicodeUpper.inc"

// A byte that starts no valid UTF-8 sequence stands for itself, above
// every code point, so such text still compares exactly.
constexpr uint32_t kRawByte = 0x110000;

// The unit at s[i] (a code point, or kRawByte + the byte); advances i.
uint32_t NextUnit(std::string_view s, size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t more;
  uint32_t cp, least;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, cp = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, cp = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, cp = lead & 0x07u, least = 0x10000;
  } else {
    ++i;
    return kRawByte + lead;
  }
  // i + more is the index of the last continuation byte, so a sequence cut off by the end of the
  // text counts as a raw byte. i moves by one here, as on every failure, so that the bytes after a
  // bad lead are read afresh.
  if (i + more >= s.size()) {
    ++i;
    return kRawByte + lead;
  }
  for (size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kRawByte + lead;
    }
    // Each continuation byte adds six bits: for C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29
    // = 0xE9.
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms, surrogates and values past the last code point. C0 AE would decode to
  // 0x2E, a '.', but that is below the least value 0x80 for two bytes, so C0 stays a raw byte and
  // equals no '.'.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kRawByte + lead;
  }
  i += more + 1;
  return cp;
}

// Simple upper-casing as Windows applies it to file names: one code unit
// of the Basic Multilingual Plane to one; everything else is unchanged.
uint32_t SimpleUpper(uint32_t u) {
  if (u < 0x80) return static_cast<uint32_t>(UpperAscii(static_cast<char>(u)));
  // Raw-byte units pass through here unchanged too, since they lie above every code point.
  if (u > 0xFFFF) return u;
  const UpperPair* end = std::end(kUpperPairs);
  // The search needs kUpperPairs sorted by `from`. It yields the first entry not below u, so the
  // exact match is tested afterwards; a unit without an entry is its own upper case.
  const UpperPair* at =
      std::lower_bound(std::begin(kUpperPairs), end, u, [](const UpperPair& p, uint32_t v) { return p.from < v; });
  return at != end && at->from == u ? at->to : u;
}

// <0, 0 or >0 as `a` sorts before, with or after `b` once both are upper-cased.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    uint32_t ux, uy;
    // Shortcut for two ASCII bytes; the other branch would give the same units.
    if ((x | y) < 0x80) {
      ux = static_cast<unsigned char>(UpperAscii(static_cast<char>(x)));
      uy = static_cast<unsigned char>(UpperAscii(static_cast<char>(y)));
      ++i, ++j;
    } else {
      ux = SimpleUpper(NextUnit(a, i));
      uy = SimpleUpper(NextUnit(b, j));
    }
    if (ux != uy) return ux < uy ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}
}  // namespace

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

std::string FoldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const uint32_t unit = NextUnit(s, i);
    // A raw unit is no code point and cannot be encoded. It covers one byte, so that byte is
    // copied as it stands.
    if (unit >= kRawByte)
      out += s[start];
    else
      AppendUtf8(out, SimpleUpper(unit));
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // The size test must come first: substr shortens silently, and "I" would then count as starting
  // with the longer "ı".
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  // The cut may fall inside a letter. Its leftover bytes then read as raw units, which equal no
  // properly encoded letter.
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  if (haystack.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i)
    if (EqualsNoCase(haystack.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty `from` would be found at pos again and again, and the loop would not end.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // The search goes on in the source behind the hit, so inserted text is not searched: "aaa"
    // with "aa" replaced by "b" gives "ba".
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

bool ReplaceFirst(std::string& s, std::string_view from, std::string_view to) {
  // An empty `from` is found at 0, so `to` is put in front and the result is true.
  size_t hit = s.find(from);
  if (hit == std::string::npos) return false;
  s.replace(hit, from.size(), to);
  return true;
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(sep, pos);
    // Empty parts are kept: "a,,b" gives "a", "" and "b", a trailing separator adds an empty part,
    // and an empty text gives one empty part.
    parts.emplace_back(s.substr(pos, hit == std::string_view::npos ? std::string_view::npos : hit - pos));
    if (hit == std::string_view::npos) break;
    pos = hit + 1;
  }
  return parts;
}

std::string HexNumber(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint32_t>(n)));
  return buf;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  size_t n = bytes.size() / 2;
  out.reserve(n);
  auto unit = [&](size_t i) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the upper
    // bits.
    auto b0 = static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i]));
    auto b1 = static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1]));
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra ++i steps over the low half, which would otherwise be written as
      // U+FFFD.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }

}  // namespace automation
