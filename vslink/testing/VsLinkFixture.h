// VsLinkFixture: a fresh add-in state over a temporary folder, a scripted
// shell, and Quillet's running-object utility over the in-process table, for the
// Visual Studio link's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "addin/HelperFuncs.h"
#include "addin/TessaryVS.h"
#include "automation/NameArray.h"
#include "automation/Object.h"
#include "automation/Text.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "treelist/Utility.h"
#include "ui/scripted/ScriptedShell.h"

namespace halyard::testing {

class VsLinkFixture : public ::testing::Test {
 protected:
  VsLinkFixture()
      : root_(temp_.Path()),
        native(platform::native::NativeOptions::ForTests(root_)),
        vs(native.Get(), shell) {
    native.factory.Register(quillet::kUtilityClsid, quillet::Utility::Creator(native.runningObjects));
  }

  // The data folder, with its trailing separator.
  std::string DataFolder() { return GetDataFolder(native.Get(), shell); }
  std::string RecordPath(const std::string& guid) { return DataFolder() + guid + ".xml"; }
  void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> DataFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Root() const { return root_; }

  platform::testing::TempFolder temp_{"halyard-vslink"};  // before root_ and native, which live in it
  std::string root_;
  ui::scripted::ScriptedShell shell;
  platform::native::NativePlatform native;
  TessaryVS vs;
};

// UTF-16LE with its byte-order mark, of ASCII text.
inline std::string Utf16WithBom(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

inline constexpr const char* kPackageA = "{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}";
inline constexpr const char* kProjectX = "{11111111-2222-3333-4444-555555555555}";

}  // namespace halyard::testing
