#include "hostside/Synchroniser.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "addin/HostCalls.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/CSharpWriter.h"
#include "hostside/CodeMembers.h"
#include "hostside/DriftCheck.h"
#include "hostside/Exporter.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "hostside/ModelDocument.h"
#include "platform/TextFile.h"

namespace halyard::hostside {

using standins::host::HostPackage;

namespace {

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A line of text with its own line end.
struct Line {
  std::string text, end;
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string::npos) {
      lines.push_back({text.substr(start), ""});
      break;
    }
    size_t endLength = (text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n') ? 2 : 1;
    lines.push_back({text.substr(start, nl - start), text.substr(nl, endLength)});
    start = nl + endLength;
  }
  return lines;
}

// One constant's place in the enumeration's lines: its documentation lines
// from `first`, its own line `at`.
struct ConstantAt {
  std::string name;
  size_t first = 0, at = 0;
};

// ConstantLine: the parts of a line that declares one enumeration constant,
// such as "    Low = 1, // the least". Read by hand: the standard library's
// regular expressions take a stack frame per character matched, so a long
// value or comment would overflow the stack.
struct ConstantLine {
  std::string indent;
  std::string name;  // with its '@', when it has one
  size_t nameEnd = 0;   // just past the name
  bool hasValue = false;
  size_t valueEnd = 0;  // just past "= value"
  bool hasComma = false;
};

// White space, as the C locale has it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }
// TrimBlanks: `s` without the white space around it; source lines are
// indented with tabs as often as with spaces.
std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// ReadConstantLine: indent, name, an optional "= value" (up to a ',' or
// '/'), an optional ',', then white space, an optional "/* */" comment and
// an optional "//" comment to the end; nullopt for any other line.
std::optional<ConstantLine> ReadConstantLine(const std::string& t) {
  ConstantLine line;
  size_t i = 0, n = t.size();
  while (i < n && IsBlank(t[i])) ++i;
  line.indent = t.substr(0, i);
  size_t nameStart = i;
  if (i < n && t[i] == '@') ++i;
  if (i >= n || !IsNameStart(t[i])) return std::nullopt;
  while (i < n && IsNamePart(t[i])) ++i;
  line.name = t.substr(nameStart, i - nameStart);
  line.nameEnd = i;
  while (i < n && IsBlank(t[i])) ++i;
  if (i < n && t[i] == '=') {
    ++i;
    while (i < n && t[i] != ',' && t[i] != '/') ++i;
    line.hasValue = true;
    line.valueEnd = i;
  }
  if (i < n && t[i] == ',') {
    line.hasComma = true;
    ++i;
  }
  while (i < n && IsBlank(t[i])) ++i;
  if (i + 1 < n && t[i] == '/' && t[i + 1] == '*') {
    size_t end = t.find("*/", i + 2);
    if (end == std::string::npos) return std::nullopt;
    for (i = end + 2; i < n && IsBlank(t[i]);) ++i;
  }
  if (i + 1 < n && t[i] == '/' && t[i + 1] == '/') {
    for (i += 2; i < n; ++i)
      if (t[i] == '\n' || t[i] == '\r') return std::nullopt;
  }
  if (i != n) return std::nullopt;
  return line;
}

}  // namespace

