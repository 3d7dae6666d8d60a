/*
 * Shows new classes in a checkable list and lets the user move the checked ones to another source
 * file. Loading clones the caller's records, and FillList makes rows from the clones, with the
 * element path as row key and the full file path as key of the second column. Those keys lead back
 * from a row to its record and file. An assignment writes to the clones and then refills the list,
 * so NewClassChanges must be set before the dialog is shown.
 */
#include "export/frmExportNewClass.h"

#include <functional>
#include <optional>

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
    // Cloning again from NewClassChanges discards all assignments made so far, since those were
    // written to the earlier clones.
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
  // Cleared first so that loading again does not add the two columns twice.
  lvExport.columns.clear();
  lvExport.AddColumn(GetResString(StringIDs::ClassColumn), lvExport.Width() / 2);
  // At a width of 9000 the columns take 4500 and 4390 twips, which leaves 110 of the list's width
  // free.
  lvExport.AddColumn(GetResString(StringIDs::FileNameColumn), static_cast<int32_t>(lvExport.Width() / 2.05));
  cmdSelectAll.SetCaption(GetResString(StringIDs::SelectAllButton));
  cmdSelectNone.SetCaption(GetResString(StringIDs::SelectNoneButton));
  cmdAssigntoFile.SetCaption(GetResString(StringIDs::AssignToFileButton));
  cmdAssigntoFile.SetEnabled(false);
  cmdResetDefaults.SetCaption(GetResString(StringIDs::ResetDefaultNamesButton));
  cmdOK.SetCaption(GetResString(StringIDs::OkButton));
  cmdCancel.SetCaption(GetResString(StringIDs::CancelButton));
  cmdHelp.SetCaption(GetResString(StringIDs::MenuHelp));

  // With nothing to assign the dialog closes at once, and the caller sees the same result as after
  // Cancel.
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
  // A null entry stays null, so positions match those in NewClassChanges. Code that reads the
  // clones has to check for null.
  for (const auto& change : NewClassChanges) copy.push_back(change ? change->Clone() : nullptr);
  return copy;
}

void frmExportNewClass::FillList(const ChangeList& changes) {
  try {
    lvExport.Clear();
    lvExport.Reserve(changes.size());
    // Read at the first row that needs it, once for the whole list.
    std::optional<std::string> folder;
    for (const auto& change : changes) {
      // A record without a file gets no row, so it cannot be checked or given a file here, but it
      // stays in AssignedChanges.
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
      // The cell shows the shortened path and keeps the full one as its key, which GetAllFiles
      // reads back.
      lvExport.SetSubItem(row, 1, shortPath, change->GenFile);
    }
  } catch (const Error& e) {
    ReportError(vs_, e, "frmExportNewClass - FillList", 0);
  }
  // Runs after a reported failure too, because the rows have changed by then and the button must
  // match what is left.
  UpdateAssignButton();
}

std::vector<std::string> frmExportNewClass::GetSelectedItems() {
  std::vector<std::string> keys;
  try {
    for (int32_t row = 0; row < lvExport.RowCount(); ++row) {
      // A row that cannot be read is left out, and the remaining rows are still collected.
      try {
        if (lvExport.Checked(row)) keys.emplace_back(lvExport.RowAt(row).key);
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
        // A file shared by several classes appears once for each of their rows. An unreadable row
        // is skipped, so a position in the result can differ from the row number.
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

namespace {

// The first record of each element path, by open addressing over the
// records' own paths: one flat table, no node or copy of a path per record.
class FirstOfPath {
 public:
  explicit FirstOfPath(const ChangeList& changes) : changes_(changes) {
    // Doubles until at most three quarters of the cells can be filled: 12 records fit in 16 cells
    // (48 against 48), while 13 need 32. The empty cells that remain are what ends a search for an
    // unknown path. The size stays a power of two, so that mask_ can replace a division.
    size_t size = 16;
    while (3 * size < 4 * changes.size()) size *= 2;
    cells_.assign(size, Cell{});
    mask_ = size - 1;
    for (size_t i = 0; i < changes.size(); ++i) {
      if (!changes[i]) continue;
      const std::string& path = changes[i]->ElementPath;
      size_t e = Probe(path, HashOf(path));
      // A cell that is already taken holds an earlier record with the same path, and that one is
      // kept.
      if (cells_[e].index < 0) cells_[e] = {HashOf(path), static_cast<int32_t>(i)};
    }
  }
  CChange* Find(std::string_view path) const {
    const Cell& cell = cells_[Probe(path, HashOf(path))];
    return cell.index < 0 ? nullptr : changes_[static_cast<size_t>(cell.index)].get();
  }

 private:
  struct Cell {
    uint32_t hash = 0;
    int32_t index = -1;  // -1: empty
  };
  static uint32_t HashOf(std::string_view path) { return static_cast<uint32_t>(std::hash<std::string_view>()(path)); }
  // The cell that holds `path`, or the empty one where it would go.
  size_t Probe(std::string_view path, uint32_t hash) const {
    // Starts at the cell given by the low bits of the hash and moves on one cell at a time,
    // wrapping at the end: with 16 cells, a hash of 31 starts at 15 and continues at 0. Comparing
    // hashes first avoids comparing texts that differ, but equal hashes alone do not count as a
    // match.
    size_t e = hash & mask_;
    while (cells_[e].index >= 0 &&
           !(cells_[e].hash == hash && changes_[static_cast<size_t>(cells_[e].index)]->ElementPath == path))
      e = (e + 1) & mask_;
    return e;
  }
  // The table stores positions and reads paths from the records, so the list and its element paths
  // must stay unchanged while the index is in use. Changing GenFile does no harm.
  const ChangeList& changes_;
  std::vector<Cell> cells_;
  size_t mask_ = 0;
};

}  // namespace

void frmExportNewClass::AssignSelectedToFile(const std::string& filePath) {
  if (filePath.empty()) return;
  // Each key names the first record of that path, as FindChange does; one
  // index serves every checked row.
  const FirstOfPath firstOfPath(AssignedChanges);
  // The records are all updated before the list is refilled, because FillList clears the rows and
  // checks that this loop reads.
  for (int32_t row = 0; row < lvExport.RowCount(); ++row)
    if (lvExport.Checked(row))
      if (CChange* change = firstOfPath.Find(lvExport.RowAt(row).key)) change->GenFile = filePath;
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
  // The chooser starts with a current file just when a single row is checked; several rows may
  // have different files.
  if (selected.size() == 1)
    if (auto change = FindChange(selected.front())) chooser.ChosenFile = change->GenFile;
  GetShell().ShowModal(chooser, this);
  // An empty path after the chooser closes leaves the records and the list as they were.
  if (!chooser.ChosenFile.empty()) AssignSelectedToFile(chooser.ChosenFile);
}

}  // namespace halyard
