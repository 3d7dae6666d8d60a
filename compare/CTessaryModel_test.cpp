/*
 * Runs the package reader against a scripted host repository and shell, and checks the root it
 * hands out and the message boxes it shows. The fixture connects what a load needs: a current
 * model, that model's repository and the package's identifier. Tests then change the package's
 * contents or break one of these before they load. A success replaces the root, while a failure
 * leaves the earlier one readable.
 */
#include "compare/CTessaryModel.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/Error.h"
#include "compare/CXMLComparer.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/host/HostRepository.h"
#include "ui/scripted/ScriptedShell.h"

namespace halyard {
namespace {

using standins::host::HostRepository;

constexpr const char* kGuid = "{11111111-2222-3333-4444-555555555555}";

class CTessaryModelTest : public ::testing::Test {
 protected:
  // Member order matters here: os_ takes the path of temp_, and vs_ takes os_ and shell_, so those
  // must be declared first. Destruction runs the other way, which keeps temp_ until the platform
  // is gone.
  CTessaryModelTest()
      : os_(platform::native::NativeOptions::ForTests(temp_.Path())),
        vs_(os_.Get(), shell_) {}

  void SetUp() override {
    repo_ = HostRepository::Create();
    repo_->SetLibraryVersion(793);
    package_ = repo_->AddRootPackage("Model", kGuid);
    package_->Contents(R"(<CodeModel Name="Model"><Class Name="Customer"><GenFile>c.cs</GenFile></Class></CodeModel>)");
    // The load finds the repository through vs_.CurrentModel, so the model has to be in place
    // before its Repository can be set.
    vs_.CurrentModel = std::make_shared<CTessaryModel>(vs_);
    vs_.CurrentModel->Repository = repo_;
    vs_.CurrentPackageGuid = kGuid;
  }

  CTessaryModel& Model() { return *vs_.CurrentModel; }

  platform::testing::TempFolder temp_{"halyard-compare"};
  platform::native::NativePlatform os_;
  ui::scripted::ScriptedShell shell_;
  TessaryVS vs_;
  std::shared_ptr<HostRepository> repo_;
  standins::host::HostPackagePtr package_;
};

TEST_F(CTessaryModelTest, LoadsThePackageAsModelDocument) {
  ASSERT_TRUE(Model().LoadFromRunningTessary());
  pugi::xml_node root = Model().RootNode();
  EXPECT_STREQ(root.name(), "CodeModel");
  EXPECT_STREQ(root.child("Class").attribute("Name").value(), "Customer");
  EXPECT_TRUE(shell_.Messages().empty());

  // A second load parses again into a new document.
  package_->Contents(R"(<CodeModel Name="Model"><Enum Name="Kind"/></CodeModel>)");
  ASSERT_TRUE(Model().LoadFromRunningTessary());
  pugi::xml_node second = Model().RootNode();
  // root may be compared but no longer read, because the successful load has released its
  // document. The new document is built while the old one is still held, so the two nodes cannot
  // share an address.
  EXPECT_NE(second, root);
  EXPECT_TRUE(second.child("Enum"));
  EXPECT_FALSE(second.child("Class"));
}

TEST_F(CTessaryModelTest, ReadsThroughTheRepositoryOfCurrentModel) {
  CTessaryModel other(vs_);  // no repository of its own
  // The load copies the repository from vs_.CurrentModel into other, while the parsed root belongs
  // to other alone.
  ASSERT_TRUE(other.LoadFromRunningTessary());
  EXPECT_EQ(other.Repository, vs_.CurrentModel->Repository);
  EXPECT_TRUE(other.RootNode().child("Class"));
}

TEST_F(CTessaryModelTest, WithoutCurrentModelFailsSilently) {
  CTessaryModel model(vs_);
  // This releases the fixture's model, so Model() must not be called from here on. The local model
  // meets the null check, which comes before any box.
  vs_.CurrentModel.reset();
  EXPECT_FALSE(model.LoadFromRunningTessary());
  EXPECT_FALSE(model.RootNode());
  EXPECT_TRUE(shell_.Messages().empty());
}

TEST_F(CTessaryModelTest, UnknownPackageIsNamedInTheMessage) {
  vs_.CurrentPackageGuid = "{99999999-0000-0000-0000-000000000000}";
  // The answer is queued first because the box opens inside the load.
  shell_.AnswerNext(ui::mb::kIdOk);
  EXPECT_FALSE(Model().LoadFromRunningTessary());
  ASSERT_EQ(shell_.Messages().size(), 1u);
  const auto& m = shell_.Messages()[0];
  EXPECT_EQ(m.text, "{99999999-0000-0000-0000-000000000000}-" + GetResString(StringIDs::NoPackageForProject));
  // An unknown package is shown as a warning; host, parse and nesting failures use kCritical.
  EXPECT_EQ(m.flags, ui::mb::kExclamation);
  EXPECT_EQ(m.title, GetResString(StringIDs::MessageTitle));
}

// A model of `levels` nested elements, the document element included.
std::string Nested(int levels) {
  std::string text = "<CodeModel Name=\"Model\">";
  // Both loops start at 1 because CodeModel is the first level: Nested(3) gives CodeModel around
  // two Namespace elements.
  for (int i = 1; i < levels; ++i) text += "<Namespace Name=\"N\">";
  for (int i = 1; i < levels; ++i) text += "</Namespace>";
  return text + "</CodeModel>";
}

TEST_F(CTessaryModelTest, CommentsAreKeptAndComparedAsLeaves) {
  package_->Contents("<!-- written by the host -->"
                     R"(<CodeModel Name="Model"><Class Name="Customer"><!--keep in sync-->)"
                     R"(<GenFile>c.cs</GenFile></Class></CodeModel>)");
  ASSERT_TRUE(Model().LoadFromRunningTessary());
  // The document's first child is the host's comment, so the load has to step over it to reach
  // CodeModel.
  pugi::xml_node root = Model().RootNode();
  ASSERT_STREQ(root.name(), "CodeModel");
  pugi::xml_node comment = root.child("Class").first_child();
  ASSERT_EQ(comment.type(), pugi::node_comment);
  EXPECT_STREQ(comment.value(), "keep in sync");

  // The code has no such comment: the model's comment is a value of its own.
  pugi::xml_document code;
  ASSERT_TRUE(code.load_string(R"(<CodeModel Name="Model"><Class Name="Customer"><GenFile>c.cs</GenFile></Class>)"
                               R"(</CodeModel>)"));
  // The comment inside Customer is the sole difference, so one record is expected, with the
  // GenFile of the enclosing class.
  ChangeList changes = CXMLComparer().GetRequiredChanges(code.first_child(), root);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]->ChangeKind, CChange::ValueDiffers);
  EXPECT_EQ(changes[0]->ElementPath, "#Customer:#comment");
  EXPECT_EQ(changes[0]->GenFile, "c.cs");
}

