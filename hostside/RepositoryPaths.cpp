#include "hostside/RepositoryPaths.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

#include "automation/Text.h"
#include "platform/PathText.h"

namespace halyard::hostside {

namespace {

std::string Forward(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string Normal(const std::string& s) {
  std::string n = platform::GenericTextOf(platform::PathOf(Forward(s)).lexically_normal());
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

// Absolute in either platform's sense: a Windows path read on this one
// is still not relative to anything here.
bool IsAbsolute(const std::string& s) {
  std::string f = Forward(s);
  if (!f.empty() && f[0] == '/') return true;
  return f.size() >= 2 && f[1] == ':' && std::isalpha(static_cast<unsigned char>(f[0]));
}

// The part of `path` below `folder`, or nullopt; file names compare
// without regard to case, as Visual Studio's do.
std::optional<std::string> Below(const std::string& path, const std::string& folder) {
  std::string p = Normal(path), f = Normal(folder);
  if (p.size() <= f.size() + 1 || p[f.size()] != '/') return std::nullopt;
  if (!automation::EqualsNoCase(p.substr(0, f.size()), f)) return std::nullopt;
  return p.substr(f.size() + 1);
}

std::string Backslashed(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Visits every stored path, down each root of the tree (a package's own
// before its sub-packages', those in order): `visit(path, what)` may change
// it.
void ForEachPath(standins::host::HostRepository& repo,
                 const std::function<void(std::string&, const std::string&)>& visit) {
  // Elements are named as code names them: below the linked package, its
  // sub-packages are namespaces. The prefix of the package visited and of
  // those above it.
  std::vector<std::string> prefixAt;
  auto atPackage = [&](standins::host::HostPackage& p, size_t depth) {
    prefixAt.resize(depth + 1);
    prefixAt[depth] = p.linked ? std::string() : (depth ? prefixAt[depth - 1] : std::string()) + p.name + "::";
    const std::string& prefix = prefixAt[depth];
    for (auto& e : p.elements)
      if (!e->codeFile.empty()) visit(e->codeFile, "the code file of " + prefix + e->name);
    if (p.contents) {
      pugi::xml_document doc;
      if (doc.load_string(p.contents->c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single)) {
        bool changed = false;
        for (auto x : doc.select_nodes("//GenFile")) {
          pugi::xml_node n = x.node();
          std::string path = n.text().get();
          if (path.empty()) continue;
          std::string before = path;
          visit(path, "the GenFile of " + prefix + n.parent().attribute("Name").value());
          if (path != before) {
            n.text() = path.c_str();
            changed = true;
          }
        }
        if (changed) {
          std::ostringstream text;
          doc.document_element().print(text, "", pugi::format_raw);
          p.contents = text.str();
        }
      }
    }
    return true;
  };
  for (auto& root : repo.Roots()) standins::host::WalkPackages(*root, atPackage);
}

}  // namespace

std::string StoredPath(const std::string& path, const std::string& folder) {
  if (path.empty() || !IsAbsolute(path)) return Backslashed(Forward(path));
  auto below = Below(path, folder);
  return below ? Backslashed(*below) : path;
}

std::string PathInSolution(const std::string& path, const std::string& folder) {
  return Forward(StoredPath(path, folder));
}

std::string AbsolutePath(const std::string& stored, const std::string& folder, const std::string& what) {
  if (stored.empty()) return stored;
  std::string joined = IsAbsolute(stored) ? Normal(stored) : Normal(Normal(folder) + "/" + Forward(stored));
  if (!Below(joined, folder))
    throw std::runtime_error(what + " (" + stored + ") lies outside the solution folder " + folder);
  return platform::TextOf(platform::PathOf(joined).make_preferred());
}

void ResolveRepositoryPaths(standins::host::HostRepository& repo, const std::string& folder) {
  // Every path is checked before any is changed.
  ForEachPath(repo, [&](std::string& path, const std::string& what) { (void)AbsolutePath(path, folder, what); });
  ForEachPath(repo, [&](std::string& path, const std::string& what) { path = AbsolutePath(path, folder, what); });
}

std::string RelativeRepositoryXml(standins::host::HostRepository& repo, const std::string& folder) {
  std::vector<std::string> absolute;
  ForEachPath(repo, [&](std::string& path, const std::string&) {
    absolute.push_back(path);
    path = StoredPath(path, folder);
  });
  std::string xml;
  auto restore = [&] {
    size_t i = 0;
    ForEachPath(repo, [&](std::string& path, const std::string&) {
      if (i < absolute.size()) path = absolute[i++];
    });
  };
  try {
    xml = repo.ToXml();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return xml;
}

}  // namespace halyard::hostside
