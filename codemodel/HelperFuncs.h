// HelperFuncs (Model document): the node procedures every writer and reader
// of the Model document uses, and the language tags.
//
//   pugi::xml_node cls = AddNamedElement(ns, "Class", "Shape");
//   AddChildElement(cls, "GenLanguage", "C#");
//   SetAttribute(cls, "IsLocked", "True");
//   GetNodeValue(cls, "IsAbstract");   // "False": a missing Is... property
//   LanguageFromGuid("{B5E9BD34-6D3E-4B5D-925E-8A43B79820B4}");  // "C#"
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace halyard {

// The language tags of the Model document.
inline constexpr const char* kLanguageCSharp = "C#";
inline constexpr const char* kLanguageVBNet = "VBNet";
inline constexpr const char* kLanguageCpp = "C++";
inline constexpr const char* kLanguageJava = "Java";

// AddNamedElement appends an element `tag` with attribute "Name" = `name`
// to `parent` and returns it.
pugi::xml_node AddNamedElement(pugi::xml_node parent, std::string_view tag, std::string_view name);

// AddChildElement appends an element `tag` to `parent`; its text is set
// only when `text` is not empty, so an empty text gives an empty element.
pugi::xml_node AddChildElement(pugi::xml_node parent, std::string_view tag, std::string_view text);

// SetAttribute sets attribute `name` on `element`, replacing an existing one.
void SetAttribute(pugi::xml_node element, std::string_view name, std::string_view value);

// GetNodeValue returns the text of the first node `xpath` selects relative
// to `node`. When nothing is selected: "False" if `xpath` begins with "Is",
// else "". An invalid XPath raises automation Error 5.
std::string GetNodeValue(pugi::xml_node node, const std::string& xpath);

// NodeText is the text of a node as the DOM gives it: an attribute's value,
// or the concatenated text of an element's descendants.
std::string NodeText(pugi::xml_node node);

// LanguageFromGuid maps a code model's language identifier (compared
// exactly) to its tag; an unknown identifier gives "".
std::string LanguageFromGuid(std::string_view languageGuid);

}  // namespace halyard
