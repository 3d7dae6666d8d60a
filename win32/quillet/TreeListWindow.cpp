/*
 * Combines a header, a tree-view and a horizontal scroll bar in one container window and paints
 * the extra columns over the tree's rows. The header holds the column widths, which are read back
 * whenever layout, painting or hit testing needs them. Row data sits in model_ under the tree's
 * own item handles, so rows are added and removed in both. Layout runs from Metrics through
 * scroll_ to ApplyScroll. The tree is subclassed: its input is reported to events_ before it is
 * acted on. Create comes first; Destroy returns everything to the state before it.
 */
#include "win32/quillet/TreeListWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "treelist/resources/Strings.h"
#include "win32/com/Module.h"
#include "win32/com/WideText.h"
#include "win32/quillet/QuilletResources.h"

namespace win32 {

namespace {

constexpr wchar_t kContainerClass[] = L"QuilletTreeList";
constexpr COLORREF kTransparent = RGB(0, 153, 153);
constexpr UINT_PTR kTreeSubclass = 1;

// The built-in images: one bitmap per list, drawn when the module is built.
HIMAGELIST LoadList(int bitmap, int width, int height, int count) {
  // The caller owns the list. If the bitmap cannot be loaded the list is returned empty rather
  // than null, so drawing from it shows nothing. The list keeps its own copy of the pixels, which
  // is why the bitmap can be deleted at once; pixels of colour kTransparent become the mask.
  HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, count, 0);
  if (!list) return nullptr;
  HBITMAP image = static_cast<HBITMAP>(
      LoadImageW(ThisModule(), MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (image) {
    ImageList_AddMasked(list, image, kTransparent);
    DeleteObject(image);
  }
  return list;
}

// Shift is 1, Ctrl 2 and Alt 4, so Shift with Ctrl gives 3. GetKeyState sets the high bit for a
// key that is down, which makes the short negative.
short ShiftState() {
  short shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

// The bits differ from the MK_ flags: the middle button is 16 in the message but 4 in the event,
// so the word cannot be passed on as it is.
short ButtonState(WPARAM keys) {
  short button = 0;
  if (keys & MK_LBUTTON) button |= 1;
  if (keys & MK_RBUTTON) button |= 2;
  if (keys & MK_MBUTTON) button |= 4;
  return button;
}

// The stock event numbers.
constexpr DISPID kClick = -600, kDblClick = -601, kKeyDown = -602, kKeyUp = -604, kMouseDown = -605,
                 kMouseMove = -606, kMouseUp = -607;

HMENU MakeMenu(const std::vector<quillet::MenuEntry>& entries) {
  HMENU menu = CreatePopupMenu();
  for (const auto& e : entries) {
    switch (e.kind) {
      case quillet::MenuEntry::Kind::Separator: AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); break;
      case quillet::MenuEntry::Kind::Command:
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(e.command), ToWide(e.text).c_str());
        break;
      case quillet::MenuEntry::Kind::Submenu: {
        // Once appended, a submenu belongs to its parent menu. Destroying the top menu therefore
        // frees the whole tree, and callers destroy just that one.
        HMENU sub = MakeMenu(e.entries);
        AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), ToWide(e.text).c_str());
        break;
      }
    }
  }
  return menu;
}

}  // namespace

TreeListWindow::~TreeListWindow() { Destroy(); }

