// The comparer against a plain rendering of its rules (serialise both
// subtrees at every level, search the unmatched children linearly, remove
// what was matched) on generated document pairs: both must give the same
// records in the same order, change the source tree the same way, propose
// the same files, and fail on the same inputs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "automation/Error.h"
#include "automation/Text.h"
#include "codemodel/HelperFuncs.h"
#include "compare/CXMLComparer.h"
#include "compare/HelperFuncs.h"

namespace halyard {
namespace {

// Raw printing adds no indentation or line breaks, so two equal strings mean the same tags,
// attributes, texts and order of children. An empty node prints as "".
std::string Xml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// Text and comment nodes have no child text to gather, so they are compared by their own value.
std::string PlainText(const pugi::xml_node& node) {
  return node.type() == pugi::node_element ? NodeText(node) : std::string(node.value());
}

// The "" for text and comment nodes keeps them out of each tag test below; the "Is" prefix test
// also fails on it, so their missing counterpart reads as "".
std::string PlainTag(const pugi::xml_node& node) { return node.type() == pugi::node_element ? node.name() : ""; }

bool TagOf(const pugi::xml_node& node, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (PlainTag(node) == t) return true;
  return false;
}

// The expected side of every comparison. It takes keys, paths and names from the shared helpers,
// so what it pins down is the pairing, the order of the records and the moment of failure, not the
// format of a key or a path.
class PlainComparer {
 public:
  // The function must hold a target: AddSourceOnly calls it without a test, and calling an empty
  // std::function throws.
  explicit PlainComparer(NewFilePathFn newFilePath) : newFilePath_(std::move(newFilePath)) {}

  // Clearing first lets one instance serve several runs. When CompareNodes throws, the records
  // gathered so far are not returned.
  ChangeList GetRequiredChanges(pugi::xml_node target, pugi::xml_node source) {
    out_.clear();
    CompareNodes(target, source);
    return out_;
  }

 private:
  // Climbs to the nearest type and stops there. A type without "GenFile" gives "" even when a type
  // around it has a file. The climb ends at the empty parent of the document node.
  static std::string GetGenFile(pugi::xml_node node) {
    if (!node) return {};
    if (!TagOf(node, {"Class", "Enum", "Struct"})) return GetGenFile(node.parent());
    pugi::xml_node file = node.child("GenFile");
    return file ? NodeText(file) : "";
  }
  // Stops at the nearest type like GetGenFile, so an unlocked type inside a locked one counts as
  // unlocked. A missing attribute reads as "", which is not "True".
  static bool GetLockedState(pugi::xml_node node) {
    if (!node) return false;
    if (!TagOf(node, {"Class", "Enum", "Struct"})) return GetLockedState(node.parent());
    return automation::EqualsNoCase(node.attribute("IsLocked").value(), "True");
  }
  // Returns the position counted from 1, so that 0 can mean "not found". Keys are formed one at a
  // time up to the match; an element that has attributes but no "Name" therefore throws only when
  // it stands before the match or when there is none.
  static size_t FindChildByKey(const std::string& key, const std::vector<pugi::xml_node>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (GetNodeKey(list[i]) == key) return i + 1;
    return 0;
  }

