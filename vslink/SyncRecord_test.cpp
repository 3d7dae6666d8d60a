/*
 * Checks the connection records on disk: which package GUIDs may name one, how records load, how
 * the solution path is rewritten and how the folder listing turns into package GUIDs. Most tests
 * write a record file, set vs.CurrentPackageGuid and call SetLastSyncDoc, then look at the shared
 * vs fields, the shell's messages and the data folder. Quiet failures are told from reported ones
 * by whether a message was expected.
 */
#include "vslink/SyncRecord.h"

#include <set>

#include "standins/host/HostRepository.h"
#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

using automation::Variant;
using testing::kPackageA;
using testing::kProjectX;

class SyncRecordTest : public testing::VsLinkFixture {};

TEST(PackageGuidForm, AcceptsOnlyBracedGuids) {
  // The row with its first hyphen moved to the end still has 38 characters and fails at index 9,
  // where a 4 stands. The G sits at index 36, the last position the loop checks. The trailing
  // slash makes 39 characters, so the length alone rejects it.
  struct Row {
    const char* input;
    bool expected;
  } rows[] = {
      {"{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}", true},
      {"{0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}", true},
      {"{0a1B2c3D-4E5f-4061-8273-94A5b6C7d8E9}", true},
      {"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9", false},
      {"{0A1B2C3D4E5F-4061-8273-94A5B6C7D8E9-}", false},
      {"{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8EG}", false},
      {"{..\\..\\..\\..\\..\\..\\..\\..\\..\\x..}", false},
      {"{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}/", false},
      {"..\\..\\x", false},
      {"{A}", false},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(IsPackageGuid(row.input), row.expected);
  }
}

TEST_F(SyncRecordTest, InvalidPackageIdentifierIsReportedAndTouchesNoFile) {
  // If one of the relative identifiers led to this record, CurrentProjectGuid would become {P} and
  // the check in the loop would fail.
  WriteFile(Root() + "/data/x.xml", "<CorvaneSync><VSProjectGuid>{P}</VSProjectGuid></CorvaneSync>");
  for (std::string guid : {"../../x", "..\\..\\x", "{A}"}) {
    SCOPED_TRACE(guid);
    vs.CurrentPackageGuid = guid;
    shell.AnswerNext(ui::mb::kIdOk, "Invalid package identifier");
    EXPECT_FALSE(SetLastSyncDoc(vs));
    EXPECT_TRUE(vs.CurrentProjectGuid.empty());

    // The path function raises by itself; it is SetLastSyncDoc that turns the error into a message
    // and false.
    EXPECT_THROW(GetSyncFilePath(vs), automation::Error);
  }
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_TRUE(std::filesystem::exists(Root() + "/data/x.xml"));
}

