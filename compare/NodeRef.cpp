/*
 * Copies a node into a new or a shared document and ties the copy's lifetime to the pointer
 * returned with it.
 */
#include "compare/NodeRef.h"

namespace halyard {

namespace {

class CopyInDocument {
 public:
  CopyInDocument(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
      : document_(std::move(document)), node_(node) {}
  pugi::xml_document* Document() const { return document_.get(); }
  CopyInDocument(const CopyInDocument&) = delete;
  CopyInDocument& operator=(const CopyInDocument&) = delete;
  // Runs before the members are destroyed, so the document still exists when the node is removed.
  ~CopyInDocument() { document_->remove_child(node_); }

 private:
  std::shared_ptr<pugi::xml_document> document_;
  pugi::xml_node node_;
};

}  // namespace

NodeRef NodeRef::DeepCopy(const pugi::xml_node& source, std::shared_ptr<pugi::xml_document> into) {
  if (!source) return {};
  // Must be read before the next line fills a null pointer, or every copy would count as shared.
  const bool shared = static_cast<bool>(into);
  if (!into) into = std::make_shared<pugi::xml_document>();
  NodeRef copy;
  copy.node = into->append_copy(source);
  if (shared) {
    // Shares the copy's owner, which keeps the document alive.
    auto owner = std::make_shared<CopyInDocument>(std::move(into), copy.node);
    // This pointer gives access to the document but counts references to the owner, whose
    // destructor removes the copy.
    copy.document = std::shared_ptr<pugi::xml_document>(owner, owner->Document());
  } else {
    copy.document = std::move(into);
  }
  return copy;
}

}  // namespace halyard
