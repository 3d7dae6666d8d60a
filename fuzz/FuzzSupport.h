// FuzzSupport: what the fuzz targets share. A temporary folder and a
// native platform live for the whole run; each input gets a fresh shell and
// add-in state, so no input sees what an earlier one left.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//     fuzz::Session session;
//     ... session.vs, session.Folder() ...
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "addin/TessaryVS.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "ui/scripted/ScriptedShell.h"

namespace fuzz {

// The run's folder and platform, made on first use.
struct World {
  platform::testing::TempFolder temp{"halyard-fuzz"};
  std::string root = temp.Path();
  platform::native::NativePlatform os{platform::native::NativeOptions::ForTests(root)};

  static World& Get() {
    static World world;
    return world;
  }
};

struct Session {
  World& world = World::Get();
  ui::scripted::ScriptedShell shell;
  halyard::TessaryVS vs{world.os.Get(), shell};

  Session() { shell.SetIdleLimit(10000); }
  const std::string& Folder() const { return world.root; }
};

inline std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits an input at NUL bytes into at most `max` parts (the last keeps
// the rest), so one input can carry several texts.
inline std::vector<std::string> Split(std::string_view bytes, size_t max) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < max) {
    size_t cut = bytes.find('\0');
    if (cut == std::string_view::npos) break;
    parts.emplace_back(bytes.substr(0, cut));
    bytes.remove_prefix(cut + 1);
  }
  parts.emplace_back(bytes);
  return parts;
}

// A failed expectation of a target: the fuzzer records the input.
[[noreturn]] inline void Fail() { __builtin_trap(); }

}  // namespace fuzz