  // Writes records in a fixed order: differences met while walking the target's children, with
  // paired subtrees in full, then leftover source children, then target-only children. With `a`
  // empty all source children are leftovers; with `b` empty nothing is recorded.
  void CompareNodes(pugi::xml_node a, pugi::xml_node b) {
    // This test must come before any key is formed: it is why a nameless element inside identical
    // branches does not fail.
    if (a && b && Xml(a) == Xml(b)) return;
    std::vector<pugi::xml_node> r;
    if (b)
      for (pugi::xml_node c = b.first_child(); c; c = c.next_sibling()) r.push_back(c);
    // Target-only children wait here until the source leftovers have been written.
    std::vector<pugi::xml_node> t;
    if (a && b) {
      for (pugi::xml_node ca = a.first_child(); ca; ca = ca.next_sibling()) {
        // The key of the target child is formed even when `r` is empty, so a nameless target child
        // fails here whatever the source holds.
        size_t pos = FindChildByKey(GetNodeKey(ca), r);
        // The new element goes into the source tree and to the end of `r`, so `pos` becomes the
        // last position and the pair is taken below like any other. Its children are then compared
        // with an empty namespace.
        if (PlainTag(ca) == "Namespace" && pos == 0) {
          r.push_back(AddNamedElement(b, "Namespace", GetNodeName(ca)));
          pos = r.size();
        }
        if (IsStructuralNode(ca)) {
          if (PlainTag(ca) != "Namespace" && pos == 0) {
            t.push_back(ca);
          } else {
            pugi::xml_node cb = r[pos - 1];
            // Removing the match before descending makes the next target child with this key take
            // the next source child with it.
            r.erase(r.begin() + static_cast<long>(pos - 1));
            CompareNodes(ca, cb);
          }
        } else {
          // A missing leaf reads as its default: "False" for a tag that starts with "Is", else "".
          // A target <IsStatic>False</IsStatic> with no source counterpart therefore gives no
          // record, while "True" gives one.
          std::string s;
          if (pos == 0) {
            s = PlainTag(ca).compare(0, 2, "Is") == 0 ? "False" : "";
          } else {
            s = PlainText(r[pos - 1]);
            r.erase(r.begin() + static_cast<long>(pos - 1));
          }
          // The record is made from the target leaf, so its file and lock come from the target's
          // type, not from the source's.
          if (PlainText(ca) != s) AddValue(ca);
        }
      }
    }
    // What is left in `r` found no partner. Leaves are measured against the same defaults as
    // above, and here the file and lock come from the source side.
    for (const pugi::xml_node& cb : r) {
      if (IsStructuralNode(cb))
        AddSourceOnly(cb);
      else if (PlainTag(cb).compare(0, 2, "Is") == 0 ? PlainText(cb) != "False" : !PlainText(cb).empty())
        AddValue(cb);
    }
    // These records get no file and no copy, and nested types are not listed separately.
    for (const pugi::xml_node& ca : t) {
      auto c = std::make_shared<CChange>();
      c->ChangeKind = CChange::TargetOnly;
      c->ElementPath = GetElementPath(ca);
      c->IsLocked = GetLockedState(ca);
      out_.push_back(c);
    }
  }

  // Records the node before its nested types, so file proposals are asked for from the outside in.
  void AddSourceOnly(pugi::xml_node node) {
    auto c = std::make_shared<CChange>();
    c->ChangeKind = CChange::SourceOnly;
    c->ElementPath = GetElementPath(node);
    // A deep copy, so the record's element is separate from the tree that the reverse run goes on
    // to use.
    c->SourceElement = NodeRef::DeepCopy(node);
    c->GenFile = GetGenFile(node);
    // Only a type gets a proposal. An "Attribute" or "Operation" whose type has no file keeps an
    // empty one.
    if (c->GenFile.empty() && TagOf(node, {"Class", "Enum", "Struct"})) c->GenFile = newFilePath_(c->ElementPath);
    c->IsLocked = GetLockedState(node);
    out_.push_back(c);
    // Nested types get records of their own although the copy above already contains them; members
    // such as "Operation" travel only inside the copy.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
      if (TagOf(child, {"Namespace", "Class", "Enum", "Struct"})) AddSourceOnly(child);
  }

  // Carries no element copy and never asks for a file: an empty file of the type stays empty in
  // the record.
  void AddValue(pugi::xml_node leaf) {
    auto c = std::make_shared<CChange>();
    c->ChangeKind = CChange::ValueDiffers;
    c->ElementPath = GetElementPath(leaf);
    c->GenFile = GetGenFile(leaf);
    c->IsLocked = GetLockedState(leaf);
    out_.push_back(c);
  }

  NewFilePathFn newFilePath_;
  ChangeList out_;
};

// Random Model documents with few names, so that duplicates and clashes
// are common.
class Generator {
 public:
  // A seed gives the same pair again only with the same standard library, because the results of
  // the distributions and of std::shuffle are left to the implementation.
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // The root may stay without children, which covers documents that are empty on one side after
  // changes.
  void Fill(pugi::xml_node root) {
    root.append_attribute("Name") = "P";
    int n = Int(0, 6);
    for (int i = 0; i < n; ++i) AddScopeChild(root, 0);
  }

