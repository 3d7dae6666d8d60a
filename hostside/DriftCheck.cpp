/*
 * Compares the types a host package describes with the types in a project's Visual Studio code
 * model, and lists where the two disagree. Analyse turns each side into the same TypeFacts:
 * ModelSide merges the package's exported XML with its elements, and CodeWalk reads the code
 * model. CompareSides then pairs them by path, in which "@" marks a namespace, "#" a type, "$" a
 * constant, field or property and "%" a method. The order of steps matters: differences are found
 * first, then given a file and line, and the files they lie in then say which sources to parse
 * again for syntax errors.
 */
#include "hostside/DriftCheck.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "addin/HostCalls.h"
#include "automation/Text.h"
#include "automation/TreeWalk.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/FileLayer.h"
#include "hostside/CodeMembers.h"
#include "hostside/HostContext.h"
#include "hostside/LinkedProject.h"
#include "hostside/ModelDocument.h"
#include "hostside/RepositoryPaths.h"
#include "hostside/SourceFiles.h"
#include "platform/TextFile.h"
#include "standins/visualstudio/Loader.h"
#include "platform/PathText.h"

namespace halyard::hostside {

namespace {

using standins::host::HostElement;
using standins::host::HostPackage;

// The child elements ModelSide looks for under a type. A name added here also needs a branch in
// Analyse's codeProperty, which otherwise gives no answer, and then the property is skipped in the
// comparison.
const char* const kTypeProperties[] = {"GenLanguage", "GenFile", "Access", "Notes", "Bases"};

// The text after the last type or member mark: "@A@B#Order" gives "Order" and "@A#Order$Total"
// gives "Total". A path with none of these marks comes back whole.
std::string NameOf(const std::string& path) {
  size_t at = path.find_last_of("#$%");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// "@A@B#Order" gives "@A@B", the form AddElements builds from package names. A type outside any
// namespace gives an empty string, which is also what the root package has there.
std::string NamespacesOf(const std::string& path) {
  size_t at = path.find('#');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

// A type as people write it: "System.Int32", "Int32" and "int" are one
// type, and so are "Collections.ArrayList" and "ArrayList".
std::string NormalType(const std::string& type) {
  // Looked up with the last dotted part of a name, so the keys carry no "System." in front.
  static const std::map<std::string, std::string> kAliases = {
      {"Boolean", "bool"},  {"Byte", "byte"},     {"SByte", "sbyte"},   {"Char", "char"},
      {"Decimal", "decimal"}, {"Double", "double"}, {"Single", "float"}, {"Int16", "short"},
      {"UInt16", "ushort"}, {"Int32", "int"},     {"UInt32", "uint"},   {"Int64", "long"},
      {"UInt64", "ulong"},  {"Object", "object"}, {"String", "string"}, {"Void", "void"}};
  std::string out, word;
  // Ends the name gathered so far: keeps its last dotted part, swaps in the C# keyword if there is
  // one, and appends it. With nothing gathered it appends nothing, so two punctuation marks in a
  // row do no harm. "IList<System.Int32>" comes out as "IList<int>".
  auto flush = [&] {
    size_t dot = word.rfind('.');
    std::string last = dot == std::string::npos ? word : word.substr(dot + 1);
    auto alias = kAliases.find(last);
    out += alias == kAliases.end() ? last : alias->second;
    word.clear();
  };
  std::string t = type;
  if (t.rfind("global::", 0) == 0) t = t.substr(8);
  for (char c : t) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
      word += c;
    } else {
      flush();
      if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
  }
  // A name at the very end has no punctuation after it to end it.
  flush();
  return out;
}

// The number a text stands for when it is a plain integer literal, with or without a U or L
// suffix: "10UL" gives 10 and "0x1F" gives 31. Empty text and expressions such as "1 << 3" give no
// value, and SameValue then compares the text instead.
std::optional<long long> IntegerOf(const std::string& text) {
  std::string t = automation::Trim(text);
  while (!t.empty() && std::strchr("uUlL", t.back())) t.pop_back();
  if (t.empty()) return std::nullopt;
  try {
    size_t used = 0;
    long long v = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') ? std::stoll(t.substr(2), &used, 16)
                                                                            : std::stoll(t, &used, 10);
    // Hex digits are parsed from behind the prefix, so `used` lacks its two characters: for "0x1F"
    // it is 2, and 2 + 2 matches the length 4. For "1 << 3" parsing stops after one character of
    // six, so there is no value.
    if ((t.size() > 2 && (t[1] == 'x' || t[1] == 'X') ? used + 2 : used) != t.size()) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    // stoll throws both when there is no number to read and when the number does not fit in a long
    // long. Either way the caller falls back to comparing text.
    return std::nullopt;
  }
}

// Numbers are compared by value, so "0x10" equals "16". If either side is not a plain integer, the
// texts are compared without white space: "A | B" equals "A|B", but "1 << 3" does not equal "8",
// since nothing is evaluated.
bool SameValue(const std::string& a, const std::string& b) {
  auto x = IntegerOf(a), y = IntegerOf(b);
  if (x && y) return *x == *y;
  auto squeeze = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
  };
  return squeeze(a) == squeeze(b);
}

// A member as a difference shows it, for example "Product Find(string, int)" or "int MaxItems =
// 500". An unknown type is left out, and a method with unknown parameters shows empty parentheses.
// The text is for display; matching works on the separate facts.
std::string Signature(const MemberFacts& m) {
  std::string s = m.type ? *m.type + " " : "";
  s += m.name;
  if (m.element == "method") {
    s += "(";
    if (m.parameters)
      for (size_t i = 0; i < m.parameters->size(); ++i) s += (i ? ", " : "") + (*m.parameters)[i];
    s += ")";
  } else if (m.value) {
    s += " = " + *m.value;
  }
  return s;
}

// Types written alike are one type; only those written otherwise are
// brought to their usual form to be compared.
bool SameType(const std::string& a, const std::string& b) { return a == b || NormalType(a) == NormalType(b); }

// Compares types position by position; parameter names play no part. Two empty lists are the same.
bool SameParameters(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameType(a[i], b[i])) return false;
  return true;
}

// Pairs the two sides and gathers the differences in the order they are found: those met while
// going through the model's types first, then the types left over in the code.
class Comparison {
 public:
  Comparison(const CodeProperty& codeProperty) : codeProperty_(codeProperty) {}

