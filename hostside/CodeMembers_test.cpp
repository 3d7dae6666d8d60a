#include "hostside/CodeMembers.h"

#include <gtest/gtest.h>

#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/visualstudio/VisualStudio.h"

namespace halyard::hostside {
namespace {

namespace kind = standins::host::kind;

CodeMember Attribute(std::string name, std::string type, std::string value = {}) {
  CodeMember m;
  m.kind = kind::kAttribute;
  m.name = std::move(name);
  m.type = std::move(type);
  m.value = std::move(value);
  m.access = "Public";
  return m;
}

CodeMember Method(std::string name, std::vector<std::string> parameterTypes, std::string type = "void") {
  CodeMember m;
  m.kind = kind::kMethod;
  m.name = std::move(name);
  m.type = std::move(type);
  m.access = "Public";
  for (size_t i = 0; i < parameterTypes.size(); ++i) m.parameters.push_back({"p" + std::to_string(i), parameterTypes[i]});
  return m;
}

// The element's items as "kind name: type (parameter types) = value".
std::vector<std::string> Items(const standins::host::HostElement& element) {
  std::vector<std::string> out;
  for (const auto& item : element.items) {
    std::string line = std::to_string(item->kind) + " " + item->name + ": " + item->type;
    if (item->kind == kind::kMethod) {
      line += " (";
      for (size_t i = 0; i < item->parameters.size(); ++i) line += (i ? ", " : "") + item->parameters[i].type;
      line += ")";
    }
    if (!item->Property("Value").empty()) line += " = " + item->Property("Value");
    out.push_back(line);
  }
  return out;
}

TEST(CodeMembers, TheElementTakesTheCodesMembersAndKeepsItsOwn) {
  auto repo = standins::host::HostRepository::Create();
  auto element = repo->AddRootPackage("Model")->AddElement("Limits");
  element->AddAttribute("MaxItems")->type = "long";
  element->AddAttribute("Note")->type = "string";  // only the model has it
  auto level = element->AddMethod("Level");
  level->type = "int";
  level->parameters = {{"n", "short"}};
  auto find = element->AddMethod("Find");
  find->type = "Product";
  find->parameters = {{"sku", "string"}};

  size_t changed = TakeCodeMembers(*element, {
                                                 Attribute("MaxItems", "int", "500"),
                                                 Method("Level", {"int"}, "StockLevel"),
                                                 Method("Find", {"string"}, "Product"),
                                                 Method("Find", {"int"}, "Product"),
                                                 Attribute("ReorderPoint", "int", "10"),
                                             });
  EXPECT_EQ(Items(*element), (std::vector<std::string>{
                                 "23 MaxItems: int = 500",          // the code's type and value
                                 "23 Note: string",                 // the model's own stays
                                 "24 Level: StockLevel (int)",      // one of a name each side: the code's
                                 "24 Find: Product (string)",       // an overload that agrees, untouched
                                 "24 Find: Product (int)",          // the code's other overload joins
                                 "23 ReorderPoint: int = 10",       // and what the model lacked
                             }));
  EXPECT_EQ(changed, 4u);
  // A second time there is nothing left to take.
  EXPECT_EQ(TakeCodeMembers(*element, {Attribute("MaxItems", "int", "500"), Method("Find", {"int"}, "Product")}), 0u);
}

// An imported class keeps what the C# writer needs to write it again as it
// was: a static class stays static. The 2003 code model, which knows
// nothing of static classes, gives no such word and no error.
TEST(CodeMembers, AnImportedClassTakesTheTypesOwnFacts) {
  platform::testing::TempFolder temp("halyard-typefacts");
  platform::native::NativePlatform os(platform::native::NativeOptions::ForTests(temp.Path()));
  for (const char* release : {"8.0", "7.1"}) {
    SCOPED_TRACE(release);
    auto vs = standins::vs::VisualStudio::Start(os, release);
    auto& ns = vs.AddSolution(temp.Path() + "/S.sln")
                   .AddProject("P", standins::vs::kind::kCSharpProject, "{AB}", temp.Path() + "/P")
                   .AddFile("A.cs")
                   .AddNamespace("N");
    auto& program = ns.AddClass("Program").SetShared();
    auto& plain = ns.AddClass("Plain");
    bool knowsStatic = std::string(release) != "7.1";
    struct Row {
      standins::vs::CodeElement* type;
      const char* expected;
    } rows[] = {{&program, knowsStatic ? "true" : ""}, {&plain, ""}};
    for (const Row& row : rows) {
      standins::host::HostElement element;
      TakeCodeTypeFacts(element, std::static_pointer_cast<automation::Object>(row.type->shared_from_this()), "C#");
      EXPECT_EQ(element.Property("Static"), row.expected) << row.type->name;
      EXPECT_EQ(element.Property("Access"), "Public");
    }
    vs.Close();
  }
}

}  // namespace
}  // namespace halyard::hostside
