#include "platform/Platform.h"

namespace platform {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsSeparator(folder.back())) return folder + name;
  return folder + kPathSeparator + name;
}

std::string ParentFolder(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::string FileNameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace platform
