// TempFolder: a folder of a test's own under the system's temporary folder,
// removed with everything in it when the object goes, so test runs leave
// nothing behind and parallel runs never share files.
//
//   platform::testing::TempFolder temp("addin");
//   platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(temp.Path()));
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform::testing {

class TempFolder {
 public:
  // The folder is named "<tag>-<random hex>"; a name already taken is never
  // reused, as create_directory tells whether it made the folder.
  explicit TempFolder(const std::string& tag = "halyard") {
    namespace fs = std::filesystem;
    std::random_device seed;
    std::mt19937_64 random(static_cast<std::mt19937_64::result_type>(seed()) << 32 ^ seed());
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[17];
      static constexpr char kHex[] = "0123456789abcdef";
      auto bits = random();
      for (char& c : suffix) {
        c = kHex[bits & 0xF];
        bits >>= 4;
      }
      suffix[16] = '\0';
      fs::path candidate = base / (tag + "-" + suffix);
      std::error_code ec;
      if (fs::create_directory(candidate, ec)) {
        path_ = candidate.string();
        return;
      }
      if (ec) throw std::runtime_error("Cannot create a folder in " + base.string() + ": " + ec.message());
    }
    throw std::runtime_error("Cannot find a free folder name in " + base.string());
  }
  ~TempFolder() {
    std::error_code ignored;  // a test that failed half-way must not also fail here
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // A path inside the folder (not created).
  std::string operator/(const std::string& relative) const {
    return (std::filesystem::path(path_) / relative).string();
  }

 private:
  std::string path_;
};

}  // namespace platform::testing