bool TreeListWindow::Create(HWND parent, const RECT& rect) {
  // A second call succeeds without looking at parent or rect; use Resize to move an existing
  // window.
  if (container_) return true;
  // The static initialiser registers the window class once, however many controls are created.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TreeListWindow::ContainerProc;
    wc.hInstance = ThisModule();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kContainerClass;
    return RegisterClassW(&wc);
  }();
  (void)atom;
  parent_ = parent;
  // The this pointer travels as the creation parameter and ContainerProc stores it. Until this
  // call returns container_ is null, so messages sent during creation get default handling.
  container_ = CreateWindowExW(WS_EX_CLIENTEDGE, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN,
                               rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kContainerId)), ThisModule(), this);
  if (!container_) return false;
  RECT client;
  GetClientRect(container_, &client);

  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  headerFont_ = CreateFontIndirectW(&font);
  header_ = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HORZ, 0, 0, client.right,
                            20, container_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), ThisModule(),
                            nullptr);
  SendMessageW(header_, WM_SETFONT, reinterpret_cast<WPARAM>(headerFont_), FALSE);
  HDC dc = GetDC(header_);
  HGDIOBJ old = SelectObject(dc, headerFont_);
  SIZE a{};
  GetTextExtentPoint32W(dc, L"A", 1, &a);
  SelectObject(dc, old);
  ReleaseDC(header_, dc);
  // The header is as high as a line of its font plus 4 pixels: a text height of 13 gives 17. The
  // 20 it was created with lasts until FitChildren places the children.
  headerHeight_ = a.cy + 4;

  // TVS_NOHSCROLL keeps the tree from scrolling sideways itself. The separate bar does that for
  // header, tree and columns together, by moving the origin the tree is painted from.
  tree_ = CreateWindowExW(0, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS | TVS_NOHSCROLL,
                          0, headerHeight_, client.right, std::max<LONG>(client.bottom - headerHeight_, 0),
                          container_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeId)), ThisModule(), nullptr);
  scrollBar_ = CreateWindowExW(0, WC_SCROLLBARW, L"", WS_CHILD | SBS_HORZ | WS_DISABLED, 0, client.bottom, client.right,
                               GetSystemMetrics(SM_CYHSCROLL), container_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScrollBarId)), ThisModule(), nullptr);
  // Destroy also clears the handles that did succeed, so a failed Create can be tried again.
  if (!header_ || !tree_ || !scrollBar_) {
    Destroy();
    return false;
  }
  SetWindowSubclass(tree_, &TreeListWindow::TreeProc, kTreeSubclass, reinterpret_cast<DWORD_PTR>(this));
  LoadImages();
  SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(items_));
  if (HWND tips = reinterpret_cast<HWND>(SendMessageW(tree_, TVM_GETTOOLTIPS, 0, 0)))
    SendMessageW(tips, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 1);
  // The layout methods return early until this is set, because a WM_SIZE could reach the container
  // while some children do not exist yet.
  childrenReady_ = true;
  scroll_.headerWidth = client.right;
  FitChildren();
  return true;
}

// PaintRow centres badges and marks with the literal sizes 48 by 12 and 20 wide; a change of image
// size must be made there too.
void TreeListWindow::LoadImages() {
  items_ = LoadList(kItemImagesBitmap, 16, 16, 5);
  badges_ = LoadList(kBadgeImagesBitmap, 48, 12, 2);
  marks_ = LoadList(kMarkImagesBitmap, 20, 10, 4);
}

void TreeListWindow::Destroy() {
  // The order matters. Layout is switched off first, then the subclass and the stored pointer are
  // taken away, so messages sent while the windows die no longer reach this object. The children
  // go with the container.
  childrenReady_ = false;
  if (tree_) RemoveWindowSubclass(tree_, &TreeListWindow::TreeProc, kTreeSubclass);
  if (container_) {
    SetWindowLongPtrW(container_, GWLP_USERDATA, 0);
    DestroyWindow(container_);
  }
  container_ = header_ = tree_ = scrollBar_ = nullptr;
  model_.Clear();
  // The image lists and the font are freed after the windows that used them, since neither the
  // tree-view nor the header frees what it was given.
  for (HIMAGELIST* list : {&items_, &badges_, &marks_}) {
    if (*list) ImageList_Destroy(*list);
    *list = nullptr;
  }
  if (headerFont_) DeleteObject(headerFont_);
  headerFont_ = nullptr;
  columnCount_ = totalWidth_ = 0;
  scroll_ = {};
  // Forgetting the last placement makes the next ApplyScroll position every child, as after a
  // first Create.
  placed_ = false;
}

