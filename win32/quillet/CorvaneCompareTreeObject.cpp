// The coclass CorvaneCompareTree: the ActiveX frame around the tree-list
// window: embedding and in-place activation, view, persistence of version
// and extent, the event connection point, class information, property
// pages, and the dispatch interface _DCorvaneCompareTree.
#include "win32/quillet/CorvaneCompareTreeObject.h"

#include <olectl.h>

#include <map>
#include <vector>

#include "automation/Error.h"
#include "treelist/resources/Strings.h"
#include "win32/com/Bridge.h"
#include "win32/com/ClassFactory.h"
#include "win32/com/Errors.h"
#include "win32/com/Module.h"
#include "win32/com/SinglePointEnum.h"
#include "win32/com/TypeLibrary.h"
#include "win32/com/WideText.h"
#include "win32/quillet/QuilletResources.h"
#include "win32/quillet/TreeListWindow.h"

namespace win32 {

namespace {

constexpr wchar_t kControlClass[] = L"QuilletControl";
constexpr DWORD kMiscStatus = 0x20191;
// Only the high word takes part in the checks of the two Load methods: 0x10000 gives 1, so 0x10005
// is accepted and 0x20000 refused.
constexpr DWORD kPersistVersion = 0x10000;
// The stock and custom events.
constexpr DISPID kMenuClick = 1, kLineHover = 2, kGetInfo = 3;
constexpr DISPID kAboutBox = -552;
// A kind-5 answer is read two array levels deep: the menu and its submenus.
constexpr int kMenuAnswerDepth = 2;

// The elements of a variant array, read in place: copying an element would
// copy everything nested in it.
struct ArrayData {
  // The array stays locked while this object lives, which keeps data valid. count is the product
  // of all dimensions, so 3 by 4 gives 12. If locking fails, data is null, count is 0 and the
  // destructor has nothing to unlock; loops over count then simply do nothing.
  explicit ArrayData(SAFEARRAY* sa) : sa_(sa) {
    if (sa_ && SUCCEEDED(SafeArrayAccessData(sa_, reinterpret_cast<void**>(&data)))) {
      count = 1;
      for (USHORT d = 0; d < sa_->cDims; ++d) count *= sa_->rgsabound[d].cElements;
    } else {
      sa_ = nullptr;
    }
  }
  ~ArrayData() {
    if (sa_) SafeArrayUnaccessData(sa_);
  }
  ArrayData(const ArrayData&) = delete;
  ArrayData& operator=(const ArrayData&) = delete;
  VARIANT* data = nullptr;
  ULONG count = 0;

 private:
  SAFEARRAY* sa_;
};

// ReadAnswer: a host's RetValue as the core's Variant. Arrays of variants
// are read `depth` levels deep (deeper ones become Empty); values the core
// cannot hold become Null, which no request takes as an answer.
automation::Variant ReadAnswer(const VARIANT& in, int depth) {
  const VARIANT* v = &in;
  if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
  if (V_VT(v) & VT_ARRAY) {
    // The depth test comes before the type test, so at depth 0 an array of whatever element type
    // gives Empty, not Null. For requests other than menus GetInfo passes 0, and an array answer
    // ends here.
    if (depth <= 0) return {};
    SAFEARRAY* sa = (V_VT(v) & VT_BYREF) ? (V_ARRAYREF(v) ? *V_ARRAYREF(v) : nullptr) : V_ARRAY(v);
    // Only a one-dimensional array of variants is read; typed arrays, a null array and more
    // dimensions count as no answer.
    if ((V_VT(v) & VT_TYPEMASK) != VT_VARIANT || !sa || SafeArrayGetDim(sa) != 1) return automation::Variant::Null();
    LONG lower = 0;
    SafeArrayGetLBound(sa, 1, &lower);
    automation::Array array;
    array.lowerBound = lower;
    ArrayData elements(sa);
    // With depth 2 the menu's items are read at depth 1, the items of a submenu at depth 0, and an
    // array inside a submenu becomes Empty. That bounds the recursion whatever the host nests.
    for (ULONG i = 0; i < elements.count; ++i) array.items.push_back(ReadAnswer(elements.data[i], depth - 1));
    return automation::Variant(std::move(array));
  }
  try {
    return FromVariant(*v);
  } catch (...) {
    return automation::Variant::Null();
  }
}

// ClearAnswer frees a RetValue whose arrays may nest deeper than the stack
// would allow the system's recursive clearing to go: nested arrays are
// taken out level by level and destroyed once they hold none.
void ClearAnswer(VARIANT* v) {
  std::vector<SAFEARRAY*> arrays;
  // Taking an array moves its ownership into the list: the slot is marked empty, so destroying the
  // array around it cannot reach the inner one and recurse. Everything else is cleared on the
  // spot.
  auto take = [&](VARIANT* x) {
    if (V_VT(x) == (VT_ARRAY | VT_VARIANT) && V_ARRAY(x)) {
      arrays.push_back(V_ARRAY(x));
      V_VT(x) = VT_EMPTY;
    } else {
      VariantClear(x);
    }
  };
  take(v);
  // Indexed, because take appends to the vector while it is walked and may move its storage. Each
  // pass unlocks its array at the end, as SafeArrayDestroy refuses a locked one.
  for (size_t i = 0; i < arrays.size(); ++i) {
    ArrayData elements(arrays[i]);
    for (ULONG k = 0; k < elements.count; ++k) take(&elements.data[k]);
  }
  for (SAFEARRAY* sa : arrays) SafeArrayDestroy(sa);
  VariantInit(v);
}

class CompareTreeObject;

// ---------------------------------------------------------------- the event connection point

class EventPoint final : public IConnectionPoint {
 public:
  // The point is a member of the control and has no count of its own: AddRef and Release go to the
  // owner, so a client that holds only this point keeps the whole control alive.
  explicit EventPoint(IConnectionPointContainer& owner) : owner_(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
      *ppv = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = DIID__DCorvaneCompareTreeEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = &owner_;
    owner_.AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // The event interface is asked for first and plain IDispatch accepted next, since events are
    // raised through Invoke alone. Cookies count up from 1, which leaves 0 to mean no connection,
    // the value the caller gets when neither interface is there.
    ComPtr<IDispatch> disp;
    if (FAILED(sink->QueryInterface(DIID__DCorvaneCompareTreeEvents, disp.put_void())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, disp.put_void())))
      return CONNECT_E_CANNOTCONNECT;
    *cookie = ++lastCookie_;
    sinks_[*cookie] = disp;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    return sinks_.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** e) override {
    if (e) *e = nullptr;
    return E_NOTIMPL;
  }