bool EditEnumeration(std::string& text, size_t first, size_t last, const std::vector<EnumConstant>& wanted,
                     bool removeOthers, const std::string& newline) {
  std::vector<Line> lines = SplitLines(text);
  if (last >= lines.size() || first > last) return false;
  size_t open = first;
  while (open <= last && lines[open].text.find('{') == std::string::npos) ++open;
  size_t close = last;
  while (close > open && lines[close].text.find('}') == std::string::npos) --close;
  if (open >= close || !TrimBlanks(lines[open].text.substr(lines[open].text.find('{') + 1)).empty() ||
      TrimBlanks(lines[close].text).rfind('}', 0) != 0)
    return false;
  std::vector<ConstantAt> constants;
  std::string indent;
  size_t docStart = open + 1;
  bool inComment = false;  // within a "/* */" comment of several lines
  for (size_t i = open + 1; i < close; ++i) {
    std::string trimmed = TrimBlanks(lines[i].text);
    // A comment of its own lines belongs to the constant after it, as
    // documentation lines do; anything after its end is not read.
    if (inComment || trimmed.rfind("/*", 0) == 0) {
      size_t end = trimmed.find("*/", inComment ? 0 : 2);
      inComment = end == std::string::npos;
      if (!inComment && !TrimBlanks(trimmed.substr(end + 2)).empty()) return false;
      continue;
    }
    if (trimmed.empty()) {
      docStart = i + 1;
    } else if (trimmed.rfind("//", 0) == 0 || trimmed.rfind("[", 0) == 0 || trimmed.rfind("#", 0) == 0) {
      continue;
    } else if (auto constant = ReadConstantLine(lines[i].text)) {
      std::string name = constant->name;
      if (!name.empty() && name[0] == '@') name = name.substr(1);
      constants.push_back({name, docStart, i});
      if (indent.empty()) indent = constant->indent;
      docStart = i + 1;
    } else {
      return false;
    }
  }
  if (inComment) return false;
  if (indent.empty()) {
    std::string lead = lines[first].text.substr(0, lines[first].text.find_first_not_of(" \t"));
    indent = lead + "    ";
  }
  std::vector<std::string> wantedNames;
  for (const auto& c : wanted) wantedNames.push_back(c.name);
  std::vector<bool> drop(lines.size(), false);
  std::vector<ConstantAt> kept;
  for (const auto& c : constants) {
    if (removeOthers && !Has(wantedNames, c.name)) {
      for (size_t i = c.first; i <= c.at; ++i) drop[i] = true;
    } else {
      kept.push_back(c);
    }
  }
  std::vector<std::string> haveNames;
  for (const auto& c : constants) haveNames.push_back(c.name);
  std::vector<std::string> added;
  std::vector<const EnumConstant*> adding;
  for (const auto& c : wanted)
    if (!Has(haveNames, c.name)) adding.push_back(&c);
  for (size_t a = 0; a < adding.size(); ++a) {
    std::vector<std::string> constantLines = ConstantLines(*adding[a], indent);
    if (a + 1 < adding.size()) constantLines.back() += ",";
    added.insert(added.end(), constantLines.begin(), constantLines.end());
  }
  if (added.empty() && std::find(drop.begin(), drop.end(), true) == drop.end()) return true;
  // The constant kept last before the new ones gets the comma it needs.
  if (!added.empty() && !kept.empty()) {
    std::string& t = lines[kept.back().at].text;
    if (auto constant = ReadConstantLine(t); constant && !constant->hasComma) {
      size_t end = constant->hasValue ? constant->valueEnd : constant->nameEnd;
      while (end > 0 && (t[end - 1] == ' ' || t[end - 1] == '\t')) --end;
      t.insert(end, ",");
    }
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == close)
      for (const auto& l : added) out += l + newline;
    if (!drop[i]) out += lines[i].text + lines[i].end;
  }
  text = out;
  return true;
}

