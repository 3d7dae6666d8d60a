/*
 * Carries values, calls and events between the core's Variant and Object types and COM's VARIANT
 * and IDispatch. Outgoing calls pass through DispatchObject, which wraps an outside IDispatch;
 * incoming calls pass through ObjectDispatch, which serves a core object as IDispatch. Both rely
 * on FromVariant and ToVariant, and by-reference arguments are copied back after a successful
 * call. ObjectFromDispatch and DispatchFromObject unwrap an existing wrapper instead of wrapping
 * it again, so an object that crosses over and returns is still the same object. The identity map,
 * the wrapper count, the known vtable and the call trace are shared by the whole module.
 */
#include "win32/com/Bridge.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

#include "win32/com/Errors.h"
#include "win32/com/Module.h"
#include "win32/com/SingleInterface.h"
#include "win32/com/SinglePointEnum.h"
#include "win32/com/WideText.h"

namespace win32 {

using automation::Args;
using automation::Error;
using automation::InvokeKind;
using automation::ObjectPtr;
using automation::Variant;
using automation::VarType;

namespace {

Error Mismatch() { return Error::Standard(automation::errors::kTypeMismatch); }

// With HALYARD_COM_TRACE naming a folder, each module counts the calls it
// makes through outside IDispatch pointers and how long they took, and
// writes the totals there when it unloads: the way to see what a run costs
// across the process boundary.
class CallTrace {
 public:
  // Never destroyed: objects released while the module unloads may still
  // count; the totals are written from the module's exit handlers.
  static CallTrace& Get() {
    static CallTrace* trace = new CallTrace;
    return *trace;
  }
  // folder_ is set in the constructor and not changed later, so reading it needs no lock.
  bool On() const { return !folder_.empty(); }
  void Add(std::string_view name, std::chrono::steady_clock::duration spent) {
    std::lock_guard lock(mutex_);
    Total& t = totals_[std::string(name)];
    ++t.calls;
    t.spent += spent;
  }

 private:
  struct Total {
    long calls = 0;
    std::chrono::steady_clock::duration spent{};
  };
  CallTrace() {
    wchar_t folder[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"HALYARD_COM_TRACE", folder, MAX_PATH);
    // The API returns 0 for an unset variable and the required size for a value that does not fit.
    // Both leave folder_ empty, and tracing stays off.
    if (n == 0 || n >= MAX_PATH) return;
    folder_ = folder;
    // Registered after the folder check, so Write does not run without a folder to write to.
    std::atexit([] { Get().Write(); });
  }
  void Write() {
    std::lock_guard lock(mutex_);
    if (totals_.empty()) return;
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(ThisModule(), module, MAX_PATH);
    std::wstring name = module;
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name. For example, C:\App\host.exe in process 1234 writes 1234-host.exe.txt, so modules and
    // processes sharing a folder do not overwrite each other.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    std::wstring path = folder_ + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + name + L".txt";
    FILE* out = _wfopen(path.c_str(), L"w");
    if (!out) return;
    for (const auto& [member, t] : totals_)
      std::fprintf(out, "%8ld %10.1f ms %s\n", t.calls, std::chrono::duration<double, std::milli>(t.spent).count(),
                   member.c_str());
    std::fclose(out);
  }
  std::wstring folder_;
  std::mutex mutex_;
  std::map<std::string, Total> totals_;
};

// A whole number from a kind the core has no place for.
Variant FromWideInteger(long long n) {
  // A value in the int32 range stays whole; 3000000000 is above 2147483647 and becomes a Double.
  // Beyond 2^53 a Double can no longer hold every whole number exactly.
  if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int32_t>(n));
  return Variant(static_cast<double>(n));
}

Variant ConvertedToDouble(const VARIANT& v) {
  // Currency, decimal and date values lose their kind here: a date becomes its day count, with the
  // time as the fraction. The cast is needed because the API takes a non-const source; the result
  // goes to a separate VARIANT, so v keeps its value.
  UniqueVariant d;
  if (FAILED(VariantChangeType(d.get(), const_cast<VARIANT*>(&v), 0, VT_R8))) throw Mismatch();
  return Variant(V_R8(d.get()));
}

VARTYPE ElementVarType(VarType t) {
  switch (t) {
    case VarType::String:
      return VT_BSTR;
    case VarType::Object:
      return VT_DISPATCH;
    case VarType::Long:
      return VT_I4;
    case VarType::Short:
      return VT_I2;
    case VarType::Bool:
      return VT_BOOL;
    case VarType::Single:
      return VT_R4;
    case VarType::Double:
      return VT_R8;
    default:
      return VT_VARIANT;
  }
}

// Not an exact inverse of ElementVarType. A VT_UI1 array arrives as element type Variant holding
// Short items, and ToSafeArray would send it back as an array of VARIANTs; VT_UNKNOWN elements
// would go back as VT_DISPATCH.
VarType ElementType(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return VarType::String;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return VarType::Object;
    case VT_I4:
      return VarType::Long;
    case VT_I2:
      return VarType::Short;
    case VT_BOOL:
      return VarType::Bool;
    case VT_R4:
      return VarType::Single;
    case VT_R8:
      return VarType::Double;
    default:
      return VarType::Variant;
  }
}

