/*
 * Copies a change record field by field, its element deeply but into the same document; an empty
 * element stays empty.
 */
#include "compare/CChange.h"

namespace halyard {

std::shared_ptr<CChange> CChange::Clone() const {
  auto clone = std::make_shared<CChange>();
  clone->ChangeKind = ChangeKind;
  clone->ElementPath = ElementPath;
  clone->GenFile = GenFile;
  clone->IsLocked = IsLocked;
  if (SourceElement) clone->SourceElement = NodeRef::DeepCopy(SourceElement.node, SourceElement.document);
  return clone;
}

}  // namespace halyard
