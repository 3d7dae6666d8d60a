#include <gtest/gtest.h>

#include "addin/Events.h"
#include "addin/EventsFixture.h"
#include "automation/NameArray.h"

namespace halyard::testing {
namespace {

class GenerationHooksTest : public EventsFixture {
 protected:
  // Adds one for each logged command whose name matches, as the comparison yields 0 or 1.
  static int SaveAllsOf(const vs::VisualStudio& instance) {
    int count = 0;
    for (const auto& command : instance.Commands()) count += command.name == "File.SaveAll";
    return count;
  }
  // Offset 1 is the start of the line, and the final false moves the caret without extending the
  // selection.
  static void MoveCaret(vs::Document& document, int32_t line) {
    document.textDocument->GetObjectRef("Selection")->Call("MoveToLineAndOffset",
                                                           {Variant(line), Variant(1), Variant(false)});
  }
  // Reads the line by the same route the hook uses to remember the caret before replacing text.
  static int32_t CaretLine(vs::Document& document) {
    return document.textDocument->GetObjectRef("Selection")->GetObjectRef("ActivePoint")->Get("Line").ToLong();
  }
  std::string FileIn(const std::string& project, const std::string& name) { return root + "/" + project + "/" + name; }
};

// --- Vantor_PreGenerate ---------------------------------------------------------

TEST_F(GenerationHooksTest, PreGenerateCountsOnlyTheUsersInstancesAndSavesInAll) {
  // One scenario: which instance has edits, whether a merge runs, the queued answer, and the
  // expected outcome.
  struct Row {
    const char* name;
    bool unsavedInVisible;
    bool unsavedInHidden;
    bool merge;
    int answer;  // 0: no question expected
    bool result;
    bool savesAll;
  };
  // An instance counts only if it is under user control and its main window is visible, so edits
  // in the hidden one alone raise no question. Once a counted instance has edits, saving covers
  // both instances, hidden included. Cancel returns false before anything is saved, and a merge
  // skips the question and goes straight to saving.
  const Row rows[] = {
      {"nothing unsaved", false, false, false, 0, true, false},
      {"only the hidden instance has edits", false, true, false, 0, true, false},
      {"edits, OK", true, true, false, ui::mb::kIdOk, true, true},
      {"edits, Cancel", true, false, false, ui::mb::kIdCancel, false, false},
      {"edits during a merge", true, false, true, 0, true, true},
  };
  // Each row starts both instances afresh and closes them at the end, so edits left unsaved by one
  // row, as after Cancel, cannot influence the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    shell.ClearMessages();
    auto visible = StartInstance("Shop");
    // The second instance gets its own project GUID, so the two projects stay distinct.
    auto hidden = StartInstance("Other", vs::StartOptions::Hidden(), "{22222222-2222-3333-4444-555555555555}");
    vs::Document& a = OpenFile(visible, FileIn("Shop", "A.cs"), "class A {}\n");
    vs::Document& b = OpenFile(hidden, FileIn("Other", "B.cs"), "class B {}\n");
    if (row.unsavedInVisible) a.SetText("class A { int x; }\n");
    if (row.unsavedInHidden) b.SetText("class B { int y; }\n");
    state.MergeInProgress = row.merge;
    if (row.answer) shell.AnswerNext(row.answer, "There are unsaved changes in Visual Studio.");

    EXPECT_EQ(events::Vantor_PreGenerate(state, repository, kPackage), row.result);

    // The message list was cleared at the top of the row, so this counts only the question of this
    // call.
    ASSERT_EQ(shell.Messages().size(), row.answer ? 1u : 0u);
    if (row.answer) {
      // 49 is OK/Cancel (1) plus the exclamation icon (48).
      EXPECT_EQ(shell.Messages()[0].flags, 49);
    }
    EXPECT_EQ(SaveAllsOf(visible), row.savesAll ? 1 : 0);
    EXPECT_EQ(SaveAllsOf(hidden), row.savesAll ? 1 : 0);
    // Saving must reach the disk, not merely mark the document as saved.
    if (row.savesAll) {
      EXPECT_TRUE(a.IsSaved());
      EXPECT_EQ(ReadFile(a.path), a.Text());
    }
    visible.Close();
    hidden.Close();
  }
  EXPECT_TRUE(state.CurrentPackageGuid.empty()) << "the global state stays untouched";
}

// With the instance failing from its first call, the hook cannot learn of the edit. Such a failure
// counts as no unsaved changes, so generation goes ahead without a question.
TEST_F(GenerationHooksTest, PreGenerateSkipsAnInstanceThatFails) {
  auto instance = StartInstance("Shop");
  OpenFile(instance, FileIn("Shop", "A.cs"), "class A {}\n").SetText("edited");
  instance.Faults().FailFrom(1, automation::errors::kServerUnavailable);
  EXPECT_TRUE(events::Vantor_PreGenerate(state, repository, kPackage));
  EXPECT_TRUE(shell.Messages().empty());
}

// --- Vantor_PostGenerate --------------------------------------------------------

TEST_F(GenerationHooksTest, PostGenerateWritesANewFileAndAddsItToTheProject) {
  // `contents` is the UTF-8 text handed to the hook; `bytes` is what must be on disk afterwards.
  struct Row {
    const char* name;
    std::string contents;
    std::string bytes;
  };
  // In the second row C3 A9 becomes the single byte E9 and E2 82 AC becomes 80, so the text
  // converts without loss and no mark is written. The third has characters outside the code page,
  // so the whole text stays UTF-8 behind EF BB BF, even the part that would have fitted. Empty
  // contents still create a file and return true; only the editor refresh is skipped.
  const Row rows[] = {
      {"plain", "class A {}\r\n", "class A {}\r\n"},
      {"fits the ANSI code page", "// caf\xC3\xA9 \xE2\x82\xAC\r\n", "// caf\xE9 \x80\r\n"},
      {"does not fit: UTF-8 with a byte-order mark", "// \xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9\r\n",
       "\xEF\xBB\xBF// \xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9\r\n"},
      {"empty", "", ""},
  };
  auto instance = StartInstance("Shop");
  Link();
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh name for each row, Gen1.cs to Gen4.cs, because the hook writes only files that do
    // not exist yet.
    std::string path = FileIn("Shop", "Gen" + std::to_string(++n) + ".cs");
    EXPECT_TRUE(events::Vantor_PostGenerate(state, repository, kPackage, path, row.contents));
    EXPECT_EQ(ReadFile(path), row.bytes);
    // The written file must also have become a project item; otherwise the hook would have removed
    // it again.
    EXPECT_NE(ProjectOf(instance).FindItemByPath(path), nullptr);
  }
  EXPECT_EQ(state.CurrentPackageGuid, kPackage);
  EXPECT_TRUE(shell.Messages().empty());
}