Variant FromSafeArray(SAFEARRAY* sa) {
  automation::Array array;
  // A null array pointer is read as an array without items, not as an error.
  if (!sa) return Variant(std::move(array));
  if (SafeArrayGetDim(sa) != 1) throw Mismatch();
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(sa, &vt))) throw Mismatch();
  // These starting values describe an empty array, as does any upper bound one below the lower:
  // the loop then does not run.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(sa, 1, &lower);
  SafeArrayGetUBound(sa, 1, &upper);
  array.lowerBound = lower;
  array.elementType = ElementType(vt);
  // An element is copied into the VARIANT's union only when it fits there;
  // a decimal fills the whole VARIANT, and records have no VARIANT form.
  const UINT size = SafeArrayGetElemsize(sa);
  if (vt != VT_VARIANT && vt != VT_DECIMAL && (vt == VT_RECORD || size > sizeof(LONGLONG))) throw Mismatch();
  for (LONG i = lower; i <= upper; ++i) {
    // SafeArrayGetElement hands out a copy, with its own string or interface reference, and this
    // holder frees it on every way out of the loop body.
    UniqueVariant element;
    if (vt == VT_VARIANT) {
      if (FAILED(SafeArrayGetElement(sa, &i, element.get()))) throw Mismatch();
    } else if (vt == VT_DECIMAL) {
      if (FAILED(SafeArrayGetElement(sa, &i, &V_DECIMAL(element.get())))) throw Mismatch();
      // The tag must come after the copy: the first word of a DECIMAL shares its storage with vt,
      // so copying overwrites it.
      V_VT(element.get()) = VT_DECIMAL;
    } else {
      // Every member of the VARIANT's union starts at the same place.
      if (FAILED(SafeArrayGetElement(sa, &i, &V_I4(element.get())))) throw Mismatch();
      // Set once the copy has succeeded. After a failure the element is still VT_EMPTY, and its
      // cleanup does not free a pointer that was not filled in.
      V_VT(element.get()) = vt;
    }
    array.items.push_back(FromVariant(*element.get()));
  }
  return Variant(std::move(array));
}

SAFEARRAY* ToSafeArray(const automation::Array& array) {
  VARTYPE vt = ElementVarType(array.elementType);
  // The holder destroys a half-filled array if an item throws; detach at the end passes ownership
  // to the caller.
  UniqueSafeArray sa(SafeArrayCreateVector(vt, array.lowerBound, static_cast<ULONG>(array.items.size())));
  if (!sa.get()) throw std::bad_alloc();
  LONG index = array.lowerBound;
  for (const Variant& item : array.items) {
    UniqueVariant element;
    ToVariant(item, element.get());
    // A typed array needs every item in exactly its element type, so an item of another type is
    // converted in place first. A Short in a Long array becomes VT_I4; text that is not a number
    // fails with a type mismatch.
    if (vt != VT_VARIANT && V_VT(element.get()) != vt &&
        FAILED(VariantChangeType(element.get(), element.get(), 0, vt)))
      throw Mismatch();
    // SafeArrayPutElement takes strings and interface pointers themselves but the address of
    // everything else. It stores its own copy, so the element still has to be freed here.
    void* data = vt == VT_VARIANT ? static_cast<void*>(element.get())
                 : vt == VT_BSTR  ? static_cast<void*>(V_BSTR(element.get()))
                 : vt == VT_DISPATCH ? static_cast<void*>(V_DISPATCH(element.get()))
                                     : static_cast<void*>(&V_I4(element.get()));
    if (FAILED(SafeArrayPutElement(sa.get(), &index, data))) throw Mismatch();
    ++index;
  }
  return sa.detach();
}

// Weak identity map: the Object that stands for a COM object while it lives.
struct IdentityCache {
  std::mutex mutex;
  // The key is a bare pointer without a reference. It is valid while the weak_ptr can be locked,
  // because the living DispatchObject holds the COM object and so keeps its address from being
  // reused. An expired entry says nothing about what is at that address now.
  std::unordered_map<IUnknown*, std::weak_ptr<DispatchObject>> objects;
};
IdentityCache& Identities() {
  static IdentityCache cache;
  return cache;
}

// The vtable of ObjectDispatch, known once one has been made.
const void* g_objectDispatchVtbl = nullptr;
LONG g_objectDispatchLive = 0;

// COM places the vtable pointer at the start of what an interface pointer refers to, so this works
// for outside objects too and calls nothing on them.
const void* VtblOf(IDispatch* disp) { return *reinterpret_cast<void* const*>(disp); }

}  // namespace

