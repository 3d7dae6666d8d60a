// CSharpWriter: the C# the host writes for a package's types, from its Model
// document and what its elements say: fields, properties and methods with
// their types, access, documentation from notes, enumeration constants with
// their values, generic parameters; names that are C# keywords escaped.
//
//   CSharpOptions options{"Acme.Core"};
//   std::string code = GenerateCSharp(package, *doc, {"@Shop#Order", "#Status"}, options);
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "hostside/ModelDocument.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

struct CSharpOptions {
  // The project's root namespace: types the model places in no namespace
  // are written inside it. Empty: at the top.
  std::string rootNamespace;
};

// CSharpSource: what the C# is written from: the package, its Model
// document and its elements, indexed once for all the files of a run.
struct CSharpSource {
  const standins::host::HostPackage& package;
  const PathIndex& model;
  const ElementIndex& elements;
};

// GenerateCSharp returns C# for the types of `typePaths` (all in one file),
// lines ending in CR LF.
std::string GenerateCSharp(const CSharpSource& source, const std::vector<std::string>& typePaths,
                           const CSharpOptions& options = {});
// The same for one file, `model` being the package's Model document.
std::string GenerateCSharp(const standins::host::HostPackage& package, const pugi::xml_document& model,
                           const std::vector<std::string>& typePaths, const CSharpOptions& options = {});

// EnumConstants returns the constant names of an Enum node, in order.
std::vector<std::string> EnumConstants(pugi::xml_node enumNode);

// EnumConstant: one constant as the host writes it.
struct EnumConstant {
  std::string name, value, notes;
};
// ConstantsOf returns the constants of an enumeration: its element's
// attributes with their values and notes when it has them, else the Enum
// node's.
std::vector<EnumConstant> ConstantsOf(const standins::host::HostElementPtr& element, pugi::xml_node enumNode);

// ConstantLines returns the lines of one constant (its documentation, then
// "Name = value"), indented by `indent`, without the separating comma.
std::vector<std::string> ConstantLines(const EnumConstant& constant, const std::string& indent);

// EscapeName returns `name` with "@" before it when it is a C# keyword.
std::string EscapeName(const std::string& name);

}  // namespace halyard::hostside
