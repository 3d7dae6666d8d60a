// ComPtr, UniqueBstr, UniqueVariant: the RAII family for COM resources.
//
// Every interface pointer, BSTR and VARIANT the COM layer owns sits in one
// of these, so no path through the code (errors included) leaks or
// double-releases:
//
//   ComPtr<IDispatch> disp;
//   HRESULT hr = unknown->QueryInterface(IID_IDispatch, disp.put_void());
//   UniqueBstr name(SysAllocString(L"Item"));
//   UniqueVariant result;
//   disp->Invoke(..., result.put(), ...);
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <utility>

namespace win32 {

// ComPtr holds one reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p`.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adopt takes over a reference the caller already owns.
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // The out-parameter slot; whatever was held is released first.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  // Gives up the reference to the caller.
  [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }

  // A new reference to another interface of the same object.
  template <class U>
  ComPtr<U> query(REFIID iid) const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, out.put_void());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// UniqueBstr owns one BSTR.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR b) : b_(b) {}
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  UniqueBstr(UniqueBstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    reset(std::exchange(other.b_, nullptr));
    return *this;
  }
  ~UniqueBstr() { reset(); }

  BSTR get() const { return b_; }
  void reset(BSTR b = nullptr) {
    if (b_) SysFreeString(b_);
    b_ = b;
  }
  BSTR* put() {
    reset();
    return &b_;
  }
  [[nodiscard]] BSTR detach() { return std::exchange(b_, nullptr); }

 private:
  BSTR b_ = nullptr;
};

// UniqueVariant owns one VARIANT (cleared on destruction).
class UniqueVariant {
 public:
  UniqueVariant() { VariantInit(&v_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;
  UniqueVariant(UniqueVariant&& other) noexcept {
    v_ = other.v_;
    VariantInit(&other.v_);
  }
  UniqueVariant& operator=(UniqueVariant&& other) noexcept {
    if (this != &other) {
      reset();
      v_ = other.v_;
      VariantInit(&other.v_);
    }
    return *this;
  }
  ~UniqueVariant() { reset(); }

  VARIANT* get() { return &v_; }
  const VARIANT* get() const { return &v_; }
  VARIANT* operator->() { return &v_; }
  const VARIANT* operator->() const { return &v_; }
  void reset() {
    VariantClear(&v_);
    VariantInit(&v_);
  }
  VARIANT* put() {
    reset();
    return &v_;
  }
  // Moves the value out into `out` (which must not hold anything).
  void detach_to(VARIANT* out) {
    *out = v_;
    VariantInit(&v_);
  }

 private:
  VARIANT v_;
};

// LockedSafeArray keeps a SAFEARRAY's data locked for a scope.
class LockedSafeArray {
 public:
  explicit LockedSafeArray(SAFEARRAY* sa) : sa_(sa) { ok_ = sa_ && SUCCEEDED(::SafeArrayLock(sa_)); }
  LockedSafeArray(const LockedSafeArray&) = delete;
  LockedSafeArray& operator=(const LockedSafeArray&) = delete;
  ~LockedSafeArray() {
    if (ok_) ::SafeArrayUnlock(sa_);
  }
  bool ok() const { return ok_; }

 private:
  SAFEARRAY* sa_;
  bool ok_ = false;
};

// UniqueSafeArray owns a SAFEARRAY until it is handed out.
class UniqueSafeArray {
 public:
  UniqueSafeArray() = default;
  explicit UniqueSafeArray(SAFEARRAY* sa) : sa_(sa) {}
  UniqueSafeArray(const UniqueSafeArray&) = delete;
  UniqueSafeArray& operator=(const UniqueSafeArray&) = delete;
  ~UniqueSafeArray() {
    if (sa_) SafeArrayDestroy(sa_);
  }
  SAFEARRAY* get() const { return sa_; }
  [[nodiscard]] SAFEARRAY* detach() { return std::exchange(sa_, nullptr); }

 private:
  SAFEARRAY* sa_ = nullptr;
};

}  // namespace win32
