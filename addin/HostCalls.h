// HostCalls: the members of the add-in that the host's side of a merge and
// of generation calls, with the interface's parameter passing. The add-in
// in this process is one; a host that reaches the add-in through COM
// answers them by calling the DLL.
//
//   void Export(halyard::HostCalls& addin, ObjectPtr& repo, std::string& guid) {
//     if (addin.Vantor_PreGenerate(repo, guid)) ...
//   }
#pragma once

#include <string>

#include "addin/TessaryVS.h"
#include "automation/Object.h"

namespace halyard {

class HostCalls {
 public:
  using ObjectPtr = automation::ObjectPtr;
  using Variant = automation::Variant;
  virtual ~HostCalls() = default;

  virtual Variant Vantor_PreMerge(ObjectPtr& Repository, std::string& PackageGuid) = 0;
  virtual Variant Vantor_PostMerge(ObjectPtr& Repository, std::string& PackageGuid) = 0;
  virtual bool Vantor_PreGenerate(ObjectPtr& Repository, std::string& PackageGuid) = 0;
  virtual bool Vantor_PostGenerate(ObjectPtr& Repository, std::string& PackageGuid, std::string& FilePath,
                                   std::string& FileContents) = 0;
  virtual Variant Vantor_PreReverse(ObjectPtr& Repository, std::string& PackageGuid, Variant& FilePaths) = 0;
  virtual Variant Vantor_MergeEx(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                                 Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles,
                                 Variant& ImportObjects, Variant& ImportFiles, Variant& IgnoreLocked,
                                 std::string& Language) = 0;
  // The state through which the host reaches the linked project (its
  // record, the code-model reader): the add-in's own in this process.
  virtual TessaryVS& State() = 0;
};

}  // namespace halyard
