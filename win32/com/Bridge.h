// Bridge: automation::Variant and automation::Object on one side, VARIANT
// and IDispatch on the other.
//
// Objects from outside (the host's repository, Visual Studio) reach the core
// as DispatchObject, called by name through GetIDsOfNames and Invoke;
// objects of the core handed out become ObjectDispatch, which answers
// GetIDsOfNames by numbering the names it is asked for. A round trip gives
// back the original object on either side.
//
// Events cross through connection points: Advise on a DispatchObject
// advises the source's first connection point with the sink as an
// ObjectDispatch that answers the event interface's DISPIDs by name; an
// ObjectDispatch is a connection point container whose one point advises
// the object behind it.
//
//   automation::ObjectPtr repo = ObjectFromDispatch(*Repository);
//   UniqueVariant out;
//   ToVariant(addin.VantorLink_Version(repo), out.get());
#pragma once

#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <string>
#include <vector>

#include "automation/Object.h"
#include "automation/Text.h"
#include "win32/com/ComPtr.h"

namespace win32 {

// FromVariant reads a VARIANT (following by-reference forms). Kinds the
// core has no place for are converted: unsigned and 64-bit integers to
// Long (Double when they do not fit), currency, decimal and dates to
// Double; a missing optional argument is Empty. Arrays of more than one
// dimension raise Error 13.
automation::Variant FromVariant(const VARIANT& v);

// ToVariant writes `v` into `*out`, which must hold nothing. Arrays become
// one-dimensional SAFEARRAYs of their element type, with their lower bound.
void ToVariant(const automation::Variant& v, VARIANT* out);

// WriteBack stores `v` where a by-reference argument points, converted to
// the referenced slot's type (Error 13 when it cannot be); a by-value
// VARIANT is replaced.
void WriteBack(const automation::Variant& v, VARIANT* target);

// ObjectFromDispatch: the object a dispatch reference stands for; null for
// a null reference. Asking twice for the same COM object while the first
// answer lives gives the same Object.
automation::ObjectPtr ObjectFromDispatch(IDispatch* disp);
// DispatchFromObject: the dispatch reference for an object; null for null.
ComPtr<IDispatch> DispatchFromObject(const automation::ObjectPtr& object);

// DispatchObject: an IDispatch as an automation::Object.
class DispatchObject final : public automation::Object {
 public:
  explicit DispatchObject(ComPtr<IDispatch> disp) : disp_(std::move(disp)) {}
  ~DispatchObject() override;

  automation::Variant Invoke(std::string_view name, automation::InvokeKind kind,
                             automation::Args& args) override;
  bool HasMember(std::string_view name) const override;
  // Raises Error 438 when the object has no connection point.
  uint32_t Advise(const automation::ObjectPtr& sink) override;
  // A source that has gone away is not told.
  void Unadvise(uint32_t cookie) override;

  IDispatch* Dispatch() const { return disp_.get(); }

 private:
  automation::Variant InvokeOutside(std::string_view name, automation::InvokeKind kind, automation::Args& args);
  // The member's DISPID, asked once per name; false when it has none.
  bool Lookup(std::string_view name, DISPID& id) const;

  ComPtr<IDispatch> disp_;
  mutable std::map<std::string, DISPID, automation::NoCaseLess> ids_;
  std::map<uint32_t, ComPtr<IConnectionPoint>> connections_;
};

// EnumVariantObject: an outside collection's IEnumVARIANT (what its
// _NewEnum answers) as the core's enumerator: Next(n) gives an array of
// up to n items, fetched in one call.
class EnumVariantObject final : public automation::Object {
 public:
  explicit EnumVariantObject(ComPtr<IEnumVARIANT> items) : items_(std::move(items)) {}
  automation::Variant Invoke(std::string_view name, automation::InvokeKind kind, automation::Args& args) override;
  bool HasMember(std::string_view name) const override;

 private:
  ComPtr<IEnumVARIANT> items_;
};

// ObjectDispatch: an automation::Object as an IDispatch.
class ObjectDispatch final : public IDispatch, public IConnectionPointContainer {
 public:
  static ComPtr<IDispatch> Create(automation::ObjectPtr object);
  // An event sink: also answers QueryInterface for `events`, and when
  // `info` describes that interface, its DISPIDs stand for its members'
  // names. Events the object does not handle are ignored.
  static ComPtr<IDispatch> CreateSink(automation::ObjectPtr object, REFIID events, ComPtr<ITypeInfo> info);
  // The object behind `disp` when `disp` is an ObjectDispatch of this
  // module, else null.
  static automation::ObjectPtr Unwrap(IDispatch* disp);
  // ObjectDispatch instances alive in this module.
  static long LiveCount();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

 private:
  explicit ObjectDispatch(automation::ObjectPtr object);
  ~ObjectDispatch();
  // The member a DISPID stands for; false when none.
  bool NameOf(DISPID id, std::string& name);

  LONG refs_ = 1;
  automation::ObjectPtr object_;
  IID events_ = IID_NULL;
  ComPtr<ITypeInfo> eventInfo_;
  // DISPIDs are handed out from 1 in the order names are first asked for.
  std::vector<std::string> names_;
  std::map<std::string, DISPID, automation::NoCaseLess> ids_;
};

}  // namespace win32
