/*
 * Keeps a dialog's state and turns calls from shells and controls into its overridable events.
 * Load runs once, and closing is final: Activate and CloseBox then do nothing. Setters notify the
 * shell only on a real change.
 */
#include "ui/Dialog.h"

namespace ui {

Dialog::Dialog(Shell& shell, std::string name) : shell_(shell), name_(std::move(name)) {}

void Dialog::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void Dialog::SetBackColor(int32_t oleColor) {
  if (backColor_ == oleColor) return;
  backColor_ = oleColor;
  NotifyChanged();
}

Control* Dialog::FindControl(const std::string& name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

void Dialog::Close() {
  if (closed_) return;
  // Set before OnUnload runs, so a Close made from inside it returns at once instead of unloading
  // twice.
  closed_ = true;
  for (Control* c : controls_)
    if (c->Kind() == ControlKind::Timer) c->SetEnabled(false);
  OnUnload();
  NotifyChanged();
}

void Dialog::Load() {
  if (loaded_) return;
  loaded_ = true;
  OnLoad();
}

void Dialog::Activate() {
  if (!closed_) OnActivate();
}

void Dialog::PressEscape() {
  for (Control* c : controls_) {
    auto* b = dynamic_cast<Button*>(c);
    // Only the first enabled match is clicked, in the order the controls registered.
    if (b && b->isCancel && b->Enabled()) return b->Click();
  }
}

void Dialog::PressEnter() {
  for (Control* c : controls_) {
    auto* b = dynamic_cast<Button*>(c);
    if (b && b->isDefault && b->Enabled()) return b->Click();
  }
}

void Dialog::CloseBox() {
  if (!closed_) OnCloseBox();
}

void Dialog::Register(Control* control) { controls_.push_back(control); }

void Dialog::SetFocusTo(Control* control) { focused_ = control; }

}  // namespace ui
