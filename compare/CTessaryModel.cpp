#include "compare/CTessaryModel.h"

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/Error.h"
#include "automation/TreeWalk.h"

namespace halyard {

namespace {

// The host members this reader calls.
constexpr const char* kPackageByGuid = "GetPackageByGuid";
constexpr const char* kCodeModelExport = "ExportCodeModel";
constexpr const char* kExportText = "Text";

constexpr const char* kProcName = "LoadFromRunningTessary";

bool IsElement(const pugi::xml_node& node) { return node.type() == pugi::node_element; }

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
        document_->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments,
                               pugi::encoding_utf8);
    if (!parsed) {
      ShowMessage(vs_.shell, std::string(kProcName) + " - " + parsed.description(), ui::mb::kCritical);
      return false;
    }
    // The comparer and the path procedures recurse once per level on the
    // host's user-interface thread; no real namespace and type nesting
    // comes near the limit.
    if (!automation::NestedWithin(document_->root(), kMaxModelDepth, IsElement)) {
      ShowMessage(vs_.shell,
                  std::string(kProcName) + " - " +
                      FormatResString(StringIDs::ModelNestedTooDeep, {automation::Variant(kMaxModelDepth)}),
                  ui::mb::kCritical);
      return false;
    }
    rootDocument_ = document_;
    // Comments are part of the model and compared as leaves; one ahead of
    // the document element is not the model.
    root_ = rootDocument_->first_child();
    while (root_.type() == pugi::node_comment) root_ = root_.next_sibling();
    return true;
  } catch (const automation::Error& e) {
    ShowMessage(vs_.shell, std::string(kProcName) + " - " + e.Description(), ui::mb::kCritical);
    return false;
  }
}

}  // namespace halyard
