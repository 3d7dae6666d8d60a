/*
 * Runs a build of the current project inside Visual Studio and shows its progress and errors in a
 * dialog. A timer tick starts each build: BuildStart reopens the project, subscribes to the
 * instance's build events, saves open documents and asks for the build without waiting. The sink
 * hands the build-done event back to the dialog, and BuildDone then fills the error list from
 * Visual Studio's task list. The handlers share vs_.CurrentProject, which RedoModelHandle
 * replaces, and subscription_, which has to be dropped before the dialog goes because the sink
 * points back at it.
 */
#include "build/frmBuildVSProject.h"

#include <vector>

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "platform/Platform.h"
#include "vslink/Discovery.h"
#include "vslink/Navigation.h"
#include "vslink/SyncRecord.h"

namespace halyard {

using automation::Args;
using automation::Error;
using automation::ObjectPtr;
using automation::Variant;

namespace internal {

// BuildEventsSink receives the instance's build events for one dialog. The
// instance may keep it after the dialog has gone (an Unadvise that failed
// because the instance closed), so the dialog detaches it first.
class BuildEventsSink : public automation::Dispatchable<BuildEventsSink> {
 public:
  explicit BuildEventsSink(frmBuildVSProject* owner) : owner_(owner) {}
  // Once detached, the sink still answers OnBuildDone but with an empty Variant, and the dialog is
  // not touched.
  void Detach() { owner_ = nullptr; }

  static const automation::MemberTable<BuildEventsSink>& Members() {
    // One table serves all sinks, so each handler gets its sink as a parameter instead of
    // capturing it.
    static const auto table = automation::MemberTable<BuildEventsSink>()
                                  .Method("OnBuildDone",
                                          [](BuildEventsSink& sink, Args& args) {
                                            if (sink.owner_)
                                              sink.owner_->m_BuildEvents_OnBuildDone(automation::Arg(args, 0),
                                                                                     automation::Arg(args, 1));
                                            return Variant();
                                          })
                                  .Method("OnBuildBegin", [](BuildEventsSink&, Args&) { return Variant(); })
                                  .Method("OnBuildProjConfigBegin", [](BuildEventsSink&, Args&) { return Variant(); })
                                  .Method("OnBuildProjConfigDone", [](BuildEventsSink&, Args&) { return Variant(); });
    return table;
  }

