/*
 * Runs model dialogs as real windows in nested modal loops and wraps the system's message box,
 * file dialog, cursor and help. views_ is the shared state: a stack of the views now shown,
 * innermost last, which ShowModal pushes and pops and which the other methods read to find an
 * owner window, the target of a key, or the view to refresh after a model change. Pump handles one
 * message for both ShowModal, which waits, and DoEvents, which does not. A quit message ends the
 * open loops through quit_ and is posted again for the host's own loop.
 */
#include "win32/platform/WinShell.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <memory>
#include <vector>

#include "ui/Dialog.h"
#include "win32/com/Module.h"
#include "win32/com/WideText.h"
#include "win32/dialogs/DialogView.h"

namespace win32 {

namespace {

constexpr int32_t kHelpContext = 15;  // HH_HELP_CONTEXT

// The dialog window class lives while a dialog of this module is up, so
// that nothing is left registered when the module unloads.
class DialogClass {
 public:
  // Nested dialogs share one registration: an outer and an inner dialog raise the count to 2, the
  // inner one's end takes it back to 1, and only the outer one's end unregisters the class.
  DialogClass() {
    if (users_++ > 0) return;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefDlgProcW;
    // DefDlgProcW keeps its own state in these extra window bytes; a class without them gives it
    // no room.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = ThisModule();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
  }
  ~DialogClass() {
    if (--users_ == 0) UnregisterClassW(kDialogClass, ThisModule());
  }
  DialogClass(const DialogClass&) = delete;
  DialogClass& operator=(const DialogClass&) = delete;

