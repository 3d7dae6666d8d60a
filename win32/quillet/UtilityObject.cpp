// The coclass Utility: the dispatch interface IUtility over Quillet's
// portable running-object matching, fed by the system's Running Object
// Table.
#include "win32/quillet/UtilityObject.h"

#include "treelist/Utility.h"
#include "win32/com/Bridge.h"
#include "win32/com/Errors.h"
#include "win32/com/Module.h"
#include "win32/com/TypeLibrary.h"
#include "win32/platform/WinPlatform.h"

namespace win32 {

namespace {
constexpr DISPID kGetActiveObjects = 1;
}  // namespace

// ---------------------------------------------------------------- object state

class UtilityObject final : public IUtility {
 public:
  UtilityObject() = default;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

 private:
  ~UtilityObject() = default;

  LONG refs_ = 1;
  // Each instance keeps the module loaded from construction to destruction.
  ModuleReference module_;
  WinRunningObjectTable table_;
};

// ---------------------------------------------------------------- IUnknown

HRESULT STDMETHODCALLTYPE UtilityObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID_IUtility)) {
    *ppv = static_cast<IUtility*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// ---------------------------------------------------------------- IDispatch

HRESULT STDMETHODCALLTYPE UtilityObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE UtilityObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  return ModuleGetTypeInfo(DIID_IUtility, index, info);
}

HRESULT STDMETHODCALLTYPE UtilityObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return ModuleGetIDsOfNames(DIID_IUtility, names, count, ids);
}

// A pure dispatch interface has no vtable members for DispInvoke to call,
// so the one method is dispatched here.
HRESULT STDMETHODCALLTYPE UtilityObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                                VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (id != kGetActiveObjects) return DISP_E_MEMBERNOTFOUND;
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
  if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
  return DispatchBoundary(excep, [&]() -> HRESULT {
    // A value the bridge cannot take (a many-dimensional array, a record)
    // is no string either: it gets the utility's own error.
    automation::Variant matching;
    try {
      matching = FromVariant(params->rgvarg[0]);
    } catch (const automation::Error&) {
      matching = automation::Variant();
    }
    automation::Variant found = quillet::GetActiveObjects(table_, matching);
    if (result) {
      VariantInit(result);
      ToVariant(found, result);
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------- factory

HRESULT CreateUtility(REFIID riid, void** ppv) {
  UtilityObject* object = nullptr;
  HRESULT hr = Boundary(DIID_IUtility, [&] { object = new UtilityObject(); });
  if (FAILED(hr)) return hr;
  hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

}  // namespace win32
