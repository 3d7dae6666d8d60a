/*
 * Finds the Visual Studio project a package is linked to and binds a CVSModel reader to it.
 * OpenVSProject drives the search: it goes through the running instances, collects the projects of
 * each solution, compares GUIDs read from the project files, and falls back to OpenSolution, which
 * starts the release that the solution file's header names. GUID answers are kept in a cache held
 * by TessaryVS and checked against the file's stamp. The collecting helpers let the loss of an
 * instance reach their caller, while OpenVSProject, OpenSolution and BringVSToForeground catch
 * automation errors themselves.
 */
#include "vslink/Discovery.h"

#include <cctype>
#include <cstdlib>

#include "addin/HelperFuncs.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "vslink/SyncRecord.h"

namespace halyard {

namespace {

using automation::Error;
using automation::ObjectPtr;
using automation::Variant;

constexpr int32_t kWindowStateMinimized = 1;  // vsWindowStateMinimize
constexpr int32_t kShowRestore = 9;

// The header of a solution file: "Microsoft Visual Studio Solution File,
// Format Version 9.00".
constexpr const char* kSolutionHeader = "Microsoft Visual Studio Solution File";
// Number of bytes decoded for the header check. Keep it even: the UTF-16 branch cuts by bytes, and
// an odd count would split a two-byte unit.
constexpr size_t kHeaderBytes = 200;

// The automation Val of the start of `text`: digits with at most one
// decimal point; 0 when there is no number.
double LeadingNumber(std::string_view text) {
  // Collects characters until the first one that cannot belong to the number: "10.00" followed by
  // a line break gives 10, and "9.0.1" stops at the second point and gives 9. Leading blanks are
  // not skipped, so " 9" gives 0.
  std::string digits;
  bool point = false;
  for (char c : text) {
    // The cast is needed because isdigit is undefined for negative values, which plain char can
    // hold for bytes above 127.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == '.' && !point) {
      point = true;
      digits += c;
    } else {
      break;
    }
  }
  if (digits.empty() || digits == ".") return 0;
  return std::strtod(digits.c_str(), nullptr);
}

// Returns null for other releases, including the 0 that GetSolutionVersion gives for an unusable
// file; OpenSolution stops on that null before it creates an instance.
const char* ProgIdOfRelease(int32_t release) {
  switch (release) {
    case 2003: return "VisualStudio.DTE.7.1";
    case 2005: return "VisualStudio.DTE.8.0";
    case 2008: return "VisualStudio.DTE.9.0";
    default: return nullptr;
  }
}

// Recognises a project by the members it offers, since the Object of a solution item may be
// something else. A Nothing reference still counts as an object, so it is ruled out separately
// before RawObject is used.
bool IsProject(const Variant& v) {
  if (!v.IsObject() || v.IsNothing()) return false;
  const ObjectPtr& o = v.RawObject();
  return o->HasMember("ProjectItems") && o->HasMember("FullName") && o->HasMember("Kind");
}

void CollectProject(const ObjectPtr& project, automation::Collection& out) {
  // A solution folder is itself a project object but is not added. Its nested projects are reached
  // through each item's Object, and a folder found there comes back here, so nested folders are
  // expanded in place and keep their order.
  if (automation::EqualsNoCase(project->Get("Kind").ToString(), kSolutionFolderKind)) {
    automation::ForEachItem(project->GetObjectRef("ProjectItems"), [&](const Variant& v) {
      ObjectPtr item = automation::ObjectOf(v);
      if (!automation::EqualsNoCase(item->Get("Kind").ToString(), kSubProjectItemKind)) return;
      Variant sub = item->Get("Object");
      if (IsProject(sub)) CollectProject(sub.RawObject(), out);
    });
    return;
  }
  std::string fullName;
  try {
    fullName = project->Get("FullName").ToString();
  } catch (const Error& e) {
    // A project that is not loaded has no file to read; an instance that
    // went away is no unloaded project.
    if (e.Number() == automation::errors::kServerUnavailable || e.Number() == automation::errors::kRpcDisconnected)
      throw;
  }
  // An empty name stands both for a swallowed error and for a project that reports no file. Either
  // way there is no project file to read a GUID from, so the project is left out.
  if (!fullName.empty()) out.Add(Variant(project));
}

// Creates the cache on first use; it then lives as long as vs holds it and serves later searches
// too.
ProjectGuidCache& CacheOf(TessaryVS& vs) {
  if (!vs.ProjectGuids) vs.ProjectGuids = std::make_shared<ProjectGuidCache>();
  return *vs.ProjectGuids;
}

// The GUID a project file names under `attribute`, attribute form first;
// nullopt when the file names none or is not XML.
std::optional<std::string> GuidInProjectFile(const std::string& bytes, const std::string& attribute) {
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size())) return std::nullopt;
  std::string byAttribute = "//*[@" + attribute + "]";
  // The first attribute anywhere in the document wins, even when an element of that name comes
  // earlier. Names are compared with their case, so ProjectGUID and ProjectGuid are different
  // here.
  if (pugi::xpath_node found = doc.select_node(byAttribute.c_str()))
    return std::string(found.node().attribute(attribute.c_str()).value());
  std::string byElement = "//" + attribute;
  // pugixml compares names as they are written, so a default namespace on the root element does
  // not hide the element.
  if (pugi::xpath_node found = doc.select_node(byElement.c_str())) return std::string(found.node().text().get());
  return std::nullopt;
}

