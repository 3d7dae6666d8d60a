/*
 * Checks the text form of element paths, and the keys, names and tag rules by which nodes are told
 * apart. The path tests read from a small model held by a fixture, and some add nodes to it first.
 * Two ways to the same path, the full walk from a node and the single step from its parent's path,
 * are compared node by node over that model. Tables of rows drive the tests of tags, path text and
 * node identity, with a trace that names the failing row.
 */
#include "compare/HelperFuncs.h"

#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "automation/Error.h"

namespace halyard {
namespace {

// An expression that matches nothing gives an empty node, not a failure, so a mistyped one shows
// up in the checks that use the result.
pugi::xml_node Select(const pugi::xml_document& doc, const char* xpath) { return doc.select_node(xpath).node(); }

class ElementPathTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object and runs this before each test, so a test can change
  // doc_ without affecting the next. A failed parse ends the test before its body runs.
  void SetUp() override {
    // The default parse drops blank text between tags, so the indentation here adds no text nodes.
    // The Struct has no Name, and the error tests depend on that.
    ASSERT_TRUE(doc_.load_string(R"(<CodeModel Name="P">
        <Namespace Name="Shapes">
          <Namespace Name="Inner"><Class Name="Deep"/></Namespace>
          <Class Name="Circle">
            <Attribute Name="Radius"/>
            <Operation Name="Draw"><Type>void</Type><Parameter Name="g"/></Operation>
            <Class Name="Nested"><GenFile>n.cs</GenFile></Class>
          </Class>
          <Module Name="M1"/><Module Name="M2"/>
        </Namespace>
        <Class Name="Point"><GenFile>p.cs</GenFile></Class>
        <Struct><GenFile/></Struct>
      </CodeModel>)"));
  }
  pugi::xml_document doc_;
};

TEST_F(ElementPathTest, PathsOfEveryLevel) {
  // Paths need not be unique: Module is a level 4 tag, so M1 and M2 both become "@Shapes:Module"
  // and their names are lost. Parameter likewise shows its tag, not "g".
  struct Row {
    const char* xpath;
    const char* path;
  } rows[] = {
      {"/CodeModel", ""},
      {"//Class[@Name='Point']", "#Point"},
      {"//Class[@Name='Point']/GenFile", "#Point:GenFile"},
      {"//Class[@Name='Circle']", "@Shapes#Circle"},
      {"//Attribute", "@Shapes#Circle$Radius"},
      {"//Operation/Type", "@Shapes#Circle%Draw:Type"},
      {"//Parameter", "@Shapes#Circle%Draw:Parameter"},
      {"//Class[@Name='Nested']/GenFile", "@Shapes#Circle#Nested:GenFile"},
      {"//Class[@Name='Deep']", "@Shapes@Inner#Deep"},
      {"//Module[@Name='M1']", "@Shapes:Module"},
      {"//Module[@Name='M2']", "@Shapes:Module"},
      {"//Operation/Type/text()", "@Shapes#Circle%Draw:Type:#text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xpath);
    pugi::xml_node node = doc_.select_node(row.xpath).node();
    // Without this check a mistyped expression would pass in a row that expects "", because an
    // empty node has that path too.
    ASSERT_TRUE(node);
    EXPECT_EQ(GetElementPath(node), row.path);
  }
  EXPECT_EQ(GetElementPath(pugi::xml_node()), "");
}

TEST_F(ElementPathTest, NamelessStructuralStepIsAnError) {
  // Struct is a level 1 tag, so its step needs a Name. GenFile's own step does not, but its path
  // runs through the Struct and fails with it.
  EXPECT_THROW(GetElementPath(Select(doc_, "//Struct")), automation::Error);
  // Level 4 steps use the tag, so no name is needed below it either.
  EXPECT_THROW(GetElementPath(Select(doc_, "//Struct/GenFile")), automation::Error);
}

TEST_F(ElementPathTest, CopyOutsideAnyTreeHasItsOwnPathOnly) {
  pugi::xml_document other;
  // The copy sits directly under the other document, with neither CodeModel nor Shapes above it.
  // Its path therefore starts at its own step, "#Circle" instead of "@Shapes#Circle".
  pugi::xml_node copy = other.append_copy(Select(doc_, "//Class[@Name='Circle']"));
  EXPECT_EQ(GetElementPath(copy), "#Circle");
  EXPECT_EQ(GetElementPath(copy.child("Attribute")), "#Circle$Radius");
}

// From the parent's path, every node gets the path (or the error) that
// reading all its ancestors gives: the document element and an element
// tagged like it, text and comments, nameless steps at and above it.
TEST_F(ElementPathTest, ChildPathFromTheParentsPathAgreesWithTheFullWalk) {
  pugi::xml_node circle = Select(doc_, "//Class[@Name='Circle']");
  // Comments are not kept by the default parse, so one is added by hand to have that kind of node
  // in the walk.
  circle.append_child(pugi::node_comment).set_value("c");
  circle.append_child("CodeModel").append_child("Class").append_attribute("Name") = "Under";
  // This Attribute has a Name, but its parent Struct does not, so it reaches the branch below
  // where the parent's path already fails.
  Select(doc_, "//Struct").append_child("Attribute").append_attribute("Name") = "A";
  // Turns a path or an error into one string, so that both ways can be compared even when they
  // fail. The prefixes keep an error text from matching a path.
  auto outcome = [](auto&& path) -> std::string {
    try {
      return "path " + path();
    } catch (const automation::Error& e) {
      return "error " + e.Description();
    }
  };
  int nodes = 0;
  // Selects elements, text and comments at every depth, but not attributes or the document node
  // itself.
  for (pugi::xpath_node x : doc_.select_nodes("//node()")) {
    pugi::xml_node node = x.node();
    // GetNodeName raises an error for an element that has attributes but no Name, so a node added
    // to this model must have a Name or no attributes at all.
    SCOPED_TRACE(GetNodeName(node) + " under " + GetNodeName(node.parent()));
    std::string parentPath;
    try {
      parentPath = GetElementPath(node.parent());
    } catch (const automation::Error&) {
      // The full walk fails on the ancestor first, as the caller of the
      // child path would.
      EXPECT_THROW(GetElementPath(node), automation::Error);
      continue;
    }
    EXPECT_EQ(outcome([&] { return GetChildElementPath(parentPath, node); }),
              outcome([&] { return GetElementPath(node); }));
    // Counts the nodes actually compared. The model has 24 with the additions above; the two below
    // the Struct are skipped, which leaves 22. The check after the loop fails if too many nodes
    // start to be skipped or none are selected.
    ++nodes;
  }
  EXPECT_GT(nodes, 20);
  // A missing node gives "" and not the parent's path, so the result cannot be mistaken for the
  // parent.
  EXPECT_EQ(GetChildElementPath("@X", pugi::xml_node()), "");
}

// Deeper than most models nest, so the steps outgrow any small fixed store.
TEST(ElementPathDepthTest, DeepNestingKeepsEveryStepAndReportsTheOutermostNamelessOne) {
  pugi::xml_document doc;
  pugi::xml_node at = doc.append_child("CodeModel");
  std::string expected;
  // Builds "@N0@N1" and so on up to "@N39", with each namespace inside the one before, so a lost
  // or swapped step changes the text.
  for (int i = 0; i < 40; ++i) {
    at = at.append_child("Namespace");
    at.append_attribute("Name") = ("N" + std::to_string(i)).c_str();
    expected += "@N" + std::to_string(i);
  }
  pugi::xml_node type = at.append_child("Class");
  type.append_attribute("Name") = "C";
  pugi::xml_node file = type.append_child("GenFile");
  EXPECT_EQ(GetElementPath(file), expected + "#C:GenFile");

  // Two steps without a Name: the one nearer the document element is named.
  pugi::xml_node outer = doc.first_child().first_child().first_child();
  outer.set_name("Struct");
  outer.remove_attribute("Name");
  // The element keeps an attribute after losing its Name, so it is nameless without being free of
  // attributes.
  outer.append_attribute("IsLocked") = "True";
  type.remove_attribute("Name");
  try {
    GetElementPath(file);
    ADD_FAILURE() << "no error";
  } catch (const automation::Error& e) {
    // Both Struct and Class lack a Name now. Finding the Struct's tag in the text shows that the
    // outer one is reported, even if a walk upwards meets the Class first.
    EXPECT_NE(e.Description().find("\"Struct\""), std::string::npos) << e.Description();
  }
}

TEST(IsStructuralNodeTest, ByTagNearMisses) {
  pugi::xml_document doc;
  // The false rows are beginnings or extensions of real tags, such as "Mod" and "Classes", so a
  // match on part of a tag would fail here.
  struct Row {
    const char* tag;
    bool structural;
  } rows[] = {{"Class", true},      {"Method", true},     {"Module", true},     {"Attribute", true},
              {"Operation", true},  {"Enum", true},       {"Namespace", true},  {"Struct", true},
              {"Classes", false},   {"Mod", false},       {"Methods", false},   {"Enumeration", false},
              {"NamespaceX", false}, {"Structs", false},  {"A", false},         {"Other", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(IsStructuralNode(doc.append_child(row.tag)), row.structural);
  }
}

TEST(GetNodeLevelTest, ByTag) {
  pugi::xml_document doc;
  // Level and structure are separate questions: Module and Method are structural nodes but have
  // level 4. Case counts as well, so "class" is level 4 where "Class" is 1.
  struct Row {
    const char* tag;
    int level;
  } rows[] = {{"Namespace", 0}, {"Class", 1}, {"Enum", 1},      {"Struct", 1}, {"Attribute", 2},
              {"Operation", 3}, {"Module", 4}, {"Method", 4},   {"Parameter", 4}, {"class", 4},
              // Tags that share a first letter or a beginning with a level's tag.
              {"Classes", 4},   {"Enumeration", 4}, {"N", 4}, {"Structs", 4}, {"Attributes", 4}, {"Op", 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(GetNodeLevel(doc.append_child(row.tag)), row.level);
  }
}

TEST(PathTextTest, TypePathAndLastPart) {
  // A nested type keeps its whole chain: "@N#Outer#Inner:GenFile" gives "@N#Outer#Inner", not the
  // outer class. A path without "@" or "#" has no type path but can still have a last part, as
  // ":Name" shows.
  struct Row {
    const char* path;
    const char* typePath;
    const char* lastPart;
  } rows[] = {
      {"@Shapes#Circle%Draw:Type", "@Shapes#Circle", "Type"},
      {"@Shapes#Circle", "@Shapes#Circle", "Circle"},
      {"@Shapes", "@Shapes", "Shapes"},
      {"@N#Outer#Inner:GenFile", "@N#Outer#Inner", "GenFile"},
      {"#Point$X", "#Point", "X"},
      {":Name", "", "Name"},
      {"", "", ""},
      {"NoMarkers", "", ""},
      {"#A%f(int):Type$x", "#A", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(GetTypePath(row.path), row.typePath);
    EXPECT_EQ(GetLastPathPart(row.path), row.lastPart);
  }
}

TEST(PathTextTest, ReplacePathMarkers) {
  // For "@A:B" with "::", the marker first becomes ':', giving ":A:B"; the leading colon is
  // dropped, and each colon left is doubled to "A::B". With "." a colon is ordinary text, so
  // ":Module" stays whole. In "@@A" one of the two leading dots is dropped, which leaves ".A".
  struct Row {
    const char* path;
    const char* separator;
    const char* expected;
  } rows[] = {
      {"", ".", ""},
      {"", "::", ""},
      {":Module", ".", ":Module"},
      {":Module", "::", "Module"},
      {"@Shapes#Circle%Draw:Type", "::", "Shapes::Circle::Draw::Type"},
      {"@Shapes#Circle%Draw:Type", ".", "Shapes.Circle.Draw:Type"},
      {"#Point$X", "/", "Point/X"},
      {"@@A", ".", ".A"},
      {"Plain.Name", "::", "Plain.Name"},
      {"@A:B", "::", "A::B"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " with " + row.separator);
    EXPECT_EQ(ReplacePathMarkers(row.path, row.separator), row.expected);
  }
  EXPECT_EQ(PathToDisplayName("@Shapes#Circle%Draw:Type"), "Shapes::Circle::Draw::Type");
  EXPECT_EQ(PathToDottedName("@Shapes#Circle%Draw:Type"), "Shapes.Circle.Draw:Type");
}

TEST(NodeIdentityTest, KeysNamesAndStructure) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      R"(<R><Class Name="Circle" IsLocked="True"/><Class/><Notes>x</Notes><Parameter Name="p"/><Operation Name=""/>)"
      R"(<Module Name="M"/><Method Name="m"/><class Name="c"/><Bases IsX="1"/></R>)"));
  // An empty Name still counts as a Name: the Operation has the key "Operation:" and the name "".
  // The second Class has no attributes, so its tag serves as both. Having a key does not make a
  // node structural, as Parameter shows.
  struct Row {
    const char* xpath;
    const char* key;
    const char* name;
    bool structural;
  } rows[] = {
      {"/R/Class[1]", "Class:Circle", "Circle", true},
      {"/R/Class[2]", "Class", "Class", true},
      {"/R/Notes", "Notes", "Notes", false},
      {"/R/Notes/text()", "", "#text", false},
      {"/R/Parameter", "Parameter:p", "p", false},
      {"/R/Operation", "Operation:", "", true},
      {"/R/Module", "Module:M", "M", true},
      {"/R/Method", "Method:m", "m", true},
      {"/R/class", "class:c", "c", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xpath);
    pugi::xml_node node = doc.select_node(row.xpath).node();
    ASSERT_TRUE(node);
    EXPECT_EQ(GetNodeKey(node), row.key);
    EXPECT_EQ(GetNodeName(node), row.name);
    EXPECT_EQ(IsStructuralNode(node), row.structural);
  }
  // Attributes but no Name: neither key nor name can be formed.
  pugi::xml_node bases = Select(doc, "/R/Bases");
  // Bases has an attribute, so the fallback to the bare tag does not apply and the absent Name is
  // an error.
  EXPECT_THROW(GetNodeKey(bases), automation::Error);
  EXPECT_THROW(GetNodeName(bases), automation::Error);
}

}  // namespace
}  // namespace halyard
