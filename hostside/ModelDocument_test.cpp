/*
 * Checks the lookups over Model documents and package trees, chiefly that the indexes answer as
 * the plain searches do. The tests build documents from text, or package trees in a repository,
 * and compare paths or the nodes and elements themselves. For PathIndex, each row edits a fresh
 * document while telling the index, and ExpectIndexAgrees then looks up its named nodes both ways.
 * Two tests go very deep to show that the walks do not need a stack frame per level.
 */
#include "hostside/ModelDocument.h"

#include <gtest/gtest.h>

#include <functional>

#include "automation/testing/SmallStack.h"
#include "compare/HelperFuncs.h"
#include "standins/host/testing/NestedPackages.h"

namespace halyard::hostside {
namespace {

// Holds a nested type, a namespace inside another and a type outside both. Loose comes last
// although it sits near the root, so document order differs from an order by depth.
constexpr const char* kDoc =
    "<CodeModel Name=\"Shop\"><Namespace Name=\"Shop\"><Class Name=\"Order\"><Class Name=\"Line\"/></Class>"
    "<Namespace Name=\"Billing\"><Enum Name=\"Status\"/></Namespace></Namespace><Class Name=\"Loose\"/></CodeModel>";

TEST(ModelDocumentTest, FindsTypesByPathAndListsThemInDocumentOrder) {
  auto doc = ParseModel(kDoc, "test");
  pugi::xml_node root = doc->document_element();
  std::vector<std::string> paths;
  for (auto node : TypeNodes(root)) paths.push_back(GetElementPath(node));
  EXPECT_EQ(paths, (std::vector<std::string>{"@Shop#Order", "@Shop#Order#Line", "@Shop@Billing#Status", "#Loose"}));
  // Each path must lead back to a node with that same path, which ties FindByPath to
  // GetElementPath.
  for (const auto& p : paths) EXPECT_EQ(GetElementPath(FindByPath(root, p)), p) << p;
  EXPECT_FALSE(FindByPath(root, "@Shop#Missing"));
}

// Depth is the input's to choose; the walks keep no stack of their own.
TEST(ModelDocumentTest, DeepDocumentsAreWalkedWithoutRecursion) {
  const int depth = 100000;
  std::string text = "<CodeModel Name=\"Deep\"><Class Name=\"Top\"/>", path;
  for (int i = 0; i < depth; ++i) text += "<Namespace Name=\"n\">";
  text += "<Class Name=\"Bottom\"/>";
  // The expected path grows beside the closing tags, to 100000 times "@n", or 200000 characters.
  for (int i = 0; i < depth; ++i) text += "</Namespace>", path += "@n";
  auto doc = ParseModel(text + "</CodeModel>", "test");
  std::vector<pugi::xml_node> types = TypeNodes(doc->document_element());
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(GetElementPath(types[1]), path + "#Bottom");
  // Top is the first child, so the search matches before it reaches the namespaces and builds no
  // long paths for them.
  EXPECT_EQ(FindByPath(doc->document_element(), "#Top"), types[0]);
}

// An element is the one its namespaces place, else the first of its name
// in a walk down the tree: a package's own before its sub-packages', those
// in order. ElementFor and ElementIndex answer alike.
TEST(ModelDocumentTest, ElementsAreFoundWherePlacedElseFirstDownTheTree) {
  // Item, Dup and Line each exist twice, so a wrong search order returns a different element. The
  // first Dup lies deeper than the second, which tells a walk down each branch from one that goes
  // level by level.
  auto repo = standins::host::HostRepository::Create();
  auto shop = repo->AddRootPackage("Shop");
  auto order = shop->AddElement("Order");
  auto a = shop->AddPackage("A");
  auto aItem = a->AddElement("Item");
  auto a1 = a->AddPackage("A1");
  auto a1Dup = a1->AddElement("Dup");
  auto a1Line = a1->AddElement("Line");
  auto b = shop->AddPackage("B");
  auto bDup = b->AddElement("Dup");
  auto bItem = b->AddElement("Item");
  auto bLine = b->AddPackage("B1")->AddElement("Line");
  struct Row {
    const char* path;
    standins::host::HostElementPtr expected;
  } rows[] = {
      {"#Order", order},
      {"@A#Item", aItem},
      {"@B#Item", bItem},
      {"#Item", aItem},       // not in Shop itself: A comes before B
      {"#Dup", a1Dup},        // A's sub-package before B
      {"@B#Dup", bDup},
      {"@A@A1#Dup", a1Dup},
      {"@B@B1#Line", bLine},
      {"@Z#Line", a1Line},    // no package Z: the first Line
      {"@A#Order", order},    // A has no Order
      {"#Missing", nullptr},
      {"@A", nullptr},        // no type named
  };
  // Built after the last element is added: the index reads the tree once, and nothing here calls
  // Added.
  ElementIndex index(*shop);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ElementFor(*shop, row.path), row.expected);
    EXPECT_EQ(index.Find(row.path), row.expected);
  }
}

