// The C# code model: sources parsed with tree-sitter's C# grammar into code
// elements the way the automation model presents them.
#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "automation/Text.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/internal/Instance.h"

// Turns C# source text into a tree of code elements and a list of syntax errors with line numbers.
// ParseCSharp parses the text once, lets a Reader walk the syntax tree to build the elements, and
// then has ErrorsOf walk the same tree for the errors. Where an error covers whole blocks, the
// blocks are cut out and parsed again by themselves to find the faulty line. #error and #warning
// lines come from a plain scan of the text and do not depend on the tree. AttachParsed puts the
// result into a project item, while CSharpSyntaxErrors and CSharpWarnings work on text alone.
extern "C" const TSLanguage* tree_sitter_c_sharp(void);

namespace standins::vs {

namespace {

// Nesting deeper than this is not walked (only hostile input gets there).
constexpr int kMaxDepth = 200;
// Bounds both the errors collected from a tree and the blocks BlockErrors parses again. #error
// lines are appended afterwards and do not count towards it.
constexpr size_t kMaxErrorsPerFile = 50;

// Tree nodes point into their tree, so the TreePtr has to stay alive for as long as any TSNode
// taken from it is in use.
struct TreeDeleter {
  void operator()(TSTree* t) const { ts_tree_delete(t); }
};
struct ParserDeleter {
  void operator()(TSParser* p) const { ts_parser_delete(p); }
};
using TreePtr = std::unique_ptr<TSTree, TreeDeleter>;

// The result can be null, so callers test it before asking for a root node. The parser is
// thread_local because one TSParser must not be used by two threads at once.
TreePtr Parse(const std::string& text) {
  // One parser serves every file: making one per file costs more than
  // parsing a small file. Each parse starts afresh.
  thread_local std::unique_ptr<TSParser, ParserDeleter> parser = [] {
    std::unique_ptr<TSParser, ParserDeleter> p(ts_parser_new());
    // A parser without a language returns no tree, which the callers report as a file that could
    // not be parsed.
    ts_parser_set_language(p.get(), tree_sitter_c_sharp());
    return p;
  }();
  return TreePtr(ts_parser_parse_string(parser.get(), nullptr, text.data(), static_cast<uint32_t>(text.size())));
}

// Whether a text parses without any error node.
bool ReadsCleanly(const std::string& text) {
  TreePtr tree = Parse(text);
  // The flag on the root covers the whole tree, including tokens that recovery inserted as
  // missing, so one test is enough.
  return tree && !ts_node_has_error(ts_tree_root_node(tree.get()));
}

// The view points at the grammar's own static name, so it needs no copy and stays valid after the
// tree is gone.
std::string_view TypeOf(TSNode n) { return ts_node_type(n); }

// The visible children of a node, in order. Read with a cursor: asking a
// node for its i-th child or a child for its sibling walks the parent's
// children from the start every time.
std::vector<TSNode> ChildrenOf(TSNode n) {
  std::vector<TSNode> children;
  TSTreeCursor cursor = ts_tree_cursor_new(n);
  if (ts_tree_cursor_goto_first_child(&cursor)) {
    do children.push_back(ts_tree_cursor_current_node(&cursor));
    while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  // A cursor owns memory that has to be released by hand. The collected nodes refer to the tree
  // and not to the cursor, so they remain usable.
  ts_tree_cursor_delete(&cursor);
  return children;
}

// Builds code elements from a tree parsed from the same text. Walk handles containers and types
// and calls itself for their bodies, WalkError takes over inside syntax errors, and Member handles
// what a type holds. Nodes give byte offsets, so a tree from any other text would yield wrong
// names.
class Reader {
 public:
  Reader(const std::string& text, std::shared_ptr<Instance> instance) : text_(text), instance_(std::move(instance)) {}

  std::string Text(TSNode n) const {
    uint32_t from = ts_node_start_byte(n), to = ts_node_end_byte(n);
    // Offsets that do not fit the text give an empty string, as substr would throw for a start
    // past the end.
    if (from > text_.size() || to > text_.size() || to < from) return {};
    return text_.substr(from, to - from);
  }

  // Whitespace runs inside a type as written collapse to one blank.
  std::string TypeText(TSNode n) const {
    std::string raw = Text(n), out;
    // A blank is remembered and written just before the next visible character, so leading and
    // trailing whitespace vanish. "Dictionary<string,", a line break, some indentation and "int>"
    // become "Dictionary<string, int>".
    bool blank = false;
    for (char c : raw) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        blank = true;
        continue;
      }
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out += c;
    }
    return out;
  }

  // Tree-sitter counts rows and columns from 0 and the model from 1. The end point lies just past
  // the last character: "class A {}" at the start of a file gets columns 1 to 11. Columns count
  // bytes, so a non-ASCII character earlier in the line adds more than one.
  std::shared_ptr<CodeElement> New(int32_t kind, const std::string& name, TSNode at) const {
    auto e = std::make_shared<CodeElement>(instance_, kind, name);
    TSPoint s = ts_node_start_point(at), f = ts_node_end_point(at);
    e->startLine = static_cast<int32_t>(s.row) + 1;
    e->startColumn = static_cast<int32_t>(s.column) + 1;
    e->endLine = static_cast<int32_t>(f.row) + 1;
    e->endColumn = static_cast<int32_t>(f.column) + 1;
    return e;
  }

