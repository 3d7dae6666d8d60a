// Errors: automation::Error to HRESULT and EXCEPINFO at the COM boundary,
// and back when a COM call fails.
//
// A classic error number n travels as the HRESULT 0x800A0000 | n, which
// every automation client turns back into n; HRESULTs travel as they are.
//
//   STDMETHODIMP Thing::DoIt(BSTR* name) {
//     return Boundary(IID_IThing, [&] { ... });
//   }
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "automation/Error.h"
#include "win32/com/ComPtr.h"

namespace win32 {

// HresultOf is the HRESULT that carries automation error `number`.
HRESULT HresultOf(int32_t number);
// NumberOf is the automation error number a failed HRESULT stands for
// (the inverse of HresultOf, plus the dispatch errors automation clients
// translate, such as DISP_E_TYPEMISMATCH to 13).
int32_t NumberOf(HRESULT hr);

// ErrorFromHresult: the error a failed call with no exception information
// raises; the description is the system's message for the code.
automation::Error ErrorFromHresult(HRESULT hr, std::string_view member = {});
// ErrorFromExcepInfo: the error a DISP_E_EXCEPTION carries. Frees the
// EXCEPINFO's strings.
automation::Error ErrorFromExcepInfo(EXCEPINFO& info);

// FillExcepInfo writes `error` into a caller's EXCEPINFO (may be null).
void FillExcepInfo(const automation::Error& error, EXCEPINFO* info);
// SetCallerError hands `error` to the caller through SetErrorInfo and
// returns the HRESULT to answer with.
HRESULT SetCallerError(const automation::Error& error, REFIID iid);

// Boundary runs the body of a vtable member (dual interfaces): any
// automation error becomes the caller's HRESULT and error information,
// which DispInvoke passes on as EXCEPINFO. Nothing may unwind into a COM
// caller, so other exceptions end here as well.
template <class Body>
HRESULT Boundary(REFIID iid, Body&& body) noexcept {
  try {
    SetErrorInfo(0, nullptr);
    body();
    return S_OK;
  } catch (const automation::Error& e) {
    return SetCallerError(e, iid);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return SetCallerError(automation::Error(static_cast<int32_t>(E_UNEXPECTED), e.what()), iid);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// DispatchBoundary runs the body of an IDispatch::Invoke: an automation
// error becomes DISP_E_EXCEPTION with the EXCEPINFO filled in. The body
// returns its own HRESULT for argument errors (DISP_E_BADPARAMCOUNT, ...).
template <class Body>
HRESULT DispatchBoundary(EXCEPINFO* info, Body&& body) noexcept {
  automation::Error error(0, {});
  try {
    return body();
  } catch (const automation::Error& e) {
    error = e;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    error = automation::Error(static_cast<int32_t>(E_UNEXPECTED), e.what());
  } catch (...) {
    return E_UNEXPECTED;
  }
  if (!info) return HresultOf(error.Number());
  FillExcepInfo(error, info);
  return DISP_E_EXCEPTION;
}

}  // namespace win32
