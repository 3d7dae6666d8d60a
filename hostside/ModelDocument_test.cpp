#include "hostside/ModelDocument.h"

#include <gtest/gtest.h>

#include "compare/HelperFuncs.h"

namespace halyard::hostside {
namespace {

constexpr const char* kDoc =
    "<CodeModel Name=\"Shop\"><Namespace Name=\"Shop\"><Class Name=\"Order\"><Class Name=\"Line\"/></Class>"
    "<Namespace Name=\"Billing\"><Enum Name=\"Status\"/></Namespace></Namespace><Class Name=\"Loose\"/></CodeModel>";

TEST(ModelDocumentTest, FindsTypesByPathAndListsThemInDocumentOrder) {
  auto doc = ParseModel(kDoc, "test");
  pugi::xml_node root = doc->document_element();
  std::vector<std::string> paths;
  for (auto node : TypeNodes(root)) paths.push_back(GetElementPath(node));
  EXPECT_EQ(paths, (std::vector<std::string>{"@Shop#Order", "@Shop#Order#Line", "@Shop@Billing#Status", "#Loose"}));
  for (const auto& p : paths) EXPECT_EQ(GetElementPath(FindByPath(root, p)), p) << p;
  EXPECT_FALSE(FindByPath(root, "@Shop#Missing"));
}

// Depth is the input's to choose; the walks keep no stack of their own.
TEST(ModelDocumentTest, DeepDocumentsAreWalkedWithoutRecursion) {
  const int depth = 100000;
  std::string text = "<CodeModel Name=\"Deep\"><Class Name=\"Top\"/>", path;
  for (int i = 0; i < depth; ++i) text += "<Namespace Name=\"n\">";
  text += "<Class Name=\"Bottom\"/>";
  for (int i = 0; i < depth; ++i) text += "</Namespace>", path += "@n";
  auto doc = ParseModel(text + "</CodeModel>", "test");
  std::vector<pugi::xml_node> types = TypeNodes(doc->document_element());
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(GetElementPath(types[1]), path + "#Bottom");
  EXPECT_EQ(FindByPath(doc->document_element(), "#Top"), types[0]);
}

TEST(ModelDocumentTest, SplitsPathsIntoNamespacesAndTypes) {
  struct Row {
    std::string path;
    std::vector<std::string> namespaces, types;
  };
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
  pugi::xml_node billing = EnsureNamespaces(root, {"Shop", "Billing"});
  EXPECT_EQ(GetElementPath(billing.child("Enum")), "@Shop@Billing#Status");
  pugi::xml_node made = EnsureNamespaces(root, {"Shop", "Stock"});
  EXPECT_STREQ(made.attribute("Name").value(), "Stock");
  EXPECT_EQ(made.parent(), root.child("Namespace"));
}

TEST(ModelDocumentTest, BadXmlNamesWhatWasRead) {
  try {
    ParseModel("<CodeModel", "the package Shop");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the package Shop is not a Model document"), std::string::npos);
  }
}

}  // namespace
}  // namespace halyard::hostside
