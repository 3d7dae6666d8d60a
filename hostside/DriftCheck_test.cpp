#include "hostside/DriftCheck.h"

#include <gtest/gtest.h>

namespace halyard::hostside {
namespace {

MemberFacts Member(std::string element, std::string name, std::optional<std::string> type = {},
                   std::optional<std::string> value = {}) {
  MemberFacts m;
  m.element = std::move(element);
  m.name = std::move(name);
  m.type = std::move(type);
  m.value = std::move(value);
  return m;
}

MemberFacts Method(std::string name, std::vector<std::string> parameters, std::optional<std::string> type = {}) {
  MemberFacts m = Member("method", std::move(name), std::move(type));
  m.parameters = std::move(parameters);
  return m;
}

TypeFacts Type(std::string path, std::string element, std::vector<MemberFacts> members, bool stated = true) {
  TypeFacts t;
  t.path = std::move(path);
  t.element = std::move(element);
  t.members = std::move(members);
  t.membersStated = stated;
  return t;
}

std::string Lines(const std::vector<Difference>& differences) {
  std::string out;
  for (const auto& d : differences) out += Describe(d) + "\n";
  return out;
}

TEST(DriftCheck, MembersAndConstantsAreComparedAsPeopleWriteThem) {
  struct Row {
    const char* name;
    TypeFacts model, code;
    std::string expected;  // Describe() of each difference
  } rows[] = {
      {"aliases and qualified names are one type",
       Type("#A", "class", {Member("attribute", "n", "Int32"), Method("F", {"System.String"}, "void")}),
       Type("#A", "class", {Member("field", "n", "int"), Method("F", {"string"}, "void")}), ""},
      {"another parameter list is one difference, not two",
       Type("#A", "class", {Method("F", {"int"})}), Type("#A", "class", {Method("F", {"long"})}),
       "A::F: method parameters differ (model: F(int); code: F(long))\n"},
      {"an overload is found by its parameter types",
       Type("#A", "class", {Method("F", {"long"})}), Type("#A", "class", {Method("F", {"int"}), Method("F", {"long"})}),
       "A::F: method only in the code (model: none; code: F(int))\n"},
      {"private members and constructors the model leaves out are the code's",
       Type("#A", "class", {Member("attribute", "n")}),
       [] {
         TypeFacts t = Type("#A", "class", {Member("field", "n"), Member("field", "cache"), Method("A", {})});
         t.members[1].isPrivate = true;
         t.members[2].plain = false;
         return t;
       }(),
       ""},
      {"a model that lists no members states none",
       Type("#A", "class", {}, false), Type("#A", "class", {Member("property", "P", "int")}), ""},
      {"a constant renamed pairs by its value before its place",
       Type("#E", "enum", {Member("constant", "A", {}, "0"), Member("constant", "Gone", {}, "5"),
                           Member("constant", "Scarce", {}, "1")}),
       Type("#E", "enum", {Member("constant", "A", {}, "0"), Member("constant", "Low", {}, "1")}),
       "E::Gone: constant only in the model (model: Gone = 5; code: none)\n"
       "E::Scarce: constant renamed (model: Scarce; code: Low)\n"},
      {"values compare as numbers",
       Type("#E", "enum", {Member("constant", "A", {}, "0x10")}), Type("#E", "enum", {Member("constant", "A", {}, "16")}),
       ""},
      {"a kind the model states is compared",
       Type("#I", "interface", {}, false), Type("#I", "class", {}, false),
       "I: kind differs (model: interface; code: class)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Lines(CompareSides({row.model}, {row.code})), row.expected);
  }
}

TEST(DriftCheck, OnlyTheTypePropertiesTheModelStatesCount) {
  TypeFacts model = Type("@N#A", "class", {}, false);
  model.properties = {{"Access", "Public"}};
  TypeFacts code = Type("@N#A", "class", {}, false);
  code.properties = {{"Access", "Private"}, {"GenFile", "N/A.cs"}, {"Bases", "B"}};
  auto differences = CompareSides({model}, {code});
  ASSERT_EQ(differences.size(), 1u) << Lines(differences);
  EXPECT_EQ(differences[0].property, "Access");
  EXPECT_EQ(differences[0].model, "Public");
  EXPECT_EQ(differences[0].code, "Private");
  EXPECT_FALSE(differences[0].memberLevel);
}

}  // namespace
}  // namespace halyard::hostside
