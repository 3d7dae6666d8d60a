// NodeRef: a DOM node together with the document that keeps it alive.
//
// pugixml nodes are handles into their document; a node that outlives the
// tree it was read from (a change record's copy of a source element) holds
// its document here.
//
//   NodeRef copy = NodeRef::DeepCopy(node);   // in a document of its own
//   copy.node.attribute("Name").value();
#pragma once

#include <memory>

#include <pugixml.hpp>

namespace halyard {

struct NodeRef {
  // For a copy in a document it shares with others, this also owns the
  // copy: the last NodeRef to it takes it out of that document, so copies
  // that are released do not pile up for the document's life.
  std::shared_ptr<pugi::xml_document> document;
  pugi::xml_node node;

  explicit operator bool() const { return static_cast<bool>(node); }

  // DeepCopy copies `source` with all its descendants into `into` (a new
  // document when null), as a top-level node that belongs to no tree;
  // the copy lives as long as a NodeRef to it.
  // An empty source gives an empty NodeRef.
  static NodeRef DeepCopy(const pugi::xml_node& source, std::shared_ptr<pugi::xml_document> into = nullptr);
};

}  // namespace halyard
