#include "standins/host/HostRepository.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "automation/Collection.h"
#include "automation/Text.h"
#include "automation/testing/SmallStack.h"
#include "platform/testing/TempFolder.h"

namespace standins::host {
namespace {

using automation::Args;
using automation::testing::OnSmallStack;
using automation::ObjectPtr;
using automation::Variant;

// Ids count from 1 for packages, elements and items separately, so here model is package 1, domain
// package 2, customer element 1, save item 1 and diagram item 2. The same number thus names
// several objects, and a test that passes an id to the wrong lookup may get another object instead
// of an error.
class HostRepositoryTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test and runs this first, so what one test changes in
  // the model does not reach the next. Parents come before their children because each builder
  // call is made on the parent.
  void SetUp() override {
    repo = HostRepository::Create();
    model = repo->AddRootPackage("Model");
    // The GUID is fixed because tests spell it out; the other objects get made-up ones, which a
    // test has to read from the object. Linked hands back the package itself, so the chain ends in
    // the package and can be stored in domain.
    domain = model->AddPackage("Domain", "{AAAA0000-0000-0000-0000-000000000001}")->Linked(true);
    // CodeFile and Data hand back the element, so they can be chained. AddMethod and AddDiagram
    // hand back the new item instead, and anything chained after them acts on that item.
    customer = domain->AddElement("Customer", "Class")->CodeFile("C:\\src\\Customer.cs")->Data(0, "12");
    save = customer->AddMethod("Save");
    diagram = domain->AddDiagram("Overview");
  }
  // Converts to the general object pointer, so that the tests reach members by name with Get and
  // Call instead of through the C++ methods.
  ObjectPtr R() { return repo; }

  // Packages and elements refer to the repository only through a weak pointer, so this pointer is
  // what keeps it alive while a test goes on building.
  std::shared_ptr<HostRepository> repo;
  HostPackagePtr model, domain;
  HostElementPtr customer;
  HostItemPtr save, diagram;
};

TEST_F(HostRepositoryTest, AnswersTheHostMembersByName) {
  // The name is in lower case on purpose: members are found in any case. 793 is the version a new
  // repository starts with, as the fixture sets none.
  EXPECT_EQ(R()->Get("libraryversion").ToLong(), 793);
  EXPECT_TRUE(R()->Get("ConnectionsEnabled").ToBool());
  // With nothing selected the kind is 0 and the object is Nothing; neither call is an error.
  EXPECT_EQ(R()->Call("GetTreeSelectedItemType").ToLong(), 0);
  EXPECT_TRUE(R()->Call("GetTreeSelectedObject").IsNothing());

  repo->SelectInTree(save);
  EXPECT_EQ(R()->Call("GetTreeSelectedItemType").ToLong(), kind::kMethod);
  ObjectPtr selected = R()->Call("GetTreeSelectedObject").ToObject();
  // Follows the ids upwards as a client does: the method's ParentID is an element id, the
  // element's PackageID a package id, and the package's ParentID another package id. With the
  // fixture's numbers this goes from element 1 to package 2 to package 1.
  ObjectPtr owner = R()->Call("GetElementByID", {selected->Get("ParentID")}).ToObject();
  EXPECT_EQ(owner->Get("Name").ToString(), "Customer");
  ObjectPtr package = R()->Call("GetPackageByID", {owner->Get("PackageID")}).ToObject();
  EXPECT_EQ(package->Get("PackageGUID").ToString(), "{AAAA0000-0000-0000-0000-000000000001}");
  EXPECT_TRUE(package->Get("IsLinked").ToBool());
  ObjectPtr root = R()->Call("GetPackageByID", {package->Get("ParentID")}).ToObject();
  // A ParentID of 0 marks a root. Ids start at 1, so 0 can never be a package.
  EXPECT_EQ(root->Get("ParentID").ToLong(), 0);

  EXPECT_EQ(ObjectPtr(diagram)->Get("PackageID").ToLong(), domain->id);
  EXPECT_EQ(ObjectPtr(customer)->Get("DataString", {Variant(0)}).ToString(), "12");
  // Only index 0 was set, so index 3 lies past the end of the list; it reads as an empty text
  // instead of failing.
  EXPECT_EQ(ObjectPtr(customer)->Get("DataString", {Variant(3)}).ToString(), "");
  EXPECT_EQ(ObjectPtr(customer)->Get("CodeFilePath").ToString(), "C:\\src\\Customer.cs");

  // The context item is kept apart from the tree selection, which is still the method at this
  // point.
  repo->SetContext(customer);
  EXPECT_EQ(R()->Call("GetContextItemType").ToLong(), kind::kElement);
  EXPECT_TRUE(automation::Is(R()->Call("GetContextObject").ToObject(), customer));
}

TEST_F(HostRepositoryTest, LookupsByGuidIgnoreCaseAndAnswerNothingWhenUnknown) {
  EXPECT_TRUE(automation::Is(R()->Call("GetPackageByGuid", {Variant("{aaaa0000-0000-0000-0000-000000000001}")}).ToObject(),
                             domain));
  // The GUID exists but belongs to an element, so the package lookup answers Nothing: each lookup
  // sees its own sort of object only.
  EXPECT_TRUE(R()->Call("GetPackageByGuid", {Variant(customer->guid)}).IsNothing());
  EXPECT_TRUE(automation::Is(R()->Call("GetElementByGuid", {Variant(customer->guid)}).ToObject(), customer));
  EXPECT_TRUE(R()->Call("GetElementByGuid", {Variant("{nope}")}).IsNothing());
  // An unknown id is an error, whereas an unknown GUID above gives Nothing. Callers have to handle
  // the two lookups differently.
  EXPECT_THROW(R()->Call("GetElementByID", {Variant(999)}), automation::Error);
  EXPECT_THROW(R()->Call("GetPackageByID", {Variant(999)}), automation::Error);
}

TEST_F(HostRepositoryTest, ExportGivesTheContentsOrAModelDocumentWrittenFromThePackage) {
  // Each object here exercises one rule of the export: a sub-package becomes a Namespace, an
  // element of type Enumeration becomes an Enum, and an element of type Note is left out.
  auto sub = domain->AddPackage("Billing");
  sub->AddElement("Invoice", "Class");
  sub->AddElement("Note", "Note");
  domain->AddElement("Color", "Enumeration");
  ObjectPtr result = ObjectPtr(domain)->Call("ExportCodeModel", {Variant("")}).ToObject();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(result->Get("Text").ToString().c_str()));
  auto codeModel = doc.first_child();
  EXPECT_STREQ(codeModel.name(), "CodeModel");
  EXPECT_STREQ(codeModel.attribute("Name").value(), "Domain");
  // The element's code file is written as a GenFile child of its Class, not as an attribute.
  EXPECT_STREQ(codeModel.select_node("Class[@Name='Customer']/GenFile").node().text().get(), "C:\\src\\Customer.cs");
  EXPECT_TRUE(codeModel.select_node("Namespace[@Name='Billing']/Class[@Name='Invoice']"));
  EXPECT_TRUE(codeModel.select_node("Enum[@Name='Color']"));
  EXPECT_FALSE(codeModel.select_node("//*[@Name='Note']"));