Variant FromVariant(const VARIANT& v) {
  VARTYPE vt = V_VT(&v);
  // The by-reference and array flags are combined with a base type, so they are tested before the
  // switch, which compares plain types.
  if (vt == (VT_BYREF | VT_VARIANT)) {
    const VARIANT* referenced = V_VARIANTREF(&v);
    if (!referenced) return {};
    // A by-reference variant may not point at another one; one that points
    // at itself would never end.
    if (V_VT(referenced) == (VT_BYREF | VT_VARIANT)) throw Mismatch();
    return FromVariant(*referenced);
  }
  if (vt & VT_BYREF) {
    if (!V_BYREF(&v)) throw Mismatch();
    UniqueVariant value;
    // VariantCopyInd follows the reference and copies the value, so the copy has no VT_BYREF flag
    // and the recursion goes one level deep. VT_BYREF | VT_I4, for example, comes back as VT_I4.
    if (FAILED(VariantCopyInd(value.get(), const_cast<VARIANT*>(&v)))) throw Mismatch();
    return FromVariant(*value.get());
  }
  if (vt & VT_ARRAY) return FromSafeArray(V_ARRAY(&v));
  switch (vt) {
    case VT_EMPTY:
      return {};
    case VT_NULL:
      return Variant::Null();
    case VT_BOOL:
      return Variant(V_BOOL(&v) != VARIANT_FALSE);
    case VT_I2:
      return Variant(static_cast<int16_t>(V_I2(&v)));
    case VT_I4:
      return Variant(static_cast<int32_t>(V_I4(&v)));
    case VT_R4:
      return Variant(V_R4(&v));
    case VT_R8:
      return Variant(V_R8(&v));
    case VT_BSTR:
      return Variant(FromBstr(V_BSTR(&v)));
    case VT_DISPATCH:
      return Variant(ObjectFromDispatch(V_DISPATCH(&v)));
    case VT_UNKNOWN: {
      ComPtr<IDispatch> disp;
      // An object that does not offer IDispatch cannot be called by name; disp stays null and the
      // result is a null object.
      if (V_UNKNOWN(&v)) V_UNKNOWN(&v)->QueryInterface(IID_IDispatch, disp.put_void());
      return Variant(ObjectFromDispatch(disp.get()));
    }
    case VT_ERROR:
      // How automation passes an omitted optional argument.
      if (V_ERROR(&v) == DISP_E_PARAMNOTFOUND) return {};
      return Variant(static_cast<int32_t>(V_ERROR(&v)));
    // Small integers go to the narrowest core type that holds their whole range: a byte's 255 fits
    // a Short, while 65535 from VT_UI2 needs a Long.
    case VT_I1:
      return Variant(static_cast<int16_t>(V_I1(&v)));
    case VT_UI1:
      return Variant(static_cast<int16_t>(V_UI1(&v)));
    case VT_UI2:
      return Variant(static_cast<int32_t>(V_UI2(&v)));
    case VT_UI4:
      return FromWideInteger(V_UI4(&v));
    case VT_INT:
      return FromWideInteger(V_INT(&v));
    case VT_UINT:
      return FromWideInteger(V_UINT(&v));
    case VT_I8:
      return FromWideInteger(V_I8(&v));
    case VT_UI8:
      // Above the signed maximum the cast to long long would turn the number negative, so it goes
      // straight to Double.
      if (V_UI8(&v) > static_cast<ULONGLONG>(std::numeric_limits<long long>::max()))
        return Variant(static_cast<double>(V_UI8(&v)));
      return FromWideInteger(static_cast<long long>(V_UI8(&v)));
    case VT_CY:
    case VT_DECIMAL:
    case VT_DATE:
      return ConvertedToDouble(v);
    default:
      throw Mismatch();
  }
}

void ToVariant(const Variant& v, VARIANT* out) {
  // Initialises without freeing, so the caller must pass a VARIANT that owns nothing.
  VariantInit(out);
  switch (v.Type()) {
    case VarType::Empty:
      return;
    case VarType::Null:
      V_VT(out) = VT_NULL;
      return;
    case VarType::Bool:
      V_VT(out) = VT_BOOL;
      V_BOOL(out) = v.RawBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case VarType::Short:
      V_VT(out) = VT_I2;
      V_I2(out) = static_cast<SHORT>(v.RawInt());
      return;
    case VarType::Long:
      V_VT(out) = VT_I4;
      V_I4(out) = v.RawInt();
      return;
    case VarType::Single:
      V_VT(out) = VT_R4;
      V_R4(out) = static_cast<float>(v.RawDouble());
      return;
    case VarType::Double:
      V_VT(out) = VT_R8;
      V_R8(out) = v.RawDouble();
      return;
    case VarType::String:
      // The tag follows the value here and in the object and array cases: if making the value
      // throws, out is still VT_EMPTY and can be cleared without harm.
      V_BSTR(out) = ToBstr(v.RawString()).detach();
      V_VT(out) = VT_BSTR;
      return;
    case VarType::Object:
      V_DISPATCH(out) = DispatchFromObject(v.RawObject()).detach();
      V_VT(out) = VT_DISPATCH;
      return;
    case VarType::Array: {
      const automation::Array& array = v.ToArray();
      V_ARRAY(out) = ToSafeArray(array);
      V_VT(out) = VT_ARRAY | ElementVarType(array.elementType);
      return;
    }
    default:
      throw Mismatch();
  }
}

namespace {

// Leaves out Empty, Null, errors, objects and arrays. For those Replace does not try to keep the
// held type, and the slot takes the type of the new value.
bool IsScalar(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8:
    case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_DECIMAL:
    case VT_BOOL: case VT_BSTR:
      return true;
    default:
      return false;
  }
}

// Replaces a VARIANT the caller holds with `v`, in the type it held when
// the value converts to it (a host's VT_UI4 stays VT_UI4).
void Replace(const Variant& v, VARIANT* slot) {
  UniqueVariant value;
  ToVariant(v, value.get());
  VARTYPE held = V_VT(slot);
  // With a slot of VT_UI4, a Long 7 is stored as VT_UI4 7. A Long -1 does not convert to an
  // unsigned type, so the slot becomes VT_I4 instead.
  if (IsScalar(held) && IsScalar(V_VT(value.get())) && V_VT(value.get()) != held) {
    UniqueVariant kept;
    if (SUCCEEDED(VariantChangeType(kept.get(), value.get(), 0, held))) {
      VariantClear(value.get());
      kept.detach_to(value.get());
    }
  }
  // The old value is dropped after all conversions, so an exception before this point leaves the
  // caller's VARIANT as it was.
  VariantClear(slot);
  value.detach_to(slot);
}

}  // namespace