  // The /// lines right above the declaration siblings[at], in the
  // automation model's form.
  std::string DocComment(const std::vector<TSNode>& siblings, size_t at) const {
    std::vector<std::string> lines;
    // The row of whatever was accepted last, starting with the declaration. It moves up with each
    // comment line taken.
    uint32_t expectRow = ts_node_start_point(siblings[at]).row;
    for (size_t j = at; j-- > 0;) {
      TSNode p = siblings[j];
      if (TypeOf(p) != "comment") break;
      // A blank line ends the run. With the declaration on row 6, a comment ending on row 5 is
      // taken (5 + 1 is not below 6), and one ending on row 4 is not.
      if (ts_node_end_point(p).row + 1 < expectRow) break;
      std::string c = Text(p);
      // Ordinary comments and rulers of four or more slashes are no documentation and stop the
      // search.
      if (!automation::StartsWith(c, "///") || automation::StartsWith(c, "////")) break;
      std::string line = c.substr(3);
      // One blank after the slashes is dropped; deeper indentation stays part of the text.
      if (!line.empty() && line[0] == ' ') line.erase(0, 1);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      lines.push_back(std::move(line));
      expectRow = ts_node_start_point(p).row;
    }
    if (lines.empty()) return {};
    std::string inner;
    // The lines were gathered from the bottom up, so they are joined from the back. The topmost
    // line is the one that gets no line break before it.
    for (size_t i = lines.size(); i-- > 0;) inner += (i + 1 < lines.size() ? "\r\n" : "") + lines[i];
    return "<doc>\r\n" + inner + "\r\n</doc>";
  }

  // An access of 0 means that no access keyword was written. Walk and Member test for it and put
  // in the default that fits the place of the declaration.
  struct Modifiers {
    int32_t access = 0;
    bool isStatic = false, isPartial = false, isAbstract = false, isConst = false;
  };
  Modifiers ModifiersOf(TSNode decl) const {
    Modifiers m;
    bool pub = false, priv = false, prot = false, internal = false;
    uint32_t count = ts_node_named_child_count(decl);
    for (uint32_t i = 0; i < count; ++i) {
      TSNode c = ts_node_named_child(decl, i);
      if (TypeOf(c) != "modifier") continue;
      std::string w = Text(c);
      pub |= w == "public";
      priv |= w == "private";
      prot |= w == "protected";
      internal |= w == "internal";
      m.isStatic |= w == "static";
      m.isPartial |= w == "partial";
      m.isAbstract |= w == "abstract";
      m.isConst |= w == "const";
    }
    // Words are first gathered as flags, so their order in the source does not matter. The pairs
    // have to be tested before the single words: "protected internal" would otherwise stop at
    // protected.
    if (pub) m.access = access::kPublic;
    else if (prot && internal) m.access = access::kProjectOrProtected;
    else if (prot && priv) m.access = access::kAssemblyOrFamily;
    else if (prot) m.access = access::kProtected;
    else if (internal) m.access = access::kProject;
    else if (priv) m.access = access::kPrivate;
    return m;
  }

  // The owner must already be held by a shared_ptr, since shared_from_this is called on it. A null
  // list, as from a declaration without that field, adds nothing.
  void Parameters(TSNode list, CodeElement& owner) const {
    if (ts_node_is_null(list)) return;
    // Unnamed children are counted too, because the index given to ts_node_field_name_for_child
    // runs over all children.
    uint32_t count = ts_node_child_count(list);
    // Keeps the type of a "params" array until its name turns up later in the list. For (int a,
    // params string[] rest), a comes from a parameter node, and rest takes the string[] stored
    // here.
    std::string arrayType;
    for (uint32_t i = 0; i < count; ++i) {
      TSNode p = ts_node_child(list, i);
      // A "params" array is written into the list's own type and name fields.
      const char* field = ts_node_field_name_for_child(list, i);
      if (field && std::string_view(field) == "type") {
        arrayType = TypeText(p);
        continue;
      }
      if (field && std::string_view(field) == "name") {
        auto param = New(element::kParameter, Text(p), p);
        param->type = arrayType;
        param->parent = std::static_pointer_cast<CodeElement>(owner.shared_from_this());
        owner.parameters.push_back(param);
        continue;
      }
      if (TypeOf(p) != "parameter") continue;
      // The last argument is the length of the field name and has to match the literal: 4 for
      // "name", 10 for "parameters".
      TSNode name = ts_node_child_by_field_name(p, "name", 4);
      TSNode type = ts_node_child_by_field_name(p, "type", 4);
      auto param = New(element::kParameter, ts_node_is_null(name) ? "" : Text(name), p);
      param->type = ts_node_is_null(type) ? "" : TypeText(type);
      param->parent = std::static_pointer_cast<CodeElement>(owner.shared_from_this());
      owner.parameters.push_back(param);
    }
  }

