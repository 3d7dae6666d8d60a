// SinglePointEnum: the enumeration of a connection point container that
// has one connection point.
//
//   *points = new (std::nothrow) SinglePointEnum(ComPtr<IConnectionPoint>(&events_));
#pragma once

#include <ocidl.h>

#include <new>

#include "win32/com/ComPtr.h"
#include "win32/com/SingleInterface.h"

namespace win32 {

class SinglePointEnum final : public SingleInterface<IEnumConnectionPoints, IID_IEnumConnectionPoints> {
 public:
  explicit SinglePointEnum(ComPtr<IConnectionPoint> point, ULONG at = 0) : point_(std::move(point)), at_(at) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    if (!points || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    if (count > 0 && at_ == 0) {
      points[0] = ComPtr<IConnectionPoint>(point_).detach();
      at_ = n = 1;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (count == 0) return S_OK;
    bool enough = at_ == 0 && count == 1;
    at_ = 1;
    return enough ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) SinglePointEnum(point_, at_);
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ComPtr<IConnectionPoint> point_;
  ULONG at_;
};

}  // namespace win32
