#include "export/frmExportNewClass.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "addin/HelperFuncs.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "export/ListChecks.h"
#include "export/frmExportNewClassFileChooser.h"
#include "vslink/SyncRecord.h"

namespace halyard {

namespace {

using automation::Error;

constexpr int32_t kListWidth = 9000;  // twips, as designed

}  // namespace

frmExportNewClass::frmExportNewClass(TessaryVS& vs) : Dialog(vs.shell, "frmExportNewClass"), vs_(vs) {
  lvExport.checkboxes = true;
  lvExport.SetWidth(kListWidth);
  cmdOK.isDefault = true;
  cmdCancel.isCancel = true;

  lvExport.onItemCheck = [this](int32_t row) { lvExport_ItemCheck(row); };
  cmdSelectAll.onClick = [this] {
    SetAllChecked(lvExport, true);
    UpdateAssignButton();
  };
  cmdSelectNone.onClick = [this] {
    SetAllChecked(lvExport, false);
    UpdateAssignButton();
  };
  cmdAssigntoFile.onClick = [this] { AssignToFile(); };
  cmdResetDefaults.onClick = [this] {
    AssignedChanges = CopyOfNewClasses();
    FillList(AssignedChanges);
  };
  cmdOK.onClick = [this] {
    Accepted = true;
    Close();
  };
  cmdCancel.onClick = [this] {
    Accepted = false;
    Close();
  };
  cmdHelp.onClick = [this] { GetShell().SendHelpKey(*this); };
}

void frmExportNewClass::OnLoad() {
  ApplyStandardFont(*this);
  SetCaption(GetResString(StringIDs::AssignClassesCaption) + " - " + GetProjectName(vs_.CurrentSyncDoc));
  lvExport.columns.clear();
  lvExport.AddColumn(GetResString(StringIDs::ClassColumn), lvExport.Width() / 2);
  lvExport.AddColumn(GetResString(StringIDs::FileNameColumn), static_cast<int32_t>(lvExport.Width() / 2.05));
  cmdSelectAll.SetCaption(GetResString(StringIDs::SelectAllButton));
  cmdSelectNone.SetCaption(GetResString(StringIDs::SelectNoneButton));
  cmdAssigntoFile.SetCaption(GetResString(StringIDs::AssignToFileButton));
  cmdAssigntoFile.SetEnabled(false);
  cmdResetDefaults.SetCaption(GetResString(StringIDs::ResetDefaultNamesButton));
  cmdOK.SetCaption(GetResString(StringIDs::OkButton));
  cmdCancel.SetCaption(GetResString(StringIDs::CancelButton));
  cmdHelp.SetCaption(GetResString(StringIDs::MenuHelp));

  if (NewClassChanges.empty()) {
    Accepted = false;
    Close();
    return;
  }
  AssignedChanges = CopyOfNewClasses();
  FillList(AssignedChanges);
}

ChangeList frmExportNewClass::CopyOfNewClasses() const {
  ChangeList copy;
  copy.reserve(NewClassChanges.size());
  for (const auto& change : NewClassChanges) copy.push_back(change ? change->Clone() : nullptr);
  return copy;
}

void frmExportNewClass::FillList(const ChangeList& changes) {
  try {
    lvExport.Clear();
    // Read at the first row that needs it, once for the whole list.
    std::optional<std::string> folder;
    for (const auto& change : changes) {
      if (!change || change->GenFile.empty()) continue;
      int32_t row = -1;
      try {
        row = lvExport.AddRow(PathToDisplayName(change->ElementPath), change->ElementPath);
      } catch (const Error&) {
        continue;  // a second record with the same path gets no row
      }
      std::string shortPath = change->GenFile;
      if (vs_.CurrentProject) {
        if (!folder) folder = vs_.CurrentProject->GetShortFolder();
        shortPath = CVSModel::ShortFilePath(change->GenFile, *folder);
      }
      lvExport.SetSubItem(row, 1, shortPath, change->GenFile);
    }
  } catch (const Error& e) {
    ReportError(vs_, e, "frmExportNewClass - FillList", 0);
  }
  UpdateAssignButton();
}

std::vector<std::string> frmExportNewClass::GetSelectedItems() {
  std::vector<std::string> keys;
  try {
    for (int32_t row = 0; row < lvExport.RowCount(); ++row) {
      try {
        if (lvExport.Checked(row)) keys.push_back(lvExport.RowAt(row).key);
      } catch (const Error&) {
      }
    }
  } catch (const Error& e) {
    ReportError(vs_, e, "frmExportNewClass - GetSelectedItems", 0);
  }
  return keys;
}

std::vector<std::string> frmExportNewClass::GetAllFiles() {
  std::vector<std::string> files;
  try {
    for (int32_t row = 0; row < lvExport.RowCount(); ++row) {
      try {
        files.push_back(lvExport.SubItemKey(row, 1));
      } catch (const Error&) {
      }
    }
  } catch (const Error& e) {
    ReportError(vs_, e, "frmExportNewClass - GetAllFiles", 0);
  }
  return files;
}

std::shared_ptr<CChange> frmExportNewClass::FindChange(const std::string& key) const {
  for (const auto& change : AssignedChanges)
    if (change && change->ElementPath == key) return change;
  return nullptr;
}

void frmExportNewClass::AssignSelectedToFile(const std::string& filePath) {
  if (filePath.empty()) return;
  // Each key names the first record of that path, as FindChange does; one
  // index serves every checked row.
  std::unordered_map<std::string_view, CChange*> firstOfPath;
  firstOfPath.reserve(AssignedChanges.size());
  for (const auto& change : AssignedChanges)
    if (change) firstOfPath.emplace(change->ElementPath, change.get());
  for (const std::string& key : GetSelectedItems())
    if (auto it = firstOfPath.find(key); it != firstOfPath.end()) it->second->GenFile = filePath;
  FillList(AssignedChanges);
}

void frmExportNewClass::lvExport_ItemCheck(int32_t /*row*/) {
  try {
    UpdateAssignButton();
  } catch (const Error& e) {
    ReportError(vs_, e, "frmExportNewClass - lvExport_ItemCheck", 0);
  }
}

void frmExportNewClass::UpdateAssignButton() { cmdAssigntoFile.SetEnabled(AnyChecked(lvExport)); }

void frmExportNewClass::AssignToFile() {
  const std::vector<std::string> selected = GetSelectedItems();
  frmExportNewClassFileChooser chooser(vs_);
  chooser.Files = GetAllFiles();
  if (selected.size() == 1)
    if (auto change = FindChange(selected.front())) chooser.ChosenFile = change->GenFile;
  GetShell().ShowModal(chooser, this);
  if (!chooser.ChosenFile.empty()) AssignSelectedToFile(chooser.ChosenFile);
}

}  // namespace halyard
