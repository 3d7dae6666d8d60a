#include <gtest/gtest.h>

#include <functional>


#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "addin/TessaryVS.h"
#include "automation/Error.h"
#include "codemodel/CVSModel.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/Documents.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/VisualStudio.h"
#include "standins/visualstudio/internal/Instance.h"
#include "ui/scripted/ScriptedShell.h"

namespace vs = standins::vs;
using automation::Error;
using automation::ObjectPtr;
using automation::Variant;

namespace {

// The project type put in the solution entry of each C# project below; the tests vary the entry's
// other fields around it.
const char* kCs = "{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}";

// Writes a byte order mark and then each character followed by a zero byte, which is little-endian
// UTF-16 for ASCII input only. "Hi" becomes the six bytes FF FE 48 00 69 00. A character above 7F
// would come out wrong, since its byte is copied and not decoded.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

class LoaderTest : public testing::Test {
 protected:
  // The instance is default-constructed with the other members and started only here in the body,
  // when the temporary folder and the platform it runs on both exist.
  LoaderTest() : root_(temp_.Path()), os_(platform::native::NativeOptions::ForTests(root_)) {
    vs_ = vs::VisualStudio::Start(os_, "8.0", vs::StartOptions::UserStarted());
  }
  // Creates missing parent folders and replaces an existing file, which lets a test write the same
  // solution again for each row of a table. Binary mode keeps CR LF pairs and NUL bytes as given.
  // The stream is a temporary, so it is flushed and closed before the call returns and the loader
  // can open the file at once.
  void Write(const std::string& rel, const std::string& bytes) {
    auto path = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so
  // a test that searches the result for some text fails on that search.
  std::string Read(const std::string& rel) {
    std::ifstream in(std::filesystem::path(root_) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Starts with an empty line before the header and ends with an empty Global section. Tests that
  // need other shapes cut or insert at known places: the first two characters are that empty line,
  // and the text "Global" with its line end is eight characters long.
  static std::string Sln(const std::string& version, const std::string& projects) {
    return "\r\nMicrosoft Visual Studio Solution File, Format Version " + version + "\r\n" + projects +
           "Global\r\nEndGlobal\r\n";
  }
  // The path is written as given, so callers pass backslashes as solution files hold them. The
  // GUID here is the solution's own record of the project and may differ from the one inside the
  // project file.
  static std::string Entry(const std::string& type, const std::string& name, const std::string& path,
                           const std::string& guid) {
    return "Project(\"" + type + "\") = \"" + name + "\", \"" + path + "\", \"" + guid + "\"\r\nEndProject\r\n";
  }
  // Puts the whole project on one line with the fixed root namespace "Root". The items are raw XML
  // placed in a single ItemGroup, and nothing is escaped, so names with XML special characters
  // would break the file.
  static std::string MsBuild(const std::string& guid, const std::string& items) {
    return "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"><PropertyGroup><ProjectGuid>" +
           guid + "</ProjectGuid><RootNamespace>Root</RootNamespace></PropertyGroup><ItemGroup>" + items +
           "</ItemGroup></Project>";
  }
  // A solution with one C# project P holding `sources` (name, text).
  vs::Project& LoadCs(const std::vector<std::pair<std::string, std::string>>& sources) {
    // Builds the item list in the order of the sources, so the project's items and their code
    // elements can be checked by position.
    std::string items;
    for (auto& [name, text] : sources) {
      items += "<Compile Include=\"" + name + "\" />";
      Write("P/" + name, text);
    }
    Write("P/P.csproj", MsBuild("{AB}", items));
    Write("S.sln", Sln("9.00", Entry(kCs, "P", "P\\P.csproj", "{AB}")));
    vs_.OpenSolution(root_ + "/S.sln");
    // The reference does not keep the project alive. It serves until another solution is opened,
    // after which the project must be taken from the solution again.
    return *vs_.GetSolution().projects.at(0);
  }
  // Turns a model object into the pointer that automation calls are made on, so a test can hand
  // over the result of shared_from_this() and then use Get, Call and GetObjectRef by member name.
  static ObjectPtr Obj(const std::shared_ptr<automation::Object>& o) { return o; }

  // The order of these members matters: the root path comes from the folder, the platform from the
  // root path, and the instance runs on the platform. Destruction goes the other way, so the
  // instance is gone before the platform and the folder it uses.
  platform::testing::TempFolder temp_{"halyard-vsload"};
  std::string root_;
  platform::native::NativePlatform os_;
  vs::VisualStudio vs_;
};

TEST_F(LoaderTest, SolutionFileVariants) {
  struct Row {
    std::string name;
    std::string bytes;
    std::string version;
  };
  std::string body = Entry(kCs, "P", "P\\P.csproj", "{AB}");
  // Each row is the same solution in another encoding or layout. Dropping two characters in the
  // first row removes the leading CR LF, so the header stands on the very first line; the second
  // row has both a UTF-8 byte order mark and the empty line before it.
  std::vector<Row> rows = {
      {"2003 plain", Sln("8.00", body).substr(2), "8.00"},
      {"2005 with BOM and blank line", "\xEF\xBB\xBF" + Sln("9.00", body), "9.00"},
      {"2008 UTF-16", Utf16(Sln("10.00", body)), "10.00"},
      {"LF line ends", automation::ReplaceAll(Sln("9.00", body), "\r\n", "\n"), "9.00"},
  };
  // The GUID differs from the "{AB}" of the solution entry on purpose: equal values could not show
  // which of the two files the project's guid is taken from.
  Write("P/P.csproj", MsBuild("{ab-file}", ""));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write("S.sln", row.bytes);
    vs::Solution& s = vs_.OpenSolution(root_ + "/S.sln");
    EXPECT_EQ(s.formatVersion, row.version);
    ASSERT_EQ(s.projects.size(), 1u);
    EXPECT_EQ(s.projects[0]->uniqueName, "P\\P.csproj");
    EXPECT_EQ(s.projects[0]->guid, "{ab-file}");  // as the project file holds it
    EXPECT_FALSE(s.projects[0]->unloaded);
  }
}

// The list holds near misses as well as nonsense: "9" and "9.00.1" both resemble the accepted
// "9.00", so a reader that compared only a prefix or the numeric value would open them and fail
// here.
TEST_F(LoaderTest, OtherFormatVersionsAreRefused) {
  Write("P/P.csproj", MsBuild("{ab-file}", ""));
  for (const char* version : {"11.00", "7.00", "9", "banana", "9.00.1"}) {
    SCOPED_TRACE(version);
    Write("S.sln", Sln(version, Entry(kCs, "P", "P\\P.csproj", "{AB}")));
    try {
      vs_.OpenSolution(root_ + "/S.sln");
      // Reached only when no error was raised. ADD_FAILURE records the failure without leaving the
      // test, so the remaining versions are still tried.
      ADD_FAILURE() << "opened";
    } catch (const automation::Error& e) {
      // The message must name the refused version exactly. For "9" it has to contain "format
      // version 9 is not one of", which a message about "9.00" would not satisfy.
      EXPECT_NE(e.Description().find(std::string("format version ") + version + " is not one of"), std::string::npos)
          << e.Description();
    }
  }
}

TEST_F(LoaderTest, SolutionFoldersNestAndBrokenProjectsStayUnloaded) {
  const std::string folder = vs::kind::kSolutionFolderInFile;
  Write("S.sln", Sln("9.00", Entry(kCs, "A", "A\\A.csproj", "{A}") + Entry(folder, "Outer", "Outer", "{F1}") +
                                 Entry(folder, "Inner", "Inner", "{F2}") + Entry(kCs, "B", "B\\B.csproj", "{B}") +
                                 Entry(kCs, "Gone", "Gone\\Gone.csproj", "{G}") +
                                 Entry(kCs, "Junk", "Junk\\Junk.csproj", "{J}"))
                     .insert(0, "")
                     .replace(Sln("9.00", "").size() - 11 + 0, 0, "") +
                 "");
  // The nesting section goes inside Global.
  std::string sln = Read("S.sln");
  // Inserts directly after the first "Global" line, whose text and line end take eight characters.
  // Each nesting line reads child = parent: Inner goes into Outer and B into Inner, while the last
  // line would put Outer into B and close a loop.
  sln.replace(sln.find("Global\r\n") + 8, 0,
              "\tGlobalSection(NestedProjects) = preSolution\r\n\t\t{F2} = {F1}\r\n\t\t{B} = {F2}\r\n"
              "\t\t{F1} = {B}\r\n\tEndGlobalSection\r\n");
  Write("S.sln", sln);
  // Only A and B get a readable project file. Gone is left without a file and Junk gets bytes that
  // are not XML, giving two different ways for a project to fail to load.
  Write("A/A.csproj", MsBuild("{A}", ""));
  Write("B/B.csproj", MsBuild("{B}", ""));
  // The length is passed because the text begins with a NUL; without it the string would end there
  // and the file would be empty instead of binary.
  Write("Junk/Junk.csproj", std::string("\x00\x01\x02<Proj", 8));
  vs_.OpenSolution(root_ + "/S.sln");
  ObjectPtr projects = vs_.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects");
  ASSERT_EQ(projects->Get("Count").ToLong(), 4);  // A, Outer, Gone, Junk; the loop {F1} = {B} is ignored
  // Automation indexes start at 1 and follow the order of the solution file. With Inner and B
  // moved below Outer, the top level is A at 1, Outer at 2, Gone at 3 and Junk at 4.
  ObjectPtr outer = projects->GetObjectRef("Item", {Variant(2)});
  EXPECT_EQ(outer->Get("Kind").ToString(), vs::kind::kSolutionFolder);
  // A folder's ProjectItems hold wrappers, and the Object of a wrapper is the nested project or
  // folder itself. The same step is taken twice here, from Outer to Inner and from Inner to B.
  ObjectPtr inner = outer->GetObjectRef("ProjectItems")->GetObjectRef("Item", {Variant(1)})->GetObjectRef("Object");
  ObjectPtr b = inner->GetObjectRef("ProjectItems")->GetObjectRef("Item", {Variant(1)})->GetObjectRef("Object");
  EXPECT_EQ(b->Get("FullName").ToString(), root_ + "/B/B.csproj");
  for (int i : {3, 4}) {
    ObjectPtr broken = projects->GetObjectRef("Item", {Variant(i)});
    EXPECT_EQ(broken->Get("Kind").ToString(), vs::kind::kUnloadedProject);
    // A project that failed to load still answers Kind, so a client can recognise it, but raises
    // an error for its path. Clients that walk all projects have to check Kind first.
    EXPECT_THROW(broken->Get("FullName"), Error);
  }
}

TEST_F(LoaderTest, BadSolutionFilesFailClearly) {
  struct Row {
    std::string name;
    std::string bytes;
  };
  // The literal is split after 7F because a hex escape takes every hex digit that follows, and the
  // E of "ELF" would become part of it. The count of 8 keeps the NUL in the middle of the text.
  for (const Row& row : std::vector<Row>{{"empty", ""},
                                         {"binary", std::string("\x7F" "ELF\x00\x01\x02\x03", 8)},
                                         {"other text", "hello world\n"}}) {
    SCOPED_TRACE(row.name);
    Write("Bad.sln", row.bytes);
    // Goes through the automation Open and not the C++ call, so it shows that the failure reaches
    // a client as an automation error.
    EXPECT_THROW(vs_.Dte()->GetObjectRef("Solution")->Call("Open", {Variant(root_ + "/Bad.sln")}), Error);
  }
  EXPECT_THROW(vs_.OpenSolution(root_ + "/Missing.sln"), Error);
  // Truncated in the middle of a project line: what is complete is kept.
  std::string full = Sln("9.00", Entry(kCs, "A", "A\\A.csproj", "{A}") + Entry(kCs, "B", "B\\B.csproj", "{B}"));
  // Cuts just after the B of project B's name, before the closing quote. The entry of A is
  // complete up to its EndProject line and is therefore the one project expected.
  Write("T.sln", full.substr(0, full.find("\"B\"") + 2));
  EXPECT_EQ(vs_.OpenSolution(root_ + "/T.sln").projects.size(), 1u);

  // Solution folders nested 256 deep open; one more is refused, in
  // whichever order the file links them.
  for (auto [depth, innermostFirst] : {std::pair{256, false}, {257, false}, {257, true}}) {
    SCOPED_TRACE(std::to_string(depth) + (innermostFirst ? ", innermost link first" : ""));
    std::string entries, nesting;
    for (int i = 0; i < depth; ++i) {
      entries += Entry(vs::kind::kSolutionFolder, "F" + std::to_string(i), "F" + std::to_string(i),
                       "{F" + std::to_string(i) + "}");
      // Folder i lies in folder i - 1, so the chain is as deep as the number of folders. For i = 0
      // the text would name a folder F-1 that does not exist; the test on the next line leaves
      // that link out and F0 becomes the root.
      std::string link = "\t\t{F" + std::to_string(i) + "} = {F" + std::to_string(i - 1) + "}\r\n";
      if (i > 0) nesting = innermostFirst ? link + nesting : nesting + link;
    }
    // The file is spelled out because Sln has no place for a section inside Global.
    Write("Deep.sln", "\r\nMicrosoft Visual Studio Solution File, Format Version 9.00\r\n" + entries +
                          "Global\r\n\tGlobalSection(NestedProjects) = preSolution\r\n" + nesting +
                          "\tEndGlobalSection\r\nEndGlobal\r\n");
    // At the limit the solution opens with a single top-level project, F0, since every other
    // folder is nested below it. With 257 folders the whole solution is refused, not just the
    // innermost folder.
    if (depth == 256)
      EXPECT_EQ(vs_.OpenSolution(root_ + "/Deep.sln").projects.size(), 1u);
    else
      EXPECT_THROW(vs_.OpenSolution(root_ + "/Deep.sln"), Error);
  }
}

TEST_F(LoaderTest, ProjectFileFormats) {
  // Covers the ways the older format names a file: beside the project, in subfolders, as a form,
  // and through a Link whose target lies elsewhere. Form1.cs is never written to disk, so its item
  // and its designer mark come from the project file alone.
  Write("Old/Old.csproj",
        "<VisualStudioProject><CSHARP ProjectType=\"Local\" ProjectGuid=\"{OLD}\"><Build><Settings "
        "RootNamespace=\"OldRoot\"/></Build><Files><Include><File RelPath=\"A.cs\" BuildAction=\"Compile\"/>"
        "<File RelPath=\"Sub\\Deeper\\B.cs\" BuildAction=\"Compile\"/><File RelPath=\"Form1.cs\" SubType=\"Form\"/>"
        "<File RelPath=\"Version.cs\" Link=\"..\\Common\\Version.cs\" BuildAction=\"Compile\"/>"
        "</Include></Files></CSHARP></VisualStudioProject>");
  Write("Old/A.cs", "namespace Old { class A {} }");
  Write("Common/Version.cs", "namespace Old { class Version {} }");
  Write("Old/Sub/Deeper/B.cs", "namespace Old.Sub { class B {} }");
  // Main.Designer.cs depends on Main.cs and so becomes a child of that item instead of standing
  // beside it. The Folder entry has no files, yet must still give an item.
  Write("New/New.csproj",
        MsBuild("{NEW}", "<Compile Include=\"Main.cs\"><SubType>Form</SubType></Compile>"
                         "<Compile Include=\"Main.Designer.cs\"><DependentUpon>Main.cs</DependentUpon></Compile>"
                         "<Folder Include=\"Empty\\\" />"));
  Write("Native/Native.vcproj",
        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><VisualStudioProject ProjectType=\"Visual C++\" "
        "Name=\"Native\" ProjectGUID=\"{VC}\"><Files><Filter Name=\"Headers\"><File RelativePath=\".\\x.h\"/>"
        "</Filter></Files></VisualStudioProject>");
  // The GUIDs in the solution, {O}, {N} and {V}, all differ from those in the project files, so
  // the guid checks below show that the project file's value is the one kept in each of the three
  // formats.
  Write("S.sln", Sln("9.00", Entry(kCs, "Old", "Old\\Old.csproj", "{O}") + Entry(kCs, "New", "New\\New.csproj", "{N}") +
                                 Entry(vs::kind::kCppProject, "Native", "Native\\Native.vcproj", "{V}")));
  vs::Solution& s = vs_.OpenSolution(root_ + "/S.sln");
  ASSERT_EQ(s.projects.size(), 3u);
  vs::Project& old = *s.projects[0];
  EXPECT_EQ(old.guid, "{OLD}");
  EXPECT_EQ(old.fileFormat, "2003");
  // An ASSERT, because the project's items are dereferenced in the next check. The path is asked
  // for with forward slashes although the project file wrote backslashes, so the loader must have
  // converted it.
  ASSERT_NE(old.FindItemByPath(root_ + "/Old/Sub/Deeper/B.cs"), nullptr);
  EXPECT_TRUE(old.FindItemByPath(root_ + "/Old/Form1.cs")->designer);
  ObjectPtr props = Obj(old.shared_from_this())->GetObjectRef("Properties");
  EXPECT_EQ(props->GetObjectRef("Item", {Variant("RootNamespace")})->Get("Value").ToString(), "OldRoot");
  ObjectPtr model = Obj(old.shared_from_this())->GetObjectRef("CodeModel");
  EXPECT_TRUE(model->GetObjectRef("CodeTypeFromFullName", {Variant("Old.Sub.B")}));
  // A linked file is read from where its Link points, not from beside the project.
  EXPECT_TRUE(model->GetObjectRef("CodeTypeFromFullName", {Variant("Old.Version")}));
  // The item goes by the path of its link target only; the RelPath beside the project must not
  // find it.
  EXPECT_EQ(old.FindItemByPath(root_ + "/Old/Version.cs"), nullptr);

  vs::Project& fresh = *s.projects[1];
  EXPECT_EQ(fresh.guid, "{NEW}");
  ASSERT_EQ(fresh.items.size(), 2u);  // Main.cs (with its designer part below) and Empty
  // Uses at(0) on the child list, so a missing child raises an exception and fails the test
  // instead of reading past the end.
  EXPECT_EQ(fresh.items[0]->items.at(0)->path, root_ + "/New/Main.Designer.cs");
  EXPECT_TRUE(fresh.items[1]->IsFolder());

  vs::Project& native = *s.projects[2];
  EXPECT_EQ(native.guid, "{VC}");
  // A filter of the C++ project file becomes an item that holds its files. The leading ".\" of the
  // file's path is gone from the full path checked next.
  EXPECT_EQ(native.items.at(0)->name, "Headers");
  EXPECT_EQ(native.items[0]->items.at(0)->path, root_ + "/Native/x.h");
  // Non-C# projects load their items but no code model.
  EXPECT_EQ(Obj(native.shared_from_this())->GetObjectRef("CodeModel")->GetObjectRef("CodeElements")->Get("Count").ToLong(), 0);
}

// An item's Include as the build engine reads it: lists separated by ';'
// and '*'/'?' in the file name, less what Exclude names; what it cannot
// evaluate here (properties, patterns in folder names) names no file.
TEST_F(LoaderTest, ItemIncludesWithListsAndPatternsNameTheirFiles) {
  // Capitals are mixed on purpose, because both the matching and the order of matches are to
  // ignore case. Gen/Deep/C.cs exists so that the double-star pattern would have something to find
  // if it were evaluated.
  for (const char* file : {"Gen/Tide.cs", "Gen/alpha.cs", "Gen/Beta.cs", "Gen/Beta.txt", "Gen/Old.cs", "A.cs", "B.cs",
                           "Gen/Deep/C.cs"})
    Write(std::string("P/") + file, "class X {}");
  // Matches come in name order without regard to case: alpha precedes Beta, where byte order would
  // put Beta first. Exclude takes lists and patterns too, so "Gen\T*.cs" removes Tide.cs. A file
  // named twice is loaded once, at its first place: Tide.cs leads in the fifth case although the
  // pattern after it matches it again. The last case names no file at all, and the project still
  // opens.
  struct Case {
    const char* items;
    std::vector<std::string> files;  // relative to P, in item order
  } cases[] = {
      {"<Compile Include=\"Gen\\*.cs\" />", {"Gen/alpha.cs", "Gen/Beta.cs", "Gen/Old.cs", "Gen/Tide.cs"}},
      {"<Compile Include=\"Gen\\*.cs\" Exclude=\"Gen\\Old.cs;Gen\\T*.cs\" />", {"Gen/alpha.cs", "Gen/Beta.cs"}},
      {"<Compile Include=\"A.cs; B.cs\" />", {"A.cs", "B.cs"}},
      {"<Compile Include=\"Gen\\B?TA.*\" />", {"Gen/Beta.cs", "Gen/Beta.txt"}},
      {"<Compile Include=\"Gen\\Tide.cs\" /><Compile Include=\"Gen\\*.CS\" />",
       {"Gen/Tide.cs", "Gen/alpha.cs", "Gen/Beta.cs", "Gen/Old.cs"}},
      {"<Compile Include=\"Gen\\**\\*.cs\" /><Compile Include=\"$(Shared)\\A.cs\" />"
       "<Compile Include=\"Missing\\*.cs\" />",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    Write("P/P.csproj", MsBuild("{AB}", c.items));
    Write("S.sln", Sln("9.00", Entry(kCs, "P", "P\\P.csproj", "{AB}")));
    vs::Project& p = *vs_.OpenSolution(root_ + "/S.sln").projects.at(0);
    std::vector<std::string> loaded;
    // Folders are left out and each path is cut down to its part below P. The 3 stands for the
    // "/P/" after the root, so root + "/P/Gen/Tide.cs" becomes "Gen/Tide.cs".
    for (vs::ProjectItem* item : p.AllItems())
      if (!item->IsFolder()) loaded.push_back(item->path.substr(root_.size() + 3));
    EXPECT_EQ(loaded, c.files);
  }
}

TEST_F(LoaderTest, CSharpConstructs) {
  vs::Project& p = LoadCs({{"All.cs", R"(using System;
namespace Outer.Inner
{
    /// <summary>
    /// A shape.
    /// </summary>
    public abstract class Shape : Base, IComparable, IDisposable
    {
        protected internal int count, total;
        public abstract double Area();
        public static void Move(ref int x, params string[] names) {}
        public string Label { get { return ""; } private set {} }
        public int this[int index] { get { return index; } }
        class Hidden { }
        public Shape() {}
    }
    interface IShape : IComparable { void Draw(int times); }
    struct Point { public int X; }
    enum Color { Red, Green = 5 }
    public delegate void Changed(object sender, EventArgs e);
}
)"},
                           {"File.cs", "namespace Scoped.Name;\nclass InFile {}\n"}});
  ObjectPtr model = Obj(p.shared_from_this())->GetObjectRef("CodeModel");
  // Looks types up by full name, the route a client takes, so each use also checks how namespaces
  // and outer types are joined into that name.
  auto type = [&](const std::string& name) { return model->GetObjectRef("CodeTypeFromFullName", {Variant(name)}); };
  ObjectPtr shape = type("Outer.Inner.Shape");
  EXPECT_EQ(shape->Get("Kind").ToLong(), vs::element::kClass);
  EXPECT_EQ(shape->Get("Access").ToLong(), vs::access::kPublic);
  EXPECT_EQ(shape->Get("DocComment").ToString(), "<doc>\r\n<summary>\r\nA shape.\r\n</summary>\r\n</doc>");
  EXPECT_EQ(shape->GetObjectRef("StartPoint")->Get("Line").ToLong(), 7);
  EXPECT_EQ(shape->GetObjectRef("EndPoint")->Get("Line").ToLong(), 16);
  // The base list "Base, IComparable, IDisposable" is divided: Base is found under Bases, and the
  // two interfaces are counted under ImplementedInterfaces.
  EXPECT_EQ(shape->GetObjectRef("Bases")->GetObjectRef("Item", {Variant(1)})->Get("Name").ToString(), "Base");
  EXPECT_EQ(shape->GetObjectRef("ImplementedInterfaces")->Get("Count").ToLong(), 2);

  struct Row {
    int index;
    std::string name;
    int32_t kind;
    int32_t access;
  };
  auto members = automation::ItemsOf(shape->GetObjectRef("Members"));
  // The field declaration "count, total" counts as two members, and a property as one however many
  // accessors it has. The size is asserted first because the rows index into this list.
  ASSERT_EQ(members.size(), 8u);
  // The rows follow source order. Hidden carries no modifier and is private as a nested type, and
  // both names of the field declaration share its "protected internal" access.
  for (const Row& row : std::vector<Row>{{0, "count", vs::element::kVariable, vs::access::kProjectOrProtected},
                                         {1, "total", vs::element::kVariable, vs::access::kProjectOrProtected},
                                         {2, "Area", vs::element::kFunction, vs::access::kPublic},
                                         {3, "Move", vs::element::kFunction, vs::access::kPublic},
                                         {4, "Label", vs::element::kProperty, vs::access::kPublic},
                                         {5, "this", vs::element::kProperty, vs::access::kPublic},
                                         {6, "Hidden", vs::element::kClass, vs::access::kPrivate},
                                         {7, "Shape", vs::element::kFunction, vs::access::kPublic}}) {
    SCOPED_TRACE(row.name);
    ObjectPtr m = members[row.index].ToObject();
    EXPECT_EQ(m->Get("Name").ToString(), row.name);
    EXPECT_EQ(m->Get("Kind").ToLong(), row.kind);
    EXPECT_EQ(m->Get("Access").ToLong(), row.access);
  }
  ObjectPtr move = members[3].ToObject();
  EXPECT_TRUE(move->Get("IsShared").ToBool());
  auto params = automation::ItemsOf(move->GetObjectRef("Parameters"));
  ASSERT_EQ(params.size(), 2u);
  // The type text leaves out the params keyword and keeps only the array type.
  EXPECT_EQ(params[1].ToObject()->GetObjectRef("Type")->Get("AsString").ToString(), "string[]");
  ObjectPtr label = members[4].ToObject();
  EXPECT_FALSE(label->Get("Getter").IsNothing());
  // The setter of Label is private but still present, so a missing Setter, as on the indexer
  // below, means there is no accessor and not that it is inaccessible.
  EXPECT_FALSE(label->Get("Setter").IsNothing());
  EXPECT_TRUE(members[5].ToObject()->Get("Setter").IsNothing());
  EXPECT_EQ(type("Outer.Inner.Shape.Hidden")->Get("FullName").ToString(), "Outer.Inner.Shape.Hidden");

  // An interface lists the interface it extends under Bases, unlike the class above, whose
  // interfaces are found under ImplementedInterfaces.
  EXPECT_EQ(type("Outer.Inner.IShape")->GetObjectRef("Bases")->GetObjectRef("Item", {Variant(1)})->Get("Name").ToString(),
            "IComparable");
  // IShape has no modifier either, but it stands directly in a namespace, where the default is
  // access within the project and not private.
  EXPECT_EQ(type("Outer.Inner.IShape")->Get("Access").ToLong(), vs::access::kProject);
  EXPECT_EQ(type("Outer.Inner.Point")->Get("Kind").ToLong(), vs::element::kStruct);
  ObjectPtr color = type("Outer.Inner.Color");
  auto constants = automation::ItemsOf(color->GetObjectRef("Members"));
  ASSERT_EQ(constants.size(), 2u);
  EXPECT_EQ(constants[1].ToObject()->Get("Kind").ToLong(), vs::element::kVariable);
  // The initial value is kept as source text, so the expected answer is the string "5" and not a
  // number.
  EXPECT_EQ(constants[1].ToObject()->Get("InitExpression").ToString(), "5");
  EXPECT_EQ(type("Outer.Inner.Changed")->Get("Kind").ToLong(), vs::element::kDelegate);
  EXPECT_EQ(type("Scoped.Name.InFile")->Get("Kind").ToLong(), vs::element::kClass);

  // Dotted namespaces become nested ones; System and Microsoft are external.
  auto top = automation::ItemsOf(model->GetObjectRef("CodeElements"));
  std::vector<std::string> names;
  for (auto& t : top) names.push_back(t.ToObject()->Get("Name").ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"Outer", "Scoped", "System", "Microsoft"}));
  EXPECT_EQ(top[0].ToObject()->GetObjectRef("Members")->GetObjectRef("Item", {Variant(1)})->Get("Name").ToString(),
            "Inner");
  EXPECT_EQ(top[2].ToObject()->Get("InfoLocation").ToLong(), vs::location::kExternal);
}

TEST_F(LoaderTest, BadSourcesLoadWhatTheyCan) {
  std::string huge;
  // Puts 3000 classes in one file, one a line, and the check below asks for the last of them,
  // C2999, which is missing if reading stops early.
  for (int i = 0; i < 3000; ++i) huge += "class C" + std::to_string(i) + " { void F() { int x = " + std::to_string(i) + "; } }\n";
  // 20000 parentheses that are never closed, as the start of an expression. Nothing is checked
  // about the class that holds them: the test needs the load to return and the other files to be
  // unaffected.
  std::string deep(20000, '(');
  vs::Project& p = LoadCs({{"Empty.cs", ""},
                           {"Latin1.cs", "namespace L { /// <summary>caf\xE9</summary>\nclass Caf\xE9 {} }"},
                           // A slash written long is not UTF-8, so the file is Windows-1252.
                           {"Overlong.cs", "namespace O { /// <summary>\xC3\xA9\xC0\xAF</summary>\nclass Slash {} }"},
                           {"Broken.cs", "namespace B { class Ok {} class {{{ "},
                           {"Deep.cs", "class D { int x = " + deep + "; }"},
                           {"Huge.cs", huge},
                           {"Binary.cs", std::string("\x00\xFF\x13\x37garbage\x00", 12)}});
  ObjectPtr model = Obj(p.shared_from_this())->GetObjectRef("CodeModel");
  // The file holds the single byte E9, which is not valid UTF-8 before a space. Read as
  // Windows-1252 it is an e with an acute accent, which the model gives as the UTF-8 bytes C3 A9,
  // in the type's name as well as in its comment.
  ObjectPtr cafe = model->GetObjectRef("CodeTypeFromFullName", {Variant("L.Caf\xC3\xA9")});
  EXPECT_EQ(cafe->Get("DocComment").ToString(), "<doc>\r\n<summary>caf\xC3\xA9</summary>\r\n</doc>");
  // One invalid sequence decides for the whole file. The pair C3 A9 would be valid UTF-8 by
  // itself, but with C0 AF behind it all four bytes are read singly as Windows-1252: C3 gives C3
  // 83, A9 gives C2 A9, C0 gives C3 80 and AF gives C2 AF.
  EXPECT_EQ(model->GetObjectRef("CodeTypeFromFullName", {Variant("O.Slash")})->Get("DocComment").ToString(),
            "<doc>\r\n<summary>\xC3\x83\xC2\xA9\xC3\x80\xC2\xAF</summary>\r\n</doc>");
  EXPECT_TRUE(model->GetObjectRef("CodeTypeFromFullName", {Variant("B.Ok")}));
  EXPECT_TRUE(model->GetObjectRef("CodeTypeFromFullName", {Variant("C2999")}));
  // A project file naming a missing source: the build reports it.
  Write("P/P.csproj", MsBuild("{AB}", "<Compile Include=\"Nowhere.cs\" /><Compile Include=\"Broken.cs\" />"));
  // Reopens the rewritten project; the project reference and the code model taken above belong to
  // the solution this replaces.
  vs_.OpenSolution(root_ + "/S.sln");
  vs_.Dte()->GetObjectRef("Solution")->GetObjectRef("SolutionBuild")->Call(
      "BuildProject", {Variant("Debug"), Variant("P\\P.csproj"), Variant(false)});
  auto tasks = vs_.GetInstance().buildTasks;
  // A lower bound, because a broken file may give more than one task. The two checked by index
  // follow the order of the project file: first the file that is absent, then the first error of
  // Broken.cs.
  ASSERT_GE(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].file, root_ + "/P/Nowhere.cs");
  EXPECT_EQ(tasks[0].priority, vs::priority::kHigh);
  EXPECT_EQ(tasks[1].file, root_ + "/P/Broken.cs");
}

// Types that name each other, or themselves, as bases are still released
// with their project once their bases have been asked for.
TEST_F(LoaderTest, TypesNamingEachOtherAsBasesAreReleasedWithTheProject) {
  // Weak pointers, so that the list observes the types without keeping them alive itself.
  std::vector<std::weak_ptr<automation::Object>> types;
  {
    // Holds three shapes of cycle: two interfaces that extend each other, a struct that names
    // itself, and a class that names itself next to a type that is declared nowhere.
    vs::Project& p = LoadCs({{"Cycle.cs",
                              "namespace N { interface IA : IB {} interface IB : IA {} struct S : S {} "
                              "class C : C, Outside {} }"}});
    ObjectPtr model = Obj(p.shared_from_this())->GetObjectRef("CodeModel");
    for (const char* name : {"N.IA", "N.IB", "N.S", "N.C"}) {
      SCOPED_TRACE(name);
      ObjectPtr type = model->GetObjectRef("CodeTypeFromFullName", {Variant(name)});
      ASSERT_TRUE(type);
      // Asked twice: the second answer comes from what the first kept.
      for (int round = 0; round < 2; ++round)
        EXPECT_FALSE(automation::ItemsOf(type->GetObjectRef("Bases")).empty());
      types.push_back(type);
    }
  }
  // Opening a solution without projects drops the first one. The block above has ended by then, so
  // the test's own strong pointers to the model and the types are gone; a type still alive here
  // would be held by a chain of shared pointers among the types.
  Write("Other.sln", Sln("9.00", ""));
  vs_.OpenSolution(root_ + "/Other.sln");
  for (const auto& type : types) EXPECT_TRUE(type.expired());
}

// Where the build says a syntax error is: the line a C# compiler names, and
// nothing for code that is correct.
TEST(SyntaxErrors, NameTheLineOfTheFault) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<int32_t> lines;
  };
  const std::vector<Case> cases = {
      {"an operand missing before ';'", "class B\n{\n  bool F(int beam) { return beam < length +; }\n}\n", {3}},
      {"a parameter list left open", "class Bad {\n  void F( {\n  }\n}\n", {2}},
      // Recovery takes the whole namespace here; the fault is in one method.
      {"a ';' missing before a '}'",
       "namespace N\n{\n  class B\n  {\n    bool F(int beam)\n    {\n      return beam < length\n    }\n  }\n}\n", {7}},
      {"a ';' missing in one of several members",
       "namespace N\n{\n  public enum E { A = 1, B }\n  class B\n  {\n    public int P { get; set; }\n"
       "    void G() { int y = 2; }\n    bool F(int beam)\n    {\n      int x = 1\n    }\n"
       "    void H() { G(); }\n  }\n}\n",
       {10}},
      {"correct code of many kinds",
       "using System.Collections.Generic;\nnamespace N\n{\n  public enum Tide { Low = 1, Rising, High = 10 }\n"
       "  public class C<T> where T : class\n  {\n    public int P { get; set; }\n    private int[] a = { 1, 2 };\n"
       "    public List<T> L = new List<T> { };\n    public C() : base() { }\n"
       "    public T G(T x) { var d = new Dictionary<int, T> { { 1, x } }; return d[1] ?? x; }\n  }\n}\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> lines;
    for (auto& [line, description] : vs::CSharpSyntaxErrors(c.source)) {
      lines.push_back(line);
      EXPECT_FALSE(description.empty());
    }
    // Compares the whole list, so a second error reported for the same fault, or one out of order,
    // fails as much as a wrong line does.
    EXPECT_EQ(lines, c.lines);
  }
}

