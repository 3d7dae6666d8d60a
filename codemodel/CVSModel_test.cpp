#include "codemodel/CVSModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "addin/TessaryVS.h"
#include "automation/Text.h"
#include "codemodel/HelperFuncs.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/visualstudio/VisualStudio.h"
#include "treelist/Utility.h"
#include "ui/Controls.h"
#include "ui/scripted/ScriptedShell.h"
#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

namespace vs = standins::vs;
using automation::ObjectPtr;
using automation::Variant;

// Raw formatting prints no indentation and no line breaks, so an expected document can be written
// as one string literal. A null node prints as the empty string.
std::string Xml(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

ObjectPtr Ref(automation::Object& o) { return o.shared_from_this(); }

struct LanguageCase {
  // The value CVSModel::Language must have after binding, which is also the text written to
  // GenLanguage for a class.
  const char* name;
  const char* projectKind;
  const char* languageGuid;
};
// Shared by the projects of these tests. The partial-class test also sets it as the add-in's
// current project guid, so the two must stay the same for the linked project to be found.
constexpr const char* kProjectGuid = "{9E1C0000-0000-0000-0000-000000000001}";

const LanguageCase kCSharp{"C#", vs::kind::kCSharpProject, vs::language::kCSharp};
const LanguageCase kVB{"VBNet", vs::kind::kVBProject, vs::language::kVB};
const LanguageCase kCpp{"C++", vs::kind::kCppProject, vs::language::kCpp};
const LanguageCase kJava{"Java", vs::kind::kJSharpProject, vs::language::kJSharp};
// A C# project kind with a language guid that belongs to none of the languages above. The expected
// tag is empty, so the reader must go by the code model's language and not by the project kind.
const LanguageCase kNone{"", vs::kind::kCSharpProject, "{00000000-1111-2222-3333-444444444444}"};

class CodeModelTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared below, not in the order of this list: the
  // folder before the platform, and platform and shell before the add-in and the instance that use
  // them. Moving a declaration can hand an unbuilt object to a constructor.
  CodeModelTest()
      : root_(temp_.Path()),
        os(platform::native::NativeOptions::ForTests(root_)),
        vs(os.Get(), shell),
        studio(vs::VisualStudio::Start(os, "8.0", vs::StartOptions::UserStarted())) {}
  // Closes the instance while the platform, the shell and the add-in are still alive; the members
  // themselves are destroyed only after this body, in reverse order of declaration.
  ~CodeModelTest() override {
    studio.Close();
  }

  // A project named "App" in folder <root>/App.
  vs::Project& AddProject(const LanguageCase& language) {
    // The solution is made by the first call and reused by later ones. A test that adds one
    // project per table row therefore clears the project list at the end of the row, because each
    // project has the same name, guid and folder.
    if (!solution_) solution_ = &studio.AddSolution(root_ + "/App.sln");
    vs::Project& p = solution_->AddProject("App", language.projectKind, kProjectGuid, Folder());
    p.SetLanguage(language.languageGuid);
    return p;
  }
  std::string Folder() const { return root_ + "/App"; }

  std::shared_ptr<CVSModel> Bind(vs::Project& project) {
    // SetProject polls until the element count settles, so a project should be filled before it is
    // bound. The reader then becomes the add-in's current one, replacing the last. The file
    // services of any other reader take language and folder from the current one, while the paths
    // handed out stay with the reader that was asked.
    auto model = std::make_shared<CVSModel>(vs);
    model->SetProject(Ref(project));
    vs.CurrentProject = model;
    return model;
  }

  // The document of a load, with the project folder written as "P".
  std::string Load(CVSModel& model) {
    model.LoadCurrent();
    // The temporary folder is not known when the expected strings are written, so its path is
    // swapped for a fixed letter. A GenFile of <root>/App/A.cs is compared as P/A.cs.
    return automation::ReplaceAll(Xml(model.RootNode()), Folder(), "P");
  }

  platform::testing::TempFolder temp_{"halyard-codemodel"};  // removed after everything in it has gone
  std::string root_;
  platform::native::NativePlatform os;
  ui::scripted::ScriptedShell shell;
  // The member has the same name as the namespace alias. Both work inside the class because a name
  // in front of :: is looked up among namespaces and types only, so vs::Project means the alias
  // and vs.CurrentProject the member.
  TessaryVS vs;
  vs::VisualStudio studio;
  // Not owned: it points into the instance, and is null until the first AddProject.
  vs::Solution* solution_ = nullptr;
};

// ---- The walk, per language ----

struct WalkCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from the other rows.
  const char* name;
  const LanguageCase* language;
  // Runs before the reader is bound, so the element count is already stable when SetProject
  // compares two reads.
  std::function<void(vs::Project&)> build;
  const char* expected;
};

// Used by the C# walk and by the test of a vanishing instance, where its variety gives the load
// enough automation calls to interrupt at different points.
void SharedTypes(vs::Project& p) {
  // One namespace over two files; a nested class, a delegate and a
  // function-level oddity that the reader skips.
  vs::CodeElement& a = p.AddFile("A.cs").AddNamespace("Shapes");
  // AddClass returns the new class, so Nested lands inside Circle and not beside it. The expected
  // document holds Circle alone: the walk does not go into a class.
  a.AddClass("Circle").AddClass("Nested");
  // Base returns the interface itself, so both bases belong to IShape. They are written by their
  // short names, Shapes.IBase as IBase, joined by a comma in the order they were added.
  a.AddInterface("IShape").Doc("<summary>A shape.</summary>").Base("Shapes.IBase").Base("System.IDisposable");
  a.AddDelegate("Drawn");
  // The second declaration of the same namespace must go into the element already written for
  // A.cs. The expected document has one Shapes element with the types of both files.
  vs::CodeElement& b = p.AddFile("B.cs").AddNamespace("Shapes");
  // AddConstant returns the constant, so Up goes back to the enumeration before Green is added.
  // Without it, Green would be added to Red.
  b.AddEnum("Color").SetAccess(vs::access::kPrivate).AddConstant("Red").Up().AddConstant("Green");
  b.AddStruct("Point").Doc("x");
  // The class lies outside the project and is not written, but its namespaces are: the dotted name
  // gives a Vendor element with an empty Lib inside.
  p.AddReferencedNamespace("Vendor.Lib").AddClass("External").SetLocation(vs::location::kExternal);
  // Adds the System and Microsoft namespaces that show up in the VB and C++ documents. The C# and
  // Java walks must leave them out.
  p.AddStandardReferences();
}

