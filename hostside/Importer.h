// Importer: the host's side of importing classes: after Vantor_PreReverse,
// the named types of the code (as the code-model reader writes them) join
// the package's Model document and its elements.
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "automation/Variant.h"
#include "hostside/HostWork.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

class HostContext;

void ImportTypes(HostContext& host, standins::host::HostPackage& package, const std::vector<std::string>& names,
                 const automation::Variant& importFiles, pugi::xml_document& contents, HostWork& work);

}  // namespace halyard::hostside
