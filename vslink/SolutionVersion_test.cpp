/*
 * Checks which Visual Studio release is read from the first lines of a solution file, over
 * encodings, line endings and damaged content. Each case is written to disk as raw bytes and read
 * back through the native file layer; anything not recognised must give 0 rather than an error.
 */
#include "vslink/Discovery.h"

#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

class SolutionVersionTest : public testing::VsLinkFixture {};

const std::string kBom = "\xEF\xBB\xBF";
std::string Header(const std::string& version) {
  // The second line names 2005 whatever the version, so a result of 2003 or 2008 can only come
  // from the format number.
  return "Microsoft Visual Studio Solution File, Format Version " + version + "\r\n# Visual Studio 2005\r\n";
}

TEST_F(SolutionVersionTest, RecognisesTheThreeReleasesAndNothingElse) {
  // One blank line may precede the header, ended by CRLF or a line feed alone; two give 0. The
  // truncated UTF-16 case keeps 61 bytes: a 2-byte mark, 29 whole characters and half of the next.
  struct Row {
    const char* name;
    std::string bytes;
    int32_t expected;
  } rows[] = {
      {"2003", Header("8.00"), 2003},
      {"2005 with BOM and blank line", kBom + "\r\n" + Header("9.00"), 2005},
      {"2008", kBom + "\r\n" + Header("10.00"), 2008},
      {"spaces around", "   " + Header("9.00"), 2005},
      {"utf-16 with BOM", testing::Utf16WithBom("\r\n" + Header("10.00")), 2008},
      {"version 11", kBom + "\r\n" + Header("11.00"), 0},
      {"version 7", Header("7.00"), 0},
      {"blank line of a line feed alone", kBom + "\n" + Header("9.00"), 2005},
      {"utf-16, line feeds alone", testing::Utf16WithBom("\n" + Header("10.00")), 2008},
      {"two blank lines", "\r\n\r\n" + Header("9.00"), 0},
      {"two line feeds", "\n\n" + Header("9.00"), 0},
      {"no version number", "Microsoft Visual Studio Solution File, Format Version \r\n", 0},
      {"overlong number", "Microsoft Visual Studio Solution File, Format Version " + std::string(400, '9'), 0},
      {"other text", "Project(\"{FAE04EC0}\") = \"Shop\"\r\n", 0},
      {"empty", "", 0},
      {"binary garbage", std::string("\x00\xFF\x13\x88\xFE\xFE\x00\x01\x9C", 9) + std::string(300, '\xC3'), 0},
      {"truncated utf-16", testing::Utf16WithBom("\r\nMicrosoft Visual Studio Solution File, Format Vers").substr(0, 61),
       0},
      {"odd utf-16 byte", testing::Utf16WithBom(Header("9.00")) + "\x41", 2005},
      {"lone BOM", kBom, 0},
      {"utf-16 BOM only", "\xFF\xFE", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string path = Root() + "/S.sln";
    WriteFile(path, row.bytes);
    EXPECT_EQ(GetSolutionVersion(native.Get(), path), row.expected);
  }
}

TEST_F(SolutionVersionTest, MissingFileOrFolderGivesZero) {
  // A missing file, a folder and an empty path are all answered like an unknown version.
  EXPECT_EQ(GetSolutionVersion(native.Get(), Root() + "/none.sln"), 0);
  EXPECT_EQ(GetSolutionVersion(native.Get(), Root()), 0);
  EXPECT_EQ(GetSolutionVersion(native.Get(), ""), 0);
}

}  // namespace
}  // namespace halyard
