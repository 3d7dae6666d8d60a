// TreeListWindow: the compare control's compound window: a container with
// the column header, the tree-view and the horizontal scroll bar, the
// built-in images, the row painting after the tree's own, and the mouse,
// key and menu conversation with the host. Everything that can be told in
// plain numbers is asked of the portable tree-list logic.
//
//   TreeListWindow list(events);
//   list.Create(controlWindow, rect);
//   HTREEITEM row = list.InsertCompareItem(nullptr, 1, "Shop");
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <commctrl.h>

#include <string>

#include "treelist/Conversation.h"
#include "treelist/TreeLayout.h"
#include "treelist/TreeModel.h"

namespace win32 {

// What the window reports to the control, which raises the events.
class TreeListEvents {
 public:
  virtual ~TreeListEvents() = default;
  // False when the host raised an error instead of answering.
  virtual bool GetInfo(quillet::GetInfoRequest& request) = 0;
  virtual void MenuClick(const quillet::MenuClick& click) = 0;
  virtual void LineHover(const std::string& text) = 0;
  // The standard events: Click, DblClick (no arguments), the mouse events
  // (button, shift, x, y) and the key events (key code, shift).
  virtual void StockEvent(DISPID id) = 0;
  virtual void MouseEvent(DISPID id, short button, short shift, long x, long y) = 0;
  virtual void KeyEvent(DISPID id, short key, short shift) = 0;
};

class TreeListWindow {
 public:
  // The child windows' identifiers.
  static constexpr int kContainerId = 203;
  static constexpr int kHeaderId = 1;
  static constexpr int kTreeId = 2;
  static constexpr int kScrollBarId = 3;

  explicit TreeListWindow(TreeListEvents& events) : events_(events) {}
  ~TreeListWindow();
  TreeListWindow(const TreeListWindow&) = delete;
  TreeListWindow& operator=(const TreeListWindow&) = delete;

  // Creates the container with its children inside `parent`.
  bool Create(HWND parent, const RECT& rect);
  // Destroys the windows and releases every row.
  void Destroy();
  bool Exists() const { return container_ != nullptr; }

  HWND Container() const { return container_; }
  HWND Header() const { return header_; }
  HWND Tree() const { return tree_; }
  HWND ScrollBar() const { return scrollBar_; }
  void Resize(const RECT& rect);
  const quillet::TreeModel& Model() const { return model_; }
  quillet::TreeModel& Model() { return model_; }

  // The members the control's methods call.
  void InsertColumn(int index, const std::wstring& title, int width);
  HTREEITEM InsertCompareItem(HTREEITEM parent, int image, const std::string& name);
  bool DeleteItem(HTREEITEM row);
  bool DeleteAllItems();
  void SetLock(bool lock);
  bool Locked() const { return lock_; }
  void SetItemImageList(HIMAGELIST list);
  void RepaintTree();

  // A menu command reaching the control window.
  void OnCommand(int command);
  // The container's own menu, at a screen position (-1, -1: the keyboard's
  // key, shown at the last message's position).
  void ShowContainerMenu(HWND owner, POINT screen);

  // The image lists, for tests and the leak check.
  HIMAGELIST ItemImages() const { return items_; }

 private:
  static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  LRESULT OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnTreeMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled);
  LRESULT OnNotify(NMHDR* header);
  LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);
  void PaintRow(HDC dc, HTREEITEM item, const RECT& row);
  void DrawHeaderItem(const DRAWITEMSTRUCT& item);

  quillet::ColumnModel Columns() const;
  quillet::LayoutMetrics Metrics() const;
  void ApplyScroll(bool fitTree);
  void FullLayout();
  void FitChildren();
  void VerticalBarCorrection();
  void OnHScroll(int code);
  void OnLeftButton(POINT pt);
  bool OnRightButton(POINT pt);
  void OnMouseMove(POINT pt);
  HTREEITEM HitRow(POINT content, UINT* flags) const;
  void LoadImages();

  TreeListEvents& events_;
  HWND parent_ = nullptr;
  HWND container_ = nullptr;
  HWND header_ = nullptr;
  HWND tree_ = nullptr;
  HWND scrollBar_ = nullptr;
  HFONT headerFont_ = nullptr;
  int headerHeight_ = 0;
  HIMAGELIST items_ = nullptr;
  HIMAGELIST badges_ = nullptr;
  HIMAGELIST marks_ = nullptr;
  bool childrenReady_ = false;
  bool lock_ = false;
  // Set when a right click on a side was handled, so that its button-up
  // does not also open the container's menu.
  bool swallowRightUp_ = false;
  int columnCount_ = 0;
  int totalWidth_ = 0;
  quillet::HorizontalScroll scroll_;
  // Where ApplyScroll last put the children (rectangles as x, y, width,
  // height), and the bar's state.
  struct Placement {
    RECT header, tree, bar;
    bool shown;
    int32_t rangeMax, offset;
  };
  Placement placement_{};
  bool placed_ = false;
  quillet::TreeModel model_;
  quillet::HoverTracker hover_;
};

}  // namespace win32
