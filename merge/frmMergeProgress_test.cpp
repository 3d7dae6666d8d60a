// The analysis dialog on its own: a bound reader over the stand-in project
// and the host package as the add-in's model reader.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "compare/CTessaryModel.h"
#include "merge/frmMergeProgress.h"
#include "merge/testing/MergeFixture.h"

namespace halyard::testing {
namespace {

// Gives each side one class the other lacks: Invoice only in the host package, Order only in the
// Visual Studio project. Both comparisons therefore have something to report.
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

// Two comparisons run, each moving the bar by one after its maximum is set to 2, so 2 shows that
// both finished.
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
  // Both lists report SourceOnly because each comparison takes the side to be changed first and
  // the other as its source. Invoice is missing from the code, Order from the model, so each is
  // the source's own class in its list.
  EXPECT_EQ(progress.ProjectChanges->front()->ChangeKind, CChange::SourceOnly);
  ASSERT_FALSE(progress.ModelChanges->empty());
  EXPECT_EQ(progress.ModelChanges->front()->ElementPath, "@Shop#Order");
  EXPECT_EQ(progress.ModelChanges->front()->ChangeKind, CChange::SourceOnly);
  // The dialog object is still alive here, so the bar was taken back when the dialog unloaded, not
  // by its destructor.
  EXPECT_EQ(reader->ProgressBar, nullptr);
}

// Forwards every call to the project; the first call after Arm runs a
// hook first, as a message pumped during a cross-process call would.
class PumpingProject : public automation::Object {
 public:
  explicit PumpingProject(automation::ObjectPtr inner) : inner_(std::move(inner)) {}
  void Arm(std::function<void()> hook) { hook_ = std::move(hook); }
  automation::Variant Invoke(std::string_view name, automation::InvokeKind kind, automation::Args& args) override {
    // The exchange empties hook_ before the hook runs, so calls the hook itself causes are simply
    // forwarded and it fires once per Arm.
    if (auto hook = std::exchange(hook_, nullptr)) hook();
    return inner_->Invoke(name, kind, args);
  }
  bool HasMember(std::string_view name) const override { return inner_->HasMember(name); }

 private:
  automation::ObjectPtr inner_;
  std::function<void()> hook_;
};

TEST_F(MergeProgressTest, TickArrivingWhileTheCodeLoadsDoesNothing) {
  auto project = std::make_shared<PumpingProject>(
      studio.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)}));
  // Binding comes before Arm, so that the calls made while binding cannot use up the hook.
  reader->SetProject(project);
  frmMergeProgress progress(addin->State());
  progress.Model = addin->State().CurrentModel;
  progress.SetProject(reader);

  // Each flag starts at the value that fails the checks below, so a hook that never runs or stops
  // early cannot pass.
  bool nestedRan = false, closedByNested = true, comparedByNested = true;
  std::string captionAfterNested;
  project->Arm([&] {
    nestedRan = true;
    ASSERT_TRUE(progress.tmr1.Enabled());
    // Stands for the second tick. The outer tick still has ticking_ set, so this call must return
    // at once.
    progress.tmr1.onTimer();
    closedByNested = progress.IsClosed();
    comparedByNested = progress.ProjectChanges.has_value() || progress.ModelChanges.has_value();
    captionAfterNested = progress.lblProgress.Caption();
  });
  shell.ShowModal(progress, nullptr);

  ASSERT_TRUE(nestedRan);
  EXPECT_FALSE(closedByNested);
  EXPECT_FALSE(comparedByNested);
  // This caption is set just before the code is loaded, so the hook ran inside step 2. A nested
  // tick that went on would have found that step already begun, started comparing and changed the
  // caption.
  EXPECT_EQ(captionAfterNested, "Analyzing Visual Studio Project");
  // The first tick finished the load and compared the whole code.
  EXPECT_TRUE(progress.Succeeded);
  EXPECT_EQ(progress.pbAnalysing.Value(), 2);
  ASSERT_TRUE(progress.ModelChanges);
  ASSERT_FALSE(progress.ModelChanges->empty());
  EXPECT_EQ(progress.ModelChanges->front()->ElementPath, "@Shop#Order");
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(MergeProgressTest, CodeModelStillLoadingIsToldAndNothingIsCompared) {
  vsi::ProjectItem& file = shop->AddFile("Late.cs");
  int added = 0;
  // Every virtual sleep adds another class, Late0, then Late1 and so on, so the file keeps
  // changing while the reader waits during SetProject.
  os.virtualClock.onSleep = [&](int64_t) { file.AddClass("Late" + std::to_string(added++)); };
  reader->SetProject(
      studio.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)}));
  // The hook refers to local variables and is meant for the binding only; the dialog then runs
  // against code that no longer changes.
  os.virtualClock.onSleep = nullptr;
  frmMergeProgress progress(addin->State());
  progress.Model = addin->State().CurrentModel;
  progress.SetProject(reader);
  shell.AnswerNext(ui::mb::kIdOk, "Merge Timer");
  shell.ShowModal(progress, nullptr);
  ASSERT_EQ(shell.Messages().size(), 1u);
  // The message comes from the error handler in Tick, which also stops the timer and closes the
  // dialog. Step 3 is never reached, so both collections stay unset.
  EXPECT_NE(shell.Messages()[0].text.find("project Shop "), std::string::npos) << shell.Messages()[0].text;
  EXPECT_FALSE(progress.Succeeded);
  EXPECT_FALSE(progress.ProjectChanges);
  EXPECT_FALSE(progress.ModelChanges);
}

// A missing model does not end the analysis at once. The first message is shown, step 2 still
// loads the code, and step 3 then throws because it needs both readers, which gives the second
// message.
TEST_F(MergeProgressTest, MissingModelIsToldThenTheComparisonFails) {
  frmMergeProgress progress(addin->State());
  progress.SetProject(reader);
  shell.AnswerNext(ui::mb::kIdOk, "Model Is Nothing");
  shell.AnswerNext(ui::mb::kIdOk, "Merge Timer");
  shell.ShowModal(progress, nullptr);
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_EQ(shell.Messages()[0].text, "Model Is Nothing");
  EXPECT_EQ(shell.Messages()[0].flags, ui::mb::kCritical);
  // Finding the text at position 0 checks the start only; the error's own description follows it.
  EXPECT_EQ(shell.Messages()[1].text.rfind("Merge Timer", 0), 0u);
  EXPECT_FALSE(progress.Succeeded);
  EXPECT_FALSE(progress.ProjectChanges);
  EXPECT_FALSE(progress.ModelChanges);
  // After the failure path the dialog holds neither reader.
  EXPECT_FALSE(progress.Model);
  // The dialog has dropped its references, while the test's own pointer keeps the reader alive for
  // the next check.
  EXPECT_FALSE(progress.Project());
  EXPECT_EQ(reader->ProgressBar, nullptr);
}

TEST_F(MergeProgressTest, UnknownPackageClosesWithoutCollections) {
  // Well formed, but belongs to no package, so loading the model returns false instead of
  // throwing. The dialog closes without passing through the error handler in Tick, hence a single
  // message.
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
