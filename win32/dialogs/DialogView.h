// DialogView: the real window of one ui::Dialog while the Win32 shell shows
// it, made from the dialog's template (the resource named as the dialog)
// and bound to the model both ways by control name.
//
// Model to window: whatever a control model changes (caption, enabled,
// visible, list rows and their checks and selection, combo items, progress,
// list back colours) is written to its child window; list contents are
// written once the current handler has returned, everything else at once so
// that a long step still shows its progress.
// Window to model: clicks, check-box toggles, selection changes, combo
// choices, Enter, Escape and the close box reach the model's handlers, as
// the platform raises them.
//
//   DialogView view(dialog, shell);
//   if (view.Create(ownerWindow)) view.Show();
//   while (!dialog.IsClosed()) ... pump messages ...
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/Dialog.h"

namespace win32 {

class WinShell;

// The window class of every Halyard dialog, so that a person's tools and
// ours tell them from the system's message boxes.
inline constexpr const wchar_t* kDialogClass = L"HalyardDialog";

// The model control name of a child-window ID, or "".
std::string ControlNameOfId(int id);
// The child-window ID of a model control name, or 0.
int ControlIdOfName(const std::string& name);

class DialogView {
 public:
  DialogView(ui::Dialog& model, WinShell& shell);
  ~DialogView();
  DialogView(const DialogView&) = delete;
  DialogView& operator=(const DialogView&) = delete;

  // Creates the window hidden, binds the children and loads the model.
  // False when there is no template or the model closed while loading.
  bool Create(HWND owner);
  void Show();
  HWND Window() const { return hwnd_; }
  ui::Dialog& Model() const { return model_; }

  // A model change: `control` null for the dialog itself.
  void OnModelChanged(const ui::Control* control);
  // Writes everything still pending to the windows.
  void Flush();
  // Arms the window timer for the model's next due timer.
  void ScheduleTimers();

 private:
  struct Column {
    std::string caption;
    int width = -1;
  };
  struct Row {
    std::vector<std::string> texts;
    bool checked = false;
  };
  // One model control and its child window, with what was last written.
  struct Bound {
    ui::Control* control = nullptr;
    HWND hwnd = nullptr;
    bool dirty = false;
    std::vector<std::string> items;  // combo and list box items
    std::vector<Column> columns;
    std::vector<Row> rows;
    int selected = -1;
    int32_t backColor = 0;
    bool checkboxes = false;
    double progressMin = -1, progressMax = -1, progressValue = -1;
  };

  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Bind();
  void ApplyFont();
  void SyncAll();
  void Sync(Bound& b);
  void SyncListView(Bound& b);
  void SyncComboBox(Bound& b);
  void SyncListBox(Bound& b);
  void OnCommand(int id, int code, HWND child);
  void OnNotify(NMHDR* header);
  void FireDueTimers();
  Bound* Find(const ui::Control* control);
  Bound* FindWindow(HWND child);
  // Runs a model handler; an error it lets out is reported and the dialog
  // goes on.
  template <class F>
  void Guard(const std::string& where, F&& f);

  ui::Dialog& model_;
  WinShell& shell_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<Bound> bound_;
  bool syncing_ = false;
  bool flushPosted_ = false;
  bool activatePosted_ = false;
  std::vector<const ui::Timer*> firing_;
};

}  // namespace win32