void WriteBack(const Variant& v, VARIANT* target) {
  VARTYPE vt = V_VT(target);
  if (!(vt & VT_BYREF)) {
    Replace(v, target);
    return;
  }
  if (vt == (VT_BYREF | VT_VARIANT)) {
    VARIANT* referenced = V_VARIANTREF(target);
    // A null reference offers no place to write, so the value is dropped without an error, here
    // and for typed references below.
    if (!referenced) return;
    if (V_VT(referenced) == (VT_BYREF | VT_VARIANT)) throw Mismatch();
    Replace(v, referenced);
    return;
  }
  VARTYPE base = vt & ~VT_BYREF;
  if (!V_BYREF(target)) return;
  UniqueVariant value;
  ToVariant(v, value.get());
  // A typed reference points at storage of a fixed size, so the value must have exactly that type.
  // A failed conversion throws before the caller's storage is touched.
  if (V_VT(value.get()) != base && FAILED(VariantChangeType(value.get(), value.get(), 0, base)))
    throw Mismatch();
  VARIANT* raw = value.get();
  if (base & VT_ARRAY) {
    SAFEARRAY** slot = V_ARRAYREF(target);
    if (*slot) SafeArrayDestroy(*slot);
    *slot = V_ARRAY(raw);
    // The caller's slot owns the array from here on; emptying the holder keeps it from destroying
    // that array on return.
    V_VT(raw) = VT_EMPTY;
    return;
  }
  switch (base) {
    case VT_BSTR:
      // The caller's old string is freed before its pointer is replaced, or it would leak. The two
      // interface cases release the old pointer for the same reason.
      SysFreeString(*V_BSTRREF(target));
      *V_BSTRREF(target) = V_BSTR(raw);
      break;
    case VT_DISPATCH:
      if (*V_DISPATCHREF(target)) (*V_DISPATCHREF(target))->Release();
      *V_DISPATCHREF(target) = V_DISPATCH(raw);
      break;
    case VT_UNKNOWN:
      if (*V_UNKNOWNREF(target)) (*V_UNKNOWNREF(target))->Release();
      *V_UNKNOWNREF(target) = V_UNKNOWN(raw);
      break;
    case VT_BOOL:
      *V_BOOLREF(target) = V_BOOL(raw);
      break;
    case VT_I2:
      *V_I2REF(target) = V_I2(raw);
      break;
    case VT_I4:
      *V_I4REF(target) = V_I4(raw);
      break;
    case VT_R4:
      *V_R4REF(target) = V_R4(raw);
      break;
    case VT_R8:
      *V_R8REF(target) = V_R8(raw);
      break;
    default:
      throw Mismatch();
  }
  // The slot owns the value now.
  V_VT(raw) = VT_EMPTY;
}

ObjectPtr ObjectFromDispatch(IDispatch* disp) {
  if (!disp) return nullptr;
  // One of this module's own wrappers gives back the core object inside it, so no proxy is put
  // around a proxy.
  if (ObjectPtr mine = ObjectDispatch::Unwrap(disp)) return mine;
  ComPtr<IUnknown> identity;
  // COM promises a stable pointer per object just for IUnknown; two IDispatch pointers to one
  // object may differ. Without an identity the object is wrapped but not remembered.
  disp->QueryInterface(IID_IUnknown, identity.put_void());
  IdentityCache& cache = Identities();
  // Held until the return, so two threads meeting the same COM object at once end up with one
  // DispatchObject.
  std::lock_guard lock(cache.mutex);
  if (identity) {
    auto it = cache.objects.find(identity.get());
    if (it != cache.objects.end()) {
      if (auto known = it->second.lock()) return known;
    }
  }
  auto object = std::make_shared<DispatchObject>(ComPtr<IDispatch>(disp));
  if (identity) {
    // Forget the dead entries now and then, so the map stays small.
    if (cache.objects.size() > 64) std::erase_if(cache.objects, [](auto& e) { return e.second.expired(); });
    // Also replaces an expired entry that an earlier object left at the same address.
    cache.objects[identity.get()] = object;
  }
  return object;
}

ComPtr<IDispatch> DispatchFromObject(const ObjectPtr& object) {
  if (!object) return nullptr;
  // An outside object goes back as its own pointer, so its owner recognises it. A core object gets
  // a new wrapper on each call, so its COM pointers cannot be compared to tell whether they mean
  // the same object.
  if (auto* outside = dynamic_cast<DispatchObject*>(object.get())) return ComPtr<IDispatch>(outside->Dispatch());
  return ObjectDispatch::Create(object);
}

// ---------------------------------------------------------------- DispatchObject

DispatchObject::~DispatchObject() {
  connections_.clear();
  // A proxy's last release is a call to the other process too.
  CallTrace& trace = CallTrace::Get();
  if (!trace.On()) return;
  auto start = std::chrono::steady_clock::now();
  // Released here by hand so that the release falls inside the measured time. With tracing off,
  // the member's own destructor does it.
  disp_.reset();
  trace.Add("(release)", std::chrono::steady_clock::now() - start);
}

bool DispatchObject::Lookup(std::string_view name, DISPID& id) const {
  // Collections answer For Each at a fixed DISPID; asking for the name
  // would cost a round trip per collection.
  if (automation::EqualsNoCase(name, automation::kNewEnum)) {
    id = DISPID_NEWENUM;
    return true;
  }
  auto it = ids_.find(name);
  if (it != ids_.end()) {
    id = it->second;
    return true;
  }
  // GetIDsOfNames wants a pointer to writable text, hence a local copy instead of the view.
  std::wstring wide = ToWide(name);
  LPOLESTR names[] = {wide.data()};
  CallTrace& trace = CallTrace::Get();
  auto start = trace.On() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  HRESULT hr = disp_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (trace.On()) trace.Add("(names)", std::chrono::steady_clock::now() - start);
  if (FAILED(hr)) return false;
  // Successful lookups alone are remembered; a missing name is asked for again each time.
  ids_.emplace(std::string(name), id);
  return true;
}