  // Given contents come first, and what the package holds besides joins
  // them where they do not have it.
  domain->Contents("<CodeModel Name=\"Domain\"><Struct Name=\"P\"/><Namespace Name=\"Billing\">"
                   "<Class Name=\"Invoice\"><GenLanguage>C#</GenLanguage></Class></Namespace></CodeModel>");
  result = ObjectPtr(domain)->Call("ExportCodeModel", {Variant("")}).ToObject();
  // Struct P has no element behind it and stays. Billing and its Invoice are matched by name, so
  // they are not written twice and Invoice keeps its GenLanguage. Customer and Color are missing
  // from the contents and are appended after the given children, while the Note is left out here
  // too.
  EXPECT_EQ(result->Get("Text").ToString(),
            "<CodeModel Name=\"Domain\"><Struct Name=\"P\"/><Namespace Name=\"Billing\"><Class Name=\"Invoice\">"
            "<GenLanguage>C#</GenLanguage></Class></Namespace><Class Name=\"Customer\"><GenFile>C:\\src\\Customer.cs"
            "</GenFile></Class><Enum Name=\"Color\"/></CodeModel>");
}

// Notes are exported as escaped text, so a summary tag inside them does not become an element of
// the document. A constant without notes gets no Notes child and closes on its own tag.
TEST_F(HostRepositoryTest, AnEnumerationExportsItsConstantsWithTheirNotes) {
  auto color = domain->AddElement("Color", "Enumeration");
  color->AddAttribute("Red")->notes = "<summary>Stop.</summary>";
  color->AddAttribute("Green");
  ObjectPtr result = ObjectPtr(domain)->Call("ExportCodeModel", {Variant("")}).ToObject();
  EXPECT_NE(result->Get("Text").ToString().find("<Enum Name=\"Color\"><Attribute Name=\"Red\"><Notes>&lt;summary&gt;"
                                                "Stop.&lt;/summary&gt;</Notes></Attribute><Attribute Name=\"Green\"/>"
                                                "</Enum>"),
            std::string::npos)
      << result->Get("Text").ToString();
}

// Contents written by a merge list an enumeration's constants; one added to
// its element afterwards joins them, in the namespace of its sub-package.
TEST_F(HostRepositoryTest, AConstantAddedToTheElementAfterTheContentsJoinsThem) {
  // Two enumerations share the name Color, so the name alone cannot tell where Green belongs; its
  // sub-package has to decide.
  auto color = domain->AddPackage("Paint")->AddElement("Color", "Enumeration");
  color->AddAttribute("Red");
  color->AddAttribute("Green")->notes = "Go.";
  auto other = domain->AddPackage("Light")->AddElement("Color", "Enumeration");
  other->AddAttribute("Dim");
  // These contents wrap the sub-packages in a Namespace named like the package itself. The merge
  // has to look for Paint inside that wrapper, or it would add a second Paint beside it.
  domain->Contents("<CodeModel Name=\"Domain\"><Namespace Name=\"Domain\"><Namespace Name=\"Paint\">"
                   "<Enum Name=\"Color\"><Attribute Name=\"Red\"/></Enum></Namespace>"
                   "<Namespace Name=\"Light\"><Enum Name=\"Color\"><Attribute Name=\"Dim\"/></Enum></Namespace>"
                   "</Namespace><Class Name=\"Customer\"/></CodeModel>");
  ObjectPtr result = ObjectPtr(domain)->Call("ExportCodeModel", {Variant("")}).ToObject();
  // Green lands in Paint's Color with its notes, and Light's Color stays as it was. Customer also
  // stays bare although its element has a code file: a class the contents already list is not
  // filled in from the element.
  EXPECT_EQ(result->Get("Text").ToString(),
            "<CodeModel Name=\"Domain\"><Namespace Name=\"Domain\"><Namespace Name=\"Paint\"><Enum Name=\"Color\">"
            "<Attribute Name=\"Red\"/><Attribute Name=\"Green\"><Notes>Go.</Notes></Attribute></Enum></Namespace>"
            "<Namespace Name=\"Light\"><Enum Name=\"Color\"><Attribute Name=\"Dim\"/></Enum></Namespace>"
            "</Namespace><Class Name=\"Customer\"/></CodeModel>");
}