TEST_F(CTessaryModelTest, NestingUpToTheLimitLoads) {
  // 256 levels, counting CodeModel, must pass, and the 257 of the next test must fail, which fixes
  // the limit from both sides.
  package_->Contents(Nested(CTessaryModel::kMaxModelDepth));
  ASSERT_TRUE(Model().LoadFromRunningTessary());
  EXPECT_TRUE(Model().RootNode().child("Namespace"));
  EXPECT_TRUE(shell_.Messages().empty());
}

TEST_F(CTessaryModelTest, FailuresKeepThePreviousRoot) {
  ASSERT_TRUE(Model().LoadFromRunningTessary());
  // This handle stays readable through the failures because a load parses into a new document and
  // replaces the one behind the root when it has succeeded.
  pugi::xml_node before = Model().RootNode();

  struct Row {
    const char* what;
    // Called just before the row's load: several rows set the contents of the same package, so
    // doing it while the table is built would leave the last text for all of them.
    std::function<void()> arrange;
    std::string messageStart;
  } rows[] = {
      {"nesting deeper than any real model", [&] { package_->Contents(Nested(200000)); },
       "LoadFromRunningTessary - The model is nested more than 256 levels deep."},
      {"one level too deep", [&] { package_->Contents(Nested(CTessaryModel::kMaxModelDepth + 1)); },
       "LoadFromRunningTessary - The model is nested more than 256 levels deep."},
      {"text that does not parse", [&] { package_->Contents("<CodeModel><Class Name=\"A\"></CodeModel>"); },
       "LoadFromRunningTessary - Start-end tags mismatch"},
      {"empty text", [&] { package_->Contents(""); }, "LoadFromRunningTessary - No document element found"},
      {"host call fails",
       [&] { repo_->FailNext("GetPackageByGuid", automation::Error(-2147467259, "Repository is busy")); },
       "LoadFromRunningTessary - Repository is busy"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    shell_.ClearMessages();
    row.arrange();
    shell_.AnswerNext(ui::mb::kIdOk);
    EXPECT_FALSE(Model().LoadFromRunningTessary());
    ASSERT_EQ(shell_.Messages().size(), 1u);
    // rfind from position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(shell_.Messages()[0].text.rfind(row.messageStart, 0), 0u) << shell_.Messages()[0].text;
    EXPECT_EQ(shell_.Messages()[0].flags, ui::mb::kCritical);
    EXPECT_EQ(shell_.Messages()[0].title, GetResString(StringIDs::MessageTitle));
    EXPECT_EQ(Model().RootNode(), before);
    // Reading through the root shows that its document is still alive, which equal handles alone
    // would not.
    EXPECT_STREQ(Model().RootNode().child("Class").attribute("Name").value(), "Customer");
  }
}

}  // namespace
}  // namespace halyard
