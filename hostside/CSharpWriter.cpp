#include "hostside/CSharpWriter.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "automation/Text.h"
#include "hostside/ModelDocument.h"

namespace halyard::hostside {

using standins::host::HostElement;
using standins::host::HostElementPtr;
using standins::host::HostItem;
using standins::host::HostPackage;
namespace kind = standins::host::kind;

namespace {

std::string GetLastPathPartOf(const std::string& path) {
  PathParts parts = SplitPath(path);
  return parts.types.empty() ? std::string() : parts.types.back();
}

std::string Indent(int depth) { return std::string(static_cast<size_t>(depth) * 4, ' '); }

// The modifier of a model access word; `fallback` when the model gives none.
std::string AccessWord(const std::string& access, const std::string& fallback) {
  std::string a = automation::ToLowerAscii(access);
  if (a == "public" || a == "private" || a == "protected" || a == "internal") return a;
  if (a == "package") return "internal";
  if (a == "protected internal") return a;
  return fallback;
}

bool IsTrue(const std::string& value) {
  std::string v = automation::ToLowerAscii(value);
  return v == "true" || v == "1" || v == "yes";
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Documentation comment lines for `notes`: XML documentation as it stands,
// plain text as a summary.
void WriteNotes(std::ostringstream& code, const std::string& notes, const std::string& indent) {
  std::string text = automation::Trim(automation::ReplaceAll(notes, "\r\n", "\n"));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\t')) text.pop_back();
  if (text.empty()) return;
  std::vector<std::string> lines = automation::Split(text, '\n');
  bool isXml = text.front() == '<';
  if (!isXml) code << indent << "/// <summary>\r\n";
  for (auto& l : lines) {
    std::string line = automation::Trim(l);
    code << indent << "///" << (line.empty() ? "" : " ") << (isXml ? line : XmlEscape(line)) << "\r\n";
  }
  if (!isXml) code << indent << "/// </summary>\r\n";
}

std::string TypeParameters(const HostElement* element) {
  if (!element) return {};
  std::string list = element->Property("TypeParameters");
  if (list.empty()) return {};
  std::vector<std::string> names;
  for (auto& n : automation::Split(list, ',')) {
    std::string t = automation::Trim(n);
    if (!t.empty()) names.push_back(EscapeName(t));
  }
  return names.empty() ? std::string() : "<" + Join(names, ", ") + ">";
}

std::string TypeName(const std::string& type, const char* fallback) { return type.empty() ? fallback : type; }

void WriteMember(std::ostringstream& code, const HostItem& item, bool isInterface, int depth) {
  std::string indent = Indent(depth);
  WriteNotes(code, item.notes, indent);
  std::string modifiers;
  if (!isInterface) {
    modifiers = AccessWord(item.Property("Access"), "public") + " ";
    if (IsTrue(item.Property("Static"))) modifiers += "static ";
  }
  bool isProperty = automation::EqualsNoCase(item.Property("Stereotype"), "property");
  if (item.kind == kind::kAttribute && isProperty) {
    code << indent << modifiers << TypeName(item.type, "object") << " " << EscapeName(item.name)
         << " { get; set; }\r\n";
  } else if (item.kind == kind::kAttribute) {
    std::string value = item.Property("Value");
    code << indent << modifiers << TypeName(item.type, "object") << " " << EscapeName(item.name)
         << (value.empty() ? "" : " = " + value) << ";\r\n";
  } else {
    std::string result = TypeName(item.type, "void");
    code << indent << modifiers << result << " " << EscapeName(item.name) << "(";
    for (size_t i = 0; i < item.parameters.size(); ++i)
      code << (i ? ", " : "") << TypeName(item.parameters[i].type, "object") << " "
           << EscapeName(item.parameters[i].name);
    code << ")";
    if (isInterface) {
      code << ";\r\n";
      return;
    }
    code << "\r\n" << indent << "{\r\n";
    if (result != "void") code << Indent(depth + 1) << "throw new System.NotImplementedException();\r\n";
    code << indent << "}\r\n";
  }
}

std::string EnumCode(pugi::xml_node node, const std::string& path, const HostElementPtr& element, int depth) {
  std::string name = EscapeName(GetLastPathPartOf(path));
  std::string access = element ? element->Property("Access") : std::string();
  if (access.empty() && node) access = node.child("Access").text().get();
  std::ostringstream code;
  if (element) WriteNotes(code, element->notes, Indent(depth));
  code << Indent(depth) << AccessWord(access, "public") << " enum " << name << "\r\n" << Indent(depth) << "{\r\n";
  std::vector<EnumConstant> constants = ConstantsOf(element, node);
  for (size_t i = 0; i < constants.size(); ++i) {
    std::vector<std::string> lines = ConstantLines(constants[i], Indent(depth + 1));
    for (size_t l = 0; l < lines.size(); ++l)
      code << lines[l] << (l + 1 == lines.size() && i + 1 < constants.size() ? "," : "") << "\r\n";
  }
  code << Indent(depth) << "}\r\n";
  return code.str();
}

std::string TypeCode(const CSharpSource& source, pugi::xml_node node, const std::string& path, int depth) {
  HostElementPtr element = source.elements.Find(path);
  std::string tag = node ? node.name() : "Class";
  if (tag == "Enum" || (element && element->type == "Enumeration")) return EnumCode(node, path, element, depth);
  bool isInterface = element ? element->type == "Interface" : (tag == "Class" && node && !node.child("GenLanguage") &&
                                                               node.child("Bases"));
  bool isStruct = tag == "Struct" || (element && element->type == "Struct");
  std::string keyword = isStruct ? "struct" : isInterface ? "interface" : "class";
  std::ostringstream code;
  if (element) WriteNotes(code, element->notes, Indent(depth));
  std::string modifiers = AccessWord(element ? element->Property("Access") : std::string(), "public");
  if (element && !isInterface && !isStruct && IsTrue(element->Property("Abstract"))) modifiers += " abstract";
  if (element && !isInterface && IsTrue(element->Property("Static"))) modifiers += " static";
  if (element && IsTrue(element->Property("Partial"))) modifiers += " partial";
  code << Indent(depth) << modifiers << " " << keyword << " " << EscapeName(GetLastPathPartOf(path))
       << TypeParameters(element.get()) << "\r\n"
       << Indent(depth) << "{\r\n";
  if (element) {
    bool first = true, afterMethod = false;
    for (const auto& item : element->items) {
      if (item->kind != kind::kAttribute && item->kind != kind::kMethod) continue;
      // An interface declares no fields; its attributes are properties.
      if (isInterface && item->kind == kind::kAttribute &&
          !automation::EqualsNoCase(item->Property("Stereotype"), "property"))
        continue;
      // A method stands apart from what is around it.
      if (!first && (item->kind == kind::kMethod || afterMethod)) code << "\r\n";
      first = false;
      afterMethod = item->kind == kind::kMethod;
      WriteMember(code, *item, isInterface, depth + 1);
    }
  }
  code << Indent(depth) << "}\r\n";
  return code.str();
}

}  // namespace

std::string EscapeName(const std::string& name) {
  static const std::set<std::string> kKeywords = {
      "abstract", "as",       "base",     "bool",      "break",     "byte",     "case",      "catch",
      "char",     "checked",  "class",    "const",     "continue",  "decimal",  "default",   "delegate",
      "do",       "double",   "else",     "enum",      "event",     "explicit", "extern",    "false",
      "finally",  "fixed",    "float",    "for",       "foreach",   "goto",     "if",        "implicit",
      "in",       "int",      "interface", "internal", "is",        "lock",     "long",      "namespace",
      "new",      "null",     "object",   "operator",  "out",       "override", "params",    "private",
      "protected", "public",  "readonly", "ref",       "return",    "sbyte",    "sealed",    "short",
      "sizeof",   "stackalloc", "static", "string",    "struct",    "switch",   "this",      "throw",
      "true",     "try",      "typeof",   "uint",      "ulong",     "unchecked", "unsafe",   "ushort",
      "using",    "virtual",  "void",     "volatile",  "while"};
  return kKeywords.count(name) ? "@" + name : name;
}

std::vector<std::string> EnumConstants(pugi::xml_node enumNode) {
  std::vector<std::string> names;
  for (auto attr : enumNode.children("Attribute")) names.push_back(attr.attribute("Name").value());
  return names;
}

std::vector<EnumConstant> ConstantsOf(const HostElementPtr& element, pugi::xml_node enumNode) {
  std::vector<EnumConstant> out;
  if (element && element->type == "Enumeration") {
    for (const auto& item : element->items)
      if (item->kind == kind::kAttribute) out.push_back({item->name, item->Property("Value"), item->notes});
  }
  if (!out.empty() || !enumNode) return out;
  for (auto attr : enumNode.children("Attribute"))
    out.push_back({attr.attribute("Name").value(), {}, attr.child("Notes").text().get()});
  return out;
}

std::vector<std::string> ConstantLines(const EnumConstant& constant, const std::string& indent) {
  std::ostringstream notes;
  WriteNotes(notes, constant.notes, indent);
  std::vector<std::string> lines;
  for (auto& l : automation::Split(notes.str(), '\n'))
    if (!l.empty()) lines.push_back(l.back() == '\r' ? l.substr(0, l.size() - 1) : l);
  lines.push_back(indent + EscapeName(constant.name) + (constant.value.empty() ? "" : " = " + constant.value));
  return lines;
}

std::string GenerateCSharp(const HostPackage& package, const pugi::xml_document& model,
                           const std::vector<std::string>& typePaths, const CSharpOptions& options) {
  PathIndex index(model.document_element());
  ElementIndex elements(package);
  return GenerateCSharp(CSharpSource{package, index, elements}, typePaths, options);
}

std::string GenerateCSharp(const CSharpSource& source, const std::vector<std::string>& typePaths,
                           const CSharpOptions& options) {
  std::ostringstream code;
  code << "// Generated by the modelling host from package " << source.package.name << ".\r\n";
  std::set<std::string> done;
  for (const auto& path : typePaths) {
    if (!done.insert(path).second) continue;
    PathParts parts = SplitPath(path);
    if (parts.types.empty()) continue;
    pugi::xml_node node = source.model.Find(path);
    std::vector<std::string> escaped;
    for (const auto& n : parts.namespaces) escaped.push_back(EscapeName(n));
    std::string ns = parts.namespaces.empty() ? options.rootNamespace : Join(escaped, ".");
    int depth = 0;
    code << "\r\n";
    if (!ns.empty()) {
      code << "namespace " << ns << "\r\n{\r\n";
      depth = 1;
    }
    // A nested type sits inside partial declarations of its outer types.
    for (size_t t = 0; t + 1 < parts.types.size(); ++t)
      code << Indent(depth + static_cast<int>(t)) << "public partial class " << EscapeName(parts.types[t]) << "\r\n"
           << Indent(depth + static_cast<int>(t)) << "{\r\n";
    int inner = depth + static_cast<int>(parts.types.size()) - 1;
    code << TypeCode(source, node, path, inner);
    for (size_t t = parts.types.size() - 1; t-- > 0;) code << Indent(depth + static_cast<int>(t)) << "}\r\n";
    if (!ns.empty()) code << "}\r\n";
  }
  return code.str();
}

}  // namespace halyard::hostside