// The strings also fix how each kind is written. An interface is a Class element without
// GenLanguage, with Bases ahead of GenFile; a structure has GenFile first. Both get an empty Bases
// element when there are no bases, while a class gets none at all.
const WalkCase kWalkCases[] = {
    {"CSharpSkipsSystemAndMicrosoft", &kCSharp, SharedTypes,
     "<CodeModel Name=\"App\"><Namespace Name=\"Shapes\">"
     "<Class Name=\"Circle\"><GenLanguage>C#</GenLanguage><GenFile>P/A.cs</GenFile></Class>"
     "<Class Name=\"IShape\"><Notes>&lt;summary&gt;A shape.&lt;/summary&gt;</Notes><Bases>IBase,IDisposable</Bases>"
     "<GenFile>P/A.cs</GenFile></Class>"
     "<Enum Name=\"Color\"><GenFile>P/B.cs</GenFile><Access>Private</Access><Attribute Name=\"Red\"/>"
     "<Attribute Name=\"Green\"/></Enum>"
     "<Struct Name=\"Point\"><GenFile>P/B.cs</GenFile><Notes>x</Notes><Bases/></Struct></Namespace>"
     "<Namespace Name=\"Vendor\"><Namespace Name=\"Lib\"/></Namespace></CodeModel>"},
    {"JavaSkipsSystemAndMicrosoft", &kJava,
     [](vs::Project& p) {
       p.AddFile("A.jsl").AddClass("Circle");
       p.AddStandardReferences();
     },
     "<CodeModel Name=\"App\"><Class Name=\"Circle\"><GenLanguage>Java</GenLanguage><GenFile>P/A.jsl</GenFile>"
     "</Class></CodeModel>"},
    {"VBWalksSystemAndMicrosoftAndWritesModules", &kVB,
     [](vs::Project& p) {
       p.AddFile("A.vb").AddModule("Helpers");
       p.AddStandardReferences();
     },
     "<CodeModel Name=\"App\"><Module Name=\"Helpers\"><GenLanguage>VBNet</GenLanguage><GenFile>P/A.vb</GenFile>"
     "</Module><Namespace Name=\"System\"><Namespace Name=\"Collections\"/></Namespace>"
     "<Namespace Name=\"Microsoft\"><Namespace Name=\"Win32\"/></Namespace></CodeModel>"},
    {"CppGathersTheTypeCollections", &kCpp,
     [](vs::Project& p) {
       p.AddFile("Shape.h").AddClass("Shape");
       // The comment has no doc wrapper around it. A C++ project must write it unchanged, while in
       // the other languages only the text inside the wrapper counts and this one would give no
       // notes.
       p.AddFile("IShape.h").AddInterface("IShape").SetDocComment("raw text");
       p.AddFile("Color.h").AddEnum("Color").AddConstant("Red");
       p.AddFile("Geo.h").AddNamespace("Geo").AddStruct("Point");
       p.AddStandardReferences();
     },
     "<CodeModel Name=\"App\"><Class Name=\"Shape\"><GenLanguage>C++</GenLanguage><GenFile>P/Shape.h</GenFile>"
     "</Class><Class Name=\"IShape\"><Notes>raw text</Notes><Bases/><GenFile>P/IShape.h</GenFile></Class>"
     "<Enum Name=\"Color\"><GenFile>P/Color.h</GenFile><Access>Public</Access><Attribute Name=\"Red\"/></Enum>"
     "<Namespace Name=\"Geo\"><Struct Name=\"Point\"><GenFile>P/Geo.h</GenFile><Bases/></Struct></Namespace>"
     "<Namespace Name=\"System\"><Namespace Name=\"Collections\"/></Namespace>"
     "<Namespace Name=\"Microsoft\"><Namespace Name=\"Win32\"/></Namespace></CodeModel>"},
    {"UnknownLanguageGivesEmptyGenLanguage", &kNone,
     [](vs::Project& p) { p.AddFile("A.cs").AddClass("Circle"); },
     "<CodeModel Name=\"App\"><Class Name=\"Circle\"><GenLanguage/><GenFile>P/A.cs</GenFile></Class></CodeModel>"},
    {"NamespaceNameWithQuoteStillMerges", &kCSharp,
     [](vs::Project& p) {
       // The name holds a double quote, an apostrophe and a bracket. An XPath 1.0 literal cannot
       // contain both kinds of quote, so a lookup that pastes the name into an expression would
       // fail here. Finding the existing element has to compare plain attribute values for the two
       // files to share one namespace.
       p.AddFile("A.cs").AddNamespace("Odd\"Name']").AddClass("One");
       p.AddFile("B.cs").AddNamespace("Odd\"Name']").AddClass("Two");
     },
     "<CodeModel Name=\"App\"><Namespace Name=\"Odd&quot;Name']\">"
     "<Class Name=\"One\"><GenLanguage>C#</GenLanguage><GenFile>P/A.cs</GenFile></Class>"
     "<Class Name=\"Two\"><GenLanguage>C#</GenLanguage><GenFile>P/B.cs</GenFile></Class></Namespace></CodeModel>"},
    {"NamespaceOfSkippedElementsStays", &kCSharp,
     [](vs::Project& p) { p.AddFile("A.cs").AddNamespace("Only").AddDelegate("Handler"); },
     "<CodeModel Name=\"App\"><Namespace Name=\"Only\"/></CodeModel>"},
};

