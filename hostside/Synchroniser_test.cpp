#include "hostside/Synchroniser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostside/CSharpWriter.h"

namespace halyard::hostside {
namespace {

std::string Enumeration(const std::vector<std::string>& body) {
  std::string text = "enum E\n{\n";
  for (const auto& line : body) text += line + "\n";
  return text + "}\n";
}

// The constant lines of an enumeration body are read as people write them
// (an '@' name, a value, a comma, a trailing comment, tabs); the last kept
// constant gains the comma that a new one after it needs; a body of other
// lines is left alone. Long values and comments are read the same way.
TEST(EditEnumeration, ConstantLinesAreReadAsWritten) {
  const std::string longComment(200000, 'x'), longValue(100000, '1');
  struct Row {
    const char* name;
    std::vector<std::string> body;
    std::vector<std::string> wanted;
    bool removeOthers;
    std::vector<std::string> expected;  // empty: the body cannot be read
  } rows[] = {
      {"a comma goes before the comment", {"    A = 1 // first"}, {"A", "B"}, false, {"    A = 1, // first", "    B"}},
      {"an '@' name and a comma already there",
       {"    @class,", "    Low = 0x10,  // kept"},
       {"class", "Low", "High"},
       false,
       {"    @class,", "    Low = 0x10,  // kept", "    High"}},
      {"constants the model lacks go with their comments",
       {"    A,", "    B, // gone", "    C"},
       {"A", "C"},
       true,
       {"    A,", "    C"}},
      {"tabs are kept as the indent", {"\tA"}, {"A", "B"}, false, {"\tA,", "\tB"}},
      {"a long comment", {"    A = 1 // " + longComment}, {"A", "B"}, false, {"    A = 1, // " + longComment, "    B"}},
      {"a long value", {"    A = " + longValue}, {"A", "B"}, false, {"    A = " + longValue + ",", "    B"}},
      {"a division is not a constant line", {"    A = 1 / 2"}, {"A", "B"}, false, {}},
      {"two names are not a constant line", {"    A B"}, {"A", "B"}, false, {}},
      {"a single slash before a comment", {"    A = 1 / // x"}, {"A", "B"}, false, {}},
      {"tab-indented comments and attributes",
       {"\t\t/// <summary>First.</summary>", "\t\t[Obsolete]", "\t\tA = -1,\t// low", "\t\t", "\t\tC"},
       {"A", "C", "B"},
       false,
       {"\t\t/// <summary>First.</summary>", "\t\t[Obsolete]", "\t\tA = -1,\t// low", "\t\t", "\t\tC,",
        "\t\tB"}},
      {"block comments on their own lines and after a constant",
       {"    A = 1, /* one */", "    /* the next", "       two lines */", "    B /* two */ // and more"},
       {"A", "B", "C"},
       false,
       {"    A = 1, /* one */", "    /* the next", "       two lines */", "    B, /* two */ // and more", "    C"}},
      {"a block comment's lines go with the constant after it",
       {"    A,", "    /* gone */", "    B,", "    C"},
       {"A", "C"},
       true,
       {"    A,", "    C"}},
      {"a block comment left open", {"    A, /* open", "    B"}, {"A", "B", "C"}, false, {}},
      {"a constant after a block comment's end", {"    /* x */ A"}, {"A", "B"}, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<EnumConstant> wanted;
    for (const auto& n : row.wanted) wanted.push_back({n, "", ""});
    const std::string before = Enumeration(row.body);
    std::string text = before;
    const bool read = EditEnumeration(text, 0, row.body.size() + 2, wanted, row.removeOthers, "\n");
    EXPECT_EQ(read, !row.expected.empty());
    EXPECT_TRUE(text == (row.expected.empty() ? before : Enumeration(row.expected)))
        << text.substr(0, 120);
  }
}

// An enumeration inside a namespace has its braces indented, with tabs as
// often as with spaces; the lines around the declaration stay as they are.
TEST(EditEnumeration, IndentedDeclarationsAreEdited) {
  for (const std::string indent : {"\t", "    "}) {
    SCOPED_TRACE(indent == "\t" ? "tabs" : "spaces");
    const std::string i2 = indent + indent;
    std::string text = "namespace N\r\n{\r\n" + indent + "public enum E\r\n" + indent + "{\r\n" + i2 + "A = 1,\r\n" +
                       i2 + "B\r\n" + indent + "}\r\n}\r\n";
    ASSERT_TRUE(EditEnumeration(text, 2, 6, {{"A", "", ""}, {"B", "", ""}, {"C", "4", ""}}, false, "\r\n"));
    EXPECT_EQ(text, "namespace N\r\n{\r\n" + indent + "public enum E\r\n" + indent + "{\r\n" + i2 + "A = 1,\r\n" + i2 +
                        "B,\r\n" + i2 + "C = 4\r\n" + indent + "}\r\n}\r\n");
  }
}

}  // namespace
}  // namespace halyard::hostside
