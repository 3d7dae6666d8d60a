// Quillet.ocx's entry points: class objects, unloading, self-registration.
#include <initguid.h>

#include <windows.h>
#include <commctrl.h>
#include <olectl.h>

#include "win32/com/ClassFactory.h"
#include "win32/com/Module.h"
#include "win32/com/TypeLibrary.h"
#include "win32/quillet/CorvaneCompareTreeObject.h"
#include "win32/quillet/QuilletRegistry.h"
#include "win32/quillet/UtilityObject.h"

using namespace win32;

namespace {

// Three static factories back all class requests: DllGetClassObject calls QueryInterface on these
// same objects, so a request allocates no factory here.
ClassFactory g_utilityFactory(&CreateUtility);
ClassFactory g_controlFactory(&CreateCorvaneCompareTree);
ClassFactory g_pageFactory(&CreateQuilletPropPage);

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
  }
  // A null reserved pointer on detach means the module is being unloaded by FreeLibrary, so what
  // it registered must go before its code does. At process exit the pointer is not null and the
  // cleanup is skipped, because the system reclaims everything then.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    ReleaseModuleTypeLibrary();
    UnregisterQuilletWindowClasses();
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (IsEqualCLSID(clsid, CLSID_Utility)) return g_utilityFactory.QueryInterface(iid, ppv);
  if (IsEqualCLSID(clsid, CLSID_CorvaneCompareTree)) return g_controlFactory.QueryInterface(iid, ppv);
  if (IsEqualCLSID(clsid, CLSID_CQuilletPropPage)) return g_pageFactory.QueryInterface(iid, ppv);
  // Reached when the class id matches none of the three; ppv has been nulled by then, so the
  // caller gets no stale pointer.
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return ModuleCanUnload() ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  // The two SELFREG codes tell the caller which half failed. The classes are not attempted when
  // the type library step fails.
  if (FAILED(RegisterModuleTypeLibrary())) return SELFREG_E_TYPELIB;
  if (FAILED(RegisterQuilletClasses(ThisModulePath()))) return SELFREG_E_CLASS;
  return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  if (FAILED(UnregisterModuleTypeLibrary())) return SELFREG_E_TYPELIB;
  if (FAILED(UnregisterQuilletClasses())) return SELFREG_E_CLASS;
  return S_OK;
}