// An event receiver that records what it is sent. Because it answers calls through a member table
// like other automation objects, it can be passed to Advise directly.
class BuildSink : public automation::Dispatchable<BuildSink> {
 public:
  static const automation::MemberTable<BuildSink>& Members() {
    // The table is built once and shared by all sinks. The handler is therefore given the sink as
    // an argument and captures nothing.
    static const auto table = automation::MemberTable<BuildSink>().Method(
        "OnBuildDone", [](BuildSink& s, automation::Args& a) {
          s.calls.push_back({automation::Arg(a, 0).ToLong(), automation::Arg(a, 1).ToLong()});
          return Variant();
        });
    return table;
  }
  // One pair for each event received, scope first and action second, in order of arrival.
  std::vector<std::pair<int32_t, int32_t>> calls;
};

TEST_F(LoaderTest, BuildReportsErrorsAndWarningsThenBuildDone) {
  LoadCs({{"Good.cs", "class Good {\n#warning check this\n}\n"},
          {"Bad.cs", "class Bad {\n  void F( {\n  }\n}\n"}});
  auto sink = std::make_shared<BuildSink>();
  ObjectPtr events = vs_.Dte()->GetObjectRef("Events")->GetObjectRef("BuildEvents");
  uint32_t cookie = events->Advise(sink);
  ObjectPtr build = vs_.Dte()->GetObjectRef("Solution")->GetObjectRef("SolutionBuild");
  build->Call("BuildProject", {Variant("Debug"), Variant("P\\P.csproj"), Variant(false)});
  // Delivered after the call has returned, not during it.
  EXPECT_TRUE(sink->calls.empty());
  EXPECT_EQ(vs_.PendingEvents(), 1u);
  vs_.DeliverPendingEvents();
  ASSERT_EQ(sink->calls.size(), 1u);
  // The event comes although Bad.cs does not compile: it reports that the build is over, not that
  // it succeeded.
  EXPECT_EQ(sink->calls[0], std::make_pair(vs::build::kScopeProject, vs::build::kActionBuild));

  // Reads the results as a client would, from the task list window and its items, and not from the
  // instance's build tasks.
  ObjectPtr taskList = vs_.Dte()->GetObjectRef("Windows")->GetObjectRef("Item", {Variant(vs::window::kTaskList)});
  auto items = automation::ItemsOf(taskList->GetObjectRef("Object")->GetObjectRef("TaskItems"));
  int errors = 0, warnings = 0;
  for (auto& v : items) {
    ObjectPtr t = v.ToObject();
    if (t->Get("Priority").ToLong() == vs::priority::kHigh) {
      ++errors;
      EXPECT_EQ(t->Get("FileName").ToString(), root_ + "/P/Bad.cs");
      EXPECT_EQ(t->Get("Line").ToLong(), 2);
      EXPECT_FALSE(t->Get("Description").ToString().empty());
    } else if (t->Get("Priority").ToLong() == vs::priority::kMedium) {
      ++warnings;
      EXPECT_EQ(t->Get("Line").ToLong(), 2);
      EXPECT_NE(t->Get("Description").ToString().find("check this"), std::string::npos);
    }
  }
  EXPECT_GE(errors, 1);
  EXPECT_EQ(warnings, 1);

  // A queued event also arrives with the next call into the instance.
  build->Call("BuildProject", {Variant("Debug"), Variant("P\\P.csproj"), Variant(false)});
  // The value asked for is not used. Any automation call would do, since entering the instance is
  // what delivers the waiting event.
  vs_.Dte()->Get("Version");
  EXPECT_EQ(sink->calls.size(), 2u);
  events->Unadvise(cookie);
  // After Unadvise a build still runs and its events are delivered, but this sink must no longer
  // be told, so its count stays at 2.
  build->Call("BuildProject", {Variant("Debug"), Variant("P\\P.csproj"), Variant(false)});
  vs_.DeliverPendingEvents();
  EXPECT_EQ(sink->calls.size(), 2u);
  EXPECT_THROW(build->Call("BuildProject", {Variant("Debug"), Variant("Nope.csproj"), Variant(false)}), Error);
}

