/*
 * Writes a fixed table of values under HKEY_CLASSES_ROOT and later removes the keys they hang
 * from. Registration walks the table in order, gets the text of each value from RegistryText and
 * stops at the first failure. Removal walks a second, shorter list of top keys and goes on past
 * failures. The two lists must be kept in step: a row under a new top key needs that key in
 * kQuilletKeys, or it stays behind after unregistration.
 */
#include "win32/quillet/QuilletRegistry.h"

#include <windows.h>

#include "treelist/resources/Strings.h"
#include "win32/com/WideText.h"

namespace win32 {

// These are macros so that the compiler joins them with the literal that follows, as in
// QUILLET_CONTROL L"\\ProgID". The class ids are spelled again in the CLSID values of the table,
// and the page's must equal CLSID_CQuilletPropPage; change them together.
#define QUILLET_CONTROL L"CLSID\\{9E9FB145-8829-4626-8715-A9002648CC5A}"
#define QUILLET_PAGE L"CLSID\\{4EC37A75-7508-4B03-9A94-33D5C8A5A926}"
#define QUILLET_UTILITY L"CLSID\\{27A85639-4EB9-4E09-8BAD-60E5863F337F}"
#define QUILLET_LIBID L"{DA1E7A6D-4C12-409A-8E6F-018BF6409897}"

// A row is key, value name, literal text, string table entry. A key with several values takes
// several rows, each of which opens the key anew.
const RegistryValue kQuilletRegistry[] = {
    // The tree-list compare control.
    {QUILLET_CONTROL, nullptr, nullptr, quillet::strings::kControlTypeName},
    {QUILLET_CONTROL L"\\InprocServer32", nullptr, L"%MODULE%", 0},
    {QUILLET_CONTROL L"\\InprocServer32", L"ThreadingModel", L"Apartment", 0},
    {QUILLET_CONTROL L"\\ProgID", nullptr, L"CorvaneCompareLib.QuilletCtrl.1", 0},
    {QUILLET_CONTROL L"\\Control", nullptr, nullptr, 0},  // a key without a value
    {QUILLET_CONTROL L"\\ToolboxBitmap32", nullptr, L"%MODULE%, 1", 0},
    // 0x20191: activate when visible, set client site first, inside-out,
    // cannot link inside, recompose on resize.
    {QUILLET_CONTROL L"\\MiscStatus", nullptr, L"0", 0},
    {QUILLET_CONTROL L"\\MiscStatus\\1", nullptr, L"131473", 0},
    {QUILLET_CONTROL L"\\TypeLib", nullptr, QUILLET_LIBID, 0},
    {QUILLET_CONTROL L"\\Version", nullptr, L"1.0", 0},
    {L"CorvaneCompareLib.QuilletCtrl.1", nullptr, nullptr, quillet::strings::kControlTypeName},
    {L"CorvaneCompareLib.QuilletCtrl.1\\CLSID", nullptr, L"{9E9FB145-8829-4626-8715-A9002648CC5A}", 0},
    // Its property page.
    {QUILLET_PAGE, nullptr, nullptr, quillet::strings::kPropPageTypeName},
    {QUILLET_PAGE L"\\InprocServer32", nullptr, L"%MODULE%", 0},
    {QUILLET_PAGE L"\\InprocServer32", L"ThreadingModel", L"Apartment", 0},
    {QUILLET_PAGE L"\\ProgID", nullptr, L"CorvaneCompareLib.QuilletPropPage.1", 0},
    {L"CorvaneCompareLib.QuilletPropPage.1", nullptr, nullptr, quillet::strings::kPropPageTypeName},
    {L"CorvaneCompareLib.QuilletPropPage.1\\CLSID", nullptr, L"{4EC37A75-7508-4B03-9A94-33D5C8A5A926}", 0},
    // The running-object utility.
    {QUILLET_UTILITY, nullptr, L"Utility", 0},
    {QUILLET_UTILITY L"\\InprocServer32", nullptr, L"%MODULE%", 0},
    {QUILLET_UTILITY L"\\InprocServer32", L"ThreadingModel", L"Apartment", 0},
    {QUILLET_UTILITY L"\\TypeLib", nullptr, QUILLET_LIBID, 0},
    {QUILLET_UTILITY L"\\Version", nullptr, L"1.0", 0},
    {QUILLET_UTILITY L"\\ProgID", nullptr, L"CorvaneCompareLib.Utility", 0},
    {L"CorvaneCompareLib.Utility", nullptr, L"Utility", 0},
    {L"CorvaneCompareLib.Utility\\CLSID", nullptr, L"{27A85639-4EB9-4E09-8BAD-60E5863F337F}", 0},
};
const size_t kQuilletRegistryCount = sizeof kQuilletRegistry / sizeof kQuilletRegistry[0];

const wchar_t* const kQuilletKeys[] = {
    QUILLET_CONTROL, L"CorvaneCompareLib.QuilletCtrl.1",   QUILLET_PAGE, L"CorvaneCompareLib.QuilletPropPage.1",
    QUILLET_UTILITY, L"CorvaneCompareLib.Utility",
};
const size_t kQuilletKeyCount = sizeof kQuilletKeys / sizeof kQuilletKeys[0];

// A string table entry wins over the literal. Only the first marker is replaced: for a module at
// C:\q.ocx, "%MODULE%, 1" becomes "C:\q.ocx, 1".
std::wstring RegistryText(const RegistryValue& value, const std::wstring& modulePath) {
  if (value.text) return ToWide(quillet::GetString(value.text));
  std::wstring text = value.value ? value.value : L"";
  const std::wstring marker = L"%MODULE%";
  if (auto at = text.find(marker); at != std::wstring::npos) text.replace(at, marker.size(), modulePath);
  return text;
}

HRESULT RegisterQuilletClasses(const std::wstring& modulePath) {
  for (size_t i = 0; i < kQuilletRegistryCount; ++i) {
    const RegistryValue& v = kQuilletRegistry[i];
    HKEY key = nullptr;
    // An existing key is opened and missing parents are created, so registering again overwrites
    // the values and the order of rows is free.
    LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, v.key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    if (!v.value && !v.text) {
      RegCloseKey(key);
      continue;
    }
    std::wstring text = RegistryText(v, modulePath);
    // The registry counts bytes and wants the terminator included: "1.0" is written as 8 bytes.
    rc = RegSetValueExW(key, v.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    // The key is closed before the result is tested, so a failed write does not leak the handle.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

HRESULT UnregisterQuilletClasses() {
  HRESULT result = S_OK;
  for (size_t i = 0; i < kQuilletKeyCount; ++i) {
    LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, kQuilletKeys[i]);
    if (rc == ERROR_SUCCESS) rc = RegDeleteKeyW(HKEY_CLASSES_ROOT, kQuilletKeys[i]);
    // The first real error is kept while the loop goes on, so one stubborn key does not keep the
    // others registered. ERROR_FILE_NOT_FOUND is passed over for either call, which covers a key
    // that the tree deletion has already removed itself.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND && SUCCEEDED(result)) result = HRESULT_FROM_WIN32(rc);
  }
  return result;
}

}  // namespace win32
