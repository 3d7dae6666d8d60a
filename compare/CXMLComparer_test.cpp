/*
 * Checks the comparer's records on small hand-written documents, each test stating the exact lines
 * it expects. The fixture holds a target and a source tree and one comparer whose file proposals
 * are predictable and logged. A test loads both trees, runs the comparison and turns the records
 * into short text lines, so that a failure shows kind, path, file and lock at once. A run may add
 * namespaces to the tree used as source, so a reverse run after it works on the changed trees. The
 * last test calls the static file and lock lookups directly.
 */
#include "compare/CXMLComparer.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "automation/Error.h"

namespace halyard {
namespace {

// One line per record: kind, path, file, and "locked" when locked.
std::vector<std::string> Lines(const ChangeList& changes) {
  // The kinds appear as numbers: 1 is source-only, 2 a differing value, 3 target-only. The file is
  // left out when empty, so a line without "file=" also asserts that there is none.
  std::vector<std::string> lines;
  for (const auto& c : changes) {
    std::string line = std::to_string(c->ChangeKind) + " " + c->ElementPath;
    if (!c->GenFile.empty()) line += " file=" + c->GenFile;
    if (c->IsLocked) line += " locked";
    lines.push_back(line);
  }
  return lines;
}

// Raw output has no added white space, so it can be compared with the literals in the tests.
std::string Xml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

class ComparerTest : public ::testing::Test {
 protected:
  // An ASSERT leaves only this function, not the test that called it. Loading replaces the earlier
  // trees, which lets the table tests call it once per row.
  void Load(const char* targetXml, const char* sourceXml) {
    ASSERT_TRUE(target_.load_string(targetXml)) << targetXml;
    ASSERT_TRUE(source_.load_string(sourceXml)) << sourceXml;
  }
  ChangeList Run() { return comparer_.GetRequiredChanges(target_.first_child(), source_.first_child()); }
  // Swaps the roles on the same trees, so what an earlier Run added to the source is now part of
  // the target.
  ChangeList Reverse() { return comparer_.GetRequiredChanges(source_.first_child(), target_.first_child()); }

