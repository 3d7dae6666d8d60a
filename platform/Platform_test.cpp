/*
 * Checks joining and splitting of paths against tables that mix both kinds of separator.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(PathTest, JoinParentAndFileName) {
  // Only the first join row has a separator added, so only its result depends on the platform; the
  // other rows expect the same text everywhere.
  const std::string sep(1, kPathSeparator);
  struct JoinRow {
    std::string folder, name, expected;
  };
  for (const auto& row : std::vector<JoinRow>{{"a", "b", "a" + sep + "b"},
                                              {"a/", "b", "a/b"},
                                              {"C:\\x\\", "b", "C:\\x\\b"},
                                              {"", "b", "b"}}) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(JoinPath(row.folder, row.name), row.expected);
  }

  struct SplitRow {
    std::string path, parent, fileName;
  };
  // The last separator of either kind decides: "a/b\c.cs" splits after "a/b", and "dir/" leaves an
  // empty file name.
  for (const auto& row : std::vector<SplitRow>{{"C:\\x\\y.txt", "C:\\x", "y.txt"},
                                               {"/home/u/y.txt", "/home/u", "y.txt"},
                                               {"a/b\\c.cs", "a/b", "c.cs"},
                                               {"/y", "/", "y"},
                                               {"y", "", "y"},
                                               {"dir/", "dir", ""}}) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ParentFolder(row.path), row.parent);
    EXPECT_EQ(FileNameOf(row.path), row.fileName);
  }
}

}  // namespace
}  // namespace platform
