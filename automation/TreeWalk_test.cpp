/*
 * Checks the walks of TreeWalk.h on small trees written as text. Tree parses the text into a
 * vector of linked entries, and Tree::Node offers the handle interface that WalkTree and
 * NestedWithin expect. Walked turns a whole walk into one string of names and depths, so a table
 * row can state order, depth and skipped subtrees at once.
 */
#include "automation/TreeWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tree written as nested parentheses: "a(b(c)d)" is a holding b and d, b
// holding c; node handles index into it.
struct Tree {
  // Links are indexes into entries, with -1 for none; they stay valid while the vector grows, as
  // pointers would not.
  struct Entry {
    char name;
    int parent, first = -1, next = -1;
  };
  // Entry 0 is the root, which the text does not name; the top-level letters become its children.
  std::vector<Entry> entries{{'/', -1}};

  explicit Tree(const std::string& text) {
    // Two stacks with one element per open level: the entry whose children are being read, and the
    // latest child there, or -1 before the first.
    std::vector<int> open{0}, last{-1};
    for (char c : text) {
      if (c == '(') {
        // The parent is the entry added last, so '(' has to follow its node's letter directly.
        open.push_back(static_cast<int>(entries.size()) - 1);
        last.push_back(-1);
      } else if (c == ')') {
        open.pop_back();
        last.pop_back();
      } else {
        int index = static_cast<int>(entries.size());
        entries.push_back({c, open.back()});
        // The first child is linked from its parent, later ones from the sibling before them. In
        // "a(bc)", a's first is b and b's next is c.
        if (last.back() < 0) entries[open.back()].first = index;
        else entries[last.back()].next = index;
        last.back() = index;
      }
    }
  }

  // A handle points into its Tree, which must outlive it. The link methods index entries directly,
  // so they may be called only on a handle that tests true.
  struct Node {
    const Tree* tree = nullptr;
    int index = -1;
    explicit operator bool() const { return index >= 0; }
    Node first_child() const { return {tree, tree->entries[index].first}; }
    Node next_sibling() const { return {tree, tree->entries[index].next}; }
    Node parent() const { return {tree, tree->entries[index].parent}; }
    char name() const { return tree->entries[index].name; }
  };
  Node Root() const { return {this, 0}; }
};

std::string Walked(const std::string& text, const std::string& skipInto) {
  Tree tree(text);
  std::string seen;
  automation::WalkTree(tree.Root(), [&](Tree::Node node, int depth) {
    seen += node.name() + std::to_string(depth);
    // A name listed in skipInto is still visited and recorded; only its children are left out, so
    // "a(b(c(d))e)f" with "b" gives "a1b2e2f1".
    return skipInto.find(node.name()) == std::string::npos;
  });
  return seen;
}

TEST(TreeWalkTest, VisitsInDocumentOrderWithDepths) {
  struct Row {
    std::string tree, notInto, expected;
  } rows[] = {
      {"", "", ""},
      {"a", "", "a1"},
      {"ab(c)d", "", "a1b1c2d1"},
      {"a(b(c(d))e)f", "", "a1b2c3d4e2f1"},
      {"a(b(c(d))e)f", "b", "a1b2e2f1"},
      {"a(b(c(d))e)f", "a", "a1f1"},
      {"a(b(c))", "c", "a1b2c3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tree + " / " + row.notInto);
    EXPECT_EQ(Walked(row.tree, row.notInto), row.expected);
  }
}

TEST(TreeWalkTest, DeepTreesNeedNoStack) {
  const int depth = 1000000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "x(";
  // The z after all the closing parentheses makes the walk climb from the deepest node back to
  // level 1.
  text += "y" + std::string(depth, ')') + "z";
  Tree tree(text);
  int deepest = 0, count = 0;
  automation::WalkTree(tree.Root(), [&](Tree::Node, int d) {
    deepest = std::max(deepest, d);
    ++count;
    return true;
  });
  // The x nodes fill levels 1 to depth and y lies one deeper; z is the second node beyond the x
  // nodes in the count.
  EXPECT_EQ(deepest, depth + 1);
  EXPECT_EQ(count, depth + 2);
  auto any = [](Tree::Node) { return true; };
  EXPECT_TRUE(automation::NestedWithin(tree.Root(), depth + 1, any));
  EXPECT_FALSE(automation::NestedWithin(tree.Root(), depth, any));
}

TEST(TreeWalkTest, NestedWithinCountsOnlyWhatItIsTold) {
  // Lower-case letters count; an upper-case one deeper than the limit does not.
  auto lower = [](Tree::Node n) { return n.name() >= 'a' && n.name() <= 'z'; };
  struct Row {
    std::string tree;
    int limit;
    bool within;
  } rows[] = {
      {"", 0, true},      {"a", 0, false},        {"a", 1, true},          {"a(b)", 1, false},
      {"a(b)", 2, true},  {"a(B)", 1, true},      {"a(b(C))c", 2, true},   {"a(b(c))d", 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tree + " within " + std::to_string(row.limit));
    Tree tree(row.tree);
    EXPECT_EQ(automation::NestedWithin(tree.Root(), row.limit, lower), row.within);
  }
}

}  // namespace