  // The sinks at this moment: a sink may unadvise while it is called.
  std::vector<ComPtr<IDispatch>> Sinks() const {
    // Each copy holds a reference, so a sink that unadvises during the round still exists when its
    // turn comes, and may get that one last call. The map gives them in order of connection.
    std::vector<ComPtr<IDispatch>> out;
    for (const auto& [cookie, sink] : sinks_) out.push_back(sink);
    return out;
  }
  void Clear() { sinks_.clear(); }

 private:
  IConnectionPointContainer& owner_;
  std::map<DWORD, ComPtr<IDispatch>> sinks_;
  DWORD lastCookie_ = 0;
};


// ---------------------------------------------------------------- object state

class CompareTreeObject final : public IDispatch,
                                public IOleObject,
                                public IOleInPlaceObject,
                                public IOleInPlaceActiveObject,
                                public IOleControl,
                                public IViewObject2,
                                public IPersistStreamInit,
                                public IPersistPropertyBag,
                                public IConnectionPointContainer,
                                public IProvideClassInfo2,
                                public ISpecifyPropertyPages,
                                private TreeListEvents {
 public:
  CompareTreeObject() : list_(*this), events_(*this) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return ModuleGetTypeInfo(DIID__DCorvaneCompareTree, index, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** m) override {
    if (m) *m = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** d) override {
    if (d) *d = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override {
    return OleRegEnumVerbs(CLSID_CorvaneCompareTree, verbs);
  }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_CorvaneCompareTree;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override {
    return OleRegGetUserType(CLSID_CorvaneCompareTree, form, type);
  }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** e) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    if (!status) return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow (both in-place interfaces)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
    if (!hwnd) return E_POINTER;
    *hwnd = window_;
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }
  // IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override {
    if (!info) return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override {
    // Calls nest: two freezes and one thaw leave 1, still frozen. A thaw without a freeze stays at
    // 0. Events raised while frozen are dropped in Fire, not kept for later.
    frozen_ += freeze ? 1 : (frozen_ > 0 ? -1 : 0);
    return S_OK;
  }

  // IViewObject2
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw, LPCRECTL bounds,
                                 LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** set) override {
    if (set) *set = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD* cookie) override {
    if (cookie) *cookie = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override {
    viewSink_ = ComPtr<IAdviseSink>(sink);
    viewAspects_ = aspects;
    viewFlags_ = flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
      *sink = viewSink_.get();
      if (*sink) (*sink)->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    return GetExtent(aspect, size);
  }

  // IPersist, IPersistStreamInit, IPersistPropertyBag
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
  // S_OK means changed and S_FALSE means unchanged; SetExtent and writes to the two properties set
  // the flag.
  HRESULT STDMETHODCALLTYPE IsDirty() override { return modified_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
    if (!size) return E_POINTER;
    // Four bytes of version and eight of extent, 12 in all, exactly what Save writes to a stream;
    // a new saved field has to be added here, in Save and in Load.
    size->QuadPart = sizeof(DWORD) + sizeof(SIZEL);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    // A new control keeps the extent it was constructed with; a container calls either this or a
    // Load.
    modified_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** e) override {
    if (!e) return E_POINTER;
    *e = new (std::nothrow) SinglePointEnum(ComPtr<IConnectionPoint>(&events_));
    return *e ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!IsEqualIID(riid, DIID__DCorvaneCompareTreeEvents)) return CONNECT_E_NOCONNECTION;
    *point = &events_;
    events_.AddRef();
    return S_OK;
  }

  // IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override {
    return ModuleGetTypeInfo(CLSID_CorvaneCompareTree, 0, info);
  }
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override {
    if (!guid) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = DIID__DCorvaneCompareTreeEvents;
    return S_OK;
  }

  // ISpecifyPropertyPages
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    // The caller frees this with CoTaskMemFree, so it must come from the COM allocator.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) {
      pages->cElems = 0;
      return E_OUTOFMEMORY;
    }
    pages->cElems = 1;
    pages->pElems[0] = CLSID_CQuilletPropPage;
    return S_OK;
  }

 private:
  ~CompareTreeObject();

  // TreeListEvents
  bool GetInfo(quillet::GetInfoRequest& request) override;
  void MenuClick(const quillet::MenuClick& click) override;
  void LineHover(const std::string& text) override;
  void StockEvent(DISPID id) override;
  void MouseEvent(DISPID id, short button, short shift, long x, long y) override;
  void KeyEvent(DISPID id, short key, short shift) override;
  // Raises event `id` with `args` (last argument first) on every sink;
  // false when a sink failed.
  bool Fire(DISPID id, std::vector<VARIANT>& args);

  HRESULT Activate(IOleClientSite* site, bool uiActivate, HWND parentHint, LPCRECT posHint);
  bool CreateControlWindow(HWND parent, const RECT& pos);
  // The control window exists from the first call that needs it; until a
  // container activates the control it lives under a message-only window,
  // and it goes back there on deactivation, so rows outlive both.
  bool EnsureWindow();
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void ShowProperties(HWND owner);

  // The members of _DCorvaneCompareTree.
  HRESULT CallMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argErr);
  HTREEITEM Row(LONG handle) const;
  bool Known(LONG handle) const;

  LONG refs_ = 1;
  ModuleReference module_;
  TreeListWindow list_;
  EventPoint events_;
  HWND window_ = nullptr;
  HWND parking_ = nullptr;
  ComPtr<IOleClientSite> site_;
  // These three belong to one activation: Activate fills them and InPlaceDeactivate lets them go,
  // while site_ stays until SetClientSite replaces it.
  ComPtr<IOleInPlaceSite> inPlaceSite_;
  ComPtr<IOleInPlaceFrame> frame_;
  ComPtr<IOleInPlaceUIWindow> document_;
  ComPtr<IOleAdviseHolder> adviseHolder_;
  ComPtr<IAdviseSink> viewSink_;
  DWORD viewAspects_ = 0;
  DWORD viewFlags_ = 0;
  bool inPlaceActive_ = false;
  bool uiActive_ = false;
  bool modified_ = false;
  int frozen_ = 0;
  SIZEL extent_{5080, 2540};  // HIMETRIC, about 192 by 96 pixels
  LONG imageList_ = 0;
  bool lock_ = false;
};

