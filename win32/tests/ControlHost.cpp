#include "win32/tests/ControlHost.h"

#include <ocidl.h>

#include "win32/com/WideText.h"

namespace win32::testing {

namespace {

// The event interface's identifier.
const IID kEventsIid = {0x77081577, 0xCE2C, 0x4AE6, {0xB2, 0xCA, 0xF9, 0x54, 0x0A, 0x7E, 0xD0, 0xB0}};

long Number(const VARIANT& v) {
  VARIANT copy;
  VariantInit(&copy);
  long n = 0;
  if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_I4))) n = V_I4(&copy);
  VariantClear(&copy);
  return n;
}

}  // namespace

std::vector<ControlEvent> EventSink::Of(DISPID id) const {
  std::vector<ControlEvent> out;
  for (const auto& e : events)
    if (e.id == id) out.push_back(e);
  return out;
}

HRESULT STDMETHODCALLTYPE EventSink::QueryInterface(REFIID riid, void** ppv) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kEventsIid)) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                            EXCEPINFO* excep, UINT*) {
  if (id == -606 && !recordMouseMoves) return S_OK;
  ControlEvent e{id, {}, {}};
  const UINT n = params->cArgs;
  for (UINT i = 0; i < n; ++i) {
    const VARIANT& arg = params->rgvarg[n - 1 - i];
    if (V_VT(&arg) == (VT_BYREF | VT_BSTR)) e.text = FromBstr(*V_BSTRREF(&arg));
    else if (V_VT(&arg) != (VT_BYREF | VT_VARIANT)) e.numbers.push_back(Number(arg));
  }
  events.push_back(e);
  if (id == 3 && n == 4 && answer) {
    HRESULT hr = answer(e.numbers[0], e.numbers[1], e.numbers[2], V_VARIANTREF(&params->rgvarg[0]));
    if (FAILED(hr) && excep) {
      excep->scode = hr;
      excep->bstrDescription = SysAllocString(L"the host failed");
      return DISP_E_EXCEPTION;
    }
    return hr;
  }
  return S_OK;
}

ControlHost::ControlHost(int width, int height, const wchar_t* progId) {
  atl_ = LoadLibraryW(L"atl.dll");
  if (!atl_) return;
  using Init = BOOL(WINAPI*)();
  using CreateControl = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**);
  using GetControl = HRESULT(WINAPI*)(HWND, IUnknown**);
  auto init = reinterpret_cast<Init>(GetProcAddress(atl_, "AtlAxWinInit"));
  auto create = reinterpret_cast<CreateControl>(GetProcAddress(atl_, "AtlAxCreateControl"));
  auto get = reinterpret_cast<GetControl>(GetProcAddress(atl_, "AtlAxGetControl"));
  if (!init || !create || !get) return;
  // Registers ATL's window classes once; a second call finds them taken.
  static const bool initialised = init();
  if (!initialised) return;
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QuilletTestHost";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  host = CreateWindowExW(0, L"QuilletTestHost", L"Quillet", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                         height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!host) return;
  createResult = create(progId, host, nullptr, containerUnknown_.put());
  ComPtr<IUnknown> unknown;
  if (FAILED(createResult) || FAILED(get(host, unknown.put()))) return;
  unknown->QueryInterface(IID_IDispatch, control.put_void());
  if (auto ow = unknown.query<IOleWindow>(IID_IOleWindow)) ow->GetWindow(&window);
  if (auto cpc = unknown.query<IConnectionPointContainer>(IID_IConnectionPointContainer))
    if (SUCCEEDED(cpc->FindConnectionPoint(kEventsIid, point_.put()))) point_->Advise(&sink, &cookie_);
  container = window ? GetDlgItem(window, 203) : nullptr;
  header = container ? GetDlgItem(container, 1) : nullptr;
  tree = container ? GetDlgItem(container, 2) : nullptr;
  scrollBar = container ? GetDlgItem(container, 3) : nullptr;
  Pump();
}

ControlHost::~ControlHost() {
  if (point_ && cookie_) point_->Unadvise(cookie_);
  point_.reset();
  control.reset();
  containerUnknown_.reset();
  if (host) DestroyWindow(host);
  Pump();
}

void ControlHost::Pump() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ControlHost::Paint() {
  RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

RECT ControlHost::RowRect(HTREEITEM row) const {
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = row;
  SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

POINT ControlHost::CellPoint(int column, HTREEITEM row) const {
  RECT item{};
  SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
  POINT pt{(item.left + item.right) / 2, 0};
  MapWindowPoints(header, tree, &pt, 1);
  RECT r = RowRect(row);
  pt.y = (r.top + r.bottom) / 2;
  return pt;
}

VARIANT VariantArray(std::vector<VARIANT> items) {
  SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
  for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
    SafeArrayPutElement(sa, &i, &items[i]);
    VariantClear(&items[i]);
  }
  VARIANT v;
  V_VT(&v) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(&v) = sa;
  return v;
}

std::string DescribeMenu(HMENU menu) {
  std::string out;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 255;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    if (!out.empty()) out += " ";
    if (info.fType & MFT_SEPARATOR) out += "-";
    else if (info.hSubMenu) out += FromWide(text) + "[" + DescribeMenu(info.hSubMenu) + "]";
    else out += FromWide(text) + "=" + std::to_string(info.wID);
  }
  return out;
}

MenuWatcher::MenuWatcher() { thread_ = CreateThread(nullptr, 0, &MenuWatcher::Run, this, 0, nullptr); }

MenuWatcher::~MenuWatcher() {
  Wait();
}

std::string MenuWatcher::Wait() {
  if (thread_) {
    WaitForSingleObject(thread_, 15000);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  return entries_;
}

namespace {

// The visible popup menu window, if any; Wine keeps closed ones hidden.
HWND VisiblePopup() {
  for (HWND w = FindWindowExW(nullptr, nullptr, MAKEINTATOM(0x8000), nullptr); w;
       w = FindWindowExW(nullptr, w, MAKEINTATOM(0x8000), nullptr))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

}  // namespace

DWORD WINAPI MenuWatcher::Run(void* p) {
  auto* self = static_cast<MenuWatcher*>(p);
  for (int i = 0; i < 300; ++i) {
    if (HWND popup = VisiblePopup()) {
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
      if (menu) self->entries_ = DescribeMenu(menu);
      if (self->entries_.empty()) self->entries_ = "(empty)";
      for (int j = 0; j < 50 && IsWindowVisible(popup); ++j) {
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        Sleep(40);
      }
      return 0;
    }
    Sleep(10);
  }
  return 0;
}

}  // namespace win32::testing
