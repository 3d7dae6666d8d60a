/*
 * Tests the native platform services against real files in a temporary folder and against the
 * in-process tables. Two file-system subclasses override the final move, one to make it fail and
 * one to note the temporary name, which opens the steps between writing and renaming to the tests.
 * Expected failures are compared by error number, and in places by description as well. Settings
 * are read back through a second store, so the values must have reached the file. The last test
 * checks the assembled platform: its folders lie below the test's root and its clock is the
 * virtual one.
 */
#include "automation/testing/ErrorOf.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automation/Collection.h"
#include "automation/Error.h"
#include "automation/Text.h"

namespace platform::native {
namespace {

namespace fs = std::filesystem;
namespace errors = automation::errors;
using automation::Error;

using automation::testing::ErrorOf;

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return JoinPath(root_, name); }

  platform::testing::TempFolder temp_{"halyard-platform"};
  // Initialised from temp_, so it has to stay declared after it.
  std::string root_ = temp_.Path();
};

using NativeFileSystemTest = TempFolderTest;

// Fails the final move, as a locked or vanished target would.
class FailingMoveFileSystem : public NativeFileSystem {
 protected:
  // RaiseFor turns this code into kPermissionDenied, the number the test expects.
  std::error_code MoveIntoPlace(const std::string&, const std::string&) override {
    return std::make_error_code(std::errc::permission_denied);
  }
};

TEST_F(NativeFileSystemTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
  NativeFileSystem files;
  const std::string path = Path("record.xml");
  // The explicit length keeps the zero byte in the middle. It also takes in the literal's own
  // terminator, 17 characters and one more, so the content ends in a zero byte that has to survive
  // as well.
  const std::string bytes("<a>\r\n\0binary\xE9</a>", 18);
  files.WriteFileAtomic(path, bytes);
  EXPECT_EQ(files.ReadFile(path), bytes);
  files.WriteFileAtomic(path, "second");
  EXPECT_EQ(files.ReadFile(path), "second");
  // Writing nothing must leave an empty file, neither the old content nor a missing file.
  files.WriteFileAtomic(path, "");
  EXPECT_EQ(files.ReadFile(path), "");
  // The listing would show any temporary file that one of the three writes had left behind.
  EXPECT_EQ(files.ListFiles(root_), (std::vector<std::string>{"record.xml"}));
}

// Sees the temporary file's name, as a crash before the move would leave it.
class RecordingMoveFileSystem : public NativeFileSystem {
 public:
  std::string temp;

 protected:
  std::error_code MoveIntoPlace(const std::string& from, const std::string& target) override {
    // Noted before the real move, after which no file of that name exists.
    temp = from;
    return NativeFileSystem::MoveIntoPlace(from, target);
  }
};

TEST_F(NativeFileSystemTest, TheTemporaryFileIsBesideTheTargetWithoutItsExtension) {
  RecordingMoveFileSystem files;
  for (const char* name : {"{1B2C}.xml", "settings.ini", "noextension"}) {
    SCOPED_TRACE(name);
    files.WriteFileAtomic(Path(name), "x");
    EXPECT_EQ(ParentFolder(files.temp), root_);
    const std::string temp = FileNameOf(files.temp);
    // For the name without a dot, find gives npos and substr then keeps the whole name, so one
    // expression serves all three.
    const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
    EXPECT_TRUE(automation::StartsWith(temp, "~" + stem + ".")) << temp;
    EXPECT_TRUE(automation::EndsWithNoCase(temp, ".tmp")) << temp;
    EXPECT_EQ(temp.find(".xml"), std::string::npos) << temp;
    EXPECT_EQ(temp.find(".ini"), std::string::npos) << temp;
  }
}

TEST_F(NativeFileSystemTest, FailedMoveKeepsTheOldContentAndRemovesTheTemporaryFile) {
  FailingMoveFileSystem files;
  const std::string path = Path("record.xml");
  // The first content is written by the plain file system, since the failing one cannot complete
  // any write.
  NativeFileSystem().WriteFileAtomic(path, "old");
  EXPECT_EQ(ErrorOf([&] { files.WriteFileAtomic(path, "new"); }), errors::kPermissionDenied);
  EXPECT_EQ(files.ReadFile(path), "old");
  // The name is free, so both existence checks pass and the failure comes from the move. The
  // listing below shows that neither the target nor a temporary file remains.
  EXPECT_EQ(ErrorOf([&] { files.CreateNewFile(Path("other.xml"), "new"); }), errors::kPermissionDenied);
  EXPECT_EQ(files.ListFiles(root_), (std::vector<std::string>{"record.xml"}));
}

