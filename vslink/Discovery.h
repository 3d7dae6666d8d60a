// Discovery: finding the Visual Studio instance and project a package is
// linked to, or starting the release a solution file names.
//
//   auto reader = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), true);
//   if (!reader) ...  // callers show their own message
//
//   for (auto& dte : GetRunningInstances(vs)) {
//     auto projects = GetSolutionProjects(dte->GetObjectRef("Solution"));  // held while iterating
//     for (auto& p : projects->Items()) GetProjectGuid(vs, p.ToObject());
//   }
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/TessaryVS.h"
#include "automation/Collection.h"
#include "automation/Object.h"
#include "platform/Platform.h"

namespace halyard {

// Project kinds and programmatic identifiers the discovery compares.
inline constexpr const char* kSolutionFolderKind = "{66A26720-8FB5-11D2-AA7E-00C04F688DDE}";
inline constexpr const char* kSubProjectItemKind = "{66A26722-8FB5-11D2-AA7E-00C04F688DDE}";
inline constexpr const char* kCppProjectKind = "{8BC9CEB8-8B4A-11D0-8D11-00A0C91BC942}";
inline constexpr const char* kRunningInstancePrefix = "VisualStudio.DTE";

// GetRunningInstances returns the root objects of all running Visual Studio
// instances, of any release, through the running-object utility
// (GetActiveObjects "VisualStudio.DTE"); creates the utility when there is
// none yet.
std::vector<automation::ObjectPtr> GetRunningInstances(TessaryVS& vs);

// GetSolutionProjects collects the loaded projects of a solution,
// depth-first through solution folders at any depth.
std::shared_ptr<automation::Collection> GetSolutionProjects(const automation::ObjectPtr& solution);

// GetProjectGuid reads a project's GUID from its project file ("ProjectGUID"
// for C++ projects, else "ProjectGuid"; attribute first, then element), as
// the file spells it; the project's name when the file holds none or does
// not load. The file's answer is kept while its stamp (size, times,
// identity) is unchanged.
std::string GetProjectGuid(TessaryVS& vs, const automation::ObjectPtr& project);

// GetSolutionVersion returns 2003, 2005 or 2008 for a solution file of
// format version 8, 9 or 10, else 0 (also for a missing or unreadable
// file).
int32_t GetSolutionVersion(platform::Platform& os, const std::string& solutionPath);

// OpenSolution starts a new hidden instance of the solution's release and
// opens the solution in it. Returns its solution object, or null; errors
// are ignored.
automation::ObjectPtr OpenSolution(TessaryVS& vs, const std::string& solutionPath);

// OpenVSProject finds project `projectGuid` in the user's running instances
// (preferring the one whose solution is `solutionPath`), or opens
// `solutionPath` in a new instance, and returns a reader bound to the
// project; null when it cannot be reached (errors are silent; messages 1107
// and 1108 as the search goes). An empty GUID opens the solution anew and
// binds its first project.
std::shared_ptr<CVSModel> OpenVSProject(TessaryVS& vs, const std::string& projectGuid,
                                        const std::string& solutionPath, bool bringToFront);

// BringVSToForeground restores and activates an instance's main window and
// puts the instance under user control. Errors are reported
// ("BringVSToForeground").
void BringVSToForeground(TessaryVS& vs, const automation::ObjectPtr& dte);

// ProjectGuidCache: GetProjectGuid's answers per project file, valid while
// the file's stamp is unchanged. One per TessaryVS.
class ProjectGuidCache {
 public:
  struct Entry {
    platform::FileSystem::Stamp stamp;
    std::optional<std::string> guid;  // nullopt: the file names none
  };
  const Entry* Find(const std::string& key, const platform::FileSystem::Stamp& stamp) const;
  void Store(const std::string& key, Entry entry) { entries_[key] = std::move(entry); }
  size_t Size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace halyard
