// frmAbout: the add-in's about box: the product picture, one line with the
// product title and the add-in's version, and OK.
//
//   frmAbout about(shell);
//   about.ShowIt(repository);   // returns when the box has closed
#pragma once

#include "addin/Version.h"
#include "automation/Object.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace halyard {

class frmAbout : public ui::Dialog {
 public:
  explicit frmAbout(ui::Shell& shell, ModuleVersion version = {});

  // ShowIt keeps the repository while the box is shown and shows it
  // modally.
  void ShowIt(const automation::ObjectPtr& repository);

  ui::Image Image1{this, "Image1"};
  ui::Label lblVersion{this, "lblVersion"};
  ui::Button cmdOK{this, "cmdOK"};

  // The host's repository while the box is shown; released on unload.
  automation::ObjectPtr Repository;

 protected:
  void OnLoad() override;
  void OnUnload() override;

 private:
  ModuleVersion version_;
};

}  // namespace halyard