// ---------------------------------------------------------------- IUnknown

HRESULT STDMETHODCALLTYPE CompareTreeObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  struct Entry {
    const IID& iid;
    void* itf;
  };
  // Each interface has its own vtable pointer inside the object, so an entry needs the cast to its
  // own base. IUnknown must give the same pointer each time it is asked for, because COM compares
  // it to tell objects apart; the IDispatch base serves for that. IOleWindow is reached through
  // two bases, and the table picks one.
  const Entry table[] = {
      {IID_IUnknown, static_cast<IDispatch*>(this)},
      {IID_IDispatch, static_cast<IDispatch*>(this)},
      {DIID__DCorvaneCompareTree, static_cast<IDispatch*>(this)},
      {IID_IOleObject, static_cast<IOleObject*>(this)},
      {IID_IOleWindow, static_cast<IOleInPlaceObject*>(this)},
      {IID_IOleInPlaceObject, static_cast<IOleInPlaceObject*>(this)},
      {IID_IOleInPlaceActiveObject, static_cast<IOleInPlaceActiveObject*>(this)},
      {IID_IOleControl, static_cast<IOleControl*>(this)},
      {IID_IViewObject, static_cast<IViewObject2*>(this)},
      {IID_IViewObject2, static_cast<IViewObject2*>(this)},
      {IID_IPersist, static_cast<IPersistStreamInit*>(this)},
      {IID_IPersistStreamInit, static_cast<IPersistStreamInit*>(this)},
      {IID_IPersistPropertyBag, static_cast<IPersistPropertyBag*>(this)},
      {IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
      {IID_IProvideClassInfo, static_cast<IProvideClassInfo2*>(this)},
      {IID_IProvideClassInfo2, static_cast<IProvideClassInfo2*>(this)},
      {IID_ISpecifyPropertyPages, static_cast<ISpecifyPropertyPages*>(this)},
  };
  for (const Entry& e : table) {
    if (IsEqualIID(riid, e.iid)) {
      *ppv = e.itf;
      AddRef();
      return S_OK;
    }
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

CompareTreeObject::~CompareTreeObject() {
  events_.Clear();
  // Windows go from the inside out: the list first, then window_, which may sit under parking_,
  // then parking_. Destroying window_ sends WM_NCDESTROY, where ControlProc drops its pointer to
  // this object.
  list_.Destroy();
  if (window_) DestroyWindow(window_);
  if (parking_) DestroyWindow(parking_);
}

bool CompareTreeObject::EnsureWindow() {
  if (window_) return true;
  // The parking window is made once and kept until the object ends, because deactivation needs it
  // again.
  if (!parking_)
    parking_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
  // 192 by 96 pixels is the default extent at 96 dpi: 5080 / 2540 = 2 inches and 2540 / 2540 = 1
  // inch.
  return parking_ && CreateControlWindow(parking_, RECT{0, 0, 192, 96});
}

// ---------------------------------------------------------------- events

bool CompareTreeObject::Fire(DISPID id, std::vector<VARIANT>& args) {
  // Frozen counts as success, as does having no sink, so GetInfo then reports an answer that is
  // just the value it passed in, read back.
  if (frozen_ > 0) return true;
  bool ok = true;
  // The control may be released by a sink while it is called.
  AddRef();
  // The round goes on after a sink fails, and all get the same argument array: what one writes
  // through a by-reference argument the next one sees, and the last writer decides.
  for (const auto& sink : events_.Sinks()) {
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    EXCEPINFO excep{};
    UINT argErr = 0;
    HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &excep, &argErr);
    if (FAILED(hr)) ok = false;
    // A failing sink may fill these strings and the caller owns them; SysFreeString accepts null.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
  }
  // This may delete the object, so nothing after it touches a member.
  Release();
  return ok;
}

bool CompareTreeObject::GetInfo(quillet::GetInfoRequest& request) {
  VARIANT ret;
  VariantInit(&ret);
  ToVariant(request.retValue, &ret);
  // Arguments stand last first, as DISPPARAMS wants: the sink sees kind, row, column and the
  // answer. The vector starts zeroed, which is VT_EMPTY, and its entries own nothing; the only
  // value to free is ret.
  std::vector<VARIANT> args(4);
  // The answer goes by reference, so the sink starts from the request's current value and may
  // replace it.
  V_VT(&args[0]) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&args[0]) = &ret;
  V_VT(&args[1]) = VT_I4;
  V_I4(&args[1]) = request.column;
  V_VT(&args[2]) = VT_I4;
  V_I4(&args[2]) = static_cast<LONG>(request.row);
  V_VT(&args[3]) = VT_I4;
  V_I4(&args[3]) = static_cast<LONG>(request.kind);
  bool answered = Fire(kGetInfo, args);
  // ReadAnswer may throw while it builds an array, and ret must be freed on that way out too.
  try {
    request.retValue = ReadAnswer(ret, request.kind == quillet::InfoKind::Menu ? kMenuAnswerDepth : 0);
  } catch (...) {
    ClearAnswer(&ret);
    throw;
  }
  ClearAnswer(&ret);
  return answered;
}

