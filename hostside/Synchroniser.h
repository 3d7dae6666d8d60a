// Synchroniser: the host's side of synchronising types on both sides:
// Reverse gives the model the code's values; Forward rewrites enumerations
// in code from the model; Both does each where it applies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "hostside/HostWork.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

class HostContext;

// SynchroniseTypes carries out synchronisation `synchType` (0 none, 1
// forward, 2 reverse, 3 both) for the types of `paths`.
void SynchroniseTypes(HostContext& host, standins::host::HostPackage& package, const std::vector<std::string>& paths,
                      int32_t synchType, pugi::xml_document& contents, HostWork& work);

}  // namespace halyard::hostside
