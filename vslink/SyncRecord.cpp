#include "vslink/SyncRecord.h"

#include <cctype>
#include <sstream>

#include "addin/HelperFuncs.h"
#include "automation/NameArray.h"
#include "codemodel/CVSModel.h"
#include "vslink/Discovery.h"
#include "vslink/HostMembers.h"

namespace halyard {

namespace {

using automation::Error;

constexpr const char* kRoot = "CorvaneSync";

Error InvalidPackageIdentifier(const std::string& guid) {
  return Error(kInvalidPackageIdentifier, FormatResString(StringIDs::InvalidPackageIdentifier, {guid}));
}

// The typed value of an element that must be there, as the record's
// readers rely on it; a missing element is "object not set", as a selection
// that found nothing would be.
std::string RequiredText(const pugi::xml_document& doc, const char* name) {
  pugi::xml_node node = doc.child(kRoot).child(name);
  if (!node) throw Error::Standard(automation::errors::kObjectNotSet);
  return node.text().get();
}

std::string OptionalText(const pugi::xml_document* doc, const char* xpath) {
  if (!doc) return {};
  pugi::xpath_node found = doc->select_node(xpath);
  return found ? found.node().text().get() : std::string();
}

// Loads record bytes; raises with the parser's description when they are
// not XML.
std::shared_ptr<pugi::xml_document> ParseRecord(const std::string& bytes, const std::string& path) {
  auto doc = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result result = doc->load_buffer(bytes.data(), bytes.size());
  if (!result)
    throw Error(automation::errors::kPathFileAccess,
                std::string(result.description()) + " at offset " + std::to_string(result.offset) + ": " + path);
  return doc;
}

}  // namespace

bool IsPackageGuid(const std::string& guid) {
  if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i) {
    bool hyphen = (i == 9 || i == 14 || i == 19 || i == 24);
    if (hyphen ? guid[i] != '-' : !std::isxdigit(static_cast<unsigned char>(guid[i]))) return false;
  }
  return true;
}

std::string RecordPathFor(TessaryVS& vs, const std::string& packageGuid) {
  if (!IsPackageGuid(packageGuid)) throw InvalidPackageIdentifier(packageGuid);
  // An unavailable data folder leaves the bare name, which resolves against
  // the current folder.
  return GetDataFolder(vs.os, vs.shell) + packageGuid + ".xml";
}

std::string GetSyncFilePath(TessaryVS& vs) { return RecordPathFor(vs, vs.CurrentPackageGuid); }

std::shared_ptr<pugi::xml_document> LoadRecord(TessaryVS& vs, const std::string& path) {
  try {
    return ParseRecord(vs.os.files.ReadFile(path), path);
  } catch (const Error&) {
    return nullptr;
  }
}

void SaveRecord(TessaryVS& vs, const pugi::xml_document& record, const std::string& path) {
  std::ostringstream out;
  record.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  vs.os.files.WriteFileAtomic(path, out.str());
}

std::shared_ptr<pugi::xml_document> CreateSyncFile(TessaryVS& vs, const std::string& packageGuid,
                                                   const std::string& projectGuid) {
  try {
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node root = doc->append_child(kRoot);
    root.append_child("CodeModel");

    std::shared_ptr<CVSModel> reader = OpenVSProject(vs, projectGuid, "", false);
    if (!reader || !reader->Project) return nullptr;

    std::string solutionPath = reader->Project->GetObjectRef("DTE")->GetObjectRef("Solution")->Get("FullName").ToString();
    root.append_child("SolutionPath").text().set(solutionPath.c_str());
    root.append_child("ProjectName").text().set(reader->Project->Get("Name").ToString().c_str());
    root.append_child("VSProjectGuid").text().set(projectGuid.c_str());
    root.append_child("Options").append_child("Language").text().set(reader->Language.c_str());

    // The record's place (and the data folder) only once there is a record.
    SaveRecord(vs, *doc, RecordPathFor(vs, packageGuid));
    return doc;
  } catch (const Error& e) {
    ReportError(vs, e, "CreateSyncFile", 0);
    return nullptr;
  }
}

bool SetLastSyncDoc(TessaryVS& vs) {
  vs.CurrentSyncDoc = std::make_shared<pugi::xml_document>();
  try {
    std::string path = GetSyncFilePath(vs);
    vs.CurrentSyncDoc = ParseRecord(vs.os.files.ReadFile(path), path);
    vs.CurrentProjectGuid = RequiredText(*vs.CurrentSyncDoc, "VSProjectGuid");
    return true;
  } catch (const Error& e) {
    ReportError(vs, e, "SetLastSyncDoc", 0);
    return false;
  }
}

std::string GetSolutionPath(const pugi::xml_document* record) {
  return OptionalText(record, "//CorvaneSync/SolutionPath");
}

void SetSolutionPath(TessaryVS& vs, const std::string& packageGuid, const std::string& solutionPath) {
  if (!vs.CurrentSyncDoc) return;
  pugi::xpath_node found = vs.CurrentSyncDoc->select_node("//CorvaneSync/SolutionPath");
  if (!found) return;
  // Errors are swallowed: an identifier that names no record, or a data
  // folder that cannot be found, leaves every file as it is.
  std::string path;
  try {
    path = RecordPathFor(vs, packageGuid);
  } catch (const Error&) {
    return;
  }
  // The element's text may come in pieces (around a comment the parser
  // dropped, or a CDATA section); all of it is the old path.
  pugi::xml_node element = found.node();
  while (element.first_child()) element.remove_child(element.first_child());
  element.text().set(solutionPath.c_str());
  try {
    SaveRecord(vs, *vs.CurrentSyncDoc, path);
  } catch (const Error&) {
    // The record keeps its old solution; the link still works through the
    // alternative found this time.
  }
}

std::string RecordProjectGuid(const pugi::xml_document* record) {
  return OptionalText(record, "CorvaneSync/VSProjectGuid");
}

std::string GetProjectName(const pugi::xml_document* record) {
  if (!record) return "Unknown";
  return OptionalText(record, "//CorvaneSync/ProjectName");
}

std::string GetPackageProjectGuid(TessaryVS& vs, const automation::ObjectPtr& package) {
  std::string guid = package->Get(host::kPackageGuid).ToString();
  if (!IsPackageGuid(guid)) return {};  // names no record
  std::string path = RecordPathFor(vs, guid);
  auto doc = LoadRecord(vs, path);
  if (!doc) return {};
  return RequiredText(*doc, "VSProjectGuid");
}

automation::Variant GetConnectedPackages(TessaryVS& vs) {
  try {
    std::string folder = GetDataFolder(vs.os, vs.shell);
    std::vector<std::string> guids;
    for (const std::string& name : vs.os.files.ListFiles(folder)) {
      size_t at = name.find(".xml");
      if (at != std::string::npos) guids.push_back(name.substr(0, at));
    }
    // A string array from 1, unlike the merge's name arrays of variants.
    if (guids.empty()) return {};
    return automation::StringArray(guids, 1);
  } catch (const Error& e) {
    ReportError(vs, e, "GetConnectedPackages", 0);
    return {};
  }
}

}  // namespace halyard
