// Loading solution folders from disk: .sln files, project files of the
// three releases, source-control state.
#include "standins/visualstudio/Loader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <pugixml.hpp>

#include "automation/Text.h"
#include "platform/TextFile.h"
#include "standins/visualstudio/internal/Instance.h"

namespace standins::vs {

using automation::EqualsNoCase;
using automation::Error;

namespace {

// Solution folders a solution may nest; Visual Studio's own dialogs make
// nothing near it.
constexpr int kMaxFolderDepth = 256;

// Fail always throws, which is what makes [[noreturn]] hold here.
[[noreturn]] void TooDeep(const std::string& solution) {
  Fail(kFail, "The solution's folders nest more than " + std::to_string(kMaxFolderDepth) + " levels deep: " + solution);
}

}  // namespace

// ---- text

namespace {

// Bytes below 0x80 and from 0xA0 up are their own code points; those between go through the table,
// so 0x85 takes k80[5], 0x2026. Each byte gives some character, so this cannot fail and suits as
// the last resort in DecodeText.
std::string FromWindows1252(const std::string& s) {
  static const uint16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  for (char ch : s) {
    // Where char is signed, a byte above 0x7F would be negative: it would pass the test below 0x80
    // and miss the table.
    auto c = static_cast<unsigned char>(ch);
    automation::AppendUtf8(out, c < 0x80 ? c : c < 0xA0 ? k80[c - 0x80] : c);
  }
  return out;
}

}  // namespace

// A byte order mark decides first. Without one, text that is valid UTF-8 is returned as it is, and
// anything else is read as Windows-1252. hadBom may be null, and is set to true only for the UTF-8
// mark, not for the UTF-16 ones.
std::string DecodeText(const std::string& bytes, bool* hadBom) {
  if (hadBom) *hadBom = false;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    if (hadBom) *hadBom = true;
    std::string rest = bytes.substr(3);
    // A UTF-8 mark is not taken as proof: if the rest is not valid UTF-8, it is still read as
    // Windows-1252.
    return platform::IsUtf8(rest) ? rest : FromWindows1252(rest);
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return automation::Utf16ToUtf8(std::string_view(bytes).substr(2), false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return automation::Utf16ToUtf8(std::string_view(bytes).substr(2), true);
  return platform::IsUtf8(bytes) ? bytes : FromWindows1252(bytes);
}

// ---- .sln

namespace {

// The quoted strings of a line, in order.
std::vector<std::string> Quoted(std::string_view line) {
  // For Project("{T}") = "App", "App\App.csproj", "{G}" this gives four strings: {T}, App,
  // App\App.csproj and {G}. A quote that is not closed ends the search, and what follows it is
  // dropped.
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    size_t open = line.find('"', i);
    if (open == std::string_view::npos) break;
    size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) break;
    out.emplace_back(line.substr(open + 1, close - open - 1));
    i = close + 1;
  }
  return out;
}

std::string TrimAll(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

}  // namespace

// Reads line by line, with `where` telling which block the line stands in. Lines that mean nothing
// in their block are skipped rather than refused. A text without the header line leaves
// formatVersion empty, which OpenSolutionFromDisk takes as "not a solution file".
SolutionFile ParseSolutionFile(const std::string& text) {
  SolutionFile file;
  enum class Where { Top, Project, ProjectSection, Global, Nested, OtherGlobal } where = Where::Top;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = TrimAll(std::string_view(text).substr(start, (end == std::string::npos ? text.size() : end) - start));
    // Going one past the size ends the loop after a last line that has no newline. The '\r' of a
    // Windows line end is removed by TrimAll.
    start = end == std::string::npos ? text.size() + 1 : end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string header = "Microsoft Visual Studio Solution File, Format Version ";
    // Looked for in any block, so it need not be the first line; once a version is stored, later
    // headers are ignored.
    if (file.formatVersion.empty() && automation::StartsWith(line, header)) {
      file.formatVersion = TrimAll(line.substr(header.size()));
      continue;
    }
    switch (where) {
      case Where::Top:
        if (automation::StartsWith(line, "Project(")) {
          auto q = Quoted(line);
          // The strings are the type guid, name, path and project guid. With fewer than four the
          // state stays at Top, so the lines of that broken entry are passed over until the next
          // Project or Global.
          if (q.size() >= 4) {
            file.projects.push_back({automation::ToUpperAscii(q[0]), q[1], q[2], q[3], {}});
            where = Where::Project;
          }
        } else if (line == "Global") {
          where = Where::Global;
        }
        break;
      case Where::Project:
        if (line == "EndProject") where = Where::Top;
        else if (automation::StartsWith(line, "ProjectSection(")) where = Where::ProjectSection;
        break;
      case Where::ProjectSection:
        // EndProject also ends a section that was not closed, so one missing line does not swallow
        // the projects after it.
        if (line == "EndProjectSection") {
          where = Where::Project;
        } else if (line == "EndProject") {
          where = Where::Top;
        } else if (auto eq = line.find('='); eq != std::string::npos && !file.projects.empty()) {
          std::string item = TrimAll(line.substr(0, eq));
          // Keys that start with '{' are guids rather than file names. Other keys are gathered for
          // any kind of entry, but OpenSolutionFromDisk uses them only for solution folders.
          if (!item.empty() && item[0] != '{') file.projects.back().solutionItems.push_back(item);
        }
        break;
      case Where::Global:
        if (line == "EndGlobal") where = Where::Top;
        else if (automation::StartsWith(line, "GlobalSection(NestedProjects)")) where = Where::Nested;
        else if (automation::StartsWith(line, "GlobalSection(")) where = Where::OtherGlobal;
        break;
      case Where::Nested:
        if (line == "EndGlobalSection") {
          where = Where::Global;
        } else if (auto eq = line.find('='); eq != std::string::npos) {
          // Child first, then parent. Both are put in upper case because OpenSolutionFromDisk
          // looks them up in a map with upper-case keys.
          file.nesting.emplace_back(automation::ToUpperAscii(TrimAll(line.substr(0, eq))),
                                    automation::ToUpperAscii(TrimAll(line.substr(eq + 1))));
        }
        break;
      case Where::OtherGlobal:
        // Other sections have "a = b" lines too; staying in this state keeps them from being taken
        // for nesting.
        if (line == "EndGlobalSection") where = Where::Global;
        break;
    }
  }
  return file;
}