  // Reads the list after the colon and stores it according to e.kind, so the kind has to be set
  // before the call.
  void Bases(TSNode decl, CodeElement& e) const {
    TSNode list;
    // The flag is needed because list is overwritten on each pass and holds some other child when
    // there is no base list.
    bool found = false;
    uint32_t count = ts_node_named_child_count(decl);
    for (uint32_t i = 0; i < count; ++i) {
      list = ts_node_named_child(decl, i);
      if (TypeOf(list) == "base_list") {
        found = true;
        break;
      }
    }
    if (!found) return;
    std::vector<std::string> names;
    uint32_t n = ts_node_named_child_count(list);
    for (uint32_t i = 0; i < n; ++i) {
      TSNode t = ts_node_named_child(list, i);
      // Arguments passed on to a base constructor are no bases. For "record Q(int X) : P(X)" just
      // "P" is kept, taken from the first child of the wrapping node.
      if (TypeOf(t) == "argument_list" || TypeOf(t) == "comment") continue;
      if (TypeOf(t) == "primary_constructor_base_type") t = ts_node_named_child(t, 0);
      names.push_back(TypeText(t));
    }
    if (e.kind == element::kEnum) {
      e.type = names.empty() ? "" : names.front();  // the underlying type
      return;
    }
    if (e.kind == element::kClass) {
      // The first base of a class is its base class unless it names an
      // interface by the usual "I" prefix; the rest are interfaces.
      for (size_t i = 0; i < names.size(); ++i) {
        // The prefix is tested on the part after the last dot. "System.IDisposable" gives
        // "IDisposable", where 'I' is followed by a capital, so it counts as an interface; "Item"
        // has a small second letter and becomes the base class.
        std::string simple = names[i].substr(names[i].rfind('.') == std::string::npos ? 0 : names[i].rfind('.') + 1);
        bool looksInterface = simple.size() > 1 && simple[0] == 'I' && std::isupper(static_cast<unsigned char>(simple[1]));
        if (i == 0 && !looksInterface)
          e.MutableExtra().bases.push_back(names[i]);
        else
          e.MutableExtra().interfaces.push_back(names[i]);
      }
      return;
    }
    if (names.empty()) return;
    // An interface lists what it extends as bases. A struct has the same names under both bases
    // and interfaces.
    e.MutableExtra().bases = names;
    if (e.kind == element::kStruct) e.MutableExtra().interfaces = names;
  }

  // Members and nested declarations of a container (a namespace's or a
  // type's body, or the file).
  void Walk(TSNode container, CodeElement* owner, std::vector<std::shared_ptr<CodeElement>>& top, int depth,
            bool inInterface) {
    if (depth > kMaxDepth) return;
    // The whole list is kept, as DocComment looks backwards through it from the position of a
    // declaration.
    const std::vector<TSNode> children = ChildrenOf(container);
    std::shared_ptr<CodeElement> fileScoped;
    for (size_t at = 0; at < children.size(); ++at) {
      TSNode n = children[at];
      if (!ts_node_is_named(n)) continue;
      std::string_view type = TypeOf(n);
      // Picks the parent at the moment of the call: a file-scoped namespace seen earlier in this
      // container, else the owner, else the top-level list.
      auto add = [&](const std::shared_ptr<CodeElement>& e) {
        if (fileScoped)
          fileScoped->Add(e);
        else if (owner)
          owner->Add(e);
        else
          top.push_back(e);
      };
      if (type == "namespace_declaration" || type == "file_scoped_namespace_declaration") {
        TSNode name = ts_node_child_by_field_name(n, "name", 4);
        // "namespace A.B" becomes an element A holding an element B, both with the position of the
        // whole declaration. A goes to the parent, and the body's declarations go to B.
        auto parts = automation::Split(ts_node_is_null(name) ? std::string() : Text(name), '.');
        std::shared_ptr<CodeElement> outer, inner;
        for (auto& part : parts) {
          auto ns = New(element::kNamespace, automation::Trim(part), n);
          ns->SetDocCommentText({});
          if (!outer) outer = ns;
          else inner->Add(ns);
          inner = ns;
        }
        if (!outer) continue;
        add(outer);
        if (type == "file_scoped_namespace_declaration") {
          fileScoped = inner;  // the declarations after it belong to it
          continue;
        }
        TSNode body = ts_node_child_by_field_name(n, "body", 4);
        if (!ts_node_is_null(body)) Walk(body, inner.get(), top, depth + 1, false);
        continue;
      }
      if (type == "ERROR") {
        WalkError(n, fileScoped ? fileScoped.get() : owner, top, depth + 1, inInterface);
        continue;
      }
      // Preprocessor conditions are not evaluated, so the declarations of an #if and of its #else
      // all end up under the same owner.
      if (type == "preproc_if" || type == "preproc_elif" || type == "preproc_else" || type == "declaration_list") {
        CodeElement* target = fileScoped ? fileScoped.get() : owner;
        Walk(n, target, top, depth + 1, inInterface);
        continue;
      }
      // Stays -1 for anything that is not a type; such nodes go on to Member further down. Records
      // are presented as classes.
      int32_t kind = -1;
      if (type == "class_declaration" || type == "record_declaration") kind = element::kClass;
      else if (type == "interface_declaration") kind = element::kInterface;
      else if (type == "struct_declaration" || type == "record_struct_declaration") kind = element::kStruct;
      else if (type == "enum_declaration") kind = element::kEnum;
      if (kind >= 0) {
        TSNode name = ts_node_child_by_field_name(n, "name", 4);
        auto e = New(kind, ts_node_is_null(name) ? "" : Text(name), n);
        Modifiers m = ModifiersOf(n);
        // Without an access keyword a nested type is private and one in a namespace or at file
        // level is visible in its project. For "class Outer { class Inner {} }", Outer gets
        // kProject and Inner kPrivate. Inside an interface the default is public.
        bool nested = owner && owner->kind != element::kNamespace;
        e->access = m.access ? m.access : (nested ? access::kPrivate : access::kProject);
        if (inInterface && !m.access) e->access = access::kPublic;
        e->isPartial = m.isPartial;
        e->isAbstract = m.isAbstract;
        e->isShared = m.isStatic;
        e->SetDocCommentText(DocComment(children, at));
        Bases(n, *e);
        add(e);
        TSNode body = ts_node_child_by_field_name(n, "body", 4);
        // A type can do without a body, as "record Point(int X, int Y);" does. It is in the model
        // by now, just without members.
        if (ts_node_is_null(body)) continue;
        if (kind == element::kEnum) {
          const std::vector<TSNode> members = ChildrenOf(body);
          for (size_t j = 0; j < members.size(); ++j) {
            TSNode c = members[j];
            if (TypeOf(c) != "enum_member_declaration") continue;
            TSNode cname = ts_node_child_by_field_name(c, "name", 4);
            TSNode value = ts_node_child_by_field_name(c, "value", 5);
            auto constant = New(element::kVariable, ts_node_is_null(cname) ? "" : Text(cname), c);
            // Enum members appear as public shared variables whose type is the enum itself. The
            // initializer is set only when a value is written: in "enum E { A = 1, B }", A gets
            // "1" and B none.
            constant->type = e->name;
            constant->access = access::kPublic;
            constant->isShared = true;
            if (!ts_node_is_null(value)) constant->MutableExtra().initializer = Text(value);
            constant->SetDocCommentText(DocComment(members, j));
            e->Add(constant);
          }
        } else {
          // The raw owner pointer stays valid because e lives until the recursive call returns.
          // The last argument makes the interface rules hold for direct members and ends them
          // inside a nested class.
          Walk(body, e.get(), top, depth + 1, kind == element::kInterface);
        }
        continue;
      }
      // Outside any namespace, a delegate is the one declaration left that counts; using
      // directives and top-level statements are passed over.
      if (!owner && !fileScoped) {
        if (type != "delegate_declaration") continue;
      }
      Member(children, at, type, add, owner, inInterface);
    }
  }

