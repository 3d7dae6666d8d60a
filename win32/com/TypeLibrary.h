// TypeLibrary: the type library embedded in this module (resource 1
// TYPELIB), its registration, and the classes' registry entries.
//
//   ComPtr<ITypeInfo> info;
//   HRESULT hr = ModuleTypeInfo(IID__TessaryVSAddin, info);
#pragma once

#include <string>

#include "win32/com/ComPtr.h"

namespace win32 {

// ModuleTypeInfo: the type description of `guid` from this module's type
// library, loaded on first use and kept until ReleaseModuleTypeLibrary.
HRESULT ModuleTypeInfo(REFGUID guid, ComPtr<ITypeInfo>& info);
// The IDispatch members every coclass answers from the module's type
// library: GetTypeInfo for `guid` (index 0 only) and GetIDsOfNames.
HRESULT ModuleGetTypeInfo(REFGUID guid, UINT index, ITypeInfo** info);
HRESULT ModuleGetIDsOfNames(REFGUID guid, LPOLESTR* names, UINT count, DISPID* ids);

// CheckInvokeArguments answers S_OK when every positional argument of a
// call of member `id` converts to its parameter's type, else the
// HRESULT DispInvoke would give (DISP_E_TYPEMISMATCH, DISP_E_PARAMNOTFOUND)
// with the argument's index in `argErr`. Checked before DispInvoke: Wine's
// leaks the arguments it had already converted when a later one fails.
HRESULT CheckInvokeArguments(ITypeInfo* info, DISPID id, const DISPPARAMS* params, UINT* argErr);

// Called when the module is unloaded.
void ReleaseModuleTypeLibrary();

HRESULT RegisterModuleTypeLibrary();
HRESULT UnregisterModuleTypeLibrary();

// What the registry says about one creatable class.
struct ClassEntry {
  const CLSID& clsid;
  const wchar_t* name;    // the class's description
  const wchar_t* progId;  // may be null
  const GUID& libid;
  const wchar_t* libVersion;  // "major.minor"
};
// Registers the class as apartment-threaded in-process server of this
// module, with its ProgID and type library.
HRESULT RegisterClassEntry(const ClassEntry& entry);
// Removes every key RegisterClassEntry made.
HRESULT UnregisterClassEntry(const ClassEntry& entry);

std::wstring GuidString(REFGUID guid);

}  // namespace win32