// ---- projects

namespace {

// Project and solution files may write either separator; the path classes of the platform need its
// own.
std::string NativePath(std::string relative) {
  for (char& c : relative)
    if (c == '\\' || c == '/') c = platform::kPathSeparator;
  return relative;
}

// An empty result means the extension says nothing, and LoadProject then falls back on the type
// guid from the solution file.
std::string KindOfExtension(const std::string& path) {
  if (automation::EndsWithNoCase(path, ".csproj")) return kind::kCSharpProject;
  if (automation::EndsWithNoCase(path, ".vbproj")) return kind::kVBProject;
  if (automation::EndsWithNoCase(path, ".vcproj")) return kind::kCppProject;
  if (automation::EndsWithNoCase(path, ".vjsproj")) return kind::kJSharpProject;
  return {};
}

// One item as read from a project file. ReadMsBuild and Read2003 only collect these; AddSpecs
// makes the project items once the whole list is known.
struct ItemSpec {
  std::string relative;  // to the project folder, as written
  bool folder = false;
  bool designer = false;
  // As written, relative to this item's own folder; empty for an item that stands by itself.
  std::string dependentUpon;
};

// A missing child gives an empty string, as pugixml answers a null node with empty text, so
// callers need no check of their own.
std::string ChildText(const pugi::xml_node& n, const char* name) { return n.child(name).text().as_string(); }

// Whether `name` matches an item pattern's file part: '*' any run of
// characters, '?' any one, letters without regard to case (as the build
// engine matches names on Windows).
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // starP is the last '*' met and starN the place in the name where its run currently ends. On a
  // mismatch the run grows by one character and matching resumes after the star. "*.cs" against
  // "a.b.cs" first tries ".b", fails at 'b', and goes on until ".cs" fits at the end.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++, starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so the match holds only if nothing but stars was left in the
  // pattern.
  return p == pattern.size();
}

