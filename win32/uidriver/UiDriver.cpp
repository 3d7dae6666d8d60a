/*
 * Finds, reads and operates windows of its own process from a thread other than the one showing
 * them. A lookup enumerates top-level windows by process, visibility and class, and a control is
 * then resolved afresh from its dialog and id in each call. List, combo and progress readings go
 * through Send, which waits a limited time for the answer, while clicks, keys and closing are
 * posted and return at once. Waits for a state poll through WaitUntil under the driver's timeout.
 * Failures travel as DriverError, which RunDriven turns into a returned string after closing what
 * is still open.
 */
#include "win32/uidriver/UiDriver.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

namespace uidriver {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);
// A single message to a window that does not answer within this is a hang.
constexpr UINT kSendTimeoutMs = 10000;

// The first conversion only measures, the second fills. The length is passed explicitly, so no
// terminator is counted: the single character U+00E9 gives n = 2. Empty input leaves early because
// the API treats a length of zero as an error.
std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// Class names are cut at 63 characters. The buffer starts zeroed, so a window that vanished during
// the enumeration yields an empty name and matches nothing.
std::wstring ClassOf(HWND hwnd) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  return cls;
}

struct Search {
  std::vector<HWND> found;
  const wchar_t* className;
};

// Returning TRUE keeps the enumeration going, so every match is collected and the caller picks.
BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && ClassOf(hwnd) == s->className) s->found.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> TopLevel(const wchar_t* className) {
  Search s{{}, className};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

}  // namespace

Driver::Driver(std::chrono::milliseconds timeout) : timeout_(timeout) {}
Driver::~Driver() = default;

// The API's return value tells whether the window answered and `result` holds the answer itself,
// so an answer of 0 is no failure. Composing the error asks the window for its caption, which can
// take a second full send timeout on a hung window.
LRESULT Driver::Send(HWND window, UINT msg, WPARAM wp, LPARAM lp) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, msg, wp, lp, SMTO_NORMAL, kSendTimeoutMs, &result))
    throw DriverError("window " + Narrow(Text(window)) + " did not answer message " + std::to_string(msg));
  return static_cast<LRESULT>(result);
}

// Does not go through Send, because Send calls this for its error text and the two would recurse
// on a hung window. A window that does not answer therefore reads as empty; longer text is cut at
// 2047 characters.
std::wstring Driver::Text(HWND window) const {
  wchar_t buffer[2048] = {};
  DWORD_PTR n = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, kSendTimeoutMs, &n);
  return buffer;
}

// Disabled windows are skipped because a modal window disables its owner: a dialog behind another
// one is not found until the front one closes. rfind with position 0 can match only at the start,
// so the prefix "Import" accepts "Import 3 items" but not "Re-Import".
HWND Driver::FindDialog(const std::wstring& caption, bool prefix, const wchar_t* className) const {
  for (HWND w : TopLevel(className)) {
    if (!IsWindowEnabled(w)) continue;
    std::wstring text = Text(w);
    if (prefix ? text.rfind(caption, 0) == 0 : text == caption) return w;
  }
  return nullptr;
}

// The condition is tested before the deadline, so it runs at least once even with a zero timeout.
// The deadline is looked at only between tests, so a slow `done` can overrun it.
void Driver::WaitUntil(const std::function<bool()>& done, const std::string& what) {
  auto end = std::chrono::steady_clock::now() + timeout_;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      throw DriverError("timed out after " + std::to_string(timeout_.count()) + " ms waiting for " + what);
    std::this_thread::sleep_for(kPoll);
  }
}

HWND Driver::WaitForDialog(const std::wstring& caption, bool prefix, const wchar_t* className) {
  HWND found = nullptr;
  // The lambda keeps the handle that met the condition; a second lookup after the wait could find
  // another window or none.
  WaitUntil([&] { return (found = FindDialog(caption, prefix, className)) != nullptr; },
            "the dialog \"" + Narrow(caption) + "\"");
  return found;
}

// A hidden window counts as gone, since a dialog may be hidden without being destroyed. The
// caption for the error is read before the wait starts, while the window can still give it.
void Driver::WaitUntilGone(HWND window) {
  WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); },
            "the dialog \"" + Narrow(Text(window)) + "\" to close");
}