void TreeListWindow::Resize(const RECT& rect) {
  if (!container_) return;
  // The children are not moved here: the container gets WM_SIZE or WM_MOVE from this call and
  // answers with FitChildren.
  MoveWindow(container_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// ---------------------------------------------------------------- columns and layout

quillet::ColumnModel TreeListWindow::Columns() const {
  // Asking the header each time picks up widths the user has dragged. Without a header the model
  // has no columns.
  std::vector<int32_t> widths;
  int count = header_ ? static_cast<int>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    SendMessageW(header_, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    widths.push_back(item.cxy);
  }
  return quillet::ColumnModel(std::move(widths));
}

// Needs the tree and the container to exist; the layout methods check childrenReady_ first. The
// tree shows and hides its vertical bar by itself, so the style bit is read afresh, and the values
// hold until the next move of a window.
quillet::LayoutMetrics TreeListWindow::Metrics() const {
  quillet::LayoutMetrics m;
  m.totalWidth = totalWidth_;
  RECT r;
  GetClientRect(tree_, &r);
  m.treeClientWidth = r.right;
  m.treeHasVerticalBar = (GetWindowLongW(tree_, GWL_STYLE) & WS_VSCROLL) != 0;
  m.verticalBarWidth = GetSystemMetrics(SM_CXVSCROLL);
  GetWindowRect(container_, &r);
  m.containerWidth = r.right - r.left;
  GetClientRect(container_, &r);
  m.containerClientWidth = r.right;
  return m;
}

// Brings the windows in line with scroll_. With fitTree false the tree window stays where it is
// and the rest is updated.
void TreeListWindow::ApplyScroll(bool fitTree) {
  RECT client;
  GetClientRect(container_, &client);
  const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
  // In a client area 300 high with a header of 17 and a shown bar of 17, the tree gets 266; with
  // the bar hidden it gets 283. A container too small for them gives 0 rather than a negative
  // height.
  const int treeHeight = std::max<int>(client.bottom - headerHeight_ - (scroll_.shown ? barHeight : 0), 0);
  // A row is laid out after every insertion: windows are only moved, and
  // the bar only set, when something changed.
  Placement next{{scroll_.headerLeft, 0, scroll_.headerWidth, headerHeight_},
                 {0, headerHeight_, client.right, treeHeight},
                 {0, headerHeight_ + treeHeight, scroll_.barWidth, barHeight},
                 scroll_.shown,
                 scroll_.rangeMax,
                 scroll_.offset};
  // In these rectangles right and bottom hold width and height, not edges, so they go to
  // MoveWindow unchanged. EqualRect compares them just as well.
  auto move = [](HWND w, const RECT& r) { MoveWindow(w, r.left, r.top, r.right, r.bottom, TRUE); };
  auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
  if (!placed_ || !same(next.header, placement_.header)) move(header_, next.header);
  if (fitTree && (!placed_ || !same(next.tree, placement_.tree))) move(tree_, next.tree);
  // The page size stays 0, which lets the thumb travel all the way to rangeMax.
  if (!placed_ || next.rangeMax != placement_.rangeMax || next.offset != placement_.offset) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMax = scroll_.rangeMax;
    info.nPos = scroll_.offset;
    SetScrollInfo(scrollBar_, SB_CTL, &info, TRUE);
  }
  // A hidden bar is not moved, so its window may be out of date. Coming from hidden to shown
  // therefore forces a move even when the rectangle is the same as the remembered one.
  if (scroll_.shown && (!placed_ || !placement_.shown || !same(next.bar, placement_.bar))) move(scrollBar_, next.bar);
  if (!placed_ || next.shown != placement_.shown) {
    EnableWindow(scrollBar_, scroll_.shown);
    ShowWindow(scrollBar_, scroll_.shown ? SW_SHOWNA : SW_HIDE);
  }
  // The tree was not moved, so its old rectangle is remembered. Storing the new one would make a
  // later call with fitTree believe the move had been done.
  if (!fitTree) next.tree = placement_.tree;
  placement_ = next;
  placed_ = true;
  // The request to repaint is used up here, so one change of offset causes one repaint.
  if (scroll_.repaintTree) InvalidateRect(tree_, nullptr, TRUE);
  scroll_.repaintTree = false;
}

void TreeListWindow::FullLayout() {
  if (!childrenReady_) return;
  scroll_.FullLayout(Metrics());
  ApplyScroll(true);
}

// Fitting changes the tree's height, and that can make its vertical bar appear or vanish, so the
// correction has to follow with fresh measurements.
void TreeListWindow::FitChildren() {
  if (!childrenReady_) return;
  scroll_.Fit(Metrics());
  ApplyScroll(true);
  VerticalBarCorrection();
}

// Run after actions that can change whether the vertical bar shows: fitting, inserting a column, a
// left click and a key press.
void TreeListWindow::VerticalBarCorrection() {
  if (!childrenReady_) return;
  // The tree is fitted first, so that its vertical bar shows as it will.
  ApplyScroll(true);
  scroll_.VerticalBarCorrection(Metrics());
  ApplyScroll(true);
}

// The position is read from the bar because WM_HSCROLL carries just 16 bits of it. Both thumb
// codes take nTrackPos; the others start from nPos. The tree window itself stays put, so it needs
// a repaint when the offset changes, and ApplyScroll is told not to fit it.
void TreeListWindow::OnHScroll(int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS | SIF_POS;
  GetScrollInfo(scrollBar_, SB_CTL, &info);
  int reported = code == SB_THUMBTRACK ? info.nTrackPos : info.nPos;
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) reported = info.nTrackPos;
  if (scroll_.Scroll(static_cast<quillet::ScrollCode>(code), reported, Metrics()) != 0) scroll_.repaintTree = true;
  ApplyScroll(false);
}