TEST_F(HostRepositoryTest, TabsSearchesAndInjectedFailuresAreRecorded) {
  // CallRef takes its arguments by reference, so each call needs a named Args object and not a
  // temporary.
  Args tabArgs{Variant("Tab"), Variant("Some.Control")};
  EXPECT_THROW(R()->CallRef("AddTab", tabArgs), automation::Error);  // no factory
  std::vector<std::string> asked;
  auto control = std::make_shared<automation::Collection>();
  // The creator holds references to asked and control, which are locals of this test, so the
  // repository must not call it after the test body has ended.
  repo->SetObjectFactory([&](const std::string& progId) -> ObjectPtr {
    asked.push_back(progId);
    return progId == "Some.Control" ? control : nullptr;
  });
  Args created{Variant("Created"), Variant("Some.Control")};
  EXPECT_EQ(R()->CallRef("AddTab", created).ToObject(), control);
  // The creator is asked once, with the programmatic identifier and not with the caption.
  EXPECT_EQ(asked, std::vector<std::string>{"Some.Control"});
  Args unknown{Variant("Other"), Variant("No.Such.Control")};
  EXPECT_THROW(R()->CallRef("AddTab", unknown), automation::Error);
  // AddTab ran three times: without a creator, with a known identifier and with one the creator
  // answers with null. Only the second is recorded, so a failed call leaves no tab behind.
  ASSERT_EQ(repo->Tabs().size(), 1u);

  R()->Call("ImportSearchDefinition", {Variant("<x/>")});
  EXPECT_EQ(repo->ImportedSearches(), std::vector<std::string>{"<x/>"});
  // The first AddTab for this caption failed, so there is no such tab; activating it answers False
  // and does not raise an error.
  EXPECT_FALSE(R()->Call("ActivateTab", {Variant("Tab")}).ToBool());

  // The injected failure matches the member in any case, holds for a property read as well as for
  // a method call, and is used up by one call: the second read below gives 793 again.
  repo->FailNext("libraryVersion", automation::Error(462, "gone"));
  EXPECT_THROW(R()->Get("LibraryVersion"), automation::Error);
  EXPECT_EQ(R()->Get("LibraryVersion").ToLong(), 793);
}

TEST_F(HostRepositoryTest, SavedFileLoadsBackTheSameRepository) {
  domain->Contents("<CodeModel Name=\"Domain\"><Class Name=\"Customer\"><GenLanguage>C#</GenLanguage></Class></CodeModel>");
  repo->SelectInTree(save);
  repo->SetContext(domain);
  // Both values differ from the defaults (793 and true). If the save or the load dropped them, the
  // loaded repository would show the defaults and the checks below would fail.
  repo->SetLibraryVersion(785);
  repo->SetConnectionsEnabled(false);
  platform::testing::TempFolder folder("halyard-host");
  std::string path = folder / "model.xml";
  repo->Save(path);
  // The second save meets an existing target, so the rename has to replace a file and not just
  // create one.
  repo->Save(path);  // replaces the file
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  auto loaded = HostRepository::Load(path);
  // Equal texts alone would not show a part that ToXml leaves out on both sides, so the checks
  // after this one read the loaded objects themselves.
  EXPECT_EQ(loaded->ToXml(), repo->ToXml());
  EXPECT_EQ(loaded->LibraryVersion(), 785);
  EXPECT_FALSE(loaded->ConnectionsEnabled());
  auto element = loaded->FindElement(customer->id);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->guid, customer->guid);
  EXPECT_EQ(element->dataStrings.at(0), "12");
  EXPECT_EQ(*loaded->FindPackage(domain->id)->contents, *domain->contents);
  ObjectPtr l = loaded;
  // One selection is a method and the other a package, so on loading the stored reference has to
  // be resolved among all sorts of objects, not just among packages.
  EXPECT_EQ(l->Call("GetTreeSelectedItemType").ToLong(), kind::kMethod);
  EXPECT_EQ(l->Call("GetContextItemType").ToLong(), kind::kPackage);
}

TEST(HostRepositoryFile, ObjectsWithoutIdsAreNumberedPastTheGivenOnes) {
  // Given ids are taken into account before free ones are handed out. Model stands first in the
  // file without an id, yet gets 8, because A further down has 7; E gets 4, because F after it has
  // 3. Packages and elements count separately, so E does not continue from 8.
  auto repo = HostRepository::Parse(R"(<Repository>
      <Package Name="Model"><Package Name="A" ID="7"><Element Name="E"/><Element Name="F" ID="3"/></Package></Package>
    </Repository>)");
  ASSERT_EQ(repo->Roots().size(), 1u);
  EXPECT_EQ(repo->Roots()[0]->id, 8);
  EXPECT_EQ(repo->Roots()[0]->packages[0]->id, 7);
  // The child had its id from the file and the parent did not, so parentId has to be the number
  // the parent was given in the end.
  EXPECT_EQ(repo->Roots()[0]->packages[0]->parentId, 8);
  EXPECT_EQ(repo->FindElement(4)->name, "E");
  EXPECT_EQ(repo->FindElement(3)->name, "F");
}

// Every GUID of the repository, in file order.
void CollectGuids(const HostPackage& package, std::vector<std::string>& out) {
  // Goes by the lists, not by the order of tags: the package, its items, its elements each
  // followed by its own items, then the sub-packages. A table compared with the result has to be
  // in this order.
  out.push_back(package.guid);
  for (const auto& item : package.items) out.push_back(item->guid);
  for (const auto& element : package.elements) {
    out.push_back(element->guid);
    for (const auto& item : element->items) out.push_back(item->guid);
  }
  // Calls itself once per level, which suits the shallow trees of its callers; for trees near the
  // depth limit WalkPackages keeps the pending packages off the stack.
  for (const auto& sub : package.packages) CollectGuids(*sub, out);
}
std::vector<std::string> AllGuids(const HostRepository& repo) {
  std::vector<std::string> out;
  for (const auto& root : repo.Roots()) CollectGuids(*root, out);
  return out;
}