// The one box names the file and the procedure, not the temporary file the
// write went through.
TEST_F(GenerationHooksTest, PostGenerateIntoAMissingFolderNamesTheFile) {
  auto instance = StartInstance("Shop");
  Link();
  // The project folder exists but its Missing subfolder does not, so creating the file fails
  // before the hook reaches the project. The error goes to the outer handler, which reports it
  // once and returns false.
  std::string path = FileIn("Shop", "Missing/Gen.cs");
  shell.AnswerNext(ui::mb::kIdOk, "Vantor_PostGenerate");
  EXPECT_FALSE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class Gen {}"));
  ASSERT_EQ(shell.Messages().size(), 1u);
  const std::string& text = shell.Messages()[0].text;
  EXPECT_NE(text.find("Vantor_PostGenerate"), std::string::npos) << text;
  EXPECT_NE(text.find("Path not found: " + path), std::string::npos) << text;
  EXPECT_EQ(text.find(".tmp"), std::string::npos) << text;
  EXPECT_FALSE(os.files.Exists(path));
}

// Without Link there is no connection record, so the hook returns at SetLastSyncDoc, ahead of both
// the file write and the project lookup.
TEST_F(GenerationHooksTest, PostGenerateWithoutRecordTouchesNothing) {
  auto instance = StartInstance("Shop");
  std::string path = FileIn("Shop", "Gen.cs");
  shell.AnswerNext(ui::mb::kIdOk, "SetLastSyncDoc");
  EXPECT_FALSE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class Gen {}"));
  EXPECT_FALSE(os.files.Exists(path));
  EXPECT_EQ(ProjectOf(instance).FindItemByPath(path), nullptr);
}

// The file is put on disk without an editor. Since it exists, the hook does not write it, and with
// no open document to refresh the result stays false.
TEST_F(GenerationHooksTest, PostGenerateLeavesAnExistingFileThatNoEditorShows) {
  auto instance = StartInstance("Shop");
  Link();
  std::string path = FileIn("Shop", "Old.cs");
  os.files.WriteFileAtomic(path, "class Old {}");
  EXPECT_FALSE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class New {}"));
  EXPECT_EQ(ReadFile(path), "class Old {}");
}

