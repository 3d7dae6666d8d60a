// CXMLComparer: the change records that would make a target Model
// document match a source one.
//
// Structural elements are paired by tag and "Name" (the n-th target child
// of a key with the n-th source child of that key) and compared
// recursively; every other child is compared by its text. Identical
// subtrees give nothing. A namespace missing from the source is added to
// the source tree as an empty "Namespace" element, so a reverse run finds
// it on both sides.
//
//   CXMLComparer comparer(NewFilePathsOf(vs));
//   ChangeList toExport = comparer.GetRequiredChanges(codeRoot, modelRoot);
//   ChangeList toImport = comparer.GetRequiredChanges(modelRoot, codeRoot);
#pragma once

#include <functional>
#include <string>

#include <pugixml.hpp>

#include "compare/CChange.h"

namespace halyard {

// Proposes a file for a new type from its code id (the reader's
// GetNewFilePath).
using NewFilePathFn = std::function<std::string(const std::string& codeId)>;

struct TessaryVS;

// NewFilePathsOf proposes files through the add-in's current code model
// reader (CurrentProject, looked up at each call; "" while there is none).
NewFilePathFn NewFilePathsOf(TessaryVS& vs);

class CXMLComparer {
 public:
  // `newFilePath` proposes the file of a source-only type that has no
  // "GenFile"; without it such records keep an empty GenFile.
  explicit CXMLComparer(NewFilePathFn newFilePath = {});

  // GetRequiredChanges compares `target` with `source`; either may be an
  // empty node (a missing side). May append empty "Namespace" elements to
  // the source tree. Automation errors (an element without "Name" where
  // one is needed) reach the caller.
  ChangeList GetRequiredChanges(pugi::xml_node target, pugi::xml_node source);

  // GetGenFile returns the "GenFile" text of the node's nearest type
  // element ("Class", "Enum", "Struct"), or "".
  static std::string GetGenFile(const pugi::xml_node& node);
  // GetLockedState is true when the nearest type element has "IsLocked"
  // equal to "True" in any letter case.
  static bool GetLockedState(const pugi::xml_node& node);

 private:
  NewFilePathFn newFilePath_;
};

}  // namespace halyard
