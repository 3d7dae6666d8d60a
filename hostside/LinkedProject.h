// LinkedProject: the project a package is linked to, reached as the add-in
// reaches it (its connection record, then the solution it names).
#pragma once

#include <memory>

#include "standins/host/HostRepository.h"

namespace halyard {
class CVSModel;
}

namespace halyard::hostside {

class HostContext;

// ReachProject returns the code-model reader of the package's linked project
// and makes it the add-in's current project; raises std::runtime_error when
// the package is not linked or the project cannot be reached.
std::shared_ptr<CVSModel> ReachProject(HostContext& host, const standins::host::HostPackage& package);

}  // namespace halyard::hostside