void TreeListWindow::InsertColumn(int index, const std::wstring& title, int width) {
  if (!header_) return;
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = const_cast<wchar_t*>(title.c_str());
  item.cchTextMax = static_cast<int>(title.size());
  // The first column ever inserted is drawn by the container.
  item.fmt = HDF_CENTER | (columnCount_ == 0 ? HDF_OWNERDRAW : HDF_STRING);
  // A width of -1 leaves HDI_WIDTH out of the mask, so the header gets no width from here.
  if (width != -1) {
    item.mask |= HDI_WIDTH;
    item.cxy = width;
  }
  // A negative index inserts at the front. If the header refuses the column, nothing has been
  // counted and the layout is left alone.
  if (SendMessageW(header_, HDM_INSERTITEMW, std::max(index, 0), reinterpret_cast<LPARAM>(&item)) < 0) return;
  ++columnCount_;
  totalWidth_ = Columns().TotalWidth();
  FullLayout();
  VerticalBarCorrection();
}

// ---------------------------------------------------------------- rows

HTREEITEM TreeListWindow::InsertCompareItem(HTREEITEM parent, int image, const std::string& name) {
  if (!tree_) return nullptr;
  auto parentHandle = static_cast<quillet::TreeModel::Handle>(reinterpret_cast<UINT_PTR>(parent));
  // A parent that the model does not know is refused before the tree sees it. A null parent means
  // the root, which the model knows as handle 0.
  if (parent && !model_.Contains(parentHandle)) return nullptr;
  std::wstring label = ToWide(name);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  // After the kept last child: the tree-view would walk the siblings to
  // find it for TVI_LAST.
  quillet::TreeModel::Handle last = model_.LastChild(parentHandle);
  // Without a last child the parent has no children yet, so TVI_FIRST is the same place as the
  // end.
  insert.hInsertAfter = last ? reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(last)) : TVI_FIRST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = label.data();
  insert.item.iImage = insert.item.iSelectedImage = image;
  auto row = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  // The model is filled after the tree has made the row, because the new item's handle is the key.
  // A refused insertion leaves both unchanged.
  if (!row) return nullptr;
  model_.Insert(static_cast<quillet::TreeModel::Handle>(reinterpret_cast<UINT_PTR>(row)), parentHandle, name,
                GetSysColor(COLOR_WINDOWTEXT));
  FullLayout();
  return row;
}

bool TreeListWindow::DeleteItem(HTREEITEM row) {
  auto handle = static_cast<quillet::TreeModel::Handle>(reinterpret_cast<UINT_PTR>(row));
  if (!tree_ || !model_.Contains(handle)) return false;
  // The model lets go first, so that a message sent during the tree's deletion finds no data for
  // the row; PaintRow then draws nothing for it.
  model_.Remove(handle);
  return SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(row)) != 0;
}

bool TreeListWindow::DeleteAllItems() {
  if (!tree_) return false;
  SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  HCURSOR before = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  if (HTREEITEM first = TreeView_GetRoot(tree_)) TreeView_SelectItem(tree_, first);
  model_.Clear();
  bool done = SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) != 0;
  SetCursor(before);
  // While locked, redrawing stays off after the rows are gone; SetLock(false) turns it on again
  // and repaints.
  if (!lock_) {
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree_, nullptr, TRUE);
  }
  return done;
}