  // Types pair by full path, so a type moved to another namespace shows as one only in the model
  // and one only in the code. emplace keeps the first code type of a path; a second with the same
  // path stays unmatched and is listed as only in the code.
  void Types(const std::vector<TypeFacts>& model, const std::vector<TypeFacts>& code) {
    std::unordered_map<std::string, size_t> codeByPath;
    for (size_t i = 0; i < code.size(); ++i) codeByPath.emplace(code[i].path, i);
    std::vector<bool> matched(code.size());
    for (const auto& m : model) {
      auto it = codeByPath.find(m.path);
      if (it == codeByPath.end()) {
        // The model may not say what kind of type it is; the kind is then shown as a class.
        std::string element = m.element.empty() ? "class" : m.element;
        Add({Difference::What::kOnlyInModel, element, m.path, {}, element + " " + NameOf(m.path), {}, m.file, m.line});
        continue;
      }
      matched[it->second] = true;
      Type(m, code[it->second]);
    }
    for (size_t i = 0; i < code.size(); ++i) {
      if (matched[i]) continue;
      const auto& c = code[i];
      Add({Difference::What::kOnlyInCode, c.element, c.path, {}, {}, c.element + " " + NameOf(c.path), c.file, c.line},
          c.code);
    }
  }

  std::vector<Difference> differences;

 private:
  // CodeWalk leaves file and line blank in its facts, because reading them for each member would
  // be wasted work. `at` keeps the code element instead, so that Locate can fill them in
  // afterwards for the differences found.
  void Add(Difference d, const automation::ObjectPtr& at = nullptr) {
    d.at = at;
    differences.push_back(std::move(d));
  }

  void Type(const TypeFacts& m, const TypeFacts& c) {
    // An empty kind in the model states nothing and so agrees with any kind. When the kinds do
    // differ, the comparison of this type ends here, since setting the members of an enum against
    // those of a class would only add noise.
    if (!m.element.empty() && m.element != c.element) {
      Add({Difference::What::kDiffers, c.element, m.path, "kind", m.element, c.element, c.file, c.line}, c.code);
      return;
    }
    for (const auto& [tag, value] : m.properties) {
      std::optional<std::string> codeValue;
      // With a codeProperty the code's value is asked for just when the model states that
      // property. Without one, the value comes from the properties listed in the code's own facts.
      if (codeProperty_) {
        codeValue = codeProperty_(c, tag);
      } else {
        for (const auto& [t, v] : c.properties)
          if (t == tag) codeValue = v;
      }
      // No value means the property cannot be compared for this type, such as GenLanguage on an
      // interface. That is not the same as an empty value, which is compared.
      if (!codeValue) continue;
      // File paths are compared without regard to case; the other properties must match exactly.
      bool same = tag == "GenFile" ? automation::EqualsNoCase(value, *codeValue) : value == *codeValue;
      if (!same) Add({Difference::What::kDiffers, c.element, m.path, tag, value, *codeValue, c.file, c.line}, c.code);
    }
    // An enum's constants are compared even if the model lists none, and each code constant then
    // counts as added. Other types need membersStated, or a model that says nothing of members
    // would report the code's public ones as additions.
    if (c.element == "enum") Constants(m, c);
    else if (m.membersStated) Members(m, c);
  }

