// FileLayer: the one way a run of the host changes files. The platform, the
// add-in, the stand-in Visual Studio and the host's own jobs all write through
// it, so whatever a run does to the disk passes one place.
//
//   platform::native::NativeFileSystem disk;
//   hostside::FileLayer files(disk);
//   files.WriteFileAtomic("Shop/Order.cs", bytes);  // passes Before(), then disk
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace halyard::hostside {

// FileChange: the kinds of change a run makes to the disk.
enum class FileChange { kWrite, kCreate, kRename, kRemove, kMakeDirectory };

class FileLayer : public platform::FileSystem {
 public:
  explicit FileLayer(platform::FileSystem& disk) : disk_(disk) {}

  bool Exists(const std::string& path) const override { return disk_.Exists(path); }
  bool IsDirectory(const std::string& path) const override { return disk_.IsDirectory(path); }
  std::string ReadFile(const std::string& path) const override { return disk_.ReadFile(path); }
  std::vector<std::string> ListFiles(const std::string& folder) const override { return disk_.ListFiles(folder); }
  std::optional<Stamp> GetStamp(const std::string& path) const override { return disk_.GetStamp(path); }
  std::string CurrentFolder() const override { return disk_.CurrentFolder(); }

  bool MakeDirectory(const std::string& path) override;
  void WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void CreateNewFile(const std::string& path, const std::string& bytes) override;
  void RemoveFile(const std::string& path) override;

  // Changes counts the changes that passed so far.
  uint64_t Changes() const { return changes_; }

 private:
  // Before is passed by every change, first and in order; the one place to
  // watch or stop a run's changes.
  void Before(FileChange change, const std::string& path);

  platform::FileSystem& disk_;
  uint64_t changes_ = 0;
};

}  // namespace halyard::hostside
