/*
 * Checks the helper functions against literal copies of the texts, titles and flags a user should
 * see, so a change in the string table or the formatting shows up as a difference. Message boxes
 * go to a ScriptedShell, which hands out answers queued beforehand and records what was shown;
 * FailingShell replaces it where the box itself has to throw. The folder and option tests run on a
 * native platform rooted in a temporary folder, which the fixture sets up anew for each test.
 */
#include "automation/testing/ErrorOf.h"
#include "addin/HelperFuncs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "ui/scripted/ScriptedShell.h"

namespace halyard {
namespace {

using automation::Error;
using automation::Variant;
using ui::scripted::ScriptedShell;
namespace fs = std::filesystem;

constexpr const char* kTitle = "Vantor Dudo for Visual Studio.NET";

using automation::testing::ErrorOf;

// Every entry of the table, as the add-in must show it. 1011 is checked on
// its own: its second line names a web site of our choosing.
const std::map<int32_t, std::string>& ExpectedTable() {
  // The line breaks in these literals are real line feeds, as GetResString returns them. CR LF
  // appears only where formatting meets a written backslash-n pair, so an entry must not be listed
  // here with "\r\n". A new table entry is not noticed by the test until it is added here too.
  static const std::map<int32_t, std::string> table = {
      {500, "StandardFont"},
      {1000, "View &Project Connections ..."},
      {1001, "-&Visual Studio"},
      {1002, "&Help"},
      {1003, "&About"},
      {1005, "Error: %s (%s)"},
      {1006, "Error in %s: %s (%s)"},
      {1007, "%s\n\nCannot continue."},
      {1008, "Files"},
      {1009, "Open"},
      {1010, "File"},
      {1012, "Visual Studio.Net Solution not found"},
      {1013, "Cannot find:"},
      {1014, "Please select an appropriate tree item."},
      {1015, "Please select containing element"},
      {1016, "Solution Files"},
      {1017, "Open Visual Studio .Net Solution"},
      {1018, "Project has no unique identifier!"},
      {1022, "There are unsaved changes in Visual Studio.\n\nSave them now?"},
      {1023, "Connect package: '%s\n\nTo: '%s' ?"},
      {1025, "C&onnect"},
      {1031, "&View Error"},
      {1032, "%s is not part of target project."},
      {1033, "Project no longer accessible, rebuild required.\n\nDo this now?"},
      {1034, "Build Successful"},
      {1035, "Error encountered."},
      {1036, "%s errors encountered."},
      {1037, "Can't find model"},
      {1038, "Build %s"},
      {1039, "Save the following file(s) currently being modified in Visual Studio before reverse engineering?: \n\n%s"},
      {1040, "Generate cancelled"},
      {1041, "Start Build"},
      {1043, "Preparing merge data..."},
      {1044, "None"},
      {1045, "Forward"},
      {1046, "Reverse"},
      {1047, "Both"},
      {1048, "Analyzing Tessary Model"},
      {1049, "Analyzing Visual Studio Project"},
      {1050, "Analyzing Differences"},
      {1051, "Visual Studio cannot show: %s"},
      {1052, "Replace unsaved contents of: %s?"},
      {1054, "Are you sure you want to disconnect this package from the source code project?"},
      {1055, "Invalid for %s: %s"},
      {1056, "No Tessary package has been marked as corresponding to the current VS project."},
      {1060, "&Progress:"},
      {1061, "&Build Errors:"},
      {1062, "&Execute"},
      {1063, "&Visual Studio"},
      {1064, "&Rebuild"},
      {1065, "&Close"},
      {1066, "&Tessary Packages:"},
      {1067, "Active Visual Studio Projects:"},
      {1069, "&Browse ..."},
      {1070, "Select &All"},
      {1071, "Select &None"},
      {1072, "Assi&gn Selected to File"},
      {1073, "&Reset Default Names"},
      {1074, "&OK"},
      {1075, "&Cancel"},
      {1076, "Select a file..."},
      {1077, "Please wait while Tessary analyzes changes to your UML Model and Visual Studio .Net Project."},
      {1078, "Synchronize"},
      {1079, "Select Type:"},
      {1080, "Ignore locked files"},
      {1081, "Export"},
      {1082, "Import"},
      {1083, "All"},
      {1084, "None"},
      {1085, "&Go"},
      {1087, "Description"},
      {1088, "File Name"},
      {1089, "Line No"},
      {1090, "File Path"},
      {1091, "Class"},
      {1092, "Visual Studio Project"},
      {1093, "Package"},
      {1094, "Solution"},
      {1095, "Project Name"},
      {1096, "Project Guid"},
      {1097, "Selected"},
      {1098, "Vantor Dudo for Visual Studio.NET"},
      {1101, "Merge Project:"},
      {1102, "Visual Studio Connections"},
      {1105, "Assign classes to files for export"},
      {1106, "Assign selected to the following file:"},
      {1107,
       "There was a problem loading solution:\n\n%s\n\nIf this solution has been moved, please load it using "
       "Visual Studio and retry the operation."},
      {1108,
       "There was a problem loading solution:\n\n   %s\n\nWould you like to reference the project via:\n\n   %s  "
       "... instead?\n\n"},
  };
  return table;
}

TEST(StringTableTest, EveryEntryHasItsExactText) {
  for (const auto& [id, text] : ExpectedTable()) {
    SCOPED_TRACE(id);
    EXPECT_EQ(GetResString(id), text);
  }
  // Ties the two named constants to their numbers, since the loop above works with bare numbers
  // and would pass even if a name pointed to another entry.
  EXPECT_EQ(GetResString(StringIDs::MessageTitle), kTitle);
  EXPECT_EQ(StringIDs::MessageTitle, 1098);
  EXPECT_EQ(StringIDs::StandardFont, 500);
}

TEST(StringTableTest, NewerHostEntryHasTwoLines) {
  const std::string text = GetResString(1011);
  const std::string first = "Vantor Dudo for VS.Net requires a more recent version of Tessary.\n";
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. It has to stop the test on failure, because substr below relies on the prefix being
  // there.
  ASSERT_EQ(text.rfind(first, 0), 0u) << text;
  const std::string second = text.substr(first.size());
  EXPECT_EQ(second.find('\n'), std::string::npos);
  EXPECT_NE(second.find("web site"), std::string::npos);
}

TEST(StringTableTest, AMissingEntryRaisesAnAutomationError) {
  // Covers a negative number, zero, the number just below the first entry, several gaps between
  // entries, and numbers past the last one.
  for (int32_t id : {-1, 0, 499, 1004, 1019, 1024, 1042, 1053, 1099, 65535}) {
    SCOPED_TRACE(id);
    try {
      GetResString(id);
      // Reached only when the lookup did not throw. ADD_FAILURE records the fault without leaving
      // the loop, so the remaining numbers are still tried.
      ADD_FAILURE() << "entry exists";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 326);
      EXPECT_NE(e.Description().find(std::to_string(id)), std::string::npos);
    }
  }
  // FormatResString does not catch the failed lookup; the same error number reaches its caller.
  EXPECT_EQ(ErrorOf([] { FormatResString(1004, {Variant("x")}); }), 326);
}

TEST(FormatResStringTest, FillsPlaceholdersInOrder) {
  struct Row {
    int32_t id;
    std::vector<Variant> args;
    std::string expected;
  };
  // Rows vary the number of arguments against the placeholders: too few, exact, too many and none.
  // In the last row "100%s" fills the first placeholder and "x" must go to the entry's second one,
  // giving "100%s: x"; a search through the finished output would have put "x" inside the first
  // argument.
  const std::vector<Row> rows = {
      {1023, {"Pkg"}, "Connect package: 'Pkg\n\nTo: '%s' ?"},  // the second stays
      {1023, {"Pkg", "Proj"}, "Connect package: 'Pkg\n\nTo: 'Proj' ?"},
      {1023, {"Pkg", "Proj", "extra"}, "Connect package: 'Pkg\n\nTo: 'Proj' ?"},
      {1023, {}, "Connect package: '%s\n\nTo: '%s' ?"},
      {1036, {Variant(3)}, "3 errors encountered."},
      {1038, {Variant(true)}, "Build True"},
      {1034, {"ignored"}, "Build Successful"},
      // Arguments are inserted as they are.
      {1051, {"C:\\new\\nightly\\Form1.cs"}, "Visual Studio cannot show: C:\\new\\nightly\\Form1.cs"},
      {1055, {"100%s", "x"}, "Invalid for 100%s: x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(FormatResString(row.id, row.args), row.expected);
  }
  // A Null has no text form, so converting it raises, and the formatter lets that error through
  // instead of inserting an empty string.
  EXPECT_EQ(ErrorOf([] { FormatResString(1032, {Variant::Null()}); }), automation::errors::kInvalidUseOfNull);
}

TEST(FormatResStringTest, BackslashNBecomesALineBreakOnlyWhenFormatting) {
  // The doubled backslashes make this string hold a backslash followed by the letter n, not a line
  // feed. Both pairs must become CR LF, including the one in the tail after the last placeholder,
  // and also when there are no arguments and the whole text is the tail.
  const std::string loaded = "First\\nSecond: %s\\n";
  EXPECT_EQ(FormatText(loaded, {Variant("x")}), "First\r\nSecond: x\r\n");
  EXPECT_EQ(FormatText(loaded, {}), "First\r\nSecond: %s\r\n");
  EXPECT_EQ(loaded, "First\\nSecond: %s\\n");
  // Loading gives the stored text: its line feeds stay single.
  EXPECT_EQ(GetResString(1022).find('\r'), std::string::npos);
  // Entry 1022 contains real line feeds and no backslash-n pair, so formatting has nothing to
  // replace and returns it unchanged.
  EXPECT_EQ(FormatResString(1022, {}), GetResString(1022));
}

// A shell whose message boxes fail, as a broken platform call would.
class FailingShell : public ScriptedShell {
 public:
  int ShowMessage(const std::string&, int, const std::string&) override {
    // Counted before the throw, so a test can tell that a box was really attempted and not merely
    // skipped.
    ++calls;
    throw Error(5, "message box failed");
  }
  int calls = 0;
};

TEST(ReportErrorTest, ShowsWhatItsModeAndTheErrorCallFor) {
  struct Row {
    const char* label;
    Error error;
    std::string procedure;
    int mode;
    std::string text;  // empty: nothing shown
    int flags;
    std::string title;
  };
  const std::string closed = "Target Visual Studio project has been closed (";
  // The number in brackets is the error number in hexadecimal: 91 gives 5B, 53 gives 35, and
  // -2147024809 gives 80070057, its 32-bit pattern. The path row holds a backslash followed by n,
  // which must survive two rounds of formatting, first into the error sentence and then into the
  // "Cannot continue" entry. Ordinary errors end with the entry's single line feeds, while the
  // disconnect text brings CR LF from its constant.
  const std::vector<Row> rows = {
      {"named procedure", Error::Standard(91), "SetLastSyncDoc", 0,
       "Error in SetLastSyncDoc: Object variable or With block variable not set (5B)\n\nCannot continue.", 16,
       kTitle},
      {"no procedure name", Error::Standard(91), "", 0,
       "Error: Object variable or With block variable not set (5B)\n\nCannot continue.", 16, kTitle},
      {"negative number", Error(-2147024809, "The parameter is incorrect."), "Vantor_Build", 0,
       "Error in Vantor_Build: The parameter is incorrect. (80070057)\n\nCannot continue.", 16, kTitle},
      {"description with a path", Error(53, "File not found: C:\\new\\x.xml"), "", 0,
       "Error: File not found: C:\\new\\x.xml (35)\n\nCannot continue.", 16, kTitle},
      {"disconnected", Error::Standard(automation::errors::kRpcDisconnected), "Vantor_MergeEx", 0,
       closed + "Vantor_MergeEx)\r\n\r\nCannot continue.", 48, kTitle},
      {"server gone", Error::Standard(462), "", 0, closed + ")\r\n\r\nCannot continue.", 48, kTitle},
      {"fatal in mode 1", Error::Standard(462), "OpenVSProject", 1,
       closed + "OpenVSProject)\r\n\r\nCannot continue.", 48, kTitle},
      {"fatal in mode 2", Error::Standard(automation::errors::kRpcDisconnected), "Vantor_MergeEx", 2, "", 0, ""},
      {"other in mode 2", Error::Standard(91), "SetLastSyncDoc", 2, "", 0, ""},
      {"other in mode 1", Error::Standard(91), "SetLastSyncDoc", 1, "", 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ScriptedShell shell;
    // An answer is queued only for rows that expect a box, so a box in a silent row would find
    // none waiting.
    if (!row.text.empty()) shell.AnswerNext(ui::mb::kIdOk);
    ReportError(shell, row.error, row.procedure, row.mode);
    if (row.text.empty()) {
      EXPECT_TRUE(shell.Messages().empty());
      continue;
    }
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(shell.Messages()[0].text, row.text);
    EXPECT_EQ(shell.Messages()[0].flags, row.flags);
    EXPECT_EQ(shell.Messages()[0].title, row.title);
  }
}

TEST(ReportErrorTest, NeverRaisesItself) {
  FailingShell shell;
  EXPECT_NO_THROW(ReportError(shell, Error::Standard(91), "SetLastSyncDoc", 0));
  EXPECT_NO_THROW(ReportError(shell, Error::Standard(462), "SetLastSyncDoc", 0));
  // Two calls prove that both boxes were tried and threw, one on the ordinary path and one on the
  // disconnect path. Without this the test would also pass if nothing had been shown.
  EXPECT_EQ(shell.calls, 2);
}

// A dialog with controls of several kinds, so that the font rule meets different answers from
// HasFont. Each member registers itself by passing the dialog, which is complete as a base by the
// time the members are built in declaration order.
class frmFonts : public ui::Dialog {
 public:
  explicit frmFonts(ui::Shell& shell) : Dialog(shell, "frmFonts") {}
  ui::Label lblName{this, "lblName"};
  ui::Button cmdOK{this, "cmdOK"};
  ui::ListView lvItems{this, "lvItems"};
  ui::CheckBox chkAll{this, "chkAll"};
  ui::Timer tmr1{this, "tmr1"};
  ui::ProgressBar ProgressBar1{this, "ProgressBar1"};
  ui::Image imgLogo{this, "imgLogo"};
};

TEST(ApplyStandardFontTest, TheShippedEntryChangesNothing) {
  ScriptedShell shell;
  frmFonts d(shell);
  // Uses the overload that reads entry 500 itself. That entry is "StandardFont", so the function
  // returns before touching the dialog.
  ApplyStandardFont(d);
  EXPECT_EQ(d.GetFont().name, ui::Font().name);
  for (ui::Control* c : d.Controls()) {
    SCOPED_TRACE(c->Name());
    EXPECT_EQ(c->GetFont().name, ui::Font().name);
    EXPECT_EQ(c->GetFont().charset, 0);
  }
}

TEST(ApplyStandardFontTest, ALocalisedEntryGoesToTheDialogAndEveryControlWithAFont) {
  struct Row {
    std::string entry;
    bool applied;
  };
  // The comparison is exact: "standardfont" in lower case is taken as a font name and applied,
  // while "StandardFont" means leave everything as it is.
  for (const auto& row : std::vector<Row>{{"MS UI Gothic", true}, {"standardfont", true}, {"StandardFont", false}}) {
    SCOPED_TRACE(row.entry);
    ScriptedShell shell;
    frmFonts d(shell);
    ApplyStandardFont(d, row.entry);
    EXPECT_EQ(d.GetFont().name, row.applied ? row.entry : ui::Font().name);
    // The dialog receives the name only; character set 128 goes to the controls, so the dialog's
    // own value stays 0 in every row.
    EXPECT_EQ(d.GetFont().charset, 0);
    for (ui::Control* c : d.Controls()) {
      SCOPED_TRACE(c->Name());
      // Asks the control itself instead of listing which kinds have a font, so controls without
      // one are expected to keep the default name and character set.
      bool changes = row.applied && c->HasFont();
      EXPECT_EQ(c->GetFont().name, changes ? row.entry : ui::Font().name);
      EXPECT_EQ(c->GetFont().charset, changes ? 128 : 0);
    }
  }
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os_ = std::make_unique<platform::native::NativePlatform>(platform::native::NativeOptions::ForTests(root_));
    appData_ = os_->shellFolders.AppData();
  }
  // Must stay ahead of root_, whose initialiser reads its path. Members are destroyed in reverse
  // order, so the platform is gone before the temporary folder object.
  platform::testing::TempFolder temp_{"halyard-services"};
  std::string root_ = temp_.Path(), appData_;
  std::unique_ptr<platform::native::NativePlatform> os_;
  ScriptedShell shell_;  // any message box the test does not expect fails it
};

TEST_F(DataFolderTest, CreatesTheCompanyAndProductFolders) {
  const char sep = platform::kPathSeparator;
  const std::string expected = appData_ + sep + "Corvane Systems" + sep + "Ravelin" + sep;
  EXPECT_EQ(GetDataFolder(os_->Get(), shell_), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  // On the second call both folders exist, so whatever MakeDirectory does with an existing folder
  // must not turn into a message or an empty result.
  EXPECT_EQ(GetDataFolder(os_->Get(), shell_), expected);  // again: already there
  EXPECT_TRUE(shell_.Messages().empty());
}

TEST_F(DataFolderTest, AShellFolderFailureGivesAnEmptyFolderSilently) {
  // Only kOk counts as success, so kFalse has to give an empty result just like the two error
  // codes.
  for (int32_t result : {platform::folder_result::kFalse, platform::folder_result::kInvalidArg,
                         static_cast<int32_t>(0x80004005u)}) {
    SCOPED_TRACE(result);
    os_->shellFolders.ForceResult(result);
    EXPECT_EQ(GetDataFolder(os_->Get(), shell_), "");
  }
  // The failing result must end the function before any folder is made, not merely change what it
  // returns.
  EXPECT_FALSE(fs::exists(fs::path(appData_) / "Corvane Systems"));
}

TEST_F(DataFolderTest, AnUncreatableFolderIsReportedAtEachAttempt) {
  // Puts a plain file first in the place of the company folder, then in the place of the product
  // folder inside a real company folder. In both cases the product path cannot be a directory.
  for (const char* blocker : {"Corvane Systems", "Corvane Systems/Ravelin"}) {
    SCOPED_TRACE(blocker);
    std::error_code ec;
    // Clears what the previous round left; otherwise the company file of round one would stand
    // where round two needs a folder.
    fs::remove_all(fs::path(appData_) / "Corvane Systems", ec);
    fs::create_directories((fs::path(appData_) / blocker).parent_path());
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before GetDataFolder runs.
    std::ofstream(fs::path(appData_) / blocker) << "a file where the folder belongs";
    shell_.ClearMessages();
    // Two attempts must give two messages: nothing remembers an earlier failure, unlike the
    // disconnect report.
    for (int attempt = 0; attempt < 2; ++attempt) {
      shell_.AnswerNext(ui::mb::kIdOk);
      EXPECT_EQ(GetDataFolder(os_->Get(), shell_), "");
    }
    ASSERT_EQ(shell_.Messages().size(), 2u);
    EXPECT_EQ(shell_.Messages()[0].text, "Failed to create data folder");
    EXPECT_EQ(shell_.Messages()[0].flags, 16);
    EXPECT_EQ(shell_.Messages()[0].title, kTitle);
  }
}

TEST_F(DataFolderTest, OptionsLiveUnderTheAddinsApplicationAndSection) {
  // Nothing has been saved yet, so the default comes back; after the save below the stored "3"
  // wins over the same default.
  EXPECT_EQ(GetOption(os_->Get(), "SynchType", "1"), "1");
  SaveOption(os_->Get(), "SynchType", "3");
  SaveOption(os_->Get(), "IgnoreLocked", "True");
  EXPECT_EQ(GetOption(os_->Get(), "SynchType", "1"), "3");
  EXPECT_EQ(os_->settings.GetSetting("Vantor Dudo for VSNet", "Options", "IgnoreLocked", ""), "True");

  // A second platform object on the same root stands for a later session: it can know the value
  // only if the save reached storage under that root.
  platform::native::NativePlatform later(platform::native::NativeOptions::ForTests(root_));
  EXPECT_EQ(GetOption(later.Get(), "SynchType", "1"), "3");
}

TEST(ShowMessageTest, TitledWithTheMessageTitle) {
  ScriptedShell shell;
  shell.AnswerNext(ui::mb::kIdNo);
  // The button the user picked comes back unchanged, and so do the flags in the record below, so
  // callers can compare the result with the button constants.
  EXPECT_EQ(ShowMessage(shell, GetResString(1054), 52), ui::mb::kIdNo);
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].title, kTitle);
  EXPECT_EQ(shell.Messages()[0].flags, 52);
}

}  // namespace
}  // namespace halyard
