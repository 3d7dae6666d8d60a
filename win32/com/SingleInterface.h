// SingleInterface: IUnknown for the small COM objects that offer one
// interface. Example:
//
//   class PointEnum final : public SingleInterface<IEnumConnectionPoints, IID_IEnumConnectionPoints> {
//     // the interface's own members
//   };
//   PointEnum* e = new PointEnum;  // one reference, the module kept loaded
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "win32/com/Module.h"

namespace win32 {

// SingleInterface answers IUnknown and `kIid`, counts references (an object
// starts with one and deletes itself at zero) and keeps the module loaded
// while it lives.
template <class Interface, const IID& kIid>
class SingleInterface : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIid)) {
      *ppv = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

 protected:
  SingleInterface() { ModuleAddRef(); }
  virtual ~SingleInterface() { ModuleRelease(); }

 private:
  LONG refs_ = 1;
};

}  // namespace win32
