/*
 * Checks project discovery against simulated Visual Studio instances and real files under the
 * fixture's root folder. StartWith writes a solution with a project Core and opens it in an
 * instance, WriteRecord places a sync record, and the tests then call OpenVSProject and related
 * functions. They compare the DTE object the reader is bound to, the messages shown and the state
 * of the windows. An expected message needs its answer queued beforehand. Tests that count newly
 * started instances create a VisualStudioFactory first and read its Started list.
 */
#include "vslink/Discovery.h"

#include "codemodel/CVSModel.h"
#include "standins/visualstudio/VisualStudio.h"
#include "vslink/Resolution.h"
#include "vslink/SyncRecord.h"
#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
namespace svs = standins::vs;
using automation::ObjectPtr;
using automation::Variant;
using testing::kPackageA;
using testing::kProjectX;

class DiscoveryTest : public testing::VsLinkFixture {
 protected:
  // An instance with a solution at `solutionPath` holding project Core of
  // GUID `guid`, written to disk.
  svs::VisualStudio StartWith(const std::string& solutionPath, const std::string& guid,
                              svs::StartOptions options = svs::StartOptions::UserStarted()) {
    svs::VisualStudio instance = svs::VisualStudio::Start(native, "8.0", options);
    std::string folder = platform::ParentFolder(solutionPath);
    fs::create_directories(folder + "/Core");
    svs::Solution& solution = instance.AddSolution(solutionPath);
    solution.AddProject("Core", svs::kind::kCSharpProject, guid, folder + "/Core").AddFile("A.cs").AddClass("A");
    // The files have to be on disk because GetProjectGuid reads the GUID from the project file and
    // does not ask the project object for it.
    solution.WriteToDisk();
    return instance;
  }
  void WriteRecord(const std::string& solutionPath, const std::string& projectGuid) {
    WriteFile(RecordPath(kPackageA), "<CorvaneSync><CodeModel/><SolutionPath>" + solutionPath +
                                         "</SolutionPath><ProjectName>Core</ProjectName><VSProjectGuid>" +
                                         projectGuid + "</VSProjectGuid><Options/></CorvaneSync>");
    // SetLastSyncDoc is given nothing but vs, so the package is made current before the call.
    vs.CurrentPackageGuid = kPackageA;
    ASSERT_TRUE(SetLastSyncDoc(vs));
  }
  // Gives every solution a folder of its own: "Shop" becomes Shop/Shop.sln under the root. Two
  // solutions can then both hold a project Core without sharing its file.
  std::string Sln(const std::string& name) { return Root() + "/" + name + "/" + name + ".sln"; }
};

TEST_F(DiscoveryTest, SolutionProjectsThroughNestedFoldersSkippingUnloaded) {
  svs::VisualStudio instance = svs::VisualStudio::Start(native, "9.0", svs::StartOptions::UserStarted());
  svs::Solution& solution = instance.AddSolution(Root() + "/All.sln");
  solution.AddProject("First", svs::kind::kCSharpProject, "{1}", Root() + "/First");
  svs::Project& outer = solution.AddSolutionFolder("Outer");
  svs::Project& inner = outer.AddSolutionFolder("Inner");
  inner.AddProject("Deep", svs::kind::kVBProject, "{2}", Root() + "/Deep");
  // An unloaded project in the innermost folder; it must be missing from the result without ending
  // the walk through its neighbours.
  inner.AddProject("Broken", svs::kind::kCSharpProject, "{3}", Root() + "/Broken").SetUnloaded();
  outer.AddProject("Middle", svs::kind::kCppProject, "{4}", Root() + "/Middle");
  solution.AddProject("Last", svs::kind::kCSharpProject, "{5}", Root() + "/Last");

  std::vector<std::string> names;
  auto projects = GetSolutionProjects(instance.Dte()->GetObjectRef("Solution"));
  for (const Variant& p : projects->Items())
    names.push_back(p.ToObject()->Get("Name").ToString());
  // Folders are expanded where they stand: First, then Outer with Inner's Deep and its own Middle,
  // then Last. Neither folder appears as a project itself.
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Deep", "Middle", "Last"}));
}

// A project object over a file, for GetProjectGuid.
class FileProject : public automation::Dispatchable<FileProject> {
 public:
  FileProject(std::string path, std::string kind) : path_(std::move(path)), kind_(std::move(kind)) {}
  // Offers just the three properties GetProjectGuid reads. Name is fixed, so an answer of "Core"
  // in the tests below means that no GUID was found in the file.
  static const automation::MemberTable<FileProject>& Members() {
    static const auto table = automation::MemberTable<FileProject>()
                                  .Get("FullName", [](FileProject& p, automation::Args&) { return Variant(p.path_); })
                                  .Get("Kind", [](FileProject& p, automation::Args&) { return Variant(p.kind_); })
                                  .Get("Name", [](FileProject&, automation::Args&) { return Variant("Core"); });
    return table;
  }

