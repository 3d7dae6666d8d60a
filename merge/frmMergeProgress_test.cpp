// The analysis dialog on its own: a bound reader over the stand-in project
// and the host package as the add-in's model reader.
#include <gtest/gtest.h>

#include "compare/CTessaryModel.h"
#include "merge/frmMergeProgress.h"
#include "merge/testing/MergeFixture.h"

namespace halyard::testing {
namespace {

class MergeProgressTest : public MergeFixture {
 protected:
  MergeProgressTest() {
    Model("<Namespace Name=\"Shop\"><Class Name=\"Invoice\"/></Namespace>");
    shop->AddFile("Order.cs").AddNamespace("Shop").AddClass("Order");
    studio.GetSolution().WriteToDisk();
    auto& state = addin->State();
    state.CurrentPackageGuid = domain->guid;
    reader = std::make_shared<CVSModel>(state);
    reader->SetProject(
        studio.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)}));
    state.CurrentProject = reader;
  }

  std::shared_ptr<CVSModel> reader;
};

TEST_F(MergeProgressTest, AnalysisFillsBothCollectionsAndEndsAtTwoOfTwo) {
  frmMergeProgress progress(addin->State());
  progress.Model = addin->State().CurrentModel;
  progress.SetProject(reader);
  EXPECT_EQ(reader->ProgressBar, &progress.pbAnalysing);
  shell.ShowModal(progress, nullptr);

  EXPECT_TRUE(progress.Succeeded);
  EXPECT_EQ(progress.Caption(), "Analysing Changes");
  EXPECT_EQ(progress.lblProgress.Caption(), "Analyzing Differences");
  EXPECT_EQ(progress.pbAnalysing.Max(), 2);
  EXPECT_EQ(progress.pbAnalysing.Value(), 2);
  EXPECT_FALSE(progress.tmr1.Enabled());
  // Nothing runs before the dialog's first tick, half a second after it shows.
  EXPECT_GE(shell.Now(), frmMergeProgress::kStartDelayMs);
  ASSERT_TRUE(progress.ProjectChanges && progress.ModelChanges);
  ASSERT_FALSE(progress.ProjectChanges->empty());
  // Code as target: the model's class is new; model as target: the code's.
  EXPECT_EQ(progress.ProjectChanges->front()->ElementPath, "@Shop#Invoice");
  EXPECT_EQ(progress.ProjectChanges->front()->ChangeKind, CChange::SourceOnly);
  ASSERT_FALSE(progress.ModelChanges->empty());
  EXPECT_EQ(progress.ModelChanges->front()->ElementPath, "@Shop#Order");
  EXPECT_EQ(progress.ModelChanges->front()->ChangeKind, CChange::SourceOnly);
  EXPECT_EQ(reader->ProgressBar, nullptr);
}

TEST_F(MergeProgressTest, MissingModelIsToldThenTheComparisonFails) {
  frmMergeProgress progress(addin->State());
  progress.SetProject(reader);
  shell.AnswerNext(ui::mb::kIdOk, "Model Is Nothing");
  shell.AnswerNext(ui::mb::kIdOk, "Merge Timer");
  shell.ShowModal(progress, nullptr);
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_EQ(shell.Messages()[0].text, "Model Is Nothing");
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kCritical);
  EXPECT_EQ(shell.Messages()[1].text.rfind("Merge Timer", 0), 0u);
  EXPECT_FALSE(progress.Succeeded);
  EXPECT_FALSE(progress.ProjectChanges);
  EXPECT_FALSE(progress.ModelChanges);
  // After the failure path the dialog holds neither reader.
  EXPECT_FALSE(progress.Model);
  EXPECT_FALSE(progress.Project());
  EXPECT_EQ(reader->ProgressBar, nullptr);
}

TEST_F(MergeProgressTest, UnknownPackageClosesWithoutCollections) {
  addin->State().CurrentPackageGuid = "{DEADBEEF-0000-0000-0000-000000000000}";
  frmMergeProgress progress(addin->State());
  progress.Model = addin->State().CurrentModel;
  progress.SetProject(reader);
  shell.AnswerNext(ui::mb::kIdOk, "No Tessary package");
  shell.ShowModal(progress, nullptr);
  EXPECT_FALSE(progress.Succeeded);
  EXPECT_FALSE(progress.ProjectChanges);
  EXPECT_FALSE(progress.ModelChanges);
  EXPECT_EQ(shell.Messages().size(), 1u);
}

}  // namespace
}  // namespace halyard::testing