// Packages nested as deep as a file may nest them are searched without a
// stack frame per level.
TEST(ModelDocumentTest, ElementsAreFoundInATreeAtTheDepthLimit) {
  using standins::host::HostRepository;
  using standins::host::testing::NestedPackagesText;
  const int depth = HostRepository::kMaxFileDepth;
  const int packages = depth - 2;
  // With little stack to use, a search that recursed once per package would risk running out of it
  // here.
  automation::testing::OnSmallStack([&] {
    auto repo = HostRepository::Parse(NestedPackagesText(depth));
    auto root = repo->Roots().at(0);
    auto deepest = standins::host::testing::Innermost(root)->elements.at(0);
    std::string placed;
    // The root counts as number 0 and is not part of a path, so the chain starts at p1 and ends at
    // the innermost package, whose element carries the same number.
    for (int i = 1; i < packages; ++i) placed += "@p" + std::to_string(i);
    const std::string name = "C" + std::to_string(packages - 1);
    // The element is asked for by its exact place, by name alone, and under a namespace that no
    // package has; the last two have to fall back on the name. Messages show 20 characters because
    // the placed path is as long as the tree is deep.
    const std::string paths[] = {placed + "#" + name, "#" + name, "@elsewhere#" + name};
    for (const std::string& path : paths) EXPECT_EQ(ElementFor(*root, path), deepest) << path.substr(0, 20);
    EXPECT_EQ(ElementFor(*root, "#Missing"), nullptr);
    ElementIndex index(*root);
    for (const std::string& path : paths) EXPECT_EQ(index.Find(path), deepest) << path.substr(0, 20);
    EXPECT_EQ(index.Find("#Missing"), nullptr);
  });
}

TEST(ModelDocumentTest, SplitsPathsIntoNamespacesAndTypes) {
  struct Row {
    std::string path;
    std::vector<std::string> namespaces, types;
  };
  // A path may go on past the type to a member, after '$' or '%'. That part, with its ':' and what
  // follows, must appear in neither list.
  const Row rows[] = {
      {"@A@B#C#D", {"A", "B"}, {"C", "D"}},
      {"#C", {}, {"C"}},
      {"@A#C$Field", {"A"}, {"C"}},
      {"@A#C%Method:Type", {"A"}, {"C"}},
      {"", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    PathParts parts = SplitPath(row.path);
    EXPECT_EQ(parts.namespaces, row.namespaces);
    EXPECT_EQ(parts.types, row.types);
  }
}

TEST(ModelDocumentTest, EnsureNamespacesReusesAndCreates) {
  auto doc = ParseModel(kDoc, "test");
  pugi::xml_node root = doc->document_element();
  // Both namespaces exist, so the Status enum below the result shows that the existing Billing was
  // returned and not an empty new one.
  pugi::xml_node billing = EnsureNamespaces(root, {"Shop", "Billing"});
  EXPECT_EQ(GetElementPath(billing.child("Enum")), "@Shop@Billing#Status");
  pugi::xml_node made = EnsureNamespaces(root, {"Shop", "Stock"});
  EXPECT_STREQ(made.attribute("Name").value(), "Stock");
  // Only Stock is made: its parent is the Shop node the document began with.
  EXPECT_EQ(made.parent(), root.child("Namespace"));
}

// Every named node's path, and a few that are missing, through the index
// and the long way.
void ExpectIndexAgrees(const PathIndex& index, pugi::xml_node root) {
  // Paths that lead nowhere must give an empty node both ways: a type in a namespace, a type
  // outside one, and a member.
  std::vector<std::string> paths = {"@Shop#Missing", "#Gone", "@Shop#Order$Gone"};
  // Goes below named elements only, as FindByPath does, since it finds nothing under an unnamed
  // one.
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
    for (auto child : node.children())
      if (child.type() == pugi::node_element && child.attribute("Name")) {
        paths.push_back(GetElementPath(child));
        walk(child);
      }
  };
  walk(root);
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    EXPECT_EQ(index.Find(p), FindByPath(root, p));
  }
}

