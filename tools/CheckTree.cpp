/*
 * Turns the flat list of differences into a tree of rows and prints it in two forms, a drawn table
 * and tab-separated lines. BuildTree gives each difference a row, creating the rows above it from
 * the parts of its path, and files what the row shows in a map keyed by row handle. Both printers
 * build that tree afresh and look rows up in the map; a row missing there is only a parent and
 * gets the blank defaults of RowAnswer. The table pulls its cells through a callback, whereas the
 * line form walks the rows itself.
 */
#include "tools/CheckTree.h"

#include <map>

#include "treelist/TextView.h"

namespace halyard::host {

namespace {

using hostside::Difference;

// What the host answers for one row: -1 for no image.
struct RowAnswer {
  std::string left, right;
  int32_t leftBadge = -1, rightBadge = -1, mark = -1;
};

// The badges and marks as the control's image lists number them.
constexpr int32_t kNew = 0;
constexpr int32_t kMarkToModel = 1, kMarkToCode = 2, kMarkDiffers = 3;

// "@Acme@Inventory#Product%Apply" -> {"@Acme", "@Inventory", "#Product", "%Apply"}
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  for (char c : path) {
    // A part starts at each marker character and keeps it, so #Product and %Product remain
    // different keys; text before the first marker forms a part of its own.
    if (std::string_view("@#$%:").find(c) != std::string_view::npos || parts.empty()) parts.emplace_back();
    parts.back() += c;
  }
  return parts;
}

class Tree {
 public:
  // The row of `path`, made with its ancestors when missing.
  quillet::TreeModel::Handle RowOf(const std::string& path) {
    // Rows are keyed by the whole path so far, so members named Apply in two types stay apart.
    // Handles count from 1 because 0 stands for no parent.
    quillet::TreeModel::Handle parent = 0;
    std::string prefix;
    for (const std::string& part : PathParts(path)) {
      prefix += part;
      auto it = rows_.find(prefix);
      if (it == rows_.end()) {
        quillet::TreeModel::Handle row = ++last_;
        model.Insert(row, parent, part.size() > 1 ? part.substr(1) : part);
        it = rows_.emplace(prefix, row).first;
      }
      parent = it->second;
    }
    return parent;
  }
  quillet::TreeModel::Handle Child(quillet::TreeModel::Handle parent, const std::string& name) {
    quillet::TreeModel::Handle row = ++last_;
    model.Insert(row, parent, name);
    return row;
  }

  quillet::TreeModel model;
  std::map<quillet::TreeModel::Handle, RowAnswer> answers;

 private:
  std::map<std::string, quillet::TreeModel::Handle> rows_;
  quillet::TreeModel::Handle last_ = 0;
};


Tree BuildTree(const hostside::Analysis& analysis) {
  Tree tree;
  for (const Difference& d : analysis.differences) {
    quillet::TreeModel::Handle row = tree.RowOf(d.path);
    RowAnswer a;
    switch (d.what) {
      // The badge goes on the side that lacks the element, and the mark names that side as the
      // target.
      case Difference::What::kOnlyInModel:
        a.left = d.model.value_or(d.element);
        a.rightBadge = kNew;
        a.mark = kMarkToCode;
        break;
      case Difference::What::kOnlyInCode:
        a.leftBadge = kNew;
        a.right = d.code.value_or(d.element);
        a.mark = kMarkToModel;
        break;
      case Difference::What::kRenamed:
        a.left = d.model.value_or("");
        a.right = d.code.value_or("");
        a.mark = kMarkDiffers;
        break;
      case Difference::What::kDiffers:
        // Each fact that differs gets a row of its own under the element.
        row = tree.Child(row, d.property);
        a.left = d.model.value_or("");
        a.right = d.code.value_or("");
        a.mark = kMarkDiffers;
        break;
    }
    tree.answers[row] = a;
  }
  return tree;
}

}  // namespace

void PrintCheckTree(std::ostream& out, const hostside::Analysis& analysis) {
  Tree tree = BuildTree(analysis);
  // The host's side of the conversation: rows without an answer of their
  // own (namespaces, types holding differences) show nothing.
  auto getInfo = [&](quillet::GetInfoRequest& r) {
    auto it = tree.answers.find(r.row);
    RowAnswer none;
    const RowAnswer& a = it == tree.answers.end() ? none : it->second;
    switch (r.kind) {
      case quillet::InfoKind::Mark: r.retValue = automation::Variant(a.mark); break;
      // Columns count from 0, in the order of the list given to RenderText: Element, Model, the
      // mark, Code.
      case quillet::InfoKind::Badge: r.retValue = automation::Variant(r.column == 1 ? a.leftBadge : a.rightBadge); break;
      case quillet::InfoKind::Text: r.retValue = automation::Variant(r.column == 1 ? a.left : a.right); break;
      default: break;
    }
    return true;
  };
  out << quillet::RenderText(tree.model, {{"Element", 36}, {"Model", 28}, {"", 4}, {"Code", 28}}, getInfo);
}

void WriteCheckTreeRows(std::ostream& out, const hostside::Analysis& analysis) {
  Tree tree = BuildTree(analysis);
  // A tab or line break inside a name or value would shift the seven fields or split the row, so
  // each becomes a space.
  auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
  };
  for (quillet::TreeModel::Handle row : tree.model.Rows()) {
    int depth = 0;
    // Counts the ancestors: for @Acme@Inventory#Product%Apply the member has depth 3, and a
    // property row below it has depth 4.
    for (auto p = tree.model.Parent(row); p; p = tree.model.Parent(p)) ++depth;
    RowAnswer none;
    auto it = tree.answers.find(row);
    const RowAnswer& a = it == tree.answers.end() ? none : it->second;
    out << depth << '\t' << clean(tree.model.Data(row)->Part(quillet::kNamePart)) << '\t' << clean(a.left) << '\t'
        << a.leftBadge << '\t' << a.mark << '\t' << a.rightBadge << '\t' << clean(a.right) << '\n';
  }
}

}  // namespace halyard::host
