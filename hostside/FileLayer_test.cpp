/*
 * Runs the file layer against a real temporary folder and compares what the layer reports with
 * what the disk holds before and after a commit, a discard or a recovery. The tests prepare files
 * directly with Put, change them through a FileLayer over the native file system, and inspect the
 * outcome directly with Get and Names, so that content the layer still holds back cannot pass for
 * content on disk. User files lie beside a "data" folder that holds the journal, which Names
 * leaves out.
 */
#include "hostside/FileLayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/Error.h"
#include "platform/native/NativePlatform.h"

namespace halyard::hostside {
namespace {

namespace fs = std::filesystem;

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in separate folders.
    root_ = fs::temp_directory_path() / ("hostside_files_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed process with the same id may have left this folder behind; removing a missing one
    // is no error.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    journal_ = (root_ / "data" / "run.journal").string();
  }
  void TearDown() override {
    std::error_code ec;
    // Gives back access before the removal, since a folder without it could not be listed or
    // emptied. The error code keeps a failed permission change from throwing.
    fs::permissions(root_, fs::perms::all, ec);
    for (auto& e : fs::recursive_directory_iterator(root_, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(root_);
  }
  std::string At(const std::string& name) const { return (root_ / name).string(); }
  // The stream is a temporary, so the file is closed and its bytes are written by the end of the
  // statement. Binary mode keeps "\r\n" as given. The parent folder must exist.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  // A missing file reads as empty, just like an empty one; whether a file exists has to be checked
  // through Names.
  std::string Get(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Everything below the root but the data folder, by name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(root_))
      if (e.path().filename() != "data" && e.path().parent_path().filename() != "data")
        names.push_back(e.path().lexically_relative(root_).string());
    // Directory iteration has no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  std::string journal_;
  // A FileLayer keeps only a reference to its disk; as a fixture member this one outlives the
  // layer local to each test.
  platform::native::NativeFileSystem disk_;
};

TEST_F(FileLayerTest, ARunReachesTheDiskOnlyOnCommit) {
  Put("old.cs", "old");
  Put("gone.cs", "gone");
  FileLayer files(disk_);
  files.BeginRun(journal_);
  EXPECT_TRUE(files.MakeDirectory(At("Model")));
  // The parent folder exists only in the run here, so the layer has to accept its own pending
  // folder.
  files.CreateNewFile(At("Model/New.cs"), "new");
  files.WriteFileAtomic(At("old.cs"), "changed");
  files.RemoveFile(At("gone.cs"));
  // Reads see the run; the disk does not.
  EXPECT_EQ(files.ReadFile(At("old.cs")), "changed");
  EXPECT_TRUE(files.Exists(At("Model/New.cs")));
  EXPECT_FALSE(files.Exists(At("gone.cs")));
  EXPECT_EQ(files.ListFiles(At("Model")), std::vector<std::string>{"New.cs"});
  // The exact list also shows that neither the folder nor a temporary file appears before the
  // commit.
  EXPECT_EQ(Names(), (std::vector<std::string>{"gone.cs", "old.cs"}));
  EXPECT_EQ(Get("old.cs"), "old");

  files.Commit();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Model", "Model/New.cs", "old.cs"}));
  EXPECT_EQ(Get("old.cs"), "changed");
  EXPECT_EQ(Get("Model/New.cs"), "new");
  // A journal left after a completed commit would give the next Recover something to act on.
  EXPECT_FALSE(fs::exists(journal_));
}

// What exists is what the disk holds, with the run's own changes over it
// however a path is spelled: files written and folders made exist, files
// removed do not.
TEST_F(FileLayerTest, ExistsAnswersForTheDiskWithTheRunOverIt) {
  Put("kept.cs", "kept");
  Put("gone.cs", "gone");
  fs::create_directories(root_ / "Disk");
  FileLayer files(disk_);
  // `before` is the answer expected outside a run, `inRun` the one after the folder, the new file
  // and the removal below are pending. "Disk/../gone.cs" goes from true to false although gone.cs
  // is still on disk, so the removal must be found under another spelling.
  struct Row {
    std::string path;
    bool before, inRun;
  } rows[] = {
      {At("kept.cs"), true, true},
      {At("Disk"), true, true},
      {At("Disk/../kept.cs"), true, true},
      {At("gone.cs"), true, false},
      {At("Disk/../gone.cs"), true, false},
      {At("Made"), false, true},
      {At("Made/./New.cs"), false, true},
      {At("Made/Other.cs"), false, false},
      {At("missing.cs"), false, false},
  };
  for (const auto& row : rows) EXPECT_EQ(files.Exists(row.path), row.before) << row.path;
  EXPECT_FALSE(files.Exists(""));
  files.BeginRun(journal_);
  ASSERT_TRUE(files.MakeDirectory(At("Made")));
  files.CreateNewFile(At("Made/New.cs"), "new");
  files.RemoveFile(At("gone.cs"));
  for (const auto& row : rows) EXPECT_EQ(files.Exists(row.path), row.inRun) << "in the run: " << row.path;
  // No path names nothing in a run too; writing there is refused as a path
  // that does not exist.
  EXPECT_FALSE(files.Exists(""));
  EXPECT_FALSE(files.IsDirectory(""));
  EXPECT_FALSE(files.MakeDirectory(""));
  EXPECT_THROW(files.WriteFileAtomic("", "x"), automation::Error);
  EXPECT_THROW(files.RemoveFile(""), automation::Error);
  files.Discard();
}

TEST_F(FileLayerTest, ADiscardedRunLeavesNothing) {
  FileLayer files(disk_);
  files.BeginRun(journal_);
  files.MakeDirectory(At("Model"));
  files.CreateNewFile(At("Model/New.cs"), "new");
  files.Discard();
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(files.Exists(At("Model/New.cs")));
}

TEST_F(FileLayerTest, AReadOnlyTargetStopsTheWholeCommit) {
  Put("a.cs", "a");
  Put("locked.cs", "locked");
  fs::permissions(At("locked.cs"), fs::perms::owner_read | fs::perms::group_read);
  FileLayer files(disk_);
  files.BeginRun(journal_);
  files.WriteFileAtomic(At("a.cs"), "a2");
  // The locked file comes after a.cs, so a commit that checked each target only on reaching it
  // would already have changed a.cs.
  files.WriteFileAtomic(At("locked.cs"), "locked2");
  files.CreateNewFile(At("b.cs"), "b");
  try {
    files.Commit();
    FAIL() << "a read-only file was written";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), automation::errors::kPermissionDenied);
    EXPECT_NE(e.Description().find("locked.cs is read-only; nothing was changed"), std::string::npos)
        << e.Description();
  }
  // The list shows that b.cs was not created and no temporary file stayed behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.cs", "locked.cs"}));
  EXPECT_EQ(Get("a.cs"), "a");
  EXPECT_EQ(Get("locked.cs"), "locked");
  EXPECT_EQ(fs::status(At("locked.cs")).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(FileLayerTest, AWriteKeepsTheModeAndGoesThroughALink) {
  fs::create_directories(root_ / "real");
  Put("real/Order.cs", "old");
  // A newly created file does not get the execute bit by itself, so finding it afterwards proves
  // that the mode was carried over.
  auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::owner_exec;
  fs::permissions(At("real/Order.cs"), mode);
  fs::create_symlink(At("real/Order.cs"), At("Order.cs"));
  FileLayer files(disk_);
  files.BeginRun(journal_);
  files.WriteFileAtomic(At("Order.cs"), "new");
  files.Commit();
  // Renaming the new content onto the link's own path would have replaced the link with a plain
  // file.
  EXPECT_TRUE(fs::is_symlink(At("Order.cs")));
  EXPECT_EQ(Get("real/Order.cs"), "new");
  EXPECT_EQ(fs::status(At("real/Order.cs")).permissions(), mode);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Order.cs", "real", "real/Order.cs"}));
}

// What a commit cut short leaves: its journal and the temporary files.
TEST_F(FileLayerTest, RecoverCompletesACommittedRunAndRollsBackAPreparedOne) {
  struct Row {
    const char* state;
    std::vector<std::string> names;
    std::string a;
  };
  const Row rows[] = {
      {"committed", {"a.cs", "new", "new/b.cs"}, "a2"},
      {"prepared", {"a.cs"}, "a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    // Both rows share one fixture, so each starts from an emptied root.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    Put("a.cs", "a");
    fs::create_directories(root_ / "new");
    // The state just before the renames: both new contents are written, a.cs still holds "a" and
    // new/b.cs does not exist. "committed" must end with "a2" and new/b.cs; "prepared" must keep
    // "a" and lose the folder the journal lists.
    Put("~a.halyard1.tmp", "a2");
    Put("new/~b.halyard2.tmp", "b");
    std::ofstream(journal_) << "<Run State=\"" << row.state << "\"><Folder Path=\"" << At("new") << "\"/>"
                            << "<Write Target=\"" << At("a.cs") << "\" Temp=\"" << At("~a.halyard1.tmp") << "\"/>"
                            << "<Write Target=\"" << At("new/b.cs") << "\" Temp=\"" << At("new/~b.halyard2.tmp")
                            << "\"/></Run>";
    FileLayer files(disk_);
    EXPECT_NE(files.Recover(journal_), "");
    EXPECT_EQ(Names(), row.names);
    EXPECT_EQ(Get("a.cs"), row.a);
    EXPECT_FALSE(fs::exists(journal_));
    // With the journal gone a second call finds nothing to do, so recovering twice does no harm.
    EXPECT_EQ(files.Recover(journal_), "");
  }
}

TEST_F(FileLayerTest, PendingChangesAreShownAsAUnifiedDiff) {
  Put("a.cs", "one\r\ntwo\r\nthree\r\n");
  FileLayer files(disk_);
  files.BeginRun(journal_);
  files.WriteFileAtomic(At("a.cs"), "one\r\n2\r\nthree\r\n");
  files.CreateNewFile(At("b.cs"), "new\r\n");
  // Written and then removed without ever being on disk, this file cancels out, which leaves two
  // pending changes instead of three.
  files.WriteFileAtomic(At("same.cs"), "x");
  files.RemoveFile(At("same.cs"));
  auto pending = files.PendingChanges();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(UnifiedDiff("a.cs", pending[0].before, pending[0].bytes),
            "--- a.cs\n+++ a.cs\n@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n");
  // A side without lines starts at 0, or patch would look for the new
  // file's first line in a file that is not there.
  EXPECT_EQ(UnifiedDiff("b.cs", pending[1].before, pending[1].bytes), "--- /dev/null\n+++ b.cs\n@@ -0,0 +1,1 @@\n+new\n");
  // An empty string is a file without lines, not a missing one, so the header keeps c.cs where
  // nullopt gives /dev/null.
  EXPECT_EQ(UnifiedDiff("c.cs", std::string("old\r\nlines\r\n"), std::string()),
            "--- c.cs\n+++ c.cs\n@@ -1,2 +0,0 @@\n-old\n-lines\n");
  files.Discard();
  EXPECT_EQ(Names(), std::vector<std::string>{"a.cs"});
}

}  // namespace
}  // namespace halyard::hostside
