/*
 * Compares a lent file system with the direct one on the same temporary folder. Both ends live in
 * this process: remote_ calls the object that LendFiles made over disk_, so what one writes the
 * other must see. One test covers contents, names, listings and stamps, the other the error
 * numbers.
 */
#include "platform/RemoteFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"

namespace platform {
namespace {

class RemoteFilesTest : public ::testing::Test {
 protected:
  std::string At(const std::string& name) const { return JoinPath(temp_.Path(), name); }
  testing::TempFolder temp_{"remote-files"};
  native::NativeFileSystem disk_;
  // Declared after disk_ because the lent object refers to it; members are built in this order and
  // destroyed in reverse.
  RemoteFileSystem remote_{LendFiles(disk_)};
};

// What crosses is the bytes as they are: every byte value, no BOM or
// line-end handling, a name beyond ASCII.
TEST_F(RemoteFilesTest, BytesAndNamesCrossUnchanged) {
  std::string every;
  for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
  // The sizes run from 0 to 512 bytes, each written over the file left by the round before.
  for (const std::string& bytes : {std::string(), std::string("\xEF\xBB\xBFline\r\n"), every, every + every}) {
    SCOPED_TRACE(bytes.size());
    remote_.WriteFileAtomic(At("Caf\xC3\xA9.cs"), bytes);
    EXPECT_EQ(disk_.ReadFile(At("Caf\xC3\xA9.cs")), bytes);
    EXPECT_EQ(remote_.ReadFile(At("Caf\xC3\xA9.cs")), bytes);
  }
  remote_.CreateNewFile(At("b.cs"), "x");
  ASSERT_TRUE(remote_.MakeDirectory(At("sub")));
  EXPECT_TRUE(remote_.IsDirectory(At("sub")));
  EXPECT_EQ(remote_.ListFiles(temp_.Path()), disk_.ListFiles(temp_.Path()));
  // An empty folder must come back as no names, not as one empty name.
  EXPECT_TRUE(remote_.ListFiles(At("sub")).empty());
  // Equality here needs all five numbers of the stamp to survive the trip as text.
  EXPECT_EQ(remote_.GetStamp(At("b.cs")), disk_.GetStamp(At("b.cs")));
  EXPECT_EQ(remote_.GetStamp(At("missing.cs")), std::nullopt);
  remote_.RemoveFile(At("b.cs"));
  EXPECT_FALSE(disk_.Exists(At("b.cs")));
  EXPECT_EQ(remote_.CurrentFolder(), disk_.CurrentFolder());
}

// A refusal reaches the borrower with the number the lender raised, and
// changes nothing.
TEST_F(RemoteFilesTest, ErrorsCrossWithTheirNumbers) {
  disk_.WriteFileAtomic(At("taken.cs"), "kept");
  struct Row {
    const char* what;
    std::function<void(FileSystem&)> call;
  };
  const std::vector<Row> rows = {
      {"read a missing file", [&](FileSystem& f) { f.ReadFile(At("missing.cs")); }},
      {"create over a file", [&](FileSystem& f) { f.CreateNewFile(At("taken.cs"), "new"); }},
      {"remove a missing file", [&](FileSystem& f) { f.RemoveFile(At("missing.cs")); }},
      {"write into a missing folder", [&](FileSystem& f) { f.WriteFileAtomic(At("none/x.cs"), "x"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Zero means that nothing was raised, so a call that succeeds on both sides fails the check on
    // direct instead of passing as equal.
    int32_t direct = 0, remote = 0;
    try {
      row.call(disk_);
    } catch (const automation::Error& e) {
      direct = e.Number();
    }
    try {
      row.call(remote_);
    } catch (const automation::Error& e) {
      remote = e.Number();
    }
    EXPECT_NE(direct, 0);
    EXPECT_EQ(remote, direct);
    EXPECT_EQ(disk_.ReadFile(At("taken.cs")), "kept");
  }
}

}  // namespace
}  // namespace platform
