// frmBuildVSProject: builds the Visual Studio project of the current
// package, lists progress and build errors, opens the code at an error,
// rebuilds and starts the project.
//
// The build starts on the first tick of Timer1, once the dialog is on
// screen; Visual Studio builds without waiting and tells the dialog through
// its build-done event, after which the errors are read from the task list.
//
//   frmBuildVSProject dialog(vs);   // vs.CurrentSyncDoc holds the record
//   dialog.ShowIt();                // modal
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/TessaryVS.h"
#include "automation/Object.h"
#include "automation/Variant.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

namespace internal {
class BuildEventsSink;
}

class frmBuildVSProject : public ui::Dialog {
 public:
  explicit frmBuildVSProject(TessaryVS& vs);
  ~frmBuildVSProject() override;

  // ShowIt shows the dialog modally; it returns when the dialog closed.
  void ShowIt();

  // RedoModelHandle reaches the project again (OpenVSProject into
  // vs.CurrentProject, without bringing Visual Studio to the front) and
  // titles the dialog with its name. Shows "Can't find model" and returns
  // false when it cannot be reached. Drops the build-event subscription.
  bool RedoModelHandle();

  // AddProgressLine appends `text` to lstProgress and selects it.
  void AddProgressLine(const std::string& text);

  // m_BuildEvents_OnBuildDone handles the instance's build-done event: the
  // task list's high-priority items with a file become rows of lvErrors,
  // and a summary line is added. Both arguments are ignored.
  void m_BuildEvents_OnBuildDone(const automation::Variant& scope, const automation::Variant& action);

  // Whether a build-event subscription is held.
  bool IsSubscribed() const { return subscription_.cookie != 0 || subscription_.source != nullptr; }

  ui::Label Label2{this, "Label2"};
  ui::ListBox lstProgress{this, "lstProgress"};
  ui::Label Label1{this, "Label1"};
  ui::ListView lvErrors{this, "lvErrors"};
  ui::Button cmdView{this, "cmdView"};
  ui::Button cmdRebuild{this, "cmdRebuild"};
  ui::Button Command1{this, "Command1"};
  ui::Button cmdClose{this, "cmdClose"};
  ui::Button cmdHelp{this, "cmdHelp"};
  ui::Timer Timer1{this, "Timer1"};

  // Columns of lvErrors (0-based sub-item numbers as ListView counts them).
  static constexpr int32_t kFileNameColumn = 1;
  static constexpr int32_t kLineColumn = 2;
  static constexpr int32_t kFilePathColumn = 3;

 protected:
  void OnLoad() override;
  void OnUnload() override;

 private:
  struct Subscription {
    automation::ObjectPtr source;  // the instance's Events.BuildEvents
    automation::ObjectPtr dte;     // the instance the events come from
    std::shared_ptr<internal::BuildEventsSink> sink;
    uint32_t cookie = 0;
  };

  void BuildStart();
  void BuildDone();
  void Subscribe();
  void DropSubscription();
  void SetViewCaption();
  void SetActionsEnabled(bool enabled);
  void OpenError();
  void ViewClick();
  void Execute();
  void Rebuild();

  TessaryVS& vs_;
  Subscription subscription_;
};

// ShowBuildDialog shows a new build dialog modally.
void ShowBuildDialog(TessaryVS& vs);

}  // namespace halyard