TEST(HostRepositoryFile, MadeUpGuidsAreRandomVersion4AndNeverRepeatOnesInTheFile) {
  // GUIDs a counter from 1 would make up, given explicitly (in another case)
  // after objects that have none.
  auto repo = HostRepository::Parse(R"(<Repository>
      <Package Name="Model">
        <Element Name="A"/><Element Name="B"><Item Kind="23" Name="x"/></Element>
        <Package Name="Old" GUID="{6e0f0000-0000-4000-8000-000000000001}">
          <Element Name="C" GUID="{6E0F0000-0000-4000-8000-000000000002}"/>
          <Item Kind="8" Name="D" GUID="{6E0F0000-0000-4000-8000-000000000003}"/>
          <Element Name="E" GUID="{6E0F0000-0000-4000-8000-000000000004}"/>
          <Element Name="F" GUID="{6E0F0000-0000-4000-8000-000000000005}"/>
        </Package>
      </Package>
    </Repository>)");
  auto old = repo->Roots()[0]->packages[0];
  // Each round adds four objects: a package, an element with a method in it, and an element beside
  // them. With the 9 loaded objects that makes 25 GUIDs to compare.
  for (int i = 0; i < 4; ++i) {
    old->AddPackage("P" + std::to_string(i))->AddElement("E")->AddMethod("m");
    old->AddElement("X" + std::to_string(i));
  }
  std::vector<std::string> guids = AllGuids(*repo);
  std::set<std::string> distinct;
  // Case does not tell GUIDs apart, and Old has its GUID in lower case; without the conversion a
  // repeat that differs only in case would count as distinct.
  for (const auto& guid : guids) distinct.insert(automation::ToUpperAscii(guid));
  EXPECT_EQ(distinct.size(), guids.size());

  // Made while loading: from the object's place in the file (version 5);
  // added later: random (version 4).
  const std::regex version5("\\{[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  // The first digit of the third group is the version, and the first of the fourth group, one of
  // 8, 9, A or B, is the variant. The two patterns differ in the version digit alone.
  const std::regex version4("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  // Takes the root package and the item inside element B, so that an object at the top and one two
  // levels below it are both covered.
  for (const auto& guid : {repo->Roots()[0]->guid, repo->Roots()[0]->elements[1]->items[0]->guid}) {
    SCOPED_TRACE(guid);
    EXPECT_TRUE(std::regex_match(guid, version5));
  }
  for (const auto& guid : {old->packages[0]->guid, old->elements.back()->guid}) {
    SCOPED_TRACE(guid);
    EXPECT_TRUE(std::regex_match(guid, version4));
  }
}

TEST(HostRepositoryFile, AFileWithoutGuidsGivesTheSameOnesOnEveryLoad) {
  // The six objects repeat their names on purpose: two elements A side by side, a package Model
  // inside Model, and a third A in another package. Only their places tell them apart.
  const char* text = R"(<Repository><Package Name="Model"><Element Name="A"/><Element Name="A"/>
      <Package Name="Model"/></Package><Package Name="Other"><Element Name="A"/></Package></Repository>)";
  auto first = HostRepository::Parse(text);
  auto second = HostRepository::Parse(text);
  std::vector<std::string> guids = AllGuids(*first);
  EXPECT_EQ(guids, AllGuids(*second));
  std::set<std::string> distinct(guids.begin(), guids.end());
  EXPECT_EQ(distinct.size(), guids.size()) << "same names in other places give other GUIDs";
  // Another package before them changes none of them.
  auto third = HostRepository::Parse(R"(<Repository><Package Name="New"/><Package Name="Model"><Element Name="A"/>)"
                                     R"(<Element Name="A"/><Package Name="Model"/></Package><Package Name="Other">)"
                                     R"(<Element Name="A"/></Package></Repository>)");
  // New pushes Model from the first to the second root, yet the GUID stays. A place is made of
  // names and not of positions among all children; only repeats of the same place are counted.
  EXPECT_EQ(third->Roots()[1]->guid, first->Roots()[0]->guid);
  EXPECT_EQ(third->Roots()[1]->elements[1]->guid, first->Roots()[0]->elements[1]->guid);
}

// The GUIDs made for objects without one are written back on save, so they
// are the same from one version to the next: each comes from the object's
// place (tags, kinds and names down the file, "~n" for the n-th repeat of a
// place), and a place already taken, by another object's name or by a GUID
// the file gives, is made into another with "'".
TEST(HostRepositoryFile, GuidsMadeFromPlacesAreTheOnesEarlierFilesGot) {
  // The names are chosen so that places collide. The root "A/Package:B" spells the same place as B
  // inside A, kind 2 with name "3:x" the same as kind "2:3" with name "x", and the element "E~1"
  // the same as the second E. The first Q is given the very GUID that the second would have been
  // made.
  auto repo = HostRepository::Parse(R"(<Repository>
      <Package Name="A/Package:B"/>
      <Package Name="A">
        <Package Name="B"/>
        <Element Name="E"><Item Kind="23" Name="x"/><Item Kind="23" Name="x"/></Element>
        <Element Name="E"/>
        <Element Name="E~1"/>
        <Item Kind="2" Name="3:x"/>
        <Item Kind="2:3" Name="x"/>
        <Element Name="it's"/>
      </Package>
      <Package Name="Q" GUID="{0fbb89ab-7730-5cde-acf8-9a562dc0e3c7}"/>
      <Package Name="Q"/>
    </Repository>)");
  // Rows follow the order of AllGuids, so the items of A come before its elements, and its
  // sub-package B comes last although the file has it first. The object text serves only as the
  // message of a failed comparison.
  struct Row {
    const char* object;
    const char* guid;
  } rows[] = {
      {"/Package:A/Package:B", "{11B2B7E3-AD93-56CC-A3A3-CD226D97444D}"},
      {"/Package:A", "{E9C70F8A-FCAD-51D7-838C-A25F2D6984AA}"},
      {"/Package:A/Item2:3:x", "{307EAA46-0577-52C6-90FB-4F87E45D7057}"},
      {"/Package:A/Item2:3:x~1, the same place spelled otherwise", "{C66EA7FF-0CAF-5DFB-BA00-49FD4DBD34AE}"},
      {"/Package:A/Element:E", "{108B91E3-F6F4-52A1-9FB9-4A8921B7B7EC}"},
      {"/Package:A/Element:E/Item23:x", "{4708D7E9-1BC1-588C-86F1-0583BCCF9E43}"},
      {"/Package:A/Element:E/Item23:x~1", "{7896BC75-D91B-54E5-B348-6924930A51E2}"},
      {"/Package:A/Element:E~1", "{DE213865-D85A-55D4-90B1-094BBD56F945}"},
      {"/Package:A/Element:E~1', its place taken by the repeat above", "{CD58C80E-A274-5BE9-B3CC-2DB2BAC9C186}"},
      {"/Package:A/Element:it's", "{9B79F2F7-1ADD-5DBD-8304-FECA2EC13C3E}"},
      {"/Package:A/Package:B~1, after the root package of that place", "{1A366E87-AA74-58A5-A02B-7DDF37190848}"},
      {"/Package:Q, given", "{0fbb89ab-7730-5cde-acf8-9a562dc0e3c7}"},
      {"/Package:Q~1', its own GUID given (in any case) to the package before", "{EBB7E75B-86A6-5B1B-AB52-206FBEC335A0}"},
  };
  std::vector<std::string> guids = AllGuids(*repo);
  // Stops the test when the counts differ, since the loop indexes rows by the size of guids.
  ASSERT_EQ(guids.size(), std::size(rows));
  for (size_t i = 0; i < guids.size(); ++i) EXPECT_EQ(guids[i], rows[i].guid) << rows[i].object;
}

TEST(HostRepositoryFile, SavingKeepsTheFilesOrderAndComments) {
  // The text is already in the exact form ToXml writes, with its indent, attribute order, ids,
  // GUIDs and defaults spelled out; otherwise the comparison below could not be for equality.
  const std::string text = R"(<?xml version="1.0"?>
<!-- written by hand -->
<Repository LibraryVersion="793" ConnectionsEnabled="true">
  <!-- the model -->
  <Package Name="Model" ID="1" GUID="{00000000-0000-4000-8000-000000000001}" Linked="false">
    <Package Name="Domain" ID="2" GUID="{00000000-0000-4000-8000-000000000002}" Linked="true">
      <CodeModel Name="Domain">
        <Class Name="Customer" />
      </CodeModel>
      <!-- sub-packages first -->
      <Package Name="Sub" ID="3" GUID="{00000000-0000-4000-8000-000000000003}" Linked="false" />
      <Element Name="Customer" ID="10" GUID="{00000000-0000-4000-8000-000000000010}" Type="Class">
        <Item Kind="23" Name="Id" ID="100" GUID="{00000000-0000-4000-8000-000000000100}" />
        <!-- data after the items -->
        <Data Index="0">12</Data>
      </Element>
      <Item Kind="8" Name="Overview" ID="101" GUID="{00000000-0000-4000-8000-000000000101}" />
    </Package>
  </Package>
  <Package Name="Other" ID="4" GUID="{00000000-0000-4000-8000-000000000004}" Linked="false" />
</Repository>
<!-- end -->
)";
  auto repo = HostRepository::Parse(text);
  EXPECT_EQ(repo->ToXml(), text);
  // The contents are held without the white space between tags and are indented again when saved,
  // so a test comparing them has to use the compact form.
  EXPECT_EQ(*repo->FindPackage(2)->contents, R"(<CodeModel Name="Domain"><Class Name="Customer"/></CodeModel>)");

  // Children added since follow the loaded ones; removed ones are left out.
  auto domain = repo->FindPackage(2);
  // Taking Sub out of the list is enough to remove it from the file, although fileOrder still has
  // an entry for it. The save checks those entries against the lists.
  domain->packages.clear();
  domain->AddPackage("Later", "{00000000-0000-4000-8000-000000000005}");
  std::string saved = repo->ToXml();
  EXPECT_EQ(saved.find("Name=\"Sub\""), std::string::npos);
  EXPECT_LT(saved.find("Name=\"Overview\""), saved.find("Name=\"Later\""));
  // The " ID" after the name singles out the Element: the Class in the CodeModel has the same name
  // but no ID.
  EXPECT_LT(saved.find("<!-- sub-packages first -->"), saved.find("Name=\"Customer\" ID"));

  // A loaded child moved within its list keeps its place in the file, and
  // is written once.
  domain->AddElement("Added", "Class");
  // Brings the last element to the front: Customer, Added becomes Added, Customer. Customer's
  // loaded index 0 now points at Added, so a save that went by index alone would put the wrong
  // element in its place.
  std::rotate(domain->elements.begin(), domain->elements.end() - 1, domain->elements.end());
  saved = repo->ToXml();
  const size_t customer = saved.find("Name=\"Customer\" ID");
  EXPECT_LT(saved.find("<!-- sub-packages first -->"), customer);
  EXPECT_LT(customer, saved.find("Name=\"Overview\""));
  EXPECT_LT(saved.find("Name=\"Overview\""), saved.find("Name=\"Added\""));
  // Searches on from just behind the first match, so a second copy written among the added
  // children would be found.
  EXPECT_EQ(saved.find("Name=\"Customer\" ID", customer + 1), std::string::npos);
}