 private:
  std::string path_, kind_;
};

TEST_F(DiscoveryTest, ProjectGuidFromTheProjectFile) {
  const std::string cs = svs::kind::kCSharpProject;
  const std::string cpp = svs::kind::kCppProject;
  // The expected GUIDs keep the file's own spelling, as in {aBc-1}; ignoring case is left to the
  // code that compares them.
  struct Row {
    const char* name;
    std::string kind;
    std::string file;
    std::string expected;
  } rows[] = {
      {"2005 element",
       cs,
       "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"><PropertyGroup>"
       "<ProjectGuid>{aBc-1}</ProjectGuid></PropertyGroup></Project>",
       "{aBc-1}"},
      {"2003 attribute", cs, "<VisualStudioProject><CSHARP ProjectGuid=\"{ABC-2}\"/></VisualStudioProject>", "{ABC-2}"},
      {"attribute before element", cs, "<P><ProjectGuid>{el}</ProjectGuid><X ProjectGuid=\"{at}\"/></P>", "{at}"},
      {"c++ attribute", cpp, "<VisualStudioProject ProjectType=\"Visual C++\" ProjectGUID=\"{C-3}\"/>", "{C-3}"},
      {"c++ ignores the other spelling", cpp, "<P><ProjectGuid>{x}</ProjectGuid></P>", "Core"},
      {"c# ignores the c++ spelling", cs, "<VisualStudioProject ProjectGUID=\"{y}\"/>", "Core"},
      {"no guid", cs, "<Project><PropertyGroup/></Project>", "Core"},
      {"not xml", cs, "Microsoft Visual Studio Project File \x01\x02", "Core"},
      {"empty file", cs, "", "Core"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a file of its own, so a cached answer from an earlier row cannot stand in for
    // reading this one.
    std::string path = Root() + "/" + row.name + ".proj";
    WriteFile(path, row.file);
    EXPECT_EQ(GetProjectGuid(vs, std::make_shared<FileProject>(path, row.kind)), row.expected);
  }
  // A missing file has no stamp, so the search ends before the cache or the XML is looked at.
  EXPECT_EQ(GetProjectGuid(vs, std::make_shared<FileProject>(Root() + "/missing.csproj", cs)), "Core");
}

TEST_F(DiscoveryTest, ProjectGuidIsKeptWhileTheFileIsUnchanged) {
  std::string path = Root() + "/Core.csproj";
  auto project = std::make_shared<FileProject>(path, svs::kind::kCSharpProject);
  // The GUIDs written first are all equally long, which keeps the file size the same from one
  // write to the next.
  auto write = [&](const std::string& guid) {
    WriteFile(path, "<Project><PropertyGroup><ProjectGuid>" + guid + "</ProjectGuid></PropertyGroup></Project>");
  };
  write("{11111111-0000-0000-0000-000000000001}");
  EXPECT_EQ(GetProjectGuid(vs, project), "{11111111-0000-0000-0000-000000000001}");

  // An unchanged file is answered from the cache: the answer planted there
  // comes back.
  ASSERT_EQ(vs.ProjectGuids->Size(), 1u);
  const auto stamp = vs.os.files.GetStamp(path);
  ASSERT_TRUE(stamp);
  // The key has to match the one ReadProjectFileGuid builds: attribute, bar, path. The planted
  // value differs from what the file says, so it can come back from nowhere but the cache.
  vs.ProjectGuids->Store("ProjectGuid|" + path, {*stamp, std::string("{cached}")});
  EXPECT_EQ(GetProjectGuid(vs, project), "{cached}");

  // Rewritten in place with the same size and its time set back: read again.
  auto time = fs::last_write_time(path);
  write("{22222222-0000-0000-0000-000000000002}");
  // Size and modification time now equal the cached ones, so the stamp has to differ by something
  // else it holds.
  fs::last_write_time(path, time);
  EXPECT_EQ(GetProjectGuid(vs, project), "{22222222-0000-0000-0000-000000000002}");

  // Saved by replacing the file with one of the same size and time: read again.
  time = fs::last_write_time(path);
  const std::string saved = path + ".tmp";
  WriteFile(saved, "<Project><PropertyGroup><ProjectGuid>{33333333-0000-0000-0000-000000000003}</ProjectGuid>"
                   "</PropertyGroup></Project>");
  // The time is set before the rename, so the new file arrives with the old size and time and
  // differs in its identity.
  fs::last_write_time(saved, time);
  fs::rename(saved, path);
  EXPECT_EQ(GetProjectGuid(vs, project), "{33333333-0000-0000-0000-000000000003}");

  write("{3}");  // another size
  EXPECT_EQ(GetProjectGuid(vs, project), "{3}");

  fs::remove(path);
  // The cache still holds an entry for this path, but the missing stamp is noticed before the
  // lookup, so the old GUID does not come back.
  EXPECT_EQ(GetProjectGuid(vs, project), "Core");
}

TEST_F(DiscoveryTest, RecordedSolutionWinsWhicheverInstanceIsListedFirst) {
  // Both instances hold a project with the same GUID, so the solution path alone decides. Running
  // both orders shows that the search neither stops at the first match nor lets a later, weaker
  // one replace the exact one.
  for (bool recordedFirst : {true, false}) {
    SCOPED_TRACE(recordedFirst ? "recorded first" : "recorded second");
    svs::VisualStudio first = StartWith(Sln(recordedFirst ? "Rec" : "Other"), kProjectX);
    svs::VisualStudio second = StartWith(Sln(recordedFirst ? "Other" : "Rec"), kProjectX);
    svs::VisualStudio& recorded = recordedFirst ? first : second;

    std::string lower = automation::ToLowerAscii(kProjectX);
    // The lower-case GUID and upper-case path differ in case from what the instance reports, so
    // both comparisons must ignore it.
    auto reader = OpenVSProject(vs, lower, automation::ToUpperAscii(Sln("Rec")), false);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(automation::Is(reader->DTE, recorded.Dte()));
    EXPECT_TRUE(shell.Messages().empty());
    // Both are closed so that the next pass finds no instances but its own two.
    first.Close();
    second.Close();
  }
}

TEST_F(DiscoveryTest, RecordedSolutionMatchesWhateverTheCaseOfItsLetters) {
  // "Café" recorded as "CAFÉ": the same solution on Windows, so no other
  // solution is offered.
  svs::VisualStudio instance = StartWith(Sln("Caf\xC3\xA9"), kProjectX);
  // The two spellings differ in the bytes C3 A9 and C3 89, so folding ASCII letters alone would
  // not match them, and the instance would count as another solution.
  auto reader = OpenVSProject(vs, kProjectX, Root() + "/CAF\xC3\x89/CAF\xC3\x89.SLN", false);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(automation::Is(reader->DTE, instance.Dte()));
  EXPECT_TRUE(shell.Messages().empty());
  instance.Close();
}

TEST_F(DiscoveryTest, ProjectInAnotherSolutionIsOfferedAndYesRewritesTheRecord) {
  svs::VisualStudio other = StartWith(Sln("Other"), kProjectX);
  // Gone is never written to disk, so opening it fails and the project in Other remains as the
  // alternative to offer.
  WriteRecord(Sln("Gone"), kProjectX);

  // The expected text is Other's path here and Gone's path in the second round, so together they
  // check that the question names both solutions.
  shell.AnswerNext(ui::mb::kIdNo, Sln("Other"));
  EXPECT_EQ(OpenVSProject(vs, kProjectX, Sln("Gone"), false), nullptr);
  // After a no, the record must still name the old solution.
  EXPECT_NE(ReadFile(RecordPath(kPackageA)).find(Sln("Gone")), std::string::npos);

  shell.AnswerNext(ui::mb::kIdYes, Sln("Gone"));
  auto reader = OpenVSProject(vs, kProjectX, Sln("Gone"), false);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(automation::Is(reader->DTE, other.Dte()));
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_EQ(shell.Messages()[1].flags, ui::mb::kYesNo | ui::mb::kExclamation);
  auto saved = LoadRecord(vs, RecordPath(kPackageA));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(GetSolutionPath(saved), Sln("Other"));
  // Accepting the alternative changes the path in the record and must keep the project GUID.
  EXPECT_EQ(RecordProjectGuid(saved.get()), kProjectX);
}

TEST_F(DiscoveryTest, InstancesNotUnderUserControlAreNotSearched) {
  svs::VisualStudio visible = StartWith(Sln("Shop"), kProjectX);
  visible.SetUserControl(false);
  // The instance does hold the project, but it is passed over because it is not under user
  // control. With no solution path there is nothing to open either, so the result is null without
  // a message.
  EXPECT_EQ(OpenVSProject(vs, kProjectX, "", true), nullptr);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(DiscoveryTest, UnopenableSolutionShowsTheLoadProblem) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"missing", ""},
      {"version 11", "\xEF\xBB\xBF\r\nMicrosoft Visual Studio Solution File, Format Version 11.00\r\n"},
      {"garbage", std::string("\x00\x01\x02", 3)},
  };
  // Present so that a start would be recorded. The empty Started list below shows that all three
  // files are turned down by the version check, before an instance is created.
  svs::VisualStudioFactory factory(native);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string path = Root() + "/" + row.name + ".sln";
    // The row without bytes stands for a file that does not exist, so nothing is written for it.
    if (!row.bytes.empty()) WriteFile(path, row.bytes);
    shell.AnswerNext(ui::mb::kIdOk, path);
    EXPECT_EQ(OpenVSProject(vs, kProjectX, path, true), nullptr);
  }
  EXPECT_TRUE(factory.Started().empty());
  EXPECT_EQ(shell.Messages().size(), 3u);
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kExclamation);
}

