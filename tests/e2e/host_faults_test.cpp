// halyard-host on small solutions written here the way Visual Studio 2008
// writes them: each case a fixture of its own that once went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "tests/e2e/HostRun.h"

namespace halyard::e2e {
namespace {

// Solution() and Project() both write this id, so the solution's entry and the project file agree.
// The tests that build their own project text use it as well.
constexpr const char* kProjectGuid = "{4C1D8E2A-7B3F-4A96-9E05-D2B7F18C3A64}";
// Marks a solution entry as a C# project. The Visual Basic test writes a different type id in that
// place.
constexpr const char* kCSharpType = "{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}";

// Puts a carriage return before each line feed: "a\nb" becomes "a\r\nb". The input must have bare
// line feeds, as text that already has CR LF would get a second carriage return.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A solution "Acme.sln" with one C# library "Core" (Core\Core.csproj,
// root namespace Acme.Core), and a host model whose package Core is meant
// to be linked to it.
class SmallSolution : public ::testing::Test {
 protected:
  // Besides the root it makes an empty folder cwd, in which Run() starts the host. A file written
  // relative to the current folder would show up there.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("halyard-faults-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "cwd");
    TwinFolder(root_);
  }
  // A test may leave files read-only, so the owner gets all rights back before removal. Links are
  // skipped because setting permissions follows a link and would change its target. The error code
  // keeps a missing root or a refused change from throwing out of the loop.
  void TearDown() override {
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(root_, ec))
      if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_);
  }

  // The name serves as project name, folder and file name alike: "Core" gives Core\Core.csproj.
  // The project line and both configuration lines carry the same id, which ties them together.
  static std::string Solution(const std::string& name = "Core") {
    return "\xEF\xBB\xBF" + Crlf(std::string("\nMicrosoft Visual Studio Solution File, Format Version 10.00\n"
                                              "# Visual Studio 2008\n"
                                              "Project(\"") +
                                  kCSharpType + "\") = \"" + name + "\", \"" + name + "\\" + name + ".csproj\", \"" +
                                  kProjectGuid +
                                  "\"\nEndProject\nGlobal\n"
                                  "\tGlobalSection(SolutionConfigurationPlatforms) = preSolution\n"
                                  "\t\tDebug|Any CPU = Debug|Any CPU\n\t\tRelease|Any CPU = Release|Any CPU\n"
                                  "\tEndGlobalSection\n"
                                  "\tGlobalSection(ProjectConfigurationPlatforms) = postSolution\n"
                                  "\t\t" + kProjectGuid + ".Debug|Any CPU.ActiveCfg = Debug|Any CPU\n"
                                  "\t\t" + kProjectGuid + ".Debug|Any CPU.Build.0 = Debug|Any CPU\n"
                                  "\tEndGlobalSection\n"
                                  "\tGlobalSection(SolutionProperties) = preSolution\n\t\tHideSolutionNode = FALSE\n"
                                  "\tEndGlobalSection\nEndGlobal\n");
  }

  // A project file as Visual Studio 2008 writes it, with `items` (lines of
  // the Compile group) and a declaration naming `encoding` ("" for none).
  static std::string Project(const std::string& items, const std::string& encoding = "utf-8") {
    // The encoding changes only the declaration and the byte order mark, not the bytes of items:
    // the caller passes them already encoded. "utf-8" gives mark and declaration, "Windows-1252" a
    // declaration alone, and "" neither.
    std::string decl = encoding.empty() ? "" : "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
    return (encoding == "utf-8" ? "\xEF\xBB\xBF" : "") +
           Crlf(decl +
                "<Project ToolsVersion=\"3.5\" DefaultTargets=\"Build\" "
                "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
                "  <PropertyGroup>\n"
                "    <Configuration Condition=\" '$(Configuration)' == '' \">Debug</Configuration>\n"
                "    <Platform Condition=\" '$(Platform)' == '' \">AnyCPU</Platform>\n"
                "    <ProductVersion>9.0.30729</ProductVersion>\n    <SchemaVersion>2.0</SchemaVersion>\n"
                "    <ProjectGuid>" + std::string(kProjectGuid) + "</ProjectGuid>\n"
                "    <OutputType>Library</OutputType>\n    <AppDesignerFolder>Properties</AppDesignerFolder>\n"
                "    <RootNamespace>Acme.Core</RootNamespace>\n    <AssemblyName>Acme.Core</AssemblyName>\n"
                "    <TargetFrameworkVersion>v3.5</TargetFrameworkVersion>\n    <FileAlignment>512</FileAlignment>\n"
                "  </PropertyGroup>\n"
                "  <ItemGroup>\n    <Reference Include=\"System\" />\n  </ItemGroup>\n"
                "  <ItemGroup>\n" + items +
                "  </ItemGroup>\n"
                "  <Import Project=\"$(MSBuildToolsPath)\\Microsoft.CSharp.targets\" />\n"
                "</Project>\n");
  }

  // Writes the solution, the project with `files` (name, C# text), and
  // the model: `package` is the inside of the linked package Core.
  void Write(const std::map<std::string, std::string>& files, const std::string& package,
             const std::string& projectFile = {}) {
    // Puts the solution, sources, project and model back to a known state, so a test can call it
    // again in a loop. It does not touch the data folder, so an earlier link stays recorded until
    // that folder is removed.
    WriteBytes(root_ / "Acme.sln", Solution());
    std::string items;
    // The map is sorted by name, so the Compile items come in that order however the test lists
    // its files.
    for (const auto& [name, text] : files) {
      items += "    <Compile Include=\"" + std::regex_replace(name, std::regex("/"), "\\\\") + "\" />\n";
      WriteBytes(root_ / "Core" / name, text);
    }
    // A project text handed in is written as it is. The sources still land on disk, but the caller
    // has to list them in that text.
    WriteBytes(root_ / "Core/Core.csproj", projectFile.empty() ? Project(items) : projectFile);
    WriteModel(package);
  }
  // The text goes inside Model/Core, so its lines are indented by six blanks and end in a line
  // feed. Calling it after Link() also drops what linking wrote into the repository file.
  void WriteModel(const std::string& package) {
    WriteBytes(root_ / "model.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Repository LibraryVersion=\"793\">\n"
                                    "  <Package Name=\"Model\">\n    <Package Name=\"Core\">\n" +
                                        package + "    </Package>\n  </Package>\n</Repository>\n");
  }

  // The solution is named relative to root_, while repository and data folder stay the same. Two
  // solutions in one test therefore share their link records, which the test with a second copy
  // relies on.
  std::string Common(const std::string& solution = "Acme.sln") const {
    return "--repo " + (root_ / "model.xml").string() + " --solution " + (root_ / solution).string() +
           " --package Core --data " + (root_ / "data").string() + " --yes";
  }
  HostRun Run(const std::string& arguments) { return RunHostIn(root_ / "cwd", arguments); }
  // A failed ASSERT_EQ leaves only this helper; the calling test records the failure and
  // continues.
  void Link() {
    HostRun run = Run("link " + Common() + " --project Core");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  std::string Read(const std::string& name) const { return ReadBytes(root_ / name); }
  // Covers the whole root, with data and cwd, so comparing two of these also notices changed
  // records and stray files, not just changed sources.
  std::map<std::string, std::string> Files() const { return SnapshotOf(root_); }

  fs::path root_;
};