// An item's Include (or Exclude) as the files it names, relative to the
// project folder as written: a list separated by ';', each part a file or a
// pattern with '*' and '?' in its file name, expanded over the files of its
// folder in listing order. Parts naming properties ("$(...)") or patterns in
// folder names ("**", "Gen*\x.cs") are not evaluated and name nothing.
std::vector<std::string> IncludedFiles(const std::string& include, const std::string& projectFolder,
                                       const platform::FileSystem& files) {
  std::vector<std::string> named;
  size_t start = 0;
  while (start <= include.size()) {
    size_t end = include.find(';', start);
    if (end == std::string::npos) end = include.size();
    std::string part = automation::Trim(include.substr(start, end - start));
    start = end + 1;
    if (part.empty() || part.find('$') != std::string::npos) continue;
    size_t cut = part.find_last_of("\\/");
    // Keeps its trailing separator, so folder part plus listed name is again a path as the project
    // file would write it.
    std::string folderPart = cut == std::string::npos ? std::string() : part.substr(0, cut + 1);
    std::string filePart = cut == std::string::npos ? part : part.substr(cut + 1);
    if (folderPart.find_first_of("*?") != std::string::npos) continue;
    if (filePart.find_first_of("*?") == std::string::npos) {
      // A plain name is taken without looking at the disk, so a missing file is still named. With
      // B.cs and C.txt in Forms, "a.cs;Forms\*.cs" gives a.cs and Forms\B.cs.
      named.push_back(part);
      continue;
    }
    std::vector<std::string> listed;
    try {
      listed = files.ListFiles(platform::JoinPath(projectFolder, NativePath(folderPart)));
    } catch (const Error&) {
      continue;  // a folder that is not there names no file
    }
    // Fixes the order before matching, since the order of the result becomes the order of the
    // project's items.
    platform::SortAsListed(listed);
    for (const std::string& name : listed)
      if (MatchesPattern(filePart, name)) named.push_back(folderPart + name);
  }
  return named;
}

bool ReadMsBuild(const pugi::xml_node& root, Project& p, std::vector<ItemSpec>& items,
                 const platform::FileSystem& files) {
  // Walks all property groups without evaluating their conditions. For the guid, root namespace
  // and assembly name, the first group that has the value wins.
  for (auto group : root.children("PropertyGroup")) {
    if (p.guid.empty() && group.child("ProjectGuid")) p.guid = ChildText(group, "ProjectGuid");
    if (group.child("RootNamespace") && !p.properties.count("RootNamespace"))
      p.properties["RootNamespace"] = Variant(ChildText(group, "RootNamespace"));
    if (group.child("AssemblyName") && !p.properties.count("AssemblyName"))
      p.properties["AssemblyName"] = Variant(ChildText(group, "AssemblyName"));
    // A group may replace the value as long as it is still "Debug"; after "Release" has been
    // taken, later groups change nothing. A blank element is passed over.
    if (group.child("Configuration") && p.configuration == "Debug") {
      std::string c = automation::Trim(ChildText(group, "Configuration"));
      if (!c.empty()) p.configuration = c;
    }
  }
  for (auto group : root.children("ItemGroup")) {
    for (auto item : group.children()) {
      std::string tag = item.name();
      // Other item types, such as references, are not files of the project tree and are skipped.
      if (tag != "Compile" && tag != "None" && tag != "Content" && tag != "EmbeddedResource" && tag != "Page" &&
          tag != "Folder")
        continue;
      std::string include = item.attribute("Include").as_string();
      if (include.empty()) continue;
      ItemSpec spec;
      spec.folder = tag == "Folder";
      spec.designer = EqualsNoCase(ChildText(item, "SubType"), "Form") ||
                      EqualsNoCase(ChildText(item, "SubType"), "UserControl");
      spec.dependentUpon = ChildText(item, "DependentUpon");
      // Folders and plain names go in as written, with no look at the disk and no check for
      // duplicates; only lists, patterns and property names need the expansion below.
      if (spec.folder || include.find_first_of(";*?$") == std::string::npos) {
        spec.relative = include;
        items.push_back(spec);
        continue;
      }
      // A file a pattern names again (or one listed before it) is one item.
      std::vector<std::string> excluded = IncludedFiles(item.attribute("Exclude").as_string(), p.folder, files);
      for (std::string& relative : IncludedFiles(include, p.folder, files)) {
        // Compares with separators made equal and without regard to case, so "Forms/a.cs" and
        // "forms\A.cs" are one file.
        auto same = [&](const std::string& other) { return EqualsNoCase(NativePath(other), NativePath(relative)); };
        if (std::any_of(excluded.begin(), excluded.end(), same) ||
            std::any_of(items.begin(), items.end(), [&](const ItemSpec& i) { return same(i.relative); }))
          continue;
        // The same spec is used for each file of the pattern, so all of them share its SubType and
        // DependentUpon. The move comes after the comparisons, which still read the name.
        spec.relative = std::move(relative);
        items.push_back(spec);
      }
    }
  }
  return true;
}

