#include "win32/com/TypeLibrary.h"

#include <mutex>

#include "win32/com/ComPtr.h"
#include "win32/com/Module.h"

namespace win32 {

namespace {

std::mutex g_mutex;
ITypeLib* g_library = nullptr;

HRESULT LoadModuleLibrary(ComPtr<ITypeLib>& library) {
  std::wstring path = ThisModulePath();
  return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put());
}

HRESULT SetString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY k = nullptr;
  LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  rc = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return HRESULT_FROM_WIN32(rc);
}

HRESULT DeleteTree(HKEY root, const std::wstring& key) {
  LONG rc = RegDeleteTreeW(root, key.c_str());
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  // RegDeleteTree empties the key; make sure the key itself goes too.
  rc = RegDeleteKeyW(root, key.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // namespace

std::wstring GuidString(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

HRESULT ModuleGetTypeInfo(REFGUID guid, UINT index, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  ComPtr<ITypeInfo> typeInfo;
  HRESULT hr = ModuleTypeInfo(guid, typeInfo);
  if (SUCCEEDED(hr)) *info = typeInfo.detach();
  return hr;
}

HRESULT ModuleGetIDsOfNames(REFGUID guid, LPOLESTR* names, UINT count, DISPID* ids) {
  ComPtr<ITypeInfo> typeInfo;
  HRESULT hr = ModuleTypeInfo(guid, typeInfo);
  if (FAILED(hr)) return hr;
  return DispGetIDsOfNames(typeInfo.get(), names, count, ids);
}

HRESULT ModuleTypeInfo(REFGUID guid, ComPtr<ITypeInfo>& info) {
  std::lock_guard lock(g_mutex);
  if (!g_library) {
    ComPtr<ITypeLib> library;
    HRESULT hr = LoadModuleLibrary(library);
    if (FAILED(hr)) return hr;
    g_library = library.detach();
  }
  return g_library->GetTypeInfoOfGuid(guid, info.put());
}

namespace {

// The automation type a parameter of `desc` takes, pointers followed:
// VT_VARIANT accepts anything; interfaces read as VT_DISPATCH or
// VT_UNKNOWN; VT_EMPTY when it cannot be told (left to DispInvoke).
VARTYPE ParameterType(ITypeInfo* info, const TYPEDESC* desc) {
  while (desc->vt == VT_PTR) desc = desc->lptdesc;
  if (desc->vt != VT_USERDEFINED) return desc->vt;
  ComPtr<ITypeInfo> ref;
  if (FAILED(info->GetRefTypeInfo(desc->hreftype, ref.put()))) return VT_EMPTY;
  TYPEATTR* attr = nullptr;
  if (FAILED(ref->GetTypeAttr(&attr))) return VT_EMPTY;
  VARTYPE vt = attr->typekind == TKIND_DISPATCH ? VT_DISPATCH
               : attr->typekind == TKIND_INTERFACE
                   ? (IsEqualIID(attr->guid, IID_IUnknown) ? VT_UNKNOWN : VT_DISPATCH)
                   : VT_EMPTY;
  ref->ReleaseTypeAttr(attr);
  return vt;
}

HRESULT CheckArgument(VARTYPE want, const VARIANT& arg, bool optional) {
  if (want == VT_EMPTY || want == VT_VARIANT) return S_OK;
  VARTYPE vt = V_VT(&arg);
  if (vt == VT_ERROR && V_ERROR(&arg) == DISP_E_PARAMNOTFOUND) return optional ? S_OK : DISP_E_PARAMNOTFOUND;
  if (vt & VT_BYREF) {
    if ((vt & ~VT_BYREF) == want && V_BYREF(&arg)) return S_OK;
    if (vt != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(&arg)) return DISP_E_TYPEMISMATCH;
    const VARIANT& inner = *V_VARIANTREF(&arg);
    if (V_VT(&inner) & VT_BYREF) return DISP_E_TYPEMISMATCH;
    return CheckArgument(want, inner, optional);
  }
  if (vt == want) return S_OK;
  UniqueVariant converted;
  return SUCCEEDED(VariantChangeType(converted.get(), const_cast<VARIANT*>(&arg), 0, want)) ? S_OK
                                                                                            : DISP_E_TYPEMISMATCH;
}

}  // namespace

HRESULT CheckInvokeArguments(ITypeInfo* info, DISPID id, const DISPPARAMS* params, UINT* argErr) {
  if (!info || !params || params->cNamedArgs || (params->cArgs && !params->rgvarg)) return S_OK;
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr))) return S_OK;
  const WORD functions = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  for (WORD f = 0; f < functions; ++f) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(f, &desc))) continue;
    HRESULT hr = S_OK;
    if (desc->memid == id && params->cArgs == static_cast<UINT>(desc->cParams)) {
      for (SHORT p = 0; p < desc->cParams && hr == S_OK; ++p) {
        const ELEMDESC& param = desc->lprgelemdescParam[p];
        const UINT index = params->cArgs - 1 - static_cast<UINT>(p);  // arguments come last to first
        hr = CheckArgument(ParameterType(info, &param.tdesc), params->rgvarg[index],
                           (param.paramdesc.wParamFlags & PARAMFLAG_FOPT) != 0);
        if (hr != S_OK && argErr) *argErr = index;
      }
    }
    const bool found = desc->memid == id;
    info->ReleaseFuncDesc(desc);
    if (found) return hr;
  }
  return S_OK;
}