// A file whose lines end in CR LF (as one kept on Windows is) is saved with
// them, so a save changes only the lines that change; notes that hold a CR
// LF of their own are not given a second CR.
TEST(HostRepositoryFile, SavingKeepsTheFilesLineEnds) {
  const std::string lf =
      "<?xml version=\"1.0\"?>\n<Repository LibraryVersion=\"793\" ConnectionsEnabled=\"true\">\n"
      "  <Package Name=\"Model\" ID=\"1\" GUID=\"{00000000-0000-4000-8000-000000000001}\" Linked=\"false\" />\n"
      "</Repository>\n";
  const std::string crlf = automation::ReplaceAll(lf, "\n", "\r\n");
  EXPECT_EQ(HostRepository::Parse(lf)->ToXml(), lf);
  auto repo = HostRepository::Parse(crlf);
  EXPECT_EQ(repo->ToXml(), crlf);
  auto element = repo->FindPackage(1)->AddElement("Order", "Class", "{00000000-0000-4000-8000-000000000002}");
  // Without this the test would hold only line ends the writer makes itself. A plain replacement
  // of each LF by CR LF over the whole text would turn these into CR CR LF.
  element->notes = "<summary>\r\nAn order.\r\n</summary>";
  std::string saved = repo->ToXml();
  EXPECT_EQ(saved.find("\r\r"), std::string::npos);
  // Looking at the character before each LF needs no check for position 0, as the saved text
  // starts with the XML declaration.
  for (size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1))
    EXPECT_EQ(saved[at - 1], '\r') << saved.substr(0, at);
}