  // Declarations inside a syntax error still count, as far as they parse;
  // a namespace whose body broke is recognised by its keyword and name.
  void WalkError(TSNode error, CodeElement* owner, std::vector<std::shared_ptr<CodeElement>>& top, int depth,
                 bool inInterface) {
    // Walk and WalkError call each other, so both test the depth. The count passed to Walk below
    // is the one received, as the caller has already added the step.
    if (depth > kMaxDepth) return;
    uint32_t count = ts_node_child_count(error);
    // Looks for the first keyword directly followed by a name. The bound i + 1 < count keeps the
    // look ahead in range and also copes with an error that has no children.
    for (uint32_t i = 0; i + 1 < count; ++i) {
      TSNode keyword = ts_node_child(error, i);
      if (TypeOf(keyword) != "namespace") continue;
      TSNode name = ts_node_child(error, i + 1);
      if (TypeOf(name) != "identifier" && TypeOf(name) != "qualified_name") continue;
      std::shared_ptr<CodeElement> outer, inner;
      for (auto& part : automation::Split(Text(name), '.')) {
        auto ns = New(element::kNamespace, automation::Trim(part), error);
        if (!outer) outer = ns;
        else inner->Add(ns);
        inner = ns;
      }
      if (owner)
        owner->Add(outer);
      else
        top.push_back(outer);
      // From here the error's declarations go into the innermost namespace. It has to be attached
      // to its parent first, because the local pointers end with the loop.
      owner = inner.get();
      inInterface = false;
      break;
    }
    Walk(error, owner, top, depth, inInterface);
  }