TEST_F(LoaderTest, AddingAndEditingFilesUpdatesDisk) {
  vs::Project& p = LoadCs({{"A.cs", "namespace N { class A {} }"}});
  Write("P/New.cs", "namespace N { class Added {} }");
  ObjectPtr items = Obj(p.shared_from_this())->GetObjectRef("ProjectItems");
  ObjectPtr added = items->GetObjectRef("AddFromFile", {Variant(root_ + "/P/New.cs")});
  EXPECT_EQ(added->Get("Name").ToString(), "New.cs");
  // Looks at the file straight after the call: without deferral an added item is written at once
  // and no save is asked for.
  EXPECT_NE(Read("P/P.csproj").find("<Compile Include=\"New.cs\" />"), std::string::npos);
  ObjectPtr model = Obj(p.shared_from_this())->GetObjectRef("CodeModel");
  EXPECT_TRUE(model->GetObjectRef("CodeTypeFromFullName", {Variant("N.Added")}));
  // The project file reads back with the new item.
  vs_.OpenSolution(root_ + "/S.sln");
  EXPECT_NE(vs_.GetSolution().projects[0]->FindItemByPath(root_ + "/P/New.cs"), nullptr);

  // A saved edit is parsed again.
  ObjectPtr a = Obj(vs_.GetSolution().projects[0]->shared_from_this())
                    ->GetObjectRef("ProjectItems")
                    ->GetObjectRef("Item", {Variant("A.cs")});
  ObjectPtr doc = a->GetObjectRef("Open", {Variant(vs::view::kCode)})->GetObjectRef("Document");
  ObjectPtr text = doc->GetObjectRef("Object", {Variant("TextDocument")});
  // The edit point starts at the beginning of the text and the replacement runs to its end point,
  // so the entire file is exchanged. That is why the file on disk can be compared with the new
  // text alone.
  text->GetObjectRef("CreateEditPoint")->Call("ReplaceText", {text->Get("EndPoint"), Variant("namespace N { class Renamed {} }"), Variant(1)});
  doc->Call("Save");
  EXPECT_EQ(Read("P/A.cs"), "namespace N { class Renamed {} }");
  model = Obj(vs_.GetSolution().projects[0]->shared_from_this())->GetObjectRef("CodeModel");
  EXPECT_TRUE(model->GetObjectRef("CodeTypeFromFullName", {Variant("N.Renamed")}));
  // The old type must be gone as well, which shows that saving replaced the item's code instead of
  // adding to it. An unknown name answers nothing here and raises no error.
  EXPECT_TRUE(model->Get("CodeTypeFromFullName", {Variant("N.A")}).IsNothing());
}