TEST_F(DiscoveryTest, NothingRunningAndNoSolutionGivesNoneSilently) {
  EXPECT_EQ(OpenVSProject(vs, kProjectX, "", true), nullptr);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(DiscoveryTest, InstanceClosingDuringTheSearchGivesNoneSilently) {
  // Each pass lets the instance fail one call later, so the loss strikes at different points of
  // the search.
  for (int64_t call = 1; call <= 8; ++call) {
    SCOPED_TRACE(call);
    svs::VisualStudio instance = StartWith(Sln("Shop"), kProjectX);
    // CollectProject passes this error on instead of taking the project for an unloaded one, so
    // the search ends there and returns null.
    instance.Faults().FailFrom(call, automation::errors::kServerUnavailable);
    EXPECT_EQ(OpenVSProject(vs, kProjectX, Sln("Shop"), false), nullptr);
    EXPECT_TRUE(shell.Messages().empty());
    instance.Close();
  }
}

TEST_F(DiscoveryTest, StartedInstanceIsShownOnlyWhenBroughtToFront) {
  {
    // Serves to put the solution and project files on disk and is closed again, so no instance is
    // running when the loop starts.
    svs::VisualStudio writer = StartWith(Sln("Shop"), kProjectX, svs::StartOptions::Hidden());
    writer.Close();
  }
  svs::VisualStudioFactory factory(native);
  // The order matters. The instance started in the first pass stays hidden and out of user
  // control, so the second pass skips it and starts another, which is then brought to the front.
  for (bool front : {false, true}) {
    SCOPED_TRACE(front);
    auto reader = OpenVSProject(vs, kProjectX, Sln("Shop"), front);
    ASSERT_NE(reader, nullptr);
    const svs::VisualStudio& started = factory.Started().back();
    EXPECT_TRUE(automation::Is(reader->DTE, started.Dte()));
    EXPECT_EQ(started.UserControl(), front);
    auto* window = native.windows.Find(started.MainWindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->visible, front);
    EXPECT_EQ(native.windows.Foreground() == started.MainWindowHandle(), front);
  }
  // The instance now under user control is found without starting another.
  auto again = OpenVSProject(vs, kProjectX, Sln("Shop"), true);
  ASSERT_NE(again, nullptr);
  // Two starts came from the loop; the third call finds the second instance running and adds none.
  EXPECT_EQ(factory.Started().size(), 2u);
}

TEST_F(DiscoveryTest, EmptyGuidOpensTheSolutionAnewWithItsFirstProject) {
  svs::VisualStudio running = StartWith(Sln("Shop"), kProjectX);
  svs::VisualStudioFactory factory(native);
  // The running instance has this very solution open, but an empty GUID skips the search among
  // instances, so a new one is started.
  auto reader = OpenVSProject(vs, "", Sln("Shop"), true);
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(factory.Started().size(), 1u);
  EXPECT_TRUE(automation::Is(reader->DTE, factory.Started()[0].Dte()));
  EXPECT_EQ(reader->Project->Get("Name").ToString(), "Core");
}

TEST_F(DiscoveryTest, BringToForegroundRestoresAMinimisedWindow) {
  svs::VisualStudio instance = StartWith(Sln("Shop"), kProjectX);
  // User control is taken away first so that the check below shows BringVSToForeground handing it
  // back.
  instance.SetUserControl(false);
  native.windows.Find(instance.MainWindowHandle())->minimized = true;
  BringVSToForeground(vs, instance.Dte());
  EXPECT_FALSE(native.windows.Find(instance.MainWindowHandle())->minimized);
  EXPECT_EQ(native.windows.Foreground(), instance.MainWindowHandle());
  EXPECT_TRUE(instance.UserControl());

  instance.Close();
  // The closed instance makes the call fail, and here the error is shown under the function's
  // name, unlike the silent losses in OpenVSProject.
  shell.AnswerNext(ui::mb::kIdOk, "BringVSToForeground");
  BringVSToForeground(vs, instance.Dte());
}

TEST_F(DiscoveryTest, CreateSyncFileWritesTheWholeRecord) {
  svs::VisualStudio instance = StartWith(Sln("Shop"), kProjectX);
  // An older record with foreign content: the new one must replace it whole and not be merged into
  // it.
  WriteFile(RecordPath(kPackageA), "<CorvaneSync><Stale/></CorvaneSync>");
  // The GUID is passed in lower case and appears that way in the file, so the record keeps the
  // caller's spelling and not the project's.
  auto record = CreateSyncFile(vs, kPackageA, automation::ToLowerAscii(kProjectX));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ReadFile(RecordPath(kPackageA)),
            "<CorvaneSync><CodeModel/><SolutionPath>" + Sln("Shop") +
                "</SolutionPath><ProjectName>Core</ProjectName><VSProjectGuid>" + automation::ToLowerAscii(kProjectX) +
                "</VSProjectGuid><Options><Language>C#</Language></Options></CorvaneSync>");

  // A GUID that no project has gives null without a message and leaves the record written above in
  // place.
  EXPECT_EQ(CreateSyncFile(vs, testing::kPackageA, "{99999999-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_TRUE(shell.Messages().empty());
  EXPECT_NE(ReadFile(RecordPath(kPackageA)).find("<ProjectName>Core"), std::string::npos);

  // A found project with an identifier that names no record file.
  for (std::string guid : {"../../x", "..\\..\\x", "{A}"}) {
    SCOPED_TRACE(guid);
    shell.ClearMessages();
    shell.AnswerNext(ui::mb::kIdOk, "Invalid package identifier");
    // The project itself is found, so the identifier is the reason for the refusal. It becomes
    // part of a file name, and these values would lead out of the data folder or do not have the
    // form of a package identifier.
    EXPECT_EQ(CreateSyncFile(vs, guid, kProjectX), nullptr);
    ASSERT_EQ(shell.Messages().size(), 1u);
  }
  // The refused identifiers must leave no file behind, so the one valid record is all the folder
  // holds.
  EXPECT_EQ(DataFiles(), std::vector<std::string>{std::string(kPackageA) + ".xml"});
}

TEST_F(DiscoveryTest, CreateSyncFileWithoutAProjectLeavesTheDataFolderAlone) {
  // A data folder that cannot be made would show its failure; without a
  // project there is no record to place, so nothing is shown.
  std::string folder = DataFolder();
  // Drops the trailing separator so that the same path can name a plain file, which then blocks
  // the creation of the folder.
  folder.pop_back();
  fs::remove_all(folder);
  WriteFile(folder, "not a folder");
  EXPECT_EQ(CreateSyncFile(vs, kPackageA, kProjectX), nullptr);
  EXPECT_TRUE(shell.Messages().empty());
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST_F(DiscoveryTest, ResolutionBindsTheRecordedProject) {
  svs::VisualStudio instance = StartWith(Sln("Shop"), kProjectX);
  WriteRecord(Sln("Shop"), kProjectX);
  // WriteRecord made the package current; clearing it shows that ResolvePackageProject sets it by
  // itself.
  vs.CurrentPackageGuid.clear();
  ASSERT_TRUE(ResolvePackageProject(vs, kPackageA, true));
  EXPECT_EQ(vs.CurrentPackageGuid, kPackageA);
  EXPECT_EQ(vs.CurrentProjectGuid, kProjectX);
  ASSERT_NE(vs.CurrentProject, nullptr);
  EXPECT_TRUE(automation::Is(vs.CurrentProject->DTE, instance.Dte()));
  EXPECT_EQ(native.windows.Foreground(), instance.MainWindowHandle());

  instance.Close();
  shell.AnswerNext(ui::mb::kIdOk, "There was a problem loading solution");
  // With the instance closed and no factory to start another, the solution cannot be opened. The
  // result is still true, so callers have to check CurrentProject, which must be null now and not
  // the reader from before.
  EXPECT_TRUE(ResolvePackageProject(vs, kPackageA, true));
  EXPECT_EQ(vs.CurrentProject, nullptr);
}

}  // namespace
}  // namespace halyard