std::optional<std::string> ReadProjectFileGuid(TessaryVS& vs, const std::string& path, const std::string& attribute) {
  std::optional<platform::FileSystem::Stamp> stamp = vs.os.files.GetStamp(path);
  if (!stamp) return std::nullopt;
  ProjectGuidCache& cache = CacheOf(vs);
  // The attribute is part of the key because the answer depends on it: the same file can hold a
  // GUID under one spelling and none under the other.
  std::string key = attribute + '|' + path;
  // A hit may hold nullopt, which means the file is known to name no GUID. The null pointer, not
  // the empty optional, is what marks a miss.
  if (const ProjectGuidCache::Entry* hit = cache.Find(key, *stamp)) return hit->guid;
  std::string bytes;
  try {
    bytes = vs.os.files.ReadFile(path);
  } catch (const Error&) {
    // A failed read is not stored, so the next call tries the file again.
    return std::nullopt;
  }
  // A file that changed while it was read is kept under its new stamp only
  // if the stamp still holds; otherwise the next call reads it again.
  std::optional<std::string> guid = GuidInProjectFile(bytes, attribute);
  if (vs.os.files.GetStamp(path) == stamp) cache.Store(key, {*stamp, guid});
  return guid;
}

}  // namespace

const ProjectGuidCache::Entry* ProjectGuidCache::Find(const std::string& key,
                                                      const platform::FileSystem::Stamp& stamp) const {
  auto it = entries_.find(key);
  // A stale entry stays in the map until Store overwrites it under the same key. The returned
  // pointer refers into the map and is not to be kept across Clear.
  if (it == entries_.end() || !(it->second.stamp == stamp)) return nullptr;
  return &it->second;
}

std::vector<ObjectPtr> GetRunningInstances(TessaryVS& vs) {
  // Must come first, since the next line calls through vs.RunningObjects.
  EnsureUtility(vs);
  Variant found = vs.RunningObjects->Call("GetActiveObjects", {Variant(kRunningInstancePrefix)});
  std::vector<ObjectPtr> instances;
  if (!found.IsArray()) return instances;
  for (const Variant& v : found.ToArray().items)
    if (v.IsObject() && !v.IsNothing()) instances.push_back(v.RawObject());
  return instances;
}

std::shared_ptr<automation::Collection> GetSolutionProjects(const ObjectPtr& solution) {
  auto projects = std::make_shared<automation::Collection>();
  automation::ForEachItem(solution->GetObjectRef("Projects"),
                          [&](const Variant& v) { CollectProject(automation::ObjectOf(v), *projects); });
  return projects;
}