// A file outside the project's folder (a shared file beside it) is written
// into the project file by the way there through "..", which every clone
// reads alike, and reads back as a link at the top with the file's own path.
TEST_F(LoaderTest, FilesOutsideTheProjectFolderAreLinkedByRelativePaths) {
  vs::Project& p = LoadCs({{"A.cs", "namespace N { class A {} }"}});
  Write("Shared/Clock.cs", "namespace N { class Clock {} }");
  Obj(p.shared_from_this())->GetObjectRef("ProjectItems")->Call("AddFromFile", {Variant(root_ + "/Shared/Clock.cs")});
  EXPECT_NE(Read("P/P.csproj").find("<Compile Include=\"..\\Shared\\Clock.cs\" />"), std::string::npos)
      << Read("P/P.csproj");
  vs::Project& again = *vs_.OpenSolution(root_ + "/S.sln").projects.at(0);
  vs::ProjectItem* linked = again.FindItemByPath(root_ + "/Shared/Clock.cs");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->name, "Clock.cs");
  EXPECT_TRUE(linked->parentItem.expired()) << "a link sits at the project's top";
  // The ".." in the written path is only the way to the file; a loader that made a folder item of
  // each part of the path would leave one with that name.
  for (vs::ProjectItem* item : again.AllItems()) EXPECT_NE(item->name, "..");
  EXPECT_TRUE(Obj(again.shared_from_this())->GetObjectRef("CodeModel")->GetObjectRef("CodeTypeFromFullName",
                                                                                      {Variant("N.Clock")}));
  // Adding it again finds the link.
  Obj(again.shared_from_this())->GetObjectRef("ProjectItems")->Call("AddFromFile", {Variant(root_ + "/Shared/Clock.cs")});
  std::string project = Read("P/P.csproj");
  // The first and the last find meet at the same place when one entry names the file; a second
  // entry would move the last one further on.
  EXPECT_EQ(project.find("Clock.cs"), project.rfind("Clock.cs"));
}

