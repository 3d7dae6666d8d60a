// QuilletRegistry: every registry value Quillet.ocx writes for its classes,
// in one table, and the keys its unregistration removes. The type library
// is registered beside it (RegisterModuleTypeLibrary).
//
//   for (const RegistryValue& v : kQuilletRegistry) ...  // "%MODULE%": the module's path
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace win32 {

struct RegistryValue {
  const wchar_t* key;    // under HKEY_CLASSES_ROOT
  const wchar_t* name;   // null: the key's default value
  const wchar_t* value;  // "%MODULE%" stands for the module's full path;
                         // null (and no text): the key alone
  int32_t text;          // when not 0, the value is this entry of the string table
};

extern const RegistryValue kQuilletRegistry[];
extern const size_t kQuilletRegistryCount;
// The keys unregistration deletes with everything under them.
extern const wchar_t* const kQuilletKeys[];
extern const size_t kQuilletKeyCount;

// The value as written for the module at `modulePath`.
std::wstring RegistryText(const RegistryValue& value, const std::wstring& modulePath);

// Writes the table; the first failure's HRESULT.
HRESULT RegisterQuilletClasses(const std::wstring& modulePath);
// Deletes the keys; a key already gone counts as deleted.
HRESULT UnregisterQuilletClasses();

}  // namespace win32
