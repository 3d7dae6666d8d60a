/*
 * Tests the scan for declared type names on plain strings, and the listing of source files on a
 * project built by the merge fixture. The second test adds files, binds a reader to the project
 * through the solution's automation objects and compares the paths relative to the project folder.
 */
#include "hostside/SourceFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/Text.h"
#include "merge/testing/MergeFixture.h"

namespace halyard::hostside {
namespace {

TEST(SourceFiles, DeclaredTypeNamesReadsDeclarationsNotCommentsOrStrings) {
  // In the "@class" row the name is kept without its '@', as the scan strips it. In the last row
  // "classic" and "myclass" are whole words and not keywords, and the final "class" has no name
  // after it.
  struct Row {
    std::string text;
    std::set<std::string> names;
  } rows[] = {
      {"namespace N { public enum Genre {", {"Genre"}},
      {"class A {} struct B {} interface IC {} enum D : byte {}", {"A", "B", "IC", "D"}},
      {"public partial class @class<T> where T : class, new() { }", {"class"}},
      {"// class Commented\n/* enum Hidden */ class Shown", {"Shown"}},
      {"string s = \"class InString\"; char c = '\\''; class After", {"After"}},
      {"string v = @\"a \"\"class Verbatim\"\" b\"; struct Real", {"Real"}},
      {"classic Foo; myclass Bar; class", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(DeclaredTypeNames(row.text), row.names);
  }
}

class ProjectSourceFilesTest : public halyard::testing::MergeFixture {};

// The project's source files are listed in its order, a folder's files in
// its place, however deep its folders nest; other files are left out.
TEST_F(ProjectSourceFilesTest, AreListedInProjectOrderAtAnyFolderDepth) {
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "d" + std::to_string(i) + "/";
  // Third.cs is added after the deep file but expected right after Second.cs, since a folder's
  // files stand together at the folder's place.
  const std::vector<std::string> added = {"First.cs", "Sub/Second.cs", deep + "Deep.cs", "Notes.txt", "Sub/Third.cs",
                                          "Last.cs"};
  for (const auto& file : added) shop->AddFile(file);
  CVSModel reader(addin->State());
  reader.SetProject(
      studio.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {automation::Variant(1)}));
  std::vector<std::string> listed;
  for (std::string path : ProjectSourceFiles(reader)) {
    for (char& c : path)
      if (c == '\\') c = '/';
    // Asserted before the cut below, which would otherwise drop the wrong characters.
    ASSERT_TRUE(automation::StartsWith(path, ProjectFolder())) << path;
    listed.push_back(path.substr(ProjectFolder().size()));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"First.cs", "Sub/Second.cs", "Sub/Third.cs", deep + "Deep.cs",
                                              "Last.cs"}));
}

}  // namespace
}  // namespace halyard::hostside
