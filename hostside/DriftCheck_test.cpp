/*
 * Checks the drift comparison from both ends: CompareSides on hand-built model and code facts, and
 * ModelSide on package trees held in a host repository. The small builders at the top make the
 * facts, and Lines turns the resulting differences into text, so a table row can state its whole
 * expected outcome as one string. The later tests build or parse a repository, read it with
 * ModelSide and look at paths, files, member order and error texts. The last one does this on a
 * deliberately small stack, to catch reading that recurses once per package level.
 */
#include "hostside/DriftCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "automation/testing/SmallStack.h"
#include "standins/host/testing/NestedPackages.h"

namespace halyard::hostside {
namespace {

// Facts left at their defaults stay nullopt, which means "not stated" and not "empty"; several
// rows depend on that difference.
MemberFacts Member(std::string element, std::string name, std::optional<std::string> type = {},
                   std::optional<std::string> value = {}) {
  MemberFacts m;
  m.element = std::move(element);
  m.name = std::move(name);
  m.type = std::move(type);
  m.value = std::move(value);
  return m;
}

// Always states a parameter list, if need be an empty one, so Method("A", {}) says "takes no
// parameters" and does not leave them unstated.
MemberFacts Method(std::string name, std::vector<std::string> parameters, std::optional<std::string> type = {}) {
  MemberFacts m = Member("method", std::move(name), std::move(type));
  m.parameters = std::move(parameters);
  return m;
}

// Passing false for `stated` gives a type whose members the model does not list, so extra members
// in the code are no difference.
TypeFacts Type(std::string path, std::string element, std::vector<MemberFacts> members, bool stated = true) {
  TypeFacts t;
  t.path = std::move(path);
  t.element = std::move(element);
  t.members = std::move(members);
  t.membersStated = stated;
  return t;
}

// One Describe() line per difference, in the order given; an empty string means the two sides
// agree.
std::string Lines(const std::vector<Difference>& differences) {
  std::string out;
  for (const auto& d : differences) out += Describe(d) + "\n";
  return out;
}

// Each row compares one model type with one code type. In the rename row the model has A = 0, Gone
// = 5, Scarce = 1 and the code A = 0, Low = 1. Low stands second, where Gone is, but its value 1
// pairs it with Scarce, which leaves Gone as only in the model.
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
         // Built in a lambda because Type() cannot set the flags: "cache" becomes private and
         // method A, named like its type, becomes a constructor. Neither is in the model, and
         // neither may be reported.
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
    // Names the row in a failure message, since the rows share one EXPECT.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Lines(CompareSides({row.model}, {row.code})), row.expected);
  }
}

// The code side holds three properties and the model only Access, so exactly one difference may
// come out; GenFile and Bases are unstated and must stay silent.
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
  // Type properties are also seen by the merge analysis, hence not member level.
  EXPECT_FALSE(differences[0].memberLevel);
}

std::vector<std::string> MemberNames(const TypeFacts& type) {
  std::vector<std::string> names;
  for (const auto& m : type.members) names.push_back(m.name);
  return names;
}

// Returns the text of the error, or "no error" when the package reads well, so that a failed check
// prints what did happen.
std::string ModelSideError(const standins::host::HostPackage& package) {
  try {
    ModelSide(package, "/src/Shop");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

// The package tree is read down from the package, a package's own elements
// before its sub-packages', those in order: a type the Model document
// places once, with elements in two sub-packages, takes its file from the
// first and the members of both in that order; of two sub-package names
// that cannot be namespaces, the first is reported.
TEST(DriftCheck, ThePackageTreeIsReadInTreeOrder) {
  auto repo = standins::host::HostRepository::Create();
  auto shop = repo->AddRootPackage("Shop")->Linked(true);
  shop->Contents("<CodeModel Name=\"Shop\"><Class Name=\"T\"><GenLanguage>C#</GenLanguage></Class></CodeModel>");
  auto a = shop->AddPackage("A");
  auto a1 = a->AddPackage("A1");
  // This T lies a level deeper than the one in B, yet comes first, because A is read down to its
  // end before B is begun.
  a1->AddElement("T")->CodeFile("/src/Shop/A/T.cs")->AddAttribute("x");
  auto b = shop->AddPackage("B");
  b->AddElement("T")->CodeFile("/src/Shop/B/T.cs")->AddAttribute("y");

  std::vector<TypeFacts> types = ModelSide(*shop, "/src/Shop");
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].path, "#T");
  // The element's absolute path comes back relative to the solution folder: /src/Shop/A/T.cs
  // becomes A/T.cs.
  EXPECT_EQ(types[0].file, "A/T.cs");
  EXPECT_EQ(MemberNames(types[0]), (std::vector<std::string>{"x", "y"}));

  // The bad name under B is added first, so that order of creation and tree order disagree; the
  // error must still name the one under A1.
  b->AddPackage("c:d");
  a1->AddPackage("x.y");
  const std::string error = ModelSideError(*shop);
  EXPECT_EQ(error.find("package Shop/A/A1/x.y: a sub-package stands for one namespace"), 0u) << error;
}

// Packages nested as deep as a file may nest them are read without a stack
// frame per level, down to the innermost one.
TEST(DriftCheck, APackageTreeAtTheDepthLimitIsReadOnASmallStack) {
  using standins::host::HostRepository;
  // The text nests kMaxFileDepth levels, and two fewer of them are packages; the check of
  // types.size() below holds the two numbers together.
  const int packages = HostRepository::kMaxFileDepth - 2;
  automation::testing::OnSmallStack([&] {
    auto repo = HostRepository::Parse(standins::host::testing::NestedPackagesText(HostRepository::kMaxFileDepth));
    auto root = repo->Roots().at(0);
    auto innermost = standins::host::testing::Innermost(root);
    // A member only the innermost element has, which proves that the reading got to the bottom
    // with its members.
    innermost->elements.at(0)->AddAttribute("Deepest");

    std::vector<TypeFacts> types = ModelSide(*root, "/src/Shop");
    ASSERT_EQ(types.size(), static_cast<size_t>(packages));
    std::string path;
    // The root p0 adds no namespace, so the path starts at p1. With four packages the type sought
    // would be "@p1@p2@p3#C3".
    for (int i = 1; i < packages; ++i) path += "@p" + std::to_string(i);
    const std::string last = std::to_string(packages - 1);
    auto deepest =
        std::find_if(types.begin(), types.end(), [&](const TypeFacts& t) { return t.path == path + "#C" + last; });
    ASSERT_NE(deepest, types.end());
    EXPECT_EQ(deepest->file, "Src/C" + last + ".cs");
    EXPECT_EQ(MemberNames(*deepest), std::vector<std::string>{"Deepest"});

    // The names alone are checked in a frame small enough for a quarter of
    // the stack to hold it once per level.
    innermost->name = "a.b";
    std::string named = "package p0";
    // Stops one short of the innermost package, whose name is now "a.b" and is appended in the
    // check; with four packages that gives "package p0/p1/p2/a.b".
    for (int i = 1; i < packages - 1; ++i) named += "/p" + std::to_string(i);
    automation::testing::OnSmallStack(
        [&] {
          try {
            RequireNamespaceNames(*root, root->name);
            ADD_FAILURE() << "no error";
          } catch (const std::runtime_error& e) {
            const std::string error = e.what();
            // The message names every level of the path, so a failure shows just its first 80
            // characters.
            EXPECT_EQ(error.find(named + "/a.b: a sub-package stands for one namespace"), 0u) << error.substr(0, 80);
          }
        },
        automation::testing::kSmallStack / 4);
  });
}

}  // namespace
}  // namespace halyard::hostside
