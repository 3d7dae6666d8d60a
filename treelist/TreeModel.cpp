/*
 * Stores the rows in a hash map by handle and threads them into doubly linked sibling lists, using
 * handles rather than pointers as links. Each parent holds the ends of its children's list, and
 * firstTop_ and lastTop_ do the same for the top level. Insert and Unlink keep both ends and the
 * neighbours' links in step; the walks rely on that, since they follow links with at(), which
 * throws on a handle that is gone.
 */
#include "treelist/TreeModel.h"

namespace quillet {

namespace {

// The byte offset where part `index` starts, or npos.
size_t PartStart(std::string_view texts, int32_t index) {
  size_t pos = 0;
  for (int32_t k = 0; k < index; ++k) {
    // A byte search is enough: in valid UTF-8 the separator cannot match inside another character.
    // In "a", separator, "b" it is found at 1, so part 1 starts at 3. After a trailing separator
    // the start equals the size, which is an empty part, not a missing one.
    size_t sep = texts.find(kPartSeparator, pos);
    if (sep == std::string_view::npos) return std::string_view::npos;
    pos = sep + kPartSeparator.size();
  }
  return pos;
}

}  // namespace

std::string TextPart(std::string_view texts, int32_t index) {
  if (index < 0) return {};
  size_t start = PartStart(texts, index);
  if (start == std::string_view::npos) return {};
  size_t end = texts.find(kPartSeparator, start);
  return std::string(texts.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void SetTextPart(std::string& texts, int32_t index, std::string_view text) {
  if (index < 0) return;
  size_t start = PartStart(texts, index);
  if (start == std::string::npos) {
    // Count the parts there are, then append the missing separators.
    int32_t parts = 1;
    for (size_t p = texts.find(kPartSeparator); p != std::string::npos;
         p = texts.find(kPartSeparator, p + kPartSeparator.size()))
      ++parts;
    // "X" has one part, so index 3 appends three separators before the text.
    for (int32_t k = parts; k <= index; ++k) texts += kPartSeparator;
    texts += text;
    return;
  }
  size_t end = texts.find(kPartSeparator, start);
  texts.replace(start, end == std::string::npos ? std::string::npos : end - start, text);
}

bool TreeModel::Insert(Handle row, Handle parent, std::string_view name, uint32_t colour) {
  if (row == 0 || rows_.count(row)) return false;
  Node* up = nullptr;
  if (parent) {
    auto it = rows_.find(parent);
    if (it == rows_.end()) return false;
    up = &it->second;
  }
  Node node;
  node.data.texts = std::string(name);
  node.data.colour = colour;
  node.parent = parent;
  Handle& last = up ? up->lastChild : lastTop_;
  Handle& first = up ? up->firstChild : firstTop_;
  // The old last child must be read here, before `last` is overwritten with the new row below.
  node.previous = last;
  if (last) rows_.at(last).next = row;
  else first = row;
  last = row;
  rows_.emplace(row, std::move(node));
  ++rowCount_;
  return true;
}

TreeModel::Handle TreeModel::LastChild(Handle parent) const {
  if (!parent) return lastTop_;
  auto it = rows_.find(parent);
  return it == rows_.end() ? 0 : it->second.lastChild;
}

// The pointer stays good while other rows are inserted or removed, because unordered_map does not
// move its elements; it ends with its own row.
RowData* TreeModel::Data(Handle row) {
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : &it->second.data;
}

const RowData* TreeModel::Data(Handle row) const {
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : &it->second.data;
}

TreeModel::Handle TreeModel::Parent(Handle row) const {
  auto it = rows_.find(row);
  return it == rows_.end() ? 0 : it->second.parent;
}

TreeModel::Handle TreeModel::FirstChild(Handle row) const {
  if (!row) return firstTop_;
  auto it = rows_.find(row);
  return it == rows_.end() ? 0 : it->second.firstChild;
}

TreeModel::Handle TreeModel::NextSibling(Handle row) const {
  auto it = rows_.find(row);
  return it == rows_.end() ? 0 : it->second.next;
}

// Closes the gap around the node but leaves its own links and its children alone, so the caller
// must erase it afterwards.
void TreeModel::Unlink(Node& node) {
  Node* up = node.parent ? &rows_.at(node.parent) : nullptr;
  Handle& first = up ? up->firstChild : firstTop_;
  Handle& last = up ? up->lastChild : lastTop_;
  if (node.previous) rows_.at(node.previous).next = node.next;
  else first = node.next;
  if (node.next) rows_.at(node.next).previous = node.previous;
  else last = node.previous;
}

bool TreeModel::Remove(Handle row) {
  auto it = rows_.find(row);
  if (it == rows_.end()) return false;
  Unlink(it->second);
  // Descendants go with it; an explicit stack, since a chain of rows can be
  // as deep as the tree is long.
  std::vector<Handle> pending{row};
  while (!pending.empty()) {
    Handle h = pending.back();
    pending.pop_back();
    auto node = rows_.find(h);
    // Children are collected before their parent is erased, as its firstChild starts the list.
    // They are all still present at this point, so following `next` is sound, and no descendant
    // needs unlinking.
    for (Handle c = node->second.firstChild; c; c = rows_.at(c).next) pending.push_back(c);
    rows_.erase(node);
  }
  --rowCount_;
  return true;
}

void TreeModel::Clear() {
  rows_.clear();
  firstTop_ = lastTop_ = 0;
  rowCount_ = 0;
}

TreeModel::Handle TreeModel::TopLevelAt(int64_t index) const {
  if (index < 0) return 0;
  Handle h = firstTop_;
  // The walk stops at the list's end, so a huge index costs no more than one pass.
  for (int64_t k = 0; h && k < index; ++k) h = rows_.at(h).next;
  return h;
}

int32_t TreeModel::TopLevelIndex(Handle row) const {
  int32_t count = 0;
  for (Handle h = firstTop_; h && h != row; h = rows_.at(h).next) ++count;
  return count;
}

std::string TreeModel::Path(Handle row) const {
  std::vector<const Node*> chain;
  // Collects nodes from the row upwards; the second loop reads them in reverse to put the top
  // level first. An unknown handle leaves the chain empty.
  for (auto it = rows_.find(row); it != rows_.end(); it = rows_.find(it->second.parent)) {
    chain.push_back(&it->second);
    if (!it->second.parent) break;
  }
  std::string path;
  for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
    if (!path.empty()) path += '.';
    path += (*n)->data.Part(kNamePart);
  }
  return path;
}

std::vector<TreeModel::Handle> TreeModel::Rows() const {
  std::vector<Handle> out;
  out.reserve(rows_.size());
  std::vector<Handle> pending;
  // Pushed last to first so that the first row is popped first. Children go on top of the waiting
  // siblings, so A's whole subtree comes out before B.
  for (Handle h = lastTop_; h; h = rows_.at(h).previous) pending.push_back(h);
  while (!pending.empty()) {
    Handle h = pending.back();
    pending.pop_back();
    out.push_back(h);
    const Node& n = rows_.at(h);
    for (Handle c = n.lastChild; c; c = rows_.at(c).previous) pending.push_back(c);
  }
  return out;
}

}  // namespace quillet
