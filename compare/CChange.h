// CChange: one difference the comparer found between a target and a
// source Model document, named by the element path of the changed element.
//
//   auto c = std::make_shared<CChange>();
//   c->ChangeKind = CChange::SourceOnly;
//   c->ElementPath = "@Shapes#Circle";
//   auto copy = c->Clone();   // an independent record
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compare/NodeRef.h"

namespace halyard {

class CChange {
 public:
  // Values of ChangeKind.
  enum : int32_t {
    SourceOnly = 1,    // the element exists only in the source
    ValueDiffers = 2,  // a property's text differs, or it exists on one side only
    TargetOnly = 3,    // the element exists only in the target
  };

  int32_t ChangeKind = 0;
  std::string ElementPath;
  // SourceOnly records: a deep copy of the source element, outside any
  // tree; empty for the other kinds.
  NodeRef SourceElement;
  // The file of the element's type; for SourceOnly a proposed new file
  // when the type has none.
  std::string GenFile;
  bool IsLocked = false;

  // Clone returns a record with the same fields and its own deep copy of
  // SourceElement (sharing the copy's document, like a DOM clone).
  std::shared_ptr<CChange> Clone() const;
};

// The comparer's result: records in the order they were found.
using ChangeList = std::vector<std::shared_ptr<CChange>>;

}  // namespace halyard
