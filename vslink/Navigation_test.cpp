/*
 * Runs the navigation code against a simulated Visual Studio and host, then checks where the caret
 * lands, what is reported and which editor commands ran. The fixture builds one solution and the
 * sync record that leads to it, so most tests hand ShowInVisualStudio a code id and let it find
 * the project. Others pass items of that project straight to ShowProjectItemLine or
 * FindProjectItemByPath. A forwarding wrapper stands in where a test needs an editor that refuses.
 * Answers to message boxes are queued before the call that raises them.
 */
#include "vslink/Navigation.h"

#include "codemodel/CVSModel.h"
#include "compare/CTessaryModel.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/Documents.h"
#include "standins/visualstudio/VisualStudio.h"
#include "vslink/SyncRecord.h"
#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
namespace svs = standins::vs;
namespace host = standins::host;
using automation::ObjectPtr;
using automation::Variant;
using testing::kPackageA;
using testing::kProjectX;

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "// line " + std::to_string(i) + "\n";
  return text;
}

// Forwards every call, and wraps the objects it hands back likewise;
// `answer` may answer a member itself, as another editor would.
class Shadow : public automation::Object {
 public:
  using Answer = std::function<std::optional<Variant>(std::string_view member)>;
  // The answer function is shared, not copied per object: every wrapper reached from the first one
  // consults the same function, so a member can be overridden several calls deep, such as
  // TryToShow on an edit point reached from a project item.
  Shadow(ObjectPtr inner, std::shared_ptr<Answer> answer) : inner_(std::move(inner)), answer_(std::move(answer)) {}
  Variant Invoke(std::string_view name, automation::InvokeKind kind, automation::Args& args) override {
    // An own answer goes back unwrapped, and an error thrown by the function leaves here as if the
    // member itself had raised it.
    if (std::optional<Variant> own = (*answer_)(name)) return *own;
    Variant v = inner_->Invoke(name, kind, args);
    // A null object is passed on as it is. Wrapping it would turn it into a non-null object and
    // defeat the null checks in the navigation code.
    if (v.IsObject() && v.RawObject()) return Variant(ObjectPtr(std::make_shared<Shadow>(v.RawObject(), answer_)));
    return v;
  }
  bool HasMember(std::string_view name) const override { return inner_->HasMember(name); }

 private:
  ObjectPtr inner_;
  std::shared_ptr<Answer> answer_;
};

class NavigationTest : public testing::VsLinkFixture {
 protected:
  NavigationTest() {
    repo = host::HostRepository::Create();
    vs.CurrentModel = std::make_shared<CTessaryModel>(vs);
    vs.CurrentModel->Repository = repo;

    // The instance is already running with the solution open before any navigation starts.
    instance = svs::VisualStudio::Start(native, "8.0", svs::StartOptions::UserStarted());
    fs::create_directories(Root() + "/Shop/Core");
    svs::Solution& solution = instance.AddSolution(Sln());
    project = &solution.AddProject("Core", svs::kind::kCSharpProject, kProjectX, Root() + "/Shop/Core");
    project->SetLanguage(svs::language::kCSharp);
    svs::ProjectItem& shapes = project->AddFile("Geometry/Shapes.cs").SetText(Lines(60));
    svs::CodeElement& ns = shapes.AddNamespace("Shapes");
    // The first lines differ on purpose: 5 for the class and 20 for the function, so the caret
    // line tells which element was found.
    ns.AddClass("Circle").SetLines(5, 50).AddFunction("Area", "double").SetLines(20, 25);
    svs::ProjectItem& form = project->AddFile("MainForm.cs").SetText(Lines(40)).SetDesigner();
    form.AddNamespace("Shop").AddClass("MainForm").SetLines(12, 30);
    svs::ProjectItem& regions = project->AddFile("Regions.cs").SetText(Lines(60)).CollapseLines(10, 40);
    regions.AddNamespace("Shop").AddClass("Store").SetLines(8, 45).AddFunction("Restock").SetLines(22, 30);
    // An element located outside the project sends ShowInVisualStudio down its OpenFile branch
    // instead of to a project item.
    project->AddReferencedNamespace("System").AddClass("Uri").SetLocation(svs::location::kExternal);
    solution.WriteToDisk();

    WriteFile(RecordPath(kPackageA), "<CorvaneSync><SolutionPath>" + Sln() + "</SolutionPath><VSProjectGuid>" +
                                         kProjectX + "</VSProjectGuid></CorvaneSync>");
    // The package must be chosen before SetLastSyncDoc, which receives nothing but vs to tell it
    // whose record to load.
    vs.CurrentPackageGuid = kPackageA;
    EXPECT_TRUE(SetLastSyncDoc(vs));
  }
  std::string Sln() { return Root() + "/Shop/Shop.sln"; }
  // The caret line of the open document of `file`.
  int32_t CaretLine(const std::string& file) {
    // Yields 0 when the file is not open or has no text. Lines count from 1, so 0 never matches an
    // expected line.
    svs::Document* document = instance.FindDocument(Root() + "/Shop/Core/" + file);
    if (!document || !document->textDocument) return 0;
    return document->textDocument->selectionLine;
  }
  bool Ran(const std::string& command) {
    for (const auto& c : instance.Commands())
      if (c.name == command) return true;
    return false;
  }