std::string GetProjectGuid(TessaryVS& vs, const ObjectPtr& project) {
  // The kind picks the spelling, and the other one is not tried: a C++ file that has just a
  // ProjectGuid element yields no GUID, so the project's name is returned.
  std::string attribute =
      automation::EqualsNoCase(project->Get("Kind").ToString(), kCppProjectKind) ? "ProjectGUID" : "ProjectGuid";
  std::optional<std::string> guid = ReadProjectFileGuid(vs, project->Get("FullName").ToString(), attribute);
  if (guid) return *guid;
  return project->Get("Name").ToString();
}

int32_t GetSolutionVersion(platform::Platform& os, const std::string& solutionPath) {
  try {
    if (!os.files.Exists(solutionPath)) return 0;
    std::string bytes = os.files.ReadFile(solutionPath);
    std::string_view rest(bytes);
    std::string text;
    // Three encodings are told apart by their byte order mark: UTF-8 is used as it is,
    // little-endian UTF-16 is converted, and a file without a mark is read in the ANSI code page.
    if (rest.size() >= 3 && rest.substr(0, 3) == "\xEF\xBB\xBF") {
      text = std::string(rest.substr(3, kHeaderBytes));
    } else if (rest.size() >= 2 && rest.substr(0, 2) == "\xFF\xFE") {
      text = automation::Utf16ToUtf8(rest.substr(2, kHeaderBytes));
    } else {
      text = os.ansi.FromAnsi(std::string(rest.substr(0, kHeaderBytes)));
    }
    // A checkout that converted line endings leaves the blank first line
    // as a line feed alone.
    if (automation::StartsWith(text, "\r\n")) text.erase(0, 2);
    else if (automation::StartsWith(text, "\n")) text.erase(0, 1);
    text = automation::Trim(text);
    if (!automation::StartsWith(text, kSolutionHeader)) return 0;
    size_t at = text.find("Version");
    // "Version " is 8 characters long, so at + 8 is where the number starts: "Version 9.00" gives
    // "9.00", then 9, then 2005. The bound keeps substr from throwing out_of_range, which the
    // handler below would not catch.
    if (at == std::string::npos || at + 8 > text.size()) return 0;
    double number = LeadingNumber(std::string_view(text).substr(at + 8));
    switch (Variant(number).ToLong()) {
      case 8: return 2003;
      case 9: return 2005;
      case 10: return 2008;
      default: return 0;
    }
  } catch (const Error&) {
    return 0;
  }
}

ObjectPtr OpenSolution(TessaryVS& vs, const std::string& solutionPath) {
  try {
    const char* progId = ProgIdOfRelease(GetSolutionVersion(vs.os, solutionPath));
    if (!progId) return nullptr;
    ObjectPtr dte = vs.os.objects.Create(progId);
    if (!dte) return nullptr;
    dte->GetObjectRef("Solution")->Call("Open", {Variant(solutionPath)});
    // Asked again: the opened solution is what the instance holds now.
    return dte->GetObjectRef("Solution");
  } catch (const Error&) {
    return nullptr;
  }
}