// The error names the file being written, never the temporary file the
// bytes went to first.
TEST_F(NativeFileSystemTest, WritingIntoAMissingFolderFailsWithPathNotFoundNamingTheFile) {
  NativeFileSystem files;
  files.WriteFileAtomic(Path("plain"), "x");
  // The first path lies in a folder that does not exist, the second below a plain file. The system
  // reports these with different codes, and both have to end as path not found.
  for (const std::string& path : {JoinPath(Path("missing"), "x.xml"), JoinPath(Path("plain"), "x.xml")}) {
    SCOPED_TRACE(path);
    for (bool mustBeNew : {false, true}) {
      try {
        mustBeNew ? files.CreateNewFile(path, "x") : files.WriteFileAtomic(path, "x");
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kPathNotFound);
        // The full text is compared, so a description that named the temporary file would fail
        // here.
        EXPECT_EQ(e.Description(), "Path not found: " + path);
      }
    }
  }
  // A failed write must not have created the folder on the way.
  EXPECT_FALSE(files.Exists(Path("missing")));
}

// Any name the folder takes can be written, however long: the temporary
// name is cut to fit.
TEST_F(NativeFileSystemTest, NamesAsLongAsTheFolderTakesCanBeWritten) {
  NativeFileSystem files;
  // The names are 255 and 243 bytes long, the second being 80 characters of three bytes and an
  // extension. Linux file systems commonly stop at 255 bytes, so a temporary name built from the
  // uncut first one would not fit.
  for (const std::string& name : {std::string(252, 'n') + ".cs", [] {
         std::string euros;
         for (int i = 0; i < 80; ++i) euros += "\xE2\x82\xAC";
         return euros + ".cs";
       }()}) {
    SCOPED_TRACE(name.size());
    {
      // Where paths are limited in length (MAX_PATH), the folder may not
      // take the name at all.
      std::ofstream probe(fs::path(Path(name)));
      if (!probe) continue;
    }
    // The probe created the file; removing it makes the write below start from a free name.
    fs::remove(fs::path(Path(name)));
    files.WriteFileAtomic(Path(name), "x");
    EXPECT_EQ(files.ReadFile(Path(name)), "x");
    files.RemoveFile(Path(name));
  }
  EXPECT_TRUE(files.ListFiles(root_).empty());
}

TEST_F(NativeFileSystemTest, CreateNewFileNeverOverwrites) {
  NativeFileSystem files;
  const std::string path = Path("Class1.cs");
  files.CreateNewFile(path, "first");
  // The first existence check refuses this before a temporary file is made, so the listing holds
  // the one file.
  EXPECT_EQ(ErrorOf([&] { files.CreateNewFile(path, "second"); }), errors::kFileAlreadyExists);
  EXPECT_EQ(files.ReadFile(path), "first");
  EXPECT_EQ(files.ListFiles(root_), (std::vector<std::string>{"Class1.cs"}));
}

TEST_F(NativeFileSystemTest, MissingFilesAndFolders) {
  NativeFileSystem files;
  EXPECT_EQ(ErrorOf([&] { files.ReadFile(Path("none")); }), errors::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { files.RemoveFile(Path("none")); }), errors::kFileNotFound);
  EXPECT_FALSE(files.GetStamp(Path("none")).has_value());
  // A missing folder lists as empty, whereas reading or removing a missing file raises an error.
  EXPECT_TRUE(files.ListFiles(Path("none")).empty());
  EXPECT_FALSE(files.Exists(""));
  EXPECT_FALSE(files.IsDirectory(""));

  EXPECT_FALSE(files.MakeDirectory(JoinPath(Path("a"), "b")));  // one level at a time
  EXPECT_TRUE(files.MakeDirectory(Path("a")));
  EXPECT_FALSE(files.MakeDirectory(Path("a")));
  EXPECT_TRUE(files.IsDirectory(Path("a")));
  files.WriteFileAtomic(Path("f"), "x");
  EXPECT_FALSE(files.IsDirectory(Path("f")));
  files.RemoveFile(Path("f"));
  EXPECT_FALSE(files.Exists(Path("f")));
  EXPECT_EQ(ErrorOf([&] { files.RemoveFile(Path("a")); }), errors::kFileNotFound);  // a folder
}