class WalkTest : public CodeModelTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, WritesTheTypes) {
  const WalkCase& c = GetParam();
  vs::Project& p = AddProject(*c.language);
  c.build(p);
  auto model = Bind(p);
  EXPECT_EQ(model->Language, c.language->name);
  EXPECT_EQ(Load(*model), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, WalkTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeModelTest, IdlLibrarySkipsDualInterfacesAndIsNeverMerged) {
  vs::Project& p = AddProject(kCpp);
  vs::CodeElement& lib = p.AddFile("App.idl").AddIdlLibrary("AppLib");
  // Left out of the document, while idualLower on the next line is written, so the test for dual
  // interfaces minds upper and lower case. ShapeClass below is missing from the result too: of
  // this library only interfaces are written.
  lib.AddInterface("IDualShape");
  lib.AddInterface("idualLower");
  lib.AddInterface("IShape").Base("IUnknown");
  lib.AddClass("ShapeClass");
  auto model = Bind(p);
  // Loads first because the writer needs a document and a root to write to. The expected string
  // has just the copies from the two calls below, so the walk itself contributes nothing for the
  // library.
  model->LoadCurrent();
  model->IdlLibraryToXML(Ref(lib), model->RootNode());
  model->IdlLibraryToXML(Ref(lib), model->RootNode());
  const std::string one =
      "<Namespace Name=\"AppLib\"><Class Name=\"idualLower\"><Bases/><GenFile>P/App.idl</GenFile></Class>"
      "<Class Name=\"IShape\"><Bases>IUnknown</Bases><GenFile>P/App.idl</GenFile></Class></Namespace>";
  EXPECT_EQ(automation::ReplaceAll(Xml(model->RootNode()), Folder(), "P"),
            "<CodeModel Name=\"App\">" + one + one + "</CodeModel>");
}

TEST_F(CodeModelTest, LockMarkFollowsSourceControl) {
  vs::Project& p = AddProject(kCSharp);
  p.AddFile("Free.cs").AddClass("Free");
  p.AddFile("In.cs").AddClass("In");
  p.AddFile("Out.cs").AddInterface("IOut");
  // The second argument tells whether the file is checked out. In.cs is under source control but
  // not checked out, Out.cs is both, and Free.cs is not under control at all; only the state of
  // Out.cs may lock a type.
  studio.SetSourceControl(Folder() + "/In.cs", false);
  studio.SetSourceControl(Folder() + "/Out.cs", true);
  auto model = Bind(p);
  model->LoadCurrent();
  pugi::xml_node root = model->RootNode();
  // A missing attribute converts to false, so this checks that IsLocked is absent and not merely
  // that it has some other value.
  EXPECT_FALSE(root.find_child_by_attribute("Name", "Free").attribute("IsLocked"));
  EXPECT_FALSE(root.find_child_by_attribute("Name", "In").attribute("IsLocked"));
  EXPECT_STREQ(root.find_child_by_attribute("Name", "IOut").attribute("IsLocked").value(), "True");
}

// Types that share a file share its source-control answer within a load;
// a later load asks again.
TEST_F(CodeModelTest, SourceControlIsAskedOncePerFileAndLoad) {
  vs::Project& p = AddProject(kCSharp);
  vs::CodeElement& ns = p.AddFile("Shapes.cs").AddNamespace("Shapes");
  ns.AddClass("Circle");
  ns.AddInterface("IShape");
  ns.AddStruct("Point");
  ns.AddEnum("Color");
  p.AddFile("Other.cs").AddClass("Other");
  studio.SetSourceControl(Folder() + "/Shapes.cs", true);
  auto model = Bind(p);
  // Drops the calls made while binding, so the counts below belong to the load alone.
  studio.Calls().Reset();
  model->LoadCurrent();
  EXPECT_EQ(studio.Calls().To("SourceControl"), 1);
  EXPECT_EQ(studio.Calls().To("IsItemUnderSCC"), 2);
  EXPECT_EQ(studio.Calls().To("IsItemCheckedOut"), 1);
  pugi::xml_node shapes = model->RootNode().child("Namespace");
  for (pugi::xml_node type : shapes.children()) {
    SCOPED_TRACE(type.attribute("Name").value());
    EXPECT_STREQ(type.attribute("IsLocked").value(), "True");
  }
  // Changes the answer between two loads. If the cache outlived a load, the types would still be
  // marked as locked.
  studio.SetSourceControl(Folder() + "/Shapes.cs", false);
  model->LoadCurrent();
  EXPECT_FALSE(model->RootNode().child("Namespace").first_child().attribute("IsLocked"));
}

// A file's path and a shared base's name are read once per load: the
// interfaces of one file all derive from one project interface and one
// referenced one. A later load reads them again: an interface added after
// the base was renamed names the base as it is now.
TEST_F(CodeModelTest, ItemPathsAndBaseNamesAreReadOncePerLoad) {
  vs::Project& p = AddProject(kCSharp);
  p.AddStandardReferences();
  vs::CodeElement& ns = p.AddFile("Shapes.cs").AddNamespace("Shapes");
  vs::CodeElement& base = ns.AddInterface("IBase");
  for (const char* name : {"IOne", "ITwo", "IThree"}) ns.AddInterface(name).Base("Shapes.IBase").Base("System.IDisposable");
  auto model = Bind(p);
  studio.Calls().Reset();
  model->LoadCurrent();
  pugi::xml_node shapes = model->RootNode().child("Namespace");
  for (const char* name : {"IOne", "ITwo", "IThree"}) {
    SCOPED_TRACE(name);
    EXPECT_STREQ(shapes.find_child_by_attribute("Name", name).child_value("Bases"), "IBase,IDisposable");
    EXPECT_EQ(automation::ReplaceAll(shapes.find_child_by_attribute("Name", name).child_value("GenFile"), Folder(), "P"),
              "P/Shapes.cs");
  }
  // Four interfaces lie in one file, so its path takes one read of the item's properties and one
  // of the value, not four.
  EXPECT_EQ(studio.Calls().To("Properties"), 1);
  EXPECT_EQ(studio.Calls().To("Value"), 1);
  // The project, the namespaces Shapes, System and Microsoft, the four
  // interfaces, and each of the two bases once.
  EXPECT_EQ(studio.Calls().To("Name"), 1 + 3 + 4 + 2);

  Ref(base)->Put("Name", Variant("IRoot"));
  ns.AddInterface("IFour").Base("Shapes.IRoot");
  model->LoadCurrent();
  EXPECT_STREQ(model->RootNode().child("Namespace").find_child_by_attribute("Name", "IFour").child_value("Bases"),
               "IRoot");
}

// A C++ project lists its classes, then its interfaces, structures and
// enumerations: the walk comes back to every file once per list, and each
// time it must find that file's own path and lock answer among the forty,
// and each interface its own bases among the forty met before.
TEST_F(CodeModelTest, FilesAndBasesMetAgainKeepTheirOwnAnswers) {
  constexpr int kFiles = 40;
  vs::Project& p = AddProject(kCpp);
  for (int k = 0; k < kFiles; ++k) {
    const std::string n = std::to_string(k);
    vs::ProjectItem& file = p.AddFile("F" + n + ".h");
    if (k == 0) file.AddInterface("IShared");
    file.AddClass("C" + n);
    vs::CodeElement& iface = file.AddInterface("I" + n).Base("IShared");
    // Each interface also derives from the one before it, so the base lists all differ: I5 has
    // IShared,I4. An answer kept under the wrong key would show up as another interface's bases.
    if (k > 0) iface.Base("I" + std::to_string(k - 1));
    file.AddStruct("S" + n);
    file.AddEnum("E" + n);
    // Every third file is under source control, and of those the even ones are checked out. F0 and
    // F6 lock their types, F3 is controlled but not locked, and F1 is not controlled.
    if (k % 3 == 0) studio.SetSourceControl(Folder() + "/F" + n + ".h", k % 2 == 0);
  }
  auto model = Bind(p);
  studio.Calls().Reset();
  model->LoadCurrent();

  EXPECT_EQ(studio.Calls().To("Properties"), kFiles);
  EXPECT_EQ(studio.Calls().To("IsItemUnderSCC"), kFiles);
  // Rounds 40 / 3 up to 14, the number of controlled files 0, 3, ... 39. Files that are not
  // controlled are not asked whether they are checked out.
  EXPECT_EQ(studio.Calls().To("IsItemCheckedOut"), (kFiles + 2) / 3);
  // The project, the 161 types, and IShared with I0..I38 as bases once each.
  EXPECT_EQ(studio.Calls().To("Name"), 1 + 4 * kFiles + 1 + kFiles);
  pugi::xml_node root = model->RootNode();
  for (int k = 0; k < kFiles; ++k) {
    const std::string n = std::to_string(k);
    SCOPED_TRACE("F" + n);
    const bool locked = k % 3 == 0 && k % 2 == 0;
    for (const std::string& name : {"C" + n, "I" + n, "S" + n, "E" + n}) {
      pugi::xml_node type = root.find_child_by_attribute("Name", name.c_str());
      ASSERT_TRUE(type) << name;
      EXPECT_EQ(automation::ReplaceAll(type.child_value("GenFile"), Folder(), "P"), "P/F" + n + ".h") << name;
      EXPECT_EQ(type.attribute("IsLocked") ? std::string(type.attribute("IsLocked").value()) : "", locked ? "True" : "")
          << name;
    }
    EXPECT_EQ(root.find_child_by_attribute("Name", ("I" + n).c_str()).child_value("Bases"),
              k == 0 ? "IShared" : "IShared,I" + std::to_string(k - 1));
  }
}

TEST_F(CodeModelTest, ClassWithUnreadableItemKeepsNameAndLanguage) {
  vs::Project& p = AddProject(kCSharp);
  p.AddFile("A.cs").AddClass("Circle");
  auto model = Bind(p);
  // Set after binding so that it strikes during the load. The class has its name and language by
  // the time its item is asked for; the failure costs it the GenFile element, and the load goes on
  // without a message. Contrast the vanished instance below, whose error ends the load.
  studio.Faults().FailMember("ProjectItem", automation::errors::kUnexpected, 1);
  EXPECT_EQ(Load(*model), "<CodeModel Name=\"App\"><Class Name=\"Circle\"><GenLanguage>C#</GenLanguage></Class>"
                          "</CodeModel>");
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(CodeModelTest, ExternalClassGivesNoElement) {
  vs::Project& p = AddProject(kCSharp);
  vs::CodeElement& external = p.AddReferencedNamespace("Vendor").AddClass("Widget");
  external.SetLocation(vs::location::kExternal);
  auto model = Bind(p);
  model->LoadCurrent();
  // The reader must answer with a null node and leave the document as it was: the check below
  // still finds the empty Vendor element that the load wrote.
  EXPECT_FALSE(model->XMLFromClass(Ref(external), model->RootNode()));
  EXPECT_EQ(Xml(model->RootNode()), "<CodeModel Name=\"App\"><Namespace Name=\"Vendor\"/></CodeModel>");
}

TEST_F(CodeModelTest, EnumMemberThatIsNoVariableIsReportedAndSkipped) {
  vs::Project& p = AddProject(kCSharp);
  vs::CodeElement& e = p.AddFile("A.cs").AddEnum("Color");
  e.AddConstant("Red");
  e.AddFunction("Oops");
  e.AddConstant("Blue");
  auto model = Bind(p);
  // Queued before the load because the message box opens in the middle of the walk and needs its
  // answer ready.
  shell.AnswerNext(ui::mb::kIdOk, "UNKNOWN Type: CodeFunction");
  EXPECT_EQ(Load(*model), "<CodeModel Name=\"App\"><Enum Name=\"Color\"><GenFile>P/A.cs</GenFile>"
                          "<Access>Public</Access><Attribute Name=\"Red\"/><Attribute Name=\"Blue\"/></Enum>"
                          "</CodeModel>");
  // Exactly one box for the one odd member. Red before it and Blue after it are both written, so
  // the enumeration is not abandoned.
  ASSERT_EQ(shell.Messages().size(), 1u);
  EXPECT_EQ(shell.Messages()[0].text, "UNKNOWN Type: CodeFunction");
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kCritical);
  EXPECT_EQ(shell.Messages()[0].title, "Vantor Dudo for Visual Studio.NET");
}

TEST_F(CodeModelTest, RootNodeFollowsTheLastLoad) {
  vs::Project& p = AddProject(kCSharp);
  vs::ProjectItem& file = p.AddFile("A.cs");
  file.AddClass("First");
  auto model = Bind(p);
  EXPECT_FALSE(model->RootNode());
  model->LoadCurrent();
  // Holding the first document keeps its memory in use. Otherwise the second one could be placed
  // at the same address and the comparison below would fail for no real reason.
  auto firstDoc = model->Document();
  file.AddClass("Second");
  model->LoadCurrent();
  EXPECT_NE(model->Document(), firstDoc);
  EXPECT_EQ(model->RootNode(), model->Document()->document_element());
  EXPECT_TRUE(model->RootNode().find_child_by_attribute("Name", "Second"));
}

// An instance that goes away at any point of the walk ends the load with
// its error; what was written stays well formed.
TEST_F(CodeModelTest, VanishingInstanceEndsTheLoadWithItsError) {
  vs::Project& p = AddProject(kCSharp);
  SharedTypes(p);
  auto model = Bind(p);
  studio.Calls().Reset();
  model->LoadCurrent();
  // The length of an undisturbed load, used below to place failures. It fits later loads too
  // because a load starts with nothing remembered and so repeats the same calls.
  const int64_t calls = studio.Calls().Total();
  ASSERT_GT(calls, 10);
  for (int32_t error : {automation::errors::kServerUnavailable, automation::errors::kRpcDisconnected}) {
    // Covers the start, the middle and the very last call of a load. With the last one, the whole
    // walk has gone well and the error must still reach the caller.
    for (int64_t n : {int64_t{1}, int64_t{2}, calls / 3, calls / 2, calls}) {
      SCOPED_TRACE(std::to_string(error) + " at call " + std::to_string(n));
      studio.Faults().Clear();
      studio.Faults().FailFrom(n, error);
      try {
        model->LoadCurrent();
        ADD_FAILURE() << "the load went on";
      } catch (const automation::Error& e) {
        EXPECT_EQ(e.Number(), error);
      }
      // The document keeps its root element even when the first call of the load is the one that
      // fails.
      EXPECT_STREQ(model->RootNode().name(), "CodeModel");
    }
  }
  EXPECT_TRUE(shell.Messages().empty());
}

// ---- Progress bar ----

TEST_F(CodeModelTest, ProgressBarArithmetic) {
  struct Row {
    int count;
    // A long list is shown in steps of twenty: 1000 / 20 gives 50. Halves go to the even
    // neighbour, so 50.5 becomes 50 but 51.5 becomes 52. The short lists of 500 and 3 use the
    // count itself.
    double max;
    // The bar moves once per element and starts again at 0 after Max, which makes a cycle of Max +
    // 1 steps. For 1000 elements that is 1000 % 51 = 31, for 1030 it is 1030 % 53 = 23. A short
    // list simply ends at its maximum.
    double value;
  } rows[] = {
      {1000, 50, 1000 % 51},  // Value runs 0..50 and wraps
      {1010, 50, 1010 % 51},  // 50.5 rounds to the even 50
      {1030, 52, 1030 % 53},  // 51.5 rounds to 52
      {500, 500, 500},
      {3, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    vs::Project& p = AddProject(kCSharp);
    vs::ProjectItem& file = p.AddFile("Many" + std::to_string(row.count) + ".cs");
    // Delegates write nothing to the document, yet each must move the bar, since the maximum is
    // taken from the count of the whole list.
    for (int i = 0; i < row.count; ++i) file.AddDelegate("D" + std::to_string(i));
    auto model = Bind(p);
    ui::ProgressBar bar(nullptr, "bar");
    model->ProgressBar = &bar;
    model->LoadCurrent();
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), row.max);
    EXPECT_EQ(bar.Value(), row.value);
    solution_->projects.clear();
  }
}