void CompareTreeObject::MenuClick(const quillet::MenuClick& click) {
  UniqueBstr path = ToBstr(click.path);
  // The sink may swap the string behind the reference, so ownership leaves the wrapper and
  // whatever slot holds after the call is what gets freed.
  BSTR slot = path.detach();
  std::vector<VARIANT> args(3);
  V_VT(&args[0]) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&args[0]) = &slot;
  V_VT(&args[1]) = VT_I4;
  V_I4(&args[1]) = click.side;
  V_VT(&args[2]) = VT_I4;
  V_I4(&args[2]) = click.index;
  Fire(kMenuClick, args);
  SysFreeString(slot);
}

void CompareTreeObject::LineHover(const std::string& text) {
  BSTR slot = ToBstr(text).detach();
  std::vector<VARIANT> args(1);
  V_VT(&args[0]) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&args[0]) = &slot;
  Fire(kLineHover, args);
  SysFreeString(slot);
}

void CompareTreeObject::StockEvent(DISPID id) {
  std::vector<VARIANT> none;
  Fire(id, none);
}

void CompareTreeObject::MouseEvent(DISPID id, short button, short shift, long x, long y) {
  std::vector<VARIANT> args(4);
  V_VT(&args[0]) = VT_I4;
  V_I4(&args[0]) = y;
  V_VT(&args[1]) = VT_I4;
  V_I4(&args[1]) = x;
  V_VT(&args[2]) = VT_I2;
  V_I2(&args[2]) = shift;
  V_VT(&args[3]) = VT_I2;
  V_I2(&args[3]) = button;
  Fire(id, args);
}

void CompareTreeObject::KeyEvent(DISPID id, short key, short shift) {
  std::vector<VARIANT> args(2);
  V_VT(&args[0]) = VT_I2;
  V_I2(&args[0]) = shift;
  V_VT(&args[1]) = VT_BYREF | VT_I2;
  V_I2REF(&args[1]) = &key;
  Fire(id, args);
}

// ---------------------------------------------------------------- IOleObject