TEST_F(SyncRecordTest, LoadsRecordsOfEveryForm) {
  // The last row is well-formed XML and parses, but loading still fails because the project GUID
  // is required.
  struct Row {
    const char* name;
    std::string bytes;
    bool loads;
    std::string projectGuid;
  } rows[] = {
      {"raw", "<CorvaneSync><CodeModel/><SolutionPath>C:\\S.sln</SolutionPath><VSProjectGuid>{p1}</VSProjectGuid></CorvaneSync>",
       true, "{p1}"},
      {"declaration and indentation",
       "<?xml version=\"1.0\"?>\r\n<CorvaneSync>\r\n\t<CodeModel/>\r\n\t<SolutionPath>C:\\S.sln</SolutionPath>\r\n"
       "\t<VSProjectGuid>{p2}</VSProjectGuid>\r\n</CorvaneSync>\r\n",
       true, "{p2}"},
      {"utf-16 with declaration",
       testing::Utf16WithBom("<?xml version=\"1.0\" encoding=\"UTF-16\"?><CorvaneSync><SolutionPath>C:\\S.sln"
                             "</SolutionPath><VSProjectGuid>{p3}</VSProjectGuid></CorvaneSync>"),
       true, "{p3}"},
      {"not xml", "this is not a record", false, ""},
      {"empty file", "", false, ""},
      {"without VSProjectGuid", "<CorvaneSync><SolutionPath>C:\\S.sln</SolutionPath></CorvaneSync>", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    shell.ClearMessages();
    // Without this reset, the {p3} of the third row would still be there when the fourth row
    // expects an empty GUID.
    vs.CurrentProjectGuid.clear();
    vs.CurrentPackageGuid = kPackageA;
    WriteFile(RecordPath(kPackageA), row.bytes);
    if (!row.loads) shell.AnswerNext(ui::mb::kIdOk, "SetLastSyncDoc");
    EXPECT_EQ(SetLastSyncDoc(vs), row.loads);
    EXPECT_EQ(vs.CurrentProjectGuid, row.projectGuid);
    // Holds for failed loads too, because SetLastSyncDoc puts an empty document in place before it
    // reads the file.
    ASSERT_NE(vs.CurrentSyncDoc, nullptr);
    if (row.loads) {
      EXPECT_EQ(GetSolutionPath(vs.CurrentSyncDoc), "C:\\S.sln");
    }
  }
}

TEST_F(SyncRecordTest, MissingRecordIsReportedAsErrorInSetLastSyncDoc) {
  vs.CurrentPackageGuid = kPackageA;
  shell.AnswerNext(ui::mb::kIdOk, "Error in SetLastSyncDoc");
  EXPECT_FALSE(SetLastSyncDoc(vs));
  ASSERT_NE(vs.CurrentSyncDoc, nullptr);
  // Having no child shows that this is the empty document set at the start, so a failed load
  // leaves no earlier record behind.
  EXPECT_FALSE(vs.CurrentSyncDoc->first_child());
  EXPECT_TRUE(DataFiles().empty());
}

TEST_F(SyncRecordTest, ConnectedPackagesComeFromTheFolderListing) {
  // No records give an Empty variant, not an array of length zero, so callers test IsArray first.
  EXPECT_TRUE(GetConnectedPackages(vs).IsEmpty());

  // The listing cuts each name at the first .xml, so {A}.xml.bak counts as {A}. The search is
  // case-sensitive and passes over {B}.XML. File contents are not read, which is why empty files
  // will do.
  WriteFile(RecordPath("{A}") + ".bak", "");
  WriteFile(DataFolder() + "{B}.XML", "");
  WriteFile(RecordPath(kPackageA), "<CorvaneSync/>");
  WriteFile(DataFolder() + "notes.txt", "");
  Variant packages = GetConnectedPackages(vs);
  ASSERT_TRUE(packages.IsArray());
  EXPECT_EQ(packages.ToArray().lowerBound, 1);
  EXPECT_EQ(packages.ToArray().elementType, automation::VarType::String);
  std::vector<std::string> names = automation::NamesOf(packages);
  // Compared as a set because the order is that of the folder listing; the size check after it
  // rules out duplicates.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"{A}", kPackageA}));
  EXPECT_EQ(names.size(), 2u);
}

// A record write cut short leaves its temporary file in the data folder.
TEST_F(SyncRecordTest, ALeftoverTemporaryRecordIsNotAConnectedPackage) {
  // Notes the temporary name on its way to the real move, since the test has no other hold on it.
  struct RecordingFiles : platform::native::NativeFileSystem {
    std::string temp;
    std::error_code MoveIntoPlace(const std::string& from, const std::string& target) override {
      temp = from;
      return NativeFileSystem::MoveIntoPlace(from, target);
    }
  } files;
  files.WriteFileAtomic(RecordPath(kPackageA), "<CorvaneSync/>");
  ASSERT_FALSE(files.temp.empty());
  // The move has already used up the temporary file, so it is written again, with unfinished XML
  // as an interrupted write might leave.
  WriteFile(files.temp, "<CorvaneSync>");
  ASSERT_EQ(DataFiles().size(), 2u);
  // The listing goes by .xml in the name, so the temporary file's name must not contain it.
  EXPECT_EQ(automation::NamesOf(GetConnectedPackages(vs)), std::vector<std::string>{kPackageA});
}

TEST_F(SyncRecordTest, ProjectNameAndSolutionPathOfPartialRecords) {
  // The cast picks an overload: a bare nullptr would fit both the raw and the shared pointer
  // version.
  EXPECT_EQ(GetProjectName(static_cast<const pugi::xml_document*>(nullptr)), "Unknown");
  EXPECT_EQ(GetSolutionPath(static_cast<const pugi::xml_document*>(nullptr)), "");
  pugi::xml_document partial;
  ASSERT_TRUE(partial.load_string("<CorvaneSync><CodeModel/></CorvaneSync>"));
  // A record without the element gives an empty name; only a null record gives Unknown.
  EXPECT_EQ(GetProjectName(&partial), "");
  EXPECT_EQ(GetSolutionPath(&partial), "");
  pugi::xml_document full;
  ASSERT_TRUE(full.load_string("<CorvaneSync><SolutionPath>C:\\S.sln</SolutionPath><ProjectName>Shop</ProjectName></CorvaneSync>"));
  EXPECT_EQ(GetProjectName(&full), "Shop");
}

TEST_F(SyncRecordTest, SetSolutionPathRewritesTheRecordRawOrLeavesItAlone) {
  const std::string withoutPath = "<CorvaneSync>\n  <ProjectName>Shop</ProjectName>\n</CorvaneSync>";
  WriteFile(RecordPath(kPackageA), withoutPath);
  vs.CurrentPackageGuid = kPackageA;
  ASSERT_FALSE((shell.AnswerNext(ui::mb::kIdOk), SetLastSyncDoc(vs)));  // no VSProjectGuid, but the doc loads
  // The document has no SolutionPath element, so the call returns before saving and the file keeps
  // even its line breaks.
  SetSolutionPath(vs, kPackageA, "D:\\New\\Shop.sln");
  EXPECT_EQ(ReadFile(RecordPath(kPackageA)), withoutPath);

  // The old path goes whole, however the file spelled it.
  for (const char* oldPath : {"C:\\Old.sln", "C:\\Old<!-- moved? -->.sln", "C:\\<![CDATA[Old]]>.sln",
                              "<!-- x -->C:\\Old.sln", ""}) {
    SCOPED_TRACE(oldPath);
    WriteFile(RecordPath(kPackageA), std::string("<?xml version=\"1.0\"?>\n<CorvaneSync>\n  <CodeModel/>\n  <SolutionPath>") +
                                         oldPath + "</SolutionPath>\n  <VSProjectGuid>{P}</VSProjectGuid>\n</CorvaneSync>\n");
    ASSERT_TRUE(SetLastSyncDoc(vs));
    // The two escaped bytes are one letter in UTF-8. They must survive a save without an XML
    // declaration and the load after it.
    SetSolutionPath(vs, kPackageA, "D:\\New\\Sh\xC3\xB6p.sln");
    std::string saved = ReadFile(RecordPath(kPackageA));
    EXPECT_EQ(saved.rfind("<CorvaneSync>", 0), 0u) << saved;
    // Whitespace between elements is dropped on parsing and the save adds none, so the indented
    // input comes back as a single line.
    EXPECT_EQ(saved.find('\n'), std::string::npos) << saved;
    // A comment or CDATA section splits the old path into several nodes, and replacing just one
    // would leave part of it behind.
    EXPECT_EQ(saved.find("Old"), std::string::npos) << saved;
    ASSERT_TRUE(SetLastSyncDoc(vs));
    EXPECT_EQ(GetSolutionPath(vs.CurrentSyncDoc), "D:\\New\\Sh\xC3\xB6p.sln");
    EXPECT_EQ(vs.CurrentProjectGuid, "{P}");
    // The atomic write must leave no second file next to the record.
    EXPECT_EQ(DataFiles(), std::vector<std::string>{std::string(kPackageA) + ".xml"});
  }
}

// Neither call reports anything for a package identifier that cannot name
// a record, and neither touches a file.
TEST_F(SyncRecordTest, SolutionPathAndProjectGuidOfAnInvalidPackageIdentifierAreQuiet) {
  WriteFile(Root() + "/data/x.xml", "<CorvaneSync><SolutionPath>C:\\S.sln</SolutionPath>"
                                    "<VSProjectGuid>{P}</VSProjectGuid></CorvaneSync>");
  auto repo = standins::host::HostRepository::Create();
  auto model = repo->AddRootPackage("Model");
  for (std::string guid : {"../../x", "..\\..\\x", "{A}", "x", ""}) {
    SCOPED_TRACE(guid);
    vs.CurrentSyncDoc = std::make_shared<pugi::xml_document>();
    // The element is present, so the quiet return comes from the rejected identifier and not from
    // a missing SolutionPath.
    ASSERT_TRUE(vs.CurrentSyncDoc->load_string("<CorvaneSync><SolutionPath>C:\\S.sln</SolutionPath></CorvaneSync>"));
    SetSolutionPath(vs, guid, "D:\\New.sln");
    automation::ObjectPtr package = model->AddPackage("P", guid.empty() ? "{}" : guid);
    EXPECT_EQ(GetPackageProjectGuid(vs, package), "");
  }
  // No answer was queued in this test, as neither call may show a box.
  EXPECT_TRUE(shell.Messages().empty());
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_EQ(ReadFile(Root() + "/data/x.xml"), "<CorvaneSync><SolutionPath>C:\\S.sln</SolutionPath>"
                                              "<VSProjectGuid>{P}</VSProjectGuid></CorvaneSync>");
}

TEST_F(SyncRecordTest, PackageProjectGuidOfAHostPackage) {
  auto repo = standins::host::HostRepository::Create();
  auto model = repo->AddRootPackage("Model");
  auto package = model->AddPackage("Domain", kPackageA);
  automation::ObjectPtr object = package;

  // A missing record and one that is not XML look the same to the caller: both give an empty GUID.
  EXPECT_EQ(GetPackageProjectGuid(vs, object), "");
  WriteFile(RecordPath(kPackageA), "not xml");
  EXPECT_EQ(GetPackageProjectGuid(vs, object), "");
  WriteFile(RecordPath(kPackageA), "<CorvaneSync><VSProjectGuid>{p}</VSProjectGuid></CorvaneSync>");
  EXPECT_EQ(GetPackageProjectGuid(vs, object), "{p}");
  WriteFile(RecordPath(kPackageA), "<CorvaneSync/>");
  // This record loads but lacks the required element, which raises instead of giving an empty
  // string, so callers need a handler.
  EXPECT_THROW(GetPackageProjectGuid(vs, object), automation::Error);
}

}  // namespace
}  // namespace halyard