void SynchroniseTypes(HostContext& host, HostPackage& package, const std::vector<std::string>& paths,
                      int32_t synchType, pugi::xml_document& contents, HostWork& work) {
  if (paths.empty() || synchType == 0) return;
  TessaryVS& vs = host.Addin().State();
  if (!vs.CurrentProject) throw std::runtime_error("the project is not reachable for synchronising");
  // Held here: the add-in's generation hook rebinds CurrentProject, which
  // would free the document this walk reads.
  std::shared_ptr<CVSModel> reader = vs.CurrentProject;
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  pugi::xml_node codeRoot = reader->RootNode();
  pugi::xml_node modelRoot = MaterialisedContents(package, contents);
  // Looked up once per type; the model's kept current as types are replaced.
  PathIndex modelIndex(modelRoot), codeIndex(codeRoot);
  ElementIndex elements(package);
  std::unordered_set<std::string> done(work.typesExported.begin(), work.typesExported.end());
  done.insert(work.typesImported.begin(), work.typesImported.end());
  bool generationAllowed = false, generationAsked = false;
  for (const auto& path : paths) {
    // Types this merge has just exported or imported already agree.
    std::string shown = PathToDisplayName(path);
    if (done.count(shown)) continue;
    pugi::xml_node model = modelIndex.Find(path);
    pugi::xml_node code = codeIndex.Find(path);
    // A type on one side only is brought over by export or import, not by
    // synchronising its values.
    if (!model || !code) continue;
    bool isEnum = std::string(model.name()) == "Enum" || std::string(code.name()) == "Enum";
    bool forward = synchType == 1 || (synchType == 3 && isEnum);
    bool reverse = synchType == 2 || synchType == 3;
    // What the code is to have: the model's constants, before the model
    // takes the code's.
    std::vector<EnumConstant> modelConstants = isEnum ? ConstantsOf(elements.Find(path), model) : std::vector<EnumConstant>{};
    if (reverse) {
      std::vector<std::string> have = EnumConstants(code);
      pugi::xml_node copy = model.parent().insert_copy_after(code, model);
      // Both ways: the model keeps the constants only it has, with their
      // documentation.
      if (synchType == 3 && isEnum)
        for (auto attr : model.children("Attribute"))
          if (!Has(have, attr.attribute("Name").value())) copy.append_copy(attr);
      modelIndex.Replacing(model, copy);
      model.parent().remove_child(model);
      model = copy;
      if (isEnum)
        if (auto element = elements.Find(path); element && element->type == "Enumeration") {
          std::vector<std::string> items;
          for (const auto& item : element->items) items.push_back(item->name);
          // A constant the element gains keeps the value the code writes:
          // without it the model would count on from the one before. The
          // code's members are read once, and only when a constant is new.
          std::optional<std::vector<CodeMember>> declared;
          auto codeMembers = [&]() -> const std::vector<CodeMember>& {
            if (!declared) {
              declared.emplace();
              if (automation::ObjectPtr type = reader->CodeIDToElement(path, code.child("GenFile").text().get()))
                declared = ReadCodeMembers(type, reader->Language);
            }
            return *declared;
          };
          for (auto attr : code.children("Attribute"))
            if (!Has(items, attr.attribute("Name").value())) {
              auto added = element->AddAttribute(attr.attribute("Name").value());
              added->notes = attr.child("Notes").text().get();
              for (const CodeMember& member : codeMembers())
                if (member.name == added->name && !member.value.empty())
                  added->properties.emplace_back("Value", member.value);
            }
          // The model alone takes the code's constants: the element, which
          // the model's export reads too, keeps no constant the code lacks.
          if (synchType == 2)
            std::erase_if(element->items, [&](const standins::host::HostItemPtr& item) {
              return item->kind == standins::host::kind::kAttribute && !Has(have, item->name);
            });
        }
      // The model takes the code's members too: its element gains what the
      // code declares and it lacks, and the code's types and values.
      if (!isEnum)
        if (auto element = elements.Find(path))
          if (automation::ObjectPtr declared = reader->CodeIDToElement(path, code.child("GenFile").text().get()))
            TakeCodeMembers(*element, ReadCodeMembers(declared, reader->Language));
      if (!(synchType == 3 && isEnum)) work.typesSynchronised.push_back(shown + " (model takes the code's values)");
    }
    if (!forward) continue;
    if (!isEnum) {
      work.notes.push_back(shown + ": only enumerations are rewritten in code; left as it is");
      continue;
    }
    std::string file = code.child("GenFile").text().get();
    automation::ObjectPtr element = reader->CodeIDToElement(path, file);
    if (!element || file.empty()) {
      work.notes.push_back(shown + ": its declaration was not found in the code; left as it is");
      continue;
    }
    if (!generationAsked) {
      automation::ObjectPtr repo = host.RepositoryObject();
      std::string guid = package.guid;
      generationAllowed = host.Addin().Vantor_PreGenerate(repo, guid);
      generationAsked = true;
    }
    if (!generationAllowed) {
      work.notes.push_back(shown + ": generation was cancelled");
      continue;
    }
    int32_t first = element->GetObjectRef("StartPoint")->Get("Line").ToLong();
    int32_t last = element->GetObjectRef("EndPoint")->Get("Line").ToLong();
    std::string bytes = host.Files().ReadFile(file);
    platform::TextForm form = platform::DetectTextForm(bytes);
    std::string text = platform::DecodeText(bytes, form, host.Ansi());
    std::string edited = text;
    if (first < 1 || last < first ||
        !EditEnumeration(edited, static_cast<size_t>(first - 1), static_cast<size_t>(last - 1), modelConstants,
                         synchType == 1, form.newline)) {
      work.notes.push_back(shown + ": its declaration in " + file + " cannot be edited line by line; left as it is");
      continue;
    }
    if (edited != text) WriteGenerated(host, package, file, edited, platform::EncodeText(edited, form, host.Ansi()), work);
    work.typesSynchronised.push_back(shown + (synchType == 3 ? " (constants of both sides, in model and code)"
                                                             : " (code takes the model's constants)"));
  }
}

int SynchroniseMembers(HostPackage& package, const std::vector<Difference>& differences,
                       const std::vector<std::string>& takingTheCodes) {
  ElementIndex elements(package);
  int changed = 0;
  for (const Difference& d : differences) {
    if (d.what != Difference::What::kDiffers || (d.property != "value" && d.property != "type") || !d.code) continue;
    size_t cut = d.path.find_last_of("$%");
    if (cut == std::string::npos) continue;
    std::string typePath = d.path.substr(0, cut), name = d.path.substr(cut + 1);
    if (!Has(takingTheCodes, PathToDisplayName(typePath))) continue;
    auto element = elements.Find(typePath);
    if (!element) continue;
    // A name that several items share (overloads) does not say which.
    standins::host::HostItemPtr item;
    int named = 0;
    for (const auto& i : element->items)
      if (i->name == name) {
        item = i;
        ++named;
      }
    if (named != 1) continue;
    if (d.property == "type") {
      item->type = *d.code;
    } else {
      auto value = std::find_if(item->properties.begin(), item->properties.end(),
                                [](const auto& p) { return automation::EqualsNoCase(p.first, "Value"); });
      if (d.code->empty()) {
        if (value != item->properties.end()) item->properties.erase(value);
      } else if (value != item->properties.end()) {
        value->second = *d.code;
      } else {
        item->properties.emplace_back("Value", *d.code);
      }
    }
    ++changed;
  }
  return changed;
}

}  // namespace halyard::hostside