// The root's first child element holds everything: Build with its settings, and Files. Returns
// false if there is no such element, and LoadProject then marks the project unloaded. Missing
// nodes further down need no checks, because pugixml's null nodes give empty values and no
// children.
bool Read2003(const pugi::xml_node& root, Project& p, std::vector<ItemSpec>& items) {
  pugi::xml_node body = root.first_child();
  while (body && body.type() != pugi::node_element) body = body.next_sibling();
  if (!body) return false;
  p.guid = body.attribute("ProjectGuid").as_string();
  auto settings = body.child("Build").child("Settings");
  if (settings.attribute("RootNamespace"))
    p.properties["RootNamespace"] = Variant(std::string(settings.attribute("RootNamespace").as_string()));
  if (settings.attribute("AssemblyName"))
    p.properties["AssemblyName"] = Variant(std::string(settings.attribute("AssemblyName").as_string()));
  auto config = body.child("Build").child("Config");
  // Takes the first Config listed; without a name the project keeps the configuration it had.
  if (config.attribute("Name")) p.configuration = config.attribute("Name").as_string();
  for (auto file : body.child("Files").child("Include").children()) {
    std::string rel = file.attribute("RelPath").as_string();
    if (rel.empty()) continue;
    ItemSpec spec;
    // A linked file keeps its own place: RelPath is only where the project
    // shows it, Link the file itself, relative to the project's folder.
    std::string link = file.attribute("Link").as_string();
    spec.relative = link.empty() ? rel : link;
    spec.folder = std::string(file.name()) == "Folder";
    spec.designer = EqualsNoCase(file.attribute("SubType").as_string(), "Form") ||
                    EqualsNoCase(file.attribute("SubType").as_string(), "UserControl");
    spec.dependentUpon = file.attribute("DependentUpon").as_string();
    items.push_back(spec);
  }
  return true;
}

// Builds the items directly, without ItemSpec, because filters already nest in the file as the
// tree does. A null parent puts them at the top of the project. The project must already be held
// by a shared_ptr, as the items link back to it.
void ReadVcFiles(const pugi::xml_node& node, Project& p, const std::shared_ptr<ProjectItem>& parent, int depth) {
  // Bounds the recursion. The first call has depth 0, so a 65th nested filter is still added but
  // its contents are not read.
  if (depth > 64) return;
  auto instance = p.InstancePtr();
  auto self = std::static_pointer_cast<Project>(p.shared_from_this());
  auto& list = parent ? parent->items : p.items;
  for (auto child : node.children()) {
    std::string tag = child.name();
    if (tag == "Filter") {
      std::string name = child.attribute("Name").as_string();
      // A filter is only a grouping in the file: its path is made from the project folder and its
      // own name, even when it is nested, and nothing here looks for it on disk.
      auto folder = std::make_shared<ProjectItem>(instance, name, platform::JoinPath(p.folder, name),
                                                  "{6BB5F8F0-4483-11D3-8BCF-00C04F8EC28C}");
      folder->project = self;
      folder->parentItem = parent;
      list.push_back(folder);
      ReadVcFiles(child, p, folder, depth + 1);
    } else if (tag == "File") {
      std::string rel = child.attribute("RelativePath").as_string();
      if (rel.empty()) continue;
      // Drops the leading ".\" so that the item's path is the project folder plus the plain name.
      if (automation::StartsWith(rel, ".\\") || automation::StartsWith(rel, "./")) rel = rel.substr(2);
      std::string path = platform::JoinPath(p.folder, NativePath(rel));
      auto item = std::make_shared<ProjectItem>(instance, platform::FileNameOf(path), path, kind::kPhysicalFile);
      item->project = self;
      item->parentItem = parent;
      list.push_back(item);
    }
  }
}