// The file exists from the start, so each change on disk here comes from the hook saving the
// editor, not from its file-writing step. The three calls build on one another: the text left by
// the first is what must survive the refusal in the second.
TEST_F(GenerationHooksTest, PostGenerateRefreshesAnOpenEditor) {
  auto instance = StartInstance("Shop");
  Link();
  std::string path = FileIn("Shop", "Open.cs");
  vs::Document& document = OpenFile(instance, path, "class Old {}\n");

  // Saved editor: replaced and saved without asking.
  EXPECT_TRUE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class New {}\n"));
  EXPECT_EQ(document.Text(), "class New {}\n");
  EXPECT_EQ(ReadFile(path), "class New {}\n");
  EXPECT_TRUE(shell.Messages().empty());

  // Unsaved editor, answered No: editor and disk stay as they are.
  document.SetText("class Mine {}\n");
  shell.AnswerNext(ui::mb::kIdNo, "Replace unsaved contents of: " + path + "?");
  // Declining skips this document, and as nothing was created or refreshed the call returns false.
  EXPECT_FALSE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class Newer {}\n"));
  EXPECT_EQ(document.Text(), "class Mine {}\n");
  EXPECT_FALSE(document.IsSaved());
  EXPECT_EQ(ReadFile(path), "class New {}\n");
  // 52 is Yes/No (4) plus the exclamation icon (48).
  EXPECT_EQ(shell.Messages().back().flags, 52);

  // Answered Yes: replaced and saved.
  shell.AnswerNext(ui::mb::kIdYes);
  EXPECT_TRUE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class Newer {}\n"));
  EXPECT_EQ(document.Text(), "class Newer {}\n");
  EXPECT_EQ(ReadFile(path), "class Newer {}\n");
}

TEST_F(GenerationHooksTest, PostGeneratePutsTheCaretBackInVisualBasicOnly) {
  const std::string before = "Line 1\nLine 2\nLine 3\nLine 4\nLine 5\n";
  const std::string after = "Public Class A\n  ' 2\n  ' 3\n  ' 4\n  ' 5\n  ' 6\nEnd Class\n";
  {
    auto instance = StartInstance("Basic", vs::StartOptions::UserStarted(), kProjectGuid, vs::kind::kVBProject);
    Link();
    std::string path = FileIn("Basic", "A.vb");
    vs::Document& document = OpenFile(instance, path, before);
    MoveCaret(document, 4);
    // Opening the file and moving the caret also call into the instance; the reset leaves only the
    // hook's own calls in the counts.
    instance.Calls().Reset();
    EXPECT_TRUE(events::Vantor_PostGenerate(state, repository, kPackage, path, after));
    EXPECT_EQ(document.Text(), after);
    // The editor is given the text twice more and the caret is put back.
    EXPECT_EQ(instance.Calls().To("ReplaceText"), 3);
    EXPECT_EQ(instance.Calls().To("MoveToLineAndOffset"), 1);
    EXPECT_EQ(CaretLine(document), 4);
    // The C# block reuses the same project GUID, so this instance must be gone before the next one
    // starts.
    instance.Close();
  }
  {
    auto instance = StartInstance("Sharp");
    // Linking again records the C# project for the same package.
    Link();
    std::string path = FileIn("Sharp", "A.cs");
    vs::Document& document = OpenFile(instance, path, before);
    MoveCaret(document, 4);
    instance.Calls().Reset();
    EXPECT_TRUE(events::Vantor_PostGenerate(state, repository, kPackage, path, after));
    EXPECT_EQ(document.Text(), after);
    EXPECT_EQ(instance.Calls().To("ReplaceText"), 1);
    EXPECT_EQ(instance.Calls().To("MoveToLineAndOffset"), 0);
    instance.Close();
  }
  EXPECT_TRUE(shell.Messages().empty());
}

// --- Vantor_PreReverse ----------------------------------------------------------