  template <class Add>
  void Member(const std::vector<TSNode>& siblings, size_t at, std::string_view type, const Add& add,
              CodeElement* owner, bool inInterface) {
    const TSNode n = siblings[at];
    Modifiers m = ModifiersOf(n);
    // Read once and reused: "int a, b;" makes two elements from one declaration, and both carry
    // its documentation.
    std::optional<std::string> doc;
    bool nestedInType = owner && owner->kind != element::kNamespace;
    int32_t defaultAccess = inInterface ? access::kPublic : nestedInType ? access::kPrivate : access::kProject;
    // Applies what all members share and hands the element to its parent, so it comes after the
    // type and the parameters have been filled in.
    auto finish = [&](const std::shared_ptr<CodeElement>& e) {
      e->access = m.access ? m.access : defaultAccess;
      e->isShared = m.isStatic;
      // Interface members count as abstract whether or not the word is written.
      e->isAbstract = m.isAbstract || inInterface;
      if (!doc) doc = DocComment(siblings, at);
      e->SetDocCommentText(*doc);
      add(e);
    };
    TSNode name = ts_node_child_by_field_name(n, "name", 4);
    std::string nameText = ts_node_is_null(name) ? "" : Text(name);
    if (type == "delegate_declaration") {
      auto e = New(element::kDelegate, nameText, n);
      TSNode t = ts_node_child_by_field_name(n, "type", 4);
      e->type = ts_node_is_null(t) ? "" : TypeText(t);
      Parameters(ts_node_child_by_field_name(n, "parameters", 10), *e);
      finish(e);
    } else if (type == "method_declaration" || type == "constructor_declaration" ||
               type == "destructor_declaration" || type == "operator_declaration" ||
               type == "conversion_operator_declaration") {
      auto e = New(element::kFunction, nameText, n);
      TSNode t = ts_node_child_by_field_name(n, "returns", 7);
      // The return type is looked up under "returns" first and then under "type". When neither
      // field is there, the function is given "void".
      if (ts_node_is_null(t)) t = ts_node_child_by_field_name(n, "type", 4);
      e->type = ts_node_is_null(t) ? "void" : TypeText(t);
      if (type == "constructor_declaration") {
        e->functionKind = 1;
        e->type = "void";
      } else if (type == "destructor_declaration") {
        e->functionKind = 512;
        // A destructor is named after the type around it, so inside class A it becomes "~A".
        e->name = "~" + (owner ? owner->name : nameText);
      } else if (type != "method_declaration") {
        e->functionKind = 1024;
        // Gives an operator without a name field something to be listed under.
        if (e->name.empty()) e->name = "operator";
      }
      Parameters(ts_node_child_by_field_name(n, "parameters", 10), *e);
      finish(e);
    } else if (type == "property_declaration" || type == "indexer_declaration") {
      auto e = New(element::kProperty, type == "indexer_declaration" ? "this" : nameText, n);
      TSNode t = ts_node_child_by_field_name(n, "type", 4);
      e->type = ts_node_is_null(t) ? "" : TypeText(t);
      if (type == "indexer_declaration") {
        TSNode params = ts_node_child_by_field_name(n, "parameters", 10);
        if (!ts_node_is_null(params)) {
          uint32_t pc = ts_node_named_child_count(params);
          for (uint32_t j = 0; j < pc; ++j) {
            TSNode p = ts_node_named_child(params, j);
            if (TypeOf(p) != "parameter") continue;
            TSNode pn = ts_node_child_by_field_name(p, "name", 4), pt = ts_node_child_by_field_name(p, "type", 4);
            auto param = New(element::kParameter, ts_node_is_null(pn) ? "" : Text(pn), p);
            param->type = ts_node_is_null(pt) ? "" : TypeText(pt);
            e->parameters.push_back(param);
          }
        }
      }
      TSNode accessors = ts_node_child_by_field_name(n, "accessors", 9);
      // Copies the property's type and parameters, so both must be set before the first call.
      // Getter and setter then share the parameter elements with the property. The setter's type
      // is "void", as it returns nothing.
      auto accessor = [&](TSNode at, int32_t functionKind) {
        auto f = New(element::kFunction, e->name, at);
        f->functionKind = functionKind;
        f->type = functionKind == 2 ? e->type : "void";
        f->parameters = e->parameters;
        return f;
      };
      if (ts_node_is_null(accessors)) {
        e->MutableExtra().getter = accessor(n, 2);  // an expression-bodied property
      } else {
        uint32_t ac = ts_node_named_child_count(accessors);
        for (uint32_t j = 0; j < ac; ++j) {
          TSNode a = ts_node_named_child(accessors, j);
          if (TypeOf(a) != "accessor_declaration") continue;
          TSNode an = ts_node_child_by_field_name(a, "name", 4);
          std::string word = ts_node_is_null(an) ? "" : Text(an);
          if (word == "get") e->MutableExtra().getter = accessor(a, 2);
          // An "init" accessor counts as the setter, so "{ get; init; }" has both halves.
          if (word == "set" || word == "init") e->MutableExtra().setter = accessor(a, 8);
        }
      }
      finish(e);
      // Accessors are not passed to finish and do not show up among the owner's members. They hang
      // on the property, which is therefore set as their parent here.
      if (e->Extra().getter) e->Extra().getter->parent = e;
      if (e->Extra().setter) e->Extra().setter->parent = e;
    } else if (type == "field_declaration" || type == "event_field_declaration") {
      TSNode decl;
      uint32_t count = ts_node_named_child_count(n);
      bool found = false;
      for (uint32_t j = 0; j < count; ++j) {
        decl = ts_node_named_child(n, j);
        if (TypeOf(decl) == "variable_declaration") {
          found = true;
          break;
        }
      }
      if (!found) return;
      TSNode t = ts_node_child_by_field_name(decl, "type", 4);
      std::string typeText = ts_node_is_null(t) ? "" : TypeText(t);
      uint32_t dc = ts_node_named_child_count(decl);
      // One element per declarator, each with the position of the whole declaration. "int a = 1,
      // b;" gives a with the initializer "1" and b without one, both of type int.
      for (uint32_t j = 0; j < dc; ++j) {
        TSNode v = ts_node_named_child(decl, j);
        if (TypeOf(v) != "variable_declarator") continue;
        TSNode vn = ts_node_child_by_field_name(v, "name", 4);
        auto e = New(type == "event_field_declaration" ? element::kEvent : element::kVariable,
                     ts_node_is_null(vn) ? "" : Text(vn), n);
        e->type = typeText;
        // The expression after "=", as written.
        uint32_t vc = ts_node_child_count(v);
        // Stopping one short of the end guarantees that there is a child after the "=" to read.
        for (uint32_t k = 0; k + 1 < vc; ++k) {
          if (TypeOf(ts_node_child(v, k)) == "=") {
            e->MutableExtra().initializer = Text(ts_node_child(v, k + 1));
            break;
          }
        }
        e->isConstant = m.isConst;
        finish(e);
      }
    } else if (type == "event_declaration") {
      // This form has its own accessors, in contrast to the field-like event above. They are not
      // recorded.
      auto e = New(element::kEvent, nameText, n);
      TSNode t = ts_node_child_by_field_name(n, "type", 4);
      e->type = ts_node_is_null(t) ? "" : TypeText(t);
      finish(e);
    }
  }