// The lock is a flag, not a count: one unlock ends it after several locks. It is remembered
// without a tree too, and the custom drawing tests it as well.
void TreeListWindow::SetLock(bool lock) {
  lock_ = lock;
  if (!tree_) return;
  SendMessageW(tree_, WM_SETREDRAW, lock ? FALSE : TRUE, 0);
  if (!lock) InvalidateRect(tree_, nullptr, TRUE);
}

void TreeListWindow::SetItemImageList(HIMAGELIST list) {
  // Null brings back the built-in images. A list from outside remains the caller's to free, as
  // Destroy frees items_ and not the list the tree is using.
  if (tree_) SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list ? list : items_));
}

void TreeListWindow::RepaintTree() {
  if (tree_) InvalidateRect(tree_, nullptr, TRUE);
}

// ---------------------------------------------------------------- painting

LRESULT TreeListWindow::OnCustomDraw(NMTVCUSTOMDRAW* draw) {
  HDC dc = draw->nmcd.hdc;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      if (lock_) return CDRF_DODEFAULT;
      // The tree's own painting and the columns move together with the header.
      SetViewportOrgEx(dc, -scroll_.offset, 0, nullptr);
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: {
      auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
      // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it then fills.
      // FALSE asks for the whole row, TRUE for the label alone; it fails for a row that is not
      // visible, which is then skipped.
      RECT row{};
      *reinterpret_cast<HTREEITEM*>(&row) = item;
      if (SendMessageW(tree_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row))) PaintRow(dc, item, row);
      return CDRF_DODEFAULT;
    }
    case CDDS_POSTPAINT: SetViewportOrgEx(dc, 0, 0, nullptr); return CDRF_DODEFAULT;
  }
  return CDRF_DODEFAULT;
}

void TreeListWindow::PaintRow(HDC dc, HTREEITEM item, const RECT& row) {
  if (lock_) return;
  auto handle = static_cast<quillet::TreeModel::Handle>(reinterpret_cast<UINT_PTR>(item));
  const quillet::RowData* data = model_.Data(handle);
  if (!data) return;
  RECT label{};
  *reinterpret_cast<HTREEITEM*>(&label) = item;
  SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));

  // The saved state covers pen, brush, font, colours and position, so the tree's later drawing is
  // not disturbed by what is selected below.
  int saved = SaveDC(dc);
  HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  SelectObject(dc, line);
  MoveToEx(dc, label.left, row.bottom - 1, nullptr);
  LineTo(dc, 2000, row.bottom - 1);

  // The host may answer a painting request by changing the tree; the copy
  // of the row data keeps this row's drawing whole.
  const quillet::RowData rowData = *data;
  // The host is asked for its answers while the plan is made; the drawing below then works from
  // the plan and the copy, whatever happened to the tree meanwhile.
  quillet::RowPlan plan =
      quillet::PlanRow(rowData, handle, Columns(), [&](quillet::GetInfoRequest& r) { return events_.GetInfo(r); });

  HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(tree_, WM_GETFONT, 0, 0));
  if (font) SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int height = row.bottom - row.top;
  for (const quillet::CellPlan& cell : plan.cells) {
    // Columns 1 and 3 are the two sides and column 2 holds the mark between them. Column 0 is
    // skipped because the tree-view has drawn it.
    if (cell.column == 1 || cell.column == 3) {
      RECT inner{cell.left + 4, row.top, cell.right - 3, row.bottom};
      if (cell.ellipse) {
        SelectObject(dc, red);
        // The null brush keeps the ellipse an outline, so what lies inside it stays visible. It
        // reaches 3 pixels past the row above and below: a row 16 high gets an ellipse 22 high.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, inner.left, row.top - 3, inner.right, row.bottom + 3);
      }
      // A negative index means no badge. In a cell from 100 to 200 the badge starts at 100 + (100
      // - 48) / 2 = 126, and in a row 16 high it sits 2 pixels down.
      if (cell.badge >= 0)
        ImageList_Draw(badges_, cell.badge, dc, cell.left + (cell.right - cell.left - 48) / 2,
                       row.top + (height - 12) / 2, ILD_TRANSPARENT);
      if (cell.text) {
        std::wstring text = ToWide(*cell.text);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
    } else if (cell.column == 2 && cell.mark >= 0) {
      RECT box{cell.left + quillet::kMiddleInset, row.top, cell.right - quillet::kMiddleInset, row.bottom};
      // In a narrow column the two insets can meet or cross; the box is then left out, but the
      // mark is still drawn.
      if (box.right > box.left) {
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        // White on the left and top, black on the right and bottom make the box look raised. The
        // lines form one path from the lower left corner, and the current position survives the
        // change of pen. LineTo leaves out its end pixel, which the next line then starts on.
        SelectObject(dc, white);
        MoveToEx(dc, box.left, box.bottom - 1, nullptr);
        LineTo(dc, box.left, box.top);
        LineTo(dc, box.right - 1, box.top);
        SelectObject(dc, black);
        LineTo(dc, box.right - 1, box.bottom - 1);
        LineTo(dc, box.left, box.bottom - 1);
      }
      ImageList_Draw(marks_, cell.mark, dc, cell.left + (cell.right - cell.left - 20) / 2, row.top + 2,
                     ILD_TRANSPARENT);
    }
  }
  // Restoring takes the pens out of the device context; they must not be deleted while still
  // selected there.
  RestoreDC(dc, saved);
  for (HPEN pen : {line, red, white, black}) DeleteObject(pen);
}