  std::shared_ptr<host::HostRepository> repo;
  svs::VisualStudio instance;
  svs::Project* project = nullptr;
};

TEST_F(NavigationTest, ShowsAnElementAtItsFirstLine) {
  // Starting minimized makes the test cover restoring the window as well as bringing it to the
  // front.
  native.windows.Find(instance.MainWindowHandle())->minimized = true;
  ShowInVisualStudio(vs, kActionView, Variant("@Shapes#Circle%Area()"), "");
  EXPECT_EQ(CaretLine("Geometry/Shapes.cs"), 20);
  EXPECT_EQ(native.windows.Foreground(), instance.MainWindowHandle());
  EXPECT_FALSE(native.windows.Find(instance.MainWindowHandle())->minimized);
  EXPECT_EQ(shell.Beeps(), 0);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(NavigationTest, FallsBackToTheIdFromItsFirstHash) {
  // The whole id matches nothing, so the lookup is repeated from the first "#", with
  // "#Shapes#Circle". Cutting at the last one would leave "#Circle" and lose the namespace.
  ShowInVisualStudio(vs, kActionView, Variant("@Model@Domain#Shapes#Circle"), "");
  EXPECT_EQ(CaretLine("Geometry/Shapes.cs"), 5);
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(NavigationTest, UnknownElementShowsItsDisplayName) {
  shell.AnswerNext(ui::mb::kIdOk);
  // Both lookups fail, the second with "#B$C", yet the message is built from the full id and so
  // still begins with A.
  ShowInVisualStudio(vs, kActionView, Variant("@A#B$C"), "");
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].text, "Cannot find: A.B.C");
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kExclamation);
  EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");
}

TEST(CodeIdDisplay, ReplacesEverySeparator) {
  struct Row {
    const char* input;
    const char* expected;
  } rows[] = {{"@A#B$C", "A.B.C"}, {"A%F(int)", "A.F(int)"}, {"#B", "B"}, {"", ""}, {"@@A", ".A"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(CodeIdDisplayName(row.input), row.expected);
  }
}

TEST_F(NavigationTest, DesignerViewIsClosedUnsavedBeforeTheSecondAttempt) {
  // The user has the form open in its designer.
  ObjectPtr form = project->FindItemByPath(Root() + "/Shop/Core/MainForm.cs")->shared_from_this();
  // With the designer open, the first attempt to show the line is refused, which gives the single
  // beep. Closing the designer lets the second attempt succeed, so no message follows.
  form->Call("Open", {Variant(kViewKindDesigner)});
  ASSERT_TRUE(form->Call("IsOpen", {Variant(kViewKindDesigner)}).ToBool());
  ShowInVisualStudio(vs, kActionView, Variant("@Shop#MainForm"), "");
  EXPECT_EQ(shell.Beeps(), 1);
  EXPECT_TRUE(shell.Messages().empty());
  EXPECT_EQ(CaretLine("MainForm.cs"), 12);
  for (svs::Document* document : instance.OpenDocuments()) EXPECT_FALSE(document->designer) << document->path;
}

TEST_F(NavigationTest, EditorAnswersForShowingThePosition) {
  struct Row {
    const char* what;
    std::function<Variant()> tryToShow;
    int beeps;
    bool cannotShow;
    // Defaults to true, so rows that leave it out expect the message to name the item's file.
    bool namesItsFile = true;
  } rows[] = {
      {"the span does not fit the pane", [] { return Variant(false); }, 0, false},
      {"the editor refuses", []() -> Variant { throw automation::Error(static_cast<int32_t>(0x80004005u), "refused"); },
       1, true},
      {"the editor refuses and the item cannot name its file",
       []() -> Variant { throw automation::Error(static_cast<int32_t>(0x80004005u), "refused"); }, 1, true, false},
  };
  const std::string file = Root() + "/Shop/Core/Geometry/Shapes.cs";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    shell.ClearMessages();
    // Beeps add up across the rows, so each row compares the difference.
    const int beepsBefore = shell.Beeps();
    auto answer = std::make_shared<Shadow::Answer>([&](std::string_view member) -> std::optional<Variant> {
      // Both attempts get the same answer. A thrown error therefore fails twice, giving one beep
      // and then the message, whereas False counts as shown.
      if (automation::EqualsNoCase(member, "TryToShow")) return row.tryToShow();
      // Without a file name the message falls back to the text passed as shownAs, here
      // "Shapes.Circle".
      if (automation::EqualsNoCase(member, "FileNames") && !row.namesItsFile)
        throw automation::Error(static_cast<int32_t>(0x80004005u), "no name");
      return std::nullopt;
    });
    auto item = std::make_shared<Shadow>(project->FindItemByPath(file)->shared_from_this(), answer);
    if (row.cannotShow) shell.AnswerNext(ui::mb::kIdOk, "Visual Studio cannot show");
    ShowProjectItemLine(vs, item, 20, "Shapes.Circle");
    EXPECT_EQ(shell.Beeps() - beepsBefore, row.beeps);
    if (row.cannotShow) {
      ASSERT_EQ(shell.Messages().size(), 1u);
      EXPECT_EQ(shell.Messages()[0].text, "Visual Studio cannot show: " + (row.namesItsFile ? file : "Shapes.Circle"));
      EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kExclamation);
      EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");
    } else {
      EXPECT_TRUE(shell.Messages().empty());
    }
    // The caret is placed either way.
    EXPECT_EQ(CaretLine("Geometry/Shapes.cs"), 20);
  }
}