TEST_F(CodeModelTest, ProgressBarOnEmptyList) {
  vs::Project& p = AddProject(kCSharp);
  auto model = Bind(p);
  ui::ProgressBar bar(nullptr, "bar");
  // Starting away from 0 makes the order of the steps visible. Max is 6 only if it is worked out
  // before Min goes back to 0; the other way round it would be 1.
  bar.SetMin(5);
  bar.SetValue(40);
  model->ProgressBar = &bar;
  model->LoadCurrent();
  EXPECT_EQ(bar.Max(), 6);  // Min + 1 while Min was still 5
  EXPECT_EQ(bar.Value(), 5);
  EXPECT_EQ(bar.Min(), 0);
}

// ---- Binding ----

TEST_F(CodeModelTest, SetProjectWaitsUntilTheCountSettles) {
  vs::Project& p = AddProject(kCSharp);
  vs::ProjectItem& file = p.AddFile("A.cs");
  int added = 0;
  os.virtualClock.onSleep = [&](int64_t) {
    // Each poll finds one more class until three have been added. The counts read are 0, 1, 2, 3
    // and 3, so the fourth sleep is the one after which two reads agree.
    if (added < 3) file.AddClass("C" + std::to_string(added++));
  };
  const int64_t start = os.virtualClock.NowMs();
  auto model = Bind(p);
  // The hook refers to locals of the test, while the clock belongs to the fixture and outlives
  // them.
  os.virtualClock.onSleep = nullptr;
  EXPECT_EQ(added, 3);
  // Four polls of 100 ms on the virtual clock; the test does not really wait.
  EXPECT_EQ(os.virtualClock.NowMs() - start, 4 * CVSModel::kSettlePollMs);
  EXPECT_EQ(model->Language, "C#");
  EXPECT_TRUE(automation::Is(model->DTE, studio.Dte()));
}

