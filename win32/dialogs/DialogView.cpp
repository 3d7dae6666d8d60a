#include "win32/dialogs/DialogView.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "win32/com/Module.h"
#include "win32/com/WideText.h"
#include "win32/platform/WinShell.h"

namespace win32 {

namespace {

struct NamedId {
  const char* name;
  int id;
};
// Derived from DialogIds.h by the build.
constexpr NamedId kControlIds[] = {
#include "ControlNames.inc"
};

constexpr UINT kFlushMessage = WM_APP + 1;
constexpr UINT kActivateMessage = WM_APP + 2;
constexpr UINT_PTR kTimerId = 1;
// The models lay out in twips; at the 96 dots per inch the dialogs are
// designed for, a pixel is 15 twips.
constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultColumnTwips = 1440;
// The face that the dialog templates name; it resolves to the model's
// default face, so only another face needs a font of its own.
constexpr const char* kDefaultFace = "MS Sans Serif";

std::wstring WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

void SetTextIfChanged(HWND hwnd, const std::string& text) {
  std::wstring wide = ToWide(text);
  if (WindowText(hwnd) != wide) SetWindowTextW(hwnd, wide.c_str());
}

COLORREF ColorOf(int32_t oleColor) {
  auto value = static_cast<uint32_t>(oleColor);
  if (value & 0x80000000u) return GetSysColor(static_cast<int>(value & 0xFFu));
  return static_cast<COLORREF>(value & 0xFFFFFFu);
}

}  // namespace

std::string ControlNameOfId(int id) {
  for (const NamedId& n : kControlIds)
    if (n.id == id) return n.name;
  return {};
}

int ControlIdOfName(const std::string& name) {
  for (const NamedId& n : kControlIds)
    if (name == n.name) return n.id;
  return 0;
}

DialogView::DialogView(ui::Dialog& model, WinShell& shell) : model_(model), shell_(shell) {}

DialogView::~DialogView() {
  if (hwnd_) {
    KillTimer(hwnd_, kTimerId);
    SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    DestroyWindow(hwnd_);
  }
  if (font_) DeleteObject(font_);
}

template <class F>
void DialogView::Guard(const std::string& where, F&& f) {
  try {
    f();
  } catch (const automation::Error& e) {
    shell_.ReportHandlerError(e, where);
  } catch (const std::exception& e) {
    shell_.ReportHandlerError(automation::Error(automation::errors::kUnexpected, e.what()), where);
  }
}

bool DialogView::Create(HWND owner) {
  std::wstring name = ToWide(model_.Name());
  hwnd_ = CreateDialogParamW(ThisModule(), name.c_str(), owner, Proc, reinterpret_cast<LPARAM>(this));
  if (!hwnd_) return false;
  return !model_.IsClosed();
}

void DialogView::Show() {
  Flush();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  UpdateWindow(hwnd_);
  // The form's activation comes after it is on screen, whatever the
  // window manager does with the focus.
  if (!activatePosted_) {
    activatePosted_ = true;
    PostMessageW(hwnd_, kActivateMessage, 0, 0);
  }
}

INT_PTR CALLBACK DialogView::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* view = reinterpret_cast<DialogView*>(lp);
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    view->hwnd_ = hwnd;
    view->Bind();
    view->Guard("Form_Load", [&] { view->model_.Load(); });
    view->SyncAll();
    return FALSE;
  }
  auto* view = reinterpret_cast<DialogView*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!view) return FALSE;
  INT_PTR handled = view->Handle(msg, wp, lp);
  return handled;
}

void DialogView::Bind() {
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ui::Control* control = model_.FindControl(ControlNameOfId(GetDlgCtrlID(child)));
    if (!control) continue;
    Bound b;
    b.control = control;
    b.hwnd = child;
    b.dirty = true;
    b.backColor = ui::color::kWindowBackground;
    bound_.push_back(std::move(b));
  }
  // The models size their columns from the real widths.
  RECT client{};
  GetClientRect(hwnd_, &client);
  model_.SetWidth((client.right - client.left) * kTwipsPerPixel);
  for (Bound& b : bound_) {
    RECT r{};
    // A list's columns share what is inside its border; a column as wide
    // as the outer width would need a scroll bar.
    if (b.control->Kind() == ui::ControlKind::ListView) {
      GetClientRect(b.hwnd, &r);
    } else {
      GetWindowRect(b.hwnd, &r);
    }
    b.control->SetWidth((r.right - r.left) * kTwipsPerPixel);
  }
}