void ReleaseModuleTypeLibrary() {
  std::lock_guard lock(g_mutex);
  if (g_library) g_library->Release();
  g_library = nullptr;
}

HRESULT RegisterModuleTypeLibrary() {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadModuleLibrary(library);
  if (FAILED(hr)) return hr;
  std::wstring path = ThisModulePath();
  return RegisterTypeLib(library.get(), path.data(), nullptr);
}

HRESULT UnregisterModuleTypeLibrary() {
  ComPtr<ITypeLib> library;
  HRESULT hr = LoadModuleLibrary(library);
  if (FAILED(hr)) return hr;
  TLIBATTR* attr = nullptr;
  hr = library->GetLibAttr(&attr);
  if (FAILED(hr)) return hr;
  std::wstring key = L"TypeLib\\" + GuidString(attr->guid) + L"\\" + std::to_wstring(attr->wMajorVerNum) + L"." +
                    std::to_wstring(attr->wMinorVerNum);
  HKEY k = nullptr;
  bool registered = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
  if (k) RegCloseKey(k);
  // Already gone counts as done.
  hr = registered ? UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind)
                  : S_OK;
  library->ReleaseTLibAttr(attr);
  return hr;
}

HRESULT RegisterClassEntry(const ClassEntry& entry) {
  std::wstring clsid = GuidString(entry.clsid);
  std::wstring key = L"CLSID\\" + clsid;
  HRESULT hr = SetString(HKEY_CLASSES_ROOT, key, nullptr, entry.name);
  if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, ThisModulePath());
  if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, key + L"\\TypeLib", nullptr, GuidString(entry.libid));
  if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, key + L"\\Version", nullptr, entry.libVersion);
  if (entry.progId) {
    if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, key + L"\\ProgID", nullptr, entry.progId);
    if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, entry.progId, nullptr, entry.name);
    if (SUCCEEDED(hr)) hr = SetString(HKEY_CLASSES_ROOT, std::wstring(entry.progId) + L"\\CLSID", nullptr, clsid);
  }
  return hr;
}

HRESULT UnregisterClassEntry(const ClassEntry& entry) {
  HRESULT hr = DeleteTree(HKEY_CLASSES_ROOT, L"CLSID\\" + GuidString(entry.clsid));
  if (entry.progId) {
    HRESULT hr2 = DeleteTree(HKEY_CLASSES_ROOT, entry.progId);
    if (SUCCEEDED(hr)) hr = hr2;
  }
  return hr;
}

}  // namespace win32
