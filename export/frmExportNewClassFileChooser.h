// frmExportNewClassFileChooser: picks the source file that the checked
// classes of the export assignment dialog go to: one of the files already
// in use, a typed path, or one browsed for in the project's folder.
//
//   frmExportNewClassFileChooser chooser(vs);
//   chooser.Files = {"C:\\Shop\\Order.cs", "C:\\Shop\\Customer.cs"};
//   chooser.ChosenFile = "C:\\Shop\\Order.cs";   // preset, may be empty
//   vs.shell.ShowModal(chooser, owner);
//   if (!chooser.ChosenFile.empty()) ...         // empty: cancelled
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addin/TessaryVS.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

class frmExportNewClassFileChooser : public ui::Dialog {
 public:
  // Flags of the open-file dialog: prompt before creating a new file, the
  // path must exist, no read-only check box.
  static constexpr uint32_t kOpenFileFlags = 0x2804;

  explicit frmExportNewClassFileChooser(TessaryVS& vs);

  // Candidate full file paths.
  std::vector<std::string> Files;
  // In: the file to preset ("" for none). Out: the chosen path, "" when the
  // user cancelled.
  std::string ChosenFile;

  // FillFileList refills the drop-down: ChosenFile first (and as its text)
  // when set, then every entry of Files that differs from it.
  void FillFileList();

  ui::ComboBox cmbFileList{this, "cmbFileList"};
  ui::Button cmdBrowse{this, "cmdBrowse"};
  ui::Button cmdOK{this, "cmdOK"};
  ui::Button cmdCancel{this, "cmdCancel"};

 protected:
  void OnLoad() override;

 private:
  void Browse();
  void Accept();

  TessaryVS& vs_;
};

}  // namespace halyard