// Whether a path as a project file writes it names a file outside the
// project's folder: it climbs out with "..", or it is a full path.
bool LeavesFolder(const std::string& relative) {
  std::filesystem::path path(relative);
  if (path.has_root_path()) return true;
  // Counts levels below the project folder. "a/../b.cs" goes 1, 0, 1 and stays inside;
  // "a/../../b.cs" goes 1, 0, -1 and leaves. The path must use the platform's separators, or a
  // backslash would not split it everywhere; AddSpecs converts it first.
  int depth = 0;
  for (const auto& part : path) {
    if (part == "..") --depth;
    else if (part != "." && !part.empty()) ++depth;
    // Tested at each part, so "../App/x.cs" counts as outside even if App is the project's own
    // folder.
    if (depth < 0) return true;
  }
  return false;
}

// Gives null when the project has no item at that path; AddSpecs uses this to find the parent of a
// dependent file.
std::shared_ptr<ProjectItem> FindByRelative(Project& p, const std::string& relative) {
  std::string path = platform::JoinPath(p.folder, NativePath(relative));
  ProjectItem* item = p.FindItemByPath(path);
  return item ? std::static_pointer_cast<ProjectItem>(item->shared_from_this()) : nullptr;
}

// Works in three steps: items that stand by themselves, then dependent ones, then the paths of the
// dependent ones. For a vcproj the list is empty, and only the last step and the closing
// ItemsChanged apply.
void AddSpecs(Project& p, const std::vector<ItemSpec>& specs) {
  // Dependent files (a form's designer part) go below their parent, as
  // Visual Studio nests them; the parent may come later in the file.
  for (const ItemSpec& spec : specs) {
    if (!spec.dependentUpon.empty()) continue;
    if (!spec.folder && LeavesFolder(NativePath(spec.relative))) {
      // A file outside the project's folder is a link at the top, named by
      // its file, as a file added from there is; its path is the file's own.
      std::string path = std::filesystem::path(platform::JoinPath(p.folder, NativePath(spec.relative)))
                             .lexically_normal()
                             .string();
      // The path is normalised by now, so "..\Common\..\A.cs" and "..\A.cs" are the same file and
      // the second is left out.
      if (p.FindItemByPath(path)) continue;
      p.AddLinkedFile(path).designer = spec.designer;
      continue;
    }
    ProjectItem& item = spec.folder ? p.AddFolder(NativePath(spec.relative)) : p.AddFile(NativePath(spec.relative));
    if (spec.designer) item.designer = true;
  }
  for (const ItemSpec& spec : specs) {
    if (spec.dependentUpon.empty()) continue;
    // DependentUpon names the parent without the folder, so the item's own folder is put before
    // it: "Forms\Main.Designer.cs" depending on "Main.cs" looks for "Forms\Main.cs". If no such
    // parent exists, the file is added as an ordinary one instead of being lost.
    std::string folderPart = platform::ParentFolder(NativePath(spec.relative));
    std::string parentRel = spec.relative.find_first_of("\\/") != std::string::npos
                                ? platform::JoinPath(folderPart, NativePath(spec.dependentUpon))
                                : spec.dependentUpon;
    auto parent = FindByRelative(p, parentRel);
    if (parent)
      parent->AddFile(platform::FileNameOf(NativePath(spec.relative)));
    else
      p.AddFile(NativePath(spec.relative));
  }
  // A dependent item's path is its own file, beside its parent's.
  for (ProjectItem* item : p.AllItems()) {
    auto parent = item->parentItem.lock();
    // Items below a folder are left as they are. Below a file such as Forms\Main.cs, the child
    // Main.Designer.cs gets the path Forms\Main.Designer.cs.
    if (parent && !parent->IsFolder() && !item->IsFolder())
      item->path = platform::JoinPath(platform::ParentFolder(parent->path), item->name);
  }
  // Comes last, after the paths above were written straight into the items.
  p.ItemsChanged();
}