std::shared_ptr<CVSModel> OpenVSProject(TessaryVS& vs, const std::string& projectGuid, const std::string& solutionPath,
                                        bool bringToFront) {
  try {
    std::vector<ObjectPtr> instances = GetRunningInstances(vs);
    // With no instance to search and no solution to open there is nothing to try, and the caller
    // gets null without a message.
    if (instances.empty() && solutionPath.empty()) return nullptr;

    ObjectPtr project;
    ObjectPtr alternative;  // the other solution that holds the project
    bool exact = false;
    if (!projectGuid.empty()) {
      // The loop does not stop at a first match, because a later instance may hold the recorded
      // solution. With Other listed before Rec, Other sets project and alternative, then Rec
      // replaces the project and clears the alternative.
      for (const ObjectPtr& dte : instances) {
        // Only instances a user started or took over.
        if (!dte->Get("UserControl").ToBool()) continue;
        ObjectPtr solution = dte->GetObjectRef("Solution");
        std::string solutionName = solution->Get("FullName").ToString();
        auto projects = GetSolutionProjects(solution);
        for (const Variant& v : projects->Items()) {
          ObjectPtr candidate = v.ToObject();
          if (!automation::EqualsNoCase(GetProjectGuid(vs, candidate), projectGuid)) continue;
          // Without a recorded path any solution that holds the project counts as exact, so no
          // question is asked later.
          if (solutionPath.empty() || automation::EqualsNoCase(solutionPath, solutionName)) {
            project = candidate;
            alternative.reset();
            exact = true;
          } else if (!project) {
            project = candidate;
            alternative = solution;
          }
        }
      }
    }

    bool openFailed = false;
    // This also runs when an alternative was found: the recorded solution is tried first, and the
    // alternative is dropped if the project turns up there.
    if (!exact && !solutionPath.empty()) {
      if (ObjectPtr solution = OpenSolution(vs, solutionPath)) {
        auto projects = GetSolutionProjects(solution);
        if (!projectGuid.empty()) {
          for (const Variant& v : projects->Items()) {
            ObjectPtr candidate = v.ToObject();
            if (automation::EqualsNoCase(GetProjectGuid(vs, candidate), projectGuid)) {
              project = candidate;
              alternative.reset();
              break;
            }
          }
        } else if (projects->Count() > 0) {
          // The collection counts from 1, so this is the first project.
          project = projects->Item(1).ToObject();
        }
      } else {
        // Tells a solution that would not open from one that opened but lacks the project. The
        // first leads to a message below, the second returns null silently.
        openFailed = true;
      }
    }

    if (!project) {
      if (!solutionPath.empty() && openFailed)
        vs.shell.ShowMessage(FormatResString(StringIDs::SolutionLoadProblem, {solutionPath}), ui::mb::kExclamation, "");
      return nullptr;
    }

    if (alternative) {
      std::string alternativePath = alternative->Get("FullName").ToString();
      int answer = vs.shell.ShowMessage(FormatResString(StringIDs::SolutionAlternative, {solutionPath, alternativePath}),
                                        ui::mb::kYesNo | ui::mb::kExclamation, "");
      // Any answer but yes ends the search and leaves the record as it was. After a yes, the new
      // path is saved if a current package is known.
      if (answer != ui::mb::kIdYes) return nullptr;
      if (!vs.CurrentPackageGuid.empty()) SetSolutionPath(vs, vs.CurrentPackageGuid, alternativePath);
    }

    ObjectPtr dte = project->GetObjectRef("DTE");
    if (bringToFront) {
      // A hidden, automation-started instance is shown and handed to the
      // user before it comes to the front.
      ObjectPtr mainWindow = dte->GetObjectRef("MainWindow");
      bool visible = mainWindow->Get("Visible").ToBool();
      bool minimized = mainWindow->Get("WindowState").ToLong() == kWindowStateMinimized;
      if (!visible && !minimized) {
        mainWindow->Put("Visible", Variant(true));
        dte->Put("UserControl", Variant(true));
      }
      // Catches its own errors, so a window that cannot be brought forward does not cost the
      // caller the reader.
      BringVSToForeground(vs, dte);
    }

    auto reader = std::make_shared<CVSModel>(vs);
    reader->SetProject(project);
    return reader;
  } catch (const Error& e) {
    ReportError(vs, e, "", 2);
    return nullptr;
  }
}

void BringVSToForeground(TessaryVS& vs, const ObjectPtr& dte) {
  try {
    ObjectPtr mainWindow = dte->GetObjectRef("MainWindow");
    int64_t hwnd = mainWindow->Get("HWnd").ToLong();
    // Without a main window nothing is changed, not even the user-control flag.
    if (hwnd == 0) return;
    dte->Put("UserControl", Variant(true));
    // Restoring is limited to minimised windows, since it would also take a maximised window back
    // to its normal size.
    if (vs.os.windows.IsIconic(hwnd)) vs.os.windows.ShowWindow(hwnd, kShowRestore);
    vs.os.windows.SetForegroundWindow(hwnd);
  } catch (const Error& e) {
    ReportError(vs, e, "BringVSToForeground", 0);
  }
}

}  // namespace halyard