  // Constants pair by name; the rest by value where the model gives one,
  // then in order, so that a renamed constant reads as one difference.
  void Constants(const TypeFacts& m, const TypeFacts& c) {
    std::vector<const MemberFacts*> codeConstants;
    for (const auto& cm : c.members)
      if (cm.element == "constant") codeConstants.push_back(&cm);
    std::vector<bool> used(codeConstants.size());
    std::vector<const MemberFacts*> modelLeft;
    for (const auto& mm : m.members) {
      if (mm.element != "constant") continue;
      // Finds the first unused code constant of the same name. `used` marks what is already
      // paired, here and in the passes below, so no code constant answers for two model constants.
      size_t i = 0;
      while (i < codeConstants.size() && (used[i] || codeConstants[i]->name != mm.name)) ++i;
      if (i == codeConstants.size()) {
        modelLeft.push_back(&mm);
        continue;
      }
      used[i] = true;
      const MemberFacts& cm = *codeConstants[i];
      // A model constant without a value makes no claim about it. One with a value differs from a
      // code constant whose value is unknown, and the code's side is then shown as empty.
      if (mm.value && !(cm.value && SameValue(*mm.value, *cm.value)))
        Add({Difference::What::kDiffers, "constant", m.path + "$" + mm.name, "value", mm.value, cm.value.value_or(""),
             cm.file, cm.line},
            cm.code);
    }
    // Second pass, by value among those left without a partner. If the model has Low=1, Mid=2,
    // High=3 and the code has Low=1, Medium=2, High=3, then Mid and Medium are left, share the
    // value 2 and become one rename. This pass must finish before pairing by order, which could
    // otherwise take a constant that another one matches by value.
    std::vector<const MemberFacts*> renamedTo(modelLeft.size(), nullptr);
    for (size_t k = 0; k < modelLeft.size(); ++k) {
      if (!modelLeft[k]->value) continue;
      for (size_t i = 0; i < codeConstants.size(); ++i) {
        if (used[i] || !codeConstants[i]->value || !SameValue(*modelLeft[k]->value, *codeConstants[i]->value)) continue;
        used[i] = true;
        renamedTo[k] = codeConstants[i];
        break;
      }
    }
    // Third pass, by order: each constant still alone takes the next unused one in the code.
    // `next` never has to go back, because `used` entries are not cleared. With A and B left in
    // the model and only X in the code, A is renamed to X and B is only in the model.
    size_t next = 0;
    for (size_t k = 0; k < modelLeft.size(); ++k) {
      if (!renamedTo[k]) {
        while (next < codeConstants.size() && used[next]) ++next;
        if (next < codeConstants.size()) {
          used[next] = true;
          renamedTo[k] = codeConstants[next];
        }
      }
      const MemberFacts& mm = *modelLeft[k];
      std::string path = m.path + "$" + mm.name;
      if (const MemberFacts* cm = renamedTo[k]) {
        Add({Difference::What::kRenamed, "constant", path, {}, mm.name, cm->name, cm->file, cm->line}, cm->code);
        // A pair made by order may disagree in value as well, which gives a second difference
        // beside the rename.
        if (mm.value && !(cm->value && SameValue(*mm.value, *cm->value)))
          Add({Difference::What::kDiffers, "constant", path, "value", mm.value, cm->value.value_or(""), cm->file,
               cm->line},
              cm->code);
      } else {
        // The code has no such constant to point at, so the difference is placed at the enum
        // itself.
        Add({Difference::What::kOnlyInModel, "constant", path, {}, Signature(mm), {}, c.file, c.line}, c.code);
      }
    }
    for (size_t i = 0; i < codeConstants.size(); ++i)
      if (!used[i])
        Add({Difference::What::kOnlyInCode, "constant", m.path + "$" + codeConstants[i]->name, {}, {},
             Signature(*codeConstants[i]), codeConstants[i]->file, codeConstants[i]->line},
            codeConstants[i]->code);
  }

