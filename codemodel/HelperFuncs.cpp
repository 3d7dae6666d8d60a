#include "codemodel/HelperFuncs.h"

#include <string>

#include "automation/Error.h"

namespace halyard {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

// The part of a value the document keeps: its texts end at a NUL. Values
// are written from the view itself, without a copy for the terminator.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// The text nodes below `node` in document order. pugixml walks the tree
// without recursion, so no nesting exhausts the stack.
void AppendText(pugi::xml_node node, std::string& out) {
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(std::string& text) : out(text) {}
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
      return true;
    }
    std::string& out;
  } walker(out);
  node.traverse(walker);
}

}  // namespace

pugi::xml_node AddNamedElement(pugi::xml_node parent, std::string_view tag, std::string_view name) {
  pugi::xml_node element = parent.append_child(Str(tag).c_str());
  const std::string_view value = UpToNul(name);
  element.append_attribute("Name").set_value(value.data(), value.size());
  return element;
}

pugi::xml_node AddChildElement(pugi::xml_node parent, std::string_view tag, std::string_view text) {
  pugi::xml_node element = parent.append_child(Str(tag).c_str());
  if (!text.empty()) {
    const std::string_view value = UpToNul(text);
    element.text().set(value.data(), value.size());
  }
  return element;
}

void SetAttribute(pugi::xml_node element, std::string_view name, std::string_view value) {
  const std::string n = Str(name);
  pugi::xml_attribute attr = element.attribute(n.c_str());
  if (!attr) attr = element.append_attribute(n.c_str());
  const std::string_view text = UpToNul(value);
  attr.set_value(text.data(), text.size());
}

std::string NodeText(pugi::xml_node node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  std::string out;
  AppendText(node, out);
  return out;
}

std::string GetNodeValue(pugi::xml_node node, const std::string& xpath) {
  pugi::xpath_node found;
  try {
    found = node.select_node(xpath.c_str());
  } catch (const pugi::xpath_exception& e) {
    throw automation::Error(automation::errors::kInvalidProcedureCall,
                            std::string("Invalid XPath '") + xpath + "': " + e.what());
  }
  if (found.attribute()) return found.attribute().value();
  if (found.node()) return NodeText(found.node());
  return xpath.compare(0, 2, "Is") == 0 ? "False" : "";
}

std::string LanguageFromGuid(std::string_view languageGuid) {
  if (languageGuid == "{B5E9BD33-6D3E-4B5D-925E-8A43B79820B4}") return kLanguageVBNet;
  if (languageGuid == "{B5E9BD32-6D3E-4B5D-925E-8A43B79820B4}") return kLanguageCpp;
  if (languageGuid == "{B5E9BD34-6D3E-4B5D-925E-8A43B79820B4}") return kLanguageCSharp;
  if (languageGuid == "{E6FDF8BF-F3D1-11D4-8576-0002A516ECE8}") return kLanguageJava;
  return "";
}

}  // namespace halyard
