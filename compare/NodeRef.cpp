#include "compare/NodeRef.h"

namespace halyard {

NodeRef NodeRef::DeepCopy(const pugi::xml_node& source, std::shared_ptr<pugi::xml_document> into) {
  if (!source) return {};
  if (!into) into = std::make_shared<pugi::xml_document>();
  NodeRef copy;
  copy.node = into->append_copy(source);
  copy.document = std::move(into);
  return copy;
}

}  // namespace halyard
