// VsLinkFixture: a fresh add-in state over a temporary folder, a scripted
// shell, and a running-object utility over the in-process table, for the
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
#include "ui/scripted/ScriptedShell.h"

namespace halyard::testing {

// Lists the table's entries whose display name, after the leading "!",
// starts with the given text, as the utility does.
class TableUtility : public automation::Dispatchable<TableUtility> {
 public:
  explicit TableUtility(platform::RunningObjectTable& table) : table_(table) {}
  static const automation::MemberTable<TableUtility>& Members() {
    static const auto members = automation::MemberTable<TableUtility>().Method(
        "GetActiveObjects", [](TableUtility& self, automation::Args& args) {
          std::string prefix = automation::Arg(args, 0).ToString();
          std::vector<automation::Variant> found;
          for (const auto& entry : self.table_.Enumerate()) {
            std::string name = entry.displayName;
            if (!name.empty() && name.front() == '!') name.erase(0, 1);
            if (!automation::StartsWithNoCase(name, prefix)) continue;
            if (auto object = self.table_.FetchObject(entry)) found.emplace_back(std::move(object));
          }
          return automation::VariantArray(std::move(found), 0);
        });
    return members;
  }

 private:
  platform::RunningObjectTable& table_;
};

class VsLinkFixture : public ::testing::Test {
 protected:
  VsLinkFixture()
      : root_(temp_.Path()),
        native(platform::native::NativeOptions::ForTests(root_)),
        vs(native.Get(), shell) {
    native.factory.Register(kUtilityClsid,
                            [this] { return std::make_shared<TableUtility>(native.runningObjects); });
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
