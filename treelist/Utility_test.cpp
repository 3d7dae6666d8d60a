#include "treelist/Utility.h"

#include <gtest/gtest.h>

#include "automation/Collection.h"
#include "platform/native/NativePlatform.h"

namespace quillet {
namespace {

using automation::ObjectPtr;
using automation::Variant;

class UtilityTest : public ::testing::Test {
 protected:
  ObjectPtr Register(const std::string& name) {
    auto object = std::make_shared<automation::Collection>();
    rot.Register(name, object);
    return object;
  }
  std::vector<ObjectPtr> Objects(const Variant& result) {
    std::vector<ObjectPtr> objects;
    for (const Variant& v : result.ToArray().items) objects.push_back(v.ToObject());
    return objects;
  }

  platform::native::InProcessRunningObjectTable rot;
};

TEST_F(UtilityTest, MatchesItemMonikersByPrefixWithoutRegardToCase) {
  ObjectPtr vs71 = Register("!VisualStudio.DTE.7.1:1200");
  ObjectPtr vs90 = Register("!visualstudio.dte.9.0:88");
  rot.Register("!VisualStudio.DTE.8.0:77", nullptr);  // no dispatch interface
  ObjectPtr other = Register("!Other.Application:1");
  Register("VisualStudio.DTE.8.0:5");  // not an item moniker
  Register("C:\\Docs\\VisualStudio.DTE.doc");

  struct Row {
    const char* matching;
    std::vector<ObjectPtr> expected;
  } rows[] = {
      {"VisualStudio.DTE", {vs71, vs90}},
      {"VISUALSTUDIO.DTE.9", {vs90}},
      {"", {vs71, vs90, other}},
      {"Excel.Application", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.matching);
    Variant result = GetActiveObjects(rot, Variant(row.matching));
    ASSERT_TRUE(result.IsArray());
    EXPECT_EQ(result.ToArray().lowerBound, 0);
    EXPECT_EQ(result.ToArray().elementType, automation::VarType::Object);
    EXPECT_EQ(result.ToArray().UpperBound(), static_cast<int32_t>(row.expected.size()) - 1);
    EXPECT_EQ(Objects(result), row.expected);
  }
}

TEST_F(UtilityTest, ANonStringMatchingFailsWithError1000) {
  for (const Variant& matching : {Variant(int32_t{5}), Variant(), Variant::Null(), Variant(true)}) {
    SCOPED_TRACE(static_cast<int>(matching.Type()));
    try {
      GetActiveObjects(rot, matching);
      ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), kMatchingNotSpecified);
      EXPECT_EQ(e.Description(), "Matching string not specified.");
    }
  }
}

// Records which entries' objects are fetched; fetching stands for a call
// into the registering process.
class WatchedTable : public platform::native::InProcessRunningObjectTable {
 public:
  automation::ObjectPtr FetchObject(const Entry& entry) override {
    fetched.push_back(entry.displayName);
    return InProcessRunningObjectTable::FetchObject(entry);
  }
  std::vector<std::string> fetched;
};

TEST(UtilityFetchTest, FetchesOnlyTheEntriesWhoseNameMatches) {
  WatchedTable table;
  auto vs = std::make_shared<automation::Collection>();
  table.Register("!Hung.Application:1", std::make_shared<automation::Collection>());
  table.Register("!VisualStudio.DTE.8.0:2", vs);
  table.Register("!VisualStudio.DTE.9.0:3", nullptr);  // cannot be fetched: skipped
  table.Register("C:\\Other.doc", std::make_shared<automation::Collection>());

  Variant result = GetActiveObjects(table, Variant("visualstudio.dte"));
  ASSERT_EQ(result.ToArray().items.size(), 1u);
  EXPECT_EQ(result.ToArray().items[0].ToObject(), vs);
  EXPECT_EQ(table.fetched, (std::vector<std::string>{"!VisualStudio.DTE.8.0:2", "!VisualStudio.DTE.9.0:3"}));

  table.fetched.clear();
  EXPECT_TRUE(GetActiveObjects(table, Variant("Excel.Application")).ToArray().items.empty());
  EXPECT_TRUE(table.fetched.empty());
}

TEST_F(UtilityTest, ReturnsEveryMatchBeyondAThousand) {
  for (int i = 0; i < 1500; ++i) Register("!VisualStudio.DTE.8.0:" + std::to_string(i));
  EXPECT_EQ(GetActiveObjects(rot, Variant("VisualStudio.DTE")).ToArray().items.size(), 1500u);
}

TEST_F(UtilityTest, CreatedByClassIdentifierAndCalledByName) {
  platform::native::FactoryRegistry factory;
  factory.Register(kUtilityClsid, Utility::Creator(rot));
  ObjectPtr vs = Register("!VisualStudio.DTE.8.0:1");
  ObjectPtr utility = factory.Create("{27a85639-4eb9-4e09-8bad-60e5863f337f}");
  EXPECT_EQ(Objects(utility->Call("getactiveobjects", {Variant("VisualStudio.DTE")})), std::vector<ObjectPtr>{vs});
  EXPECT_THROW(utility->Call("GetActiveObjects"), automation::Error);
}

}  // namespace
}  // namespace quillet
