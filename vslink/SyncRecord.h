// SyncRecord: the connection record, one small XML file per linked package.
//
// A record lives in the data folder as "<package GUID>.xml" and holds the
// solution, project name, project GUID and the link's options:
//
//   <CorvaneSync><CodeModel/><SolutionPath>C:\Work\Shop.sln</SolutionPath>
//     <ProjectName>Shop.Core</ProjectName><VSProjectGuid>{..}</VSProjectGuid>
//     <Options><Language>C#</Language></Options></CorvaneSync>
//
//   vs.CurrentPackageGuid = guid;
//   if (SetLastSyncDoc(vs)) OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), true);
//
// Package GUIDs come from the host and name files; only the braced GUID form
// is accepted into a record path (IsPackageGuid), anything else raises
// automation error kInvalidPackageIdentifier and touches no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "addin/TessaryVS.h"
#include "automation/Object.h"
#include "automation/Variant.h"

namespace halyard {

// The automation error raised for a package GUID that cannot name a record.
inline constexpr int32_t kInvalidPackageIdentifier = 5;

// IsPackageGuid tells whether `guid` has the braced GUID form
// {8-4-4-4-12 hex digits}, in any letter case.
bool IsPackageGuid(const std::string& guid);

// RecordPathFor returns the record path of package `packageGuid`: the data
// folder, the GUID as given, ".xml". Raises kInvalidPackageIdentifier for a
// GUID that is not in braced form.
std::string RecordPathFor(TessaryVS& vs, const std::string& packageGuid);

// GetSyncFilePath returns the record path of vs.CurrentPackageGuid (raises
// as RecordPathFor).
std::string GetSyncFilePath(TessaryVS& vs);

// CreateSyncFile finds the project `projectGuid` among the running Visual
// Studio instances and writes the record of `packageGuid` for it,
// overwriting any old one. Returns the record, or null when the project was
// not found (silently) or an error was reported ("CreateSyncFile").
std::shared_ptr<pugi::xml_document> CreateSyncFile(TessaryVS& vs, const std::string& packageGuid,
                                                   const std::string& projectGuid);

// SetLastSyncDoc loads the record of vs.CurrentPackageGuid into
// vs.CurrentSyncDoc and its VSProjectGuid into vs.CurrentProjectGuid.
// Failures are reported ("SetLastSyncDoc") and give false.
bool SetLastSyncDoc(TessaryVS& vs);

// GetSolutionPath returns the SolutionPath text of a record, or "" (also
// for no record).
std::string GetSolutionPath(const pugi::xml_document* record);
inline std::string GetSolutionPath(const std::shared_ptr<pugi::xml_document>& record) {
  return GetSolutionPath(record.get());
}

// SetSolutionPath rewrites SolutionPath in vs.CurrentSyncDoc and saves it as
// the record of `packageGuid`; does nothing when the element is missing.
// Errors are swallowed.
void SetSolutionPath(TessaryVS& vs, const std::string& packageGuid, const std::string& solutionPath);

// GetProjectName returns the ProjectName text of a record, "" when it has
// none, or "Unknown" for no record.
std::string GetProjectName(const pugi::xml_document* record);
inline std::string GetProjectName(const std::shared_ptr<pugi::xml_document>& record) {
  return GetProjectName(record.get());
}

// GetPackageProjectGuid returns the VSProjectGuid of the record of a host
// package object, or "" when the record does not load. A record that loads
// without VSProjectGuid raises an automation error.
std::string GetPackageProjectGuid(TessaryVS& vs, const automation::ObjectPtr& package);

// RecordProjectGuid returns the VSProjectGuid text of a record, or "".
std::string RecordProjectGuid(const pugi::xml_document* record);

// LoadRecord loads the record at `path`; null when it is missing or not XML.
std::shared_ptr<pugi::xml_document> LoadRecord(TessaryVS& vs, const std::string& path);

// SaveRecord writes `record` to `path` through a temporary file, without
// declaration or formatting.
void SaveRecord(TessaryVS& vs, const pugi::xml_document& record, const std::string& path);

// GetConnectedPackages returns the package GUIDs that have records, as a
// string array indexed from 1, or Empty when there are none. Errors are
// reported ("GetConnectedPackages") and give Empty.
automation::Variant GetConnectedPackages(TessaryVS& vs);

}  // namespace halyard