TEST_F(NativeFileSystemTest, ListFilesGivesFileNamesInNameOrder) {
  NativeFileSystem files;
  for (const char* name : {"b.xml", "C.xml", "a.xml", "{2}.xml"}) files.WriteFileAtomic(Path(name), "x");
  files.MakeDirectory(Path("sub"));
  files.WriteFileAtomic(JoinPath(Path("sub"), "deep.xml"), "x");
  // Capital C falls between b and the brace because case is ignored; plain byte order would put it
  // first. The subfolder and the file inside it do not appear.
  EXPECT_EQ(files.ListFiles(root_), (std::vector<std::string>{"a.xml", "b.xml", "C.xml", "{2}.xml"}));
}

TEST_F(NativeFileSystemTest, StampsFollowTheContent) {
  NativeFileSystem files;
  const std::string path = Path("f.cs");
  files.WriteFileAtomic(path, "12345");
  auto first = files.GetStamp(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size, 5u);
  EXPECT_EQ(files.GetStamp(path), first);
  files.WriteFileAtomic(path, "123");
  // The size went from 5 to 3, so the stamps differ even if both writes fall within one tick of
  // the file clock.
  EXPECT_NE(files.GetStamp(path), first);
}

using NativeSettingsStoreTest = TempFolderTest;

TEST_F(NativeSettingsStoreTest, ValuesRoundTripThroughTheFile) {
  const std::string file = JoinPath(Path("config"), "settings.ini");  // folder made on first save
  NativeSettingsStore store(file);
  // The file does not exist yet, and reading from it gives the default instead of an error.
  EXPECT_EQ(store.GetSetting("App", "Options", "Missing", "default"), "default");

  struct Row {
    std::string key, value;
  };
  // Several rows aim at one rule of the file format each. In the path, unescaped backslashes
  // before the n of new and nightly would come back as line breaks.
  const std::vector<Row> rows = {
      {"SynchType", "2"},
      {"Equation", "a=b=c"},
      {"Path", "C:\\new\\nightly\\x.sln"},
      {"Lines", "one\ntwo\r\nthree"},
      {"Empty", ""},
      {"Key=With=Signs", "v"},
      {"[Bracketed]", "[v]"},
      {"Unicode", "\xE2\x82\xAC caf\xC3\xA9"},
  };
  for (const auto& row : rows) store.SaveSetting("App", "Options", row.key, row.value);
  // The same key under another section, and under another application, must not disturb the value
  // saved first.
  store.SaveSetting("App", "Other", "SynchType", "other section");
  store.SaveSetting("Other App", "Options", "SynchType", "other app");

  NativeSettingsStore reread(file);  // what a later run sees
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(reread.GetSetting("App", "Options", row.key, "default"), row.value);
  }
  EXPECT_EQ(reread.GetSetting("App", "Other", "SynchType", ""), "other section");
  EXPECT_EQ(reread.GetSetting("Other App", "Options", "SynchType", ""), "other app");
  // Part of a stored name must find nothing, which shows that the closing bracket is kept as part
  // of the key.
  EXPECT_EQ(reread.GetSetting("App", "Options", "[Bracketed", "default"), "default");
}

