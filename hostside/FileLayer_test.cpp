#include "hostside/FileLayer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/native/NativePlatform.h"

namespace halyard::hostside {
namespace {

namespace fs = std::filesystem;

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("hostside_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string At(const std::string& name) const { return (root_ / name).string(); }

  fs::path root_;
  platform::native::NativeFileSystem disk_;
};

TEST_F(FileLayerTest, EveryChangePassesTheLayer) {
  FileLayer files(disk_);
  files.MakeDirectory(At("sub"));
  files.CreateNewFile(At("sub/a.txt"), "a");
  files.WriteFileAtomic(At("sub/a.txt"), "b");
  EXPECT_EQ(files.ReadFile(At("sub/a.txt")), "b");
  files.RemoveFile(At("sub/a.txt"));
  EXPECT_FALSE(files.Exists(At("sub/a.txt")));
  EXPECT_EQ(files.Changes(), 4u);
}

}  // namespace
}  // namespace halyard::hostside