TEST_F(GenerationHooksTest, PreReverseListsEachFileOnceAndSavesOnYes) {
  auto instance = StartInstance("Shop");
  std::string a = FileIn("Shop", "A.cs");
  std::string b = FileIn("Shop", "B.cs");
  vs::Document& docA = OpenFile(instance, a, "class A {}");
  vs::Document& docB = OpenFile(instance, b, "class B {}");
  OpenFile(instance, FileIn("Shop", "C.cs"), "class C {}").SetText("not asked for");
  docA.SetText("class A { int x; }");
  docB.SetText("class B { int y; }");
  // The first two entries differ only in case, so both match A.cs's document. The first is listed;
  // the second finds it already there and is left out of the text. Absent.cs matches no window and
  // so never appears.
  Variant paths = automation::StringArray({a, root + "/SHOP/a.CS", b, FileIn("Shop", "Absent.cs")}, 1);

  shell.AnswerNext(ui::mb::kIdYes, "before reverse engineering");
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, paths).IsEmpty());

  ASSERT_EQ(shell.Messages().size(), 1u);
  const std::string& text = shell.Messages()[0].text;
  EXPECT_EQ(shell.Messages()[0].flags, 52);
  // Entries follow the order of the windows, each with a leading tab and a CR LF at its end.
  EXPECT_NE(text.find("\t" + a + "\r\n\t" + b + "\r\n"), std::string::npos) << text;
  // The search starts one character past the first hit and ignores case, so a second mention in
  // either spelling would be found.
  EXPECT_EQ(automation::FindNoCase(text, a, text.find(a) + 1), std::string::npos) << "listed once: " << text;
  EXPECT_TRUE(docA.IsSaved());
  EXPECT_TRUE(docB.IsSaved());
  EXPECT_EQ(ReadFile(a), "class A { int x; }");
  // This hook takes the package GUID but does not store it, unlike Vantor_PostGenerate and
  // Vantor_NewClass.
  EXPECT_TRUE(state.CurrentPackageGuid.empty());
}

TEST_F(GenerationHooksTest, PreReverseMatchesFileNamesAsWindowsDoes) {
  // The host names Été.cs in capitals; Windows takes it for the same file.
  auto instance = StartInstance("Shop");
  const std::string file = FileIn("Shop", "\xC3\x89t\xC3\xA9.cs");
  vs::Document& document = OpenFile(instance, file, "class E {}");
  document.SetText("class E { int x; }");
  // The capitals come first, so that spelling is the one shown in the question, and the spelling
  // on disk is then taken as a repeat. Comparing ASCII letters alone would miss the match on the
  // accented ones.
  Variant paths = automation::StringArray({FileIn("Shop", "\xC3\x89T\xC3\x89.CS"), file}, 1);
  shell.AnswerNext(ui::mb::kIdYes, "before reverse engineering");
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, paths).IsEmpty());
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_NE(shell.Messages()[0].text.find("\xC3\x89T\xC3\x89.CS"), std::string::npos) << shell.Messages()[0].text;
  EXPECT_EQ(shell.Messages()[0].text.find(file), std::string::npos) << "listed once";
  EXPECT_TRUE(document.IsSaved());
}

// The same edited document goes through both calls: No leaves it unsaved, then the merge flag
// suppresses the question and saves it.
TEST_F(GenerationHooksTest, PreReverseSavesNothingOnNoAndAsksNothingDuringAMerge) {
  auto instance = StartInstance("Shop");
  std::string a = FileIn("Shop", "A.cs");
  vs::Document& doc = OpenFile(instance, a, "class A {}");
  doc.SetText("edited");
  Variant paths = automation::StringArray({a}, 1);

  shell.AnswerNext(ui::mb::kIdNo);
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, paths).IsEmpty());
  EXPECT_FALSE(doc.IsSaved());

  state.MergeInProgress = true;
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, paths).IsEmpty());
  EXPECT_TRUE(doc.IsSaved());
  // Still the one message from the first call; the list was not cleared in between.
  EXPECT_EQ(shell.Messages().size(), 1u);
}

// A.cs was opened first, so its window and its save come first. The cancelled save ends the loop
// before B.cs is tried, and the return value is the same empty Variant as after a full save.
TEST_F(GenerationHooksTest, PreReverseStopsSavingWhenASaveIsCancelled) {
  auto instance = StartInstance("Shop");
  std::string a = FileIn("Shop", "A.cs");
  std::string b = FileIn("Shop", "B.cs");
  vs::Document& docA = OpenFile(instance, a, "class A {}");
  vs::Document& docB = OpenFile(instance, b, "class B {}");
  docA.SetText("edited A");
  docB.SetText("edited B");
  docA.cancelSaves = true;

  shell.AnswerNext(ui::mb::kIdYes);
  shell.AnswerNext(ui::mb::kIdOk, "Generate cancelled");
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, automation::StringArray({a, b}, 1)).IsEmpty());
  ASSERT_EQ(shell.Messages().size(), 2u);
  // 48 is the exclamation icon alone, with just an OK button.
  EXPECT_EQ(shell.Messages()[1].flags, 48);
  // Zero save attempts shows that the loop stopped, not that a save of B.cs failed.
  EXPECT_EQ(docB.saves, 0);
  EXPECT_EQ(ReadFile(b), "class B {}");
}

