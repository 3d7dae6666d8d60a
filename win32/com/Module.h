// Module: the count of live objects and locks that keeps a COM DLL loaded.
//
// Every COM object of the module counts itself from construction to
// destruction, and IClassFactory::LockServer adds locks; DllCanUnloadNow
// answers S_OK only when both are zero.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

void ModuleAddRef();
void ModuleRelease();
// True when no object and no lock keeps the module.
bool ModuleCanUnload();

// The module handle of the DLL (or program) this code is linked into.
HMODULE ThisModule();
// Its full path.
std::wstring ThisModulePath();

// ModuleReference: one count for the lifetime of an object.
class ModuleReference {
 public:
  ModuleReference() { ModuleAddRef(); }
  ModuleReference(const ModuleReference&) : ModuleReference() {}
  ModuleReference& operator=(const ModuleReference&) = default;
  ~ModuleReference() { ModuleRelease(); }
};

}  // namespace win32
