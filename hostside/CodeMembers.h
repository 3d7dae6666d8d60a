// CodeMembers: what a type's code says of its members, in the model's
// terms, so that an import or a synchronisation towards the model gives the
// element the attributes and operations the code declares, not an empty
// class.
//
//   std::vector<CodeMember> members = ReadCodeMembers(codeType, "C#");
//   TakeCodeMembers(*element, members);
#pragma once

#include <string>
#include <vector>

#include "automation/Object.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

struct CodeMember {
  int32_t kind = 0;       // the model's item kind: attribute (23) or method (24)
  std::string name;
  std::string type;       // an attribute's type, a method's return type; "" for a constant
  std::string value;      // a field's initial value, a constant's written value
  std::string access;     // "Public", "Private", "Protected", "Package"
  bool isStatic = false;
  bool isProperty = false;
  std::vector<standins::host::HostItem::Parameter> parameters;
  std::string notes;      // documentation, without the code model's wrapper
};

// CodeTypeParts: the declarations of a code type of vsCMElement `kind`
// that hold its members: every part of a partial class, else the type.
std::vector<automation::ObjectPtr> CodeTypeParts(const automation::ObjectPtr& type, int32_t kind);

// ReadCodeMembers reads the fields, properties, methods (constructors,
// destructors and operators left out, as check leaves them) and, for an
// enumeration, the constants of `codeType` and of every part of a partial
// class, in declaration order. Automation errors pass through: an import
// built on a half-read type would lose members without a word.
std::vector<CodeMember> ReadCodeMembers(const automation::ObjectPtr& codeType, const std::string& language);

// TakeCodeTypeFacts gives a newly imported `element` the type's own facts
// the code states and the C# writer reads back: its documentation, access,
// and whether it is abstract, static or partial.
void TakeCodeTypeFacts(standins::host::HostElement& element, const automation::ObjectPtr& codeType,
                       const std::string& language);

// TakeCodeMembers gives `element` what the code says: a member the element
// lacks is added; one it has (an attribute by name, a method by name and
// parameter types) takes the code's type, value and documentation where the
// code states them. Items only the model has stay: the model is the user's
// own, and the code not naming a member is no instruction to delete it.
// Returns the number of items added or changed.
size_t TakeCodeMembers(standins::host::HostElement& element, const std::vector<CodeMember>& members);

}  // namespace halyard::hostside