// Models that hold a class Program in a package Acme agree with this file, so a test's other
// elements are the only differences.
constexpr const char* kProgram =
    "\xEF\xBB\xBFusing System;\r\n\r\nnamespace Acme\r\n{\r\n    public class Program\r\n    {\r\n    }\r\n}\r\n";

// Supplier is missing from the code and sits one package below the linked one, so the merge has to
// carry over its namespace and both items: the plain one as a field, the one with a parameter as a
// method.
TEST_F(SmallSolution, AnElementInASubPackageIsWrittenWithItsMembersAndKeepsItsFile) {
  Write({{"Program.cs", kProgram}},
        "      <Package Name=\"Acme\">\n"
        "        <Element Name=\"Program\" Type=\"Class\"/>\n"
        "        <Element Name=\"Supplier\" Type=\"Class\">\n"
        "          <Item Kind=\"23\" Name=\"name\" Type=\"string\"/>\n"
        "          <Item Kind=\"24\" Name=\"Rate\" Type=\"decimal\"><Param Name=\"days\" Type=\"int\"/></Item>\n"
        "        </Element>\n      </Package>\n");
  Link();
  HostRun merged = Run("merge " + Common() + " --export all");
  ASSERT_EQ(merged.status, 0) << merged.output;
  std::string code = Read("Core/Supplier.cs");
  EXPECT_NE(code.find("public string name;"), std::string::npos) << code;
  EXPECT_NE(code.find("public decimal Rate(int days)"), std::string::npos) << code;
  // The merge must note the new file on the element itself. The [^>]* parts keep the match inside
  // one tag, so a CodeFile on another element does not count.
  EXPECT_TRUE(std::regex_search(Read("model.xml"), std::regex("Name=\"Supplier\"[^>]*CodeFile=\"[^\"]*Supplier.cs\"")))
      << Read("model.xml");
}