TEST_F(NativeSettingsStoreTest, NamesMatchWithoutRegardToCase) {
  NativeSettingsStore store(Path("settings.ini"));
  store.SaveSetting("Vantor Dudo for VSNet", "Options", "IgnoreLocked", "1");
  EXPECT_EQ(store.GetSetting("VANTOR DUDO FOR VSNET", "options", "ignorelocked", ""), "1");
  store.SaveSetting("vantor dudo for vsnet", "OPTIONS", "IGNORELOCKED", "0");
  EXPECT_EQ(store.GetSetting("Vantor Dudo for VSNet", "Options", "IgnoreLocked", ""), "0");
  // Read without the store, as GetSetting ignores case and could not tell which spelling the file
  // holds.
  std::ifstream in(Path("settings.ini"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("IGNORELOCKED"), std::string::npos) << text;  // one entry, first spelling kept
}

TEST(Windows1252Test, ConvertsAndReportsLoss) {
  Windows1252 ansi;
  struct Row {
    const char* label;
    std::string utf8;
    std::string bytes;
    bool lossless;
  };
  const std::vector<Row> rows = {
      {"ASCII", "Class1.cs", "Class1.cs", true},
      {"euro", "\xE2\x82\xAC", "\x80", true},
      {"e acute", "caf\xC3\xA9", "caf\xE9", true},
      {"curly quotes", "\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94", true},
      {"undefined byte's control", "\xC2\x81", "\x81", true},
      {"Greek omega", "\xCE\xA9", "?", false},
      {"CJK", "a\xE6\x97\xA5z", "a?z", false},
      {"emoji", "\xF0\x9F\x98\x80", "?", false},
      {"broken UTF-8", "a\xFF", "a?", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Starts as the opposite of the expected value, so a conversion that left the flag alone would
    // fail.
    bool lossless = !row.lossless;
    EXPECT_EQ(ansi.ToAnsi(row.utf8, &lossless), row.bytes);
    EXPECT_EQ(lossless, row.lossless);
    // A lossy row cannot be turned back, since its character has become a question mark.
    if (row.lossless) {
      EXPECT_EQ(ansi.FromAnsi(row.bytes), row.utf8);
    }
  }
  // Called through the base class because Windows1252's own declaration asks for both arguments.
  const AnsiCodePage& codePage = ansi;
  EXPECT_EQ(codePage.ToAnsi("\xC3\xA9"), "\xE9");  // the flag is optional
}

TEST(Windows1252Test, EveryByteRoundTrips) {
  Windows1252 ansi;
  std::string all;
  // Values 1 to 255 take in the bytes the code page leaves undefined, which survive only because
  // both directions map them to the control of the same number.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  bool lossless = false;
  EXPECT_EQ(ansi.ToAnsi(ansi.FromAnsi(all), &lossless), all);
  EXPECT_TRUE(lossless);
}

TEST(VirtualClockTest, SleepAdvancesAtOnceAndLetsTheTestAct) {
  VirtualClock clock;
  std::vector<int64_t> seen;
  // The callback runs on Sleep but not on Advance: time goes to 100, to 150 unseen, and then to
  // 250, so two values are recorded.
  clock.onSleep = [&](int64_t now) { seen.push_back(now); };
  clock.Sleep(100);
  clock.Advance(50);
  clock.Sleep(100);
  EXPECT_EQ(clock.NowMs(), 250);
  EXPECT_EQ(clock.SleepCalls(), 2);
  EXPECT_EQ(seen, (std::vector<int64_t>{100, 250}));
}

TEST(RunningObjectTableTest, RegisterEnumerateRevoke) {
  InProcessRunningObjectTable rot;
  // Any object will do here; the test needs only two different pointers to tell the registrations
  // apart.
  auto a = std::make_shared<automation::Collection>();
  auto b = std::make_shared<automation::Collection>();
  uint32_t ca = rot.Register("!VisualStudio.DTE.8.0:100", a);
  uint32_t cb = rot.Register("!VisualStudio.DTE.9.0:200", b);
  EXPECT_NE(ca, 0u);
  EXPECT_NE(ca, cb);
  auto entries = rot.Enumerate();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].displayName, "!VisualStudio.DTE.8.0:100");
  EXPECT_EQ(rot.FetchObject(entries[0]), a);
  EXPECT_EQ(rot.FetchObject(entries[1]), b);

  rot.Revoke(ca);
  rot.Revoke(ca);      // twice: nothing more happens
  rot.Revoke(12345);   // unknown cookie
  // An entry listed before it was revoked no longer gives its object.
  EXPECT_EQ(rot.FetchObject(entries[0]), nullptr);
  // The name is registered, but an entry without a handle gives nothing: objects are found by
  // cookie, not by name.
  EXPECT_EQ(rot.FetchObject(RunningObjectTable::Entry{"!VisualStudio.DTE.9.0:200", nullptr}), nullptr);
  entries = rot.Enumerate();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].displayName, "!VisualStudio.DTE.9.0:200");
  EXPECT_EQ(rot.FetchObject(entries[0]), b);
}

