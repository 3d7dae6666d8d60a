// DriftCheck: how far a package and its linked project have drifted apart,
// for `check`. It looks deeper than the merge analysis: besides the types
// and the properties of a type the model states, it compares members
// (fields, properties, methods with their parameter types, enumeration
// constants with their values) from the package's Model document and its
// elements' items against the project's code model. What the model does
// not state is not a difference.
//
//   Analysis a = Analyse(host, package, "/src/Shop");
//   for (const Difference& d : a.differences) ...
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/Object.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

class HostContext;

struct Difference {
  enum class What { kOnlyInModel, kOnlyInCode, kRenamed, kDiffers };
  What what = What::kDiffers;
  // What the element is: "class", "interface", "struct", "enum", "module",
  // "attribute" (a model attribute), "field", "property", "method",
  // "constant".
  std::string element;
  // Element path ("@Acme@Inventory#Product%ApplyDiscount"); the model's
  // name for a renamed element.
  std::string path;
  // kDiffers: the fact that differs: "kind", "type", "parameters", "value",
  // or a type property of the Model document ("Access", "Bases", "Notes",
  // "GenFile", "GenLanguage").
  std::string property;
  // Each side's value; nullopt where the side lacks the element.
  std::optional<std::string> model, code;
  // Where the code has it (or should have it): relative to the solution's
  // folder with "/"; empty and 0 when unknown.
  std::string file;
  int32_t line = 0;
  // True when only the member-level look finds it; false when the merge
  // analysis reports it too (types, enumeration constants, type
  // properties).
  bool memberLevel = false;
  // The code element the difference is located at, for its file and line
  // when they are read on demand.
  automation::ObjectPtr at;
};

// UnreadFile: a source file of the project the answer could not be built
// on: listed in the project but missing, or not parsing.
struct UnreadFile {
  std::string file;  // relative to the solution's folder, with "/"
  int32_t line = 0;  // the first syntax error; 0 for a missing file
  std::string reason;
};

struct Analysis {
  std::string project, solution;
  std::vector<Difference> differences;
  // What the code side may have lost: types declared there can be missing
  // from the code model, and so be taken for types only in the model.
  std::vector<UnreadFile> unread;
  bool InSync() const { return differences.empty(); }
  bool Complete() const { return unread.empty(); }
};

// What one side says of a member or a type; a fact left empty (nullopt)
// was not stated.
struct MemberFacts {
  std::string element;  // "attribute", "field", "property", "method", "constant"
  std::string name;
  std::optional<std::string> type;
  std::optional<std::vector<std::string>> parameters;  // parameter types
  std::optional<std::string> value;
  std::string file;
  automation::ObjectPtr code;  // code side: the code element
  int32_t line = 0;
  bool isPrivate = false;
  bool plain = true;  // not a constructor, destructor or operator
};

struct TypeFacts {
  std::string path;     // "@Acme@Inventory#Product"
  std::string element;  // "class", ...; empty when the model does not say
  // Type properties, by Model document tag; the model's side holds only
  // those it states.
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<MemberFacts> members;
  // The model lists members of the type (so members only in the code
  // count); enumeration constants always count.
  bool membersStated = false;
  std::string file;
  int32_t line = 0;
  // Code side: the code element, for the properties read on demand.
  automation::ObjectPtr code;
};

// RequireNamespaceNames raises std::runtime_error when a sub-package of
// `package` (named by `path`) has a name that cannot be one namespace.
void RequireNamespaceNames(const standins::host::HostPackage& package, const std::string& path);

// ModelSide: the package's types as its Model document and its elements
// give them; raises std::runtime_error when the document does not parse or
// a sub-package's name cannot be a namespace.
std::vector<TypeFacts> ModelSide(const standins::host::HostPackage& package, const std::string& solutionFolder);

// CompareSides: the differences, each once: in the model's order, then
// what only the code has. `codeProperty(type, tag)` gives the code's value
// of a type property the model states (nullopt: the code has no such
// property for that kind of type).
using CodeProperty = std::function<std::optional<std::string>(const TypeFacts& type, const std::string& tag)>;
std::vector<Difference> CompareSides(const std::vector<TypeFacts>& model, const std::vector<TypeFacts>& code,
                                     const CodeProperty& codeProperty = {});

// Analyse compares the package with its linked project; raises
// std::runtime_error when either cannot be read whole.
Analysis Analyse(HostContext& host, const standins::host::HostPackage& package, const std::string& solutionFolder);

// Display name of a difference's path ("Acme::Inventory::Product::ApplyDiscount").
std::string DisplayPath(const Difference& d);
// One line for people: "<path>: <what> (model: ...; code: ...)".
std::string Describe(const Difference& d);

}  // namespace halyard::hostside
