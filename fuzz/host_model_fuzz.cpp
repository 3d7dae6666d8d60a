// Fuzz target of the host model text: whatever Model document text the
// host hands over is loaded or refused without a crash, compared both ways
// with a code model, and every change's path goes through the path
// procedures.
#include "fuzz/FuzzSupport.h"

#include "compare/CTessaryModel.h"
#include "compare/CXMLComparer.h"
#include "compare/HelperFuncs.h"
#include "standins/host/HostRepository.h"

namespace {

// The repository's package and the add-in state both get this id, so that the load looks at the
// package holding the input's text.
constexpr const char* kPackage = "{11111111-2222-3333-4444-555555555555}";

// The fixed side of the comparison. It mixes nested namespaces, classes, an enum and a struct,
// with and without types and files and with one locked class, so an input can match or differ in
// many places.
constexpr const char* kCode = R"(<CodeModel Name="Shop">
  <Namespace Name="Shop">
    <Class Name="Order"><GenLanguage>C#</GenLanguage><GenFile>C:\Shop\Order.cs</GenFile>
      <Attribute Name="total"><Type>decimal</Type></Attribute>
      <Operation Name="Add"><Parameter Name="line"><Type>Line</Type></Parameter></Operation>
    </Class>
    <Class Name="Customer" IsLocked="True"><GenFile>C:\Shop\Customer.cs</GenFile></Class>
    <Namespace Name="Model">
      <Enum Name="OrderStatus"><Attribute Name="Pending" /><Attribute Name="Shipped" /></Enum>
      <Struct Name="Money"><Attribute Name="cents" /></Struct>
    </Namespace>
  </Namespace>
</CodeModel>)";

void Paths(const std::string& path) {
  (void)halyard::GetTypePath(path);
  (void)halyard::GetLastPathPart(path);
  (void)halyard::PathToDisplayName(path);
  (void)halyard::PathToDottedName(path);
  (void)halyard::ReplacePathMarkers(path, "::");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session s;
  const std::string text = fuzz::Bytes(data, size);
  auto repo = standins::host::HostRepository::Create();
  repo->AddRootPackage("Shop", kPackage)->Contents(text);
  s.vs.CurrentModel = std::make_shared<halyard::CTessaryModel>(s.vs);
  s.vs.CurrentModel->Repository = repo;
  s.vs.CurrentPackageGuid = kPackage;
  // This call stands outside the try, so an exception from raw input reaches the fuzzer as a
  // failure; the calls on the changes further down are covered by the catch.
  Paths(text);
  try {
    // Refused text is a valid answer and ends the run for this input.
    if (!s.vs.CurrentModel->LoadFromRunningTessary()) return 0;
    pugi::xml_document code;
    code.load_string(kCode);
    // A last path part of Order gives C:\Shop\Order.cs, the same file that kCode names for that
    // class.
    halyard::CXMLComparer comparer([](const std::string& id) { return "C:\\Shop\\" + halyard::GetLastPathPart(id) + ".cs"; });
    pugi::xml_node model = s.vs.CurrentModel->RootNode();
    // The arguments are swapped for the second list, so kCode and the input each take both roles.
    for (const auto& list : {comparer.GetRequiredChanges(code.document_element(), model),
                             comparer.GetRequiredChanges(model, code.document_element())}) {
      for (const auto& change : list) {
        Paths(change->ElementPath);
        Paths(change->GenFile);
        // A change can come without a source element, and then there is no node to ask for a path.
        if (change->SourceElement) (void)halyard::GetElementPath(change->SourceElement.node);
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
