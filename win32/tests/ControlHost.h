// ControlHost: the compare control in Wine's own ATL container, for the
// Wine tests, the screenshot program and the benchmark: a top-level window
// of ours, AtlAxCreateControl by ProgID, and an event sink on the control's
// connection point that answers GetInfo and records every event.
//
//   ControlHost host(640, 360);
//   host.sink->answer = [](long kind, long row, long col, VARIANT* ret) { ... };
//   CallByName(host.control.get(), L"InsertColumn", {...});
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <ocidl.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/com/ComPtr.h"

namespace win32::testing {

// One event as the sink saw it.
struct ControlEvent {
  DISPID id;
  std::vector<long> numbers;  // the integer arguments, first to last
  std::string text;           // the string argument (MenuClick, LineHover)
};

class EventSink final : public IDispatch {
 public:
  // Answers GetInfo (kind, row, column, RetValue); the default leaves
  // RetValue alone. Returning a failure raises an error to the control.
  std::function<HRESULT(long kind, long row, long column, VARIANT* ret)> answer;
  std::vector<ControlEvent> events;
  bool recordMouseMoves = false;

  // Events of `id` since the last Clear.
  std::vector<ControlEvent> Of(DISPID id) const;
  void Clear() { events.clear(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives in its host
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO* excep,
                                   UINT*) override;

 private:
  ULONG refs_ = 1;
};

class ControlHost {
 public:
  ControlHost(int width, int height, const wchar_t* progId = L"CorvaneCompareLib.QuilletCtrl.1");
  ~ControlHost();
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  bool Ok() const { return control && window != nullptr; }
  HRESULT createResult = E_FAIL;

  HWND host = nullptr;       // our window, in which ATL hosts the control
  HWND window = nullptr;     // the control's own window
  HWND container = nullptr;  // identifier 203
  HWND header = nullptr;     // 1
  HWND tree = nullptr;       // 2
  HWND scrollBar = nullptr;  // 3
  ComPtr<IDispatch> control;
  EventSink sink;

  // Runs the messages waiting for this thread.
  static void Pump();
  // Paints the tree now (its rows raise GetInfo while it does).
  void Paint();
  // A point of the tree's client area: the middle of header item `column`
  // (wherever the header stands), on `row`'s height.
  POINT CellPoint(int column, HTREEITEM row) const;
  RECT RowRect(HTREEITEM row) const;

 private:
  ComPtr<IUnknown> containerUnknown_;
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
  HMODULE atl_ = nullptr;
};

// A variant array (lower bound 0) of the given variants, which it takes over.
VARIANT VariantArray(std::vector<VARIANT> items);

// The menu entries of a popup, as "text=id", "-" for a separator and
// "text[...]" for a submenu, joined with spaces.
std::string DescribeMenu(HMENU menu);

// MenuWatcher: from another thread, waits for the next popup menu this
// process shows, reads its entries, and closes it without a choice.
class MenuWatcher {
 public:
  MenuWatcher();
  ~MenuWatcher();
  // What the menu held; empty when none appeared within the wait.
  std::string Wait();

 private:
  HANDLE thread_ = nullptr;
  std::string entries_;
  static DWORD WINAPI Run(void* self);
};

}  // namespace win32::testing
