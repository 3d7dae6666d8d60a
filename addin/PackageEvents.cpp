// The package-link events: link and unlink a package, list the linked
// packages, answer property queries, build, run and view code.
#include <cctype>
#include <optional>
#include <string_view>

#include "addin/Events.h"
#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "vslink/Navigation.h"
#include "vslink/Resolution.h"
#include "vslink/SyncRecord.h"
#include "vslink/frmConnections.h"

namespace halyard::events {

using automation::Args;
using automation::Error;

namespace {

constexpr const char* kIconGroup = "#104";
constexpr const char* kModuleFileName = "Halyard.dll";
constexpr const char* kStandardCommandSet = "{5EFC7975-14BC-11CF-9B2B-00AA00573819}";
constexpr int32_t kStartCommand = 295;

constexpr int32_t kContextElement = 4;
constexpr int32_t kContextMethod = 24;

// The add-in's own file: the module folder, unless that already names the
// file.
std::string ModuleFilePath(const platform::Platform& os) {
  const std::string& folder = os.moduleFolder;
  if (automation::EndsWithNoCase(folder, ".dll")) return folder;
  return platform::JoinPath(folder, kModuleFileName);
}

// An option name must be a plain element name, so the host cannot reach
// beyond the record's options with it.
bool IsPlainElementName(const std::string& name) {
  if (name.empty()) return false;
  auto first = static_cast<unsigned char>(name.front());
  if (std::isdigit(first) || first == '-' || first == '.') return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || u == '_' || u == '-' || u == '.')) return false;
  }
  return true;
}

// The text of //CorvaneSync/Options/<name>, the first in document order.
std::optional<std::string> OptionText(const pugi::xml_document& record, const std::string& name) {
  pugi::xml_node option;
  record.find_node([&](pugi::xml_node node) {
    if (node.type() != pugi::node_element || std::string_view(node.name()) != "CorvaneSync") return false;
    for (pugi::xml_node options : node.children("Options"))
      if ((option = options.child(name.c_str()))) return true;
    return false;
  });
  if (!option) return std::nullopt;
  return std::string(option.text().get());
}

// The element the host's current context item stands for, or null.
ObjectPtr ContextElement(const ObjectPtr& repository) {
  // The host may pass Nothing: that is error 91 for the event's trap, as
  // any use of Nothing is.
  if (!repository) throw Error::Standard(automation::errors::kObjectNotSet);
  int32_t kind = repository->Call("GetContextItemType").ToLong();
  if (kind != kContextElement && kind != kContextMethod) return nullptr;
  ObjectPtr item = automation::ObjectOf(repository->Call("GetContextObject"));
  if (kind == kContextElement || !item) return item;
  return automation::ObjectOf(repository->Call("GetElementByID", {item->Get("ParentID")}));
}

}  // namespace

int32_t Vantor_Connect(TessaryVS& vs, const ObjectPtr&, int32_t packageId, const std::string& packageGuid) {
  int32_t result = 0;
  try {
    EnsureUtility(vs);
    vs.CurrentPackageGuid = packageGuid;
    // The dialog writes the record as the user connects; when the second
    // write cannot confirm the link, the host hears "not linked", so the
    // record must say the same: the one from before the event comes back.
    const std::string path = IsPackageGuid(packageGuid) ? RecordPathFor(vs, packageGuid) : std::string();
    auto isFile = [&] { return !path.empty() && vs.os.files.Exists(path) && !vs.os.files.IsDirectory(path); };
    std::optional<std::string> before;
    if (isFile()) before = vs.os.files.ReadFile(path);
    frmConnections dialog(vs);
    std::string projectGuid = dialog.ShowConnections(packageId);
    if (!projectGuid.empty()) result = CreateSyncFile(vs, packageGuid, projectGuid) ? -1 : 0;
    if (!projectGuid.empty() && result == 0 && !path.empty()) {
      if (before) vs.os.files.WriteFileAtomic(path, *before);
      else if (isFile()) vs.os.files.RemoveFile(path);
    }
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_Connect", 0);
  }
  return result;
}

bool Vantor_Disconnect(TessaryVS& vs, const ObjectPtr&, const std::string& packageGuid) {
  bool result = false;
  try {
    EnsureUtility(vs);
    vs.CurrentPackageGuid = packageGuid;
    int answer = ShowMessage(vs.shell, GetResString(StringIDs::ConfirmDisconnect), ui::mb::kYesNo | ui::mb::kExclamation);
    if (answer == ui::mb::kIdYes) {
      vs.os.files.RemoveFile(GetSyncFilePath(vs));
      result = true;
    }
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_Disconnect", 0);
  }
  return result;
}

Variant Vantor_GetConnectedPackages(TessaryVS& vs, const ObjectPtr&) {
  Variant result;
  try {
    EnsureUtility(vs);
    result = GetConnectedPackages(vs);
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_GetConnectedPackages", 0);
  }
  return result;
}

Variant Vantor_GetProperty(TessaryVS& vs, const ObjectPtr&, const std::string& packageGuid,
                           const std::string& propertyName) {
  Variant result;
  try {
    EnsureUtility(vs);
    if (automation::EqualsNoCase(propertyName, "IconID")) return Variant(ModuleFilePath(vs.os) + kIconGroup);
    result = Variant(int32_t{0});
    vs.CurrentPackageGuid = packageGuid;
    // An unlinked package is an answer, not an error; no other package's
    // record stays current beside its identifier.
    if (!IsPackageGuid(packageGuid) || !vs.os.files.Exists(GetSyncFilePath(vs))) {
      vs.CurrentSyncDoc = std::make_shared<pugi::xml_document>();
      vs.CurrentProjectGuid.clear();
      return result;
    }
    if (!SetLastSyncDoc(vs)) return result;
    if (!IsPlainElementName(propertyName)) return result;
    if (std::optional<std::string> text = OptionText(*vs.CurrentSyncDoc, propertyName)) result = Variant(*text);
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_GetProperty", 0);
  }
  return result;
}

void Vantor_RunExe(TessaryVS& vs, const ObjectPtr&, const std::string& packageGuid) {
  try {
    EnsureUtility(vs);
    if (packageGuid.empty()) return;
    if (!ResolvePackageProject(vs, packageGuid, true) || !vs.CurrentProject) return;
    Args args{Variant(kStandardCommandSet), Variant(kStartCommand), Variant::Short(0), Variant::Short(0)};
    vs.CurrentProject->DTE->GetObjectRef("Commands")->CallRef("Raise", args);
  } catch (const Error& e) {
    ReportError(vs, e, "RunExe", 0);
  }
}

void Vantor_BuildProject(TessaryVS& vs, const ObjectPtr&, const std::string& packageGuid) {
  try {
    EnsureUtility(vs);
    if (packageGuid.empty()) return;
    vs.CurrentPackageGuid = packageGuid;
    if (SetLastSyncDoc(vs)) ShowInVisualStudio(vs, kActionBuild, Variant(), std::string());
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_BuildProject", 0);
  }
}

bool Vantor_View(TessaryVS& vs, const ObjectPtr& repository, const std::string& packageGuid,
                 const std::string& codeId) {
  bool result = false;
  try {
    EnsureUtility(vs);
    if (packageGuid.empty()) return false;
    vs.CurrentPackageGuid = packageGuid;
    std::string filePath;
    if (ObjectPtr element = ContextElement(repository)) filePath = element->Get("CodeFilePath").ToString();
    if (SetLastSyncDoc(vs)) {
      ShowInVisualStudio(vs, kActionView, Variant(codeId), filePath);
      result = true;
    }
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_View", 0);
  }
  return result;
}

}  // namespace halyard::events