// Text the markup would take is escaped where it is written, and reads back
// as it was given.
TEST(HostRepositoryFile, SavedTextIsEscapedAndReadsBackUnchanged) {
  struct Row {
    std::string value;
    std::string asAttribute;  // as an element's Name
    std::string asNotes;      // as an element's Notes
  };
  // The two places need different escapes. A quote ends an attribute but not a text. Tab and line
  // break have to be character references in an attribute, since an XML reader turns the bare
  // characters into blanks there, while in Notes they stay as they are. Characters outside ASCII
  // are written as plain UTF-8.
  const std::vector<Row> rows = {
      {"plain", "Name=\"plain\"", "<Notes>plain</Notes>"},
      {"a\"b'c", "Name=\"a&quot;b'c\"", "<Notes>a\"b'c</Notes>"},
      {"x<y>&z", "Name=\"x&lt;y>&amp;z\"", "<Notes>x&lt;y&gt;&amp;z</Notes>"},
      {"tab\there", "Name=\"tab&#09;here\"", "<Notes>tab\there</Notes>"},
      {"two\nlines", "Name=\"two&#10;lines\"", "<Notes>two\nlines</Notes>"},
      {"bell\x07", "Name=\"bell&#07;\"", "<Notes>bell&#07;</Notes>"},
      {"caf\xC3\xA9", "Name=\"caf\xC3\xA9\"", "<Notes>caf\xC3\xA9</Notes>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    auto repo = HostRepository::Create();
    auto element = repo->AddRootPackage("Model")->AddElement(row.value, "Class");
    element->notes = row.value;
    element->properties.emplace_back("Stereotype", row.value);
    const std::string saved = repo->ToXml();
    EXPECT_NE(saved.find(row.asAttribute), std::string::npos) << saved;
    EXPECT_NE(saved.find(row.asNotes), std::string::npos) << saved;
    // The element is found by its id, because its name is one of the values under test.
    auto loaded = HostRepository::Parse(saved)->FindElement(element->id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, row.value);
    EXPECT_EQ(loaded->Property("Stereotype"), row.value);
    // Text keeps its tab and line break; only the markup changes.
    EXPECT_EQ(loaded->notes, row.value);
  }
}

// A comment may not hold "--" nor end in "-"; a blank goes between, and an
// empty element or comment closes on its line.
TEST(HostRepositoryFile, CommentsAndEmptyPartsAreWrittenAsTheFormatAllows) {
  // Neither the package nor the element has an id, and the element has no type; the save below
  // writes ID 1 for both, as they count separately, and the type Class.
  auto repo = HostRepository::Parse(
      "<!--a--b-->\n<Repository><Package Name=\"P\" GUID=\"{00000000-0000-4000-8000-000000000001}\">"
      "<!--ends-->\n<!---->\n<!--x- -->\n<Element Name=\"E\" GUID=\"{00000000-0000-4000-8000-000000000002}\">"
      "<!--inner---></Element></Package></Repository>");
  const std::string saved = repo->ToXml();
  // "a--b" becomes "a- -b" and "inner-" gets a blank at its end, whereas "x- " already ends in one
  // and is left alone.
  EXPECT_EQ(saved,
            "<?xml version=\"1.0\"?>\n"
            "<!--a- -b-->\n"
            "<Repository LibraryVersion=\"793\" ConnectionsEnabled=\"true\">\n"
            "  <Package Name=\"P\" ID=\"1\" GUID=\"{00000000-0000-4000-8000-000000000001}\" Linked=\"false\">\n"
            "    <!--ends-->\n"
            "    <!---->\n"
            "    <!--x- -->\n"
            "    <Element Name=\"E\" ID=\"1\" GUID=\"{00000000-0000-4000-8000-000000000002}\" Type=\"Class\">\n"
            "      <!--inner- -->\n"
            "    </Element>\n"
            "  </Package>\n"
            "</Repository>\n");
  // A second round must change nothing: a blank put in once makes the comment valid, so no further
  // one is added on later saves.
  EXPECT_EQ(HostRepository::Parse(saved)->ToXml(), saved);
}

TEST(HostRepositoryFile, BadFilesAreClearErrors) {
  // The id rows mark the upper bound. 2147483647 is refused when given and also when counting
  // reaches it: after a given 2147483646 the next package would need it. 99999999999 does not even
  // fit in 32 bits. A Data index is a position in the element's list of strings, so a huge one
  // would ask for a list of that length, and -1 is no position at all.
  struct Row {
    const char* text;
    const char* expected;
  } rows[] = {
      {"<Repository><Package", "does not parse"},
      {"<Other/>", "no Repository element"},
      {"<Repository><Package Name='a' ID='1'/><Package Name='b' ID='1'/></Repository>", "Duplicate package ID 1"},
      {"<Repository><Package Name='a'><Item Name='x'/></Package></Repository>", "Item without Kind"},
      {"<Repository TreeSelection='{x}'><Package Name='a'/></Repository>", "names no object"},
      {"<Repository><Package Name='a'><Element Name='e'><Data Index='4294967295'>x</Data></Element></Package>"
       "</Repository>",
       "Data Index 4294967295"},
      {"<Repository><Package Name='a'><Element Name='e'><Data Index='50000000'>x</Data></Element></Package>"
       "</Repository>",
       "Data Index 50000000"},
      {"<Repository><Package Name='a'><Element Name='e'><Data Index='-1'>x</Data></Element></Package></Repository>",
       "Data Index -1"},
      {"<Repository><Package Name='a' ID='2147483647'/></Repository>", "package ID 2147483647"},
      {"<Repository><Package Name='a' ID='99999999999'/></Repository>", "package ID 99999999999"},
      {"<Repository><Package Name='a' ID='2147483646'/><Package Name='b'/></Repository>", "package ID 2147483647"},
      {"<Repository><Package Name='a'><Element Name='e' ID='2147483647'/></Package></Repository>",
       "element ID 2147483647"},
      {"<Repository><Package Name='a'><Item Kind='1' Name='x' ID='2147483647'/></Package></Repository>",
       "item ID 2147483647"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      HostRepository::Parse(row.text);
      // Reached only when Parse accepts the text. It records a failure and lets the loop go on, so
      // one run reports every bad row.
      ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), automation::errors::kInvalidProcedureCall);
      EXPECT_NE(e.Description().find(row.expected), std::string::npos) << e.Description();
    }
  }
  EXPECT_THROW(HostRepository::Load("/nonexistent/repo.xml"), automation::Error);
}