TEST(ModelDocumentTest, PathIndexFollowsAppendsAndReplacements) {
  struct Row {
    const char* what;
    const char* doc;
    std::function<void(pugi::xml_node root, PathIndex& index)> edit;
  };
  // The code side's version of a type, as a merge copies it over.
  static pugi::xml_document code;
  // Being static, the document can be used by the row lambdas that capture nothing. Its Order
  // holds Total and Note but no Line, so replacing an Order both adds and drops paths.
  code.load_string(
      "<CodeModel><Class Name=\"Order\"><Attribute Name=\"Total\"/><Class Name=\"Note\"/></Class>"
      "<Enum Name=\"Status\"><Attribute Name=\"Open\"/></Enum></CodeModel>");
  auto replace = [](pugi::xml_node old, pugi::xml_node with, PathIndex& index) {
    pugi::xml_node copy = old.parent().insert_copy_after(with, old);
    // Replacing is called between the insertion and the removal because it walks both nodes in
    // their places.
    index.Replacing(old, copy);
    old.parent().remove_child(old);
  };
  const Row rows[] = {
      {"a type appended to a namespace", kDoc,
       [](pugi::xml_node root, PathIndex& index) {
         // Shop already has an Order, so "@Shop#Order" becomes doubtful and the long way must
         // still give the original, while Note below the new one is a plain new entry.
         index.Appended(root.child("Namespace").append_copy(code.document_element().child("Class")));
       }},
      {"a namespace made, then a type in it", kDoc,
       [](pugi::xml_node root, PathIndex& index) {
         // EnsureNamespaces tells the index of Stock and Bins as it makes them; the outer call
         // adds only the enum, at "@Shop@Stock@Bins#Status".
         index.Appended(EnsureNamespaces(root, {"Shop", "Stock", "Bins"}, &index).append_copy(
             code.document_element().child("Enum")));
       }},
      {"a type replaced by one with other members and nested types", kDoc,
       [&](pugi::xml_node root, PathIndex& index) {
         // The copy takes over "@Shop#Order" and brings in Note, while the path of Line is freed
         // without a successor and becomes doubtful.
         replace(root.child("Namespace").child("Class"), code.document_element().child("Class"), index);
       }},
      {"the first of two types of one path replaced", "<CodeModel><Namespace Name=\"Shop\">"
       "<Class Name=\"Order\"><Class Name=\"Line\"/></Class><Class Name=\"Order\"><Attribute Name=\"Total\"/>"
       "<Class Name=\"Line\"/></Class></Namespace></CodeModel>",
       [&](pugi::xml_node root, PathIndex& index) {
         // Total was recorded in the second Order, but the copy's Total now comes before it; Line
         // went with the first Order, so the second one's Line is now the first. Both paths become
         // doubtful.
         replace(root.child("Namespace").child("Class"), code.document_element().child("Class"), index);
       }},
      {"the second of two types of one path replaced", "<CodeModel><Namespace Name=\"Shop\">"
       "<Class Name=\"Order\"><Class Name=\"Line\"/></Class><Class Name=\"Order\"><Attribute Name=\"Total\"/>"
       "<Class Name=\"Line\"/></Class></Namespace></CodeModel>",
       [&](pugi::xml_node root, PathIndex& index) {
         // The first Order holds the entries for Order and Line. The copy meets that Order and
         // makes its path doubtful, takes over Total from the node it replaces, and leaves Line
         // alone.
         replace(root.child("Namespace").last_child(), code.document_element().child("Class"), index);
       }},
      {"a replaced type replaced again", kDoc,
       [&](pugi::xml_node root, PathIndex& index) {
         replace(root.child("Namespace").child("Class"), code.document_element().child("Class"), index);
         // The second round replaces the copy made by the first, so the index must have recorded
         // the copy's nodes. An enum of another name takes its place, which leaves "@Shop#Order"
         // without a node.
         replace(root.child("Namespace").child("Class"), code.document_element().child("Enum"), index);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto doc = ParseModel(row.doc, "test");
    pugi::xml_node root = doc->document_element();
    // The index is built before the edit, so it can agree afterwards only through the changes it
    // was told of.
    PathIndex index(root);
    row.edit(root, index);
    ExpectIndexAgrees(index, root);
  }
}

TEST(ModelDocumentTest, BadXmlNamesWhatWasRead) {
  try {
    // The tag is never closed, so parsing must throw; if it returned, FAIL would end the test.
    ParseModel("<CodeModel", "the package Shop");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the package Shop is not a Model document"), std::string::npos);
  }
}

}  // namespace
}  // namespace halyard::hostside
