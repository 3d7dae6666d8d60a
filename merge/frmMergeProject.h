// frmMergeProject: the user decides what a merge of the connected package
// does.
//
// On its first activation it runs the analysis (frmMergeProgress) and lists
// the classes, enumerations and structures that exist on one side only:
// under Export those only in the model, under Import those only in the
// code. Go has the export assignment dialog settle the files of the classes
// to export and computes the name arrays the host receives.
//
//   frmMergeProject dlg(vs);
//   dlg.Model = vs.CurrentModel;
//   dlg.Project = vs.CurrentProject;
//   vs.shell.ShowModal(dlg, nullptr);
//   if (dlg.MergeAccepted) Write(dlg.SynchType, dlg.ExportObjects, ...);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/TessaryVS.h"
#include "automation/Variant.h"
#include "compare/CChange.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

// The most entries a name array may hold.
inline constexpr size_t kMaxNameArrayEntries = 32767;

// BuildNameArray makes a name array (Empty, or variants holding strings,
// indexed from 1); more than kMaxNameArrayEntries names raise automation
// Error 6 (overflow).
automation::Variant BuildNameArray(const std::vector<std::string>& names);

class frmMergeProject : public ui::Dialog {
 public:
  // Values of SynchType, the positions of cmbSynch.
  enum : int32_t { SynchNone = 0, SynchForward = 1, SynchReverse = 2, SynchBoth = 3 };
  // The lists, as the private operations name them.
  enum : int32_t { ExportList = 0, ImportList = 1 };
  // The settings key of the last synchronise type chosen with Go.
  static constexpr const char* kLastMergeTypeKey = "LastMergeType";

  explicit frmMergeProject(TessaryVS& vs);

  std::shared_ptr<CTessaryModel> Model;
  std::shared_ptr<CVSModel> Project;

  int32_t SynchType = SynchNone;
  bool IgnoreLocked = false;
  bool MergeAccepted = false;
  // AnalysisFailed: the comparison could not be made (the progress dialog
  // said why); the dialog closed without the user's choice.
  bool AnalysisFailed = false;
  // Name arrays (Empty or variants holding strings, indexed from 1).
  automation::Variant SynchObjects;   // type paths to synchronise
  automation::Variant ExportObjects;  // type paths of the classes to export
  automation::Variant ExportFiles;    // the file of each ExportObjects entry
  automation::Variant ImportObjects;  // simple names of the classes to import
  automation::Variant ImportFiles;    // the distinct files of those classes

  // Whether the lists have been filled.
  bool AnalysisDone() const { return analysisDone_; }

  // IsListedChange: a source-only class, enumeration or structure.
  static bool IsListedChange(const CChange& change);

  ui::Frame frameSynch{this, "frameSynch"};
  ui::Label lblSynchType{this, "lblSynchType"};
  ui::ComboBox cmbSynch{this, "cmbSynch"};
  ui::CheckBox chkIgnoreLocked{this, "chkIgnoreLocked"};
  ui::Frame frameExport{this, "frameExport"};
  ui::ListView lstExport{this, "lstExport"};
  ui::Button cmdExportAll{this, "cmdExportAll"};
  ui::Button cmdExportNone{this, "cmdExportNone"};
  ui::Frame frameImport{this, "frameImport"};
  ui::ListView lstImport{this, "lstImport"};
  ui::Button cmdImportAll{this, "cmdImportAll"};
  ui::Button cmdImportNone{this, "cmdImportNone"};
  ui::Button cmdRun{this, "cmdRun"};
  ui::Button cmdCancel{this, "cmdCancel"};
  ui::Button cmdHelp{this, "cmdHelp"};

 protected:
  void OnLoad() override;
  void OnActivate() override;

 private:
  // What Go hands back, committed only when it succeeded.
  struct MergeResult {
    automation::Variant synchObjects, exportObjects, exportFiles, importObjects, importFiles;
  };
  enum class Chosen { Unlisted, Checked };

  void RunAnalysis();
  void FillSynchTypes();
  void FillList(int32_t list);
  void SynchTypeChanged();
  void SetListChecks(int32_t list, bool checked);
  void EnableControls(bool enabled);
  void Go();
  bool PrepareMerge(MergeResult& result);
  ChangeList GetChosenChanges(int32_t list, Chosen mode);
  static automation::Variant GetChangeObjects(const ChangeList& records, bool byTypePath);
  static automation::Variant GetChangeFiles(const ChangeList& records, bool byTypePath);
  ui::ListView& ListOf(int32_t list) { return list == ExportList ? lstExport : lstImport; }
  const std::optional<ChangeList>& ChangesOf(int32_t list) const {
    return list == ExportList ? exportChanges_ : importChanges_;
  }

  TessaryVS& vs_;
  std::optional<ChangeList> exportChanges_;
  std::optional<ChangeList> importChanges_;
  bool analysisDone_ = false;
  // lstExport's background as designed, given back to both lists once the
  // analysis has filled them.
  int32_t listBackColor_ = ui::color::kWindowBackground;
};

}  // namespace halyard