// The file's own encoding is read: a declared Latin-1 file and a UTF-16 one
// give the same names as UTF-8, and bytes that claim UTF-8 but are not are
// refused instead of written back broken.
TEST(HostRepositoryFile, EncodingsAreReadAsDeclaredAndWrittenAsUtf8) {
  // The byte E9 is é in Latin-1, and the text has no declaration. The first case below puts one in
  // front; the last parses it bare, where it counts as UTF-8 and the lone E9 is invalid.
  const std::string body = "<Repository><Package Name='Caf\xE9'/></Repository>";
  // FF FE is the byte order mark of little-endian UTF-16. The loop can widen each byte with a zero
  // after it because Latin-1 has the same numbers as the first 256 Unicode characters: E9 becomes
  // E9 00.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<Repository><Package Name='Caf\xE9'/></Repository>")) {
    utf16 += c;
    utf16 += '\0';
  }
  for (const std::string& text : {"<?xml version='1.0' encoding='ISO-8859-1'?>" + body,
                                  std::string("<Repository><Package Name='Caf\xC3\xA9'/></Repository>"), utf16}) {
    SCOPED_TRACE(text.substr(0, 12));
    auto repo = HostRepository::Parse(text);
    ASSERT_EQ(repo->Roots().size(), 1u);
    EXPECT_EQ(repo->Roots()[0]->name, "Caf\xC3\xA9");
    EXPECT_NE(repo->ToXml().find("Caf\xC3\xA9"), std::string::npos);
  }
  try {
    HostRepository::Parse(body);
    ADD_FAILURE() << "no error";
  } catch (const automation::Error& e) {
    EXPECT_NE(e.Description().find("not valid UTF-8"), std::string::npos) << e.Description();
  }
}

// A character reference is read as the character it names; a number far
// past any character is refused, as the bytes it would be saved as could
// not be read back.
TEST(HostRepositoryFile, CharacterReferencesNameCharactersOrAreRefused) {
  // The rows stand on both sides of the bounds: 10FFFF is the last code point and 110000 the first
  // number past it, D800 is a surrogate and so no character by itself, and 4611675910 does not fit
  // in 32 bits.
  struct Row {
    const char* reference;
    const char* name;  // as read; null when refused
  } rows[] = {
      {"&#xE9;", "Caf\xC3\xA9"},          {"&#233;", "Caf\xC3\xA9"},
      {"&#x1F600;", "Caf\xF0\x9F\x98\x80"}, {"&#4611675910;", nullptr},
      {"&#x10FFFF;", "Caf\xF4\x8F\xBF\xBF"}, {"&#x110000;", nullptr},
      {"&#xD800;", nullptr},
  };
  for (const Row& row : rows) {
    // Each reference is tried in an attribute and in element text, since a check on one of them
    // alone would let the other through.
    for (const char* where : {"Name", "Notes"}) {
      SCOPED_TRACE(std::string(row.reference) + " in " + where);
      std::string text = std::string(where) == "Name"
                             ? std::string("<Repository><Package Name='Caf") + row.reference + "'/></Repository>"
                             : std::string("<Repository><Package Name='Caf\xC3\xA9'><Element Name='E'><Notes>Caf") +
                                   row.reference + "</Notes></Element></Package></Repository>";
      try {
        auto repo = HostRepository::Parse(text);
        ASSERT_NE(row.name, nullptr) << "no error";
        EXPECT_EQ(repo->Roots().at(0)->name == row.name || repo->Roots().at(0)->elements.at(0)->notes == row.name,
                  true);
        EXPECT_EQ(HostRepository::Parse(repo->ToXml())->ToXml(), repo->ToXml());
      } catch (const automation::Error& e) {
        // An error is right only for rows without a name; for the others this reports the
        // description as the failure.
        EXPECT_EQ(row.name, nullptr) << e.Description();
        EXPECT_NE(e.Description().find("names no character"), std::string::npos) << e.Description();
      }
    }
  }
}

// Packages and model documents nested past any real model once overflowed
// the readers' stack; now they are refused, and what is within the limit
// still loads and saves.
TEST(HostRepositoryFile, DeepNestingIsRefusedNotACrash) {
  // Builds packages + modelDepth + 2 levels, the two being the Repository and CodeModel elements.
  // Thus {1022, 1} and {1, 1022} both make 1025, which shows that packages and model levels count
  // towards one limit.
  auto nested = [](int packages, int modelDepth) {
    std::string text = "<Repository>";
    for (int i = 0; i < packages; ++i) text += "<Package Name='p" + std::to_string(i) + "'>";
    text += "<CodeModel Name='m'>";
    for (int i = 0; i < modelDepth; ++i) text += "<Namespace Name='n'>";
    for (int i = 0; i < modelDepth; ++i) text += "</Namespace>";
    text += "</CodeModel>";
    for (int i = 0; i < packages; ++i) text += "</Package>";
    return text + "</Repository>";
  };
  // The Repository element, the packages, the CodeModel and the model's
  // levels: 1022 packages and a model of 1 are one level past the limit.
  for (auto [packages, modelDepth] :
       {std::pair{5000, 0}, std::pair{1, 100000}, std::pair{1100, 1}, std::pair{1022, 1}, std::pair{1, 1022}}) {
    SCOPED_TRACE(std::to_string(packages) + " packages, model " + std::to_string(modelDepth) + " deep");
    try {
      HostRepository::Parse(nested(packages, modelDepth));
      ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), automation::errors::kInvalidProcedureCall);
      EXPECT_NE(e.Description().find("nested more than 1024 levels"), std::string::npos) << e.Description();
    }
  }
  // These make 958, 1024 and 1024 levels, so the limit itself is still accepted, whether packages
  // or the model use it up.
  for (auto [packages, modelDepth] : {std::pair{700, 256}, std::pair{1022, 0}, std::pair{1, 1021}}) {
    SCOPED_TRACE(std::to_string(packages) + " packages, model " + std::to_string(modelDepth) + " deep");
    auto repo = HostRepository::Parse(nested(packages, modelDepth));
    EXPECT_EQ(HostRepository::Parse(repo->ToXml())->ToXml(), repo->ToXml());
  }
}