TEST(FactoryRegistryTest, CreatesByIdentifierIgnoringCaseOrRaises429) {
  FactoryRegistry factory;
  // Kept outside the creator so that Create can be checked to return this very object.
  auto made = std::make_shared<automation::Collection>();
  factory.Register("VisualStudio.DTE.8.0", [&] { return made; });
  factory.Register("{27A85639-4EB9-4E09-8BAD-60E5863F337F}", [] { return std::make_shared<automation::Collection>(); });
  factory.Register("Broken.Class", [] { return automation::ObjectPtr(); });

  EXPECT_EQ(factory.Create("visualstudio.dte.8.0"), made);
  EXPECT_NE(factory.Create("{27a85639-4eb9-4e09-8bad-60e5863f337f}"), nullptr);
  // These fail in different ways: three identifiers have no creator, the last of them differing
  // from a registered one in a single digit, and Broken.Class has one that returns null. The
  // caller sees the same error for all.
  for (const char* id : {"VisualStudio.DTE.9.0", "", "Broken.Class", "{27A85639-4EB9-4E09-8BAD-60E5863F337E}"}) {
    SCOPED_TRACE(id);
    try {
      factory.Create(id);
      FAIL() << "created";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), errors::kCannotCreateObject);
      EXPECT_EQ(e.Description(), "ActiveX component can't create object");
    }
  }
  // Removal ignores case as well, so this takes away the creator registered in mixed case.
  factory.Unregister("VISUALSTUDIO.DTE.8.0");
  EXPECT_EQ(ErrorOf([&] { factory.Create("VisualStudio.DTE.8.0"); }), errors::kCannotCreateObject);
  // The list keeps the spelling passed to Create, not the one used at registration.
  EXPECT_EQ(factory.Created().front(), "visualstudio.dte.8.0");
}

TEST(NativeWindowsTest, ShowWindowRestoresAMinimisedWindow) {
  NativeWindows windows;
  int64_t hwnd = windows.NewWindow({/*visible=*/true, /*minimized=*/true});
  EXPECT_NE(hwnd, 0);
  EXPECT_TRUE(windows.IsIconic(hwnd));
  EXPECT_TRUE(windows.ShowWindow(hwnd, 5));  // shown as it is: still minimised
  EXPECT_TRUE(windows.IsIconic(hwnd));
  // True here reports that the window was visible before the call; the next line checks the
  // restoring itself.
  EXPECT_TRUE(windows.ShowWindow(hwnd, 9));  // restore; it was visible
  EXPECT_FALSE(windows.IsIconic(hwnd));
  EXPECT_TRUE(windows.Find(hwnd)->visible);
  windows.ShowWindow(hwnd, 6);
  EXPECT_TRUE(windows.IsIconic(hwnd));

  int64_t hidden = windows.NewWindow();
  EXPECT_FALSE(windows.ShowWindow(hidden, 9));  // it was not visible
  EXPECT_TRUE(windows.Find(hidden)->visible);
  EXPECT_TRUE(windows.SetForegroundWindow(hidden));
  EXPECT_EQ(windows.Foreground(), hidden);
  // Closing the foreground window also clears the foreground, so Foreground does not return a
  // handle that no longer exists.
  windows.CloseWindow(hidden);
  EXPECT_EQ(windows.Foreground(), 0);
  // Every call on a closed handle answers false instead of failing.
  EXPECT_FALSE(windows.SetForegroundWindow(hidden));
  EXPECT_FALSE(windows.ShowWindow(hidden, 9));
  EXPECT_FALSE(windows.IsIconic(hidden));
}

using NativePlatformTest = TempFolderTest;

TEST_F(NativePlatformTest, ForTestsKeepsEverythingBelowTheRoot) {
  NativePlatform os(NativeOptions::ForTests(root_));
  Platform& p = os.Get();
  std::string appData;
  EXPECT_EQ(p.shellFolders.GetAppDataFolder(appData), folder_result::kOk);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // path begins with the root.
  EXPECT_EQ(appData.rfind(root_, 0), 0u);
  EXPECT_TRUE(p.files.IsDirectory(appData));
  // Set on the member and seen through the Platform, which shows that both reach the same service.
  os.shellFolders.ForceResult(folder_result::kInvalidArg);
  EXPECT_EQ(p.shellFolders.GetAppDataFolder(appData), folder_result::kInvalidArg);

  EXPECT_EQ(os.settings.File().rfind(root_, 0), 0u);
  EXPECT_EQ(&p.clock, &os.virtualClock);
  // Returns at once, as the virtual clock only adds the 1000 ms to its own time.
  p.clock.Sleep(1000);
  EXPECT_EQ(os.virtualClock.NowMs(), 1000);
  EXPECT_EQ(p.moduleFolder.rfind(root_, 0), 0u);
}

}  // namespace
}  // namespace platform::native