TEST_F(CodeModelTest, SetProjectGivesUpOnACodeModelThatNeverSettles) {
  vs::Project& p = AddProject(kCSharp);
  vs::ProjectItem& file = p.AddFile("A.cs");
  int added = 0;
  // Adds a class at every poll, so no two reads agree and only the time limit can end the wait.
  // SetProject returns normally even then; the error is left to the load.
  os.virtualClock.onSleep = [&](int64_t) { file.AddClass("C" + std::to_string(added++)); };
  const int64_t start = os.virtualClock.NowMs();
  auto model = Bind(p);
  os.virtualClock.onSleep = nullptr;
  const int64_t waited = os.virtualClock.NowMs() - start;
  EXPECT_GE(waited, CVSModel::kSettleLimitMs);
  // Allows up to two polls beyond the limit, so the accepted range is 30000 to 30199 ms.
  EXPECT_LT(waited, CVSModel::kSettleLimitMs + 2 * CVSModel::kSettlePollMs);
  // A half-read code model is never compared: the load fails, naming the project.
  try {
    model->LoadCurrent();
    ADD_FAILURE() << "a code model that never settled was loaded";
  } catch (const automation::Error& e) {
    EXPECT_NE(e.Description().find("project App "), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("30 seconds"), std::string::npos) << e.Description();
  }
  // The load is refused before a document is made. That differs from a load that fails on the way,
  // which leaves a document behind.
  EXPECT_FALSE(model->RootNode());
  // Bound again once Visual Studio has finished, it loads.
  model->SetProject(Ref(p));
  model->LoadCurrent();
  EXPECT_TRUE(model->RootNode().first_child());
}

// ---- Files and folders ----

TEST_F(CodeModelTest, FolderAndExtensionPerLanguage) {
  struct Row {
    const LanguageCase* language;
    const char* folder;
    const char* ext;
  } rows[] = {
      {&kCSharp, "/full/", ".cs"}, {&kVB, "/full/", ".vb"}, {&kJava, "/full/", ".jsl"},
      {&kCpp, "/dir/", ".h"},      {&kNone, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language->name);
    vs::Project& p = AddProject(*row.language);
    // Both properties are set for every language, with different values, so the result shows which
    // one was read. The project of unknown language must give an empty folder although both are
    // there.
    p.SetProperty("FullPath", Variant("/full/")).SetProperty("ProjectDirectory", Variant("/dir/"));
    auto model = Bind(p);
    EXPECT_EQ(model->GetProjectFolder(), row.folder);
    EXPECT_EQ(model->GetFileExt(), row.ext);
    solution_->projects.clear();
  }
}