bool DispatchObject::HasMember(std::string_view name) const {
  DISPID id;
  // Answers true for _NewEnum without asking the object, because Lookup gives that name a fixed
  // id.
  return Lookup(name, id);
}

uint32_t DispatchObject::Advise(const ObjectPtr& sink) {
  if (!sink) throw Error::Standard(automation::errors::kObjectNotSet);
  const Error noEvents(automation::errors::kNoSuchMember, "Object does not raise events");
  ComPtr<IConnectionPointContainer> container;
  if (FAILED(disp_->QueryInterface(IID_IConnectionPointContainer, container.put_void()))) throw noEvents;
  ComPtr<IEnumConnectionPoints> points;
  if (FAILED(container->EnumConnectionPoints(points.put())) || !points) throw noEvents;
  ComPtr<IConnectionPoint> point;
  ULONG fetched = 0;
  // Takes the first connection point the source lists, and any others are not tried.
  if (points->Next(1, point.put(), &fetched) != S_OK || !point) throw noEvents;
  IID events = IID_IDispatch;
  if (FAILED(point->GetConnectionInterface(&events))) events = IID_IDispatch;

  // The event interface's description, when the source's type library has
  // it: sources call their sinks by DISPID without asking for names.
  ComPtr<ITypeInfo> info;
  // If the description cannot be found, info stays null and the sink falls back to the ids it
  // hands out in GetIDsOfNames.
  if (!IsEqualIID(events, IID_IDispatch)) {
    ComPtr<ITypeInfo> sourceInfo;
    ComPtr<ITypeLib> library;
    UINT index = 0;
    if (SUCCEEDED(disp_->GetTypeInfo(0, LOCALE_USER_DEFAULT, sourceInfo.put())) && sourceInfo &&
        SUCCEEDED(sourceInfo->GetContainingTypeLib(library.put(), &index)) && library)
      library->GetTypeInfoOfGuid(events, info.put());
  }

  ComPtr<IDispatch> wrapped = ObjectDispatch::CreateSink(sink, events, info);
  DWORD cookie = 0;
  HRESULT hr = point->Advise(wrapped.get(), &cookie);
  if (hr == CONNECT_E_CANNOTCONNECT || hr == CONNECT_E_NOCONNECTION) throw noEvents;
  if (FAILED(hr)) throw ErrorFromHresult(hr, "Advise");
  // A cookie has meaning just for the point that issued it, so the point is kept for Unadvise.
  connections_[cookie] = point;
  return cookie;
}

void DispatchObject::Unadvise(uint32_t cookie) {
  auto it = connections_.find(cookie);
  if (it == connections_.end()) return;
  ComPtr<IConnectionPoint> point = std::move(it->second);
  // The entry goes before the outside call, so a second Unadvise for this cookie, even one made
  // during the call, finds nothing and returns. The local pointer keeps the point alive meanwhile.
  connections_.erase(it);
  point->Unadvise(cookie);
}

Variant DispatchObject::Invoke(std::string_view name, InvokeKind kind, Args& args) {
  CallTrace& trace = CallTrace::Get();
  if (!trace.On()) return InvokeOutside(name, kind, args);
  auto start = std::chrono::steady_clock::now();
  // Counting in a destructor includes calls that end in an exception.
  struct Timed {
    CallTrace& trace;
    std::string_view name;
    std::chrono::steady_clock::time_point start;
    ~Timed() { trace.Add(name, std::chrono::steady_clock::now() - start); }
  } timed{trace, name, start};
  return InvokeOutside(name, kind, args);
}