 private:
  static inline int users_ = 0;
};

HWND AsWindow(void* w) { return static_cast<HWND>(w); }

}  // namespace

WinShell::WinShell()
    : report_([this](const automation::Error& e, const std::string& where) {
        ShowMessage(where.empty() ? e.Description() : where + ": " + e.Description(), ui::mb::kCritical, "");
      }) {}

WinShell::~WinShell() = default;

void WinShell::SetHelp(platform::HelpService* help, std::string helpFile) {
  help_ = help;
  helpFile_ = std::move(helpFile);
}

void WinShell::SetErrorReporter(std::function<void(const automation::Error&, const std::string&)> report) {
  report_ = std::move(report);
}

void WinShell::ReportHandlerError(const automation::Error& error, const std::string& where) {
  try {
    if (report_) report_(error, where);
  } catch (...) {
    // Reporting must not take the dialog down.
  }
}

DialogView* WinShell::ViewOf(const ui::Dialog* dialog) const {
  for (DialogView* v : views_)
    if (&v->Model() == dialog) return v;
  return nullptr;
}

void* WinShell::OwnerWindow(const ui::Dialog* owner) const {
  if (DialogView* v = ViewOf(owner)) return v->Window();
  if (!views_.empty()) return views_.back()->Window();
  return GetActiveWindow();
}

int WinShell::ShowMessage(const std::string& text, int flags, const std::string& title) {
  HWND owner = views_.empty() ? nullptr : views_.back()->Window();
  if (!views_.empty()) views_.back()->Flush();
  // Task-modal: every window of the host waits for the answer, as it does
  // for the add-in's dialogs.
  return MessageBoxW(owner, ToWide(text).c_str(), ToWide(title).c_str(),
                     static_cast<UINT>(flags) | MB_TASKMODAL | MB_SETFOREGROUND);
}

void WinShell::ShowModal(ui::Dialog& dialog, ui::Dialog* owner) {
  // Declared first so that it is destroyed last: a window class cannot be unregistered while a
  // window of it exists, and the view declared below may still hold one.
  DialogClass windowClass;
  HWND ownerWindow = AsWindow(OwnerWindow(owner));
  // Timers count from the showing, not from the dialog's construction.
  for (ui::Control* c : dialog.Controls())
    if (c->Kind() == ui::ControlKind::Timer) static_cast<ui::Timer*>(c)->Rearm(Now());

  auto view = std::make_unique<DialogView>(dialog, *this);
  views_.push_back(view.get());
  // Pops on every way out, an exception included, and before the view itself is destroyed, so
  // views_ keeps no dangling pointer. Nested calls end in reverse order, which makes the last
  // entry this one.
  struct Pop {
    std::vector<DialogView*>& views;
    ~Pop() { views.pop_back(); }
  } pop{views_};

  if (!view->Create(ownerWindow)) {
    // No template (a dialog this build has no window for) or a model that
    // closed itself while loading: nothing to show.
    if (!view->Window()) dialog.Close();
    return;
  }
  // An owner that was already disabled stays so at the end; enabling it would let input past
  // whatever disabled it.
  const bool disableOwner = ownerWindow && IsWindowEnabled(ownerWindow);
  if (disableOwner) EnableWindow(ownerWindow, FALSE);
  view->Show();
  view->ScheduleTimers();
  while (!dialog.IsClosed() && !quit_) {
    if (!Pump(true)) break;
  }
  // The owner gets the activation back before this window goes.
  if (disableOwner) EnableWindow(ownerWindow, TRUE);
  ShowWindow(view->Window(), SW_HIDE);
  if (ownerWindow && disableOwner) SetActiveWindow(ownerWindow);
  if (!dialog.IsClosed()) dialog.Close();
}

bool WinShell::Pump(bool wait) {
  MSG msg;
  if (wait) {
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the wait. quit_ stays set, so
    // the ShowModal loops further out stop as well.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      // Leave the quit for the loop that owns it.
      quit_ = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
  } else if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  } else if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  HWND top = views_.empty() ? nullptr : views_.back()->Window();
  // F1 asks for the help of the dialog it was pressed in.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && top && (msg.hwnd == top || IsChild(top, msg.hwnd))) {
    ShowHelpOf(top);
    return true;
  }
  // Tab, arrows, Enter and Escape are handled inside IsDialogMessageW, which also dispatches what
  // it takes; dispatching such a message again would deliver it twice.
  if (!top || !IsDialogMessageW(top, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

bool WinShell::ShowOpenFile(const ui::OpenFileRequest& request, std::string& chosenPath) {
  // The system wants description and pattern pairs, each part ended by a null, and one more null
  // after the last: "Text" with "*.txt" becomes Text\0*.txt\0\0.
  std::wstring filter;
  for (const auto& f : request.filters) {
    filter += ToWide(f.description);
    filter += L'\0';
    filter += ToWide(f.pattern);
    filter += L'\0';
  }
  filter += L'\0';
  // A size of 0 or less means 256: 257 characters are allocated and 256 are announced, so the last
  // one stays null.
  std::vector<wchar_t> file(static_cast<size_t>(request.fileBufferSize > 0 ? request.fileBufferSize : 256) + 1, L'\0');
  std::vector<wchar_t> title(static_cast<size_t>(request.fileTitleBufferSize > 0 ? request.fileTitleBufferSize : 256) + 1,
                             L'\0');
  std::wstring folder = ToWide(request.initialFolder);
  std::wstring caption = ToWide(request.title);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  DialogView* owner = ViewOf(request.owner);
  ofn.hwndOwner = owner ? owner->Window() : (views_.empty() ? nullptr : views_.back()->Window());
  ofn.hInstance = ThisModule();
  ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size() - 1);
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(title.size() - 1);
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  ofn.Flags = request.flags;
  if (!GetOpenFileNameW(&ofn)) return false;
  chosenPath = FromWide(file.data());
  return true;
}

void WinShell::SetPointer(ui::Pointer pointer) {
  pointer_ = pointer;
  SetCursor(LoadCursorW(nullptr, pointer == ui::Pointer::Hourglass ? IDC_WAIT : IDC_ARROW));
}

void WinShell::Beep() { MessageBeep(MB_OK); }

void WinShell::SendHelpKey(ui::Dialog& dialog) {
  DialogView* view = ViewOf(&dialog);
  if (!view) return;
  // The key goes to the dialog as a key press would; the loop turns it into
  // the dialog's help.
  PostMessageW(view->Window(), WM_KEYDOWN, VK_F1, 1);
  // Bits 31 and 30 mark a key going up that was down before; the low bits are the repeat count of
  // 1.
  PostMessageW(view->Window(), WM_KEYUP, VK_F1, static_cast<LPARAM>(0xC0000001u));
}

void WinShell::ShowHelpOf(void* dialogWindow) {
  if (!help_) return;
  DWORD topic = GetWindowContextHelpId(AsWindow(dialogWindow));
  if (topic == 0) return;
  try {
    help_->ShowHelp(helpFile_, kHelpContext, static_cast<int32_t>(topic));
  } catch (const automation::Error& e) {
    ReportHandlerError(e, "");
  }
}

void WinShell::DoEvents() {
  while (Pump(false)) {
  }
}

int64_t WinShell::Now() const { return static_cast<int64_t>(GetTickCount64()); }

void WinShell::OnChanged(ui::Dialog& dialog, const ui::Control* control) {
  if (DialogView* v = ViewOf(&dialog)) v->OnModelChanged(control);
}

}  // namespace win32