// Code files in the repository are relative to the solution's folder.
TEST_F(SmallSolution, ARelativeCodeFileIsBelowTheSolutionFolderAndAWindowsPathIsAnError) {
  // The two paths have different bases: Core\Model\Supplier.cs counts from the solution's folder,
  // while the project must list it as Model\Supplier.cs, from its own. The folder Model does not
  // exist beforehand.
  Write({{"Program.cs", kProgram}},
        "      <Package Name=\"Acme\">\n        <Element Name=\"Program\" Type=\"Class\"/>\n"
        "        <Element Name=\"Supplier\" Type=\"Class\" CodeFile=\"Core\\Model\\Supplier.cs\"/>\n      </Package>\n");
  Link();
  HostRun generated = Run("generate " + Common());
  ASSERT_EQ(generated.status, 0) << generated.output;
  EXPECT_NE(Read("Core/Model/Supplier.cs").find("public class Supplier"), std::string::npos);
  EXPECT_NE(Read("Core/Core.csproj").find("<Compile Include=\"Model\\Supplier.cs\" />"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(root_ / "cwd")) << "nothing lands where the command ran";

  // A path with a drive letter has no place below the solution's folder. The run has to stop and
  // name both the element and the path, leaving every file as it was.
  WriteModel("      <Package Name=\"Acme\">\n        <Element Name=\"Customer\" CodeFile=\"C:\\src\\Customer.cs\"/>\n"
             "      </Package>\n");
  auto before = Files();
  HostRun windows = Run("generate " + Common());
  EXPECT_EQ(windows.status, 2) << windows.output;
  EXPECT_NE(windows.output.find("Acme::Customer"), std::string::npos) << windows.output;
  EXPECT_NE(windows.output.find("C:\\src\\Customer.cs"), std::string::npos) << windows.output;
  EXPECT_EQ(Files(), before);
}

// A code file that is no source file (the project file, the solution, a
// text file beside them, inside the project or not) never gets a class
// appended: generate and merge stop, naming the element and the file, and
// change nothing.
TEST_F(SmallSolution, ACodeFileThatIsNoSourceFileIsNeverWrittenTo) {
  // Five files times two commands give ten rounds in one root. Each round rewrites everything and
  // removes the data folder, so Link() starts without the record of the round before.
  for (std::string codeFile : {"notes.txt", "Core\\Core.csproj", "Acme.sln", "Docs\\Readme.txt", "Core\\App.config"}) {
    for (const char* command : {"generate", "merge --export all"}) {
      SCOPED_TRACE(codeFile + " / " + command);
      Write({{"Program.cs", kProgram}},
            "      <Package Name=\"Acme\">\n        <Element Name=\"Program\" Type=\"Class\"/>\n"
            "        <Element Name=\"Supplier\" Type=\"Class\" CodeFile=\"" + codeFile + "\"/>\n      </Package>\n");
      WriteBytes(root_ / "notes.txt", "my notes\n");
      WriteBytes(root_ / "Docs/Readme.txt", "read me\n");
      WriteBytes(root_ / "Core/App.config", "<configuration/>\n");
      fs::remove_all(root_ / "data");
      Link();
      // Taken after Link(), whose own writes would otherwise count as changes.
      auto before = Files();
      HostRun run = Run(std::string(command) + " " + Common());
      EXPECT_EQ(run.status, 2) << run.output;
      // The message shows the full path with forward slashes, so "Core\App.config" is expected as
      // root_ followed by Core/App.config.
      std::string file = (root_ / std::regex_replace(codeFile, std::regex("\\\\"), "/")).string();
      EXPECT_NE(run.output.find("Acme::Supplier, " + file + ", is not a source file"), std::string::npos)
          << run.output;
      EXPECT_EQ(Files(), before);
    }
  }
}

// Compared with the model below, the code has one constant more, Retired, and the model has one
// more, Services. Explicit values and both kinds of comment stand in the code only for the shared
// constants, so a merge that rewrote the enumeration from the model would lose them.
constexpr const char* kCategory =
    "namespace Acme\r\n{\r\n    public enum Category\r\n    {\r\n"
    "        /// <summary>Machines.</summary>\r\n        Hardware = 1,\r\n"
    "        Software = 2, // licences\r\n        Retired = 9\r\n    }\r\n}\r\n";
constexpr const char* kCategoryModel =
    "      <Package Name=\"Acme\">\n        <Element Name=\"Category\" Type=\"Enumeration\">\n"
    "          <Item Kind=\"23\" Name=\"Hardware\"/>\n          <Item Kind=\"23\" Name=\"Software\"/>\n"
    "          <Item Kind=\"23\" Name=\"Services\" Value=\"4\"><Notes>&lt;summary&gt;Consulting.&lt;/summary&gt;"
    "</Notes></Item>\n        </Element>\n      </Package>\n";

// Retired goes into the model and Services into the code. The file is compared byte for byte:
// Retired is no longer last and gains a comma, Services brings its value and summary, and the
// values the model does not give stay as they are. The final check must find both sides equal.
TEST_F(SmallSolution, ABothMergeOfAnEnumerationKeepsValuesAndCommentsAndAddsTheModelsConstant) {
  Write({{"Category.cs", kCategory}}, kCategoryModel);
  Link();
  HostRun merged = Run("merge " + Common() + " --synch both");
  ASSERT_EQ(merged.status, 0) << merged.output;
  EXPECT_EQ(Read("Core/Category.cs"),
            "namespace Acme\r\n{\r\n    public enum Category\r\n    {\r\n"
            "        /// <summary>Machines.</summary>\r\n        Hardware = 1,\r\n"
            "        Software = 2, // licences\r\n        Retired = 9,\r\n"
            "        /// <summary>Consulting.</summary>\r\n        Services = 4\r\n    }\r\n}\r\n");
  std::string model = Read("model.xml");
  EXPECT_NE(model.find("Name=\"Retired\""), std::string::npos) << model;
  EXPECT_NE(model.find("&lt;summary&gt;Consulting.&lt;/summary&gt;"), std::string::npos) << model;
  HostRun check = Run("check " + Common());
  EXPECT_EQ(check.status, 0) << check.output;
}

// Going forward the model decides which constants exist, so Retired leaves the code. Services
// becomes the last one and has no comma, while the trailing comment stays with Software.
TEST_F(SmallSolution, AForwardMergeOfAnEnumerationTouchesOnlyWhatDiffers) {
  Write({{"Category.cs", kCategory}}, kCategoryModel);
  Link();
  HostRun merged = Run("merge " + Common() + " --synch forward");
  ASSERT_EQ(merged.status, 0) << merged.output;
  EXPECT_EQ(Read("Core/Category.cs"),
            "namespace Acme\r\n{\r\n    public enum Category\r\n    {\r\n"
            "        /// <summary>Machines.</summary>\r\n        Hardware = 1,\r\n"
            "        Software = 2, // licences\r\n"
            "        /// <summary>Consulting.</summary>\r\n        Services = 4\r\n    }\r\n}\r\n");
}

// The copy holds the same project text with the same id, so only the path tells the two solutions
// apart. Merge and a plain link both refuse; after link with --force the merge writes into the
// copy and not into the first solution.
TEST_F(SmallSolution, AMergeWithAnotherCopyOfTheSolutionStopsUntilTheUserSaysSo) {
  Write({{"Program.cs", kProgram}}, "      <Element Name=\"Extra\" Type=\"Class\"/>\n");
  Link();
  fs::create_directories(root_ / "copyB");
  WriteBytes(root_ / "copyB/Acme.sln", Solution());
  WriteBytes(root_ / "copyB/Core/Core.csproj", Read("Core/Core.csproj"));
  WriteBytes(root_ / "copyB/Core/Program.cs", kProgram);
  auto before = Files();
  HostRun merged = Run("merge " + Common("copyB/Acme.sln") + " --export all");
  EXPECT_EQ(merged.status, 2) << merged.output;
  // Both paths must be in the message, the linked solution and the one asked for, so the user can
  // see which copy is meant.
  EXPECT_NE(merged.output.find((root_ / "Acme.sln").string()), std::string::npos) << merged.output;
  EXPECT_NE(merged.output.find((root_ / "copyB/Acme.sln").string()), std::string::npos) << merged.output;
  EXPECT_EQ(Files(), before);
  HostRun relink = Run("link " + Common("copyB/Acme.sln") + " --project Core");
  EXPECT_EQ(relink.status, 2) << relink.output;
  HostRun forced = Run("link " + Common("copyB/Acme.sln") + " --project Core --force");
  ASSERT_EQ(forced.status, 0) << forced.output;
  HostRun now = Run("merge " + Common("copyB/Acme.sln") + " --export all");
  ASSERT_EQ(now.status, 0) << now.output;
  EXPECT_TRUE(fs::exists(root_ / "copyB/Core/Extra.cs"));
  EXPECT_FALSE(fs::exists(root_ / "Core/Extra.cs"));
}

TEST_F(SmallSolution, AReadOnlyFileStopsTheRunAndALinkIsWrittenThrough) {
  // Invoice belongs in the existing Program.cs, Supplier in a new file. With Program.cs read-only,
  // Supplier and its project entry could still be written, which would leave half a run; all
  // targets must therefore be checked before the first write.
  Write({{"Program.cs", kProgram}},
        "      <Package Name=\"Acme\">\n        <Element Name=\"Program\" Type=\"Class\"/>\n"
        "        <Element Name=\"Invoice\" CodeFile=\"Core\\Program.cs\"/>\n"
        "        <Element Name=\"Supplier\" CodeFile=\"Core\\Supplier.cs\"/>\n      </Package>\n");
  Link();
  fs::permissions(root_ / "Core/Program.cs", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto before = Files();
  HostRun refused = Run("generate " + Common());
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_NE(refused.output.find("Program.cs is read-only; nothing was changed"), std::string::npos) << refused.output;
  EXPECT_EQ(Files(), before) << "neither Supplier.cs nor the project file";
  // The content can be unchanged while the mode is not, so the host must not have lifted the write
  // protection either.
  EXPECT_EQ(fs::status(root_ / "Core/Program.cs").permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Made writable and shared through a link, the file changes where it lies.
  TwinOff("Wine shows a link as the file it points at");
  fs::permissions(root_ / "Core/Program.cs", fs::perms::owner_write, fs::perm_options::add);
  // The real file moves out of the project and a link takes its place. Writing by putting a new
  // file over the name would replace the link and leave shared.cs without the class, so both the
  // link and the target are checked.
  fs::rename(root_ / "Core/Program.cs", root_ / "shared.cs");
  fs::create_symlink(root_ / "shared.cs", root_ / "Core/Program.cs");
  HostRun written = Run("generate " + Common());
  ASSERT_EQ(written.status, 0) << written.output;
  EXPECT_TRUE(fs::is_symlink(root_ / "Core/Program.cs"));
  EXPECT_NE(Read("shared.cs").find("public class Invoice"), std::string::npos);
}

TEST_F(SmallSolution, AProjectFileKeepsItsEncodingDeclarationAndLineEnds) {
  for (std::string encoding : {"Windows-1252", ""}) {
    SCOPED_TRACE(encoding.empty() ? "no declaration" : encoding);
    // The same accented name in two forms: the single byte E9 in Windows-1252, and C3 A9 where
    // there is no declaration, since XML without one is read as UTF-8.
    std::string items = "    <Compile Include=\"Program.cs\" />\n    <None Include=\"Caf\xE9.txt\" />\n";
    if (encoding.empty()) items = "    <Compile Include=\"Program.cs\" />\n    <None Include=\"Caf\xC3\xA9.txt\" />\n";
    std::string project = Project(items, encoding);
    Write({{"Program.cs", kProgram}},
          "      <Package Name=\"Acme\">\n        <Element Name=\"Program\" Type=\"Class\"/>\n"
          "        <Element Name=\"Supplier\" CodeFile=\"Core\\Supplier.cs\"/>\n"
          "        <Element Name=\"Vendor\" CodeFile=\"Core\\Vendor.cs\"/>\n      </Package>\n",
          project);
    WriteBytes(root_ / "Core/Program.cs", kProgram);
    // Removes the first round's link record, so the second round links afresh.
    fs::remove_all(root_ / "data");
    Link();
    HostRun generated = Run("generate " + Common());
    ASSERT_EQ(generated.status, 0) << generated.output;
    std::string after = Read("Core/Core.csproj");
    std::string mark = encoding.empty() ? "Caf\xC3\xA9.txt\" />\r\n" : "Caf\xE9.txt\" />\r\n";
    // The expected text is the original bytes with two lines put in after the last item of the
    // group. The mark includes its CR LF, so the insertion starts at the next line, and any other
    // change to the file fails the comparison.
    std::string expected = project;
    expected.insert(expected.find(mark) + mark.size(),
                    "    <Compile Include=\"Supplier.cs\" />\r\n    <Compile Include=\"Vendor.cs\" />\r\n");
    EXPECT_EQ(after, expected);
  }
}

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& bytes) {
  // Walks the bytes one character at a time; i stands at a lead byte on each pass, and an empty
  // string counts as valid.
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The high bits of the lead byte give the length, 0 meaning it cannot start a character. For
    // "Caf" followed by E9, E9 >> 4 is 14, so three bytes are due but one is left, and the text is
    // refused.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    // The mask keeps the lead byte's payload: five bits for length 2, four for 3, three for 4. For
    // C3 A9 that is 3, shifted by six to C0, and with 29 from the second byte E9.
    uint32_t code = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Each length has a smallest code it may carry. C0 80 decodes to 0, which fits in one byte, so
    // it is refused as overlong.
    if ((n == 2 && code < 0x80) || (n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// A name in an 8-bit encoding (a C# file saved in the ANSI code page, a
// repository that declares ISO-8859-1) is read as what it says: check's
// JSON is valid UTF-8, and what a merge writes (the repository, new files
// and their names, the project file) holds the name in its own encoding,
// never the raw byte.
TEST_F(SmallSolution, AnEightBitNameIsReadAsDeclaredAndWrittenValidly) {
  const std::string latin1 = "Caf\xE9", utf8 = "Caf\xC3\xA9";
  struct Row {
    const char* where;
    bool inCode;  // else in the model
  } rows[] = {{"a class of a C# file in the ANSI code page", true},
              {"a class of a repository declared ISO-8859-1", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    // The second row must not see the first one's files or link, so the root is made anew,
    // including the cwd folder that Run() starts in.
    fs::remove_all(root_);
    fs::create_directories(root_ / "cwd");
    std::map<std::string, std::string> files{{"Program.cs", kProgram}};
    // The file has no byte order mark and its E9 is not valid UTF-8, so only the ANSI code page
    // gives the name.
    if (row.inCode)
      files["Menu.cs"] = "namespace Acme\r\n{\r\n    public class " + latin1 + "\r\n    {\r\n    }\r\n}\r\n";
    Write(files, "      <Package Name=\"Acme\">\n        <Element Name=\"Program\" Type=\"Class\"/>\n      </Package>\n");
    if (!row.inCode) {
      std::string model = Read("model.xml");
      // The first "utf-8" in the file is the one in the declaration; 5 is its length.
      model.replace(model.find("utf-8"), 5, "ISO-8859-1");
      // Six blanks before the closing tag pick the end of package Acme, since the closing tags
      // around it are indented less.
      model.insert(model.find("      </Package>"), "        <Element Name=\"" + latin1 + "\" Type=\"Class\"/>\n");
      WriteBytes(root_ / "model.xml", model);
    }
    Link();

    HostRun json = Run("check --json " + Common());
    EXPECT_EQ(json.status, 1) << json.output;
    ASSERT_TRUE(IsUtf8(json.output)) << json.output;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value that the
    // next line can report.
    auto parsed = nlohmann::json::parse(json.output, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.output;
    // Asserted rather than expected, because the lines below index the first difference.
    ASSERT_EQ(parsed["differences"].size(), 1u) << json.output;
    EXPECT_EQ(parsed["differences"][0]["path"], "Acme::" + utf8) << json.output;
    EXPECT_EQ(parsed["differences"][0]["what"], row.inCode ? "onlyInCode" : "onlyInModel");

    // The class travels to the side that lacks it: from code to repository in the first row, from
    // repository to code in the second.
    HostRun merged = Run("merge " + Common() + (row.inCode ? " --synch reverse --import all" : " --export all"));
    ASSERT_EQ(merged.status, 0) << merged.output;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "Core"))
      EXPECT_TRUE(IsUtf8(e.path().filename().string())) << e.path();
    std::string repository = Read("model.xml");
    // A lone E9 followed by a quote is not valid UTF-8, so this shows that the raw byte is gone,
    // even from the repository that came in declared as ISO-8859-1.
    EXPECT_TRUE(IsUtf8(repository)) << repository;
    if (row.inCode) {
      EXPECT_NE(repository.find(utf8), std::string::npos) << repository;
    } else {
      // Three places, two encodings: the project entry and the file name hold C3 A9, while the
      // class name inside the source holds the single byte E9.
      EXPECT_NE(Read("Core/Core.csproj").find("Include=\"" + utf8 + ".cs\""), std::string::npos)
          << Read("Core/Core.csproj");
      // New C# files are in the ANSI code page where the text fits it.
      EXPECT_NE(Read("Core/" + utf8 + ".cs").find("public class " + latin1 + "\r\n"), std::string::npos);
    }
    // The two sides now store the name in different bytes, so agreement here means both are read
    // back as the same name.
    HostRun again = Run("check --json " + Common());
    EXPECT_EQ(again.status, 0) << again.output;
  }
}

// A file name is bytes on this system, and need not be UTF-8: JSON cannot
// carry such a byte, so it stands as U+FFFD there; the run itself works
// with the name as it is.
TEST_F(SmallSolution, ARawByteInAFileNameLeavesTheJsonValid) {
  TwinOff("a folder name that is not UTF-8 has no Windows form");
  Write({{"Program.cs", kProgram}},
        "      <Package Name=\"Acme\">\n        <Element Name=\"Program\" Type=\"Class\"/>\n"
        "        <Element Name=\"Extra\" Type=\"Class\"/>\n"
        "      </Package>\n");
  const std::string raw = "Caf\xE9", shown = "Caf\xEF\xBF\xBD";
  // Folder and solution file both get the raw byte. Core moves along because the solution names
  // its project relative to itself; the repository and data folder stay in root_.
  fs::create_directories(root_ / raw);
  fs::rename(root_ / "Acme.sln", root_ / raw / (raw + ".sln"));
  fs::rename(root_ / "Core", root_ / raw / "Core");
  const std::string common = Common(raw + "/" + raw + ".sln");
  HostRun link = Run("link " + common + " --project Core");
  ASSERT_EQ(link.status, 0) << link.output;

  HostRun check = Run("check --json " + common);
  EXPECT_EQ(check.status, 1) << check.output;
  ASSERT_TRUE(IsUtf8(check.output)) << check.output;
  auto parsed = nlohmann::json::parse(check.output, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << check.output;
  // Only the solution's file name is reported, with U+FFFD, the bytes EF BF BD, in place of E9.
  EXPECT_EQ(parsed["solution"], shown + ".sln");
  EXPECT_EQ(parsed["differences"].size(), 1u) << check.output;

  HostRun merged = Run("merge " + common + " --export all");
  ASSERT_EQ(merged.status, 0) << merged.output;
  // The new file must be in the folder with the raw byte. Had the host used the replaced name for
  // its own paths, it would have missed the project.
  EXPECT_TRUE(fs::exists(root_ / raw / "Core/Extra.cs"));
  EXPECT_TRUE(IsUtf8(Read("model.xml")));
  EXPECT_EQ(Run("check " + common).status, 0);
}

TEST_F(SmallSolution, AClassAppendedToAUtf16FileIsUtf16) {
  // Takes ASCII only: each character becomes its byte followed by a zero, behind the little-endian
  // byte order mark FF FE. "A" gives FF FE 41 00.
  auto utf16 = [](const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  std::string shapes = Crlf("namespace Acme\n{\n    public class Square\n    {\n    }\n}\n");
  Write({{"Shapes.cs", utf16(shapes)}},
        "      <Package Name=\"Acme\">\n        <Element Name=\"Square\"/>\n"
        "        <Element Name=\"Circle\" CodeFile=\"Core\\Shapes.cs\"/>\n      </Package>\n");
  Link();
  HostRun generated = Run("generate " + Common());
  ASSERT_EQ(generated.status, 0) << generated.output;
  std::string bytes = Read("Core/Shapes.cs");
  // The old content, mark included, must still stand unchanged at the front; the class may only
  // follow it.
  ASSERT_EQ(bytes.substr(0, utf16(shapes).size()), utf16(shapes));
  std::string rest;
  // The old part has an even length, so each pair from here is one character with its zero byte
  // second. Text appended in one byte per character would fail, and so would a second byte order
  // mark.
  for (size_t i = utf16(shapes).size(); i + 1 < bytes.size(); i += 2) {
    EXPECT_EQ(bytes[i + 1], '\0') << "at byte " << i;
    rest += bytes[i];
  }
  EXPECT_NE(rest.find("\r\nnamespace Acme\r\n{\r\n    public class Circle\r\n"), std::string::npos) << rest;
  EXPECT_EQ(rest.find('\n', 0), rest.find("\r\n")  + 1) << "CR LF throughout";
}

// System is also the namespace of the framework's own types, yet a class the project declares
// there must count as project code. Were it missed, generate would write it again, and the run is
// repeated to catch a second file under a numbered name.
TEST_F(SmallSolution, AClassInTheSystemNamespaceIsInTheCode) {
  Write({{"Mine.cs", "namespace System\r\n{\r\n    public class Mine\r\n    {\r\n    }\r\n}\r\n"}},
        "      <Package Name=\"System\">\n        <Element Name=\"Mine\"/>\n      </Package>\n");
  Link();
  for (int run = 0; run < 2; ++run) {
    HostRun generated = Run("generate " + Common());
    ASSERT_EQ(generated.status, 0) << generated.output;
    EXPECT_NE(generated.output.find("System::Mine is already in the code"), std::string::npos) << generated.output;
  }
  EXPECT_FALSE(fs::exists(root_ / "Core/Mine1.cs"));
  EXPECT_EQ(Read("Core/Core.csproj").find("Mine1"), std::string::npos);
}

// The CodeModel lists Program only, while Later stands just as an element in package Acme. A
// comparison that took its classes from the CodeModel alone would report agreement and generate
// nothing.
TEST_F(SmallSolution, AnElementAddedBesideTheCodeModelIsSeen) {
  Write({{"Program.cs", kProgram}},
        "      <CodeModel Name=\"Core\"><Namespace Name=\"Acme\"><Class Name=\"Program\"><GenLanguage>C#</GenLanguage>"
        "</Class></Namespace></CodeModel>\n"
        "      <Package Name=\"Acme\">\n        <Element Name=\"Program\"/>\n        <Element Name=\"Later\"/>\n"
        "      </Package>\n");
  Link();
  HostRun check = Run("check " + Common());
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_NE(check.output.find("Acme::Later: class only in the model"), std::string::npos) << check.output;
  HostRun generated = Run("generate " + Common());
  ASSERT_EQ(generated.status, 0) << generated.output;
  EXPECT_TRUE(fs::exists(root_ / "Core/Later.cs"));
}

// Acme exists in the model but Billing does not, so the import has to create that package inside
// Acme. The expression requires it to open right after Program, before Acme closes.
TEST_F(SmallSolution, AnImportedClassLandsInTheSubPackageOfItsNamespace) {
  Write({{"Program.cs", kProgram},
         {"Billing/Invoice.cs", "namespace Acme.Billing\r\n{\r\n    public class Invoice\r\n    {\r\n    }\r\n}\r\n"}},
        "      <Package Name=\"Acme\">\n        <Element Name=\"Program\"/>\n      </Package>\n");
  Link();
  HostRun merged = Run("merge " + Common() + " --import all");
  ASSERT_EQ(merged.status, 0) << merged.output;
  std::string model = Read("model.xml");
  EXPECT_TRUE(std::regex_search(model, std::regex("<Package Name=\"Acme\"[^>]*>\\s*<Element Name=\"Program\"[^>]*/>\\s*"
                                                  "<Package Name=\"Billing\"[^>]*>\\s*<Element Name=\"Invoice\"")))
      << model;
}

TEST_F(SmallSolution, FailuresExitNonZeroWithTheAddinsMessage) {
  Write({{"Program.cs", kProgram}},
        "      <Package Name=\"Acme\">\n        <Element Name=\"Program\"/>\n        <Element Name=\"Ghost\"/>\n"
        "      </Package>\n");
  Link();
  // Ghost has no class in the code, so there is nothing to open. The message must carry the cause,
  // and the following view of Program shows that the command works otherwise.
  HostRun view = Run("view " + Common() + " --element Ghost");
  EXPECT_EQ(view.status, 2) << view.output;
  EXPECT_NE(view.output.find("halyard-host view: nothing was shown: Cannot find"), std::string::npos) << view.output;
  HostRun shown = Run("view " + Common() + " --element Program");
  EXPECT_EQ(shown.status, 0) << shown.output;

  // Broken only after linking, so the merge gets past the link check and fails on loading the
  // project. It must not be reported as cancelled, since a cancelled merge ends with status 0.
  WriteBytes(root_ / "Core/Core.csproj", "<Project><ItemGroup>");
  HostRun merged = Run("merge " + Common() + " --export all");
  EXPECT_EQ(merged.status, 2) << merged.output;
  EXPECT_EQ(merged.output.find("cancelled"), std::string::npos) << merged.output;
  EXPECT_NE(merged.output.find("the merge could not run"), std::string::npos) << merged.output;
}

// A Visual Basic project: the stand-in reads no code of it and the host
// writes C# only, so a check would call every class model-only and a
// generate would put C# into .vb files. Both stop, and nothing changes.
TEST_F(SmallSolution, AProjectInAnotherLanguageIsRefusedAndNothingIsWritten) {
  // Written by hand because Solution() and Project() produce C# projects only.
  WriteBytes(root_ / "Acme.sln",
             "\xEF\xBB\xBF" + Crlf(std::string("\nMicrosoft Visual Studio Solution File, Format Version 10.00\n"
                                               "# Visual Studio 2008\n"
                                               "Project(\"{F184B08F-C81C-45F6-A57F-5ABD9991F28F}\") = \"Core\", "
                                               "\"Core\\Core.vbproj\", \"") +
                                   kProjectGuid + "\"\nEndProject\nGlobal\nEndGlobal\n"));
  WriteBytes(root_ / "Core/Core.vbproj",
             Crlf(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<Project ToolsVersion=\"3.5\" DefaultTargets=\"Build\" "
                              "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
                              "  <PropertyGroup>\n    <ProjectGuid>") +
                  kProjectGuid +
                  "</ProjectGuid>\n    <OutputType>Library</OutputType>\n"
                  "    <RootNamespace>Core</RootNamespace>\n  </PropertyGroup>\n"
                  "  <ItemGroup>\n    <Compile Include=\"Counter.vb\" />\n  </ItemGroup>\n"
                  "  <Import Project=\"$(MSBuildToolsPath)\\Microsoft.VisualBasic.targets\" />\n</Project>\n"));
  WriteBytes(root_ / "Core/Counter.vb", "Public Class Counter\r\n    Private total As Integer\r\nEnd Class\r\n");
  WriteModel("      <Element Name=\"Counter\"/>\n      <Element Name=\"Gauge\"/>\n");
  // Linking such a project succeeds; the refusal comes from the commands that would need its code.
  Link();
  const auto before = Files();
  struct Case {
    const char* command;
    const char* refused;
  } cases[] = {
      {"check", "its code was not compared"},
      {"generate", "nothing was generated"},
      {"merge --export all", "nothing was exported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string command = c.command;
    // The command's own options go behind the common ones: "merge --export all" runs as merge, the
    // common options, then --export all. "check" has no blank, so nothing is added.
    HostRun run = Run(command.substr(0, command.find(' ')) + " " + Common() +
                      (command.find(' ') == std::string::npos ? "" : command.substr(command.find(' '))));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("project Core is a Visual Basic project; halyard-host reads and writes the code of C# "
                              "projects only, so " + std::string(c.refused)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Files(), before);
  }
  // The build cannot fail on code nobody read, but it says so.
  HostRun build = Run("build " + Common());
  EXPECT_EQ(build.status, 0) << build.output;
  EXPECT_NE(build.output.find("warning: This Visual Studio reads C# code only; the code of project 'Core' was not checked."),
            std::string::npos)
      << build.output;
}

TEST_F(SmallSolution, ARootPackageIsNamedFromTheRootAndMadeUpGuidsStay) {
  Write({{"Program.cs", kProgram}}, "");
  // Three packages are called Core: one at the root, one inside it and one in Model. The leading
  // slash in /Core picks the first, and the expression below accepts the link mark only on the
  // package directly under Repository.
  WriteBytes(root_ / "model.xml", "<Repository><Package Name=\"Core\"><Package Name=\"Core\"/></Package>"
                                  "<Package Name=\"Model\"><Package Name=\"Core\"/></Package></Repository>");
  HostRun first = Run("packages --repo " + (root_ / "model.xml").string());
  HostRun second = Run("packages --repo " + (root_ / "model.xml").string());
  ASSERT_EQ(first.status, 0) << first.output;
  // The packages carry no ids in the file, so two listings of the unchanged repository can agree
  // only if made-up ones come out the same each time.
  EXPECT_EQ(first.output, second.output);
  HostRun linked = Run("link --repo " + (root_ / "model.xml").string() + " --solution " + (root_ / "Acme.sln").string() +
                       " --package /Core --project Core --yes --data " + (root_ / "data").string());
  ASSERT_EQ(linked.status, 0) << linked.output;
  std::string model = Read("model.xml");
  EXPECT_TRUE(std::regex_search(model, std::regex("<Repository[^>]*>\\s*<Package Name=\"Core\"[^>]*Linked=\"true\"")))
      << model;
}

TEST_F(SmallSolution, ADryRunShowsTheDiffAndChangesNothing) {
  Write({{"Category.cs", kCategory}}, kCategoryModel);
  Link();
  auto before = Files();
  HostRun dry = Run("merge " + Common() + " --synch both --dry-run");
  ASSERT_EQ(dry.status, 0) << dry.output;
  EXPECT_EQ(Files(), before);
  EXPECT_NE(dry.output.find("--- " + (root_ / "Core/Category.cs").string() + "\n+++ " +
                            (root_ / "Core/Category.cs").string() + "\n@@ -5,6 +5,8 @@\n"),
            std::string::npos)
      << dry.output;
  // The file has CR LF, but the diff is expected with bare line feeds.
  EXPECT_NE(dry.output.find("-        Retired = 9\n+        Retired = 9,\n+        /// <summary>Consulting.</summary>\n"
                            "+        Services = 4\n"),
            std::string::npos)
      << dry.output;
  // A merge in both directions also changes the repository, so it must have its part in the diff.
  EXPECT_NE(dry.output.find("+++ " + (root_ / "model.xml").string()), std::string::npos) << dry.output;
}

TEST_F(SmallSolution, TheNextCommandFinishesARunThatWasCutShort) {
  Write({{"Program.cs", kProgram}}, "");
  Link();
  // What a run killed after its commit point leaves: the journal, a new
  // file's temporary copy.
  WriteBytes(root_ / "Core/~Extra.halyard1.tmp", "class Extra {}\r\n");
  // Written after Link(), as the next command to run is the one that picks the journal up. A
  // committed state means the run had decided on its writes, so they are carried forward: the
  // temporary copy becomes Extra.cs, and then copy and journal are gone.
  WriteBytes(root_ / "data/halyard-host/run.journal",
             "<Run State=\"committed\"><Write Target=\"" + (root_ / "Core/Extra.cs").string() + "\" Temp=\"" +
                 (root_ / "Core/~Extra.halyard1.tmp").string() + "\"/></Run>");
  HostRun next = Run("check " + Common());
  EXPECT_NE(next.output.find("An interrupted run was completed: 1 file(s) put in place."), std::string::npos)
      << next.output;
  EXPECT_EQ(Read("Core/Extra.cs"), "class Extra {}\r\n");
  EXPECT_FALSE(fs::exists(root_ / "Core/~Extra.halyard1.tmp"));
  EXPECT_FALSE(fs::exists(root_ / "data/halyard-host/run.journal"));
}

}  // namespace
}  // namespace halyard::e2e