void TreeListWindow::DrawHeaderItem(const DRAWITEMSTRUCT& item) {
  wchar_t text[260] = {};
  HDITEMW hd{};
  hd.mask = HDI_TEXT | HDI_FORMAT;
  hd.pszText = text;
  // One less than the buffer, so that a title of full length still leaves room for the terminator.
  hd.cchTextMax = 259;
  SendMessageW(header_, HDM_GETITEMW, item.itemID, reinterpret_cast<LPARAM>(&hd));
  HDC dc = item.hDC;
  HDC measure = GetDC(header_);
  HGDIOBJ oldMeasure = SelectObject(measure, headerFont_);
  SIZE space{};
  GetTextExtentPoint32W(measure, L" ", 1, &space);
  SelectObject(measure, oldMeasure);
  ReleaseDC(header_, measure);
  RECT r = item.rcItem;
  // The margin is two spaces of the header font on each side: with a space 3 pixels wide, 6 pixels
  // are cut off left and right.
  r.left += 2 * space.cx;
  r.right -= 2 * space.cx;
  // A pressed header button moves its text a little to the right and down, so it seems to sink in.
  if (item.itemState & ODS_SELECTED) OffsetRect(&r, 1, 2);
  UINT align = DT_CENTER;
  if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_LEFT) align = DT_LEFT;
  if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
  HGDIOBJ old = SelectObject(dc, headerFont_);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text, -1, &r, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(dc, old);
}

// ---------------------------------------------------------------- interaction

HTREEITEM TreeListWindow::HitRow(POINT content, UINT* flags) const {
  TVHITTESTINFO hit{};
  hit.pt = content;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  *flags = hit.flags;
  if (item) return item;
  // Right of the tree's client area the row is still the one at this height.
  RECT client;
  GetClientRect(tree_, &client);
  // A scrolled click can lie beyond the tree's width: with a client area 300 wide and an offset of
  // 100, a click at 250 becomes 350. The test is repeated at x 0 of the same height and reported
  // as right of the item, so the row can still be selected. Points above or below the client area
  // hit nothing.
  if (content.x < client.right || content.y < 0 || content.y >= client.bottom) return nullptr;
  hit.pt = {0, content.y};
  item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  *flags = item ? TVHT_ONITEMRIGHT : hit.flags;
  return item;
}