 private:
  // Not owned; null after Detach.
  frmBuildVSProject* owner_;
};

}  // namespace internal

namespace {

constexpr const char* kTaskListWindowKind = "{4A9B7E51-AA16-11D0-A8C5-00A0C921A4D2}";
constexpr const char* kStandardCommandSet = "{5EFC7975-14BC-11CF-9B2B-00AA00573819}";
constexpr int32_t kStartCommand = 295;
constexpr int32_t kHighPriority = 3;  // vsTaskPriorityHigh: build errors

// Designed widths, in twips.
constexpr int32_t kErrorListWidth = 9360;
constexpr int32_t kDescriptionColumnWidth = 4680;

using ui::HourglassScope;

// Turns a Variant that holds no object into null, so that a window without a document can be
// skipped with a plain test.
ObjectPtr ObjectOrNull(const Variant& v) { return v.IsObject() ? v.RawObject() : nullptr; }

// The two trailing zeros fill the CustomIn and CustomOut parameters of Commands.Raise. Those are
// passed by reference, which is why the arguments sit in a named Args.
void RaiseStartCommand(const ObjectPtr& dte) {
  Args args{Variant(kStandardCommandSet), Variant(kStartCommand), Variant::Short(0), Variant::Short(0)};
  dte->GetObjectRef("Commands")->CallRef("Raise", args);
}

}  // namespace

frmBuildVSProject::frmBuildVSProject(TessaryVS& vs) : Dialog(vs.shell, "frmBuildVSProject"), vs_(vs) {
  // Set before OnLoad runs, which derives the file name column's width from it.
  lvErrors.SetWidth(kErrorListWidth);
  cmdClose.isCancel = true;

  lvErrors.onClick = [this] { SetViewCaption(); };
  lvErrors.onDblClick = [this] { OpenError(); };
  cmdView.onClick = [this] { ViewClick(); };
  cmdRebuild.onClick = [this] { Rebuild(); };
  Command1.onClick = [this] { Execute(); };
  cmdClose.onClick = [this] { Close(); };
  cmdHelp.onClick = [this] { GetShell().SendHelpKey(*this); };
  Timer1.onTimer = [this] { BuildStart(); };
  // Defers the first build until the dialog is on screen.
  Timer1.SetInterval(1);
  Timer1.SetEnabled(true);
}

// Dropping twice is harmless: after OnUnload the second call finds an empty subscription.
frmBuildVSProject::~frmBuildVSProject() { DropSubscription(); }

void frmBuildVSProject::ShowIt() { GetShell().ShowModal(*this, nullptr); }

void frmBuildVSProject::OnLoad() {
  ApplyStandardFont(*this);
  SetCaption(GetResString(StringIDs::BuildProjectCaption));
  // Cleared first so that loading again does not double the columns. The order of the AddColumn
  // calls must match kFileNameColumn, kLineColumn and kFilePathColumn, by which BuildDone writes
  // and OpenError reads the cells.
  lvErrors.columns.clear();
  lvErrors.AddColumn(GetResString(StringIDs::DescriptionColumn), kDescriptionColumnWidth);
  // The file name column takes what the description leaves: 9360 - 4680 = 4680 twips at the
  // designed width.
  lvErrors.AddColumn(GetResString(StringIDs::FileNameColumn), lvErrors.Width() - kDescriptionColumnWidth);
  lvErrors.AddColumn(GetResString(StringIDs::LineNoColumn));
  lvErrors.AddColumn(GetResString(StringIDs::FilePathColumn));
  Label2.SetCaption(GetResString(StringIDs::ProgressLabel));
  Label1.SetCaption(GetResString(StringIDs::BuildErrorsLabel));
  cmdView.SetCaption(GetResString(StringIDs::VisualStudioButton));
  cmdRebuild.SetCaption(GetResString(StringIDs::RebuildButton));
  Command1.SetCaption(GetResString(StringIDs::ExecuteButton));
  cmdClose.SetCaption(GetResString(StringIDs::CloseButton));
  cmdHelp.SetCaption(GetResString(StringIDs::MenuHelp));
}

void frmBuildVSProject::OnUnload() {
  // Stops a tick still pending from starting a build for a dialog that is being unloaded.
  Timer1.SetEnabled(false);
  DropSubscription();
}

// Finds the project again by its GUID and the solution path of the sync document, and returns
// false once the user has been told of a failure. Callers must stop on false, since CurrentProject
// may then be null.
bool frmBuildVSProject::RedoModelHandle() {
  try {
    // The subscription belongs to the instance held so far, so it goes before that handle is
    // replaced. BuildStart has to subscribe anew afterwards.
    DropSubscription();
    std::string solutionPath = GetSolutionPath(vs_.CurrentSyncDoc);
    vs_.CurrentProject = OpenVSProject(vs_, vs_.CurrentProjectGuid, solutionPath, false);
    if (!vs_.CurrentProject) {
      ShowMessage(GetShell(), GetResString(StringIDs::CantFindModel), ui::mb::kOkOnly | ui::mb::kCritical);
      return false;
    }
    SetCaption(FormatResString(StringIDs::BuildCaption, {vs_.CurrentProject->Project->Get("Name")}));
    return true;
  } catch (const Error& e) {
    ReportError(vs_, e, "RedoModelHandle", 0);
    return false;
  }
}

void frmBuildVSProject::AddProgressLine(const std::string& text) {
  lstProgress.AddItem(text);
  // Selecting the newest line moves the list to it; the index counts from 0, so the first line
  // gets 0.
  lstProgress.SetListIndex(lstProgress.ListCount() - 1);
}

void frmBuildVSProject::BuildStart() {
  try {
    // Makes the timer fire once per request; with an interval of 1 it would otherwise tick again
    // and start another build.
    Timer1.SetEnabled(false);
    if (!RedoModelHandle()) return;

    lstProgress.Clear();
    lvErrors.Clear();
    SetViewCaption();
    AddProgressLine(GetResString(StringIDs::StartBuild));
    SetActionsEnabled(false);

    // Must come before BuildProject, or a build that ends quickly could send its event before
    // anyone listens.
    Subscribe();
    ObjectPtr dte = vs_.CurrentProject->DTE;
    ObjectPtr project = vs_.CurrentProject->Project;
    // Visual Studio builds what is on disk: unsaved edits go there first.
    automation::ForEachItem(dte->GetObjectRef("Windows"), [&](const Variant& v) {
      ObjectPtr document = ObjectOrNull(automation::ObjectOf(v)->Get("Document"));
      if (document && !document->Get("Saved").ToBool()) document->Call("Save", {Variant("")});
    });

    // A build that cannot start sends no build-done event; the dialog then
    // stays in building until it is closed.
    try {
      std::string configuration = project->GetObjectRef("ConfigurationManager")
                                      ->GetObjectRef("ActiveConfiguration")
                                      ->Get("ConfigurationName")
                                      .ToString();
      std::string uniqueName = project->Get("UniqueName").ToString();
      // The last argument tells BuildProject not to wait, so the call returns while the build runs
      // and the result arrives through OnBuildDone.
      dte->GetObjectRef("Solution")
          ->GetObjectRef("SolutionBuild")
          ->Call("BuildProject", {Variant(configuration), Variant(uniqueName), Variant(false)});
    } catch (const Error&) {
    }
  } catch (const Error& e) {
    ReportError(vs_, e, "Build_Timer", 0);
  }
}

// Both event arguments are ignored, so any build-done event of the instance refreshes the list.
// Errors are reported here and do not travel back into the caller that raised the event.
void frmBuildVSProject::m_BuildEvents_OnBuildDone(const Variant&, const Variant&) {
  try {
    BuildDone();
  } catch (const Error& e) {
    ReportError(vs_, e, "OnBuildDone", 0);
  }
}

void frmBuildVSProject::BuildDone() {
  // Prefers the instance the subscription was made with, as that is the one that sent the event.
  ObjectPtr dte = subscription_.dte;
  if (!dte && vs_.CurrentProject) dte = vs_.CurrentProject->DTE;
  // An event with no instance behind it is reported, not followed.
  if (!dte) throw Error::Standard(automation::errors::kObjectNotSet);
  ObjectPtr taskList =
      dte->GetObjectRef("Windows")->GetObjectRef("Item", {Variant(kTaskListWindowKind)})->GetObjectRef("Object");
  lvErrors.Clear();

  int32_t errors = 0;
  automation::ForEachItem(taskList->GetObjectRef("TaskItems"), [&](const Variant& v) {
    ObjectPtr task = automation::ObjectOf(v);
    // Leaves this one item; the walk goes on with the next.
    if (task->Get("Priority").ToLong() != kHighPriority) return;
    std::string path;
    // A task whose file name cannot be read is treated like one without a file: it gets no row,
    // because OpenError finds the project item by its path.
    try {
      path = task->Get("FileName").ToString();
    } catch (const Error&) {
      path.clear();
    }
    if (path.empty()) return;
    int32_t row = lvErrors.AddRow(task->Get("Description").ToString());
    lvErrors.SetSubItem(row, kFileNameColumn, platform::FileNameOf(path));
    lvErrors.SetSubItem(row, kLineColumn, std::to_string(task->Get("Line").ToLong()));
    lvErrors.SetSubItem(row, kFilePathColumn, path);
    ++errors;
  });

  // The count is that of the rows added: 0 and 1 have texts of their own, while 3 puts "3" into
  // the ManyErrors text.
  if (errors == 0)
    AddProgressLine(GetResString(StringIDs::BuildSuccessful));
  else if (errors == 1)
    AddProgressLine(GetResString(StringIDs::OneError));
  else
    AddProgressLine(FormatResString(StringIDs::ManyErrors, {Variant(std::to_string(errors))}));

  SetViewCaption();
  SetActionsEnabled(true);
}

// Needs a non-null CurrentProject. Any earlier subscription is dropped first, so the dialog holds
// one at a time.
void frmBuildVSProject::Subscribe() {
  DropSubscription();
  ObjectPtr dte = vs_.CurrentProject->DTE;
  ObjectPtr source = dte->GetObjectRef("Events")->GetObjectRef("BuildEvents");
  auto sink = std::make_shared<internal::BuildEventsSink>(this);
  uint32_t cookie = source->Advise(sink);
  // Stored after Advise has returned a cookie, so a failed Advise leaves no subscription to undo.
  subscription_ = Subscription{source, dte, sink, cookie};
}

void frmBuildVSProject::DropSubscription() {
  // Moved out and reset before any outside call, so a nested or repeated call finds nothing left
  // to drop.
  Subscription held = std::move(subscription_);
  subscription_ = Subscription{};
  // Detached before Unadvise, so an event that arrives during that call no longer reaches the
  // dialog.
  if (held.sink) held.sink->Detach();
  if (!held.source) return;
  // An instance that has closed cannot be told; the detached sink stays
  // deaf either way.
  try {
    held.source->Unadvise(held.cookie);
  } catch (const Error&) {
  }
}

// Uses the same test as ViewClick, so the button's text matches what a click does. Call it after
// clearing the list, since the selection may have gone.
void frmBuildVSProject::SetViewCaption() {
  cmdView.SetCaption(GetResString(lvErrors.Selected() >= 0 ? StringIDs::ViewErrorButton
                                                           : StringIDs::VisualStudioButton));
}

// Close and Help are left out, so the dialog can still be closed while a build runs.
void frmBuildVSProject::SetActionsEnabled(bool enabled) {
  cmdView.SetEnabled(enabled);
  cmdRebuild.SetEnabled(enabled);
  Command1.SetEnabled(enabled);
}

void frmBuildVSProject::OpenError() {
  try {
    int32_t row = lvErrors.Selected();
    if (row < 0) return;
    if (!vs_.CurrentProject) throw Error::Standard(automation::errors::kObjectNotSet);
    ObjectPtr items = vs_.CurrentProject->Project->GetObjectRef("ProjectItems");
    ObjectPtr item = FindProjectItemByPath(items, lvErrors.SubItemText(row, kFilePathColumn));
    if (!item) {
      ShowMessage(GetShell(),
                  FormatResString(StringIDs::NotPartOfProject, {Variant(lvErrors.SubItemText(row, kFileNameColumn))}),
                  ui::mb::kExclamation);
      return;
    }
    bool shown = true;
    try {
      // The cell holds the line number as text and the Variant converts it back. A failed
      // conversion counts as not shown, just like a failed jump to the line.
      int32_t line = Variant(lvErrors.SubItemText(row, kLineColumn)).ToLong();
      ShowProjectItemLine(vs_, item, line, lvErrors.SubItemText(row, kFilePathColumn));
    } catch (const Error&) {
      shown = false;
    }
    // The question appears when the error could not be shown; Yes starts a new build, which also
    // reopens the project.
    if (!shown && ShowMessage(GetShell(), FormatResString(StringIDs::ProjectNoLongerAccessible, {}),
                              ui::mb::kYesNo | ui::mb::kQuestion) == ui::mb::kIdYes)
      Rebuild();
  } catch (const Error& e) {
    ReportError(vs_, e, "", 0);
  }
}

void frmBuildVSProject::ViewClick() {
  if (lvErrors.Selected() >= 0) {
    OpenError();
    return;
  }
  try {
    // With no row selected the button brings Visual Studio to the front, on a fresh handle in case
    // the old instance has closed.
    if (RedoModelHandle()) BringVSToForeground(vs_, vs_.CurrentProject->DTE);
  } catch (const Error& e) {
    ReportError(vs_, e, "", 0);
  }
}

void frmBuildVSProject::Execute() {
  HourglassScope hourglass(GetShell());
  if (!RedoModelHandle()) return;
  // The run starts asynchronously in Visual Studio; its failures are its own.
  try {
    RaiseStartCommand(vs_.CurrentProject->DTE);
  } catch (const Error&) {
  }
}

// Arms the timer instead of building here, so BuildStart runs from the next tick, after the click
// handler has returned.
void frmBuildVSProject::Rebuild() { Timer1.SetEnabled(true); }

void ShowBuildDialog(TessaryVS& vs) {
  // The dialog lives on the stack, and its destructor drops whatever subscription is left when
  // this function returns.
  frmBuildVSProject dialog(vs);
  dialog.ShowIt();
}

}  // namespace halyard
