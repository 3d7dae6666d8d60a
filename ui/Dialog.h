// Dialog: base of every dialog model.
//
// A dialog class owns control models as members, wires their handlers in
// its constructor, and puts its work in OnLoad/OnActivate/OnUnload, the
// places the platform's form events run. Inputs and results are public
// members, read by the caller after Shell::ShowModal returns.
//
//   class frmAbout : public ui::Dialog {
//    public:
//     explicit frmAbout(ui::Shell& shell) : Dialog(shell, "frmAbout") {
//       cmdOK.onClick = [this] { Close(); };
//     }
//     ui::Button cmdOK{this, "cmdOK"};
//    protected:
//     void OnLoad() override { cmdOK.SetCaption("&OK"); }
//   };
#pragma once

#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Shell.h"

namespace ui {

class Dialog {
 public:
  Dialog(Shell& shell, std::string name);
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  virtual ~Dialog() = default;

  const std::string& Name() const { return name_; }
  Shell& GetShell() const { return shell_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  Font& GetFont() { return font_; }
  // Width in twips of the dialog's client area, for column layouts.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t twips) { width_ = twips; }
  // Background as an OLE colour; the button face, as the platform's forms
  // have, unless set.
  int32_t BackColor() const { return backColor_; }
  void SetBackColor(int32_t oleColor);

  const std::vector<Control*>& Controls() const { return controls_; }
  Control* FindControl(const std::string& name) const;
  Control* Focused() const { return focused_; }

  bool IsLoaded() const { return loaded_; }
  bool IsClosed() const { return closed_; }

  // Close: unload the dialog (the platform's "Unload Me"). Safe to call from
  // any handler and more than once; the modal loop returns once the current
  // handler has finished.
  void Close();

  // For shells: the form events, in the order the platform raises them.
  void Load();      // runs OnLoad once
  void Activate();  // runs OnActivate
  void PressEscape();  // the cancel button's click, if there is one
  void PressEnter();   // the default button's click, if there is one
  // Closing through the window's close box.
  void CloseBox();

  // For controls.
  void Register(Control* control);
  void SetFocusTo(Control* control);
  void NotifyChanged(const Control* control = nullptr) { shell_.OnChanged(*this, control); }

 protected:
  virtual void OnLoad() {}
  virtual void OnActivate() {}
  // Runs when the dialog unloads, however it closes.
  virtual void OnUnload() {}
  // Runs when the close box is used; the default closes the dialog.
  virtual void OnCloseBox() { Close(); }

 private:
  Shell& shell_;
  std::string name_;
  std::string caption_;
  Font font_;
  int32_t width_ = 7200;
  int32_t backColor_ = color::kButtonFace;
  std::vector<Control*> controls_;
  Control* focused_ = nullptr;
  bool loaded_ = false;
  bool closed_ = false;
};

}  // namespace ui