  // Pairs the model's attributes and methods with the code's members by name. An attribute may
  // pair with a field or a property; the one split that counts is method or not. Each code member
  // is used at most once, so overloads pair off one by one.
  void Members(const TypeFacts& m, const TypeFacts& c) {
    std::vector<bool> used(c.members.size());
    // Marks these differences as being about members, so that UnreadFiles does not take them for
    // missing types and look for a source file of that name.
    auto member = [&](Difference d, const automation::ObjectPtr& at) {
      d.memberLevel = true;
      Add(std::move(d), at);
    };
    for (const auto& mm : m.members) {
      bool isMethod = mm.element == "method";
      std::string path = m.path + (isMethod ? "%" : "$") + mm.name;
      // A method with the same parameter types, else the first of its name.
      size_t found = c.members.size(), exact = c.members.size();
      // `found` holds the first free member of the name and `exact` the first whose parameters
      // agree too; c.members.size() stands for none. If the model has Find(int) and the code has
      // Find(string) then Find(int), found is 0 and exact is 1, and the second is taken.
      for (size_t i = 0; i < c.members.size(); ++i) {
        const MemberFacts& cm = c.members[i];
        if (used[i] || cm.name != mm.name) continue;
        if (isMethod != (cm.element == "method")) continue;
        if (found == c.members.size()) found = i;
        if (isMethod && mm.parameters && cm.parameters && SameParameters(*mm.parameters, *cm.parameters)) {
          exact = i;
          break;
        }
      }
      if (isMethod && exact < c.members.size()) found = exact;
      if (found == c.members.size()) {
        member({Difference::What::kOnlyInModel, mm.element, path, {}, Signature(mm), {}, c.file, c.line}, c.code);
        continue;
      }
      used[found] = true;
      const MemberFacts& cm = c.members[found];
      // The name matched but no overload had these parameters. Both signatures are shown whole,
      // return type included, so a separate difference for the type would repeat it.
      if (isMethod && mm.parameters && cm.parameters && found != exact) {
        member({Difference::What::kDiffers, "method", path, "parameters", Signature(mm), Signature(cm), cm.file,
                cm.line},
               cm.code);
        continue;
      }
      // A type is compared only when both sides give one. Methods reach this too, with their
      // return type.
      if (mm.type && cm.type && !SameType(*mm.type, *cm.type))
        member({Difference::What::kDiffers, cm.element, path, "type", mm.type, cm.type, cm.file, cm.line}, cm.code);
      if (!isMethod && mm.value && !(cm.value && SameValue(*mm.value, *cm.value)))
        member({Difference::What::kDiffers, cm.element, path, "value", mm.value, cm.value.value_or(""), cm.file,
                cm.line},
               cm.code);
    }
    // What the code adds counts where the model lists members; private
    // members and constructors are the code's own business.
    for (size_t i = 0; i < c.members.size(); ++i) {
      const MemberFacts& cm = c.members[i];
      if (used[i] || cm.isPrivate || !cm.plain) continue;
      member({Difference::What::kOnlyInCode, cm.element, m.path + (cm.element == "method" ? "%" : "$") + cm.name, {},
              {}, Signature(cm), cm.file, cm.line},
             cm.code);
    }
  }

  // A reference, so the function must outlive this object; CompareSides keeps it for the length of
  // one call.
  const CodeProperty& codeProperty_;
};

}  // namespace

// Throws at the first sub-package whose name cannot be a single namespace. The package passed in
// is exempt, because its own name does not become part of a type's path.
void RequireNamespaceNames(const HostPackage& package, const std::string& path) {
  // The path of the package visited and those above it.
  std::vector<std::string> pathAt{path};
  standins::host::WalkPackages(package, [&](const HostPackage& p, size_t depth) {
    if (depth == 0) return true;
    // Parents are visited before their children, so cutting the list to this depth drops what an
    // earlier branch left behind. After Model/A/X, visiting B at depth 1 keeps "Model" and builds
    // "Model/B".
    pathAt.resize(depth + 1);
    pathAt[depth] = pathAt[depth - 1] + "/" + p.name;
    if (p.name.empty() || p.name.find_first_of("./\\:") != std::string::npos)
      throw std::runtime_error("package " + pathAt[depth] + ": a sub-package stands for one namespace, so its " +
                               "name cannot hold '.', '/', '\\' or ':' (namespace A.B is the package A with a " +
                               "sub-package B)");
    return true;
  });
}

