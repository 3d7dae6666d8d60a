// Element paths: the text form of a place in a Model document, which is
// also the form of the host's code ids. Each step is a level marker and a
// name: "@" namespace, "#" type, "$" attribute, "%" operation, and ":"
// followed by the tag for every other element.
//
//   GetElementPath(radiusNode)                     // "@Shapes#Circle$Radius"
//   GetTypePath("@Shapes#Circle%Draw:Type")        // "@Shapes#Circle"
//   PathToDisplayName("@Shapes#Circle%Draw:Type")  // "Shapes::Circle::Draw::Type"
//
// Also the node identity the comparer pairs by (IsStructuralNode,
// GetNodeKey, GetNodeName).
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace halyard {

// GetNodeLevel returns the level of an element by its tag: 0 "Namespace",
// 1 "Class"/"Enum"/"Struct", 2 "Attribute", 3 "Operation", 4 any other.
int GetNodeLevel(const pugi::xml_node& element);

// GetElementPath returns the path of `node`; a missing node, the document
// element "CodeModel" and a node outside any tree give "". Raises an
// automation error when an element of levels 0 to 3 has no "Name".
std::string GetElementPath(const pugi::xml_node& node);

// GetChildElementPath returns GetElementPath(node) given the path of
// node's parent, without reading the ancestors again: the parent's path
// and node's own step (or "" for what GetElementPath gives "").
std::string GetChildElementPath(std::string_view parentPath, const pugi::xml_node& node);

// GetTypePath returns the path of the type or namespace that holds the
// element of `path` ("" when the path has no "@" or "#").
std::string GetTypePath(std::string_view path);

// GetLastPathPart returns the text after the last level marker ("" when
// there is none).
std::string GetLastPathPart(std::string_view path);

// ReplacePathMarkers writes a path for people: each of "@#$%" becomes the
// first character of `separator`, one leading such character is dropped,
// and a longer separator is then written out for every occurrence of its
// first character (colons of the path included when it starts with ':').
std::string ReplacePathMarkers(std::string_view path, std::string_view separator);

// PathToDisplayName is ReplacePathMarkers with "::".
std::string PathToDisplayName(std::string_view path);
// PathToDottedName is ReplacePathMarkers with "." (colons stay).
std::string PathToDottedName(std::string_view path);

// IsStructuralNode is true for an element tagged "Class", "Method",
// "Attribute", "Operation", "Enum", "Namespace", "Module" or "Struct".
bool IsStructuralNode(const pugi::xml_node& node);

// GetNodeKey: tag ":" Name for an element with attributes, the tag alone
// for one without, "" for anything that is not an element. Raises an
// automation error for an element with attributes but no "Name".
std::string GetNodeKey(const pugi::xml_node& node);

// GetNodeName: the "Name" of an element with attributes, otherwise the
// node's name (its tag; "#text", "#comment", ... for other nodes).
std::string GetNodeName(const pugi::xml_node& node);

}  // namespace halyard