HRESULT STDMETHODCALLTYPE CompareTreeObject::SetClientSite(IOleClientSite* site) {
  site_ = ComPtr<IOleClientSite>(site);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = site_.get();
  if (*site) (*site)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::Close(DWORD) {
  // The save option is not looked at: the object only leaves the container's window and tells the
  // advisory sinks. A second Close finds it inactive and just notifies again.
  InPlaceDeactivate();
  if (adviseHolder_) adviseHolder_->SendOnClose();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                                     LPCRECT pos) {
  switch (verb) {
    // Primary, show and UI-activate are one and the same here: the window is shown, and on the
    // change to UI active the tree takes the focus.
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE: return Activate(site, true, parent, pos);
    case OLEIVERB_INPLACEACTIVATE: return Activate(site, false, parent, pos);
    case OLEIVERB_HIDE:
      // Hiding gives up the frame's active-object slot but keeps the control in-place active, so a
      // later show verb skips the site negotiation in Activate and just shows the window.
      UIDeactivate();
      if (window_) ShowWindow(window_, SW_HIDE);
      return S_OK;
    case OLEIVERB_PROPERTIES: ShowProperties(parent ? parent : window_); return S_OK;
    case OLEIVERB_OPEN: return OLEOBJ_S_CANNOT_DOVERB_NOW;
  }
  // Negative verbs are the predefined ones and get a plain refusal; an unknown positive verb, 5
  // for instance, gets the success code that OLE defines for it.
  return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
}

HRESULT CompareTreeObject::Activate(IOleClientSite* site, bool uiActivate, HWND parentHint, LPCRECT posHint) {
  // Two steps that can be entered separately: in-place activation, skipped when already active,
  // and UI activation on top. The verb's own site is preferred to the stored one.
  if (!site) site = site_.get();
  if (!inPlaceActive_) {
    ComPtr<IOleInPlaceSite> inPlace;
    if (site) site->QueryInterface(IID_IOleInPlaceSite, inPlace.put_void());
    // With an in-place site the parent window comes from the site and replaces the hint; without
    // one the hint must name a window or activation fails. For the position it is the other way
    // round: a rectangle passed with the verb beats the one from the site.
    HWND parent = parentHint;
    RECT pos = posHint ? *posHint : RECT{0, 0, 192, 96};
    if (inPlace) {
      // S_FALSE is a success code that means no, hence the comparison with S_OK rather than
      // FAILED.
      if (inPlace->CanInPlaceActivate() != S_OK) return E_FAIL;
      inPlace->OnInPlaceActivate();
      inPlace->GetWindow(&parent);
      RECT clip;
      OLEINPLACEFRAMEINFO info{};
      info.cb = sizeof info;
      if (SUCCEEDED(inPlace->GetWindowContext(frame_.put(), document_.put(), &pos, &clip, &info)) && posHint)
        pos = *posHint;
    }
    if (!parent || !EnsureWindow()) {
      // The site was already told about the activation, so it is told of its end before giving up.
      if (inPlace) inPlace->OnInPlaceDeactivate();
      return E_FAIL;
    }
    SetParent(window_, parent);
    MoveWindow(window_, pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, TRUE);
    inPlaceSite_ = inPlace;
    // Set only once the window is in place; a failure above leaves the control inactive and the
    // next verb tries again from the start.
    inPlaceActive_ = true;
  }
  ShowWindow(window_, SW_SHOW);
  if (uiActivate && !uiActive_) {
    uiActive_ = true;
    if (inPlaceSite_) inPlaceSite_->OnUIActivate();
    if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
    if (document_) document_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
    if (list_.Tree()) SetFocus(list_.Tree());
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  // Only stored for saving and for GetExtent; the window's size comes from Activate and
  // SetObjectRects.
  extent_ = *size;
  modified_ = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::Advise(IAdviseSink* sink, DWORD* cookie) {
  if (!adviseHolder_) {
    HRESULT hr = CreateOleAdviseHolder(adviseHolder_.put());
    if (FAILED(hr)) return hr;
  }
  return adviseHolder_->Advise(sink, cookie);
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::Unadvise(DWORD cookie) {
  return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::EnumAdvise(IEnumSTATDATA** e) {
  if (!e) return E_POINTER;
  *e = nullptr;
  return adviseHolder_ ? adviseHolder_->EnumAdvise(e) : E_FAIL;
}

// ---------------------------------------------------------------- in-place

HRESULT STDMETHODCALLTYPE CompareTreeObject::InPlaceDeactivate() {
  if (!inPlaceActive_) return S_OK;
  // UI deactivation goes first because it still needs frame_, document_ and inPlaceSite_, which
  // are released below.
  UIDeactivate();
  inPlaceActive_ = false;
  if (window_) {
    ShowWindow(window_, SW_HIDE);
    // parking_ exists here, since activation went through EnsureWindow. Moving the window out
    // before the site is notified keeps it from being destroyed together with the container's
    // window.
    SetParent(window_, parking_);
  }
  frame_.reset();
  document_.reset();
  if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
  inPlaceSite_.reset();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::UIDeactivate() {
  if (!uiActive_) return S_OK;
  // Cleared before the calls out, so a container that deactivates again from inside them returns
  // at the test above.
  uiActive_ = false;
  if (frame_) frame_->SetActiveObject(nullptr, nullptr);
  if (document_) document_->SetActiveObject(nullptr, nullptr);
  if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::SetObjectRects(LPCRECT pos, LPCRECT) {
  if (!pos) return E_POINTER;
  // Coordinates are in the parent's client area; the clip rectangle is not applied. Before the
  // window exists the call succeeds and the rectangle is forgotten, as Activate gets its own.
  if (window_) MoveWindow(window_, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
  return S_OK;
}

bool CompareTreeObject::CreateControlWindow(HWND parent, const RECT& pos) {
  // Registered once for all controls of the module, on the first call; if that fails,
  // CreateWindowExW fails too and this returns false.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CompareTreeObject::ControlProc;
    wc.hInstance = ThisModule();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kControlClass;
    return RegisterClassW(&wc);
  }();
  (void)atom;
  // The last argument hands this object to ControlProc in WM_NCCREATE. Messages such as WM_SIZE
  // arrive during this call, when window_ is not yet set and list_.Create has not run.
  window_ = CreateWindowExW(0, kControlClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, pos.left, pos.top,
                            pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, ThisModule(), this);
  if (!window_) return false;
  RECT client;
  GetClientRect(window_, &client);
  if (!list_.Create(window_, client)) {
    // window_ must go back to null, or EnsureWindow would take the half-built control for a
    // finished one.
    DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  if (lock_) list_.SetLock(true);
  if (imageList_) list_.SetItemImageList(reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(imageList_)));
  return true;
}

LRESULT CALLBACK CompareTreeObject::ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Some messages come before WM_NCCREATE; they find no object and take the default way, as do
  // those after WM_NCDESTROY has cleared the pointer.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  auto* self = reinterpret_cast<CompareTreeObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_SIZE: {
      RECT client{0, 0, LOWORD(lp), HIWORD(lp)};
      self->list_.Resize(client);
      return 0;
    }
    case WM_COMMAND:
      if (quillet::IsControlCommand(LOWORD(wp))) {
        self->list_.OnCommand(LOWORD(wp));
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      // The signed casts keep screen coordinates left of or above the main monitor negative:
      // 0xFFF6 is -10, not 65526. A menu asked for by keyboard comes as -1, -1.
      self->list_.ShowContainerMenu(hwnd, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      // Everything visible is drawn by the children.
      PAINTSTRUCT ps;
      // The empty BeginPaint and EndPaint pair validates the region; without it Windows would send
      // WM_PAINT again and again.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY: SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0); break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void CompareTreeObject::ShowProperties(HWND owner) {
  IUnknown* self = static_cast<IDispatch*>(this);
  CLSID page = CLSID_CQuilletPropPage;
  std::wstring caption = ToWide(quillet::GetString(quillet::strings::kControlTypeName));
  OleCreatePropertyFrame(owner, 0, 0, caption.c_str(), 1, &self, 1, &page, LOCALE_USER_DEFAULT, 0, nullptr);
}

// ---------------------------------------------------------------- IViewObject2

HRESULT STDMETHODCALLTYPE CompareTreeObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw,
                                                   LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                                   ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!draw || !bounds) return E_INVALIDARG;
  // Inactive (in a designer, say), the control shows its empty frame.
  RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
  // Needs no window, so it works before EnsureWindow was ever called; rows are not drawn even if
  // there are some.
  FillRect(draw, &r, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(draw, &r, EDGE_SUNKEN, BF_RECT);
  return S_OK;
}

// ---------------------------------------------------------------- persistence

HRESULT STDMETHODCALLTYPE CompareTreeObject::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  // The layout is fixed: version, then extent. Both are read before the version is judged, so the
  // stream has moved 12 bytes even when E_FAIL comes back, but extent_ changes only when all
  // checks have passed.
  DWORD version = 0;
  SIZEL extent{};
  ULONG read = 0;
  HRESULT hr = stream->Read(&version, sizeof version, &read);
  if (FAILED(hr)) return hr;
  // A stream that ends early may still return a success code, so the byte count is checked too.
  if (read != sizeof version) return STG_E_READFAULT;
  hr = stream->Read(&extent, sizeof extent, &read);
  if (FAILED(hr)) return hr;
  if (read != sizeof extent) return STG_E_READFAULT;
  if (HIWORD(version) != HIWORD(kPersistVersion)) return E_FAIL;
  extent_ = extent;
  modified_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  DWORD version = kPersistVersion;
  HRESULT hr = stream->Write(&version, sizeof version, nullptr);
  if (SUCCEEDED(hr)) hr = stream->Write(&extent_, sizeof extent_, nullptr);
  // The flag survives a failed write and a save that does not ask for clearing, such as a copy
  // saved elsewhere.
  if (SUCCEEDED(hr) && clearDirty) modified_ = false;
  return hr;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag) return E_POINTER;
  // A value that is absent, or that cannot become a long, leaves out as it was: no error, the
  // current value stands. The VT_I4 set in advance tells the bag which type is wanted, and the
  // conversion still accepts text such as "5080".
  auto read = [&](const wchar_t* name, LONG& out) {
    UniqueVariant v;
    V_VT(v.get()) = VT_I4;
    if (FAILED(bag->Read(name, v.get(), log))) return;
    if (SUCCEEDED(VariantChangeType(v.get(), v.get(), 0, VT_I4))) out = V_I4(v.get());
  };
  // Starting from the current version accepts a bag without _Version.
  LONG version = static_cast<LONG>(kPersistVersion);
  read(L"_Version", version);
  if (HIWORD(version) != HIWORD(kPersistVersion)) return E_FAIL;
  read(L"_ExtentX", extent_.cx);
  read(L"_ExtentY", extent_.cy);
  modified_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CompareTreeObject::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
  if (!bag) return E_POINTER;
  // Names and types mirror the Load above; the first failed write stops the rest and leaves
  // modified_ as it was.
  auto write = [&](const wchar_t* name, LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return bag->Write(name, &v);
  };
  HRESULT hr = write(L"_Version", static_cast<LONG>(kPersistVersion));
  if (SUCCEEDED(hr)) hr = write(L"_ExtentX", extent_.cx);
  if (SUCCEEDED(hr)) hr = write(L"_ExtentY", extent_.cy);
  if (SUCCEEDED(hr) && clearDirty) modified_ = false;
  return hr;
}

// ---------------------------------------------------------------- IDispatch

HRESULT STDMETHODCALLTYPE CompareTreeObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                                            DISPID* ids) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  HRESULT hr = ModuleGetIDsOfNames(DIID__DCorvaneCompareTree, names, count, ids);
  // The member table's own name for the type library's DeletTItem.
  if (hr == DISP_E_UNKNOWNNAME && count >= 1 && names && names[0] && lstrcmpiW(names[0], L"DeleteItem") == 0) {
    // Must stay the number of the delete case in CallMember. Further names would be parameter
    // names, which this alias does not know: they get DISPID_UNKNOWN and the whole call reports an
    // unknown name, though ids[0] is filled.
    ids[0] = 12;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HTREEITEM CompareTreeObject::Row(LONG handle) const {
  // Going through ULONG widens without the sign: -16, or 0xFFFFFFF0, becomes 0x00000000FFFFFFF0 on
  // a 64-bit system, not 0xFFFFFFFFFFFFFFF0. SetHandle is the way back and keeps the low 32 bits.
  return reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(static_cast<ULONG>(handle)));
}

bool CompareTreeObject::Known(LONG handle) const {
  // A tree view takes a handle for a pointer and reads through it, so one from a host, perhaps of
  // a row since deleted, has to be looked up in the model before it goes into a message.
  return list_.Model().Contains(static_cast<quillet::TreeModel::Handle>(handle));
}

namespace {

// Argument `position` (first is 0) as `type`; argument errors become the
// HRESULT and argument index DispInvoke would report.
struct Args {
  DISPPARAMS* params;
  UINT* argErr;
  // The first error sticks: later reads return zero or an empty string without looking at the
  // arguments. A member can therefore read everything in a row and test hr once, before it changes
  // anything.
  HRESULT hr = S_OK;

  LONG Long(UINT position) {
    UniqueVariant v;
    if (!Get(position, VT_I4, v)) return 0;
    return V_I4(v.get());
  }
  bool Bool(UINT position) {
    UniqueVariant v;
    if (!Get(position, VT_BOOL, v)) return false;
    return V_BOOL(v.get()) != VARIANT_FALSE;
  }
  std::wstring String(UINT position) {
    UniqueVariant v;
    if (!Get(position, VT_BSTR, v)) return {};
    // The stored length is used, so embedded nulls survive; a null BSTR is the empty string.
    return V_BSTR(v.get()) ? std::wstring(V_BSTR(v.get()), SysStringLen(V_BSTR(v.get()))) : std::wstring();
  }
  // A Variant argument converted to a string; a value with no string form
  // (an array, an object without a default value) gives "".
  std::wstring AnyText(UINT position) {
    UniqueVariant v;
    if (hr != S_OK) return {};
    if (position >= params->cArgs) {
      hr = DISP_E_PARAMNOTFOUND;
      return {};
    }
    // Arguments are stored last first: with 4 of them, position 1 is rgvarg[2].
    VARIANT* arg = &params->rgvarg[params->cArgs - 1 - position];
    // VARIANT_ALPHABOOL turns True into the word instead of -1.
    if (FAILED(VariantChangeType(v.get(), arg, VARIANT_ALPHABOOL, VT_BSTR))) return {};
    return V_BSTR(v.get()) ? std::wstring(V_BSTR(v.get()), SysStringLen(V_BSTR(v.get()))) : std::wstring();
  }
  bool Get(UINT position, VARTYPE type, UniqueVariant& out) {
    if (hr != S_OK) return false;
    // DispGetParam does the reversal, the named arguments and the conversion, and writes the
    // failing index to argErr.
    hr = DispGetParam(params, position, type, out.get(), argErr);
    return hr == S_OK;
  }
};

void SetBool(VARIANT* result, bool value) {
  // A caller that ignores the return value passes a null result; this and the setters below then
  // store nothing. VARIANT_TRUE is -1, not 1, which matters for scripts that combine it with Not.
  if (!result) return;
  V_VT(result) = VT_BOOL;
  V_BOOL(result) = value ? VARIANT_TRUE : VARIANT_FALSE;
}
void SetLong(VARIANT* result, LONG value) {
  if (!result) return;
  V_VT(result) = VT_I4;
  V_I4(result) = value;
}
void SetHandle(VARIANT* result, HTREEITEM item) { SetLong(result, static_cast<LONG>(reinterpret_cast<UINT_PTR>(item))); }
// A 16-bit result; a value it cannot hold is an overflow, not a wrapped number.
void SetShort(VARIANT* result, int32_t value) {
  // Checked before the null test, so 40000 rows are an error even for a caller who drops the
  // result. The exception leaves through DispatchBoundary in Invoke.
  if (value > SHRT_MAX || value < SHRT_MIN) throw automation::Error::Standard(automation::errors::kOverflow);
  if (!result) return;
  V_VT(result) = VT_I2;
  V_I2(result) = static_cast<SHORT>(value);
}
void SetText(VARIANT* result, const std::string& text) {
  if (!result) return;
  V_VT(result) = VT_BSTR;
  V_BSTR(result) = ToBstr(text).detach();
}

struct Member {
  DISPID id;
  UINT argCount;
};
// Every member of _DCorvaneCompareTree with its argument count (the two
// properties take one argument when written).
constexpr Member kMembers[] = {
    {1, 0},  {2, 0},  {3, 0},  {4, 4},  {5, 3},  {6, 1},  {7, 1},  {8, 3},  {9, 3},  {10, 2},
    {11, 2}, {12, 1}, {13, 1}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 2}, {19, 1}, {20, 2},
    {21, 2}, {22, 1}, {23, 1}, {24, 3}, {25, 0}, {kAboutBox, 0},
};

}  // namespace

HRESULT STDMETHODCALLTYPE CompareTreeObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                                     VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
  const Member* member = nullptr;
  for (const Member& m : kMembers)
    if (m.id == id) member = &m;
  if (!member) return DISP_E_MEMBERNOTFOUND;
  const bool property = id == 1 || id == 2;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put && !property) return DISP_E_MEMBERNOTFOUND;
  if (put) {
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
  } else {
    // Method and property-get are treated alike, because clients often set both flags for a call
    // with a result.
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs && !params->rgdispidNamedArgs) return E_INVALIDARG;
    // No argument is optional: SetItemText has 3, so a call with 2 is refused before CallMember
    // runs.
    if (params->cArgs != member->argCount) return DISP_E_BADPARAMCOUNT;
  }
  if (result) VariantInit(result);
  // C++ exceptions must not cross a COM call, so the member runs inside DispatchBoundary. Both
  // kinds of write are passed on as DISPATCH_PROPERTYPUT, the one flag CallMember tests.
  return DispatchBoundary(excep, [&]() -> HRESULT { return CallMember(id, put ? DISPATCH_PROPERTYPUT : flags, params, result, argErr); });
}

