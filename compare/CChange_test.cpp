/*
 * Checks that a cloned change record has an element of its own, so that edits and releases on one
 * side do not reach the other. Elements are compared as raw XML, since two deep copies are
 * different nodes with equal content. One test counts the children of a document shared by the
 * copies, which shows whether a released copy's node is removed.
 */
#include "compare/CChange.h"

#include <sstream>

#include <gtest/gtest.h>

namespace halyard {
namespace {

std::string Xml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

TEST(CChangeTest, CloneOfSourceOnlyRecordCopiesTheElementDeeply) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<CodeModel><Class Name="C" IsLocked="True"><GenFile>c.cs</GenFile></Class></CodeModel>)"));
  CChange original;
  original.ChangeKind = CChange::SourceOnly;
  original.ElementPath = "#C";
  original.GenFile = "c.cs";
  original.IsLocked = true;
  original.SourceElement = NodeRef::DeepCopy(doc.child("CodeModel").child("Class"));

  std::shared_ptr<CChange> clone = original.Clone();
  EXPECT_EQ(clone->ChangeKind, CChange::SourceOnly);
  EXPECT_EQ(clone->ElementPath, "#C");
  EXPECT_EQ(clone->GenFile, "c.cs");
  EXPECT_TRUE(clone->IsLocked);
  ASSERT_TRUE(clone->SourceElement);
  EXPECT_NE(clone->SourceElement.node, original.SourceElement.node);
  EXPECT_EQ(Xml(clone->SourceElement.node), Xml(original.SourceElement.node));
  // The copy's parent is the document that holds it, and a document has no parent, so the second
  // step up gives an empty node.
  EXPECT_FALSE(clone->SourceElement.node.parent().parent()) << "the copy belongs to no tree";

  // Editing the clone leaves the original alone, and the clone outlives it.
  clone->ElementPath = "#D";
  clone->SourceElement.node.attribute("Name").set_value("D");
  clone->SourceElement.node.child("GenFile").text().set("d.cs");
  EXPECT_EQ(original.ElementPath, "#C");
  EXPECT_EQ(Xml(original.SourceElement.node), R"(<Class Name="C" IsLocked="True"><GenFile>c.cs</GenFile></Class>)");
  // second shares original's element, and both let go of it before kept is read, so kept has to
  // keep its own copy and the document behind it alive.
  std::shared_ptr<CChange> second = std::make_shared<CChange>(original);
  std::shared_ptr<CChange> kept = second->Clone();
  second.reset();
  original.SourceElement = {};
  EXPECT_EQ(Xml(kept->SourceElement.node), R"(<Class Name="C" IsLocked="True"><GenFile>c.cs</GenFile></Class>)");
}

TEST(CChangeTest, ReleasedClonesLeaveTheSharedDocument) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<CodeModel><Class Name="C"><GenFile>c.cs</GenFile></Class></CodeModel>)"));
  // The test holds this document itself, so the nodes can still be counted after the records have
  // let go of theirs.
  auto copies = std::make_shared<pugi::xml_document>();
  CChange original;
  original.ChangeKind = CChange::SourceOnly;
  original.SourceElement = NodeRef::DeepCopy(doc.child("CodeModel").child("Class"), copies);
  auto count = [&] { return std::distance(copies->children().begin(), copies->children().end()); };

  // The returned pointer is dropped at once and its node must go with it; otherwise the count
  // would reach 1001.
  for (int i = 0; i < 1000; ++i) original.Clone();
  EXPECT_EQ(count(), 1) << "only the original's copy stays";
  {
    std::shared_ptr<CChange> clone = original.Clone();
    CChange copyOfClone = *clone;  // a plain copy shares the clone's element
    clone.reset();
    // One node is original's, the other is still held by copyOfClone after clone's release and
    // goes when the block ends.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(Xml(copyOfClone.SourceElement.node), R"(<Class Name="C"><GenFile>c.cs</GenFile></Class>)");
  }
  EXPECT_EQ(count(), 1);
  original.SourceElement = {};
  EXPECT_EQ(count(), 0);
}

TEST(CChangeTest, CloneOfValueRecordHasNoElement) {
  CChange original;
  original.ChangeKind = CChange::ValueDiffers;
  original.ElementPath = "#C:Notes";
  std::shared_ptr<CChange> clone = original.Clone();
  EXPECT_EQ(clone->ChangeKind, CChange::ValueDiffers);
  EXPECT_EQ(clone->ElementPath, "#C:Notes");
  // Clone tests SourceElement before copying, so an empty reference stays empty.
  EXPECT_FALSE(clone->SourceElement);
  EXPECT_FALSE(clone->IsLocked);
}

}  // namespace
}  // namespace halyard