TEST_F(CodeModelTest, ShortFilePath) {
  vs::Project& p = AddProject(kCSharp);
  p.SetProperty("FullPath", Variant("C:\\Src\\App\\"));
  auto model = Bind(p);
  struct Row {
    const char* path;
    // The folder is compared without regard to case, but the rest keeps its own spelling: taking
    // the 11 characters of the folder off the first path leaves Shapes\Circle.cs. The folder
    // itself gives an empty string. A path on another drive, or one shorter than the folder, comes
    // back whole.
    const char* expected;
  } rows[] = {
      {"c:\\SRC\\app\\Shapes\\Circle.cs", "Shapes\\Circle.cs"},
      {"C:\\Src\\App\\", ""},
      {"D:\\Src\\App\\Circle.cs", "D:\\Src\\App\\Circle.cs"},
      {"C:\\Src", "C:\\Src"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(model->GetShortFilePath(row.path), row.expected);
  }
}

TEST_F(CodeModelTest, NewFilePathSkipsExistingAndHandedOutPaths) {
  vs::Project& p = AddProject(kCSharp);
  const std::string folder = Folder() + "/";
  p.SetProperty("FullPath", Variant(folder));
  std::filesystem::create_directories(Folder());
  os.files.WriteFileAtomic(folder + "Shape.cs", "class Shape {}");
  auto model = Bind(p);
  // Shape.cs is on the disk, so numbering starts at 1. The next call skips Shape1.cs as well,
  // although no such file exists, because this reader has already handed it out.
  EXPECT_EQ(model->GetNewFilePath("@Shapes#Shape"), folder + "Shape1.cs");
  EXPECT_EQ(model->GetNewFilePath("@Shapes#Shape"), folder + "Shape2.cs");
  // Only the name after the last separator counts, here the percent sign. Classes of different
  // namespaces share one folder, so they also share one row of numbers.
  EXPECT_EQ(model->GetNewFilePath("@Other::Ns%Shape"), folder + "Shape3.cs");
  EXPECT_EQ(model->GetNewFilePath("#Circle"), folder + "Circle.cs");
  // A new reader has handed out nothing yet.
  auto second = std::make_shared<CVSModel>(vs);
  second->SetProject(Ref(p));
  EXPECT_EQ(second->GetNewFilePath("@Shapes#Shape"), folder + "Shape1.cs");
  // A file that has gone since is free again; what was handed out stays
  // taken, under whichever name it was asked for.
  std::filesystem::remove(folder + "Shape.cs");
  // The plain name had never been handed out; it was only blocked by the file, which is gone now.
  EXPECT_EQ(model->GetNewFilePath("@Shapes#Shape"), folder + "Shape.cs");
  // Shape3.cs was handed out above as a numbered Shape. Asked for as a class name of its own it is
  // still taken, so the suffix 1 goes behind the 3.
  EXPECT_EQ(model->GetNewFilePath("#Shape3"), folder + "Shape31.cs");
  EXPECT_EQ(second->GetNewFilePath("#Shape2"), folder + "Shape2.cs");
  EXPECT_EQ(second->GetNewFilePath("@Shapes#Shape"), folder + "Shape.cs");
  // By now this reader has handed out Shape1, Shape2 and Shape. They count as taken whatever the
  // case, so the first free number is 3, and the path keeps the spelling that was asked for.
  EXPECT_EQ(second->GetNewFilePath("@Shapes#SHAPE"), folder + "SHAPE3.cs");
  // Beyond ASCII, a name handed out is still taken in any case.
  EXPECT_EQ(second->GetNewFilePath("#Caf\xC3\xA9"), folder + "Caf\xC3\xA9.cs");
  // The literal is split because a hex escape takes in every hex digit that follows; joined, the 1
  // would become part of the escape.
  EXPECT_EQ(second->GetNewFilePath("#CAF\xC3\x89"), folder + "CAF\xC3\x89" "1.cs");
}

TEST_F(CodeModelTest, NewFilePathRefusesNamesThatAreNoFileNames) {
  vs::Project& p = AddProject(kCSharp);
  const std::string folder = Folder() + "/";
  p.SetProperty("FullPath", Variant(folder));
  std::filesystem::create_directories(Folder());
  auto model = Bind(p);
  // A NUL cut every candidate to the (existing) project folder: the search
  // never ended. Separators and device names made paths outside the
  // project or to a device.
  for (std::string id : {std::string("@Shop#\0Discount", 15), std::string("@Shop#Dis\ncount"),
                         std::string("@Shop#../../../outside/Escaped"), std::string("@Shop#..\\x"),
                         std::string("@Shop#CON"), std::string("@Shop#"), std::string("Discount"),
                         std::string("@Shop#.."), std::string("@Shop#Discount.")}) {
    // The id with the NUL is built with its length, 6 + 1 + 8 = 15, because a string made from the
    // bare literal would end at the NUL. The id Discount has no separator in front of a class name
    // and is refused like the one that ends in #.
    SCOPED_TRACE(id);
    try {
      model->GetNewFilePath(id);
      ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), automation::errors::kInvalidProcedureCall);
      EXPECT_NE(e.Description().find("not a valid file name"), std::string::npos);
    }
    // The same ids must not raise when an element is looked up: there, a bad id simply means that
    // nothing is found.
    EXPECT_EQ(model->CodeIDToElement(id), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ + "/outside"));
  EXPECT_EQ(model->GetNewFilePath("@Shop#Caf\xC3\xA9"), folder + "Caf\xC3\xA9.cs");
}

TEST_F(CodeModelTest, NewFilePathWithoutLanguageIsEmpty) {
  vs::Project& p = AddProject(kNone);
  auto model = Bind(p);
  // With no known language there is neither a folder nor an extension to build on, so the answer
  // is an empty string and not an error.
  EXPECT_EQ(model->GetNewFilePath("@Shapes#Shape"), "");
}

TEST_F(CodeModelTest, AReaderWithoutProjectOrInstanceRaisesObjectNotSet) {
  vs::Project& p = AddProject(kCSharp);
  p.AddFile("Circle.cs").AddNamespace("Shapes").AddClass("Circle");
  struct Row {
    const char* what;
    std::function<void(CVSModel&)> call;
  };
  const Row rows[] = {
      {"binding to nothing", [](CVSModel& m) { m.SetProject(nullptr); }},
      {"loading unbound", [](CVSModel& m) { m.LoadCurrent(); }},
      {"project folder unbound",
       [](CVSModel& m) {
         // Set by hand because an unknown language would return an empty folder before the missing
         // project is touched.
         m.Language = kLanguageCSharp;
         m.GetProjectFolder();
       }},
      {"new file path unbound",
       [](CVSModel& m) {
         m.Language = kLanguageCSharp;
         m.GetNewFilePath("@Shapes#Circle");
       }},
      {"type lookup unbound", [](CVSModel& m) { m.CodeTypeFromFullName("Shapes.Circle"); }},
      {"type lookup without the instance",
       [&](CVSModel& m) {
         m.SetProject(Ref(p));
         // The project stays bound and only the instance is taken away. The lookup names a file,
         // which is the case that needs the instance.
         m.DTE = nullptr;
         m.CodeTypeFromFullName("Shapes.Circle", Folder() + "/Circle.cs");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new reader per row, so nothing bound by one call helps the next. The add-in holds no
    // current reader in this test, so the file services fall back to this one.
    CVSModel model(vs);
    try {
      row.call(model);
      ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), automation::errors::kObjectNotSet);
    }
  }
}

