// Halyard.dll's entry points: class object, unloading, self-registration.
#include <initguid.h>

#include "win32/com/ClassFactory.h"
#include "win32/com/Module.h"
#include "win32/com/TypeLibrary.h"
#include "win32/halyard/TessaryVSAddinObject.h"

using namespace win32;

namespace {

ClassFactory g_addinFactory(&CreateTessaryVSAddin);

const ClassEntry kAddinClass{CLSID_TessaryVSAddin, L"TessaryVSAddin", L"Halyard.TessaryVSAddin", LIBID_Halyard,
                             L"3.0"};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  // At process exit other DLLs may be gone already; only an explicit unload
  // releases what the module holds.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) ReleaseModuleTypeLibrary();
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (IsEqualCLSID(clsid, CLSID_TessaryVSAddin)) return g_addinFactory.QueryInterface(iid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return ModuleCanUnload() ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  HRESULT hr = RegisterModuleTypeLibrary();
  if (FAILED(hr)) return hr;
  hr = RegisterClassEntry(kAddinClass);
  if (FAILED(hr)) {
    UnregisterClassEntry(kAddinClass);
    UnregisterModuleTypeLibrary();
  }
  return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  HRESULT hr = UnregisterClassEntry(kAddinClass);
  HRESULT hr2 = UnregisterModuleTypeLibrary();
  return FAILED(hr) ? hr : hr2;
}
