// LinkedProject: the project a package is linked to, reached as the add-in
// reaches it (its connection record, then the solution it names).
#pragma once

#include <memory>
#include <string>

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

// The host writes C# code, and the Visual Studio stand-in reads the code of
// C# projects only (the code model of any other project is empty): comparing
// another project's code, or writing C# into it, would tell the user
// something false. Raises std::runtime_error naming the project, its
// language and `refused` (what is not done) unless the project is C#.
void RequireCSharp(CVSModel& reader, const std::string& refused);

}  // namespace halyard::hostside