namespace {

// The model's element for a type: by name, preferring the one whose
// sub-packages spell the type's namespaces.
void AddElement(const HostElement& e, const std::string& namespaces, std::vector<TypeFacts>& types,
                const std::unordered_multimap<std::string, size_t>& byName, const std::string& folder) {
  TypeFacts* type = nullptr;
  auto [from, to] = byName.equal_range(e.name);
  for (auto it = from; it != to; ++it) {
    TypeFacts& t = types[it->second];
    // The first type of the name is kept as a fallback and replaced by one in the element's own
    // namespaces. With Order in both @A and @B, an element in sub-package B ends up at "@B#Order".
    if (!type || NamespacesOf(t.path) == namespaces) type = &t;
  }
  // Elements add to types the exported document already has; they do not create any.
  if (!type) return;
  // The document may leave the kind open or say class, and the element's own type then settles
  // class or interface. An enum, struct or module keeps the kind its tag gave it.
  if (type->element.empty() || type->element == "class") {
    if (e.type == "Interface") type->element = "interface";
    else if (e.type == "Class") type->element = "class";
  }
  // The document's GenFile comes first. A file taken from the element is not added to the
  // properties, so it is never compared; it just tells where a type missing from the code was
  // expected.
  if (type->file.empty() && !e.codeFile.empty()) type->file = PathInSolution(e.codeFile, folder);
  // Constants the Model document lists are the model's; the items then
  // only give their values.
  bool documentListsConstants = false;
  // Worked out before the loop, because the loop itself may add constants. Asked inside it, the
  // first added constant would make the rest look foreign to the document and they would be
  // dropped.
  for (const auto& existing : type->members) documentListsConstants = documentListsConstants || existing.element == "constant";
  for (const auto& item : e.items) {
    MemberFacts m;
    m.name = item->name;
    if (!item->type.empty()) m.type = item->type;
    if (std::string value = item->Property("Value"); !value.empty()) m.value = value;
    if (item->kind == standins::host::kind::kAttribute && type->element == "enum") {
      m.element = "constant";
      // An enum constant is compared by name and value; a type set on the item would show up in
      // its signature.
      m.type.reset();
      MemberFacts* known = nullptr;
      for (auto& existing : type->members)
        if (existing.element == "constant" && existing.name == m.name) known = &existing;
      if (known) {
        if (m.value) known->value = m.value;
      } else if (!documentListsConstants) {
        type->members.push_back(std::move(m));
      }
    } else if (item->kind == standins::host::kind::kAttribute) {
      m.element = "attribute";
      type->members.push_back(std::move(m));
      type->membersStated = true;
    } else if (item->kind == standins::host::kind::kMethod) {
      m.element = "method";
      std::vector<std::string> parameters;
      bool typed = true;
      for (const auto& p : item->parameters) {
        typed = typed && !p.type.empty();
        parameters.push_back(p.type);
      }
      // One parameter without a type leaves the whole list unknown. The method then pairs by name
      // alone and reports no difference in parameters. A method with no parameters does have a
      // known, empty list.
      if (typed) m.parameters = std::move(parameters);
      type->members.push_back(std::move(m));
      type->membersStated = true;
    }
  }
}

// Each element of the package tree, down from the package: a package's own
// before its sub-packages', those in order.
void AddElements(const HostPackage& package, std::vector<TypeFacts>& types,
                 const std::unordered_multimap<std::string, size_t>& byName, const std::string& folder) {
  // The namespaces ("@A@B") of the package visited and those above it.
  std::vector<std::string> namespacesAt;
  standins::host::WalkPackages(package, [&](const HostPackage& p, size_t depth) {
    namespacesAt.resize(depth + 1);
    if (depth) namespacesAt[depth] = namespacesAt[depth - 1] + "@" + p.name;
    for (const auto& e : p.elements) AddElement(*e, namespacesAt[depth], types, byName, folder);
    return true;
  });
}

}  // namespace

// Builds the model's facts in two steps: the exported text gives the types, their properties and
// the names of enum constants, then the package's elements add members and values. The second step
// looks types up by name, so it must come after the first.
std::vector<TypeFacts> ModelSide(const HostPackage& package, const std::string& folder) {
  RequireNamespaceNames(package, package.name);
  auto doc = ParseModel(package.ExportText(), "the contents of package " + package.name);
  std::vector<TypeFacts> types;
  // The path of the namespace at each level of the walk.
  std::vector<std::string> prefixAt{""};
  automation::WalkTree(doc->document_element(), [&](pugi::xml_node child, int depth) {
    if (child.type() != pugi::node_element) return false;
    // A copy, not a reference: the resize below may move the strings. Under namespace A the
    // entries are "" and "@A", so a type Order at depth 2 gets the path "@A#Order".
    const std::string prefix = prefixAt[static_cast<size_t>(depth) - 1];
    std::string tag = child.name(), name = child.attribute("Name").value();
    if (tag == "Namespace") {
      prefixAt.resize(static_cast<size_t>(depth) + 1);
      prefixAt.back() = prefix + "@" + name;
      return true;
    }
    if (!IsTypeTag(tag)) return false;
    TypeFacts t;
    t.path = prefix + "#" + name;
    // Without one of the three telling tags, only a GenLanguage entry shows it to be a class.
    // Otherwise the kind stays empty for AddElement to fill in, and if it remains empty it is not
    // compared.
    t.element = tag == "Enum" ? "enum" : tag == "Struct" ? "struct" : tag == "Module" ? "module"
                : child.child("GenLanguage") ? "class" : "";
    for (const char* property : kTypeProperties) {
      pugi::xml_node p = child.child(property);
      // A property that is absent is not recorded and so not compared. One that is present but
      // empty is recorded, and differs from a code value that is not empty.
      if (!p) continue;
      std::string value = p.text().get();
      if (std::string(property) == "GenFile") {
        // Brought to the same form, relative to the solution's folder, as the path FileOf returns;
        // otherwise the two could not be compared.
        value = PathInSolution(value, folder);
        t.file = value;
      }
      t.properties.emplace_back(property, value);
    }
    for (auto constant : child.children("Attribute")) {
      MemberFacts m;
      m.element = "constant";
      m.name = constant.attribute("Name").value();
      if (tag == "Enum") t.members.push_back(std::move(m));
    }
    types.push_back(std::move(t));
    return false;
  });
  // Positions rather than pointers, with room for several types of one name in different
  // namespaces. `types` must not be reordered while this is in use.
  std::unordered_multimap<std::string, size_t> byName;
  for (size_t i = 0; i < types.size(); ++i) byName.emplace(NameOf(types[i].path), i);
  AddElements(package, types, byName, folder);
  // Held through the whole check, beside the code's side: no slack from growing.
  types.shrink_to_fit();
  for (auto& t : types) t.members.shrink_to_fit();
  return types;
}