TEST_F(GenerationHooksTest, PreReverseWithNothingUnsavedAsksNothing) {
  auto instance = StartInstance("Shop");
  std::string a = FileIn("Shop", "A.cs");
  OpenFile(instance, a, "class A {}");
  // The document matches the path but is already saved, so it is passed over and the list stays
  // empty.
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, automation::StringArray({a}, 1)).IsEmpty());
  // A value that is not an array counts as an empty list of paths.
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, Variant()).IsEmpty());
  EXPECT_TRUE(shell.Messages().empty());
}

// A window whose document cannot be read is passed over; the others are
// still looked at.
TEST_F(GenerationHooksTest, WindowsWhoseDocumentCannotBeReadAreSkipped) {
  auto instance = StartInstance("Shop");
  Link();
  std::string other = FileIn("Shop", "Other.cs");
  std::string path = FileIn("Shop", "Open.cs");
  // Other.cs is left edited so that, were its window read, the reverse-engineering question would
  // have to list it.
  OpenFile(instance, other, "class Other {}\n").SetText("edited other");
  vs::Document& document = OpenFile(instance, path, "class Old {}\n");

  // The first two windows are the task list and Other.cs's editor.
  instance.Faults().FailMember("Document", automation::errors::kServerUnavailable, 2);
  EXPECT_TRUE(events::Vantor_PostGenerate(state, repository, kPackage, path, "class New {}\n"));
  EXPECT_EQ(document.Text(), "class New {}\n");
  EXPECT_TRUE(shell.Messages().empty());

  document.SetText("edited");
  // The earlier failures are used up by the first hook, so they are set again for the second.
  instance.Faults().FailMember("Document", automation::errors::kServerUnavailable, 2);
  shell.AnswerNext(ui::mb::kIdYes, "before reverse engineering");
  EXPECT_TRUE(events::Vantor_PreReverse(state, repository, kPackage, automation::StringArray({path, other}, 1)).IsEmpty());
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_NE(shell.Messages()[0].text.find("\t" + path + "\r\n"), std::string::npos);
  // Other.cs is unsaved and was asked for, so its absence can come only from its window being
  // skipped.
  EXPECT_EQ(shell.Messages()[0].text.find(other), std::string::npos);
  EXPECT_TRUE(document.IsSaved());
}

// --- Vantor_NewClass ------------------------------------------------------------

TEST_F(GenerationHooksTest, NewClassProposesAFileAndTellsTheLanguage) {
  auto instance = StartInstance("Shop");
  Link();
  // The starting value shows that the hook really overwrites the reference parameter.
  std::string language = "unchanged";
  std::string path = events::Vantor_NewClass(state, repository, kPackage, "@Shop#Invoice", language);
  EXPECT_EQ(language, "C#");
  EXPECT_TRUE(automation::EndsWithNoCase(path, ".cs")) << path;
  // The proposed path must lie in the linked project's own folder.
  EXPECT_TRUE(automation::StartsWith(path, root + "/Shop/")) << path;
}

TEST_F(GenerationHooksTest, NewClassNamedAsNoFileGetsNoPathAndOneMessage) {
  auto instance = StartInstance("Shop");
  Link();
  // The ids try to climb out of the project folder, embed a null character, and use a reserved
  // Windows device name. The explicit length 8 counts the six characters of "@Shop#", the null and
  // the X; without it the string would end at the null and the id would have no name at all.
  for (std::string id : {std::string("@Shop#../../../outside/Escaped"), std::string("@Shop#\0X", 8),
                         std::string("@Shop#NUL")}) {
    SCOPED_TRACE(id);
    // Each id must raise exactly one message, so earlier ones are cleared first.
    shell.ClearMessages();
    std::string language;
    shell.AnswerNext(ui::mb::kIdOk, "not a valid file name");
    // Only the path is checked: the hook sets the language before it asks for the path, so a
    // rejected name can still leave the language filled in.
    EXPECT_EQ(events::Vantor_NewClass(state, repository, kPackage, id, language), "");
    EXPECT_EQ(shell.Messages().size(), 1u);
  }
}

// The connection record outlives the closed instance, so the hook gets past SetLastSyncDoc and
// fails at opening the project. The language is assigned only once a project is open, hence it
// keeps its value.
TEST_F(GenerationHooksTest, NewClassOfAnUnreachableProjectLeavesTheLanguage) {
  auto instance = StartInstance("Shop");
  Link();
  instance.Close();
  std::string language = "unchanged";
  // The recorded solution cannot be opened anew: no release is registered.
  shell.AnswerNext(ui::mb::kIdOk, "There was a problem loading solution");
  EXPECT_EQ(events::Vantor_NewClass(state, repository, kPackage, "@Shop#Invoice", language), "");
  EXPECT_EQ(language, "unchanged");
}

}  // namespace
}  // namespace halyard::testing