  // Changes a copy of a document in the ways two sides of a link differ.
  void Mutate(pugi::xml_node root) {
    // A flat list of handles. Nodes added by a change are not in it until a removal collects it
    // again.
    std::vector<pugi::xml_node> nodes;
    Collect(root, nodes);
    // Zero changes are allowed, so some pairs stay identical and must give no records.
    int n = Int(0, 5);
    for (int i = 0; i < n && !nodes.empty(); ++i) {
      pugi::xml_node node = nodes[static_cast<size_t>(Int(0, static_cast<int>(nodes.size()) - 1))];
      switch (Int(0, 10)) {
        case 0: Shuffle(node); break;
        // The removed node takes its whole subtree with it, and handles to those nodes may no
        // longer be used; hence the list is collected anew.
        case 1:
          if (node != root && node.parent()) {
            node.parent().remove_child(node);
            nodes.clear();
            Collect(root, nodes);
          }
          break;
        // The copy has the same key as its original, which makes pairing by order matter.
        case 2:
          if (node != root && node.parent()) node.parent().insert_copy_after(node, node);
          break;
        case 3: SetText(node); break;
        // When the chosen node is a text or comment, pugixml adds no child and returns an empty
        // node, on which setting the text does nothing.
        case 4: node.append_child(Pick({"IsStatic", "IsAbstract", "IsX"})).text() = Pick({"True", "False", "true"}); break;
        case 5: AddNamespace(node, 1); break;
        case 6: Lock(node); break;
        // A new name changes the key, so a pair falls apart unless another child already has that
        // key.
        case 7:
          if (node.attribute("Name")) node.attribute("Name") = Pick(kNames);
          break;
        case 8:
          if (node.type() == pugi::node_element && Int(0, 1) == 0) {
            // An attribute without a "Name" makes GetNodeKey throw. The shuffle then decides
            // whether a search meets this element before its match or never reaches it.
            node.append_child(Pick({"Notes", "Class", "Module"})).append_attribute("Foo") = "1";
            Shuffle(node);
          }
          break;
        case 9: AddScopeChild(node, 2); break;
        default: Shuffle(root); break;
      }
    }
  }

 private:
  static constexpr std::initializer_list<const char*> kNames = {"A", "B", "C", "D"};

  // Both ends are included.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Returns a pointer to a string literal, so it stays valid after the temporary list is gone.
  const char* Pick(std::initializer_list<const char*> options) {
    return options.begin()[Int(0, static_cast<int>(options.size()) - 1)];
  }

  void AddNamespace(pugi::xml_node parent, int depth) {
    pugi::xml_node ns = AddNamedElement(parent, "Namespace", Pick(kNames));
    int n = Int(0, 3);
    for (int i = 0; i < n; ++i) AddScopeChild(ns, depth + 1);
  }

  void AddScopeChild(pugi::xml_node parent, int depth) {
    // From depth 3 on the range ends at 5, which shuts out the namespace case. Together with the
    // depth test in AddType this bounds the recursion.
    int pick = Int(0, depth >= 3 ? 5 : 7);
    switch (pick) {
      case 0: case 1: AddType(parent, "Class", depth); break;
      case 2: AddType(parent, "Enum", depth); break;
      case 3: AddType(parent, "Struct", depth); break;
      // "Module" is structural but not a type, and it has no path marker of its own: its path step
      // is ":Module" without the name, and its "GenFile" is not used as a file for records.
      case 4: AddNamedElement(parent, "Module", Pick(kNames)).append_child("GenFile").text() = "m.vb"; break;
      case 5: parent.append_child(Pick({"Notes", "IsStatic"})).text() = Pick({"True", "False", "x", ""}); break;
      default: AddNamespace(parent, depth); break;
    }
  }