// codeProperty may be empty; the properties are then taken from the code's facts, so two sides can
// be compared without a code model.
std::vector<Difference> CompareSides(const std::vector<TypeFacts>& model, const std::vector<TypeFacts>& code,
                                     const CodeProperty& codeProperty) {
  Comparison comparison(codeProperty);
  comparison.Types(model, code);
  // Returning a member does not move it by itself; without std::move the whole list would be
  // copied.
  return std::move(comparison.differences);
}

namespace {

// The project's types and their members, read once through the code
// model. Nested types are left out, as the merge analysis leaves them.
class CodeWalk {
 public:
  CodeWalk(CVSModel& reader, const std::string& folder) : reader_(reader), folder_(folder) {
    skipSystem_ = reader.Language == "C#" || reader.Language == "Java";
  }

  // Goes down through the namespaces and adds "@" and the name at each level, the same path form
  // ModelSide builds. The two must stay alike, since types pair by path.
  void Container(const automation::ObjectPtr& elements, const std::string& prefix) {
    automation::ForEachItem(elements, [&](const automation::Variant& v) {
      automation::ObjectPtr e = v.ToObject();
      int32_t kind = e->Get("Kind").ToLong();
      if (kind == 5) {
        std::string name = e->Get("Name").ToString();
        // Skips these names at the top level only; a namespace such as @Acme@System is still read.
        if (prefix.empty() && skipSystem_ && (name == "System" || name == "Microsoft")) return;
        Container(e->GetObjectRef("Members"), prefix + "@" + name);
        return;
      }
      // The kinds let through here are those Type can name. Its last case takes whatever is left
      // for a module, so a kind added here needs a case of its own there.
      if (kind != 1 && kind != 8 && kind != 10 && kind != 11 && kind != 39) return;
      if (e->Get("InfoLocation").ToLong() != 1) return;
      Type(e, kind, prefix);
    });
  }

  std::vector<TypeFacts> types;


  // FileOf: the file of a code element, relative to the solution's folder;
  // each project item's path is read once.
  std::string FileOf(const automation::ObjectPtr& e) {
    automation::ObjectPtr item = e->GetObjectRef("ProjectItem");
    auto known = files_.find(item.get());
    if (known != files_.end()) return known->second;
    std::string file = PathInSolution(reader_.ProjectItemFullPath(item), folder_);
    // The cache is keyed by the object's address. If the item were released, a later one could get
    // the same address and be given the wrong file.
    items_.push_back(item);
    return files_[item.get()] = file;
  }

  // Locate gives a difference the file and line of the code element it is
  // located at, read only for the differences there are.
  void Locate(Difference& d) {
    // A type only in the model has no code element, and keeps the file the model expects it in.
    if (!d.at || !d.file.empty()) return;
    d.file = FileOf(d.at);
    d.line = d.at->GetObjectRef("StartPoint")->Get("Line").ToLong();
  }

