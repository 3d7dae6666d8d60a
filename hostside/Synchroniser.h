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

struct Difference;

// SynchroniseMembers gives the elements of the types named in
// `takingTheCodes` (display names, such as "Acme::Inventory::Shelf": the
// types whose model has just taken the code's values) the code's values and
// types of their members too, from `differences` as check finds them: a
// field's or constant's value, a member's type. Members on one side only
// are left for people to settle. Returns how many items changed.
int SynchroniseMembers(standins::host::HostPackage& package, const std::vector<Difference>& differences,
                       const std::vector<std::string>& takingTheCodes);

struct EnumConstant;

// EditEnumeration changes the body of the enumeration declared on lines
// [first, last] (0-based) of `text` so that it has the constants `wanted`:
// constants of the code that `wanted` lacks go when `removeOthers`; those it
// lacks are appended with their documentation; every other line, value and
// comment stays as it is. New lines end in `newline`. Returns false when the
// body cannot be read line by line.
bool EditEnumeration(std::string& text, size_t first, size_t last, const std::vector<EnumConstant>& wanted,
                     bool removeOthers, const std::string& newline);

}  // namespace halyard::hostside