  void AddType(pugi::xml_node parent, const char* tag, int depth) {
    pugi::xml_node type = AddNamedElement(parent, tag, Pick(kNames));
    if (Int(0, 3) == 0) type.append_attribute("IsLocked") = Pick({"True", "true", "False"});
    // Gives the three states that matter: no "GenFile" (one in three), an empty one (one in six)
    // and a filled one (one in two). The first two both lead to a proposal when the type is
    // source-only.
    if (Int(0, 2) != 0) AddChildElement(type, "GenFile", Int(0, 3) ? std::string(Pick(kNames)) + ".cs" : "");
    if (Int(0, 2) == 0) AddChildElement(type, "GenLanguage", "C#");
    if (Int(0, 3) == 0) AddChildElement(type, Pick({"IsStatic", "IsAbstract"}), Pick({"True", "False"}));
    if (Int(0, 4) == 0) AddChildElement(type, "Notes", Pick({"", "note"}));
    // Rare elements that only an identical branch may hold without failing.
    if (Int(0, 20) == 0) type.append_child(Pick({"Notes", "Attribute"})).append_attribute("Foo") = "1";
    // Without attributes its key is the bare tag, so pairing does not fail on it, but a path
    // through it does, because a "Namespace" step needs a "Name".
    if (Int(0, 20) == 0) type.append_child("Namespace");
    int members = Int(0, 3);
    for (int i = 0; i < members; ++i) {
      switch (Int(0, 5)) {
        case 0: AddChildElement(AddNamedElement(type, "Attribute", Pick(kNames)), "Notes", Pick({"", "n"})); break;
        case 1: {
          pugi::xml_node op = AddNamedElement(type, "Operation", Pick(kNames));
          AddChildElement(op, "Type", Pick({"int", "void"}));
          if (Int(0, 1)) AddNamedElement(op, "Parameter", Pick(kNames)).text() = "int";
          break;
        }
        case 2: AddNamedElement(type, "Method", Pick(kNames)); break;
        // Text and comment nodes share the empty key, so a text can be paired with a comment and
        // compared by value. The " " is dropped by RoundTrip, since the parser skips text made
        // only of white space.
        case 3: type.append_child(pugi::node_pcdata).set_value(Pick({"t", " "})); break;
        case 4: type.append_child(pugi::node_comment).set_value("c"); break;
        default:
          // The depth limit applies here too; otherwise types could nest without bound.
          if (depth < 3) AddType(type, Pick({"Class", "Enum", "Struct"}), depth + 1);
          break;
      }
    }
  }

  // Structural elements are left alone, because their difference is found through their children
  // and not through a text of their own.
  void SetText(pugi::xml_node node) {
    if (node.type() == pugi::node_pcdata) {
      node.set_value(Pick({"t", "u", ""}));
    } else if (node.type() == pugi::node_element && !IsStructuralNode(node)) {
      node.text() = Pick({"True", "False", "x", "y", ""});
    }
  }

  void Lock(pugi::xml_node node) {
    // Only named elements qualify. An element without attributes is keyed by its tag alone; giving
    // it "IsLocked" would make the key need a "Name" and fail.
    if (node.type() != pugi::node_element || !node.attribute("Name")) return;
    if (node.attribute("IsLocked"))
      node.remove_attribute("IsLocked");
    else
      node.append_attribute("IsLocked") = Pick({"True", "true"});
  }

  void Shuffle(pugi::xml_node node) {
    // The children are listed before the first move, because append_move changes the sibling chain
    // being walked. Moving keeps the handles held by Mutate valid; copying would not.
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) children.push_back(c);
    std::shuffle(children.begin(), children.end(), rng_);
    for (const pugi::xml_node& c : children) node.append_move(c);
  }

  // The root comes first, so the list is never empty.
  static void Collect(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    out.push_back(node);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) Collect(c, out);
  }

  // One stream feeds every choice, so an added or removed draw changes all that follows it for a
  // given seed.
  std::mt19937 rng_;
};

// All that a caller can observe of one run. After a failure `records` is empty, but the proposals
// and the source tree still show how far the run came.
struct Outcome {
  std::vector<std::string> records;
  std::vector<std::string> proposals;
  std::string sourceAfter;
  std::optional<std::string> error;
};

template <class Comparer>
Outcome RunOne(pugi::xml_node target, pugi::xml_node source, bool targetMissing, bool sourceMissing) {
  Outcome outcome;
  // Files are numbered by call, "/p/1.cs", "/p/2.cs", so a proposal asked for in another order
  // shows up in the records as well.
  Comparer comparer([&outcome](const std::string& codeId) {
    outcome.proposals.push_back(codeId);
    return "/p/" + std::to_string(outcome.proposals.size()) + ".cs";
  });
  try {
    ChangeList changes =
        comparer.GetRequiredChanges(targetMissing ? pugi::xml_node() : target, sourceMissing ? pugi::xml_node() : source);
    for (const auto& c : changes) {
      std::string line = std::to_string(c->ChangeKind) + "|" + c->ElementPath + "|" + c->GenFile + "|" +
                         (c->IsLocked ? "L" : "-") + "|";
      if (c->SourceElement) line += Xml(c->SourceElement.node);
      outcome.records.push_back(line);
    }
  } catch (const automation::Error& e) {
    // Number and description together, so both comparers must fail for the same reason and on an
    // element of the same tag.
    outcome.error = std::to_string(e.Number()) + " " + e.Description();
  }
  // Taken after a failure too, and also when the source was passed as missing, in which case the
  // tree must be unchanged.
  outcome.sourceAfter = Xml(source);
  return outcome;
}

