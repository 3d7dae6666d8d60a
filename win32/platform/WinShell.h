// WinShell: the ui::Shell of the Windows build.
//
// Dialogs are real windows made from their templates (win32/dialogs) and
// run in a modal loop of their own: the owner is disabled while a dialog is
// up and enabled again when it closes, and a dialog may show another one
// from a handler. Model timers run as window timers on this shell's clock.
// Message boxes, the open-file dialog, the wait cursor and the beep are the
// system's own; F1 opens the dialog's help topic through the help service.
//
//   win32::WinShell shell;
//   shell.SetHelp(&os.help, helpFilePath);
//   shell.ShowModal(dialog, nullptr);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/Error.h"
#include "platform/Platform.h"
#include "ui/Shell.h"

namespace win32 {

class DialogView;

class WinShell : public ui::Shell {
 public:
  WinShell();
  ~WinShell() override;

  // Where F1 in a dialog opens its topic; without it F1 does nothing.
  void SetHelp(platform::HelpService* help, std::string helpFile);
  // How an error that a dialog handler let out is reported; the default
  // shows its description in a message box.
  void SetErrorReporter(std::function<void(const automation::Error&, const std::string& where)> report);

  int ShowMessage(const std::string& text, int flags, const std::string& title) override;
  void ShowModal(ui::Dialog& dialog, ui::Dialog* owner) override;
  bool ShowOpenFile(const ui::OpenFileRequest& request, std::string& chosenPath) override;
  void SetPointer(ui::Pointer pointer) override;
  void Beep() override;
  void SendHelpKey(ui::Dialog& dialog) override;
  void DoEvents() override;
  int64_t Now() const override;
  void OnChanged(ui::Dialog& dialog, const ui::Control* control) override;

  // For the views.
  ui::Pointer CurrentPointer() const { return pointer_; }
  void ShowHelpOf(void* dialogWindow);
  void ReportHandlerError(const automation::Error& error, const std::string& where);

 private:
  DialogView* ViewOf(const ui::Dialog* dialog) const;
  // The window a new dialog or box belongs to: the innermost shown dialog,
  // else the thread's active window.
  void* OwnerWindow(const ui::Dialog* owner) const;
  // One message of the loop; false on WM_QUIT.
  bool Pump(bool wait);

  std::vector<DialogView*> views_;
  ui::Pointer pointer_ = ui::Pointer::Default;
  platform::HelpService* help_ = nullptr;
  std::string helpFile_;
  std::function<void(const automation::Error&, const std::string&)> report_;
  bool quit_ = false;
};

}  // namespace win32
