#include "merge/frmMergeProgress.h"

#include "addin/HelperFuncs.h"
#include "codemodel/CVSModel.h"
#include "compare/CTessaryModel.h"
#include "compare/CXMLComparer.h"

namespace halyard {

namespace {

using automation::Error;

// Fixed texts of this dialog (not in the string table).
constexpr const char* kCaption = "Analysing Changes";
constexpr const char* kModelIsNothing = "Model Is Nothing";
constexpr const char* kTimerFailure = "Merge Timer";

}  // namespace

frmMergeProgress::frmMergeProgress(TessaryVS& vs) : Dialog(vs.shell, "frmMergeProgress"), vs_(vs) {
  tmr1.SetEnabled(false);
  tmr1.onTimer = [this] { Tick(); };
}

frmMergeProgress::~frmMergeProgress() { ReleaseBar(); }

void frmMergeProgress::SetProject(std::shared_ptr<CVSModel> project) {
  ReleaseBar();
  project_ = std::move(project);
  if (project_) project_->ProgressBar = &pbAnalysing;
}

void frmMergeProgress::ReleaseBar() {
  // The reader outlives this dialog; it must not keep a bar that is gone.
  if (project_ && project_->ProgressBar == &pbAnalysing) project_->ProgressBar = nullptr;
}

void frmMergeProgress::OnLoad() {
  try {
    ApplyStandardFont(*this);
    SetCaption(kCaption);
    lblMergeProgress.SetCaption(GetResString(StringIDs::MergePleaseWait));
    lblProgress.SetCaption("");
    pbAnalysing.SetVisible(true);
    tmr1.SetInterval(kStartDelayMs);
    tmr1.SetEnabled(true);
    Succeeded = true;
  } catch (const Error& e) {
    ReportError(vs_, e, "Loading Merge Screen", 0);
  }
}

void frmMergeProgress::OnUnload() { ReleaseBar(); }

void frmMergeProgress::Tick() {
  // Deliberate guard: a tick that arrives while an earlier one is still
  // inside a long call does nothing; the earlier tick runs every step.
  if (ticking_) return;
  ticking_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{ticking_};
  try {
    Analyse();
  } catch (const Error& e) {
    Succeeded = false;
    modelLoaded_ = true;
    codeStarted_ = true;
    tmr1.SetEnabled(false);
    ReleaseBar();
    Model.reset();
    project_.reset();
    // One fault, one message: a Visual Studio already reported as gone is
    // not reported again, and this report counts for the rest of the merge.
    if (!(IsDisconnect(e) && vs_.DisconnectReported))
      ShowMessage(GetShell(), std::string(kTimerFailure) + e.Description(), ui::mb::kCritical);
    if (IsDisconnect(e)) vs_.DisconnectReported = true;
    Close();
  }
}

void frmMergeProgress::Analyse() {
  if (!modelLoaded_) {
    lblProgress.SetCaption(GetResString(StringIDs::AnalyzingModel));
    if (!Model) {
      ShowMessage(GetShell(), kModelIsNothing, ui::mb::kCritical);
    } else if (!Model->LoadFromRunningTessary()) {
      // The reader has told the user why.
      Succeeded = false;
      tmr1.SetEnabled(false);
      Close();
      return;
    }
    modelLoaded_ = true;
  }
  if (!codeStarted_) {
    codeStarted_ = true;
    lblProgress.SetCaption(GetResString(StringIDs::AnalyzingProject));
    if (!project_) throw Error::Standard(automation::errors::kObjectNotSet);
    project_->LoadCurrent();
  }
  if (!compareStarted_) {
    compareStarted_ = true;
    pbAnalysing.SetMax(2);
    pbAnalysing.SetValue(pbAnalysing.Min());
    lblProgress.SetCaption(GetResString(StringIDs::AnalyzingDifferences));
    if (!Model || !project_) throw Error::Standard(automation::errors::kObjectNotSet);
    CXMLComparer comparer(NewFilePathsOf(vs_));
    ProjectChanges = comparer.GetRequiredChanges(project_->RootNode(), Model->RootNode());
    pbAnalysing.SetValue(pbAnalysing.Value() + 1);
    ModelChanges = comparer.GetRequiredChanges(Model->RootNode(), project_->RootNode());
    pbAnalysing.SetValue(pbAnalysing.Value() + 1);
  }
  tmr1.SetEnabled(false);
  Close();
}

}  // namespace halyard
