// Parses C# with the tree-sitter runtime and C# grammar compiled from their
// C sources, so a broken vendor build shows up here rather than deep inside
// the Visual Studio stand-in's code model.
#include <tree_sitter/api.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// The runtime header does not declare the grammar, so its C entry point is declared here by hand.
extern "C" const TSLanguage* tree_sitter_c_sharp(void);

namespace {

struct TreeDeleter {
  void operator()(TSTree* tree) const { ts_tree_delete(tree); }
};
struct ParserDeleter {
  void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
using Tree = std::unique_ptr<TSTree, TreeDeleter>;

// Returns null, after recording a test failure, when the runtime rejects the grammar, so callers
// assert on the result before using it. The tree owns its data and outlives the parser, which is
// freed on return.
Tree Parse(std::string_view source) {
  std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
  const TSLanguage* language = tree_sitter_c_sharp();
  if (!ts_parser_set_language(parser.get(), language)) {
    ADD_FAILURE() << "runtime refuses the C# grammar's ABI "
                  << ts_language_abi_version(language);
    return nullptr;
  }
  return Tree(ts_parser_parse_string(parser.get(), nullptr, source.data(),
                                     static_cast<uint32_t>(source.size())));
}

// Node offsets count bytes and the end is exclusive, so the source given here must be the very
// text the tree was parsed from.
std::string Text(TSNode node, std::string_view source) {
  const uint32_t start = ts_node_start_byte(node);
  return std::string(source.substr(start, ts_node_end_byte(node) - start));
}

// Names of every class declaration, in document order.
void CollectClassNames(TSNode node, std::string_view source, std::vector<std::string>& out) {
  if (std::strcmp(ts_node_type(node), "class_declaration") == 0) {
    TSNode name = ts_node_child_by_field_name(node, "name", 4);
    if (!ts_node_is_null(name)) out.push_back(Text(name, source));
  }
  // The walk goes on below a class that matched, which is how Nested is found after Outer. Only
  // named children are visited, so tokens such as braces are skipped.
  for (uint32_t i = 0; i < ts_node_named_child_count(node); ++i) {
    CollectClassNames(ts_node_named_child(node, i), source, out);
  }
}

TEST(TreeSitterSmokeTest, FindsClassDeclarations) {
  struct Case {
    const char* source;
    std::vector<std::string> classes;
  };
  // The rows cover CRLF text, a type parameter that must stay out of the name, a class constraint
  // that is no declaration, nesting, and a source without classes.
  const Case cases[] = {
      {"namespace Demo\r\n{\r\n    public class Widget\r\n    {\r\n"
       "        public int Size { get; set; }\r\n    }\r\n}\r\n",
       {"Widget"}},
      {"namespace Demo.Inner;\npartial class Gadget<T> where T : class { }\n", {"Gadget"}},
      {"using System;\nnamespace A { class Outer { class Nested { } } }\n"
       "namespace B { internal sealed class Last : System.Object { } }\n",
       {"Outer", "Nested", "Last"}},
      {"// no types here\nusing System.IO;\n", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.source);
    Tree tree = Parse(row.source);
    ASSERT_NE(tree, nullptr);
    TSNode root = ts_tree_root_node(tree.get());
    EXPECT_STREQ(ts_node_type(root), "compilation_unit");
    EXPECT_FALSE(ts_node_has_error(root));
    std::vector<std::string> names;
    CollectClassNames(root, row.source, names);
    EXPECT_EQ(names, row.classes);
  }
}

// tree-sitter recovers from syntax errors and still returns a tree, so the failure shows in the
// root's error flag and not as null. Here the class lacks a name and the initialiser a value.
TEST(TreeSitterSmokeTest, MarksBrokenSourceAsError) {
  const std::string_view source = "namespace Demo { public class { int x = ; }";
  Tree tree = Parse(source);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(ts_node_has_error(ts_tree_root_node(tree.get())));
}

}  // namespace