void DialogView::ApplyFont() {
  const ui::Font& f = model_.GetFont();
  if (font_ || (f.name == kDefaultFace && f.charset == 0)) return;
  HDC dc = GetDC(hwnd_);
  int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(hwnd_, dc);
  font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(f.charset),
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                      ToWide(f.name).c_str());
  if (!font_) return;
  for (Bound& b : bound_) SendMessageW(b.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

DialogView::Bound* DialogView::Find(const ui::Control* control) {
  for (Bound& b : bound_)
    if (b.control == control) return &b;
  return nullptr;
}

DialogView::Bound* DialogView::FindWindow(HWND child) {
  for (Bound& b : bound_)
    if (b.hwnd == child) return &b;
  return nullptr;
}

void DialogView::OnModelChanged(const ui::Control* control) {
  if (!hwnd_) return;
  if (!control) {
    SetTextIfChanged(hwnd_, model_.Caption());
    return;
  }
  Bound* b = Find(control);
  if (!b) return;
  switch (control->Kind()) {
    case ui::ControlKind::ListView:
    case ui::ControlKind::ListBox:
    case ui::ControlKind::ComboBox:
      // A list is filled row by row; it is written once the handler that
      // fills it has returned.
      b->dirty = true;
      if (!flushPosted_) {
        flushPosted_ = true;
        PostMessageW(hwnd_, kFlushMessage, 0, 0);
      }
      break;
    default:
      Sync(*b);
      // A long step runs without pumping: what it reports is painted now.
      if (control->Kind() == ui::ControlKind::Label || control->Kind() == ui::ControlKind::ProgressBar)
        UpdateWindow(b->hwnd);
  }
}

void DialogView::Flush() {
  flushPosted_ = false;
  for (Bound& b : bound_)
    if (b.dirty) Sync(b);
}

void DialogView::SyncAll() {
  ApplyFont();
  SetTextIfChanged(hwnd_, model_.Caption());
  for (Bound& b : bound_) Sync(b);
}

void DialogView::Sync(Bound& b) {
  syncing_ = true;
  b.dirty = false;
  ui::Control& c = *b.control;
  HWND w = b.hwnd;
  const bool shown = (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != c.Visible()) ShowWindow(w, c.Visible() ? SW_SHOWNA : SW_HIDE);
  if ((IsWindowEnabled(w) != 0) != c.Enabled()) {
    // A disabled control cannot keep the keyboard.
    if (!c.Enabled() && GetFocus() == w) SendMessageW(hwnd_, WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(w, c.Enabled());
  }
  switch (c.Kind()) {
    case ui::ControlKind::Label:
    case ui::ControlKind::Frame:
    case ui::ControlKind::Button:
    case ui::ControlKind::TextBox:
      SetTextIfChanged(w, c.Caption());
      break;
    case ui::ControlKind::CheckBox: {
      SetTextIfChanged(w, c.Caption());
      WPARAM state = static_cast<ui::CheckBox&>(c).Checked() ? BST_CHECKED : BST_UNCHECKED;
      if (static_cast<WPARAM>(SendMessageW(w, BM_GETCHECK, 0, 0)) != state) SendMessageW(w, BM_SETCHECK, state, 0);
      break;
    }
    case ui::ControlKind::ComboBox:
      SyncComboBox(b);
      break;
    case ui::ControlKind::ListBox:
      SyncListBox(b);
      break;
    case ui::ControlKind::ListView:
      SyncListView(b);
      break;
    case ui::ControlKind::ProgressBar: {
      auto& bar = static_cast<ui::ProgressBar&>(c);
      if (bar.Min() != b.progressMin || bar.Max() != b.progressMax) {
        b.progressMin = bar.Min();
        b.progressMax = bar.Max();
        SendMessageW(w, PBM_SETRANGE32, static_cast<WPARAM>(std::lround(bar.Min())),
                     static_cast<LPARAM>(std::lround(bar.Max())));
        b.progressValue = -1;
      }
      if (bar.Value() != b.progressValue) {
        b.progressValue = bar.Value();
        SendMessageW(w, PBM_SETPOS, static_cast<WPARAM>(std::lround(bar.Value())), 0);
      }
      break;
    }
    case ui::ControlKind::Image:
    case ui::ControlKind::Timer:
      break;
  }
  syncing_ = false;
}

void DialogView::SyncComboBox(Bound& b) {
  auto& combo = static_cast<ui::ComboBox&>(*b.control);
  HWND w = b.hwnd;
  if (b.items != combo.Items()) {
    SendMessageW(w, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : combo.Items())
      SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
    b.items = combo.Items();
  }
  if (SendMessageW(w, CB_GETCURSEL, 0, 0) != combo.ListIndex()) SendMessageW(w, CB_SETCURSEL, combo.ListIndex(), 0);
  if (combo.editable) SetTextIfChanged(w, combo.Text());
}

void DialogView::SyncListBox(Bound& b) {
  auto& list = static_cast<ui::ListBox&>(*b.control);
  HWND w = b.hwnd;
  if (b.items != list.Items()) {
    // Lines are appended far more often than anything else.
    bool appended = b.items.size() <= list.Items().size() &&
                    std::equal(b.items.begin(), b.items.end(), list.Items().begin());
    if (!appended) {
      SendMessageW(w, LB_RESETCONTENT, 0, 0);
      b.items.clear();
    }
    for (size_t i = b.items.size(); i < list.Items().size(); ++i)
      SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(list.Items()[i]).c_str()));
    b.items = list.Items();
  }
  if (SendMessageW(w, LB_GETCURSEL, 0, 0) != list.ListIndex()) SendMessageW(w, LB_SETCURSEL, list.ListIndex(), 0);
}

