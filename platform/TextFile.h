// TextFile: the form a text file's bytes take (encoding, byte-order mark,
// line ending), so that a changed file is written back the way it was.
//
//   platform::TextForm form = platform::DetectTextForm(bytes);
//   std::string text = platform::DecodeText(bytes, form, ansi);   // UTF-8
//   bytes = platform::EncodeText(text + "more" + form.newline, form, ansi);
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace platform {

// TextEncoding: how a file's characters are stored. kAnsi is the system's
// ANSI code page (the code page of files without a mark that are not UTF-8).
enum class TextEncoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be };

struct TextForm {
  TextEncoding encoding = TextEncoding::kAnsi;
  bool byteOrderMark = false;
  std::string newline = "\r\n";  // the file's first line ending; CR LF for none
};

// DetectTextForm reads the form of existing bytes: a byte-order mark decides;
// without one, bytes that are UTF-8 with a character above 127 are UTF-8,
// all others ANSI.
TextForm DetectTextForm(std::string_view bytes);

// DecodeText returns the text of `bytes` (in `form`, mark included) as UTF-8.
std::string DecodeText(std::string_view bytes, const TextForm& form, const AnsiCodePage& ansi);

// EncodeText returns UTF-8 `text` as bytes of `form`, with the mark when the
// form has one. `lossless` tells whether every character had a place.
std::string EncodeText(std::string_view text, const TextForm& form, const AnsiCodePage& ansi,
                       bool* lossless = nullptr);

// WithNewlines returns `text` with every line ending (CR LF, LF or CR) made
// `newline`.
std::string WithNewlines(std::string_view text, std::string_view newline);

// IsUtf8 tells whether `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace platform
