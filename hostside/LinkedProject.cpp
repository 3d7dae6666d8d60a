/*
 * Opens the project a package is linked to and records it in the add-in's shared state as the
 * current project, and turns away projects that are not in C#. Both functions report failure by
 * throwing std::runtime_error, so a caller goes on only with a reader it may use.
 */
#include "hostside/LinkedProject.h"

#include <stdexcept>

#include "addin/HostCalls.h"
#include "automation/Error.h"
#include "codemodel/CVSModel.h"
#include "codemodel/HelperFuncs.h"
#include "hostside/HostContext.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"

namespace halyard::hostside {

std::shared_ptr<CVSModel> ReachProject(HostContext& host, const standins::host::HostPackage& package) {
  TessaryVS& vs = host.Addin().State();
  // The guid goes in first because SetLastSyncDoc is given nothing but vs. CurrentProject is
  // assigned last, once a reader exists.
  vs.CurrentPackageGuid = package.guid;
  if (!SetLastSyncDoc(vs)) throw std::runtime_error("package " + package.name + " is not linked to a project");
  auto reader = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), false);
  if (!reader) throw std::runtime_error("the linked project of " + package.name + " cannot be reached");
  vs.CurrentProject = reader;
  return reader;
}

void RequireCSharp(CVSModel& reader, const std::string& refused) {
  if (reader.Language == kLanguageCSharp) return;
  std::string project;
  try {
    // The name serves only the message: without a project object, or when reading it fails, the
    // text begins "project linked is".
    project = reader.Project ? reader.Project->Get("Name").ToString() : std::string();
  } catch (const automation::Error&) {
  }
  std::string language = reader.Language == kLanguageVBNet  ? "Visual Basic"
                         : reader.Language == kLanguageJava ? "J#"
                                                            : reader.Language;
  throw std::runtime_error("project " + (project.empty() ? std::string("linked") : project) + " is " +
                           (language.empty() ? std::string("not a C# project") : "a " + language + " project") +
                           "; halyard-host reads and writes the code of C# projects only, so " + refused);
}

}  // namespace halyard::hostside