// The project's C# files, read in order and parsed on a few threads: a
// large solution's parse is most of its load, and more threads buy little
// beside what else a session loads meanwhile. Each item gets its code in
// file order, as a parse one by one would give it.
void ParseSources(Instance& instance, Project& project) {
  // Holds the text and its result in one place. Parsing may read the text on another thread, so
  // the list must not grow once the threads have started.
  struct Source {
    ProjectItem* item;
    std::string text;
    ParsedCSharp parsed;
  };
  std::vector<Source> sources;
  for (ProjectItem* item : project.AllItems()) {
    if (item->IsFolder() || !automation::EndsWithNoCase(item->path, ".cs")) continue;
    bool found = false;
    // Read here on the calling thread; the worker threads only run ParseCSharp.
    std::string text = instance.SourceText(*item, &found);
    // Set whether or not the text was found; a file without text simply gets no code attached
    // here.
    item->parsed = true;
    if (found) sources.push_back({item, std::move(text), {}});
  }
  constexpr size_t kFilesPerThread = 16;
  // One thread per 16 files begun, at most 4 and at most what the hardware offers: 40 files on 8
  // cores give min(8, 4, 3) = 3. hardware_concurrency may answer 0 for "unknown", hence the max
  // with 1. An empty list gives 0, which the test below treats like 1.
  size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 4,
                                     (sources.size() + kFilesPerThread - 1) / kFilesPerThread});
  // The next file to parse. Each index is handed out once, so each `parsed` is written by one
  // thread and needs no lock.
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    // An exception that left a thread's function would end the process, so it is kept here and
    // thrown again after the join.
    try {
      for (size_t i; (i = next++) < sources.size();) sources[i].parsed = ParseCSharp(instance, sources[i].text);
    } catch (...) {
      std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      // Makes the other threads stop after the file they are on.
      next = sources.size();
    }
  };
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does its share too.
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
  }
  // Thrown only after all threads have joined, since they use this function's locals. Nothing has
  // been attached at this point.
  if (failure) std::rethrow_exception(failure);
  for (auto& source : sources) AttachParsed(*source.item, std::move(source.parsed));
}

// A project file that cannot be read, is not XML or has an unknown root gives a project marked
// unloaded, so one bad project does not keep the solution from opening. An error from ParseSources
// is not caught here and does end the load.
std::shared_ptr<Project> LoadProject(Instance& instance, const SolutionFile::Entry& entry, const std::string& path) {
  // The file's extension goes before the type guid in the solution file.
  std::string kindGuid = KindOfExtension(path);
  if (kindGuid.empty()) kindGuid = entry.typeGuid;
  auto project = std::make_shared<Project>(instance.shared_from_this(), entry.name, kindGuid);
  project->guid = entry.guid;
  project->fullName = path;
  project->folder = platform::ParentFolder(path);
  project->uniqueName = entry.path;
  project->fromDisk = true;

  std::string bytes;
  try {
    bytes = instance.files.ReadFile(path);
  } catch (const Error&) {
    project->unloaded = true;
    return project;
  }
  std::string text = DecodeText(bytes);
  pugi::xml_document doc;
  // The text is UTF-8 after DecodeText, whatever encoding its XML declaration names, so the
  // encoding is stated rather than detected.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
    project->unloaded = true;
    return project;
  }
  pugi::xml_node root = doc.document_element();
  std::string rootName = root.name();
  std::vector<ItemSpec> specs;
  // Cleared so that the project file's own guid is taken; ReadMsBuild fills it only while it is
  // empty. The solution's guid comes back below if the file has none.
  project->guid.clear();
  if (rootName == "Project") {
    project->fileFormat = "msbuild";
    ReadMsBuild(root, *project, specs, instance.files);
  } else if (rootName == "VisualStudioProject" && EqualsNoCase(root.attribute("ProjectType").as_string(), "Visual C++")) {
    // C++ projects share the root name with the 2003 format, so ProjectType has to tell them apart
    // before the general case is tried.
    project->fileFormat = "vcproj";
    project->guid = root.attribute("ProjectGUID").as_string();
    if (root.attribute("RootNamespace"))
      project->properties["RootNamespace"] = Variant(std::string(root.attribute("RootNamespace").as_string()));
    ReadVcFiles(root.child("Files"), *project, nullptr, 0);
  } else if (rootName == "VisualStudioProject") {
    project->fileFormat = "2003";
    if (!Read2003(root, *project, specs)) {
      project->unloaded = true;
      return project;
    }
  } else {
    project->unloaded = true;
    return project;
  }
  if (project->guid.empty()) project->guid = entry.guid;
  AddSpecs(*project, specs);
  bool csharp = EqualsNoCase(project->kind, kind::kCSharpProject);
  if (csharp || EqualsNoCase(project->kind, kind::kVBProject)) project->AddStandardReferences();
  // Runs after AddSpecs, because it goes over the finished items and their final paths.
  if (csharp) ParseSources(instance, *project);
  return project;
}