// A collection that answers Nothing for a name it does not hold.
class FakeItems : public automation::Dispatchable<FakeItems> {
 public:
  struct Entry {
    std::string name;
    std::shared_ptr<FakeItems> nested;
  };
  // One class serves as both collection and item: Count and Item answer for the collection,
  // ProjectItems and Name for the item. The table is built once and shared by all instances.
  static const automation::MemberTable<FakeItems>& Members() {
    static const auto table =
        automation::MemberTable<FakeItems>()
            .Get("Count", [](FakeItems& c, automation::Args&) { return Variant(static_cast<int32_t>(c.entries.size())); })
            .Method("Item", [](FakeItems& c, automation::Args& a) {
              // Numbers count from 1, as automation collections do, hence the subtraction.
              if (a[0].IsNumeric()) return Variant(ObjectPtr(c.items.at(a[0].ToLong() - 1)));
              for (size_t i = 0; i < c.entries.size(); ++i)
                if (c.entries[i].name == a[0].ToString()) return Variant(ObjectPtr(c.items[i]));
              return Variant(ObjectPtr());
            })
            .Get("ProjectItems", [](FakeItems& c, automation::Args&) { return Variant(ObjectPtr(c.nested)); })
            .Get("Name", [](FakeItems& c, automation::Args&) { return Variant(c.name); });
    return table;
  }
  // Returns the collection inside the new item, not the item, so a chained Add goes one level
  // deeper. The two lists must grow together, because Item finds a name in one and takes the
  // object from the other at the same index.
  std::shared_ptr<FakeItems> Add(const std::string& itemName) {
    auto item = std::make_shared<FakeItems>();
    item->name = itemName;
    item->nested = std::make_shared<FakeItems>();
    entries.push_back({itemName, item->nested});
    items.push_back(item);
    return item->nested;
  }
  std::string name;
  std::shared_ptr<FakeItems> nested;
  std::vector<Entry> entries;
  std::vector<std::shared_ptr<FakeItems>> items;
};

TEST_F(CodeModelTest, GetProjectItemSearchesNestedItemsInOrder) {
  vs::Project& p = AddProject(kCSharp);
  auto model = Bind(p);
  auto top = std::make_shared<FakeItems>();
  top->Add("Top.cs");
  auto forms = top->Add("Forms");
  forms->Add("Deep")->Add("Main.cs");
  top->Add("Other")->Add("Main.cs");
  ObjectPtr found = model->GetProjectItem(top, "Main.cs");
  ASSERT_TRUE(found);
  // Two items are named Main.cs. The one under Forms/Deep must win over the one directly under
  // Other, though it lies deeper, because Forms is searched to the bottom before Other is looked
  // at.
  EXPECT_TRUE(automation::Is(found, forms->items[0]->nested->items[0]));
  EXPECT_EQ(model->GetProjectItem(top, "Top.cs")->Get("Name").ToString(), "Top.cs");
  EXPECT_FALSE(model->GetProjectItem(top, "Missing.cs"));
}

TEST_F(CodeModelTest, GetProjectItemPassesTheCollectionsError) {
  vs::Project& p = AddProject(kCSharp);
  p.AddFile("Top.cs");
  p.AddFile("Forms/Main.cs");
  auto model = Bind(p);
  ObjectPtr items = model->Project->GetObjectRef("ProjectItems");
  ObjectPtr top = model->GetProjectItem(items, "Top.cs");
  ASSERT_TRUE(top);
  EXPECT_EQ(model->ProjectItemFullPath(top), Folder() + "/Top.cs");
  try {
    model->GetProjectItem(items, "Main.cs");
    ADD_FAILURE() << "the stand-in raises for a name its collection does not hold";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.Number(), static_cast<int32_t>(0x80070057u));
  }
}

// ---- Code ids ----

struct CodeIdCase {
  const char* codeId;
  const char* expected;  // "" when nothing is found
};

class CodeIdTest : public CodeModelTest {
 protected:
  // Shapes.Circle with a variable, functions and a property, in `language`.
  std::shared_ptr<CVSModel> Shapes(const LanguageCase& language) {
    vs::Project& p = AddProject(language);
    vs::CodeElement& circle = p.AddFile("Circle.x").AddNamespace("Shapes").AddClass("Circle");
    circle.AddVariable("radius", "double");
    circle.AddFunction("Area", "double");
    circle.AddFunction("Scale").Param("by", "System.Int32").Param("name", "System.String");
    // Written with const and stray blanks on purpose: the id has to come out as Label(char*).
    circle.AddFunction("Label").Param("text", " const char * ");
    // The parameter hangs on the getter. The id Item(int) must find the property through it, while
    // the id made from the property has empty parentheses.
    circle.AddProperty("Item", "double").Extra().getter->Param("index", "int");
    circle.AddProperty("Radius", "double", true, false);
    return Bind(p);
  }
  // Checks both directions: the id is resolved to an element, and that element is turned back into
  // an id. The two need not be equal, since several spellings lead to one element: Area and Area()
  // both come back as Shapes.Circle.Area().
  void Check(CVSModel& model, const std::vector<CodeIdCase>& rows) {
    for (const CodeIdCase& row : rows) {
      SCOPED_TRACE(row.codeId);
      ObjectPtr found = model.CodeIDToElement(row.codeId, "");
      if (!*row.expected) {
        EXPECT_FALSE(found);
        continue;
      }
      // On failure this leaves Check and with it the remaining rows; the test that called it
      // carries on.
      ASSERT_TRUE(found);
      EXPECT_EQ(model.CodeElementToCodeID(found), row.expected);
    }
  }
};

TEST_F(CodeIdTest, CSharp) {
  auto model = Shapes(kCSharp);
  // The rows show that @ and # are interchangeable between scopes and that a dotted name works as
  // it is. Parameter types are compared by their last part, so System.Int32 matches Int32, and are
  // separated by a comma and a blank.
  Check(*model, {
                    {"@Shapes@Circle", "Shapes.Circle"},
                    {"@Shapes#Circle", "Shapes.Circle"},
                    {"Shapes.Circle", "Shapes.Circle"},
                    {"@Shapes@Circle%Area()", "Shapes.Circle.Area()"},
                    {"@Shapes@Circle%Area", "Shapes.Circle.Area()"},
                    {"@Shapes@Circle$radius", "Shapes.Circle.radius"},
                    {"@Shapes@Circle%Label(char*)", "Shapes.Circle.Label(char*)"},
                    {"@Shapes@Circle%Scale(Int32, String)", "Shapes.Circle.Scale(Int32, String)"},
                    {"@Shapes@Circle%Item(int)", "Shapes.Circle.Item()"},
                    {"@Shapes@Circle%Radius()", "Shapes.Circle.Radius()"},
                    {"@Shapes@Square", ""},
                    {"@Shapes@Circle%Perimeter()", ""},
                    {"@Shapes@Circle$diameter", ""},
                    {"", ""},
                });
}