Variant DispatchObject::InvokeOutside(std::string_view name, InvokeKind kind, Args& args) {
  DISPID id = DISPID_UNKNOWN;
  if (!Lookup(name, id)) throw ErrorFromHresult(DISP_E_UNKNOWNNAME, name);
  bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
  // The value to assign is the last argument, so a put without arguments has nothing to assign.
  if (put && args.empty()) throw Error::Standard(automation::errors::kWrongArgumentCount);

  // The values, and for calls a by-reference VARIANT pointing at each, so
  // the callee can write back as it can into a caller's variables.
  std::vector<UniqueVariant> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) ToVariant(args[i], values[i].get());

  auto call = [&](bool byReference, WORD flags, UniqueVariant& result, EXCEPINFO& excep) {
    // Built anew for each attempt, because the retry passes plain values where the first attempt
    // passed references.
    std::vector<VARIANT> slots(args.size());
    // DISPPARAMS lists the arguments last to first.
    for (size_t i = 0; i < args.size(); ++i) {
      // With three arguments, args[0] lands in slot 2 and args[2] in slot 0. For a put such as
      // Item(1) = 5 this places the 5 in slot 0, the one that putId names.
      VARIANT& slot = slots[args.size() - 1 - i];
      if (byReference && !put) {
        V_VT(&slot) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&slot) = values[i].get();
      } else {
        slot = *values[i].get();  // borrowed; `values` still owns it
      }
    }
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{slots.data(), put ? &putId : nullptr, static_cast<UINT>(slots.size()), put ? 1u : 0u};
    UINT argErr = 0;
    excep = EXCEPINFO{};
    // Cleared so that a second attempt does not start with what the first one left behind.
    result.reset();
    return disp_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : result.get(), &excep,
                         &argErr);
  };

  // A property read asks for the property first and falls back to a
  // method of that name (automation lets callers use either form); a call
  // may also read a property, as late-bound callers do.
  WORD flags = kind == InvokeKind::PropertyPut      ? DISPATCH_PROPERTYPUT
               : kind == InvokeKind::PropertyPutRef ? DISPATCH_PROPERTYPUTREF
               : kind == InvokeKind::PropertyGet    ? DISPATCH_PROPERTYGET
                                                    : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  UniqueVariant result;
  EXCEPINFO excep{};
  bool byReference = true;
  HRESULT hr = call(byReference, flags, result, excep);
  if (hr == DISP_E_MEMBERNOTFOUND && kind == InvokeKind::PropertyGet) {
    flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    hr = call(byReference, flags, result, excep);
  }
  if (hr == DISP_E_TYPEMISMATCH && !put && !args.empty()) {
    // A callee with typed by-value parameters may refuse VARIANT
    // references; such a callee writes nothing back anyway.
    byReference = false;
    hr = call(byReference, flags, result, excep);
  }
  if (hr == DISP_E_EXCEPTION) throw ErrorFromExcepInfo(excep);
  // Arguments are copied back after this check, so a failed call leaves the caller's args
  // unchanged.
  if (FAILED(hr)) throw ErrorFromHresult(hr, name);
  if (!put)
    for (size_t i = 0; i < args.size(); ++i) args[i] = FromVariant(*values[i].get());
  // The pointer test works for both types because they share storage and IDispatch derives from
  // IUnknown. A result without IEnumVARIANT falls through to the normal conversion.
  if (id == DISPID_NEWENUM && (V_VT(result.get()) == VT_UNKNOWN || V_VT(result.get()) == VT_DISPATCH) &&
      V_UNKNOWN(result.get())) {
    ComPtr<IEnumVARIANT> items;
    if (SUCCEEDED(V_UNKNOWN(result.get())->QueryInterface(IID_IEnumVARIANT, items.put_void())) && items)
      return Variant(ObjectPtr(std::make_shared<EnumVariantObject>(std::move(items))));
  }
  return FromVariant(*result.get());
}

// ---------------------------------------------------------------- enumerators

Variant EnumVariantObject::Invoke(std::string_view name, InvokeKind, Args& args) {
  // Next(n) gives an array of up to n items, and a shorter one marks the end: with 3 items left,
  // Next(10) gives 3. S_FALSE from the enumerator is therefore not treated as a failure.
  if (!automation::EqualsNoCase(name, "Next")) throw ErrorFromHresult(DISP_E_UNKNOWNNAME, name);
  automation::RequireArgs(args, 1);
  const int32_t wanted = args[0].ToLong();
  if (wanted < 0) throw Error::Standard(automation::errors::kInvalidProcedureCall);
  std::vector<UniqueVariant> slots(static_cast<size_t>(wanted));
  // IEnumVARIANT fills a plain array; the slots take ownership after.
  std::vector<VARIANT> raw(static_cast<size_t>(wanted));
  for (VARIANT& v : raw) VariantInit(&v);
  ULONG fetched = 0;
  const HRESULT hr = items_->Next(static_cast<ULONG>(wanted), raw.data(), &fetched);
  // The reported count comes from outside and is used as an index below, so it is held to the size
  // of the arrays.
  if (fetched > static_cast<ULONG>(wanted)) fetched = static_cast<ULONG>(wanted);
  // Ownership is taken before the error check, so items delivered ahead of a failure are still
  // freed.
  for (ULONG i = 0; i < fetched; ++i) *slots[i].get() = raw[i];
  if (FAILED(hr)) throw ErrorFromHresult(hr, name);
  automation::Array batch;
  batch.items.reserve(fetched);
  for (ULONG i = 0; i < fetched; ++i) batch.items.push_back(FromVariant(*slots[i].get()));
  return Variant(std::move(batch));
}

bool EnumVariantObject::HasMember(std::string_view name) const { return automation::EqualsNoCase(name, "Next"); }

namespace {

// An enumerator of the core served as IEnumVARIANT, which is what For
// Each asks a collection's _NewEnum for.
class ObjectEnumVariant final : public SingleInterface<IEnumVARIANT, IID_IEnumVARIANT> {
 public:
  explicit ObjectEnumVariant(ObjectPtr enumerator) : enumerator_(std::move(enumerator)) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!items) return E_POINTER;
    // The caller may leave out the count when asking for a single item, since the return code then
    // says whether one came.
    if (celt > 1 && !fetched) return E_INVALIDARG;
    // All slots are made empty first, so the handlers below can clear every one of them, whichever
    // conversion failed.
    for (ULONG i = 0; i < celt; ++i) VariantInit(&items[i]);
    try {
      const Variant batch = enumerator_->Call("Next", {Variant(static_cast<int32_t>(celt))});
      const automation::Array& got = batch.ToArray();
      ULONG n = 0;
      for (; n < celt && n < got.items.size(); ++n) ToVariant(got.items[n], &items[n]);
      // Set after the last conversion; on failure the count stays 0 and the cleared slots agree
      // with it.
      if (fetched) *fetched = n;
      return n == celt ? S_OK : S_FALSE;
    } catch (const Error& e) {
      for (ULONG i = 0; i < celt; ++i) VariantClear(&items[i]);
      return HresultOf(e.Number());
    } catch (const std::bad_alloc&) {
      for (ULONG i = 0; i < celt; ++i) VariantClear(&items[i]);
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    try {
      // Skips by fetching the items and dropping them. Fewer than asked for means the end was
      // reached, which is S_FALSE.
      const Variant batch = enumerator_->Call("Next", {Variant(static_cast<int32_t>(celt))});
      return batch.ToArray().items.size() == celt ? S_OK : S_FALSE;
    } catch (const Error& e) {
      return HresultOf(e.Number());
    }
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    try {
      enumerator_->Call("Reset");
      return S_OK;
    } catch (const Error& e) {
      return HresultOf(e.Number());
    }
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
  }

