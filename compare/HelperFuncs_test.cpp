#include "compare/HelperFuncs.h"

#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "automation/Error.h"

namespace halyard {
namespace {

pugi::xml_node Select(const pugi::xml_document& doc, const char* xpath) { return doc.select_node(xpath).node(); }

class ElementPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    ASSERT_TRUE(node);
    EXPECT_EQ(GetElementPath(node), row.path);
  }
  EXPECT_EQ(GetElementPath(pugi::xml_node()), "");
}

TEST_F(ElementPathTest, NamelessStructuralStepIsAnError) {
  EXPECT_THROW(GetElementPath(Select(doc_, "//Struct")), automation::Error);
  // Level 4 steps use the tag, so no name is needed below it either.
  EXPECT_THROW(GetElementPath(Select(doc_, "//Struct/GenFile")), automation::Error);
}

TEST_F(ElementPathTest, CopyOutsideAnyTreeHasItsOwnPathOnly) {
  pugi::xml_document other;
  pugi::xml_node copy = other.append_copy(Select(doc_, "//Class[@Name='Circle']"));
  EXPECT_EQ(GetElementPath(copy), "#Circle");
  EXPECT_EQ(GetElementPath(copy.child("Attribute")), "#Circle$Radius");
}

TEST(GetNodeLevelTest, ByTag) {
  pugi::xml_document doc;
  struct Row {
    const char* tag;
    int level;
  } rows[] = {{"Namespace", 0}, {"Class", 1}, {"Enum", 1},      {"Struct", 1}, {"Attribute", 2},
              {"Operation", 3}, {"Module", 4}, {"Method", 4},   {"Parameter", 4}, {"class", 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(GetNodeLevel(doc.append_child(row.tag)), row.level);
  }
}

TEST(PathTextTest, TypePathAndLastPart) {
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
  EXPECT_THROW(GetNodeKey(bases), automation::Error);
  EXPECT_THROW(GetNodeName(bases), automation::Error);
}

}  // namespace
}  // namespace halyard
