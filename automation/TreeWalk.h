// TreeWalk: document-order walks of trees whose depth the input decides,
// without recursion, so a deep input cannot overflow the stack. Works on any
// node handle with first_child(), next_sibling(), parent() and a test for
// the empty handle (pugixml's xml_node is one).
//
//   automation::WalkTree(doc, [&](pugi::xml_node node, int depth) {
//     if (IsType(node)) types.push_back(node);
//     return IsNamespace(node);  // go into namespaces only
//   });
#pragma once

namespace automation {

// WalkTree calls visit(node, depth) for the nodes below `root` in document
// order, the root's children at depth 1; visit answers whether to go into
// the node's children.
template <class Node, class Visit>
void WalkTree(Node root, Visit&& visit) {
  Node node = root.first_child();
  int depth = 1;
  while (node) {
    if (visit(node, depth) && node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (!node.next_sibling()) {
      node = node.parent();
      if (--depth == 0) return;
    }
    node = node.next_sibling();
  }
}

// NestedWithin tells whether no node below `root` that `counts` accepts lies
// more than `limit` levels deep (the root's children being level 1).
template <class Node, class Counts>
bool NestedWithin(Node root, int limit, Counts&& counts) {
  bool within = true;
  WalkTree(root, [&](const Node& node, int depth) {
    if (depth > limit && counts(node)) within = false;
    return within;
  });
  return within;
}

}  // namespace automation
