// Quillet.ocx's entry points: class objects, unloading, self-registration.
#include <initguid.h>

#include <olectl.h>

#include "win32/com/ClassFactory.h"
#include "win32/com/Module.h"
#include "win32/com/TypeLibrary.h"
#include "win32/quillet/UtilityObject.h"

using namespace win32;

namespace {

ClassFactory g_utilityFactory(&CreateUtility);

// The classes the module registers: only those it can create.
const ClassEntry kClasses[] = {
    {CLSID_Utility, L"Utility", L"CorvaneCompareLib.Utility", LIBID_CorvaneCompareLib, L"1.0"},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) ReleaseModuleTypeLibrary();
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (IsEqualCLSID(clsid, CLSID_Utility)) return g_utilityFactory.QueryInterface(iid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return ModuleCanUnload() ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  if (FAILED(RegisterModuleTypeLibrary())) return SELFREG_E_TYPELIB;
  for (const ClassEntry& entry : kClasses)
    if (FAILED(RegisterClassEntry(entry))) return SELFREG_E_CLASS;
  return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  if (FAILED(UnregisterModuleTypeLibrary())) return SELFREG_E_TYPELIB;
  for (const ClassEntry& entry : kClasses)
    if (FAILED(UnregisterClassEntry(entry))) return SELFREG_E_CLASS;
  return S_OK;
}