// Text after the project file's root element (or after a NUL) is ignored
// when it is read, so a copy of the closing tags there must not receive the
// new item.
TEST_F(LoaderTest, AddedFileGoesInsideTheRootWhenTextFollowsIt) {
  // Each project text has to be complete in itself, because the loop below writes it twice into
  // one file with other text in between.
  struct Row {
    const char* name;
    const char* type;
    std::string project;
  } rows[] = {
      {"P.csproj", kCs, MsBuild("{AB}", "<Compile Include=\"A.cs\" />")},
      // No group of sources: one goes before the Import, also when the
      // Import shares its line with the end of the group above it.
      {"P.csproj", kCs,
       "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n  <PropertyGroup>"
       "<ProjectGuid>{AB}</ProjectGuid></PropertyGroup> <Import Project=\"x.targets\" />\r\n</Project>"},
      {"P.vcproj", vs::kind::kCppProject,
       "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<VisualStudioProject ProjectType=\"Visual C++\" "
       "Version=\"9.00\" Name=\"P\" ProjectGUID=\"{AB}\">\r\n\t<Files>\r\n\t\t<File RelativePath=\".\\A.cpp\">"
       "</File>\r\n\t</Files>\r\n</VisualStudioProject>\r\n"},
  };
  for (const Row& row : rows) {
    // The second separator is given its length so that the NUL stays in it. Its last character, a
    // space or the NUL, also picks the label for the trace.
    for (const std::string& between : {std::string("junk "), std::string("junk\0", 5)}) {
      SCOPED_TRACE(std::string(row.name) + (between.back() ? " then text" : " then a NUL"));
      Write(std::string("P/") + row.name, row.project + between + row.project);
      Write("P/New.cs", "namespace N { class Added {} }");
      Write("S.sln", Sln("9.00", Entry(row.type, "P", std::string("P\\") + row.name, "{AB}")));
      vs_.OpenSolution(root_ + "/S.sln");
      Obj(vs_.GetSolution().projects.at(0)->shared_from_this())
          ->GetObjectRef("ProjectItems")
          ->GetObjectRef("AddFromFile", {Variant(root_ + "/P/New.cs")});
      std::string written = Read(std::string("P/") + row.name);
      // The new entry must come before the separator, inside the first copy. If it had been
      // written nowhere, find would give npos, the largest value, and the comparison would fail
      // too.
      EXPECT_LT(written.find("New.cs"), written.find("junk"));
      // Opening the file again checks that the entry is not merely placed early but stands where
      // the reader takes it up.
      vs_.OpenSolution(root_ + "/S.sln");
      EXPECT_NE(vs_.GetSolution().projects.at(0)->FindItemByPath(root_ + "/P/New.cs"), nullptr);
    }
  }
}

