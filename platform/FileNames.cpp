/*
 * Judges a name by its text alone, without touching the disk; the comparison with the device names
 * comes last, after the character tests.
 */
#include "platform/FileNames.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Left signed, a UTF-8 byte such as 0xC3 could be negative and pass for a control character.
    auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

namespace {

bool IsDeviceName(std::string_view name) {
  // Windows resolves a device name with any extension to the device.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // Only the digits 1 to 9 count, so "COM0" and "COM10" are ordinary names.
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (HasControlCharacters(name)) return false;
  if (name.find_first_of("/\\:<>\"|?*") != std::string_view::npos) return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

}  // namespace platform