 private:
  // A reference, not a copy, so the text has to outlive the Reader.
  const std::string& text_;
  std::shared_ptr<Instance> instance_;
};

// The row where the parser met the error: a lone token it could not take
// at the start of a line belongs to the line before, where what was
// missing should have been (as compilers report a missing ")").
uint32_t ErrorRow(TSNode n) {
  TSNode before = ts_node_prev_sibling(n);
  uint32_t row = ts_node_start_point(n).row;
  bool lone = ts_node_child_count(n) == 1 && ts_node_child_count(ts_node_child(n, 0)) == 0;
  if (lone && !ts_node_is_null(before) && ts_node_end_point(before).row < row) return ts_node_end_point(before).row;
  return row;
}

// A short quote for messages: at most 40 bytes, cut at the first line end. It is empty when the
// error has no text or starts with a line break, and callers then leave out the quote.
std::string Near(const std::string& text, TSNode n) {
  uint32_t from = ts_node_start_byte(n), to = std::min<uint32_t>(ts_node_end_byte(n), from + 40);
  std::string near = from < text.size() ? text.substr(from, std::min<size_t>(to, text.size()) - from) : "";
  auto cut = near.find_first_of("\r\n");
  if (cut != std::string::npos) near.resize(cut);
  return near;
}

// Declared early because ErrorsOf and BlockErrors call each other. Depth 0 stands for the file
// itself. At any greater depth ErrorsOf neither collects errors for BlockErrors nor searches for
// swallowed blocks, so a block read again starts no further round.
std::vector<std::pair<int32_t, std::string>> ErrorsOf(TSTree* tree, const std::string& text, int depth = 0);

// A block inside an error that the parser could not place is read again on
// its own, as a method body at its own lines, so that its errors are found
// where they are.
void BlockErrors(TSNode error, const std::string& text, int depth, std::vector<std::pair<int32_t, std::string>>& errors) {
  // The error's tokens, in order; braces count wherever recovery put them.
  std::vector<TSNode> leaves, stack{error};
  // Start of the earliest error with children inside this one. Blocks before it are skipped, and
  // if there is none, the value stays at its maximum and no block is read again.
  uint32_t firstError = UINT32_MAX;
  while (!stack.empty() && leaves.size() < 100000) {
    TSNode n = stack.back();
    stack.pop_back();
    uint32_t count = ts_node_child_count(n);
    if (count == 0) {
      leaves.push_back(n);
      continue;
    }
    if (!ts_node_eq(n, error) && ts_node_is_error(n)) firstError = std::min(firstError, ts_node_start_byte(n));
    // Pushed last to first, so that they are popped, and the leaves stored, in source order.
    for (uint32_t i = count; i-- > 0;) stack.push_back(ts_node_child(n, i));
  }
  int reread = 0;
  for (size_t i = 0; i < leaves.size() && errors.size() < kMaxErrorsPerFile; ++i) {
    if (ts_node_start_byte(leaves[i]) < firstError || TypeOf(leaves[i]) != "{") continue;
    // Counts braces up to the one that closes the block: for "{ a { b } }" it goes 1, 2, 1, 0. A
    // block that is never closed ends the whole search.
    int open = 0;
    size_t j = i;
    for (; j < leaves.size(); ++j) {
      if (TypeOf(leaves[j]) == "{") ++open;
      if (TypeOf(leaves[j]) == "}" && --open == 0) break;
    }
    if (j == leaves.size()) return;
    if (++reread > static_cast<int>(kMaxErrorsPerFile)) return;
    uint32_t from = ts_node_start_byte(leaves[i]), to = ts_node_end_byte(leaves[j]);
    // Blank lines up to the block keep its line numbers.
    std::string padded(ts_node_start_point(leaves[i]).row, '\n');
    padded += "class B{void M()" + text.substr(from, to - from) + "}";
    TreePtr tree = Parse(padded);
    if (tree)
      for (auto& e : ErrorsOf(tree.get(), padded, depth + 1))
        if (errors.size() < kMaxErrorsPerFile) errors.push_back(std::move(e));
    // Continues behind the block, so that blocks nested in it are not read a second time.
    i = j;
  }
}

// An error that swallowed whole blocks and holds no error of its own (a ';'
// missing before a '}' can take the namespace with it) says nothing of
// where the fault is. The innermost blocks it holds are emptied, all of them
// and then halves of them, to find the one without which the file reads
// cleanly; that block is read again on its own and its errors stand for the
// swallowing one. Faults in several blocks leave the error as it was.
bool SwallowedBlockErrors(TSNode error, const std::string& text, std::vector<std::pair<int32_t, std::string>>& errors) {
  std::vector<std::pair<uint32_t, uint32_t>> blocks;  // innermost "{...}", start and end bytes
  {
    // Each open brace marks the one around it as holding a block, and just the unmarked ones are
    // recorded on closing. "{ {a} {b} }" therefore yields {a} and {b}. Closing braces without a
    // partner are ignored.
    std::vector<std::pair<uint32_t, bool>> open;  // start, holds a block
    std::vector<TSNode> stack{error};
    size_t tokens = 0;
    while (!stack.empty() && ++tokens < 100000) {
      TSNode n = stack.back();
      stack.pop_back();
      uint32_t count = ts_node_child_count(n);
      for (uint32_t i = count; i-- > 0;) stack.push_back(ts_node_child(n, i));
      if (count > 0) continue;
      if (TypeOf(n) == "{") {
        if (!open.empty()) open.back().second = true;
        open.emplace_back(ts_node_start_byte(n), false);
      } else if (TypeOf(n) == "}" && !open.empty()) {
        if (!open.back().second) blocks.emplace_back(open.back().first, ts_node_end_byte(n));
        open.pop_back();
      }
    }
  }
  if (blocks.empty()) return false;
  auto readsCleanlyWithout = [&](size_t from, size_t to) {
    // Blanking keeps the length and the line breaks, so the offsets of all blocks stay valid. A
    // block over bytes 10 to 14 has an end of 15: bytes 11 to 13 are blanked and both braces stay.
    std::string emptied = text;
    for (size_t b = from; b < to; ++b)
      for (uint32_t i = blocks[b].first + 1; i + 1 < blocks[b].second; ++i)
        if (emptied[i] != '\n' && emptied[i] != '\r') emptied[i] = ' ';
    return ReadsCleanly(emptied);
  };
  size_t from = 0, to = blocks.size();
  // If the file has errors even with every block emptied, the fault lies outside them and halving
  // cannot find it.
  if (!readsCleanlyWithout(from, to)) return false;
  // Emptying the blocks in [from, to) makes the file read cleanly, and each round keeps that true
  // for a smaller range. Eight blocks take three rounds of at most two parses each. When neither
  // half is enough alone, both hold faults and the search gives up.
  while (to - from > 1) {
    size_t middle = from + (to - from) / 2;
    if (readsCleanlyWithout(from, middle))
      to = middle;
    else if (readsCleanlyWithout(middle, to))
      from = middle;
    else
      return false;
  }
  auto [start, end] = blocks[from];
  uint32_t row = 0;
  for (uint32_t i = 0; i < start && i < text.size(); ++i) row += text[i] == '\n';
  std::string padded(row, '\n');
  padded += "class B{void M()" + text.substr(start, end - start) + "}";
  std::vector<std::pair<int32_t, std::string>> found;
  // The commonest such fault is a statement not ended: the line a ';' at
  // whose end makes the block read cleanly is where it is missing.
  int lines = 0;
  // The search starts behind the padding, at the end of the wrapper's own line, and stops at the
  // first line that works. Every try is a full parse, hence the limit of 200 lines.
  for (size_t at = padded.find('\n', row); at != std::string::npos && lines < 200 && found.empty();
       at = padded.find('\n', at + 1), ++lines) {
    // With CRLF line ends the ';' goes before the '\r', so that the line break stays whole.
    size_t end = at > 0 && padded[at - 1] == '\r' ? at - 1 : at;
    std::string tried = padded.substr(0, end) + ";" + padded.substr(end);
    if (ReadsCleanly(tried)) found.emplace_back(static_cast<int32_t>(std::count(padded.begin(), padded.begin() + at, '\n')) + 1, "';' expected");
  }
  // Depth 1 keeps this pass from searching for swallowed blocks again.
  if (found.empty())
    if (TreePtr tree = Parse(padded)) found = ErrorsOf(tree.get(), padded, 1);
  if (found.empty()) found.emplace_back(row + 1, "Syntax error in the block that starts here");
  for (auto& e : found)
    if (errors.size() < kMaxErrorsPerFile) errors.push_back(std::move(e));
  // True tells ErrorsOf that the swallowing error has been accounted for and needs no message of
  // its own.
  return true;
}

std::vector<std::pair<int32_t, std::string>> ErrorsOf(TSTree* tree, const std::string& text, int depth) {
  std::vector<std::pair<int32_t, std::string>> errors;
  TSNode root = ts_tree_root_node(tree);
  if (!ts_node_has_error(root)) return errors;
  std::vector<TSNode> flat;  // errors that hold errors
  // Each look for a swallowed block reads the file again.
  constexpr int kMaxSwallowedTried = 4;
  // Counted at depth 0 only, as the test for depth comes first in the condition. Once the tries
  // are used up, further errors are reported where they stand.
  int swallowedTried = 0;
  // Iterative: hostile input nests deeper than the stack allows.
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  bool more = true;
  while (more && errors.size() < kMaxErrorsPerFile) {
    TSNode n = ts_tree_cursor_current_node(&cursor);
    bool descend = false;
    // A missing token takes up no text, so the message names its type, for example "';' expected".
    if (ts_node_is_missing(n)) {
      errors.emplace_back(ts_node_start_point(n).row + 1, std::string("'") + ts_node_type(n) + "' expected");
    } else if (ts_node_is_error(n)) {
      // The innermost errors say where; an error around them only spans.
      bool holdsErrors = false;
      for (uint32_t i = 0, count = ts_node_child_count(n); i < count && !holdsErrors; ++i)
        holdsErrors = ts_node_has_error(ts_node_child(n, i));
      if (holdsErrors) {
        descend = true;
        if (depth == 0) flat.push_back(n);
      } else if (depth > 0 || ++swallowedTried > kMaxSwallowedTried || !SwallowedBlockErrors(n, text, errors)) {
        std::string near = Near(text, n);
        TSNode before = ts_node_prev_sibling(n);
        uint32_t row = ErrorRow(n);
        // An earlier row than the node's own comes only from a node before it, so before is not
        // null in this branch.
        if (row < ts_node_start_point(n).row && !near.empty())
          errors.emplace_back(row + 1, "Syntax error: '" + near + "' cannot follow '" + Near(text, before) + "'");
        else
          errors.emplace_back(row + 1, near.empty() ? std::string("Syntax error") : "Syntax error near '" + near + "'");
      }
    } else if (ts_node_has_error(n)) {
      // A token recovery put in is not always a node of its own: inside a
      // name, the missing token is hidden and only its name says it is gone.
      bool childHolds = false;
      for (uint32_t i = 0, count = ts_node_child_count(n); i < count && !childHolds; ++i)
        childHolds = ts_node_has_error(ts_node_child(n, i));
      if (childHolds)
        descend = true;
      else
        errors.emplace_back(ts_node_start_point(n).row + 1, std::string("'") + ts_node_type(n) + "' expected");
    }
    // Goes down only where an error lies deeper; all other subtrees are skipped whole. From there
    // it moves to the next sibling, climbing until there is one, and ends when the root has no
    // parent to climb to.
    if (descend && ts_tree_cursor_goto_first_child(&cursor)) continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        more = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
  // The nodes kept in flat belong to the tree, so they can still be used after the cursor has been
  // deleted.
  for (TSNode n : flat) BlockErrors(n, text, depth, errors);
  // Sorting has to come before unique, which removes equal entries only when they are neighbours.
  std::stable_sort(errors.begin(), errors.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // A block read again may find an error already found.
  errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
  return errors;
}

// Scans line by line without evaluating conditions, so a directive inside an inactive #if branch
// is found as well. Blanks may stand before and after the '#': "  # warning Old API" gives the
// message "Old API".
std::vector<std::pair<int32_t, std::string>> Directives(const std::string& text, std::string_view directive) {
  std::vector<std::pair<int32_t, std::string>> found;
  int32_t line = 1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may have no line break. Using the text's size here also makes start pass the
    // end below, which stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string_view l(text.data() + start, end - start);
    size_t first = l.find_first_not_of(" \t");
    if (first != std::string::npos && l[first] == '#') {
      auto rest = l.substr(first + 1);
      size_t word = rest.find_first_not_of(" \t");
      if (word != std::string_view::npos && rest.substr(word, directive.size()) == directive) {
        auto after = rest.substr(word + directive.size());
        // The word has to end here, so "#errors" is not taken for "#error". A directive without a
        // message is reported with an empty one.
        if (after.empty() || after[0] == ' ' || after[0] == '\t' || after[0] == '\r') {
          std::string message(after);
          while (!message.empty() && (message.back() == '\r' || message.back() == ' ')) message.pop_back();
          found.emplace_back(line, automation::Trim(message));
        }
      }
    }
    start = end + 1;
    ++line;
  }
  return found;
}

}  // namespace

// Needs no parse, so warnings are found even in text that does not parse.
std::vector<std::pair<int32_t, std::string>> CSharpWarnings(const std::string& text) {
  return Directives(text, "warning");
}

// Gives the same errors as ParseCSharp without building elements, so no Instance is needed.
std::vector<std::pair<int32_t, std::string>> CSharpSyntaxErrors(const std::string& text) {
  TreePtr tree = Parse(text);
  std::vector<std::pair<int32_t, std::string>> errors;
  if (!tree) return {{1, "The file could not be parsed."}};
  errors = ErrorsOf(tree.get(), text);
  for (auto& [line, message] : Directives(text, "error")) errors.emplace_back(line, "#error: '" + message + "'");
  // The sort is stable, so on a shared line the syntax errors stay ahead of the #error entry.
  std::stable_sort(errors.begin(), errors.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return errors;
}

// Syntax errors do not stop the model: the walk takes what it can, and the errors are returned
// next to it. The instance must already be held by a shared_ptr. The elements copy their text, so
// they outlive the tree and the string.
ParsedCSharp ParseCSharp(Instance& instance, const std::string& text) {
  ParsedCSharp parsed;
  TreePtr tree = Parse(text);
  if (!tree) {
    parsed.errors = {{1, "The file could not be parsed."}};
    return parsed;
  }
  Reader reader(text, instance.shared_from_this());
  reader.Walk(ts_tree_root_node(tree.get()), nullptr, parsed.code, 0, false);
  parsed.errors = ErrorsOf(tree.get(), text);
  for (auto& [line, message] : Directives(text, "error")) parsed.errors.emplace_back(line, "#error: '" + message + "'");
  std::stable_sort(parsed.errors.begin(), parsed.errors.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return parsed;
}

// Replaces the item's former code; ParseCSharp itself touches no item. The item is marked as
// parsed even if the text could not be read, in which case it is left without code and the errors
// say why.
std::vector<std::pair<int32_t, std::string>> AttachParsed(ProjectItem& item, ParsedCSharp parsed) {
  item.code.clear();
  item.parsed = true;
  // The item does not keep its project alive, so the stamp is raised only if the project still
  // exists.
  if (auto p = item.project.lock()) ++p->viewStamp;
  for (auto& e : parsed.code) item.AddCode(e);
  return std::move(parsed.errors);
}

std::vector<std::pair<int32_t, std::string>> ParseCSharpItem(Instance& instance, ProjectItem& item,
                                                             const std::string& text) {
  return AttachParsed(item, ParseCSharp(instance, text));
}

}  // namespace standins::vs