TEST_F(NavigationTest, CollapsedRegionIsOpenedByToggling) {
  ShowInVisualStudio(vs, kActionView, Variant("@Shop#Store%Restock()"), "");
  EXPECT_TRUE(Ran("Edit.ToggleAllOutlining"));
  EXPECT_EQ(CaretLine("Regions.cs"), 22);
}

TEST_F(NavigationTest, ElementOutsideTheProjectOpensItsFileAsText) {
  std::string file = Root() + "/Uri.cs";
  WriteFile(file, "namespace System { class Uri {} }\n");
  ShowInVisualStudio(vs, kActionView, Variant("@System#Uri"), file);
  svs::Document* document = instance.FindDocument(file);
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(Ran("Edit.ToggleAllOutlining"));
}

TEST_F(NavigationTest, UnreachableProjectAndOldHost) {
  instance.Close();
  // Two boxes appear in this order: one while opening the solution, then one from
  // ShowInVisualStudio when it gets no project.
  shell.AnswerNext(ui::mb::kIdOk, "There was a problem loading solution");  // no release to start it with
  shell.AnswerNext(ui::mb::kIdOk, "Visual Studio.Net Solution not found");
  ShowInVisualStudio(vs, kActionView, Variant("@Shapes#Circle"), "");
  EXPECT_EQ(vs.CurrentProject, nullptr);

  // One below the lowest accepted version, 785. That check comes before the project is opened, so
  // the closed Visual Studio adds no boxes and a single answer is enough.
  repo->SetLibraryVersion(784);
  shell.AnswerNext(ui::mb::kIdOk, "requires a more recent version of Tessary");
  ShowInVisualStudio(vs, kActionView, Variant("@Shapes#Circle"), "");
  // The messages of the first half are still in the list, so the newest one is examined.
  EXPECT_EQ(shell.Messages().back().flags, ui::mb::kCritical);
}

TEST_F(NavigationTest, FindProjectItemByPathSearchesEveryFolder) {
  project->AddFile("A/B/Deep.cs");
  project->AddFile("Other/Dup.cs");
  // The same path is added twice to check that the first of two equal items is returned.
  project->AddFile("Other/Dup.cs");
  ObjectPtr items = instance.Dte()
                        ->GetObjectRef("Solution")
                        ->GetObjectRef("Projects")
                        ->GetObjectRef("Item", {Variant(1)})
                        ->GetObjectRef("ProjectItems");
  std::string folder = Root() + "/Shop/Core/";
  // The upper-case path shows that case is ignored. Reaching the file means leaving the Geometry
  // folder without a match and then descending two levels.
  ObjectPtr deep = FindProjectItemByPath(items, automation::ToUpperAscii(folder + "A/B/Deep.cs"));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->Get("Name").ToString(), "Deep.cs");
  // Shapes.cs sits in the first folder; the others come later.
  ObjectPtr dup = FindProjectItemByPath(items, folder + "Other/Dup.cs");
  ASSERT_NE(dup, nullptr);
  svs::ProjectItem* firstDup = project->FindItemByPath(folder + "Other/Dup.cs");
  // Compares object identity, since the two duplicates have equal paths and could not be told
  // apart by name.
  EXPECT_TRUE(automation::Is(dup, firstDup->shared_from_this()));
  EXPECT_EQ(FindProjectItemByPath(items, folder + "None.cs"), nullptr);
}

}  // namespace
}  // namespace halyard