// A Visual Studio .NET 2003 project lists each file over several lines, one
// attribute a line; files added to it are written the same way, and a
// project written on one line per file keeps that.
TEST_F(LoaderTest, AFileAddedToA2003ProjectIsWrittenInTheProjectsOwnForm) {
  // Supplies everything around the file entries, so one function gives both the starting file and
  // the full text expected at the end.
  auto project = [](const std::string& files) {
    return "<VisualStudioProject>\r\n    <CSHARP\r\n        ProjectType = \"Local\"\r\n"
           "        ProjectGuid = \"{AB}\"\r\n    >\r\n        <Files>\r\n            <Include>\r\n" +
           files + "            </Include>\r\n        </Files>\r\n    </CSHARP>\r\n</VisualStudioProject>\r\n";
  };
  auto multiLine = [](const std::string& path) {
    return "                <File\r\n                    RelPath = \"" + path +
           "\"\r\n                    SubType = \"Code\"\r\n                    BuildAction = \"Compile\"\r\n"
           "                />\r\n";
  };
  auto oneLine = [](const std::string& path) {
    return "                <File RelPath = \"" + path + "\" SubType = \"Code\" BuildAction = \"Compile\" />\r\n";
  };
  // The two lambdas have different types, and wrapping them in std::function lets one loop run
  // over both.
  for (const auto& form : {std::function<std::string(const std::string&)>(multiLine),
                           std::function<std::string(const std::string&)>(oneLine)}) {
    Write("P/P.csproj", project(form("A.cs")));
    Write("P/A.cs", "namespace N { class A {} }");
    Write("P/B.cs", "namespace N { class B {} }");
    Write("P/Sub/C.cs", "namespace N { class C {} }");
    Write("S.sln", Sln("8.00", Entry(kCs, "P", "P\\P.csproj", "{AB}")));
    vs_.OpenSolution(root_ + "/S.sln");
    ObjectPtr items = Obj(vs_.GetSolution().projects.at(0)->shared_from_this())->GetObjectRef("ProjectItems");
    items->Call("AddFromFile", {Variant(root_ + "/P/B.cs")});
    items->Call("AddFromFile", {Variant(root_ + "/P/Sub/C.cs")});
    // Compares the whole file, so line ends, indentation, the order of additions and the backslash
    // in "Sub\C.cs" all have to match, and the text around the entries must be untouched.
    EXPECT_EQ(Read("P/P.csproj"), project(form("A.cs") + form("B.cs") + form("Sub\\C.cs")));
  }
}

