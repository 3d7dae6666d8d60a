/*
 * Lets the user choose what a merge does and turns that choice into the name arrays handed back to
 * the caller. Loading fills the texts and restores the last synchronise type with the controls
 * disabled; the first activation runs the analysis, keeps its two change lists and fills the two
 * list views from them. Classes, enumerations and structures found on one side only are chosen by
 * check box, while other changes follow the synchronise type. Go gathers both kinds into a local
 * result and publishes it only when every step succeeded.
 */
#include "merge/frmMergeProject.h"

#include <cstdlib>
#include <set>

#include "addin/HelperFuncs.h"
#include "automation/NameArray.h"
#include "automation/Text.h"
#include "compare/HelperFuncs.h"
#include "export/ListChecks.h"
#include "export/frmExportNewClass.h"
#include "merge/frmMergeProgress.h"
#include "vslink/SyncRecord.h"

namespace halyard {

namespace {

using automation::Error;
using automation::Variant;

constexpr int32_t kListWidth = 4500;  // twips, as designed
// Room left beside a row's text in the column.
constexpr int32_t kColumnPadding = 500;
// Average character width of the dialog font, in twips.
constexpr int32_t kAverageCharWidth = 90;

// An estimate from the number of bytes, not a measurement. In a column of 4500 twips, a text of 45
// characters needs 45 * 90 + 500 = 4550 and widens it, while 44 characters need 4460 and fit.
int32_t TextWidth(const std::string& text) { return static_cast<int32_t>(text.size()) * kAverageCharWidth; }

// What the drop-down raises for a position it does not hold.
constexpr int32_t kInvalidPropertyValue = 380;

// The numeric value of a stored setting, as the platform's Val reads it:
// the leading number, 0 when there is none.
double NumericValue(const std::string& text) {
  const std::string trimmed = automation::Trim(text);
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // strtod leaves end at the start when it finds no number. "2 x" gives 2, while "x" and an empty
  // text give 0.
  return end == trimmed.c_str() ? 0.0 : value;
}

// Entries kept in order, each once without regard to case.
class DistinctNoCase {
 public:
  // Returns true only for the first spelling; after "Order", "ORDER" is refused, so callers keep
  // the entry that came first.
  bool Add(const std::string& entry) { return seen_.insert(entry).second; }

