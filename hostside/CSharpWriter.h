// CSharpWriter: the C# the host writes for a package's types, from its Model
// document and its elements' attributes and methods.
//
//   std::string code = GenerateCSharp(package, {"@Shop#Order", "@Shop#Status"});
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "standins/host/HostRepository.h"

namespace halyard::hostside {

// GenerateCSharp returns C# for the types of `typePaths` (all in one file).
std::string GenerateCSharp(const standins::host::HostPackage& package, const std::vector<std::string>& typePaths);

// EnumConstants returns the constant names of an Enum node, in order.
std::vector<std::string> EnumConstants(pugi::xml_node enumNode);

// EnumCode returns the declaration of enumeration `name` from its Enum node,
// indented `depth` levels, lines ending in CR LF.
std::string EnumCode(const std::string& name, const std::string& access, pugi::xml_node enumNode, int depth);

}  // namespace halyard::hostside