HRESULT CompareTreeObject::CallMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argErr) {
  Args a{params, argErr};
  // Members work on the list and its tree window, so even a read before activation first makes
  // sure they exist, parked if need be.
  if (!EnsureWindow()) return E_OUTOFMEMORY;
  quillet::TreeModel& model = list_.Model();
  HWND tree = list_.Tree();
  auto handleOf = [](HTREEITEM item) { return static_cast<quillet::TreeModel::Handle>(reinterpret_cast<UINT_PTR>(item)); };

  if (flags & DISPATCH_PROPERTYPUT) {
    UniqueVariant v;
    // The image list handle is a long and the lock a boolean; the value is converted before
    // anything changes, so a mismatch leaves both as they were.
    VARTYPE type = id == 1 ? VT_I4 : VT_BOOL;
    if (FAILED(VariantChangeType(v.get(), &params->rgvarg[0], 0, type))) {
      if (argErr) *argErr = 0;
      return DISP_E_TYPEMISMATCH;
    }
    if (id == 1) {
      imageList_ = V_I4(v.get());
      // The host keeps its list; the built-in one is kept for the control's life.
      list_.SetItemImageList(reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(imageList_)));
    } else {
      lock_ = V_BOOL(v.get()) != VARIANT_FALSE;
      list_.SetLock(lock_);
    }
    modified_ = true;
    return S_OK;
  }

  switch (id) {
    case 1: SetLong(result, imageList_); return S_OK;
    case 2: SetBool(result, lock_); return S_OK;
    case 3: {  // Text
      HTREEITEM selected = tree ? TreeView_GetSelection(tree) : nullptr;
      const quillet::RowData* data = model.Data(handleOf(selected));
      SetText(result, data ? data->Part(quillet::kNamePart) : std::string());
      return S_OK;
    }
    case 4: {  // InsertColumn(Index, Title, Format, Width); Format is not used
      LONG index = a.Long(0);
      std::wstring title = a.AnyText(1);
      // Unused, but still read so that a Format which is no number is reported like the other bad
      // arguments.
      a.Long(2);
      LONG width = a.Long(3);
      if (a.hr != S_OK) return a.hr;
      list_.InsertColumn(index, title, width);
      return S_OK;
    }
    case 5: {  // SetItemText(ItemHandle, Index, Text)
      LONG item = a.Long(0);
      LONG index = a.Long(1);
      std::wstring text = a.AnyText(2);
      if (a.hr != S_OK) return a.hr;
      // An unknown handle is passed over and the call still succeeds; SetItemColor and SetItemBold
      // tell the caller by returning False.
      if (quillet::RowData* data = model.Data(static_cast<quillet::TreeModel::Handle>(item)))
        data->SetPart(index, FromWide(text));
      return S_OK;
    }
    case 6: {  // GetTreeItem(Index)
      LONG index = a.Long(0);
      if (a.hr != S_OK) return a.hr;
      SetLong(result, static_cast<LONG>(model.TopLevelAt(index)));
      return S_OK;
    }
    case 7: {  // GetListIndex(TreeItem)
      LONG item = a.Long(0);
      if (a.hr != S_OK) return a.hr;
      SetShort(result, model.TopLevelIndex(static_cast<quillet::TreeModel::Handle>(item)));
      return S_OK;
    }
    case 8:    // SetItemColor(TreeItem, ColorRef, Repaint)
    case 9: {  // SetItemBold(TreeItem, Bold, Repaint)
      LONG item = a.Long(0);
      LONG value = id == 8 ? a.Long(1) : (a.Bool(1) ? 1 : 0);
      bool repaint = a.Bool(2);
      if (a.hr != S_OK) return a.hr;
      quillet::RowData* data = model.Data(static_cast<quillet::TreeModel::Handle>(item));
      if (data) {
        if (id == 8) data->colour = static_cast<uint32_t>(value);
        else data->bold = value != 0;
        // A host that changes many rows can pass False and ask for one repaint with the last.
        if (repaint) list_.RepaintTree();
      }
      SetBool(result, data != nullptr);
      return S_OK;
    }
    case 10:    // GetItemText(TreeItem, SubItem)
    case 11: {  // GetItemTextByIndex(Index, SubItem)
      LONG first = a.Long(0);
      LONG part = a.Long(1);
      if (a.hr != S_OK) return a.hr;
      quillet::TreeModel::Handle row =
          id == 10 ? static_cast<quillet::TreeModel::Handle>(first) : model.TopLevelAt(first);
      const quillet::RowData* data = model.Data(row);
      SetText(result, data ? data->Part(part) : std::string());
      return S_OK;
    }
    case 12: {  // DeletTItem(TreeItem)
      LONG item = a.Long(0);
      if (a.hr != S_OK) return a.hr;
      SetBool(result, list_.DeleteItem(Row(item)));
      return S_OK;
    }
    case 13: {  // DeleteItemByIndex(Index)
      LONG index = a.Long(0);
      if (a.hr != S_OK) return a.hr;
      bool done = model.RowCount() >= index && list_.DeleteItem(Row(static_cast<LONG>(model.TopLevelAt(index))));
      SetBool(result, done);
      return S_OK;
    }
    case 14: SetBool(result, list_.DeleteAllItems()); return S_OK;
    case 15: SetShort(result, model.RowCount()); return S_OK;
    case 16: SetHandle(result, tree ? TreeView_GetSelection(tree) : nullptr); return S_OK;
    case 17: SetHandle(result, tree ? TreeView_GetRoot(tree) : nullptr); return S_OK;
    case 18: {  // GetNextItem(Item, Relation)
      LONG item = a.Long(0);
      LONG relation = a.Long(1);
      if (a.hr != S_OK) return a.hr;
      // Relations that start from a row need a row of this tree.
      bool needsRow = relation == TVGN_NEXT || relation == TVGN_PREVIOUS || relation == TVGN_PARENT ||
                      relation == TVGN_CHILD || relation == TVGN_NEXTVISIBLE || relation == TVGN_PREVIOUSVISIBLE;
      // TVGN_ROOT to TVGN_CARET is 0 to 9. Root, first visible, drop highlight and selection
      // ignore Item, so they work with 0; a refused relation or row gives 0.
      bool known = relation >= TVGN_ROOT && relation <= TVGN_CARET;
      HTREEITEM next = nullptr;
      if (tree && known && (!needsRow || Known(item)))
        next = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(Row(item))));
      SetHandle(result, next);
      return S_OK;
    }
    case 19: {  // ItemHasChildren(Item)
      LONG item = a.Long(0);
      if (a.hr != S_OK) return a.hr;
      SetBool(result, tree && Known(item) && TreeView_GetChild(tree, Row(item)) != nullptr);
      return S_OK;
    }
    case 20: {  // Expand(Item, Code)
      LONG item = a.Long(0);
      LONG code = a.Long(1);
      if (a.hr != S_OK) return a.hr;
      // Plain collapse, expand and toggle, 1 to 3. Codes with added flags, such as
      // TVE_EXPANDPARTIAL or TVE_COLLAPSERESET, lie above the range and give False.
      bool done = tree && Known(item) && code >= TVE_COLLAPSE && code <= TVE_TOGGLE &&
                  SendMessageW(tree, TVM_EXPAND, code, reinterpret_cast<LPARAM>(Row(item))) != 0;
      SetBool(result, done);
      return S_OK;
    }
    case 21:    // Select(Item, Code)
    case 22: {  // SelectItem(Item)
      LONG item = a.Long(0);
      LONG code = id == 21 ? a.Long(1) : TVGN_CARET;
      if (a.hr != S_OK) return a.hr;
      bool codeOk = code == TVGN_CARET || code == TVGN_FIRSTVISIBLE || code == TVGN_DROPHILITE;
      // Item 0 is let through because a null item takes the selection or drop highlight away;
      // other handles must be known.
      bool done = tree && codeOk && (item == 0 || Known(item)) &&
                  SendMessageW(tree, TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(Row(item))) != 0;
      SetBool(result, done);
      return S_OK;
    }
    case 23: {  // EnsureVisible(Item)
      LONG item = a.Long(0);
      if (a.hr != S_OK) return a.hr;
      SetBool(result, tree && Known(item) && TreeView_EnsureVisible(tree, Row(item)) != 0);
      return S_OK;
    }
    case 24: {  // InsertCompareItem(Parent, iImage, Name)
      LONG parent = a.Long(0);
      LONG image = a.Long(1);
      // Read as a strict string, unlike the titles above: a value that cannot be converted is an
      // error here, not an empty name.
      std::wstring name = a.String(2);
      if (a.hr != S_OK) return a.hr;
      SetHandle(result, list_.InsertCompareItem(Row(parent), image, FromWide(name)));
      return S_OK;
    }
    case 25: {  // DeleteSelectedItem
      if (HTREEITEM selected = tree ? TreeView_GetSelection(tree) : nullptr) list_.DeleteItem(selected);
      return S_OK;
    }
    case kAboutBox: ShowQuilletAboutBox(window_ ? window_ : GetActiveWindow()); return S_OK;
  }
  // Every id in kMembers has a case above. A new member needs both: without the table row Invoke
  // refuses it, without the case it ends here.
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace

// ---------------------------------------------------------------- factory

HRESULT CreateCorvaneCompareTree(REFIID riid, void** ppv) {
  return CreateObject<CompareTreeObject>(DIID__DCorvaneCompareTree, riid, ppv);
}

}  // namespace win32

namespace win32 {

// The names must match those the classes were registered under; kControlClass is the first. A
// class with a window left is not unregistered, and CreateControlWindow registers its class once
// per load, so this belongs at the end of the module's life.
void UnregisterQuilletWindowClasses() {
  UnregisterClassW(L"QuilletControl", ThisModule());
  UnregisterClassW(L"QuilletTreeList", ThisModule());
}

}  // namespace win32