void DialogView::SyncListView(Bound& b) {
  auto& list = static_cast<ui::ListView&>(*b.control);
  HWND w = b.hwnd;
  DWORD ex = LVS_EX_FULLROWSELECT | (list.checkboxes ? LVS_EX_CHECKBOXES : 0);
  if (static_cast<DWORD>(SendMessageW(w, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)) != ex) {
    SendMessageW(w, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex);
    for (Row& r : b.rows) r.checked = false;
  }
  b.checkboxes = list.checkboxes;

  if (list.BackColor() != b.backColor) {
    b.backColor = list.BackColor();
    SendMessageW(w, LVM_SETBKCOLOR, 0, ColorOf(b.backColor));
    SendMessageW(w, LVM_SETTEXTBKCOLOR, 0, ColorOf(b.backColor));
    InvalidateRect(w, nullptr, TRUE);
  }

  // Columns.
  const size_t columnCount = std::max<size_t>(1, list.columns.size());
  for (size_t i = 0; i < list.columns.size(); ++i) {
    std::wstring caption = ToWide(list.columns[i].caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = caption.data();
    // A column added without a width gets the platform's default.
    col.cx = (list.columns[i].width > 0 ? list.columns[i].width : kDefaultColumnTwips) / kTwipsPerPixel;
    col.iSubItem = static_cast<int>(i);
    if (i >= b.columns.size()) {
      SendMessageW(w, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
      b.columns.push_back({list.columns[i].caption, col.cx});
    } else if (b.columns[i].caption != list.columns[i].caption || b.columns[i].width != col.cx) {
      SendMessageW(w, LVM_SETCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
      b.columns[i] = {list.columns[i].caption, col.cx};
    }
  }
  while (b.columns.size() > list.columns.size()) {
    SendMessageW(w, LVM_DELETECOLUMN, b.columns.size() - 1, 0);
    b.columns.pop_back();
  }
  if (b.columns.empty() && list.RowCount() > 0) {
    // Rows need a column to show in.
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH;
    RECT r{};
    GetClientRect(w, &r);
    col.cx = r.right - r.left;
    SendMessageW(w, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    b.columns.push_back({"", col.cx});
  }

  // Rows, in place: only what differs is written, so nothing flickers.
  const bool many = list.RowCount() - static_cast<int>(b.rows.size()) > 20;
  if (many) SendMessageW(w, WM_SETREDRAW, FALSE, 0);
  for (int32_t i = 0; i < list.RowCount(); ++i) {
    const ui::ListView::Row& row = list.RowAt(i);
    if (static_cast<size_t>(i) >= b.rows.size()) {
      std::wstring text = ToWide(row.text);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = text.data();
      SendMessageW(w, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      Row shadow;
      shadow.texts.assign(columnCount, std::string());
      shadow.texts[0] = row.text;
      b.rows.push_back(std::move(shadow));
    }
    Row& shadow = b.rows[static_cast<size_t>(i)];
    if (shadow.texts.size() < columnCount) shadow.texts.resize(columnCount);
    for (size_t col = 0; col < columnCount; ++col) {
      const std::string_view want = col == 0 ? row.text
                                    : col - 1 < row.subItems.size() ? std::string_view(row.subItems[col - 1].text)
                                                                    : std::string_view();
      if (shadow.texts[col] == want) continue;
      std::wstring text = ToWide(want);
      LVITEMW item{};
      item.iSubItem = static_cast<int>(col);
      item.pszText = text.data();
      SendMessageW(w, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      shadow.texts[col] = want;
    }
    if (list.checkboxes) {
      UINT state = (SendMessageW(w, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >> 12) == 2;
      if ((state != 0) != row.checked) {
        LVITEMW item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(row.checked ? 2 : 1);
        SendMessageW(w, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      }
      shadow.checked = row.checked;
    }
  }
  while (b.rows.size() > static_cast<size_t>(list.RowCount())) {
    SendMessageW(w, LVM_DELETEITEM, b.rows.size() - 1, 0);
    b.rows.pop_back();
  }
  if (many) {
    SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(w, nullptr, TRUE);
  }

  // Selection.
  int windowSelected = static_cast<int>(SendMessageW(w, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (windowSelected != list.Selected()) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    if (windowSelected >= 0)
      SendMessageW(w, LVM_SETITEMSTATE, static_cast<WPARAM>(windowSelected), reinterpret_cast<LPARAM>(&item));
    if (list.Selected() >= 0) {
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(w, LVM_SETITEMSTATE, static_cast<WPARAM>(list.Selected()), reinterpret_cast<LPARAM>(&item));
      SendMessageW(w, LVM_ENSUREVISIBLE, static_cast<WPARAM>(list.Selected()), FALSE);
    }
  }
  b.selected = list.Selected();
}

INT_PTR DialogView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      break;
    case WM_NOTIFY:
      OnNotify(reinterpret_cast<NMHDR*>(lp));
      break;
    case WM_CLOSE:
      Guard("Form_Unload", [&] { model_.CloseBox(); });
      break;
    case WM_TIMER:
      if (wp == kTimerId) FireDueTimers();
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !activatePosted_ && IsWindowEnabled(hwnd_)) {
        activatePosted_ = true;
        PostMessageW(hwnd_, kActivateMessage, 0, 0);
      }
      return FALSE;
    case kActivateMessage:
      activatePosted_ = false;
      Flush();
      Guard("Form_Activate", [&] { model_.Activate(); });
      break;
    case kFlushMessage:
      Flush();
      break;
    case WM_HELP:
      shell_.ShowHelpOf(hwnd_);
      break;
    case WM_SETCURSOR:
      if (shell_.CurrentPointer() == ui::Pointer::Hourglass) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
  if (!model_.IsClosed()) ScheduleTimers();
  return TRUE;
}

void DialogView::OnCommand(int id, int code, HWND child) {
  if (syncing_) return;
  if (!child) {
    // Enter and Escape, as the dialog manager reports them.
    if (id == IDOK) Guard("Form_KeyDown", [&] { model_.PressEnter(); });
    if (id == IDCANCEL) Guard("Form_KeyDown", [&] { model_.PressEscape(); });
    return;
  }
  Bound* b = FindWindow(child);
  if (!b) {
    if (id == IDCANCEL) Guard("Form_KeyDown", [&] { model_.PressEscape(); });
    return;
  }
  ui::Control& c = *b->control;
  const std::string& name = c.Name();
  switch (c.Kind()) {
    case ui::ControlKind::Button:
      if (code == BN_CLICKED) Guard(name + "_Click", [&] { static_cast<ui::Button&>(c).Click(); });
      break;
    case ui::ControlKind::CheckBox:
      if (code == BN_CLICKED) {
        bool checked = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
        Guard(name + "_Click", [&] { static_cast<ui::CheckBox&>(c).SetChecked(checked); });
      }
      break;
    case ui::ControlKind::ComboBox: {
      auto& combo = static_cast<ui::ComboBox&>(c);
      if (code == CBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
        if (index >= 0 && index < combo.ListCount()) Guard(name + "_Click", [&] { combo.SetListIndex(index); });
      } else if (code == CBN_EDITCHANGE) {
        std::string text = FromWide(WindowText(child));
        Guard(name + "_Change", [&] { combo.SetText(text); });
      }
      break;
    }
    case ui::ControlKind::ListBox:
      if (code == LBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageW(child, LB_GETCURSEL, 0, 0));
        auto& list = static_cast<ui::ListBox&>(c);
        if (index >= -1 && index < list.ListCount()) Guard(name + "_Click", [&] { list.SetListIndex(index); });
      }
      break;
    default:
      break;
  }
}

void DialogView::OnNotify(NMHDR* header) {
  if (syncing_ || !header) return;
  Bound* b = FindWindow(header->hwndFrom);
  if (!b || b->control->Kind() != ui::ControlKind::ListView) return;
  auto& list = static_cast<ui::ListView&>(*b->control);
  const std::string& name = list.Name();
  // Rows the window holds but the model has not written yet are not the
  // user's to act on.
  Flush();
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if (change->iItem < 0 || change->iItem >= list.RowCount()) break;
      if ((change->uChanged & LVIF_STATE) == 0) break;
      const UINT oldImage = (change->uOldState & LVIS_STATEIMAGEMASK) >> 12;
      const UINT newImage = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
      if (list.checkboxes && newImage != 0 && oldImage != newImage) {
        bool checked = newImage == 2;
        if (static_cast<size_t>(change->iItem) < b->rows.size()) b->rows[static_cast<size_t>(change->iItem)].checked = checked;
        if (list.Checked(change->iItem) != checked)
          Guard(name + "_ItemCheck", [&] { list.UserCheck(change->iItem, checked); });
      }
      const bool wasSelected = (change->uOldState & LVIS_SELECTED) != 0;
      const bool isSelected = (change->uNewState & LVIS_SELECTED) != 0;
      if (isSelected && !wasSelected && list.Selected() != change->iItem) {
        b->selected = change->iItem;
        Guard(name, [&] { list.Select(change->iItem); });
      } else if (wasSelected && !isSelected && list.Selected() == change->iItem) {
        b->selected = -1;
        Guard(name, [&] { list.Select(-1); });
      }
      break;
    }
    case NM_CLICK: {
      auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
      int row = click->iItem < list.RowCount() ? click->iItem : -1;
      Guard(name + "_Click", [&] { list.UserClick(row); });
      break;
    }
    case NM_DBLCLK: {
      auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
      if (click->iItem >= 0 && click->iItem < list.RowCount())
        Guard(name + "_DblClick", [&] { list.UserDoubleClick(click->iItem); });
      break;
    }
    default:
      break;
  }
}

void DialogView::ScheduleTimers() {
  const int64_t now = shell_.Now();
  int64_t next = -1;
  for (ui::Control* c : model_.Controls()) {
    if (c->Kind() != ui::ControlKind::Timer) continue;
    auto* t = static_cast<ui::Timer*>(c);
    if (!t->Enabled() || t->Interval() <= 0 || !t->onTimer) continue;
    if (std::find(firing_.begin(), firing_.end(), t) != firing_.end()) continue;
    if (next < 0 || t->DueAt() < next) next = t->DueAt();
  }
  if (next < 0) {
    KillTimer(hwnd_, kTimerId);
    return;
  }
  const int64_t delay = std::max<int64_t>(USER_TIMER_MINIMUM, next - now);
  SetTimer(hwnd_, kTimerId, static_cast<UINT>(std::min<int64_t>(delay, 0x7FFFFFFF)), nullptr);
}

void DialogView::FireDueTimers() {
  KillTimer(hwnd_, kTimerId);
  for (;;) {
    if (model_.IsClosed()) return;
    const int64_t now = shell_.Now();
    ui::Timer* due = nullptr;
    for (ui::Control* c : model_.Controls()) {
      if (c->Kind() != ui::ControlKind::Timer) continue;
      auto* t = static_cast<ui::Timer*>(c);
      if (!t->Enabled() || t->Interval() <= 0 || !t->onTimer || t->DueAt() > now) continue;
      if (std::find(firing_.begin(), firing_.end(), t) != firing_.end()) continue;
      if (!due || t->DueAt() < due->DueAt()) due = t;
    }
    if (!due) break;
    due->Rearm(now);
    firing_.push_back(due);
    Guard(due->Name() + "_Timer", [&] { due->onTimer(); });
    firing_.erase(std::find(firing_.begin(), firing_.end(), due));
  }
  Flush();
  if (!model_.IsClosed()) ScheduleTimers();
}

}  // namespace win32
