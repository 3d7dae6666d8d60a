// PathText: std::filesystem paths from and to the UTF-8 text every layer
// keeps file names in.
//
//   std::filesystem::path p = platform::PathOf(name);
//   std::string back = platform::TextOf(p.lexically_normal());
//
// A path made from a narrow string is read in the ANSI code page on Windows
// but written back as UTF-8, so a name beyond ASCII would come back encoded
// twice ("Café.cs" as "CafÃ©.cs") and name another file. Elsewhere a file
// name is bytes, which need not be UTF-8, and pass as they are.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

inline std::filesystem::path PathOf(const std::string& utf8) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return std::filesystem::path(utf8);
#endif
}

inline std::string TextOf(const std::filesystem::path& path) {
#ifdef _WIN32
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

// The same with "/" between the parts.
inline std::string GenericTextOf(const std::filesystem::path& path) {
#ifdef _WIN32
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
#else
  return path.generic_string();
#endif
}

}  // namespace platform
