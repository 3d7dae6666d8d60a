// frmConnections: which host packages are linked to which Visual Studio
// projects, and every project open in a running instance.
//
// View mode (package 0) only shows; connect mode links the given package to
// the project the user picks and closes.
//
//   frmConnections dlg(vs);
//   std::string projectGuid = dlg.ShowConnections(packageId);   // "" unless linked
#pragma once

#include <cstdint>
#include <string>

#include "addin/TessaryVS.h"
#include "automation/Object.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

class frmConnections : public ui::Dialog {
 public:
  explicit frmConnections(TessaryVS& vs);

  // ShowConnections shows the dialog modally for package `packageId` (0:
  // view mode) and returns the project GUID linked in connect mode, or "".
  std::string ShowConnections(int32_t packageId);

  // AddConnectedPackage adds (or fills the "Selected" row of) a linked
  // package. Errors are reported ("Add connected package").
  void AddConnectedPackage(const automation::ObjectPtr& package);

  // RedoButtons recomputes whether Connect is enabled.
  void RedoButtons();

  ui::Label lblProjects{this, "lblProjects"};
  ui::ListView ListViewTessaryPackages{this, "ListViewTessaryPackages"};
  ui::Label Label1{this, "Label1"};
  ui::ListView ListViewVSProjects{this, "ListViewVSProjects"};
  ui::Button cmdConnect{this, "cmdConnect"};
  ui::Button cmdBrowse{this, "cmdBrowse"};
  ui::Button cmdClose{this, "cmdClose"};
  ui::Button cmdHelp{this, "cmdHelp"};
  ui::Timer Timer1{this, "Timer1"};

  // Dialog state, public for the caller and tests.
  bool closeAfterConnect = false;
  automation::ObjectPtr package;
  bool packagesListed = false;
  std::string connectedProjectGuid;

 protected:
  void OnLoad() override;

 private:
  void Refresh();
  void ListPackages();
  void ListProjects();
  void Connect();
  void Browse();
  // Whether the dialog's package may be linked: it has no record, or the
  // host's link flag is clear.
  bool MayConnect();

  TessaryVS& vs_;
};

}  // namespace halyard
