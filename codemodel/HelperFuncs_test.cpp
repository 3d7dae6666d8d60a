/*
 * Pins the exact output of the Model document's node procedures, the language tag lookup and two
 * text helpers of CVSModel. The document tests build a small tree, then compare its raw XML or the
 * text read back, so a change in escaping, empty-element form or attribute order shows as a string
 * difference. The other tests are tables of input and expected result, traced by row so that a
 * failure names its input.
 */
#include "codemodel/HelperFuncs.h"

#include <gtest/gtest.h>

#include <sstream>

#include "automation/Error.h"
#include "codemodel/CVSModel.h"

namespace halyard {
namespace {

// format_raw adds no indentation or line breaks, so the expected strings can be exact.
std::string Xml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

class ModelDocumentTest : public ::testing::Test {
 protected:
  pugi::xml_document doc;
  // Must follow doc: members are initialised in declaration order, and root is a handle into doc's
  // tree.
  pugi::xml_node root = AddNamedElement(doc, "CodeModel", "App");
};

TEST_F(ModelDocumentTest, NodeProceduresBuildTheForm) {
  pugi::xml_node cls = AddNamedElement(root, "Class", "Shape \"quoted\" & <odd>");
  AddChildElement(cls, "GenLanguage", "");
  AddChildElement(cls, "Count", "0");
  SetAttribute(cls, "IsLocked", "x");
  SetAttribute(cls, "IsLocked", "True");
  EXPECT_EQ(Xml(doc),
            "<CodeModel Name=\"App\"><Class Name=\"Shape &quot;quoted&quot; &amp; &lt;odd>\" IsLocked=\"True\">"
            "<GenLanguage/><Count>0</Count></Class></CodeModel>");
  EXPECT_TRUE(cls.child("GenLanguage").first_child().empty()) << "an empty text gives no text node";
}

// A value is written from the caller's view, not a terminated copy: it
// still ends at a NUL, and a view is not read past its end.
TEST_F(ModelDocumentTest, ValuesEndAtTheirLengthOrAtANul) {
  const std::string backing = "Circle.cs";
  // The first view covers 6 of the 9 characters of backing, so ignoring its length would let ".cs"
  // through. The view that starts with a NUL has length 4 and counts as not empty: T gets a text
  // node holding nothing and prints a start and an end tag, while the default view gives a
  // self-closed T.
  struct Row {
    std::string_view value;
    const char* expected;
  } rows[] = {
      {std::string_view(backing).substr(0, 6), "<X Name=\"Circle\" A=\"Circle\"><T>Circle</T></X>"},
      {std::string_view("Cir\0cle", 7), "<X Name=\"Cir\" A=\"Cir\"><T>Cir</T></X>"},
      {std::string_view("\0cle", 4), "<X Name=\"\" A=\"\"><T></T></X>"},
      {std::string_view(), "<X Name=\"\" A=\"\"><T/></X>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    pugi::xml_document d;
    pugi::xml_node x = AddNamedElement(d, "X", row.value);
    SetAttribute(x, "A", row.value);
    AddChildElement(x, "T", row.value);
    EXPECT_EQ(Xml(d), row.expected);
  }
}

TEST_F(ModelDocumentTest, GetNodeValueDefaults) {
  pugi::xml_node cls = AddNamedElement(root, "Class", "Shape");
  AddChildElement(cls, "Bases", "");
  AddChildElement(cls, "GenFile", "/p/Shape.cs");
  pugi::xml_node notes = AddChildElement(cls, "Notes", "a");
  AddChildElement(notes, "Inner", "b");
  // "Bases" is selected but empty, so its own empty text comes back, not a default. "is" shows
  // that the prefix test is case-sensitive.
  struct Row {
    const char* xpath;
    const char* expected;
  } rows[] = {
      {"IsArray", "False"},  {"IsLocked", "False"}, {"Notes", "ab"}, {"Missing", ""},
      {"Bases", ""},         {"GenFile", "/p/Shape.cs"}, {"@Name", "Shape"}, {"is", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xpath);
    EXPECT_EQ(GetNodeValue(cls, row.xpath), row.expected);
  }
  EXPECT_EQ(GetNodeValue(root, "Class/@Name"), "Shape");
  // This expression begins with "Is" too, so the error has to win over the "False" default.
  EXPECT_THROW(GetNodeValue(cls, "Is["), automation::Error);
}

TEST_F(ModelDocumentTest, NodeTextOfDeepNestingKeepsDocumentOrder) {
  pugi::xml_node notes = AddChildElement(root, "Notes", "a");
  pugi::xml_node inner = notes;
  // A reader recursing once per level would need 500,000 stack frames here. The "c" added after
  // the nesting also checks that the walk comes back up to the next sibling.
  for (int i = 0; i < 500000; ++i) inner = inner.append_child("Inner");
  inner.append_child(pugi::node_pcdata).set_value("b");
  notes.append_child(pugi::node_cdata).set_value("c");
  EXPECT_EQ(NodeText(notes), "abc");
  EXPECT_EQ(GetNodeValue(root, "Notes"), "abc");
}

TEST(LanguageFromGuidTest, ExactIdentifiersOnly) {
  struct Row {
    const char* guid;
    const char* tag;
  } rows[] = {
      {"{B5E9BD33-6D3E-4B5D-925E-8A43B79820B4}", "VBNet"},
      {"{B5E9BD32-6D3E-4B5D-925E-8A43B79820B4}", "C++"},
      {"{B5E9BD34-6D3E-4B5D-925E-8A43B79820B4}", "C#"},
      {"{E6FDF8BF-F3D1-11D4-8576-0002A516ECE8}", "Java"},
      {"{b5e9bd34-6d3e-4b5d-925e-8a43b79820b4}", ""},
      {"B5E9BD34-6D3E-4B5D-925E-8A43B79820B4", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.guid);
    EXPECT_EQ(LanguageFromGuid(row.guid), row.tag);
  }
}

TEST(AccessToStringTest, Words) {
  // The value is matched whole, not bit by bit: 12 is 4 + 8, yet it gives "Public".
  struct Row {
    int access;
    const char* word;
  } rows[] = {{1, "Public"}, {2, "Private"}, {4, "Package"}, {8, "Protected"},
              {12, "Public"}, {32, "Public"}, {64, "Package"}, {0, "Public"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.access);
    EXPECT_EQ(CVSModel::AccessToString(row.access), row.word);
  }
}

TEST(StripDocWrapperTest, InnerTextOnlyWithBothWrappers) {
  // The wrappers include their line breaks, 7 characters in front and 8 behind. The 13-character
  // input with one line break begins and ends correctly but cannot hold both, while the
  // 15-character one holds both with nothing between.
  struct Row {
    const char* comment;
    const char* inner;
  } rows[] = {
      {"<doc>\r\nx\r\n</doc>", "x"},
      {"<doc>\r\n<summary>Shape</summary>\r\n</doc>", "<summary>Shape</summary>"},
      {"<doc>x</doc>", ""},
      {"<doc>\r\nx</doc>", ""},
      {"<doc>\r\n\r\n</doc>", ""},
      {"<doc>\r\n</doc>", ""},  // the wrappers overlap
      {"<doc>\r\n", ""},
      {"", ""},
      {"plain", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(CVSModel::StripDocWrapper(row.comment), row.inner);
  }
}

}  // namespace
}  // namespace halyard