// Stands in for the tree's own handling of the press, which OnTreeMessage suppresses, so
// selection, expanding and focus are all done here.
void TreeListWindow::OnLeftButton(POINT pt) {
  POINT content{pt.x + scroll_.offset, pt.y};
  UINT flags = 0;
  HTREEITEM item = HitRow(content, &flags);
  const UINT selecting = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT | TVHT_ONITEMSTATEICON;
  if (item && (flags & selecting) && !(flags & TVHT_ONITEMBUTTON))
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  quillet::ColumnModel columns = Columns();
  // In a deeply nested row the button can lie beneath the other columns, so it toggles just where
  // InTreeColumn accepts the position too.
  if (item && (flags & TVHT_ONITEMBUTTON) && quillet::InTreeColumn(columns, content.x))
    SendMessageW(tree_, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(item));
  SetFocus(tree_);
  // Expanding or collapsing may have changed the vertical bar. The row's rectangle is therefore
  // fetched after this, not before.
  VerticalBarCorrection();
  if (!item) return;
  RECT row{};
  *reinterpret_cast<HTREEITEM*>(&row) = item;
  if (!SendMessageW(tree_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row))) return;
  if (quillet::InMiddleCell(columns, content.x, content.y, row.top, row.bottom)) {
    // The host gets the click as an information request and may change anything in answer, so the
    // whole tree is repainted.
    quillet::GetInfoRequest click{quillet::InfoKind::Click,
                                  static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(item)), 0, {}};
    events_.GetInfo(click);
    RepaintTree();
  }
}

// True means the click was on a side, and the caller then swallows the button-up so that no second
// menu opens. That holds even when there is no row, no answer or no menu to show.
bool TreeListWindow::OnRightButton(POINT pt) {
  POINT content{pt.x + scroll_.offset, pt.y};
  UINT flags = 0;
  HTREEITEM item = HitRow(content, &flags);
  // The selection must be made before the menu opens, since OnCommand takes the row from it later.
  if (item) SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  int side = quillet::SideAt(Columns(), content.x);
  if (side == 0) return false;
  auto handle = static_cast<quillet::TreeModel::Handle>(reinterpret_cast<UINT_PTR>(item));
  if (!model_.Contains(handle)) return true;
  quillet::GetInfoRequest request{quillet::InfoKind::Menu, handle, side, {}};
  if (!events_.GetInfo(request)) return true;
  auto entries = quillet::BuildPopupMenu(request.retValue);
  // The host may have deleted the row while answering.
  quillet::RowData* data = model_.Data(handle);
  if (!entries || !data || !tree_) return true;
  // Sides count from 1 and the array from 0: side 2 sets sideMark[1]. The tree is redrawn
  // immediately so that the row is up to date before the menu's own message loop starts.
  data->sideMark[side - 1] = true;
  RedrawWindow(tree_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HMENU menu = MakeMenu(*entries);
  POINT screen = pt;
  ClientToScreen(tree_, &screen);
  // The chosen command is sent to parent_ as WM_COMMAND, not returned here. The menu takes screen
  // coordinates, and they come from pt, as the offset concerns content alone.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, parent_, nullptr);
  DestroyMenu(menu);
  return true;
}

void TreeListWindow::OnMouseMove(POINT pt) {
  POINT content{pt.x + scroll_.offset, pt.y};
  UINT flags = 0;
  HTREEITEM item = HitRow(content, &flags);
  if (!item) return;
  // hover_ decides whether this move is worth reporting: an event is sent when it returns a text.
  // Moving over empty space returns earlier and leaves hover_ as it was.
  if (auto text = hover_.Move(model_.Data(static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(item)))))
    events_.LineHover(*text);
}

void TreeListWindow::OnCommand(int command) {
  // The command carries no row, so the current selection supplies it. TakeMenuClick can turn the
  // command down, and then neither an event nor a repaint follows.
  HTREEITEM selected = tree_ ? TreeView_GetSelection(tree_) : nullptr;
  auto click = quillet::TakeMenuClick(model_, static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(selected)), command);
  if (!click) return;
  events_.MenuClick(*click);
  RepaintTree();
}

void TreeListWindow::ShowContainerMenu(HWND owner, POINT screen) {
  // The pair -1, -1 is how WM_CONTEXTMENU reports a request from the keyboard. The cursor position
  // of the last message is used instead.
  if (screen.x == -1 && screen.y == -1) {
    DWORD pos = GetMessagePos();
    screen = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  }
  HMENU menu = MakeMenu(quillet::ContainerMenu());
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
  DestroyMenu(menu);
}

// ---------------------------------------------------------------- window procedures

