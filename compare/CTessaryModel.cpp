#include "compare/CTessaryModel.h"

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/Error.h"

namespace halyard {

namespace {

// The host members this reader calls.
constexpr const char* kPackageByGuid = "GetPackageByGuid";
constexpr const char* kCodeModelExport = "ExportCodeModel";
constexpr const char* kExportText = "Text";

constexpr const char* kProcName = "LoadFromRunningTessary";

}  // namespace

bool CTessaryModel::LoadFromRunningTessary() {
  if (!vs_.CurrentModel) return false;
  try {
    document_ = std::make_shared<pugi::xml_document>();
    Repository = vs_.CurrentModel->Repository;
    if (!Repository) throw automation::Error::Standard(automation::errors::kObjectNotSet);

    automation::Variant package = Repository->Call(kPackageByGuid, {automation::Variant(vs_.CurrentPackageGuid)});
    if (!package.IsObject() || package.IsNothing()) {
      ShowMessage(vs_.shell, vs_.CurrentPackageGuid + "-" + GetResString(StringIDs::NoPackageForProject),
                  ui::mb::kExclamation);
      return false;
    }
    automation::ObjectPtr exported =
        automation::ObjectOf(package.ToObject()->Call(kCodeModelExport, {automation::Variant(std::string())}));
    std::string text = exported->Get(kExportText).ToString();

    // A text that does not parse is a failed load: taking it as an empty
    // model would offer every class of the code for import.
    pugi::xml_parse_result parsed =
        document_->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
      ShowMessage(vs_.shell, std::string(kProcName) + " - " + parsed.description(), ui::mb::kCritical);
      return false;
    }
    rootDocument_ = document_;
    root_ = rootDocument_->first_child();
    return true;
  } catch (const automation::Error& e) {
    ShowMessage(vs_.shell, std::string(kProcName) + " - " + e.Description(), ui::mb::kCritical);
    return false;
  }
}

}  // namespace halyard
