// FileNames: whether a text may stand as one file name in a folder.
//
//   IsPlainFileName("Discount")      // true
//   IsPlainFileName("../x")          // false: a separator
//   IsPlainFileName("CON")           // false: a device on Windows
//   HasControlCharacters("a\0b")     // true
//
// Names that come from outside (a model's class names, the host's code ids)
// become paths only through this test, on every platform alike, so a model
// that is safe here is safe on the user's Windows.
#pragma once

#include <string_view>

namespace platform {

// IsPlainFileName is false for the empty name, "." and "..", names with a
// separator ("/" or "\"), a drive colon, a control character or one of
// < > " | ? *, names that end in a dot or a blank, and the Windows device
// names (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any letter case, with
// or without an extension).
bool IsPlainFileName(std::string_view name);

// HasControlCharacters is true when `text` holds a byte below 32 or 127.
bool HasControlCharacters(std::string_view text);

}  // namespace platform
