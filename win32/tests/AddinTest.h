// AddinTest: the fixture of the Wine tests that play the host of
// Halyard.dll: the COM apartment, a copy of the Shop example in a work
// folder of this process, the host's repository handed out as IDispatch,
// the package's connection record, a stand-in Visual Studio server over the
// copy, and the add-in created by its ProgID.
//
//   class Dialogs : public AddinTest {
//     void SetUp() override {
//       SetUpWork(L"halyard-dialogs-");
//       UseRepository(HostRepository::Load(...), kShopPackage);
//     }
//   };
//
// Kept out of ComTestSupport.cpp so that the programs linking that (the
// Windows host) need no GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "standins/host/HostRepository.h"
#include "win32/com/Bridge.h"
#include "win32/platform/WinPlatform.h"
#include "win32/tests/ComTestSupport.h"

namespace win32::testing {

class AddinTest : public ::testing::Test {
 protected:
  // COM, and a fresh copy of examples/Shop2005 below the temporary folder
  // in a folder named `prefix` and this process's id.
  void SetUpWork(const std::wstring& prefix) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    work_ = FreshTempFolder(prefix);
    std::filesystem::copy(std::filesystem::path(WindowsPath(std::string(HALYARD_EXAMPLES_DIR) + "/Shop2005")),
                          work_ / L"Shop2005", std::filesystem::copy_options::recursive);
    solution_ = work_ / L"Shop2005" / L"Shop.sln";
    ASSERT_TRUE(std::filesystem::exists(solution_));
  }

  // The host's repository, and the record of the package the test links;
  // none is left from an earlier test.
  void UseRepository(std::shared_ptr<standins::host::HostRepository> repository, const std::wstring& packageGuid) {
    repository_ = std::move(repository);
    repo_ = DispatchFromObject(repository_);
    record_ = ConnectionRecordPath(packageGuid);
    ASSERT_FALSE(record_.empty());
    std::error_code ec;
    std::filesystem::remove(record_, ec);
  }

  void TearDown() override {
    addin_.reset();
    server_.reset();
    repo_.reset();
    repository_.reset();
    std::error_code ec;
    if (!record_.empty()) std::filesystem::remove(record_, ec);
    if (!work_.empty()) std::filesystem::remove_all(work_, ec);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  // The stand-in Visual Studio 2005 over the copy, in a process of its own.
  void StartServer() {
    server_ = std::make_unique<VsServer>(BuildFolder() + "\\vs_server.exe", "8.0", L"\"" + solution_.wstring() + L"\"");
    ASSERT_TRUE(server_->Ready());
  }

  // The add-in by ProgID, connected to the repository.
  void Connect() {
    HRESULT hr = S_OK;
    addin_ = Create(L"Halyard.TessaryVSAddin", &hr);
    ASSERT_TRUE(addin_) << std::hex << hr;
    auto connect = CallByName(addin_.get(), L"Tessary_Connect", {Repo()});
    ASSERT_EQ(connect.hr, S_OK) << connect.description;
    ASSERT_STREQ(V_BSTR(connect.value.get()), L"Vantor");
  }

  // The record that links the package to the copy's Shop project, as the
  // connections dialog writes it.
  void WriteRecord() { ASSERT_TRUE(WriteShopRecord(record_.wstring(), solution_.wstring())); }

  VARIANT Repo() { return Disp(repo_.get()); }

  std::unique_ptr<VsServer> server_;
  ComPtr<IDispatch> addin_;
  std::shared_ptr<standins::host::HostRepository> repository_;
  ComPtr<IDispatch> repo_;
  std::filesystem::path work_, solution_, record_;
};

}  // namespace win32::testing
