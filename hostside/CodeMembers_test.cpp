#include "hostside/CodeMembers.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace halyard::hostside
