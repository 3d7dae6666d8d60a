#include "addin/frmAbout.h"

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"

namespace halyard {

frmAbout::frmAbout(ui::Shell& shell, ModuleVersion version) : Dialog(shell, "frmAbout"), version_(version) {
  cmdOK.isDefault = true;
  cmdOK.onClick = [this] { Close(); };
}

void frmAbout::ShowIt(const automation::ObjectPtr& repository) {
  Repository = repository;
  GetShell().ShowModal(*this, nullptr);
}

void frmAbout::OnLoad() {
  ApplyStandardFont(*this);
  SetCaption(GetResString(StringIDs::MessageTitle));
  cmdOK.SetCaption(GetResString(StringIDs::OkButton));
  lblVersion.SetCaption(FormatResString(StringIDs::AboutVersionLine,
                                        {GetResString(StringIDs::MessageTitle), version_.major, version_.minor,
                                         version_.revision}));
}

void frmAbout::OnUnload() { Repository.reset(); }

}  // namespace halyard
