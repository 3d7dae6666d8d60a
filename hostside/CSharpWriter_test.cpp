#include "hostside/CSharpWriter.h"

#include <gtest/gtest.h>

namespace halyard::hostside {
namespace {

TEST(CSharpWriterTest, WritesNamespacesNestedTypesAndMembers) {
  auto repo = standins::host::HostRepository::Create();
  auto shop = repo->AddRootPackage("Shop")->Contents(
      "<CodeModel Name=\"Shop\"><Namespace Name=\"Shop\"><Class Name=\"Order\" GenLanguage=\"C#\">"
      "<Class Name=\"Line\"/></Class></Namespace></CodeModel>");
  auto line = shop->AddElement("Line", "Class");
  line->AddAttribute("Quantity")->type = "int";
  auto total = line->AddMethod("Total");
  total->type = "decimal";
  std::string code = GenerateCSharp(*shop, {"@Shop#Order#Line"});
  EXPECT_NE(code.find("namespace Shop\r\n{\r\n    public partial class Order\r\n    {\r\n        public class Line\r\n"),
            std::string::npos)
      << code;
  EXPECT_NE(code.find("            public int Quantity;\r\n"), std::string::npos) << code;
  EXPECT_NE(code.find("            public decimal Total()\r\n"), std::string::npos) << code;
}

TEST(CSharpWriterTest, EnumKeepsConstantOrderAndNotes) {
  pugi::xml_document doc;
  doc.load_string("<Enum Name=\"Kind\"><Attribute Name=\"A\"><Notes>&lt;summary&gt;First&lt;/summary&gt;</Notes>"
                  "</Attribute><Attribute Name=\"B\"/></Enum>");
  std::string code = EnumCode("Kind", "Public", doc.first_child(), 0);
  EXPECT_EQ(code, "public enum Kind\r\n{\r\n    /// <summary>First</summary>\r\n    A,\r\n    B\r\n}\r\n");
}

}  // namespace
}  // namespace halyard::hostside
