// WideText: UTF-8 (the core's strings) to UTF-16 (the platform's) and back.
//
//   UniqueBstr b = ToBstr("Vantor");
//   std::string s = FromBstr(b.get());
#pragma once

#include <string>
#include <string_view>

#include "win32/com/ComPtr.h"

namespace win32 {

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view wide);
// A new BSTR holding `utf8`.
UniqueBstr ToBstr(std::string_view utf8);
// The text of a BSTR, embedded zeros included; null is "".
std::string FromBstr(BSTR b);

}  // namespace win32