  void Type(const automation::ObjectPtr& e, int32_t kind, const std::string& prefix) {
    TypeFacts t;
    t.path = prefix + "#" + e->Get("Name").ToString();
    t.element = kind == 1 ? "class" : kind == 8 ? "interface" : kind == 10 ? "enum" : kind == 11 ? "struct" : "module";
    t.code = e;
    // The answer would be incomplete without the type's file.
    (void)FileOf(e);
    std::vector<automation::ObjectPtr> parts = CodeTypeParts(e, kind);
    // The members of each part go into one TypeFacts, so a type declared in parts is compared as a
    // whole. The counting of enum values starts afresh with each part.
    for (size_t i = 0; i < parts.size(); ++i) {
      int32_t nextValue = 0;
      bool valueKnown = true;
      automation::ForEachItem(parts[i]->GetObjectRef("Members"), [&](const automation::Variant& v) {
        automation::ObjectPtr m = v.ToObject();
        int32_t memberKind = m->Get("Kind").ToLong();
        if (memberKind != 2 && memberKind != 3 && memberKind != 4) return;
        MemberFacts f;
        f.name = m->Get("Name").ToString();
        f.code = m;
        if (kind == 10) {
          // A constant without a value counts on from the one before.
          f.element = "constant";
          std::string init = m->Get("InitExpression").ToString();
          auto number = IntegerOf(init);
          if (!init.empty()) f.value = init;
          else if (valueKnown) f.value = std::to_string(nextValue);
          // For A, B = 5, C, D = X | Y, E the values are "0", "5", "6" and "X | Y", and E gets
          // none, because the count is lost at an expression that is not a plain number. The next
          // constant with a plain number starts it again.
          valueKnown = init.empty() ? valueKnown : number.has_value();
          if (valueKnown) nextValue = static_cast<int32_t>((number ? *number : nextValue) + 1);
          t.members.push_back(std::move(f));
          return;
        }
        f.isPrivate = m->Get("Access").ToLong() == 2;
        f.type = m->GetObjectRef("Type")->Get("AsString").ToString();
        if (memberKind == 2) {
          f.element = "method";
          f.plain = m->Get("FunctionKind").ToLong() == 128;
          std::vector<std::string> parameters;
          automation::ForEachItem(m->GetObjectRef("Parameters"), [&](const automation::Variant& p) {
            parameters.push_back(p.ToObject()->GetObjectRef("Type")->Get("AsString").ToString());
          });
          f.parameters = std::move(parameters);
        } else if (memberKind == 3) {
          f.element = "field";
          std::string init = m->Get("InitExpression").ToString();
          if (!init.empty()) f.value = init;
        } else {
          f.element = "property";
        }
        t.members.push_back(std::move(f));
      });
    }
    t.members.shrink_to_fit();
    types.push_back(std::move(t));
  }

  CVSModel& reader_;
  std::string folder_;
  bool skipSystem_ = false;
  std::unordered_map<const automation::Object*, std::string> files_;
  std::vector<automation::ObjectPtr> items_;  // keeps the keys of files_ alive
};

// The project's source files that are listed but missing, and those of
// `suspects` that do not parse. Only the suspects are read again: the files
// a difference lies in, or where a type only in the model is expected.
std::vector<UnreadFile> UnreadFiles(HostContext& host, CVSModel& reader, const std::string& folder,
                                    const std::vector<TypeFacts>& model, const std::vector<Difference>& differences) {
  std::string extension = reader.GetFileExt();
  std::vector<UnreadFile> unread;
  std::vector<std::string> existing;
  for (std::string& path : ProjectSourceFiles(reader)) {
    // Missing files are listed whatever the language; the syntax check further down is for C#
    // alone.
    if (!host.Files().Exists(path))
      unread.push_back({PathInSolution(path, folder), 0, "is in the project but does not exist"});
    else
      existing.push_back(std::move(path));
  }
  if (reader.Language != "C#") return unread;
  // Lower-case file name -> full path, of the existing files (the first of
  // a name); made when a type only in the model asks for its file.
  std::map<std::string, std::string> sources;
  auto sourceNamed = [&](const std::string& lowerName) -> const std::string* {
    // Built at the first request. Keys are lower case, so a type Order finds order.cs as well as
    // Order.cs.
    if (sources.empty())
      for (const std::string& path : existing)
        sources.emplace(automation::ToLowerAscii(platform::TextOf(platform::PathOf(path).filename())), path);
    auto found = sources.find(lowerName);
    return found == sources.end() ? nullptr : &found->second;
  };
  std::set<std::string> suspects;  // relative to the solution's folder
  // Relies on Locate having run: until then the differences found in the code have no file here.
  for (const auto& d : differences)
    if (!d.file.empty()) suspects.insert(d.file);
  std::map<std::string, const TypeFacts*> modelTypes;  // made for the first type only in the model
  for (const auto& d : differences) {
    // A type the code lacks may be missing because its file does not parse, so both the file the
    // model names and the one named after the type are checked.
    if (d.what != Difference::What::kOnlyInModel || d.memberLevel) continue;
    if (modelTypes.empty())
      for (const auto& t : model) modelTypes.emplace(t.path, &t);
    auto t = modelTypes.find(d.path);
    if (t != modelTypes.end() && !t->second->file.empty()) suspects.insert(t->second->file);
    // A new type's file is named after it, as generation names it.
    if (const std::string* named = sourceNamed(automation::ToLowerAscii(NameOf(d.path)) + extension))
      suspects.insert(PathInSolution(*named, folder));
  }
  for (const auto& file : suspects) {
    std::string path = platform::TextOf((platform::PathOf(folder) / platform::PathOf(file)).lexically_normal());
    // Nothing can be parsed here; if the project lists the file, it was already reported above as
    // missing.
    if (!host.Files().Exists(path)) continue;
    std::string bytes = host.Files().ReadFile(path);
    std::string text = platform::DecodeText(bytes, platform::DetectTextForm(bytes), host.Ansi());
    auto errors = standins::vs::CSharpSyntaxErrors(text);
    // The first error is enough to show that the file could not be read properly, so each file
    // appears once.
    if (!errors.empty()) unread.push_back({file, errors.front().first, "does not parse: " + errors.front().second});
  }
  return unread;
}

}  // namespace

