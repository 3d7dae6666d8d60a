#include "hostside/CodeMembers.h"

#include <utility>

#include "automation/Object.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"

namespace halyard::hostside {

using automation::ObjectPtr;
using automation::Variant;
using standins::host::HostElement;
using standins::host::HostItem;
using standins::host::HostItemPtr;
namespace kind = standins::host::kind;

namespace {

// vsCMElement and vsCMFunction values the reading needs.
constexpr int32_t kClassElement = 1;
constexpr int32_t kFunctionElement = 2;
constexpr int32_t kVariableElement = 3;
constexpr int32_t kPropertyElement = 4;
constexpr int32_t kInterfaceElement = 8;
constexpr int32_t kEnumElement = 10;
constexpr int32_t kPlainFunction = 128;

std::string Notes(const ObjectPtr& e, const std::string& language) {
  std::string comment = e->Get("DocComment").ToString();
  return language == "C++" ? comment : CVSModel::StripDocWrapper(comment);
}


void SetProperty(std::vector<std::pair<std::string, std::string>>& properties, const std::string& key,
                 const std::string& value) {
  for (auto& [k, v] : properties)
    if (automation::EqualsNoCase(k, key)) {
      v = value;
      return;
    }
  if (!value.empty()) properties.emplace_back(key, value);
}

bool SameParameterTypes(const HostItem& item, const CodeMember& member) {
  if (item.parameters.size() != member.parameters.size()) return false;
  for (size_t i = 0; i < item.parameters.size(); ++i)
    if (item.parameters[i].type != member.parameters[i].type) return false;
  return true;
}

// Writes what the code states into the item; true when anything changed.
bool Take(HostItem& item, const CodeMember& member, bool isNew) {
  bool changed = isNew;
  auto set = [&](std::string& field, const std::string& value) {
    if (value.empty() || field == value) return;
    field = value;
    changed = true;
  };
  set(item.type, member.type);
  set(item.notes, member.notes);
  if (member.kind == kind::kMethod && (isNew || item.parameters.empty()) && !member.parameters.empty()) {
    item.parameters = member.parameters;
    changed = true;
  }
  auto property = [&](const char* key, const std::string& value) {
    if (value.empty() || item.Property(key) == value) return;
    SetProperty(item.properties, key, value);
    changed = true;
  };
  property("Value", member.value);
  if (isNew) {
    property("Access", member.access);
    property("Static", member.isStatic ? "true" : "");
    property("Stereotype", member.isProperty ? "property" : "");
  }
  return changed;
}

}  // namespace

std::vector<ObjectPtr> CodeTypeParts(const ObjectPtr& type, int32_t kind) {
  std::vector<ObjectPtr> parts;
  // A partial class (vsCMClassKind 4) has members in every part; code
  // models before 2005 know no parts.
  if (kind == kClassElement && type->HasMember("ClassKind") && (type->Get("ClassKind").ToLong() & 4) != 0)
    automation::ForEachItem(type->GetObjectRef("Parts"), [&](const Variant& p) { parts.push_back(p.ToObject()); });
  if (parts.empty()) parts.push_back(type);
  return parts;
}

std::vector<CodeMember> ReadCodeMembers(const ObjectPtr& codeType, const std::string& language) {
  std::vector<CodeMember> out;
  int32_t typeKind = codeType->Get("Kind").ToLong();
  bool isEnum = typeKind == kEnumElement;
  // An interface's members take no access word in code.
  bool isInterface = typeKind == kInterfaceElement;
  for (const ObjectPtr& part : CodeTypeParts(codeType, typeKind)) {
    automation::ForEachItem(part->GetObjectRef("Members"), [&](const Variant& v) {
      ObjectPtr m = v.ToObject();
      int32_t memberKind = m->Get("Kind").ToLong();
      CodeMember member;
      if (isEnum) {
        if (memberKind != kVariableElement) return;
        member.kind = kind::kAttribute;
        member.name = m->Get("Name").ToString();
        member.value = m->Get("InitExpression").ToString();
        member.notes = Notes(m, language);
        out.push_back(std::move(member));
        return;
      }
      if (memberKind != kFunctionElement && memberKind != kVariableElement && memberKind != kPropertyElement) return;
      if (memberKind == kFunctionElement && m->Get("FunctionKind").ToLong() != kPlainFunction) return;
      member.kind = memberKind == kFunctionElement ? kind::kMethod : kind::kAttribute;
      member.name = m->Get("Name").ToString();
      member.type = m->GetObjectRef("Type")->Get("AsString").ToString();
      if (!isInterface) member.access = CVSModel::AccessToString(m->Get("Access").ToLong());
      member.isStatic = m->Get("IsShared").ToBool();
      member.isProperty = memberKind == kPropertyElement;
      if (memberKind == kVariableElement) member.value = m->Get("InitExpression").ToString();
      if (memberKind == kFunctionElement)
        automation::ForEachItem(m->GetObjectRef("Parameters"), [&](const Variant& p) {
          ObjectPtr parameter = p.ToObject();
          member.parameters.push_back(
              {parameter->Get("Name").ToString(), parameter->GetObjectRef("Type")->Get("AsString").ToString()});
        });
      member.notes = Notes(m, language);
      out.push_back(std::move(member));
    });
  }
  return out;
}

void TakeCodeTypeFacts(HostElement& element, const ObjectPtr& codeType, const std::string& language) {
  int32_t typeKind = codeType->Get("Kind").ToLong();
  if (element.notes.empty()) element.notes = Notes(codeType, language);
  if (element.Property("Access").empty())
    SetProperty(element.properties, "Access", CVSModel::AccessToString(codeType->Get("Access").ToLong()));
  if (typeKind != kClassElement) return;
  if (codeType->Get("IsAbstract").ToBool()) SetProperty(element.properties, "Abstract", "true");
  // A static class stays one when the model's class is written again (a
  // class of the 2003 code model says nothing of it).
  if (codeType->HasMember("IsShared") && codeType->Get("IsShared").ToBool())
    SetProperty(element.properties, "Static", "true");
  if (codeType->HasMember("ClassKind") && (codeType->Get("ClassKind").ToLong() & 4) != 0)
    SetProperty(element.properties, "Partial", "true");
}

size_t TakeCodeMembers(HostElement& element, const std::vector<CodeMember>& members) {
  size_t changed = 0;
  std::vector<bool> claimed(element.items.size());
  for (const CodeMember& member : members) {
    // The element's own item for the member: an attribute by name; a
    // method by name and parameter types, else the only one of its name
    // that the code does not match otherwise.
    HostItem* match = nullptr;
    bool parametersTaken = false;
    size_t nameOnly = element.items.size(), sameName = 0;
    for (size_t i = 0; i < element.items.size() && !match; ++i) {
      HostItem& item = *element.items[i];
      if (claimed[i] || item.kind != member.kind || item.name != member.name) continue;
      if (member.kind == kind::kAttribute || SameParameterTypes(item, member)) {
        match = &item;
        claimed[i] = true;
      } else {
        nameOnly = i;
        ++sameName;
      }
    }
    if (!match && member.kind == kind::kMethod && sameName == 1) {
      bool codeOverloads = false;
      for (const CodeMember& other : members)
        codeOverloads = codeOverloads || (&other != &member && other.kind == kind::kMethod && other.name == member.name);
      if (!codeOverloads) {
        match = element.items[nameOnly].get();
        claimed[nameOnly] = true;
        // One method of that name on each side: the code's parameters.
        if (!SameParameterTypes(*match, member)) {
          match->parameters = member.parameters;
          parametersTaken = true;
        }
      }
    }
    bool isNew = !match;
    if (isNew) {
      HostItemPtr item = element.AddItem(member.kind, member.name);
      claimed.push_back(true);
      match = item.get();
    }
    if (Take(*match, member, isNew) || parametersTaken) ++changed;
  }
  return changed;
}

}  // namespace halyard::hostside
