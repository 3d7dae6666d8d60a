/*
 * Splits, joins and sorts paths as plain text, without asking the file system.
 */
#include "platform/Platform.h"

#include <algorithm>

#include "automation/Text.h"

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
  // A separator at position 0 is the root itself, so "/y" gives "/" rather than an empty folder.
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::string FileNameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void SortAsListed(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    automation::NoCaseLess less;
    if (less(a, b)) return true;
    if (less(b, a)) return false;
    // Breaks ties between names that differ only in case, since std::sort keeps no order among
    // equals.
    return a < b;
  });
}

}  // namespace platform
