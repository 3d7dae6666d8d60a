// frmMergeProgress: runs the merge analysis while showing what it does.
//
// On the first tick of its timer (so that it is on screen first) it loads
// the host package and the project's code as Model documents and compares
// them both ways, then closes itself.
//
//   frmMergeProgress progress(vs);
//   progress.Model = vs.CurrentModel;
//   progress.SetProject(vs.CurrentProject);   // the reader drives pbAnalysing
//   vs.shell.ShowModal(progress, owner);
//   if (progress.Succeeded) Use(*progress.ProjectChanges, *progress.ModelChanges);
#pragma once

#include <memory>
#include <optional>

#include "addin/TessaryVS.h"
#include "compare/CChange.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

class frmMergeProgress : public ui::Dialog {
 public:
  // The timer's interval, in milliseconds.
  static constexpr int32_t kStartDelayMs = 500;

  explicit frmMergeProgress(TessaryVS& vs);
  ~frmMergeProgress() override;

  // Project is the code model reader; setting it hands pbAnalysing to the
  // reader for its walk. The bar is taken back when the dialog goes.
  const std::shared_ptr<CVSModel>& Project() const { return project_; }
  void SetProject(std::shared_ptr<CVSModel> project);
  // The host model reader.
  std::shared_ptr<CTessaryModel> Model;

  // What would make the code match the model, and the model the code;
  // missing unless the comparison ran.
  std::optional<ChangeList> ProjectChanges;
  std::optional<ChangeList> ModelChanges;
  // True when the analysis ended without failure.
  bool Succeeded = false;

  ui::Label lblMergeProgress{this, "lblMergeProgress"};
  ui::Label lblProgress{this, "lblProgress"};
  ui::ProgressBar pbAnalysing{this, "pbAnalysing"};
  ui::Timer tmr1{this, "tmr1"};

 protected:
  void OnLoad() override;
  void OnUnload() override;

 private:
  void Tick();
  void Analyse();
  void ReleaseBar();

  TessaryVS& vs_;
  std::shared_ptr<CVSModel> project_;
  bool modelLoaded_ = false;   // step 1 done
  bool codeStarted_ = false;   // step 2 begun
  bool compareStarted_ = false;  // step 3 begun
  // A tick is running. Calls into the host and Visual Studio cross
  // processes and pump messages, so the timer can fire again inside
  // them; such a tick must not run the next step on half-loaded data.
  bool ticking_ = false;
};

}  // namespace halyard