// EXPECT rather than ASSERT, so one failing seed reports every part that differs.
void ExpectSame(const Outcome& real, const Outcome& plain) {
  EXPECT_EQ(real.error, plain.error);
  EXPECT_EQ(real.records, plain.records);
  EXPECT_EQ(real.proposals, plain.proposals);
  EXPECT_EQ(real.sourceAfter, plain.sourceAfter);
}

// The seeds to run: HALYARD_COMPARER_SEEDS="first-last" (the soak run of
// ./x soak), else the default range.
std::pair<uint32_t, uint32_t> SeedRange() {
  constexpr std::pair<uint32_t, uint32_t> kDefault{1, 400};
  const char* text = std::getenv("HALYARD_COMPARER_SEEDS");
  if (!text || !*text) return kDefault;
  unsigned long first = 0, last = 0;
  char dash = 0;
  std::istringstream in(text);
  // For "1-400" this reads 1, '-' and 400. Text such as "7-3" or "0-5" fails the test and the
  // default range is run instead.
  if (!(in >> first >> dash >> last) || dash != '-' || first < 1 || last < first) {
    ADD_FAILURE() << "HALYARD_COMPARER_SEEDS must read first-last, not " << text;
    return kDefault;
  }
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

// The tree a text round trip gives: the host hands its model over as text,
// and a parser never yields empty or adjacent text nodes.
void RoundTrip(pugi::xml_document& doc) {
  // The text must be taken before the reset, which destroys the tree.
  const std::string text = Xml(doc.first_child());
  doc.reset();
  // Comments need the extra flag, as parse_default drops them.
  ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments)) << text;
}

TEST(ComparerDifferentialTest, AgreesWithThePlainRulesOnGeneratedPairs) {
  int withRecords = 0, withErrors = 0;
  const auto [first, last] = SeedRange();
  for (uint32_t seed = first; seed <= last; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    pugi::xml_document model;
    gen.Fill(model.append_child("CodeModel"));
    pugi::xml_document code;
    code.append_copy(model.first_child());
    gen.Mutate(code.first_child());
    RoundTrip(model);
    RoundTrip(code);
    // In the default range this leaves out the target for 10 seeds (37 to 370) and the source for
    // 9 (41 to 369); both are missing first at seed 1517.
    const bool targetMissing = seed % 37 == 0;
    const bool sourceMissing = seed % 41 == 0;

    // Two identical pairs of trees, one for each implementation; each runs
    // the analysis as the merge does: export direction, then import
    // direction on the trees the first run left.
    pugi::xml_document realCode, realModel, plainCode, plainModel;
    realCode.append_copy(code.first_child());
    realModel.append_copy(model.first_child());
    plainCode.append_copy(code.first_child());
    plainModel.append_copy(model.first_child());

    Outcome realExport = RunOne<CXMLComparer>(realCode.first_child(), realModel.first_child(), targetMissing, sourceMissing);
    Outcome plainExport =
        RunOne<PlainComparer>(plainCode.first_child(), plainModel.first_child(), targetMissing, sourceMissing);
    ExpectSame(realExport, plainExport);
    // The roles are swapped, and so are the two flags: the side that was missing stays missing.
    Outcome realImport = RunOne<CXMLComparer>(realModel.first_child(), realCode.first_child(), sourceMissing, targetMissing);
    Outcome plainImport =
        RunOne<PlainComparer>(plainModel.first_child(), plainCode.first_child(), sourceMissing, targetMissing);
    ExpectSame(realImport, plainImport);
    // Stops at the first seed that differs and prints the documents as they were before the runs,
    // which worked on copies.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "model: " << Xml(model.first_child()) << "\ncode: " << Xml(code.first_child());
      return;
    }
    withRecords += !realExport.records.empty() || !realImport.records.empty();
    withErrors += realExport.error.has_value() || realImport.error.has_value();
  }
  // The generator must exercise both outcomes for the agreement to mean much.
  const uint32_t runs = last - first + 1;
  // For 400 seeds more than 200 must give records and more than 5 an error. A range of one seed
  // still needs one of each, so a very short range can fail here although the comparers agree.
  EXPECT_GT(withRecords, static_cast<int>(runs / 2));
  EXPECT_GT(withErrors, static_cast<int>(runs / 80));
}

