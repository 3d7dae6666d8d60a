// WinShell: the ui::Shell of the Windows build.
//
// Message boxes, the open-file dialog, the wait cursor and the beep are the
// system's own. Dialog views are not built yet: ShowModal closes the dialog
// without showing it, so a caller gets the dialog's state as it was when
// shown.
//
//   win32::WinShell shell;
//   shell.ShowMessage(text, ui::mb::kCritical, title);
#pragma once

#include "ui/Shell.h"

namespace win32 {

class WinShell : public ui::Shell {
 public:
  int ShowMessage(const std::string& text, int flags, const std::string& title) override;
  void ShowModal(ui::Dialog& dialog, ui::Dialog* owner) override;
  bool ShowOpenFile(const ui::OpenFileRequest& request, std::string& chosenPath) override;
  void SetPointer(ui::Pointer pointer) override;
  void Beep() override;
  void SendHelpKey(ui::Dialog& dialog) override;
  void DoEvents() override;
  int64_t Now() const override;
};

}  // namespace win32