// Packages nested as deep as a file may nest them are written, exported and
// merged with contents without a stack frame per level, and keep their order.
TEST(HostRepositoryFile, TreeAtTheDepthLimitIsWalkedWithoutDeepStack) {
  // Repository, the packages, an element in each, and the innermost
  // element's constant: 1024 levels in all.
  constexpr int kPackages = 1021;
  // Each package holds its class in front of the next package, so both the classes and the nesting
  // have to come out in order at every level.
  std::string text = "<Repository>";
  for (int i = 0; i < kPackages; ++i)
    text += "<Package Name='p" + std::to_string(i) + "'><Element Name='C" + std::to_string(i) + "' Type='Class'/>";
  text += "<Element Name='Status' Type='Enumeration'><Item Kind='23' Name='Open'/></Element>";
  for (int i = 0; i < kPackages; ++i) text += "</Package>";
  text += "</Repository>";

  // The repository is made and let go inside the call, so releasing the deep tree is tested there
  // along with parsing, writing and exporting.
  OnSmallStack([&] {
    std::shared_ptr<HostRepository> repo = HostRepository::Parse(text);
    const std::string xml = repo->ToXml();
    EXPECT_EQ(HostRepository::Parse(xml)->ToXml(), xml);

    // The export spells each sub-package as a Namespace holding its class,
    // down to the enumeration and its constant.
    auto depthOf = [](const std::string& exported, const char* path) {
      // Counts the Namespace elements from the node found up to the first parent of another name,
      // and gives -1 when the path finds nothing, so that a missing node is not taken for depth 0.
      pugi::xml_document doc;
      EXPECT_TRUE(doc.load_string(exported.c_str()));
      pugi::xml_node found = doc.select_node(path).node();
      int depth = 0;
      for (pugi::xml_node up = found; up && std::string_view(up.name()) == "Namespace"; up = up.parent()) ++depth;
      return found ? depth : -1;
    };
    HostPackagePtr root = repo->Roots().at(0);
    const std::string exported = root->ExportText();
    // The path ends in "/.." because counting has to start at the Namespace; starting at the Class
    // would give 0. The root package becomes the CodeModel and not a Namespace, hence 1021
    // packages make 1020.
    EXPECT_EQ(depthOf(exported, "//Class[@Name='C1020']/.."), kPackages - 1);
    EXPECT_EQ(depthOf(exported, "//Enum[@Name='Status']/Attribute[@Name='Open']/../.."), kPackages - 1);

    // Contents that place the enumeration without its constant take the
    // constant from the element and gain the classes they lack, nested.
    root->Contents("<CodeModel Name='p0'><Enum Name='Status'/></CodeModel>");
    const std::string merged = root->ExportText();
    // On failure only the first 300 characters are shown, as the whole export has over a thousand
    // nested levels.
    EXPECT_NE(merged.find("<Enum Name=\"Status\"><Attribute Name=\"Open\""), std::string::npos) << merged.substr(0, 300);
    EXPECT_EQ(depthOf(merged, "//Class[@Name='C1020']/.."), kPackages - 1);
  });
}

// What the model may grow to in memory is refused at the save when a file
// of it could not be read again; the file on disk stays as it was.
TEST(HostRepositoryFile, AModelDeeperThanAFileMayNestIsNotSaved) {
  platform::testing::TempFolder folder("halyard-host");
  const std::string path = folder / "deep.xml";
  std::string text = "<Repository>";
  for (int i = 0; i < 1021; ++i) text += "<Package Name='p" + std::to_string(i) + "'>";
  text += "<Element Name='Status' Type='Enumeration'><Item Kind='23' Name='Open'/></Element>";
  for (int i = 0; i < 1021; ++i) text += "</Package>";
  text += "</Repository>";
  OnSmallStack([&] {
    std::shared_ptr<HostRepository> repo = HostRepository::Parse(text);
    repo->Save(path);  // 1 024 levels: the most a file may hold
    // Opens in binary mode so that line ends are compared as they are on disk.
    auto readWhole = [&] {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = readWhole();
    // Goes down in a loop, one package at a time, and ends at p1020, which holds Status but no
    // sub-package.
    HostPackagePtr innermost = repo->Roots().at(0);
    while (!innermost->packages.empty()) innermost = innermost->packages.at(0);
    // Deeper is level 1023, Kind 1024 and One 1025, one past the limit. Adding them in memory
    // succeeds; the depth is checked when saving.
    innermost->AddPackage("Deeper")->AddElement("Kind", "Enumeration")->AddItem(23, "One");
    try {
      repo->Save(path);
      ADD_FAILURE() << "saved a repository its file could not hold";
    } catch (const automation::Error& e) {
      EXPECT_NE(std::string(e.what()).find("nested more than 1024 levels deep"), std::string::npos) << e.what();
    }
    // The bytes are those of the first save, so the refused save has not touched the target, and
    // the next check shows that it left no temporary file either.
    EXPECT_EQ(readWhole(), saved);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  });
}

}  // namespace
}  // namespace standins::host