// GetDlgItem looks at direct children only, so a control on a nested page must be asked for with
// that page as `dialog`.
HWND Driver::Control(HWND dialog, int id) const {
  HWND c = GetDlgItem(dialog, id);
  if (!c) throw DriverError("the dialog \"" + Narrow(Text(dialog)) + "\" has no control " + std::to_string(id));
  return c;
}

bool Driver::IsEnabled(HWND dialog, int id) const { return IsWindowEnabled(Control(dialog, id)) != 0; }
// Reads the control's own style bit. IsWindowVisible would also demand visible parents, and so
// report false for each control of a hidden dialog.
bool Driver::IsVisible(HWND dialog, int id) const {
  return (GetWindowLongW(Control(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}
// The indeterminate state of a three-state box counts as not checked.
bool Driver::IsChecked(HWND dialog, int id) const {
  return Send(Control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int Driver::ListRowCount(HWND dialog, int id) const {
  return static_cast<int>(Send(Control(dialog, id), LVM_GETITEMCOUNT, 0, 0));
}

// The columns are counted by the header control inside the list view; a list without a header
// reports 0.
int Driver::ListColumnCount(HWND dialog, int id) const {
  HWND header = reinterpret_cast<HWND>(Send(Control(dialog, id), LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring Driver::ListText(HWND dialog, int id, int row, int column) const {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  Send(Control(dialog, id), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

bool Driver::ListChecked(HWND dialog, int id, int row) const {
  // The state image index sits in bits 12 to 15, with 1 for unchecked and 2 for checked: 0x2000 >>
  // 12 is 2, so true. A list without check boxes has index 0 and reads as unchecked.
  auto state = static_cast<UINT>(Send(Control(dialog, id), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
  return (state >> 12) == 2;
}

// Starting from -1 includes row 0 in the search. With several rows selected, the first is
// returned.
int Driver::ListSelected(HWND dialog, int id) const {
  return static_cast<int>(Send(Control(dialog, id), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int Driver::ListFind(HWND dialog, int id, const std::wstring& text, int column) const {
  for (int row = 0, n = ListRowCount(dialog, id); row < n; ++row)
    if (ListText(dialog, id, row, column) == text) return row;
  return -1;
}

std::vector<std::wstring> Driver::ListBoxItems(HWND dialog, int id) const {
  HWND list = Control(dialog, id);
  std::vector<std::wstring> items;
  for (int i = 0, n = static_cast<int>(Send(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
    // LB_GETTEXTLEN leaves out the terminator, so an entry of 5 characters needs room for 6. The
    // reported length may exceed the real one, which is why the entry is stored through c_str(),
    // cut at its first null.
    std::wstring text(static_cast<size_t>(Send(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    Send(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    items.push_back(text.c_str());
  }
  return items;
}

std::vector<std::wstring> Driver::ComboItems(HWND dialog, int id) const {
  HWND combo = Control(dialog, id);
  std::vector<std::wstring> items;
  for (int i = 0, n = static_cast<int>(Send(combo, CB_GETCOUNT, 0, 0)); i < n; ++i) {
    std::wstring text(static_cast<size_t>(Send(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    Send(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    items.push_back(text.c_str());
  }
  return items;
}

int Driver::ComboSelected(HWND dialog, int id) const {
  return static_cast<int>(Send(Control(dialog, id), CB_GETCURSEL, 0, 0));
}

int Driver::ProgressValue(HWND dialog, int id) const {
  return static_cast<int>(Send(Control(dialog, id), PBM_GETPOS, 0, 0));
}

// FALSE asks for the upper limit of the range; TRUE would give the lower one.
int Driver::ProgressMax(HWND dialog, int id) const {
  return static_cast<int>(Send(Control(dialog, id), PBM_GETRANGE, FALSE, 0));
}

// A disabled button is refused at once, not waited for. On return the click is only queued, so a
// caller that needs its effect must wait for it or call Settle.
void Driver::Click(HWND dialog, int id) {
  HWND button = Control(dialog, id);
  if (!IsWindowEnabled(button))
    throw DriverError("the button \"" + Narrow(Text(button)) + "\" of \"" + Narrow(Text(dialog)) + "\" is disabled");
  PostMessageW(button, BM_CLICK, 0, 0);
}

void Driver::CheckRow(HWND dialog, int id, int row, bool checked) {
  LVITEMW item{};
  // Only the state image bits are in the mask, so selection and focus stay as they are. Checked
  // becomes 2 << 12 = 0x2000, the value ListChecked reads back.
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  Send(Control(dialog, id), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The queue carries only the address of the heap object. Moving the unique_ptr into posted_ does
// not change that address, and entries are not removed before the driver ends, so the driver must
// outlive the handling of these messages.
void Driver::PostNotify(HWND control, UINT code, int row) {
  auto data = std::make_unique<NMITEMACTIVATE>();
  data->hdr.hwndFrom = control;
  data->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  data->hdr.code = code;
  data->iItem = row;
  data->iSubItem = 0;
  PostMessageW(GetParent(control), WM_NOTIFY, data->hdr.idFrom, reinterpret_cast<LPARAM>(data.get()));
  posted_.push_back(std::move(data));
}

// Setting the state by message raises no NM_CLICK, so one is posted for handlers that react to
// clicks. The selection is in place on return, the click is still queued. In a multiple-selection
// list, rows selected earlier stay selected.
void Driver::SelectRow(HWND dialog, int id, int row) {
  HWND list = Control(dialog, id);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  PostNotify(list, NM_CLICK, row);
}

// Keeps the order of a real double click: NM_CLICK is queued first, then NM_DBLCLK.
void Driver::DoubleClickRow(HWND dialog, int id, int row) {
  SelectRow(dialog, id, row);
  PostNotify(Control(dialog, id), NM_DBLCLK, row);
}

void Driver::ChooseComboItem(HWND dialog, int id, int index) {
  HWND combo = Control(dialog, id);
  // CB_SETCURSEL changes the selection without notifying the parent, so the notification has to
  // follow separately.
  Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Sent, as the combo box sends it: the handler (which may refill the
  // dialog's lists) has run before the next step acts on them.
  Send(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Driver::TypeComboText(HWND dialog, int id, const std::wstring& text) {
  HWND combo = Control(dialog, id);
  // The text goes in first, so a handler that reads the combo box on CBN_EDITCHANGE sees the new
  // text.
  Send(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Send(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Driver::PressKey(HWND window, UINT virtualKey) {
  PostMessageW(window, WM_KEYDOWN, virtualKey, 1);
  // A key-up carries repeat count 1 with bits 30 and 31 set: the key was down before and is now
  // being released.
  PostMessageW(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

void Driver::CloseBox(HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

namespace {

// The mark Settle posts and the hook that sees it taken off the queue.
const UINT kSettleMark = RegisterWindowMessageW(L"HalyardDriverSettle");
// Written by the hook on the dialog's thread and read by the waiting thread, hence atomic.
std::atomic<unsigned> settleSeen{0};

// PM_REMOVE matters: a thread that merely peeks at the mark leaves it queued, and that must not
// end the wait.
LRESULT CALLBACK SeeSettleMark(int code, WPARAM wp, LPARAM lp) {
  auto* msg = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE && msg->message == kSettleMark) settleSeen = static_cast<unsigned>(msg->wParam);
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

// Posted messages are retrieved in order, so taking the mark means the earlier ones were taken
// too. Each call uses a new number: if call 1 timed out, its late mark 1 cannot satisfy call 2,
// which waits for 2.
void Driver::Settle(HWND dialog) {
  static std::atomic<unsigned> next{0};
  DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  // On the dialog's own thread the wait would block the very loop that has to take the mark, so
  // the call returns at once.
  if (!thread || thread == GetCurrentThreadId() || !kSettleMark) return;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, SeeSettleMark, nullptr, thread);
  if (!hook) return;
  unsigned mark = ++next;
  if (PostMessageW(dialog, kSettleMark, mark, 0)) {
    // The hook must come off on a timeout as well, or it would stay on the dialog's thread. A
    // dialog destroyed meanwhile ends the wait, as its mark can no longer arrive.
    try {
      WaitUntil([&] { return settleSeen.load() == mark || !IsWindow(dialog); },
                "the dialog \"" + Narrow(Text(dialog)) + "\" to take in what was posted to it");
    } catch (...) {
      UnhookWindowsHookEx(hook);
      throw;
    }
  }
  UnhookWindowsHookEx(hook);
}

void Driver::SettleUntilUsable(HWND dialog) {
  // The mark can be taken by a modal loop the dialog's activation runs, so
  // the dialog is looked at again once the mark is through.
  const std::string what =
      "the dialog \"" + Narrow(Text(dialog)) + "\" to be usable (a window it opened is still in front of it)";
  // If activation opens a modal progress window, round 1 settles but finds the dialog disabled,
  // and round 2 waits until it is enabled again. The cap stops a dialog that keeps changing. A
  // dialog that has closed counts as success.
  for (int round = 0; round < 100; ++round) {
    WaitUntil([&] { return !IsWindow(dialog) || IsWindowEnabled(dialog); }, what);
    Settle(dialog);
    if (!IsWindow(dialog) || IsWindowEnabled(dialog)) return;
  }
  throw DriverError("timed out waiting for " + what);
}

namespace {

// Statics without text, such as the icon, add nothing; several texts are joined by line breaks.
BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
  if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0) {
    wchar_t text[2048] = {};
    GetWindowTextW(child, text, 2048);
    auto* out = reinterpret_cast<std::wstring*>(param);
    if (text[0]) {
      if (!out->empty()) *out += L"\n";
      *out += text;
    }
  }
  return TRUE;
}

}  // namespace

// The class is that of standard dialog boxes in general, so any visible one counts here, with its
// static texts as the message.
std::vector<MessageBox> Driver::MessageBoxes() const {
  std::vector<MessageBox> boxes;
  for (HWND w : TopLevel(kMessageBoxClass)) {
    MessageBox box{w, Text(w), {}};
    EnumChildWindows(w, CollectStatic, reinterpret_cast<LPARAM>(&box.text));
    boxes.push_back(std::move(box));
  }
  return boxes;
}

MessageBox Driver::WaitForMessageBox() {
  MessageBox found;
  WaitUntil(
      [&] {
        auto boxes = MessageBoxes();
        if (boxes.empty()) return false;
        found = boxes.front();
        return true;
      },
      "a message box");
  return found;
}

void Driver::Answer(const MessageBox& box, int id) {
  HWND button = GetDlgItem(box.hwnd, id);
  if (!button)
    throw DriverError("the message box \"" + Narrow(box.text) + "\" has no button " + std::to_string(id));
  PostMessageW(button, BM_CLICK, 0, 0);
  // Waiting here keeps the next WaitForMessageBox from finding the box just answered.
  WaitUntilGone(box.hwnd);
}

// Works in passes because closing one window can bring up another, such as a question about
// saving. Cancel is tried before No and No before OK, so a Yes/No box gets No. Running out of time
// ends the loop without an error.
void Driver::CloseEverything(const std::function<bool()>& stop) {
  auto end = std::chrono::steady_clock::now() + timeout_;
  while (!stop() && std::chrono::steady_clock::now() < end) {
    for (const MessageBox& box : MessageBoxes()) {
      for (int id : {IDCANCEL, IDNO, IDOK}) {
        if (HWND b = GetDlgItem(box.hwnd, id)) {
          PostMessageW(b, BM_CLICK, 0, 0);
          break;
        }
      }
    }
    auto dialogs = TopLevel(kHalyardDialog);
    // The innermost first: it is the one enabled.
    for (HWND d : dialogs)
      if (IsWindowEnabled(d)) CloseBox(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::string RunDriven(Driver& driver, const std::function<void(Driver&)>& script, const std::function<void()>& call) {
  std::atomic<bool> returned{false};
  std::string failure;
  std::thread user([&] {
    try {
      script(driver);
    } catch (const std::exception& e) {
      failure = e.what();
      driver.CloseEverything([&] { return returned.load(); });
    }
  });
  call();
  // Set before the join: a failed script's thread may be in CloseEverything, which ends early only
  // when it sees this. `failure` needs no lock, being read only after the join.
  returned = true;
  user.join();
  return failure;
}

}  // namespace uidriver
