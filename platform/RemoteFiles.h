// RemoteFiles: one process's file system lent to another through an
// automation object, so that a program serving automation calls (the
// stand-in Visual Studio) reads and writes through the caller's files and
// the caller's run keeps every change in one place.
//
//   automation::ObjectPtr lent = platform::LendFiles(layer);     // caller
//   platform::RemoteFileSystem files(lentObjectAsReceived);      // server
//   files.WriteFileAtomic("C:\\Shop\\Shop.csproj", bytes);       // the caller's layer
//
// Bytes cross as hexadecimal text: a file need not be UTF-8, and the
// automation bridge carries strings as UTF-16. Errors cross with their
// numbers.
#pragma once

#include <string>

#include "automation/Object.h"
#include "platform/Platform.h"

namespace platform {

// LendFiles returns an automation object whose members are `files`'
// operations; `files` must outlive it.
automation::ObjectPtr LendFiles(FileSystem& files);

// RemoteFileSystem: a FileSystem whose every operation is a call to an
// object LendFiles made (in this process or another).
class RemoteFileSystem final : public FileSystem {
 public:
  explicit RemoteFileSystem(automation::ObjectPtr lent) : lent_(std::move(lent)) {}

  bool Exists(const std::string& path) const override;
  bool IsDirectory(const std::string& path) const override;
  bool MakeDirectory(const std::string& path) override;
  std::string ReadFile(const std::string& path) const override;
  void WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void CreateNewFile(const std::string& path, const std::string& bytes) override;
  void RemoveFile(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  std::optional<Stamp> GetStamp(const std::string& path) const override;
  std::string CurrentFolder() const override;

 private:
  automation::ObjectPtr lent_;
};

}  // namespace platform
