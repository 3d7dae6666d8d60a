/*
 * Settles on one file path through a drop-down, a typed text or a browse dialog, and leaves it in
 * ChosenFile, which also carries the preset on the way in. OnLoad puts the prompt into the
 * drop-down and then fills the list. Browse stores its pick in ChosenFile and refills the list,
 * while OK reads the drop-down's text back, so text typed after browsing wins.
 */
#include "export/frmExportNewClassFileChooser.h"

#include "addin/HelperFuncs.h"
#include "codemodel/CVSModel.h"

namespace halyard {

namespace {

using ui::HourglassScope;

}  // namespace

frmExportNewClassFileChooser::frmExportNewClassFileChooser(TessaryVS& vs)
    : Dialog(vs.shell, "frmExportNewClassFileChooser"), vs_(vs) {
  cmbFileList.editable = true;
  cmdOK.isDefault = true;
  cmdCancel.isCancel = true;
  cmdBrowse.onClick = [this] {
    // Visual Studio may have gone away; the dialog stays usable.
    try {
      Browse();
    } catch (const automation::Error& e) {
      ReportError(vs_, e, "frmExportNewClassFileChooser - cmdBrowse", 0);
    }
  };
  cmdOK.onClick = [this] { Accept(); };
  cmdCancel.onClick = [this] {
    ChosenFile.clear();
    Close();
  };
}

void frmExportNewClassFileChooser::OnLoad() {
  ApplyStandardFont(*this);
  SetCaption(GetResString(StringIDs::AssignSelectedCaption));
  cmdBrowse.SetCaption("...");
  cmdOK.SetCaption(GetResString(StringIDs::OkButton));
  cmdCancel.SetCaption(GetResString(StringIDs::CancelButton));
  // The prompt has to come before FillFileList, which replaces the text when a preset exists. The
  // other way round the prompt would cover the preset and OK would return an empty path.
  cmbFileList.SetText(GetResString(StringIDs::SelectAFile));
  FillFileList();
}

void frmExportNewClassFileChooser::FillFileList() {
  cmbFileList.Clear();
  if (!ChosenFile.empty()) {
    cmbFileList.AddItem(ChosenFile);
    cmbFileList.SetText(ChosenFile);
  }
  for (const std::string& file : Files) {
    if (file == ChosenFile) continue;
    cmbFileList.AddItem(file);
  }
}

void frmExportNewClassFileChooser::Browse() {
  ui::OpenFileRequest request;
  request.owner = this;
  std::string language;
  std::string ext;
  std::string folder;
  // Without a project the three strings stay empty, and the request goes out with no filter, title
  // or start folder.
  if (CVSModel* reader = vs_.CurrentProject.get()) {
    language = reader->Language;
    ext = reader->GetFileExt();
    folder = reader->GetProjectFolder();
  }
  if (!language.empty()) {
    request.filters.push_back({language + " " + GetResString(StringIDs::Files) + " (*" + ext + ")", "*" + ext});
    request.filterIndex = 1;
    request.title = GetResString(StringIDs::Open) + " " + language + " " + GetResString(StringIDs::File);
  }
  request.fileBufferSize = 256;
  request.fileTitleBufferSize = 256;
  request.initialFolder = folder;
  request.flags = kOpenFileFlags;

  std::string chosen;
  if (!GetShell().ShowOpenFile(request, chosen)) return;
  HourglassScope hourglass(GetShell());
  // The pick ends at its first NUL; without one, find returns npos and substr keeps the whole
  // string.
  ChosenFile = chosen.substr(0, chosen.find('\0'));
  FillFileList();
}

void frmExportNewClassFileChooser::Accept() {
  // The prompt is not a file: OK without a choice assigns nothing.
  const std::string& text = cmbFileList.Text();
  ChosenFile = text == GetResString(StringIDs::SelectAFile) ? std::string() : text;
  Close();
}

}  // namespace halyard