// A project whose saves are deferred keeps added items in memory until it
// is saved, then holds what a project saved at every change holds; an edit
// made to the file meanwhile is kept.
TEST_F(LoaderTest, DeferredProjectSavesWriteTheSameFile) {
  const std::vector<std::string> added = {"B.cs", "Sub/C.cs", "D.cs"};
  auto addAll = [&](vs::Project& p) {
    ObjectPtr items = Obj(p.shared_from_this())->GetObjectRef("ProjectItems");
    for (const auto& name : added) {
      // The class name is made from the length of the file name, so B.cs and D.cs both declare X4.
      // That does no harm here, since only the project file is compared.
      Write("P/" + name, "namespace N { class X" + std::to_string(name.size()) + " {} }");
      items->Call("AddFromFile", {Variant(root_ + "/P/" + name)});
    }
  };
  // Runs once without deferral to obtain the file that every deferred variant must reproduce.
  addAll(LoadCs({{"A.cs", "namespace N { class A {} }"}}));
  const std::string savedAtOnce = Read("P/P.csproj");
  const std::string kEdit = "<!-- a person's edit -->";

  struct Row {
    const char* what;
    std::function<void(vs::Project&)> save;
    bool editMeanwhile;
  };
  // Three different ways to ask for a save, and then the first of them again with the file changed
  // on disk while items are still waiting.
  const Row rows[] = {
      {"SaveProjects", [&](vs::Project&) { vs_.SaveProjects(); }, false},
      {"Project.Save", [&](vs::Project& p) { Obj(p.shared_from_this())->Call("Save"); }, false},
      {"File.SaveAll", [&](vs::Project&) { vs_.Dte()->Call("ExecuteCommand", {Variant("File.SaveAll")}); }, false},
      {"an edit of the file before the save", [&](vs::Project&) { vs_.SaveProjects(); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Writes the project file afresh with A.cs alone, so no row sees the items that an earlier one
    // added.
    vs::Project& p = LoadCs({{"A.cs", "namespace N { class A {} }"}});
    vs_.DeferProjectSaves(true);
    addAll(p);
    ObjectPtr project = Obj(p.shared_from_this());
    // The first change is written at once; the rest wait for the save.
    EXPECT_NE(Read("P/P.csproj").find("B.cs"), std::string::npos);
    EXPECT_EQ(Read("P/P.csproj").find("D.cs"), std::string::npos);
    EXPECT_FALSE(project->Get("Saved").ToBool());
    std::string expected = savedAtOnce;
    if (row.editMeanwhile) {
      std::string edited = Read("P/P.csproj");
      // The comment goes directly before the closing root tag, and the same is done to the
      // expected text below. A save that wrote the project from memory would lose it.
      edited.insert(edited.find("</Project>"), kEdit);
      Write("P/P.csproj", edited);
      expected.insert(expected.find("</Project>"), kEdit);
    }
    row.save(p);
    EXPECT_EQ(Read("P/P.csproj"), expected);
    EXPECT_TRUE(project->Get("Saved").ToBool());
    // The setting belongs to the instance, which all rows share, so it is put back before the next
    // row loads its project.
    vs_.DeferProjectSaves(false);
  }
}

// ProjectItems.Item(name) answers the first item of that name in its
// collection, whatever its kind, including items added since the last look.
TEST_F(LoaderTest, ItemByNameIsTheFirstOfItsCollection) {
  vs::Project& p = LoadCs({{"A.cs", "namespace N { class A {} }"}});
  // The folder and the file added after it differ only in case, and lookup ignores case, so only
  // their order can decide which of them "SHARED" means.
  p.AddFolder("Shared");
  p.AddFile("shared");
  p.AddFile("Shared/Inner.cs");
  ObjectPtr items = Obj(p.shared_from_this())->GetObjectRef("ProjectItems");
  struct Row {
    std::string name, kind;
  };
  const Row rows[] = {{"a.CS", vs::kind::kPhysicalFile}, {"SHARED", vs::kind::kPhysicalFolder}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(items->GetObjectRef("Item", {Variant(row.name)})->Get("Kind").ToString(), row.kind);
  }
  // Inner.cs lies inside the folder, and a lookup by name does not go down into folders; it has to
  // be asked of the folder's own items, as the next lines do.
  EXPECT_THROW(items->Call("Item", {Variant("Inner.cs")}), Error);
  ObjectPtr inner = items->GetObjectRef("Item", {Variant("Shared")})->GetObjectRef("ProjectItems");
  EXPECT_EQ(inner->GetObjectRef("Item", {Variant("inner.cs")})->Get("Name").ToString(), "Inner.cs");
  Write("P/New.cs", "namespace N { class New {} }");
  // Names have already been looked up by now, so anything the collection kept from those lookups
  // must take in the item added here.
  items->Call("AddFromFile", {Variant(root_ + "/P/New.cs")});
  EXPECT_EQ(items->GetObjectRef("Item", {Variant("NEW.cs")})->Get("Name").ToString(), "New.cs");
}

// The project's code view after files are added one by one, as the
// incremental update leaves it and as a rebuild writes it: names in order,
// namespaces with their members.
TEST_F(LoaderTest, FilesAddedOneByOneGiveTheViewARebuildGives) {
  vs::Project& p = LoadCs({{"A.cs", "namespace N { class A {} }\nnamespace System { class Mine {} }"}});
  ObjectPtr items = Obj(p.shared_from_this())->GetObjectRef("ProjectItems");
  ObjectPtr model = Obj(p.shared_from_this())->GetObjectRef("CodeModel");
  // Writes a tree of elements as text, opening those of kind 5 in braces; a namespace N with one
  // class A reads "N{A } ". It is a std::function because the lambda has to call itself.
  std::function<std::string(const ObjectPtr&)> names = [&](const ObjectPtr& elements) {
    std::string out;
    automation::ForEachItem(elements, [&](const Variant& v) {
      ObjectPtr e = v.ToObject();
      out += e->Get("Name").ToString();
      if (e->Get("Kind").ToLong() == 5) out += "{" + names(e->GetObjectRef("Members")) + "}";
      out += " ";
    });
    return out;
  };
  // The three files differ in what they do to the view: one adds to a namespace that is already
  // there, one brings a new namespace and a type outside any, and one repeats the class A as a
  // partial type and adds to System.
  const char* files[][2] = {{"B.cs", "namespace N { class B {} }"},
                            {"C.cs", "namespace M { class C {} } class Top {}"},
                            {"D.cs", "namespace N { partial class A {} } namespace System { class More {} }"}};
  for (auto& [name, text] : files) {
    SCOPED_TRACE(name);
    // The result is dropped on purpose. Looking at the elements brings the view up to date, which
    // appending to it requires; without this look the add would leave everything to the next
    // rebuild and both texts would come from the same path.
    names(model->GetObjectRef("CodeElements"));
    Write(std::string("P/") + name, text);
    items->GetObjectRef("AddFromFile", {Variant(root_ + "/P/" + name)});
    std::string added = names(model->GetObjectRef("CodeElements"));
    // Overwrites the stamp the view was built at so that it counts as out of date, and the next
    // look builds it anew from all files.
    p.builtStamp = ~uint64_t(0);
    EXPECT_EQ(added, names(model->GetObjectRef("CodeElements")));
  }
}

// Many files are parsed side by side; each item must still get its own
// file's code at its own lines.
TEST_F(LoaderTest, ManyFilesEachGetTheirOwnCode) {
  std::vector<std::pair<std::string, std::string>> sources;
  for (int i = 0; i < 150; ++i) {
    std::string n = std::to_string(i);
    std::string text = std::string(i % 7, '\n') + "namespace N" + std::to_string(i % 3) + " { public class C" + n +
                       " { int f" + n + "; } }";
    // Files 49, 99 and 149 end in the middle of an enum, so files that need error recovery are
    // parsed among correct ones.
    if (i % 50 == 49) text += " namespace Cut { public enum E { A, ";
    sources.emplace_back("F" + n + ".cs", text);
  }
  vs::Project& p = LoadCs(sources);
  int checked = 0;
  for (vs::ProjectItem* item : p.AllItems()) {
    SCOPED_TRACE(item->name);
    // Takes the number back out of the file name by dropping the leading F and the ".cs": "F10.cs"
    // has six characters, of which two are kept from position 1.
    std::string n = item->name.substr(1, item->name.size() - 4);
    int i = std::stoi(n);
    // At least one and not exactly one, because the files that are cut short may hold a second
    // namespace. The first is the one checked either way.
    ASSERT_GE(item->code.size(), 1u);
    const vs::CodeElement& ns = *item->code[0];
    ASSERT_EQ(ns.children.size(), 1u);
    const vs::CodeElement& type = *ns.children[0];
    EXPECT_EQ(ns.name, "N" + std::to_string(i % 3));
    EXPECT_EQ(type.name, "C" + n);
    EXPECT_EQ(type.startLine, i % 7 + 1);
    ASSERT_EQ(type.children.size(), 1u);
    EXPECT_EQ(type.children[0]->name, "f" + n);
    // The element's link back to its item is compared by address, which would show code that was
    // given to the wrong item even if its text happened to fit.
    EXPECT_EQ(type.item.lock().get(), item);
    ++checked;
  }
  // Guards against a loop that passes because items are missing.
  EXPECT_EQ(checked, 150);
}

// The examples, read by the code model reader as the add-in reads them.
class ExamplesTest : public testing::Test {
 protected:
  ExamplesTest()
      : os_(platform::native::NativeOptions::ForTests(temp_.Path())),
        state_(os_.Get(), shell_) {}
  // With an empty argument this gives the examples folder with its trailing separator, a form that
  // ModelOf relies on when it shortens paths.
  std::string Example(const std::string& rel) {
    return (std::filesystem::path(HALYARD_EXAMPLES_DIR) / rel).lexically_normal().string();
  }
  std::string ModelOf(vs::VisualStudio& instance, const std::string& uniqueName) {
    halyard::CVSModel reader(state_);
    vs::Project* p = instance.GetSolution().FindProject(uniqueName);
    // Returns a message instead of dereferencing null, so an unknown project shows up as a
    // readable difference from the expected document.
    if (!p) return "no project " + uniqueName;
    reader.SetProject(Obj(p->shared_from_this()));
    reader.LoadCurrent();
    std::ostringstream out;
    reader.RootNode().print(out, "  ", pugi::format_indent);
    // The sources' full paths depend on the machine, so the examples folder is replaced in the
    // printed text. The replaced part includes the separator, which the new text supplies again.
    return automation::ReplaceAll(out.str(), Example(""), "$/");
  }
  static ObjectPtr Obj(const std::shared_ptr<automation::Object>& o) { return o; }

  platform::testing::TempFolder temp_{"halyard-vsexamples"};
  platform::native::NativePlatform os_;
  ui::scripted::ScriptedShell shell_;
  // Declared last because it is built from the platform and the shell, and so it is destroyed
  // before either of them.
  halyard::TessaryVS state_;
};

// Each expected document was written by hand from the example's sources:
// "$/" stands for the examples folder.
TEST_F(ExamplesTest, ModelDocumentsMatchTheExpectedOnes) {
  struct Row {
    std::string release;
    std::string solution;
    std::string project;
    std::string expected;
  };
  for (const Row& row : std::vector<Row>{
           {"8.0", "Shop2005/Shop.sln", "Shop\\Shop.csproj", "Shop"},
           {"8.0", "Shop2005/Shop.sln", "Libraries\\Shop.Data\\Shop.Data.csproj", "Shop.Data"},
           {"7.1", "Ledger2003/Ledger.sln", "Ledger\\Ledger.csproj", "Ledger"},
           {"9.0", "Fleet2008/Fleet.sln", "Fleet\\Fleet.csproj", "Fleet"},
           {"9.0", "Fleet2008/Fleet.sln", "Engine\\Engine.vcproj", "Engine"}}) {
    SCOPED_TRACE(row.expected);
    // Each row starts an instance of its own in the release it names, so nothing loaded for one
    // row is there for the next.
    auto instance = vs::VisualStudio::Start(os_, row.release, vs::StartOptions::UserStarted());
    instance.OpenSolution(Example(row.solution));
    std::ifstream in(Example("expected/" + row.expected + ".xml"), std::ios::binary);
    // Read in binary and compared as a whole, so even a difference in line ends counts. A missing
    // expected file reads as empty and fails the comparison.
    std::string expected(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(ModelOf(instance, row.project), expected);
  }
}

TEST_F(ExamplesTest, Shop2005BuildFindsTheBrokenFile) {
  auto instance = vs::VisualStudio::Start(os_, "8.0", vs::StartOptions::UserStarted());
  instance.OpenSolution(Example("Shop2005/Shop.sln"));
  instance.Dte()->GetObjectRef("Solution")->GetObjectRef("SolutionBuild")->Call(
      "BuildProject", {Variant("Debug"), Variant("Shop\\Shop.csproj"), Variant(false)});
  // Sets of file names without folders: several tasks in one file count once, while the error
  // lines are kept as a list so that their number and order are checked too.
  std::set<std::string> errorFiles, warningFiles;
  std::vector<int32_t> errorLines;
  // The tasks are read right after the call without delivering events, because only the notice of
  // the build waits, not its results. Whatever is not of high priority is collected as a warning.
  for (auto& task : instance.GetInstance().buildTasks) {
    (task.priority == vs::priority::kHigh ? errorFiles : warningFiles).insert(platform::FileNameOf(task.file));
    if (task.priority == vs::priority::kHigh) errorLines.push_back(task.line);
  }
  EXPECT_EQ(errorFiles, (std::set<std::string>{"Broken.cs"}));
  EXPECT_EQ(warningFiles, (std::set<std::string>{"Customer.Billing.cs"}));
  // Where the errors are: ")" missing on line 5, an expression on line 7;
  // the error recovery's span from line 1 is no place of its own.
  EXPECT_EQ(errorLines, (std::vector<int32_t>{5, 7}));
}

TEST_F(ExamplesTest, Shop2005RepositoryLoads) {
  auto repository = standins::host::HostRepository::Load(Example("Shop2005/Shop.repository.xml"));
  ObjectPtr shop = repository->GetObjectRef("GetPackageByGuid", {Variant("{3F2A9C10-5B7D-4E21-9A64-0C1D2E3F4A52}")});
  EXPECT_TRUE(shop->Get("IsLinked").ToBool());
  std::string text = shop->GetObjectRef("ExportCodeModel", {Variant("")})->Get("Text").ToString();
  // The two searches work as a pair: an empty export fails the first, and one that holds
  // PaymentService fails the second.
  EXPECT_NE(text.find("Discount"), std::string::npos);
  EXPECT_EQ(text.find("PaymentService"), std::string::npos);
}

}  // namespace
