#include "hostside/FileLayer.h"

namespace halyard::hostside {

void FileLayer::Before(FileChange change, const std::string& path) {
  ++changes_;
  if (hook_) hook_(change, path, changes_, false);
}

void FileLayer::After(FileChange change, const std::string& path) {
  if (hook_) hook_(change, path, changes_, true);
}

bool FileLayer::MakeDirectory(const std::string& path) {
  Before(FileChange::kMakeDirectory, path);
  bool made = disk_.MakeDirectory(path);
  After(FileChange::kMakeDirectory, path);
  return made;
}

void FileLayer::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  Before(FileChange::kWrite, path);
  disk_.WriteFileAtomic(path, bytes);
  After(FileChange::kWrite, path);
}

void FileLayer::CreateNewFile(const std::string& path, const std::string& bytes) {
  Before(FileChange::kCreate, path);
  disk_.CreateNewFile(path, bytes);
  After(FileChange::kCreate, path);
}

void FileLayer::RemoveFile(const std::string& path) {
  Before(FileChange::kRemove, path);
  disk_.RemoveFile(path);
  After(FileChange::kRemove, path);
}

}  // namespace halyard::hostside