  // Grows over all runs of a test; clear it between runs when the calls of one run matter.
  std::vector<std::string> proposed_;
  // Names the file after the last path part: "#Shape#Inner#E" gives "/proj/E.cs". Every call is
  // logged, so tests can also assert that no file was asked for.
  CXMLComparer comparer_{[this](const std::string& codeId) {
    proposed_.push_back(codeId);
    return "/proj/" + codeId.substr(codeId.find_last_of("@#$%:") + 1) + ".cs";
  }};
  pugi::xml_document target_;
  pugi::xml_document source_;
};

TEST_F(ComparerTest, IdenticalDocumentsGiveNothing) {
  const char* xml = R"(<CodeModel Name="P"><Namespace Name="N"><Class Name="A" IsLocked="True">)"
                    R"(<GenLanguage>C#</GenLanguage><GenFile>a.cs</GenFile></Class></Namespace></CodeModel>)";
  Load(xml, xml);
  EXPECT_TRUE(Run().empty());
  // The source must also be left as it was.
  EXPECT_EQ(Xml(source_.first_child()), Xml(target_.first_child()));
}

TEST_F(ComparerTest, SourceOnlyClassCarriesItsCopyAndItsNestedTypes) {
  Load(R"(<CodeModel Name="P"/>)",
       R"(<CodeModel Name="P"><Class Name="Shape" IsLocked="true"><Attribute Name="x"/>)"
       R"(<Class Name="Inner"><GenFile>/src/Inner.cs</GenFile><Enum Name="E"/></Class><Struct Name="S"/></Class>)"
       R"(</CodeModel>)");
  ChangeList changes = Run();
  // Parents come before their nested types, and the attribute "x" gets no record. Only Shape is
  // locked: Inner is a type itself and does not take the lock from the type around it.
  EXPECT_EQ(Lines(changes), (std::vector<std::string>{
                                "1 #Shape file=/proj/Shape.cs locked",
                                "1 #Shape#Inner file=/src/Inner.cs",
                                "1 #Shape#Inner#E file=/proj/E.cs",
                                "1 #Shape#S file=/proj/S.cs",
                            }));
  // Inner is absent because it brings its own file.
  EXPECT_EQ(proposed_, (std::vector<std::string>{"#Shape", "#Shape#Inner#E", "#Shape#S"}));
  ASSERT_TRUE(changes[0]->SourceElement);
  pugi::xml_node shape = source_.first_child().child("Class");
  // The record must hold a copy, not the node of the source tree, yet with the same content.
  EXPECT_NE(changes[0]->SourceElement.node, shape);
  EXPECT_EQ(Xml(changes[0]->SourceElement.node), Xml(shape));
  EXPECT_EQ(Xml(changes[3]->SourceElement.node), R"(<Struct Name="S"/>)");
}

TEST_F(ComparerTest, TargetOnlyClassGivesOneRecord) {
  Load(R"(<CodeModel Name="P"><Class Name="Old"><GenFile>o.cs</GenFile><Class Name="In"/></Class></CodeModel>)",
       R"(<CodeModel Name="P"/>)");
  ChangeList changes = Run();
  // The nested class In is covered by the record of Old, and the file o.cs is not carried over.
  EXPECT_EQ(Lines(changes), (std::vector<std::string>{"3 #Old"}));
  EXPECT_FALSE(changes[0]->SourceElement);
  EXPECT_TRUE(proposed_.empty());
}

TEST_F(ComparerTest, TargetOnlyNamespaceIsAddedToTheSource) {
  Load(R"(<CodeModel Name="P"><Namespace Name="N"><Class Name="A"/><Notes>n</Notes><Enum Name="E"/></Namespace>)"
       R"(</CodeModel>)",
       R"(<CodeModel Name="P"><Class Name="B"/></CodeModel>)");
  // Notes comes before the two types, although A stands first in the target: target-only children
  // are written after the level's other records. B follows, because the namespace is compared in
  // full before the root's leftovers.
  EXPECT_EQ(Lines(Run()), (std::vector<std::string>{"2 @N:Notes", "3 @N#A", "3 @N#E", "1 #B file=/proj/B.cs"}));
  // Only the empty element is added, at the end and without the target's children.
  EXPECT_EQ(Xml(source_.first_child()), R"(<CodeModel Name="P"><Class Name="B"/><Namespace Name="N"/></CodeModel>)");
  // The reverse run finds the namespace on both sides.
  proposed_.clear();
  // Now all children of N are source leftovers and appear in document order, without a record for
  // N itself.
  EXPECT_EQ(Lines(Reverse()),
            (std::vector<std::string>{"1 @N#A file=/proj/A.cs", "2 @N:Notes", "1 @N#E file=/proj/E.cs", "3 #B"}));
}

TEST_F(ComparerTest, MissingPropertiesReadAsTheirDefaults) {
  // Each row is the content of the same class on both sides. The last two show that a second
  // "Bases" is a leftover rather than merged with the first, and that the "Is" prefix is
  // case-sensitive: a missing "isStatic" reads as "", which differs from "False".
  struct Row {
    const char* target;
    const char* source;
    std::vector<std::string> lines;
  } rows[] = {
      {"<IsStatic>True</IsStatic>", "", {"2 #C:IsStatic"}},
      {"", "<IsStatic>False</IsStatic>", {}},
      {"", "<IsStatic>True</IsStatic>", {"2 #C:IsStatic"}},
      {"<IsStatic>False</IsStatic>", "", {}},
      {"", "<Notes/>", {}},
      {"<Notes/>", "", {}},
      {"", "<Notes>x</Notes>", {"2 #C:Notes"}},
      {"<Notes>x</Notes>", "", {"2 #C:Notes"}},
      {"<IsStatic>true</IsStatic>", "<IsStatic>True</IsStatic>", {"2 #C:IsStatic"}},
      {"<Bases>A,B</Bases>", "<Bases>A,B</Bases><Bases>C</Bases>", {"2 #C:Bases"}},
      {"<isStatic>False</isStatic>", "", {"2 #C:isStatic"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.target) + " | " + row.source);
    // Both sides have an empty "GenFile", so it never differs and the expected lines carry no
    // file.
    std::string t = std::string("<CodeModel><Class Name=\"C\"><GenFile/>") + row.target + "</Class></CodeModel>";
    std::string s = std::string("<CodeModel><Class Name=\"C\"><GenFile/>") + row.source + "</Class></CodeModel>";
    Load(t.c_str(), s.c_str());
    EXPECT_EQ(Lines(Run()), row.lines);
  }
}

TEST_F(ComparerTest, SameNamedClassesPairInOrder) {
  // Nothing in a record tells same-named classes apart: the path "#A:Notes" would be the same for
  // each of them.
  Load(R"(<CodeModel><Class Name="A"><Notes>1</Notes></Class><Class Name="B"/><Class Name="A"><Notes>2</Notes></Class>)"
       R"(</CodeModel>)",
       R"(<CodeModel><Class Name="A"><Notes>1</Notes></Class><Class Name="A"><Notes>3</Notes></Class>)"
       R"(<Class Name="A"><Notes>4</Notes></Class></CodeModel>)");
  // First with first (equal), second target A with second source A, the
  // third source A is left over.
  EXPECT_EQ(Lines(Run()), (std::vector<std::string>{"2 #A:Notes", "1 #A file=/proj/A.cs", "3 #B"}));
}

TEST_F(ComparerTest, MissingRoots) {
  ASSERT_TRUE(source_.load_string(R"(<CodeModel><Namespace Name="N"><Class Name="A"/></Namespace><Notes>x</Notes>)"
                                  R"(<IsX>False</IsX></CodeModel>)"));
  // The document element adds no path step, so its Notes has the path ":Notes". IsX gives nothing,
  // as "False" is its default.
  EXPECT_EQ(Lines(comparer_.GetRequiredChanges({}, source_.first_child())),
            (std::vector<std::string>{"1 @N", "1 @N#A file=/proj/A.cs", "2 :Notes"}));
  EXPECT_EQ(proposed_, (std::vector<std::string>{"@N#A"})) << "a namespace gets no proposed file";
  // A missing source gives no target-only records, however much the target holds.
  EXPECT_TRUE(comparer_.GetRequiredChanges(source_.first_child(), {}).empty());
  EXPECT_TRUE(comparer_.GetRequiredChanges({}, {}).empty());
}

TEST_F(ComparerTest, LockAttributeAloneGivesNothing) {
  Load(R"(<CodeModel><Class Name="A" IsLocked="True"><GenFile>a.cs</GenFile></Class></CodeModel>)",
       R"(<CodeModel><Class Name="A"><GenFile>a.cs</GenFile></Class></CodeModel>)");
  // The two texts differ, so the class is looked into, but only children are compared and those
  // are equal.
  EXPECT_TRUE(Run().empty());
}

TEST_F(ComparerTest, RecordsNameTheirTypesFileAndLock) {
  Load(R"(<CodeModel><Namespace Name="N"><Class Name="A" IsLocked="TRUE"><GenFile>a.cs</GenFile>)"
       R"(<Operation Name="f"><Type>int</Type></Operation><Attribute Name="gone"/></Class></Namespace></CodeModel>)",
       R"(<CodeModel><Namespace Name="N"><Class Name="A"><GenFile>a.cs</GenFile>)"
       R"(<Operation Name="f"><Type>long</Type></Operation><Operation Name="g"/></Class></Namespace></CodeModel>)");
  // The lock is that of the side the record was made from. The type of f and the attribute "gone"
  // come from the target, where "TRUE" counts as locked; g comes from the source, where A has no
  // lock.
  EXPECT_EQ(Lines(Run()), (std::vector<std::string>{"2 @N#A%f:Type file=a.cs locked", "1 @N#A%g file=a.cs",
                                                    "3 @N#A$gone locked"}));
  EXPECT_TRUE(proposed_.empty()) << "a member takes its type's file, never a new one";
}

TEST_F(ComparerTest, WithoutFileProposalsNewTypesKeepAnEmptyFile) {
  // Built without a function, so the comparer must not try to call one.
  CXMLComparer plain;
  Load("<CodeModel/>", R"(<CodeModel><Class Name="A"/></CodeModel>)");
  EXPECT_EQ(Lines(plain.GetRequiredChanges(target_.first_child(), source_.first_child())),
            (std::vector<std::string>{"1 #A"}));
}

// The attribute Foo without a "Name" is what makes a key fail. An element with no attributes, such
// as <Struct/>, is keyed by its tag and fails only once its path is needed. The rows differ mostly
// in order, because a search stops at its match: in the fourth row the search for E must pass the
// nameless Notes, in the seventh both matches stand before it.
TEST_F(ComparerTest, NamelessElementsFailWhereANameIsNeeded) {
  struct Row {
    const char* target;
    const char* source;
    bool fails;
  } rows[] = {
      // A key is formed for every target child.
      {R"(<Class Foo="1"/>)", "", true},
      // Identical branches are never looked into.
      {R"(<Class Foo="1"/>)", R"(<Class Foo="1"/>)", false},
      // A source child is keyed only when a search reaches it.
      {R"(<Class Name="A"/><Notes>y</Notes>)", R"(<Class Name="A"/><Notes>x</Notes><Notes Foo="1"/>)", false},
      {R"(<Class Name="A"/><Enum Name="E"/>)", R"(<Class Name="A"/><Notes Foo="1"/><Enum Name="E"/>)", true},
      {R"(<Class Name="A"/>)", R"(<Class Name="B"/><Notes Foo="1"/>)", true},
      {R"(<Enum Name="E"/><Class Name="A"/>)", R"(<Class Name="A"/><Notes Foo="1"/><Enum Name="E"/>)", true},
      {R"(<Enum Name="E"/><Class Name="A"/>)", R"(<Class Name="A"/><Enum Name="E"/><Notes Foo="1"/>)", false},
      // A leftover leaf needs no name; a leftover class needs one for its path.
      {R"(<Notes>x</Notes>)", R"(<Notes>x</Notes><Notes Foo="1">y</Notes>)", false},
      {R"(<Notes>x</Notes>)", R"(<Notes>x</Notes><Struct/>)", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.target) + " | " + row.source);
    std::string t = std::string("<CodeModel>") + row.target + "</CodeModel>";
    std::string s = std::string("<CodeModel>") + row.source + "</CodeModel>";
    Load(t.c_str(), s.c_str());
    // Only that an automation error is thrown is checked here, not its text.
    if (row.fails)
      EXPECT_THROW(Run(), automation::Error);
    else
      EXPECT_NO_THROW(Run());
  }
}

TEST(ComparerNodeStateTest, FileAndLockOfTheNearestType) {
  pugi::xml_document doc;
  // The "GenFile" text is split by an element, so the lookup has to join both parts to "a.cs".
  // Struct S has no file and is unlocked inside a locked class, which shows that neither is
  // inherited.
  ASSERT_TRUE(doc.load_string(R"(<CodeModel><Namespace Name="N"><Class Name="A" IsLocked="true"><GenFile>a<b/>.cs</GenFile>)"
                              R"(<Operation Name="f"><Type>int</Type></Operation>)"
                              R"(<Struct Name="S" IsLocked="False"/></Class></Namespace></CodeModel>)"));
  struct Row {
    const char* xpath;
    const char* file;
    bool locked;
  } rows[] = {
      {"//Operation/Type", "a.cs", true},
      {"//Operation/Type/text()", "a.cs", true},
      {"//Class", "a.cs", true},
      {"//Struct", "", false},
      {"//Namespace", "", false},
      {"/CodeModel", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xpath);
    pugi::xml_node node = doc.select_node(row.xpath).node();
    // Catches an expression that selects nothing; the empty node would otherwise pass the rows
    // that expect "" and false.
    ASSERT_TRUE(node);
    EXPECT_EQ(CXMLComparer::GetGenFile(node), row.file);
    EXPECT_EQ(CXMLComparer::GetLockedState(node), row.locked);
  }
  // An empty node is valid input and gives the same answers as a node outside any type.
  EXPECT_EQ(CXMLComparer::GetGenFile({}), "");
  EXPECT_FALSE(CXMLComparer::GetLockedState({}));
}

}  // namespace
}  // namespace halyard