LRESULT TreeListWindow::OnNotify(NMHDR* header) {
  if (header->hwndFrom == tree_) {
    if (header->code == NM_CUSTOMDRAW) return OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
    // The right click on a side was handled on the button; elsewhere the
    // tree's default leads to the container's menu.
    return 0;
  }
  if (header->hwndFrom == header_) {
    switch (header->code) {
      // Both forms are accepted because the header sends wide or ANSI notifications depending on
      // what its parent asked for.
      case HDN_ITEMCHANGEDW:
      case HDN_ITEMCHANGEDA: {
        const int oldTotal = totalWidth_;
        // Whether the view stood at its right end must be noted before FullLayout changes the
        // range. One pixel of slack is allowed: with a rangeMax of 200, offsets 199 and 200 count.
        const bool atRightEnd = scroll_.shown && scroll_.offset >= scroll_.rangeMax - 1;
        totalWidth_ = Columns().TotalWidth();
        FullLayout();
        scroll_.HeaderChanged(oldTotal, atRightEnd, Metrics());
        ApplyScroll(false);
        return 0;
      }
      case HDN_ITEMCLICKW:
      case HDN_ITEMCLICKA: return 0;
    }
  }
  // Notifications from other windows go on to the parent, with the id taken from the notification
  // itself.
  return parent_ ? SendMessageW(parent_, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

LRESULT TreeListWindow::OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (item->hwndItem == header_) {
        DrawHeaderItem(*item);
        return TRUE;
      }
      break;
    }
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lp) == scrollBar_) {
        OnHScroll(LOWORD(wp));
        return 0;
      }
      break;
    case WM_SIZE:
    case WM_MOVE: FitChildren(); return 0;
  }
  return DefWindowProcW(container_, msg, wp, lp);
}

// Setting handled keeps the message from the tree-view; otherwise the default handling follows and
// its result is returned. The point is decoded for every message but used for mouse messages
// alone.
LRESULT TreeListWindow::OnTreeMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message instead of a button-down, so it
    // is reported and acted on as a press too, before the double-click event.
    case WM_LBUTTONDBLCLK:
      events_.MouseEvent(kMouseDown, 1, ShiftState(), pt.x, pt.y);
      OnLeftButton(pt);
      if (msg == WM_LBUTTONDBLCLK) events_.StockEvent(kDblClick);
      handled = true;
      return 0;
    case WM_LBUTTONUP:
      events_.MouseEvent(kMouseUp, 1, ShiftState(), pt.x, pt.y);
      events_.StockEvent(kClick);
      return 0;
    case WM_RBUTTONDOWN:
      // Elsewhere than on a side, the button-up reaches the default
      // handling, whose context-menu request opens the container's menu.
      events_.MouseEvent(kMouseDown, 2, ShiftState(), pt.x, pt.y);
      // The answer is kept until the button comes up, because it is the release that makes the
      // default handling ask for a context menu.
      swallowRightUp_ = OnRightButton(pt);
      handled = true;
      return 0;
    case WM_RBUTTONUP:
      events_.MouseEvent(kMouseUp, 2, ShiftState(), pt.x, pt.y);
      // Reading the flag also clears it, so one press on a side swallows one release.
      handled = std::exchange(swallowRightUp_, false);
      return 0;
    case WM_MOUSEMOVE:
      events_.MouseEvent(kMouseMove, ButtonState(wp), ShiftState(), pt.x, pt.y);
      OnMouseMove(pt);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      events_.KeyEvent(msg == WM_KEYDOWN ? kKeyDown : kKeyUp, static_cast<short>(wp), ShiftState());
      return 0;
  }
  return 0;
}

LRESULT CALLBACK TreeListWindow::ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages before it find no object and
  // get default handling, as do those after Destroy has cleared the pointer.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TreeListWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->container_) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->OnContainerMessage(msg, wp, lp);
}

LRESULT CALLBACK TreeListWindow::TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<TreeListWindow*>(data);
  bool handled = false;
  LRESULT result = self->OnTreeMessage(msg, wp, lp, handled);
  if (handled) return result;
  result = DefSubclassProc(hwnd, msg, wp, lp);
  // The key has to be handled by the tree first: arrow, plus and minus keys can expand or collapse
  // rows, and just then is it known whether the vertical bar shows.
  if (msg == WM_KEYDOWN) self->VerticalBarCorrection();
  return result;
}

}  // namespace win32
