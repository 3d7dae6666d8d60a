#include "hostside/FileLayer.h"

namespace halyard::hostside {

void FileLayer::Before(FileChange, const std::string&) { ++changes_; }

bool FileLayer::MakeDirectory(const std::string& path) {
  Before(FileChange::kMakeDirectory, path);
  return disk_.MakeDirectory(path);
}

void FileLayer::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  Before(FileChange::kWrite, path);
  disk_.WriteFileAtomic(path, bytes);
}

void FileLayer::CreateNewFile(const std::string& path, const std::string& bytes) {
  Before(FileChange::kCreate, path);
  disk_.CreateNewFile(path, bytes);
}

void FileLayer::RemoveFile(const std::string& path) {
  Before(FileChange::kRemove, path);
  disk_.RemoveFile(path);
}

}  // namespace halyard::hostside
