// frmExportNewClass: assigns the classes to be exported to source files.
//
// The dialog works on clones of the records it is given; the caller's
// records are never changed. On OK the caller takes the clones with their
// final file paths.
//
//   frmExportNewClass dlg(vs);
//   dlg.NewClassChanges = newClasses;   // records of kind SourceOnly with default files
//   vs.shell.ShowModal(dlg, owner);
//   if (dlg.Accepted) newClasses = dlg.AssignedChanges;
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/TessaryVS.h"
#include "compare/CChange.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

class frmExportNewClass : public ui::Dialog {
 public:
  explicit frmExportNewClass(TessaryVS& vs);

  // In: the new classes to assign.
  ChangeList NewClassChanges;
  // Out: the working copies, read after OK.
  ChangeList AssignedChanges;
  // True when the dialog closed with OK.
  bool Accepted = false;

  // FillList empties lvExport and lists every record with a file path, in
  // order. Failures are reported ("frmExportNewClass - FillList").
  void FillList(const ChangeList& changes);
  // GetSelectedItems returns the keys (element paths) of the checked rows.
  std::vector<std::string> GetSelectedItems();
  // GetAllFiles returns the full file path of every row, in row order.
  std::vector<std::string> GetAllFiles();
  // FindChange returns the first working record whose element path equals
  // `key` exactly, or null.
  std::shared_ptr<CChange> FindChange(const std::string& key) const;
  // AssignSelectedToFile gives every checked row's record `filePath` and
  // refills the list; an empty path does nothing.
  void AssignSelectedToFile(const std::string& filePath);
  // lvExport_ItemCheck: a row's check box changed.
  void lvExport_ItemCheck(int32_t row);

  ui::ListView lvExport{this, "lvExport"};
  ui::Button cmdSelectAll{this, "cmdSelectAll"};
  ui::Button cmdSelectNone{this, "cmdSelectNone"};
  ui::Button cmdAssigntoFile{this, "cmdAssigntoFile"};
  ui::Button cmdResetDefaults{this, "cmdResetDefaults"};
  ui::Button cmdOK{this, "cmdOK"};
  ui::Button cmdCancel{this, "cmdCancel"};
  ui::Button cmdHelp{this, "cmdHelp"};

 protected:
  void OnLoad() override;

 private:
  // A new collection of clones of NewClassChanges.
  ChangeList CopyOfNewClasses() const;
  void AssignToFile();
  void UpdateAssignButton();

  TessaryVS& vs_;
};

}  // namespace halyard
