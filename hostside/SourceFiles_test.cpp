#include "hostside/SourceFiles.h"

#include <gtest/gtest.h>

namespace halyard::hostside {
namespace {

TEST(SourceFiles, DeclaredTypeNamesReadsDeclarationsNotCommentsOrStrings) {
  struct Row {
    std::string text;
    std::set<std::string> names;
  } rows[] = {
      {"namespace N { public enum Genre {", {"Genre"}},
      {"class A {} struct B {} interface IC {} enum D : byte {}", {"A", "B", "IC", "D"}},
      {"public partial class @class<T> where T : class, new() { }", {"class"}},
      {"// class Commented\n/* enum Hidden */ class Shown", {"Shown"}},
      {"string s = \"class InString\"; char c = '\\''; class After", {"After"}},
      {"string v = @\"a \"\"class Verbatim\"\" b\"; struct Real", {"Real"}},
      {"classic Foo; myclass Bar; class", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(DeclaredTypeNames(row.text), row.names);
  }
}

}  // namespace
}  // namespace halyard::hostside
