// ClassFactory: the class factory of one coclass, as a static object.
//
//   static ClassFactory factory(&TessaryVSAddinObject::Create);
//   if (IsEqualCLSID(clsid, CLSID_TessaryVSAddin)) return factory.QueryInterface(iid, ppv);
//
// References to the factory, like LockServer, keep the module loaded.
#pragma once

#include "win32/com/ComPtr.h"
#include "win32/com/Errors.h"
#include "win32/com/Module.h"

namespace win32 {

class ClassFactory final : public IClassFactory {
 public:
  // Creates a new object and answers `iid` from it.
  using Creator = HRESULT (*)(REFIID iid, void** ppv);
  explicit ClassFactory(Creator creator) : creator_(creator) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    ModuleAddRef();
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ModuleRelease();
    return 1;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return creator_(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) ModuleAddRef();
    else ModuleRelease();
    return S_OK;
  }

 private:
  Creator creator_;
};

// CreateObject makes a new T (which starts with one reference) and answers
// `riid` from it; `errorIid` names the interface a failure is reported for.
template <class T>
HRESULT CreateObject(REFIID errorIid, REFIID riid, void** ppv) {
  T* object = nullptr;
  HRESULT hr = Boundary(errorIid, [&] { object = new T(); });
  if (FAILED(hr)) return hr;
  hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

}  // namespace win32
