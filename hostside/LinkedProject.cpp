#include "hostside/LinkedProject.h"

#include <stdexcept>

#include "addin/HostCalls.h"
#include "codemodel/CVSModel.h"
#include "hostside/HostContext.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"

namespace halyard::hostside {

std::shared_ptr<CVSModel> ReachProject(HostContext& host, const standins::host::HostPackage& package) {
  TessaryVS& vs = host.Addin().State();
  vs.CurrentPackageGuid = package.guid;
  if (!SetLastSyncDoc(vs)) throw std::runtime_error("package " + package.name + " is not linked to a project");
  auto reader = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), false);
  if (!reader) throw std::runtime_error("the linked project of " + package.name + " cannot be reached");
  vs.CurrentProject = reader;
  return reader;
}

}  // namespace halyard::hostside