// Wide levels: one namespace of many types, of which the code lacks,
// adds, moves and repeats some. The pairing then goes past its first
// guesses: many children only on one side ahead of the matches, names
// met again, children out of order, and now and then an element without
// a "Name" that the search must stop at.
TEST(ComparerDifferentialTest, AgreesOnWideLevels) {
  struct Row {
    int types;
    int changes;
  };
  const Row rows[] = {{12, 4}, {40, 14}, {300, 60}};
  for (const Row& row : rows) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE("types " + std::to_string(row.types) + ", seed " + std::to_string(seed));
      std::mt19937 rng(seed);
      // Gives 0 to n - 1, so n must be at least 1.
      auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
      pugi::xml_document model;
      pugi::xml_node root = model.append_child("CodeModel");
      root.append_attribute("Name") = "P";
      pugi::xml_node ns = AddNamedElement(root, "Namespace", "N");
      // A few names come twice, so that pairing by order matters.
      const int names = row.types - row.types / 10;
      for (int i = 0; i < row.types; ++i) {
        const std::string name = "T" + std::to_string(i % names);
        // The tag is part of the key. With 40 types there are 36 names: T0 comes back as a "Class"
        // after an "Enum" and is no duplicate, while T1 to T3 are a "Class" both times and must
        // pair in order.
        pugi::xml_node type = AddNamedElement(ns, i % 7 == 0 ? "Enum" : "Class", name);
        AddChildElement(type, "GenFile", name + ".cs");
        if (i % 5 == 0) AddChildElement(type, "IsStatic", "True");
      }
      pugi::xml_document code;
      code.append_copy(root);
      pugi::xml_node codeNs = code.first_child().first_child();
      for (int c = 0; c < row.changes; ++c) {
        // Listed anew for each change, since the one before may have removed, added or moved a
        // child.
        std::vector<pugi::xml_node> types;
        for (pugi::xml_node t = codeNs.first_child(); t; t = t.next_sibling()) types.push_back(t);
        if (types.empty()) break;
        pugi::xml_node at = types[static_cast<size_t>(pick(static_cast<int>(types.size())))];
        switch (pick(6)) {
          case 0: codeNs.remove_child(at); break;
          case 1: AddChildElement(AddNamedElement(codeNs, "Class", "New" + std::to_string(c)), "GenFile", "n.cs"); break;
          // When both picks are the same node pugixml refuses the move and nothing changes.
          case 2: codeNs.insert_move_after(at, types[static_cast<size_t>(pick(static_cast<int>(types.size())))]); break;
          case 3: codeNs.insert_copy_before(at, at); break;
          case 4: at.child("GenFile").text() = "moved.cs"; break;
          default:
            // An element with attributes but no "Name", rarely.
            if (pick(8) == 0) codeNs.insert_child_before("Class", at).append_attribute("Foo") = "1";
            break;
        }
      }
      RoundTrip(model);
      RoundTrip(code);

      pugi::xml_document realCode, realModel, plainCode, plainModel;
      realCode.append_copy(code.first_child());
      realModel.append_copy(model.first_child());
      plainCode.append_copy(code.first_child());
      plainModel.append_copy(model.first_child());
      // The two runs are arguments of one call and may happen in either order; each has its own
      // trees, so neither sees the other's changes.
      ExpectSame(RunOne<CXMLComparer>(realCode.first_child(), realModel.first_child(), false, false),
                 RunOne<PlainComparer>(plainCode.first_child(), plainModel.first_child(), false, false));
      // Uses the trees as the first direction left them, as the merge does.
      ExpectSame(RunOne<CXMLComparer>(realModel.first_child(), realCode.first_child(), false, false),
                 RunOne<PlainComparer>(plainModel.first_child(), plainCode.first_child(), false, false));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace halyard
