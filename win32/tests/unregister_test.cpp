// Unregistering both modules with regsvr32 removes every key they wrote.
#include <gtest/gtest.h>

#include "win32/com/WideText.h"
#include "win32/tests/ComTestSupport.h"

namespace win32 {
namespace {

using namespace win32::testing;

DWORD RunProgram(std::wstring command) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return ~0u;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = ~0u;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}


TEST(Unregistration, LeavesNoKeyBehind) {
  // Both modules are built beside this program.
  const std::wstring folder = ToWide(BuildFolder());
  const std::wstring modules[] = {folder + L"\\Halyard.dll", folder + L"\\Quillet.ocx"};
  for (const auto& module : modules) {
    SCOPED_TRACE(FromWide(module));
    EXPECT_EQ(RunProgram(L"regsvr32.exe /u /s \"" + module + L"\""), 0u);
  }
  const wchar_t* keys[] = {
      L"CLSID\\{B1F41FC3-0CC2-49DD-84DB-2EA222CEC97C}",
      L"Halyard.TessaryVSAddin",
      L"TypeLib\\{90F58446-BD1E-4EE6-9907-827379F5510E}",
      L"Interface\\{5BEC4A0C-F774-4360-95DA-965854B7E6A2}",
      L"CLSID\\{27A85639-4EB9-4E09-8BAD-60E5863F337F}",
      L"CorvaneCompareLib.Utility",
      L"TypeLib\\{DA1E7A6D-4C12-409A-8E6F-018BF6409897}",
      L"Interface\\{25FFBECA-4E6D-4B50-AB0C-A50EDB894CA0}",
      L"CLSID\\{9E9FB145-8829-4626-8715-A9002648CC5A}",
      L"CorvaneCompareLib.QuilletCtrl.1",
      L"CLSID\\{4EC37A75-7508-4B03-9A94-33D5C8A5A926}",
      L"CorvaneCompareLib.QuilletPropPage.1",
      L"Interface\\{08F23B0B-A0AF-4A72-B5E4-A9AF822BA1B7}",
      L"Interface\\{77081577-CE2C-4AE6-B2CA-F9540A7ED0B0}",
  };
  for (const wchar_t* key : keys) {
    SCOPED_TRACE(FromWide(key));
    EXPECT_FALSE(ClassesKeyExists(key));
  }
  // A second unregistration finds nothing to do and still succeeds.
  for (const auto& module : modules) EXPECT_EQ(RunProgram(L"regsvr32.exe /u /s \"" + module + L"\""), 0u);
}

}  // namespace
}  // namespace win32