 private:
  ObjectPtr enumerator_;
};

}  // namespace

// ---------------------------------------------------------------- connection points

namespace {

// The one connection point of an ObjectDispatch: a sink advised here is
// subscribed to the object's events and called by name.
class ObjectConnectionPoint final : public SingleInterface<IConnectionPoint, IID_IConnectionPoint> {
 public:
  // The reference to the owner keeps the ObjectDispatch alive for as long as somebody holds one of
  // its points.
  ObjectConnectionPoint(IConnectionPointContainer* owner, ObjectPtr object)
      : owner_(owner), object_(std::move(object)) {}


  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = IID_IDispatch;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = ComPtr<IConnectionPointContainer>(owner_.get()).detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    ComPtr<IDispatch> disp;
    if (FAILED(sink->QueryInterface(IID_IDispatch, disp.put_void()))) return CONNECT_E_CANNOTCONNECT;
    try {
      *cookie = object_->Advise(ObjectFromDispatch(disp.get()));
      return S_OK;
    } catch (const Error& e) {
      // An object without events answers with the code COM has for this, and
      // DispatchObject::Advise on the other side turns it back into "Object does not raise
      // events".
      if (e.Number() == automation::errors::kNoSuchMember) return CONNECT_E_CANNOTCONNECT;
      return SetCallerError(e, IID_IConnectionPoint);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    try {
      object_->Unadvise(cookie);
      return S_OK;
    } catch (const Error& e) {
      return SetCallerError(e, IID_IConnectionPoint);
    }
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
    if (connections) *connections = nullptr;
    return E_NOTIMPL;
  }

 private:
  ComPtr<IConnectionPointContainer> owner_;
  ObjectPtr object_;
};


}  // namespace

// ---------------------------------------------------------------- ObjectDispatch

ObjectDispatch::ObjectDispatch(ObjectPtr object) : object_(std::move(object)) {
  // Recorded before the pointer can be handed out, so Unwrap recognises the very first wrapper
  // too.
  g_objectDispatchVtbl = VtblOf(this);
  InterlockedIncrement(&g_objectDispatchLive);
  // Each wrapper counts as a user of the module, and the destructor gives the count back.
  ModuleAddRef();
}

ObjectDispatch::~ObjectDispatch() {
  InterlockedDecrement(&g_objectDispatchLive);
  ModuleRelease();
}

ComPtr<IDispatch> ObjectDispatch::Create(ObjectPtr object) {
  return ComPtr<IDispatch>::Adopt(new ObjectDispatch(std::move(object)));
}

ComPtr<IDispatch> ObjectDispatch::CreateSink(ObjectPtr object, REFIID events, ComPtr<ITypeInfo> info) {
  auto* sink = new ObjectDispatch(std::move(object));
  // A set events_ is what marks a sink: QueryInterface then also answers for that interface, and
  // Invoke accepts events the object does not handle.
  sink->events_ = events;
  sink->eventInfo_ = std::move(info);
  return ComPtr<IDispatch>::Adopt(sink);
}

bool ObjectDispatch::NameOf(DISPID id, std::string& name) {
  // With a description the ids belong to the event interface, so the fixed and handed-out ids
  // below do not apply.
  if (eventInfo_) {
    UniqueBstr found;
    UINT count = 0;
    if (FAILED(eventInfo_->GetNames(id, found.put(), 1, &count)) || count == 0) return false;
    name = FromBstr(found.get());
    return true;
  }
  if (id == DISPID_NEWENUM && object_->HasMember(automation::kNewEnum)) {
    name = automation::kNewEnum;
    return true;
  }
  // DISPID_VALUE is COM's default member, so a caller's list(2) reaches Item.
  if (id == DISPID_VALUE && object_->HasMember("Item")) {
    name = "Item";
    return true;
  }
  // Handed-out ids start at 1 because 0 is DISPID_VALUE and negative ids are reserved: id 1 is
  // names_[0], id 2 is names_[1]. An id the caller did not get from GetIDsOfNames fails the range
  // check.
  if (id >= 1 && static_cast<size_t>(id) <= names_.size()) {
    name = names_[static_cast<size_t>(id) - 1];
    return true;
  }
  return false;
}

HRESULT STDMETHODCALLTYPE ObjectDispatch::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  // Each request makes a new point. The subscriptions are held by the object and not by the point,
  // so a cookie from one point also works on another.
  IConnectionPoint* point = new (std::nothrow) ObjectConnectionPoint(this, object_);
  if (!point) return E_OUTOFMEMORY;
  *points = new (std::nothrow) SinglePointEnum(ComPtr<IConnectionPoint>::Adopt(point));
  return *points ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE ObjectDispatch::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!IsEqualIID(riid, IID_IDispatch)) return CONNECT_E_NOCONNECTION;
  *point = new (std::nothrow) ObjectConnectionPoint(this, object_);
  return *point ? S_OK : E_OUTOFMEMORY;
}