TEST_F(CodeIdTest, VBPutsTheRootNamespaceInFront) {
  vs::Project& p = AddProject(kVB);
  // Ids leave the root namespace out, so @Shapes@Circle stands for App.Shapes.Circle. The id
  // #Circle becomes App.Circle, which does not exist.
  p.SetProperty("RootNamespace", Variant("App"));
  vs::CodeElement& circle = p.AddFile("Circle.vb").AddNamespace("App.Shapes").AddClass("Circle");
  // VB ids use the language's own type names. System.Int32 has to be written as Integer, and the
  // row with Int32 must find nothing.
  circle.AddFunction("Scale").Param("by", "System.Int32").Param("name", "System.String");
  auto model = Bind(p);
  Check(*model, {
                    {"@Shapes@Circle", "App.Shapes.Circle"},
                    {"#Circle", ""},
                    {"@Shapes@Circle%Scale(Integer, String)", "App.Shapes.Circle.Scale(Integer, String)"},
                    {"@Shapes@Circle%Scale(Int32, String)", ""},
                });
}

TEST_F(CodeIdTest, CppSeparatorAndAnonymousNamespaces) {
  auto model = Shapes(kCpp);
  // The anonymous scope is passed over, so the second id leads to the same class as the first. The
  // third is already in C++ form.
  for (const char* id : {"@Shapes@Circle", "@Shapes@<anonymous>@Circle", "Shapes::Circle"}) {
    SCOPED_TRACE(id);
    ObjectPtr circle = model->CodeIDToElement(id, "");
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->Get("Name").ToString(), "Circle");
  }
  ObjectPtr label = model->CodeIDToElement("@Shapes@Circle%Label(char*)", "");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Get("Name").ToString(), "Label");
}

TEST_F(CodeIdTest, PartialClassResolvesToThePartOfTheFile) {
  vs::Project& p = AddProject(kCSharp);
  vs::CodeElement& first = p.AddFile("Circle.cs").AddNamespace("Shapes").AddClass("Circle");
  first.isPartial = true;
  first.AddFunction("Area", "double");
  // Both parts have the same full name, so the name alone cannot tell them apart; the file name
  // has to decide.
  vs::CodeElement& second = p.AddFile("Circle.Designer.cs").AddNamespace("Shapes").AddClass("Circle");
  second.isPartial = true;
  second.AddFunction("InitializeComponent");
  auto model = Bind(p);
  // The add-in's way back to the instance: the linked project of the
  // current record, found in the running-object table.
  os.factory.Register(quillet::kUtilityClsid, quillet::Utility::Creator(os.runningObjects));
  p.WriteProjectFile();
  vs.CurrentProjectGuid = kProjectGuid;
  vs.CurrentSyncDoc = std::make_shared<pugi::xml_document>();
  vs.CurrentSyncDoc->append_child("CorvaneSync").append_child("SolutionPath").text().set((root_ + "/App.sln").c_str());
  // From here on, calls to UserControl can only come from the lookup below, which makes the later
  // count proof of the search for the instance.
  studio.Calls().Reset();
  const std::string designer = Folder() + "/Circle.Designer.cs";
  ObjectPtr part = model->CodeTypeFromFullName("Shapes.Circle", designer);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetObjectRef("ProjectItem")->Get("FileNames", {Variant(int16_t{1})}).ToString(), designer);
  EXPECT_GT(studio.Calls().To("UserControl"), 0) << "the instance is searched for";
  EXPECT_NE(studio.FindDocument(designer), nullptr) << "the file is opened so its code model loads";

  ObjectPtr init = model->CodeIDToElement("@Shapes@Circle%InitializeComponent()", designer);
  ASSERT_TRUE(init);
  EXPECT_EQ(init->Get("Name").ToString(), "InitializeComponent");
  // Area is declared in the other part. With a file name given, the member search must stay within
  // that file's part and find nothing; the next line finds it through Circle.cs.
  EXPECT_FALSE(model->CodeIDToElement("@Shapes@Circle%Area()", designer));
  EXPECT_TRUE(model->CodeIDToElement("@Shapes@Circle%Area()", Folder() + "/Circle.cs"));
  // Without a file name the code model's own answer stands.
  EXPECT_TRUE(model->CodeTypeFromFullName("Shapes.Circle"));
}

TEST_F(CodeIdTest, Release2003ResolvesMembersWithoutAskingForParts) {
  // A 2003 instance reports "7.10" and its code model has no partial
  // declarations; a member resolved with its file must still be found.
  auto old = vs::VisualStudio::Start(os, "7.1", vs::StartOptions::UserStarted());
  vs::Project& p = old.AddSolution(root_ + "/Old.sln")
                       .AddProject("Old", kCSharp.projectKind, kProjectGuid, root_ + "/Old");
  p.SetLanguage(kCSharp.languageGuid);
  vs::CodeElement& circle = p.AddFile("Circle.cs").AddNamespace("Shapes").AddClass("Circle");
  circle.AddFunction("Area", "double");
  circle.AddProperty("Radius", "double");
  auto model = Bind(p);
  const std::string file = root_ + "/Old/Circle.cs";
  ASSERT_EQ(model->DTE->Get("Version").ToString(), "7.10");
  for (const char* id : {"@Shapes@Circle%Area()", "@Shapes@Circle%Radius()"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(model->CodeIDToElement(id, file));
  }
  ObjectPtr type = model->CodeTypeFromFullName("Shapes.Circle", file);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->Get("Name").ToString(), "Circle");
  // The add-in belongs to the fixture and outlives this local instance, so its reference to a
  // reader bound to it is dropped before the instance closes.
  vs.CurrentProject.reset();
  old.Close();
}

TEST_F(CodeIdTest, LookupFailureGivesNothingButAVanishedInstanceRaises) {
  auto model = Shapes(kCSharp);
  // Fails every call from the first one on with an ordinary automation error. Both a member and a
  // type must then come back as null, without an exception.
  studio.Faults().FailFrom(1, automation::errors::kInvalidProcedureCall);
  EXPECT_FALSE(model->CodeIDToElement("@Shapes@Circle%Area()", ""));
  EXPECT_FALSE(model->CodeIDToElement("@Shapes@Circle", ""));
  // Gone is not "no such element": a caller must not report it as one.
  for (int32_t gone : {automation::errors::kServerUnavailable, automation::errors::kRpcDisconnected}) {
    studio.Faults().Clear();
    studio.Faults().FailFrom(1, gone);
    EXPECT_THROW(model->CodeIDToElement("@Shapes@Circle%Area()", ""), automation::Error);
  }
}

}  // namespace
}  // namespace halyard