 private:
  std::set<std::string, automation::NoCaseLess> seen_;
};

}  // namespace

Variant BuildNameArray(const std::vector<std::string>& names) {
  // Checked before anything is built: 32767 names pass, 32768 raise the error.
  if (names.size() > kMaxNameArrayEntries) throw Error::Standard(automation::errors::kOverflow);
  return automation::MakeNameArray(names);
}

frmMergeProject::frmMergeProject(TessaryVS& vs) : Dialog(vs.shell, "frmMergeProject"), vs_(vs) {
  lstExport.checkboxes = true;
  lstImport.checkboxes = true;
  lstExport.SetWidth(kListWidth);
  lstImport.SetWidth(kListWidth);
  cmdCancel.isCancel = true;

  cmbSynch.onClick = [this] { SynchTypeChanged(); };
  // The choice of changes reads IgnoreLocked, not the check box, so this handler must keep the two
  // in step.
  chkIgnoreLocked.onClick = [this] { IgnoreLocked = chkIgnoreLocked.Checked(); };
  cmdExportAll.onClick = [this] { SetListChecks(ExportList, true); };
  cmdExportNone.onClick = [this] { SetListChecks(ExportList, false); };
  cmdImportAll.onClick = [this] { SetListChecks(ImportList, true); };
  cmdImportNone.onClick = [this] { SetListChecks(ImportList, false); };
  cmdRun.onClick = [this] { Go(); };
  cmdCancel.onClick = [this] { Close(); };
  cmdHelp.onClick = [this] { GetShell().SendHelpKey(*this); };
}

bool frmMergeProject::IsListedChange(const CChange& change) {
  // The source element is tested before its node is read below. Changes of another kind, or
  // without a source element, count as unlisted and follow the synchronise type.
  if (change.ChangeKind != CChange::SourceOnly || !change.SourceElement) return false;
  const std::string tag = change.SourceElement.node.name();
  return tag == "Class" || tag == "Enum" || tag == "Struct";
}

void frmMergeProject::OnLoad() {
  try {
    ApplyStandardFont(*this);
    SetCaption(GetResString(StringIDs::MergeProjectCaption));
    frameSynch.SetCaption(GetResString(StringIDs::SynchronizeFrame));
    lblSynchType.SetCaption(GetResString(StringIDs::SelectTypeLabel));
    chkIgnoreLocked.SetCaption(GetResString(StringIDs::IgnoreLockedFiles));
    frameExport.SetCaption(GetResString(StringIDs::ExportFrame));
    frameImport.SetCaption(GetResString(StringIDs::ImportFrame));
    cmdExportAll.SetCaption(GetResString(StringIDs::AllButton));
    cmdImportAll.SetCaption(GetResString(StringIDs::AllButton));
    cmdExportNone.SetCaption(GetResString(StringIDs::NoneButton));
    cmdImportNone.SetCaption(GetResString(StringIDs::NoneButton));
    cmdRun.SetCaption(GetResString(StringIDs::GoButton));
    cmdCancel.SetCaption(GetResString(StringIDs::CancelButton));
    cmdHelp.SetCaption(GetResString(StringIDs::MenuHelp));

    // Must be read before the loop below greys the lists, or RunAnalysis would give the grey back
    // to them.
    listBackColor_ = lstExport.BackColor();
    for (ui::ListView* list : {&lstExport, &lstImport}) {
      list->columns.clear();
      list->AddColumn(GetResString(StringIDs::ClassColumn), list->Width());
      // The lists stay inert, and look it, until the analysis has filled
      // them.
      list->SetBackColor(BackColor());
      list->SetEnabled(false);
      list->Clear();
      list->AddRow(GetResString(StringIDs::PreparingMerge));
    }
    EnableControls(false);

    SetCaption(Caption() + " - " + GetProjectName(vs_.CurrentSyncDoc));
    // Has to come before the stored type is read, because filling the drop-down sets SynchType to
    // SynchNone.
    FillSynchTypes();
    SynchType = Variant(NumericValue(GetOption(vs_.os, kLastMergeTypeKey, "0"))).ToLong();
    // A stored number outside the list cannot be selected; that is reported
    // and "None" stays shown. -1 would clear the selection silently, so the
    // range is checked here rather than left to the drop-down.
    if (SynchType < SynchNone || SynchType > SynchBoth)
      throw Error(kInvalidPropertyValue, "Invalid property value");
    cmbSynch.SetListIndex(SynchType);
  } catch (const Error& e) {
    ReportError(vs_, e, "Loading Merge Screen", 0);
  }
}

void frmMergeProject::OnActivate() {
  // A dialog can be activated more than once; the flag keeps the analysis to the first time the
  // lists are filled.
  if (!analysisDone_) {
    RunAnalysis();
    // A failed analysis has already closed the dialog, so its controls stay disabled.
    if (IsClosed()) return;
  }
  EnableControls(true);
}

void frmMergeProject::EnableControls(bool enabled) {
  // Cancel and Help are left out, so they are not disabled while the analysis is pending.
  for (ui::Control* control : std::initializer_list<ui::Control*>{&cmdRun, &cmdExportAll, &cmdExportNone,
                                                                  &cmdImportAll, &cmdImportNone, &chkIgnoreLocked,
                                                                  &cmbSynch})
    control->SetEnabled(enabled);
}

void frmMergeProject::RunAnalysis() {
  frmMergeProgress progress(vs_);
  progress.Model = Model;
  progress.SetProject(Project);
  GetShell().ShowModal(progress, this);
  if (!progress.Succeeded) {
    // AnalysisFailed lets the caller tell this ending from a Cancel, which also leaves
    // MergeAccepted false.
    MergeAccepted = false;
    AnalysisFailed = true;
    Close();
    return;
  }
  // Changes the code needs become the export side, changes the model needs the import side. They
  // are copied because progress ends with this method.
  exportChanges_ = progress.ProjectChanges;
  importChanges_ = progress.ModelChanges;
  for (ui::ListView* list : {&lstExport, &lstImport}) {
    // Removes the placeholder row put in by OnLoad.
    list->Clear();
    list->SetBackColor(listBackColor_);
    list->SetEnabled(true);
  }
  FillList(ExportList);
  FillList(ImportList);
}

void frmMergeProject::FillSynchTypes() {
  cmbSynch.Clear();
  // The order must match SynchNone to SynchBoth, since the position in the drop-down is used
  // directly as the type.
  cmbSynch.AddItem(GetResString(StringIDs::SynchNone));
  cmbSynch.AddItem(GetResString(StringIDs::SynchForward));
  cmbSynch.AddItem(GetResString(StringIDs::SynchReverse));
  cmbSynch.AddItem(GetResString(StringIDs::SynchBoth));
  cmbSynch.SetListIndex(0);
  SynchTypeChanged();
}

void frmMergeProject::SynchTypeChanged() {
  const int32_t position = cmbSynch.ListIndex();
  // With nothing selected the position is -1, and the previous type is kept.
  if (position >= SynchNone && position <= SynchBoth) SynchType = position;
}

void frmMergeProject::FillList(int32_t list) {
  // Set before any row is added, so an error while filling is reported once and the next
  // activation does not run the analysis again.
  analysisDone_ = true;
  try {
    ui::ListView& view = ListOf(list);
    const auto& changes = ChangesOf(list);
    if (!changes) return;
    view.Reserve(static_cast<size_t>(view.RowCount()) + changes->size());
    for (const auto& change : *changes) {
      if (!change || !IsListedChange(*change)) continue;
      const std::string text = (change->IsLocked ? "* " : "") + PathToDisplayName(change->ElementPath);
      int32_t row = -1;
      try {
        // The key is the bare path, without the "* " mark, so GetChosenChanges can find the row
        // again. The inner try drops only a repeated row and lets the loop go on.
        row = view.AddRow(text, change->ElementPath);
      } catch (const Error&) {
        continue;  // its key is already listed
      }
      if (!view.columns.empty() && view.columns[0].width < TextWidth(text) + kColumnPadding)
        view.columns[0].width = TextWidth(text) + kColumnPadding;
      view.SetChecked(row, false);
    }
  } catch (const Error& e) {
    ReportError(vs_, e, "FillList", 0);
  }
}

void frmMergeProject::SetListChecks(int32_t list, bool checked) { SetAllChecked(ListOf(list), checked); }

// Works on a local result, so cancelling the assignment dialog or exceeding the name limit leaves
// the public arrays unchanged and the dialog open.
void frmMergeProject::Go() {
  try {
    MergeResult result;
    if (!PrepareMerge(result)) return;
    SynchObjects = std::move(result.synchObjects);
    ExportObjects = std::move(result.exportObjects);
    ExportFiles = std::move(result.exportFiles);
    ImportObjects = std::move(result.importObjects);
    ImportFiles = std::move(result.importFiles);
    SaveOption(vs_.os, kLastMergeTypeKey, std::to_string(SynchType));
    // Set last, so an error while saving the option also leaves the merge unaccepted.
    MergeAccepted = true;
    Close();
  } catch (const Error& e) {
    ReportError(vs_, e, "", 0);
  }
}

bool frmMergeProject::PrepareMerge(MergeResult& result) {
  // Reads the drop-down again, because a rejected stored number, say 7, is still in SynchType
  // while "None" is selected.
  SynchTypeChanged();
  if (SynchType != SynchNone) {
    ChangeList synch;
    if (SynchType == SynchForward || SynchType == SynchBoth) synch = GetChosenChanges(ExportList, Chosen::Unlisted);
    if (SynchType == SynchReverse || SynchType == SynchBoth) {
      ChangeList imported = GetChosenChanges(ImportList, Chosen::Unlisted);
      // With SynchBoth the import changes follow the export ones; a type path present in both is
      // reduced to one entry by GetChangeObjects.
      synch.insert(synch.end(), imported.begin(), imported.end());
    }
    if (!synch.empty()) result.synchObjects = GetChangeObjects(synch, true);
  }

  ChangeList exported = GetChosenChanges(ExportList, Chosen::Checked);
  if (!exported.empty()) {
    frmExportNewClass assign(vs_);
    assign.NewClassChanges = exported;
    GetShell().ShowModal(assign, this);
    if (!assign.Accepted) return false;
    // The returned changes replace the checked ones, because the export files below are read from
    // their GenFile. Refusing the dialog abandons the whole preparation.
    exported = assign.AssignedChanges;
  }
  result.exportObjects = GetChangeObjects(exported, true);
  result.exportFiles = GetChangeFiles(exported, true);

  const ChangeList imported = GetChosenChanges(ImportList, Chosen::Checked);
  result.importObjects = GetChangeObjects(imported, false);
  result.importFiles = GetChangeFiles(imported, false);
  return true;
}

ChangeList frmMergeProject::GetChosenChanges(int32_t list, Chosen mode) {
  ChangeList chosen;
  const auto& changes = ChangesOf(list);
  if (!changes) return chosen;
  const ui::ListView& view = ListOf(list);
  for (const auto& change : *changes) {
    if (!change) continue;
    // Applies to both modes, so a checked row is still skipped when its change is locked and
    // locked files are ignored.
    if (change->IsLocked && IgnoreLocked) continue;
    const bool listed = IsListedChange(*change);
    if (mode == Chosen::Unlisted) {
      if (!listed) chosen.push_back(change);
    } else if (listed) {
      const int32_t row = view.FindKey(change->ElementPath);
      // A change without a row gives a negative number and is not chosen. Changes sharing a path
      // share one row, and so its check mark.
      if (row >= 0 && view.Checked(row)) chosen.push_back(change);
    }
  }
  return chosen;
}

Variant frmMergeProject::GetChangeObjects(const ChangeList& records, bool byTypePath) {
  std::vector<std::string> entries;
  DistinctNoCase distinct;
  for (const auto& change : records) {
    std::string entry = byTypePath ? GetTypePath(change->ElementPath) : GetLastPathPart(change->ElementPath);
    // Several changes within one type give the same type path and so one entry, in the order first
    // met.
    if (distinct.Add(entry)) entries.push_back(std::move(entry));
  }
  return BuildNameArray(entries);
}

Variant frmMergeProject::GetChangeFiles(const ChangeList& records, bool byTypePath) {
  std::vector<std::string> files;
  DistinctNoCase distinct;
  for (const auto& change : records) {
    if (byTypePath) {
      // One entry per type path, so the files run parallel to the objects.
      if (distinct.Add(GetTypePath(change->ElementPath))) files.push_back(change->GenFile);
    } else if (!change->GenFile.empty() && distinct.Add(change->GenFile)) {
      files.push_back(change->GenFile);
    }
  }
  return BuildNameArray(files);
}

}  // namespace halyard