ObjectPtr ObjectDispatch::Unwrap(IDispatch* disp) {
  // Comparing vtables asks nothing of the outside object and so costs no call to another process.
  // The cast below is valid only after this match; a wrapper of another module has a different
  // vtable and is treated as an outside object.
  if (!disp || !g_objectDispatchVtbl || VtblOf(disp) != g_objectDispatchVtbl) return nullptr;
  return static_cast<ObjectDispatch*>(disp)->object_;
}

// Exchanging 0 for 0 changes nothing and serves as an atomic read.
long ObjectDispatch::LiveCount() { return InterlockedCompareExchange(&g_objectDispatchLive, 0, 0); }

HRESULT STDMETHODCALLTYPE ObjectDispatch::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // IUnknown is answered through the IDispatch base every time. The class has two interface bases,
  // and COM's identity rule needs one fixed pointer for IUnknown.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      (!IsEqualIID(events_, IID_NULL) && IsEqualIID(riid, events_))) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
    *ppv = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ObjectDispatch::AddRef() { return InterlockedIncrement(&refs_); }

ULONG STDMETHODCALLTYPE ObjectDispatch::Release() {
  ULONG n = InterlockedDecrement(&refs_);
  if (n == 0) delete this;
  // The count is in a local because the object may be gone by now.
  return n;
}

HRESULT STDMETHODCALLTYPE ObjectDispatch::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ObjectDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE ObjectDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // Event names must get the ids that the event interface defines, since the source will call with
  // those.
  if (eventInfo_) return DispGetIDsOfNames(eventInfo_.get(), names, count, ids);
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  ids[0] = DISPID_UNKNOWN;
  try {
    std::string name = FromWide(names[0] ? names[0] : L"");
    if (automation::EqualsNoCase(name, automation::kNewEnum) && object_->HasMember(name)) {
      ids[0] = DISPID_NEWENUM;
      return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    auto it = ids_.find(name);
    if (it == ids_.end()) {
      if (!object_->HasMember(name)) return DISP_E_UNKNOWNNAME;
      names_.push_back(name);
      // The id is the list's length after the push: the first name asked for gets 1, the second 2.
      // Entries are not removed, so a caller may keep an id for the life of the wrapper.
      it = ids_.emplace(name, static_cast<DISPID>(names_.size())).first;
    }
    ids[0] = it->second;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Named arguments are not supported.
  return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT STDMETHODCALLTYPE ObjectDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                 VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (!params) return E_INVALIDARG;
  if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
  if (params->cNamedArgs && !params->rgdispidNamedArgs) return E_INVALIDARG;
  std::string name;
  try {
    if (!NameOf(id, name)) return DISP_E_MEMBERNOTFOUND;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  InvokeKind kind;
  // The order decides when several flags are set. Late-bound callers often send method and
  // property-get together, and that counts as a method call.
  if (flags & DISPATCH_PROPERTYPUTREF) kind = InvokeKind::PropertyPutRef;
  else if (flags & DISPATCH_PROPERTYPUT) kind = InvokeKind::PropertyPut;
  else if (flags & DISPATCH_METHOD) kind = InvokeKind::Method;
  else if (flags & DISPATCH_PROPERTYGET) kind = InvokeKind::PropertyGet;
  else return E_INVALIDARG;
  bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
  // The one named argument accepted is the value of a put. Some callers leave it unnamed, which
  // also works: named is 0 and the loop below takes rgvarg[0] last.
  if (params->cNamedArgs > 1 || (params->cNamedArgs == 1 && (!put || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
    return DISP_E_NONAMEDARGS;
  if (put && params->cArgs == 0) return DISP_E_BADPARAMCOUNT;

  return DispatchBoundary(excep, [&]() -> HRESULT {
    UINT count = params->cArgs;
    UINT named = params->cNamedArgs;
    // Positional arguments come last to first, after the named put value.
    Args args;
    args.reserve(count);
    // With three arguments, one of them the named put value, this reads rgvarg[2] and rgvarg[1];
    // rgvarg[0] then follows as the last item of args.
    for (UINT i = count; i > named; --i) {
      try {
        args.push_back(FromVariant(params->rgvarg[i - 1]));
      } catch (const Error&) {
        // The position is reported as an index into rgvarg, so in the caller's reversed order.
        if (argErr) *argErr = i - 1;
        return DISP_E_TYPEMISMATCH;
      }
    }
    if (named) {
      try {
        args.push_back(FromVariant(params->rgvarg[0]));
      } catch (const Error&) {
        if (argErr) *argErr = 0;
        return DISP_E_TYPEMISMATCH;
      }
    }
    // A sink need not handle every event of its interface.
    if (!IsEqualIID(events_, IID_NULL) && !object_->HasMember(name)) return S_OK;
    Variant value = object_->Invoke(name, kind, args);
    for (UINT i = count; i > named; --i) {
      VARIANT& arg = params->rgvarg[i - 1];
      // Undoes the reversal: i == count belongs to args[0]. Arguments passed by value are skipped
      // because the caller would not see a change, and a named put value is left out.
      if (V_VT(&arg) & VT_BYREF) WriteBack(args[count - i], &arg);
    }
    if (id == DISPID_NEWENUM && value.IsObject() && value.RawObject()) {
      if (result) {
        VariantInit(result);
        V_VT(result) = VT_UNKNOWN;
        // The new enumerator's reference passes to the caller with the result; when the caller
        // wants no result, none is made.
        V_UNKNOWN(result) = new ObjectEnumVariant(value.RawObject());
      }
      return S_OK;
    }
    if (result) ToVariant(value, result);
    return S_OK;
  });
}

}  // namespace win32
