// The Windows file system's stamps: what tells the project GUID cache that
// a project file must be read again.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "automation/Error.h"

#include "win32/com/WideText.h"
#include "win32/platform/WinPlatform.h"

namespace win32 {
namespace {

class FileStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::wstring(temp) + L"halyard-stamp-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    DeleteFileW((folder_ + L"\\a.csproj").c_str());
    DeleteFileW((folder_ + L"\\a.tmp").c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring Path(const wchar_t* name) const { return folder_ + L"\\" + name; }
  // Writes `bytes` into the file in place (the same file stays).
  static void Overwrite(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    SetEndOfFile(file);
    CloseHandle(file);
  }
  static FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
  }
  static void SetWriteTime(const std::wstring& path, const FILETIME& time) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
  }

  WinFileSystem files_;
  std::wstring folder_;
};

TEST_F(FileStampTest, ChangesWhenTheContentMayHaveChanged) {
  const std::wstring project = Path(L"a.csproj");
  const std::string path = FromWide(project);
  EXPECT_FALSE(files_.GetStamp(path));
  EXPECT_FALSE(files_.GetStamp(FromWide(folder_)));  // a folder has none

  Overwrite(project, "<Project>{11111111}</Project>");
  const auto first = files_.GetStamp(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 29u);
  EXPECT_EQ(files_.GetStamp(path), first);  // unchanged

  // The same size, written in place, its time set back.
  const FILETIME time = WriteTime(project);
  Overwrite(project, "<Project>{22222222}</Project>");
  SetWriteTime(project, time);
  const auto rewritten = files_.GetStamp(path);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->modified, first->modified);
  EXPECT_NE(rewritten, first);

  // Saved by replacing the file with another of the same size and time.
  const std::wstring saved = Path(L"a.tmp");
  Overwrite(saved, "<Project>{33333333}</Project>");
  SetWriteTime(saved, WriteTime(project));
  ASSERT_TRUE(MoveFileExW(saved.c_str(), project.c_str(), MOVEFILE_REPLACE_EXISTING));
  const auto replaced = files_.GetStamp(path);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->modified, rewritten->modified);
  EXPECT_NE(replaced, rewritten);
}

// Every file error names the file the caller asked for: never a temporary
// file, never nothing.
TEST_F(FileStampTest, ErrorsNameTheFile) {
  const std::string missing = FromWide(folder_) + "\\missing\\Order.cs";
  struct Row {
    const char* operation;
    std::function<void()> call;
    int32_t number;
  } rows[] = {
      {"write", [&] { files_.WriteFileAtomic(missing, "x"); }, automation::errors::kPathNotFound},
      {"create", [&] { files_.CreateNewFile(missing, "x"); }, automation::errors::kPathNotFound},
      {"read", [&] { files_.ReadFile(missing); }, automation::errors::kPathNotFound},
      {"remove", [&] { files_.RemoveFile(missing); }, automation::errors::kPathNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.Number(), row.number);
      EXPECT_EQ(e.Description(), "Path not found: " + missing);
    }
  }
}

}  // namespace
}  // namespace win32