// "<state> <path>" lines; the path is relative to the solution folder.
void ReadSourceControl(Instance& instance, const std::string& solutionFolder) {
  std::string file = platform::JoinPath(solutionFolder, "sourcecontrol.txt");
  // The file is optional: if it is missing or unreadable, nothing is recorded and the solution
  // still opens.
  if (!instance.files.Exists(file)) return;
  std::string text;
  try {
    text = DecodeText(instance.files.ReadFile(file));
  } catch (const Error&) {
    return;
  }
  for (auto& raw : automation::Split(text, '\n')) {
    std::string line = TrimAll(raw);
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first blank only, so the path itself may contain spaces.
    auto space = line.find_first_of(" \t");
    if (space == std::string::npos) continue;
    std::string state = line.substr(0, space);
    std::string rel = TrimAll(line.substr(space + 1));
    bool checkedOut = EqualsNoCase(state, "checkedout");
    if (!checkedOut && !EqualsNoCase(state, "controlled")) continue;
    // True means checked out, false under control but not checked out; a file that is not listed
    // has no entry. If a file is listed twice, the later line wins.
    instance.sourceControl[NormalizePath(platform::JoinPath(solutionFolder, NativePath(rel)))] = checkedOut;
  }
}

}  // namespace

// Builds the whole tree first and replaces the instance's solution, documents, windows and
// source-control state only at the end, so a solution file refused on the way leaves those as they
// were.
void OpenSolutionFromDisk(Instance& instance, const std::string& path) {
  auto solution = std::make_shared<Solution>(instance.shared_from_this());
  solution->fullName = path;
  solution->isOpen = true;
  if (instance.solutionOpener) {
    VisualStudio handle(instance.shared_from_this());
    // An opener that returns true has taken over: its solution is installed and nothing is read
    // from disk. On false the load goes on with the same Solution object.
    if (instance.solutionOpener(handle, *solution, path)) {
      instance.solution = solution;
      return;
    }
  }
  std::string bytes;
  try {
    bytes = instance.files.ReadFile(path);
  } catch (const Error&) {
    Fail(kFileNotFoundHr, "The solution file cannot be opened: " + path);
  }
  SolutionFile file = ParseSolutionFile(DecodeText(bytes));
  if (file.formatVersion.empty()) Fail(kFail, "The file is not a solution file: " + path);
  // The formats of the three releases; any other one cannot be read.
  if (file.formatVersion != "8.00" && file.formatVersion != "9.00" && file.formatVersion != "10.00")
    Fail(kFail, "The solution file's format version " + file.formatVersion +
                    " is not one of 8.00, 9.00 and 10.00: " + path);
  solution->formatVersion = file.formatVersion;
  std::string folder = platform::ParentFolder(path);

  // byGuid serves the nesting lines, order keeps the sequence of the file. If two entries share a
  // guid, the later one answers for it in byGuid, while both stay in order.
  std::map<std::string, std::shared_ptr<Project>> byGuid;
  std::vector<std::shared_ptr<Project>> order;
  for (const auto& entry : file.projects) {
    std::shared_ptr<Project> project;
    // A solution folder has no project file to load; its name serves as its unique name, and its
    // items are the files listed in the entry.
    if (EqualsNoCase(entry.typeGuid, kind::kSolutionFolderInFile)) {
      project = std::make_shared<Project>(instance.shared_from_this(), entry.name, kind::kSolutionFolder);
      project->guid = entry.guid;
      project->uniqueName = entry.name;
      project->fromDisk = true;
      for (auto& rel : entry.solutionItems) {
        std::string itemPath = platform::JoinPath(folder, NativePath(rel));
        auto item = std::make_shared<ProjectItem>(instance.shared_from_this(), platform::FileNameOf(itemPath),
                                                  itemPath, kind::kPhysicalFile);
        item->project = project;
        project->items.push_back(item);
        project->ItemsChanged();
      }
    } else if (entry.path.find("://") != std::string::npos) {
      // A web site on a server: named by its address, and not opened here.
      project = std::make_shared<Project>(instance.shared_from_this(), entry.name, entry.typeGuid);
      project->guid = entry.guid;
      project->fullName = project->uniqueName = entry.path;
      project->fromDisk = true;
      project->unloaded = true;
    } else {
      project = LoadProject(instance, entry, platform::JoinPath(folder, NativePath(entry.path)));
    }
    project->solution = solution;
    byGuid[automation::ToUpperAscii(entry.guid)] = project;
    order.push_back(project);
  }

  std::map<std::shared_ptr<Project>, std::shared_ptr<Project>> parentOf;
  for (auto& [child, parent] : file.nesting) {
    auto c = byGuid.find(child), p = byGuid.find(parent);
    if (c == byGuid.end() || p == byGuid.end() || c->second == p->second) continue;
    // Only a solution folder can be a parent, and the first nesting line for a child wins.
    if (!p->second->IsSolutionFolder() || parentOf.count(c->second)) continue;
    // A nesting loop in a damaged file: keep the project at the top.
    bool loop = false;
    int above = 0;
    // Walks up from the new parent. With A already inside B, a line putting B inside A goes from A
    // to B, meets the child itself and is dropped.
    for (auto up = p->second; up && !loop; ++above) {
      if (above > kMaxFolderDepth) TooDeep(path);
      if (up == c->second) loop = true;
      auto next = parentOf.find(up);
      up = next == parentOf.end() ? nullptr : next->second;
    }
    if (!loop) parentOf[c->second] = p->second;
  }
  // Folders nested beyond any real solution's depth are refused: the tree of
  // projects is released level by level. Each project's level is worked out
  // once, from the nearest one above it already known.
  std::map<std::shared_ptr<Project>, int> levelOf;
  // The walk above saw only what lay over a new parent, not a deep branch already hanging below
  // the child, so full depth is measured here. With A in B in C, the chain is A, B, C and the
  // levels are C 1, B 2, A 3; asking for B later finds its 2 at once.
  for (auto& [project, parent] : parentOf) {
    std::vector<std::shared_ptr<Project>> chain;
    std::shared_ptr<Project> up = project;
    int level = 0;
    while (up) {
      if (auto known = levelOf.find(up); known != levelOf.end()) {
        level = known->second;
        break;
      }
      chain.push_back(up);
      auto next = parentOf.find(up);
      up = next == parentOf.end() ? nullptr : next->second;
    }
    // Goes from the topmost project down, counting on from the known level, or from 0 if the walk
    // reached the top.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) levelOf[*it] = ++level;
    if (level > kMaxFolderDepth) TooDeep(path);
  }
  // Goes by the order of the solution file rather than that of parentOf, which is sorted by
  // pointer, so the tree comes out the same each time.
  for (auto& project : order) {
    auto it = parentOf.find(project);
    if (it == parentOf.end()) {
      solution->projects.push_back(project);
      continue;
    }
    Project& folderProject = *it->second;
    // A nested project appears in its folder through an item that stands for it: the item points
    // to the project by subProject, and the project back to the item by parentItem.
    auto item = std::make_shared<ProjectItem>(instance.shared_from_this(), project->name, project->fullName,
                                              kind::kSubProject);
    item->subProject = project;
    item->project = std::static_pointer_cast<Project>(folderProject.shared_from_this());
    project->parentItem = item;
    folderProject.items.push_back(item);
    folderProject.ItemsChanged();
  }
  // Emptied first, so that no states from the solution open before remain when the new folder has
  // no source-control file.
  instance.sourceControl.clear();
  ReadSourceControl(instance, folder);
  instance.documents.clear();
  instance.windows.clear();
  instance.solution = solution;
}

}  // namespace standins::vs