Analysis Analyse(HostContext& host, const HostPackage& package, const std::string& folder) {
  // Comes first, so that a package name that cannot be a namespace is refused before the project
  // is reached.
  std::vector<TypeFacts> model = ModelSide(package, folder);
  auto reader = ReachProject(host, package);
  RequireCSharp(*reader, "its code was not compared");
  Analysis a;
  std::vector<TypeFacts> code;
  // Must live to the end: its types are moved out below, but codeProperty and Locate still use its
  // cache of files.
  CodeWalk walk(*reader, folder);
  // A project in step with its package has as many types; growing past
  // that doubles from there.
  walk.types.reserve(model.size());
  try {
    a.project = reader->Project->Get("Name").ToString();
    a.solution = reader->DTE->GetObjectRef("Solution")->Get("FullName").ToString();
    walk.Container(reader->Project->GetObjectRef("CodeModel")->GetObjectRef("CodeElements"), "");
    code = std::move(walk.types);
    code.shrink_to_fit();
  } catch (const automation::Error& e) {
    // A failure part way ends the analysis. Going on with half the types would report the others
    // as only in the model.
    throw std::runtime_error("the code model of the project could not be read whole: " + e.Description());
  }
  // Type properties of the code are read only where the model states them.
  CodeProperty codeProperty = [&](const TypeFacts& t, const std::string& tag) -> std::optional<std::string> {
    // Runs inside CompareSides, outside the try blocks around it, so it has to turn automation
    // errors into the same message itself.
    try {
      if (tag == "GenFile") return walk.FileOf(t.code);
      if (tag == "GenLanguage") {
        if (t.element == "class" || t.element == "module") return reader->Language;
        return std::nullopt;
      }
      if (tag == "Access") return CVSModel::AccessToString(t.code->Get("Access").ToLong());
      if (tag == "Notes") {
        std::string comment = t.code->Get("DocComment").ToString();
        return reader->Language == "C++" ? comment : CVSModel::StripDocWrapper(comment);
      }
      if (tag == "Bases") {
        std::string bases;
        // Joined with commas, without spaces and in the code's order. The comparison is exact, so
        // the same bases in another order count as a difference.
        automation::ForEachItem(t.code->GetObjectRef("Bases"), [&](const automation::Variant& b) {
          bases += (bases.empty() ? "" : ",") + b.ToObject()->Get("Name").ToString();
        });
        return bases;
      }
    } catch (const automation::Error& e) {
      throw std::runtime_error("the code model of the project could not be read whole: " + e.Description());
    }
    return std::nullopt;
  };
  a.differences = CompareSides(model, code, codeProperty);
  // Locate goes first, because UnreadFiles picks the files to parse from the ones it fills in.
  try {
    for (auto& d : a.differences) walk.Locate(d);
    a.unread = UnreadFiles(host, *reader, folder, model, a.differences);
  } catch (const automation::Error& e) {
    throw std::runtime_error("the code model of the project could not be read whole: " + e.Description());
  }
  return a;
}

std::string DisplayPath(const Difference& d) { return PathToDisplayName(d.path); }

// One line of text for a difference, ending for example in "constant renamed (model: Mid; code:
// Medium)".
std::string Describe(const Difference& d) {
  auto side = [](const std::optional<std::string>& v) {
    // "none" means that side has nothing to show, while "(empty)" means it has a value and that
    // value is blank.
    if (!v) return std::string("none");
    return v->empty() ? std::string("(empty)") : *v;
  };
  std::string what;
  switch (d.what) {
    case Difference::What::kOnlyInModel: what = d.element + " only in the model"; break;
    case Difference::What::kOnlyInCode: what = d.element + " only in the code"; break;
    case Difference::What::kRenamed: what = d.element + " renamed"; break;
    case Difference::What::kDiffers:
      if (d.property == "kind") {
        what = "kind differs";
      } else {
        bool plural = d.property == "parameters" || d.property == "Bases" || d.property == "Notes";
        what = d.element + " " + d.property + (plural ? " differ" : " differs");
      }
      break;
  }
  return DisplayPath(d) + ": " + what + " (model: " + side(d.model) + "; code: " + side(d.code) + ")";
}

}  // namespace halyard::hostside
