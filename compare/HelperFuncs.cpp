#include "compare/HelperFuncs.h"

#include <cstring>
#include <vector>

#include "automation/Error.h"

namespace halyard {

namespace {

bool IsLevelMarker(char c) { return c == '@' || c == '#' || c == '$' || c == '%' || c == ':'; }

// The DOM name of a node as the comparer sees it: the tag for elements,
// the DOM's "#..." names for the other kinds.
const char* DomNodeName(const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_element:
    case pugi::node_pi:
    case pugi::node_declaration:
      return node.name();
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    case pugi::node_document:
      return "#document";
    default:
      return node.name();
  }
}

const char* RequireName(const pugi::xml_node& element) {
  pugi::xml_attribute name = element.attribute("Name");
  if (!name)
    throw automation::Error(automation::errors::kObjectNotSet,
                            "Element \"" + std::string(element.name()) + "\" has no Name attribute");
  return name.value();
}

bool IsDocumentElementTag(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), "CodeModel") == 0;
}

// The step a node adds to its parent's path: its marker and the text
// after it.
struct PathStep {
  char marker = ':';
  const char* text = nullptr;
  size_t size = 0;
};

PathStep StepOf(const pugi::xml_node& node) {
  static constexpr char kMarkers[] = {'@', '#', '$', '%'};
  PathStep step;
  int level = node.type() == pugi::node_element ? GetNodeLevel(node) : 4;
  if (level < 4) {
    step.marker = kMarkers[level];
    step.text = RequireName(node);
  } else {
    step.text = DomNodeName(node);
  }
  step.size = std::strlen(step.text);
  return step;
}

}  // namespace

int GetNodeLevel(const pugi::xml_node& element) {
  // Asked of every step of every element path: one comparison at most.
  const char* tag = element.name();
  switch (tag[0]) {
    case 'N': return std::strcmp(tag, "Namespace") == 0 ? 0 : 4;
    case 'C': return std::strcmp(tag, "Class") == 0 ? 1 : 4;
    case 'E': return std::strcmp(tag, "Enum") == 0 ? 1 : 4;
    case 'S': return std::strcmp(tag, "Struct") == 0 ? 1 : 4;
    case 'A': return std::strcmp(tag, "Attribute") == 0 ? 2 : 4;
    case 'O': return std::strcmp(tag, "Operation") == 0 ? 3 : 4;
    default: return 4;
  }
}

std::string GetElementPath(const pugi::xml_node& node) {
  // A node whose parent is the document node is either the document
  // element or a copy outside any tree; neither adds a step of its own
  // beyond the document element's. The steps are gathered upwards first
  // (no recursion on the document's depth), then measured, so the path
  // is written into one allocation.
  struct Step {
    pugi::xml_node node;
    PathStep step;
  };
  constexpr size_t kShallow = 16;
  Step shallow[kShallow];
  std::vector<Step> deep;
  size_t count = 0;
  for (pugi::xml_node at = node; at && at.type() != pugi::node_document; at = at.parent()) {
    if (IsDocumentElementTag(at)) break;
    if (count == kShallow) deep.assign(shallow, shallow + kShallow);
    if (count < kShallow)
      shallow[count].node = at;
    else
      deep.push_back(Step{at, PathStep{}});
    ++count;
  }
  Step* steps = count <= kShallow ? shallow : deep.data();
  // From the top down, so that of several steps without a "Name" the
  // outermost one is reported.
  size_t total = 0;
  for (size_t i = count; i-- > 0;) {
    steps[i].step = StepOf(steps[i].node);
    total += 1 + steps[i].step.size;
  }
  std::string path;
  path.reserve(total);
  for (size_t i = count; i-- > 0;) {
    path += steps[i].step.marker;
    path.append(steps[i].step.text, steps[i].step.size);
  }
  return path;
}

std::string GetChildElementPath(std::string_view parentPath, const pugi::xml_node& node) {
  if (!node || node.type() == pugi::node_document || IsDocumentElementTag(node)) return {};
  const PathStep step = StepOf(node);
  std::string path;
  path.reserve(parentPath.size() + 1 + step.size);
  path += parentPath;
  path += step.marker;
  path.append(step.text, step.size);
  return path;
}

std::string GetTypePath(std::string_view path) {
  size_t cut = path.size();
  for (size_t i = path.size(); i-- > 0;) {
    char c = path[i];
    if (c == '$' || c == '%' || c == ':') {
      cut = i;
    } else if (c == '@' || c == '#') {
      return std::string(path.substr(0, cut));
    }
  }
  return {};
}

std::string GetLastPathPart(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsLevelMarker(path[i])) return std::string(path.substr(i + 1));
  return {};
}

std::string ReplacePathMarkers(std::string_view path, std::string_view separator) {
  if (separator.empty()) return std::string(path);
  const char c = separator[0];
  std::string result(path);
  for (char& ch : result)
    if (ch == '@' || ch == '#' || ch == '$' || ch == '%') ch = c;
  if (!result.empty() && result[0] == c) result.erase(0, 1);
  if (separator.size() > 1) {
    std::string wide;
    wide.reserve(result.size() * separator.size());
    for (char ch : result) {
      if (ch == c)
        wide += separator;
      else
        wide += ch;
    }
    result = std::move(wide);
  }
  return result;
}

std::string PathToDisplayName(std::string_view path) { return ReplacePathMarkers(path, "::"); }

std::string PathToDottedName(std::string_view path) { return ReplacePathMarkers(path, "."); }

bool IsStructuralNode(const pugi::xml_node& node) {
  if (node.type() != pugi::node_element) return false;
  // Asked of every child the comparer meets: one comparison at most.
  const char* tag = node.name();
  switch (tag[0]) {
    case 'A': return std::strcmp(tag, "Attribute") == 0;
    case 'C': return std::strcmp(tag, "Class") == 0;
    case 'E': return std::strcmp(tag, "Enum") == 0;
    case 'M': return std::strcmp(tag, "Method") == 0 || std::strcmp(tag, "Module") == 0;
    case 'N': return std::strcmp(tag, "Namespace") == 0;
    case 'O': return std::strcmp(tag, "Operation") == 0;
    case 'S': return std::strcmp(tag, "Struct") == 0;
    default: return false;
  }
}

std::string GetNodeKey(const pugi::xml_node& node) {
  if (node.type() != pugi::node_element) return {};
  if (!node.first_attribute()) return node.name();
  return std::string(node.name()) + ":" + RequireName(node);
}

std::string GetNodeName(const pugi::xml_node& node) {
  if (node.type() == pugi::node_element && node.first_attribute()) return RequireName(node);
  return DomNodeName(node);
}

}  // namespace halyard
