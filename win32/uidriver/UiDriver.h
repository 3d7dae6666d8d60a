// UiDriver: drives dialogs the way a person or an accessibility tool does,
// through window messages only: dialogs are found by caption and class,
// controls by their IDs, list views are read with LVM_* messages, buttons
// pressed with BM_CLICK, rows checked with LVM_SETITEMSTATE, combo entries
// chosen with the notification a real choice sends, message boxes answered
// by their buttons.
//
// Messages that carry pointers are not marshalled between processes, so a
// driver runs on a thread of the process that shows the dialogs. Actions
// that may open another modal window are posted, never sent, so the driver
// is never stuck inside the dialog it drives. Every wait is bounded and
// fails with what it waited for.
//
//   uidriver::Driver ui;
//   std::thread user([&] {
//     auto about = ui.WaitForDialog(L"Vantor Dudo for Visual Studio.NET");
//     ui.Click(about, IDC_cmdOK);
//     ui.WaitUntilGone(about);
//   });
//   ... the call that shows the dialog ...
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace uidriver {

// A step found nothing within its time, or a control is missing.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window class of Halyard's dialogs and of the system's message boxes.
inline constexpr const wchar_t* kHalyardDialog = L"HalyardDialog";
inline constexpr const wchar_t* kMessageBoxClass = L"#32770";

struct MessageBox {
  HWND hwnd = nullptr;
  std::wstring title;
  std::wstring text;
};

class Driver {
 public:
  // `timeout` bounds every wait of this driver.
  explicit Driver(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  std::chrono::milliseconds Timeout() const { return timeout_; }

  // --- finding
  // A visible, enabled top-level window of this process with that class
  // whose caption equals `caption`, or starts with it when `prefix`.
  HWND WaitForDialog(const std::wstring& caption, bool prefix = false, const wchar_t* className = kHalyardDialog);
  // Null when there is none now.
  HWND FindDialog(const std::wstring& caption, bool prefix = false, const wchar_t* className = kHalyardDialog) const;
  void WaitUntilGone(HWND window);
  // Waits for `done`; fails naming `what`.
  void WaitUntil(const std::function<bool()>& done, const std::string& what);
  // The control `id` of `dialog`; fails when it has none.
  HWND Control(HWND dialog, int id) const;

  // --- reading
  std::wstring Text(HWND window) const;
  std::wstring Text(HWND dialog, int id) const { return Text(Control(dialog, id)); }
  bool IsEnabled(HWND dialog, int id) const;
  bool IsVisible(HWND dialog, int id) const;
  bool IsChecked(HWND dialog, int id) const;  // check box
  int ListRowCount(HWND dialog, int id) const;
  int ListColumnCount(HWND dialog, int id) const;
  std::wstring ListText(HWND dialog, int id, int row, int column = 0) const;
  bool ListChecked(HWND dialog, int id, int row) const;
  int ListSelected(HWND dialog, int id) const;  // -1 for none
  // A list view row whose column `column` equals `text`, or -1.
  int ListFind(HWND dialog, int id, const std::wstring& text, int column = 0) const;
  std::vector<std::wstring> ListBoxItems(HWND dialog, int id) const;
  std::vector<std::wstring> ComboItems(HWND dialog, int id) const;
  int ComboSelected(HWND dialog, int id) const;
  int ProgressValue(HWND dialog, int id) const;
  int ProgressMax(HWND dialog, int id) const;

  // --- acting
  void Click(HWND dialog, int id);  // BM_CLICK, posted
  void CheckRow(HWND dialog, int id, int row, bool checked);
  void SelectRow(HWND dialog, int id, int row);  // and the click that does it
  void DoubleClickRow(HWND dialog, int id, int row);
  // CB_SETCURSEL and the CBN_SELCHANGE a real choice sends; returns when
  // the dialog has handled it.
  void ChooseComboItem(HWND dialog, int id, int index);
  // WM_SETTEXT and CBN_EDITCHANGE, sent likewise.
  void TypeComboText(HWND dialog, int id, const std::wstring& text);
  void PressKey(HWND window, UINT virtualKey);  // posted key down and up
  void CloseBox(HWND dialog);                   // the window's close box
  // Returns once the dialog's thread has taken every message posted to it
  // before this call (the driver's clicks, the dialog's own deferred list
  // writes and activation): a mark is posted behind them and a message hook
  // on that thread sees it arrive. A dialog that never takes it fails the
  // wait like any other.
  void Settle(HWND dialog);
  // Returns once the dialog is settled and enabled, so that nothing it
  // opened itself (a progress dialog its activation runs modally, say)
  // stands in front of it: what such a window does to the dialog's lists
  // when it closes happens before the caller acts, as it would for a person
  // waiting for the dialog to be usable. Bounded like every wait.
  void SettleUntilUsable(HWND dialog);

  // --- message boxes
  MessageBox WaitForMessageBox();
  std::vector<MessageBox> MessageBoxes() const;
  // Presses the box's button `id` (IDOK, IDCANCEL, IDYES, IDNO, ...).
  void Answer(const MessageBox& box, int id);

  // Closes whatever this process shows (message boxes by Cancel or their
  // only button, dialogs by their close box) until `stop` holds; for a
  // script that failed halfway, so the call it drove can return.
  void CloseEverything(const std::function<bool()>& stop);

 private:
  // A notification posted to a parent, with its data kept alive until the
  // driver goes.
  void PostNotify(HWND control, UINT code, int row);
  LRESULT Send(HWND window, UINT msg, WPARAM wp, LPARAM lp) const;

  std::chrono::milliseconds timeout_;
  std::deque<std::unique_ptr<NMITEMACTIVATE>> posted_;
};

// Runs `call` on this thread while `script` drives its windows from a
// second one. Returns the script's failure, or "" when it went through; a
// failed script closes what is open so that `call` can return.
std::string RunDriven(Driver& driver, const std::function<void(Driver&)>& script, const std::function<void()>& call);

}  // namespace uidriver
