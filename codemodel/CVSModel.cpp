#include "codemodel/CVSModel.h"

#include <vector>

#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "addin/TessaryVS.h"
#include "automation/Text.h"
#include "codemodel/HelperFuncs.h"
#include "codemodel/internal/LoadCache.h"
#include "platform/FileNames.h"
#include "ui/Controls.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"

namespace halyard {

using automation::Args;
using automation::ObjectPtr;
using automation::Variant;

namespace {

// An id as a message can show it: control characters as "?".
std::string PrintableId(std::string id) {
  for (char& c : id)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return id;
}

// vsCMElement values the reader dispatches on.
enum Kind : int32_t {
  kClass = 1,
  kFunction = 2,
  kVariable = 3,
  kProperty = 4,
  kNamespace = 5,
  kInterface = 8,
  kDelegate = 9,
  kEnum = 10,
  kStruct = 11,
  kIdlLibrary = 34,
  kModule = 39,
};
constexpr int32_t kInfoLocationProject = 1;
constexpr const char* kPrimaryViewKind = "{00000000-0000-0000-0000-000000000000}";

// The object itself; a reader not bound to a project (or an object that
// is not there) raises Error 91 for the callers' traps.
const ObjectPtr& Bound(const ObjectPtr& o) {
  if (!o) throw automation::Error::Standard(automation::errors::kObjectNotSet);
  return o;
}

int32_t Long(const ObjectPtr& o, std::string_view name) { return Bound(o)->Get(name).ToLong(); }
std::string Text(const ObjectPtr& o, std::string_view name) { return Bound(o)->Get(name).ToString(); }

// A project or project-item property: Properties.Item(name).Value.
Variant PropertyValue(const ObjectPtr& owner, const char* name) {
  return Bound(owner)->GetObjectRef("Properties")->GetObjectRef("Item", {Variant(name)})->Get("Value");
}

std::string NameAfterLastDot(const std::string& text) {
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

bool IsCodeTypeKind(int32_t kind) {
  return kind == kClass || kind == kInterface || kind == kDelegate || kind == kEnum || kind == kStruct;
}

// The automation interface name of a code element, for messages that name
// what they met.
std::string CodeElementTypeName(int32_t kind) {
  switch (kind) {
    case kClass: return "CodeClass";
    case kFunction: return "CodeFunction";
    case kVariable: return "CodeVariable";
    case kProperty: return "CodeProperty";
    case kNamespace: return "CodeNamespace";
    case 6: return "CodeParameter";
    case 7: return "CodeAttribute";
    case kInterface: return "CodeInterface";
    case kDelegate: return "CodeDelegate";
    case kEnum: return "CodeEnum";
    case kStruct: return "CodeStruct";
    case 35: return "CodeEvent";
    default: return "CodeElement";
  }
}

}  // namespace

CVSModel::CVSModel(TessaryVS& vs) : vs_(vs) {}

CVSModel::~CVSModel() = default;

CVSModel& CVSModel::CurrentReader() { return vs_.CurrentProject ? *vs_.CurrentProject : *this; }

// ---- Binding and walk ----

void CVSModel::SetProject(const ObjectPtr& project) {
  Project = project;
  DTE = Bound(Project)->GetObjectRef("DTE");
  sourceControl_.reset();
  const ObjectPtr codeModel = Bound(Project)->GetObjectRef("CodeModel");
  Language = LanguageFromGuid(Text(codeModel, "Language"));

  // The code model fills in the background after a project opens; wait
  // until two reads agree, but never hold the host longer than the limit.
  platform::Clock& clock = vs_.os.clock;
  const int64_t start = clock.NowMs();
  settled_ = false;
  while (true) {
    const int32_t before = Long(codeModel->GetObjectRef("CodeElements"), "Count");
    clock.Sleep(kSettlePollMs);
    const int32_t after = Long(codeModel->GetObjectRef("CodeElements"), "Count");
    settled_ = before == after;
    if (settled_ || clock.NowMs() - start >= kSettleLimitMs) break;
  }
}

pugi::xml_node CVSModel::RootNode() const { return root_; }

void CVSModel::CreateDocument() {
  doc_ = std::make_shared<pugi::xml_document>();
  root_ = doc_->append_child("CodeModel");
  SetAttribute(root_, "Name", Text(Project, "Name"));
  Language = LanguageFromGuid(Text(Bound(Project)->GetObjectRef("CodeModel"), "Language"));
}

void CVSModel::LoadCurrent() {
  // Half a code model would offer every type not yet read as new.
  if (!settled_)
    throw automation::Error(automation::errors::kUnexpected,
                            FormatResString(StringIDs::CodeModelNotSettled,
                                            {Variant(Text(Project, "Name")), Variant(kSettleLimitMs / 1000)}));
  sourceControl_.reset();
  // Source control answers, item paths and base names hold for the length
  // of one load; types sharing a file or a base ask once.
  struct LoadScope {
    explicit LoadScope(CVSModel& m) : model(m) { model.load_ = std::make_unique<internal::LoadCache>(); }
    ~LoadScope() { model.load_.reset(); }
    CVSModel& model;
  } scope(*this);
  CreateDocument();
  WalkProject(Bound(Project)->GetObjectRef("CodeModel"), root_);
}

void CVSModel::WalkProject(const ObjectPtr& codeModel, pugi::xml_node parent) {
  // CreateDocument has just named the root after the project.
  if (parent != root_) SetAttribute(parent, "Name", Text(Project, "Name"));
  if (Language == kLanguageCpp) {
    std::vector<Variant> list;
    for (const char* name : {"Classes", "Interfaces", "Enums", "Structs", "namespaces"}) {
      automation::ForEachItem(codeModel->GetObjectRef(name), [&](const Variant& v) { list.push_back(v); });
    }
    WalkList(static_cast<int32_t>(list.size()), [&](int32_t i) { return automation::ObjectOf(list[i - 1]); },
             parent);
  } else {
    WalkCollection(codeModel->GetObjectRef("CodeElements"), parent);
  }
}

void CVSModel::WalkNamespace(const ObjectPtr& ns, pugi::xml_node parent) {
  const std::string name = Text(ns, "Name");
  if ((name == "System" || name == "Microsoft") && (Language == kLanguageJava || Language == kLanguageCSharp))
    return;
  const ObjectPtr members = ns->GetObjectRef("Members");
  // Matched on the attribute itself: a name is data, not part of a query.
  pugi::xml_node target;
  for (pugi::xml_node child : parent.children("Namespace")) {
    if (name == child.attribute("Name").value()) {
      target = child;
      break;
    }
  }
  if (!target) target = AddNamedElement(parent, "Namespace", name);
  WalkCollection(members, target);
}

void CVSModel::WalkCollection(const ObjectPtr& collection, pugi::xml_node target) {
  // Through the enumerator: the elements come in batches rather than one
  // call each. Without a progress bar to prepare, each batch is walked as
  // it comes, while its elements are at hand.
  if (!ProgressBar) {
    automation::ForEachItem(Bound(collection),
                            [&](const Variant& v) { WalkElement(automation::ObjectOf(v), target); });
    return;
  }
  // The bar needs the count first.
  const std::vector<Variant> list = automation::ItemsOf(Bound(collection));
  WalkList(static_cast<int32_t>(list.size()), [&](int32_t i) { return automation::ObjectOf(list[i - 1]); }, target);
}

void CVSModel::WalkList(int32_t count, const std::function<ObjectPtr(int32_t)>& item, pugi::xml_node target) {
  PrepareProgress(count);
  for (int32_t i = 1; i <= count; ++i) {
    StepProgress();
    WalkElement(item(i), target);
  }
}

void CVSModel::WalkElement(const ObjectPtr& element, pugi::xml_node target) {
  const int32_t kind = Long(element, "Kind");
  // Namespaces and IDL libraries are walked wherever they are declared,
  // and other kinds are skipped: only a type's location decides.
  const bool typeKind = kind == kClass || kind == kModule || kind == kInterface || kind == kEnum || kind == kStruct;
  if (!typeKind || Long(element, "InfoLocation") != kInfoLocationProject) {
    if (kind == kNamespace)
      WalkNamespace(element, target);
    else if (kind == kIdlLibrary)
      IdlLibraryToXML(element, target);
    return;
  }
  switch (kind) {
    case kClass:
    case kModule: WriteClass(element, kind, target); break;
    case kInterface: WriteInterface(element, target); break;
    case kEnum: EnumToXML(element, target); break;
    case kStruct: WriteStruct(element, target); break;
    default: break;
  }
}

void CVSModel::PrepareProgress(int32_t count) {
  if (!ProgressBar) return;
  if (count > 500) {
    ProgressBar->SetMax(Variant(count / 20.0).ToLong());  // half to even
  } else if (count >= 1) {
    ProgressBar->SetMax(count);
  } else {
    ProgressBar->SetMax(ProgressBar->Min() + 1);
    ProgressBar->SetValue(ProgressBar->Min());
  }
  ProgressBar->SetMin(0);
}

void CVSModel::StepProgress() {
  if (!ProgressBar) return;
  if (static_cast<float>(ProgressBar->Value()) == static_cast<float>(ProgressBar->Max()))
    ProgressBar->SetValue(ProgressBar->Min());
  else
    ProgressBar->SetValue(ProgressBar->Value() + 1);
}

// ---- Type writers ----

pugi::xml_node CVSModel::XMLFromClass(const ObjectPtr& cls, pugi::xml_node parent) {
  if (Long(cls, "InfoLocation") != kInfoLocationProject) return {};
  return WriteClass(cls, Long(cls, "Kind"), parent);
}

pugi::xml_node CVSModel::WriteClass(const ObjectPtr& cls, int32_t kind, pugi::xml_node parent) {
  const char* tag = kind == kModule ? "Module" : kind == kEnum ? "Enum" : kind == kStruct ? "Struct" : "Class";
  pugi::xml_node element = AddNamedElement(parent, tag, Text(cls, "Name"));
  AddChildElement(element, "GenLanguage", Language);
  std::string_view path;
  try {
    path = ItemPath(cls->GetObjectRef("ProjectItem"));
  } catch (const automation::Error& e) {
    // A Visual Studio that went away leaves the document incomplete: that
    // is the load's failure, not a class without a file.
    if (IsDisconnect(e)) throw;
    // Classes without a readable file (generated, linked) are still listed.
    return element;
  }
  AddChildElement(element, "GenFile", path);
  SetLockStateOf(element, path);
  return element;
}

void CVSModel::InterfaceToXML(const ObjectPtr& iface, pugi::xml_node parent) {
  if (Long(iface, "InfoLocation") != kInfoLocationProject) return;
  WriteInterface(iface, parent);
}

void CVSModel::WriteInterface(const ObjectPtr& iface, pugi::xml_node parent) {
  pugi::xml_node element = AddNamedElement(parent, "Class", Text(iface, "Name"));
  WriteNotes(element, Text(iface, "DocComment"));
  AddChildElement(element, "Bases", Bases(iface));
  const std::string_view path = ItemPath(iface->GetObjectRef("ProjectItem"));
  AddChildElement(element, "GenFile", path);
  SetLockStateOf(element, path);
}

void CVSModel::StructToXML(const ObjectPtr& structure, pugi::xml_node parent) {
  if (Long(structure, "InfoLocation") != kInfoLocationProject) return;
  WriteStruct(structure, parent);
}

void CVSModel::WriteStruct(const ObjectPtr& structure, pugi::xml_node parent) {
  pugi::xml_node element = AddNamedElement(parent, "Struct", Text(structure, "Name"));
  const std::string_view path = ItemPath(structure->GetObjectRef("ProjectItem"));
  AddChildElement(element, "GenFile", path);
  SetLockStateOf(element, path);
  WriteNotes(element, Text(structure, "DocComment"));
  AddChildElement(element, "Bases", Bases(structure));
}

std::string CVSModel::Bases(const ObjectPtr& type) {
  // One reference captured: the visitor then fits in the std::function
  // itself, without an allocation per type.
  struct Join {
    CVSModel& model;
    std::string text;
    bool first = true;
  } join{*this, {}};
  automation::ForEachItem(type->GetObjectRef("Bases"), [&join](const Variant& base) {
    if (!join.first) join.text += ',';
    join.first = false;
    join.model.AppendBaseName(automation::ObjectOf(base), join.text);
  });
  return std::move(join.text);
}

void CVSModel::AppendBaseName(const ObjectPtr& base, std::string& joined) {
  if (!load_) {
    joined += Text(base, "Name");
    return;
  }
  internal::ObjectTexts& names = load_->baseNames;
  uint32_t at = names.Find(base.get());
  if (at == internal::kNone) at = names.Add(base, Text(base, "Name"));
  joined += names.Text(at);
}

void CVSModel::EnumToXML(const ObjectPtr& enumeration, pugi::xml_node parent) {
  pugi::xml_node element = AddNamedElement(parent, "Enum", Text(enumeration, "Name"));
  const std::string_view path = ItemPath(enumeration->GetObjectRef("ProjectItem"));
  AddChildElement(element, "GenFile", path);
  SetLockStateOf(element, path);
  AddChildElement(element, "Access", AccessToString(Long(enumeration, "Access")));
  automation::ForEachItem(enumeration->GetObjectRef("Members"), [&](const Variant& v) {
    const ObjectPtr member = automation::ObjectOf(v);
    const int32_t kind = Long(member, "Kind");
    if (kind == kVariable) {
      EnumConstantToXML(member, element);
    } else {
      ShowMessage(vs_.shell, GetResString(StringIDs::UnknownType) + CodeElementTypeName(kind), ui::mb::kCritical);
    }
  });
}

void CVSModel::EnumConstantToXML(const ObjectPtr& constant, pugi::xml_node enumElement) {
  pugi::xml_node element = AddNamedElement(enumElement, "Attribute", Text(constant, "Name"));
  WriteNotes(element, Text(constant, "DocComment"));
}

void CVSModel::IdlLibraryToXML(const ObjectPtr& library, pugi::xml_node parent) {
  pugi::xml_node element = AddNamedElement(parent, "Namespace", Text(library, "Name"));
  automation::ForEachItem(library->GetObjectRef("Members"), [&](const Variant& v) {
    const ObjectPtr member = automation::ObjectOf(v);
    if (Long(member, "Kind") != kInterface) return;
    if (automation::StartsWith(Text(member, "Name"), "IDual")) return;
    InterfaceToXML(member, element);
  });
}

ObjectPtr CVSModel::SourceControl() {
  // The instance's source-control object does not change during a load.
  if (!sourceControl_ || sourceControlOf_ != DTE) {
    sourceControl_ = Bound(DTE)->GetObjectRef("SourceControl");
    sourceControlOf_ = DTE;
  }
  return sourceControl_;
}

bool CVSModel::IsCheckedOut(std::string_view file) {
  const ObjectPtr sourceControl = SourceControl();
  return sourceControl->Call("IsItemUnderSCC", {Variant(file)}).ToBool() &&
         sourceControl->Call("IsItemCheckedOut", {Variant(file)}).ToBool();
}

void CVSModel::SetLockState(pugi::xml_node element) { SetLockStateOf(element, GetNodeValue(element, "GenFile")); }

// The writers hand over the "GenFile" text they have just written.
void CVSModel::SetLockStateOf(pugi::xml_node element, std::string_view file) {
  bool locked;
  if (load_) {
    internal::TextFlags& states = load_->lockStates;
    uint32_t& last = load_->lastLock;
    if (last == internal::kNone || states.Text(last) != file) {
      last = states.Find(file);
      if (last == internal::kNone) last = states.Add(file, IsCheckedOut(file));
    }
    locked = states.Flag(last);
  } else {
    locked = IsCheckedOut(file);
  }
  if (locked) SetAttribute(element, "IsLocked", "True");
}

void CVSModel::WriteNotes(pugi::xml_node element, const std::string& comment) {
  if (comment.empty()) return;
  if (Language == kLanguageCpp) {
    AddChildElement(element, "Notes", comment);
    return;
  }
  const std::string inner = StripDocWrapper(comment);
  if (!inner.empty()) AddChildElement(element, "Notes", inner);
}

std::string CVSModel::StripDocWrapper(const std::string& comment) {
  static constexpr std::string_view kOpen = "<doc>\r\n";
  static constexpr std::string_view kClose = "\r\n</doc>";
  // Shorter than both wrappers together: the two overlap and nothing lies
  // between them.
  if (comment.size() < kOpen.size() + kClose.size()) return "";
  if (comment.compare(0, kOpen.size(), kOpen) != 0) return "";
  if (comment.compare(comment.size() - kClose.size(), kClose.size(), kClose) != 0) return "";
  return comment.substr(kOpen.size(), comment.size() - kOpen.size() - kClose.size());
}

std::string CVSModel::AccessToString(int32_t access) {
  switch (access) {
    case 2: return "Private";
    case 4:
    case 64: return "Package";
    case 8: return "Protected";
    default: return "Public";
  }
}

// ---- Project items and file paths ----

std::string CVSModel::ProjectItemFullPath(const ObjectPtr& item) { return PropertyValue(item, "FullPath").ToString(); }

std::string_view CVSModel::ItemPath(const ObjectPtr& item) {
  if (!load_) {
    itemPath_ = ProjectItemFullPath(item);
    return itemPath_;
  }
  // The types of one file share its item: its path is read once per load.
  internal::ObjectTexts& paths = load_->itemPaths;
  uint32_t& last = load_->lastItem;
  if (last == internal::kNone || paths.Object(last) != item.get()) {
    last = paths.Find(item.get());
    if (last == internal::kNone) last = paths.Add(item, ProjectItemFullPath(item));
  }
  return paths.Text(last);
}

ObjectPtr CVSModel::GetProjectItem(const ObjectPtr& items, const std::string& name) {
  const Variant found = items->Get("Item", {Variant(name)});
  if (found.IsObject() && found.RawObject()) return found.RawObject();
  const int32_t count = Long(items, "Count");
  for (int32_t i = 1; i <= count; ++i) {
    const ObjectPtr nested = items->GetObjectRef("Item", {Variant(i)})->GetObjectRef("ProjectItems");
    if (Long(nested, "Count") < 1) continue;
    if (ObjectPtr deeper = GetProjectItem(nested, name)) return deeper;
  }
  return nullptr;
}

std::string CVSModel::GetProjectFolder() {
  if (Language == kLanguageCpp) return PropertyValue(Project, "ProjectDirectory").ToString();
  if (Language == kLanguageVBNet || Language == kLanguageJava || Language == kLanguageCSharp)
    return PropertyValue(Project, "FullPath").ToString();
  return "";
}

std::string CVSModel::GetShortFilePath(const std::string& path) { return ShortFilePath(path, GetShortFolder()); }

std::string CVSModel::GetShortFolder() { return CurrentReader().GetProjectFolder(); }

std::string CVSModel::ShortFilePath(const std::string& path, const std::string& folder) {
  if (path.size() >= folder.size() && automation::StartsWithNoCase(path, folder)) return path.substr(folder.size());
  return path;
}

std::string CVSModel::GetFileExt() {
  const std::string& language = CurrentReader().Language;
  if (language == kLanguageCpp) return ".h";
  if (language == kLanguageCSharp) return ".cs";
  if (language == kLanguageVBNet) return ".vb";
  if (language == kLanguageJava) return ".jsl";
  return "";
}

std::string CVSModel::GetNewFilePath(const std::string& codeId) {
  const size_t cut = codeId.find_last_of("@#$%:");
  const std::string className = cut == std::string::npos ? std::string() : codeId.substr(cut + 1);
  // A NUL would cut every candidate to the project folder, which exists:
  // the search for a free name would never end.
  if (platform::HasControlCharacters(codeId) || !platform::IsPlainFileName(className))
    throw automation::Error(automation::errors::kInvalidProcedureCall,
                            FormatResString(StringIDs::InvalidClassFileName, {Variant(PrintableId(codeId))}));
  CVSModel& reader = CurrentReader();
  // Without a language there is no project folder and no extension: no
  // file path can be proposed.
  if (reader.Language.empty()) return "";
  const std::string folder = reader.GetProjectFolder();
  const std::string ext = reader.GetFileExt();
  // Suffixes of this name handed out before are passed over without a
  // look at the disk; only the others are tested again, since a file may
  // have gone meanwhile.
  std::map<int64_t, int64_t>& runs = handedRuns_[automation::ToLowerAscii(folder + className + '|' + ext)];
  for (int64_t suffix = 0;; ++suffix) {
    if (auto run = runs.upper_bound(suffix); run != runs.begin() && std::prev(run)->second >= suffix) {
      suffix = std::prev(run)->second;
      continue;
    }
    const std::string candidate = folder + className + (suffix == 0 ? "" : std::to_string(suffix)) + ext;
    bool exists = false;
    try {
      exists = vs_.os.files.Exists(candidate);
    } catch (const automation::Error&) {
      // A file test that fails counts as no file.
    }
    if (exists) continue;
    if (!handedOut_.insert(automation::FoldCase(candidate)).second) continue;
    AddToRuns(runs, suffix);
    return candidate;
  }
}

void CVSModel::AddToRuns(std::map<int64_t, int64_t>& runs, int64_t suffix) {
  // Runs are [first, last] ranges; a new suffix joins its neighbours.
  auto next = runs.find(suffix + 1);
  int64_t last = suffix;
  if (next != runs.end()) {
    last = next->second;
    runs.erase(next);
  }
  auto after = runs.upper_bound(suffix);
  if (after != runs.begin() && std::prev(after)->second == suffix - 1) {
    std::prev(after)->second = last;
    return;
  }
  runs.emplace(suffix, last);
}

// ---- Code ids ----

ObjectPtr CVSModel::OpenFileInInstance(const std::string& fileName) {
  // The instance that holds the current package's project, brought to the
  // front, as every other reach into Visual Studio finds it.
  const std::shared_ptr<CVSModel> reader =
      OpenVSProject(vs_, vs_.CurrentProjectGuid, GetSolutionPath(vs_.CurrentSyncDoc), true);
  if (!reader || !reader->DTE) throw automation::Error::Standard(automation::errors::kObjectNotSet);
  return automation::ObjectOf(
      reader->DTE->GetObjectRef("ItemOperations")->Call("OpenFile", {Variant(fileName), Variant(kPrimaryViewKind)}));
}

ObjectPtr CVSModel::CodeTypeFromFullName(const std::string& fullName, const std::string& fileName) {
  const Variant found =
      Bound(Project)->GetObjectRef("CodeModel")->Call("CodeTypeFromFullName", {Variant(fullName)});
  if (!found.IsObject() || !found.RawObject()) return nullptr;
  const ObjectPtr type = found.RawObject();
  if (fileName.empty()) return type;
  const int32_t kind = Long(type, "Kind");
  if (kind == kFunction || kind == kDelegate || kind == kEnum) return type;
  // Partial declarations came with the 2005 code model; 2002 and 2003
  // ("7.00", "7.10") have no Parts.
  if (automation::StartsWith(Text(DTE, "Version"), "7.")) return type;
  if (kind != kClass && kind != kStruct && kind != kInterface) return type;
  const ObjectPtr parts = type->GetObjectRef("Parts");
  const int32_t count = Long(parts, "Count");
  if (count < 2) return type;

  // The parts' files must be loaded for their code model to answer.
  OpenFileInInstance(fileName);
  ObjectPtr part;
  for (int32_t i = 1; i <= count; ++i) {
    part = parts->GetObjectRef("Item", {Variant(i)});
    if (!IsCodeTypeKind(Long(part, "Kind"))) continue;
    const std::string partFile =
        part->GetObjectRef("ProjectItem")->Get("FileNames", {Variant(int16_t{1})}).ToString();
    if (automation::EqualsNoCase(partFile, fileName)) break;
  }
  return part;
}

ObjectPtr CVSModel::CodeIDToElement(const std::string& codeId, const std::string& fileName) {
  if (platform::HasControlCharacters(codeId)) return nullptr;
  try {
    const std::string sep = Language == kLanguageCpp ? "::" : ".";
    std::string id = automation::ReplaceAll(automation::ReplaceAll(codeId, "@", sep), "#", sep);
    id = automation::ReplaceAll(id, "::<anonymous>", "");

    enum class Lookup { Type, Variable, Member } lookup = Lookup::Type;
    std::string member;
    if (size_t at = id.find('$'); at != std::string::npos && at > 0) {
      member = id.substr(at + 1);
      id.resize(at);
      lookup = Lookup::Variable;
    }
    if (size_t at = id.find('%'); at != std::string::npos && at > 0) {
      member = id.substr(at + 1);
      id.resize(at);
      lookup = Lookup::Member;
    }
    if (Language == kLanguageVBNet) {
      try {
        id = PropertyValue(Project, "RootNamespace").ToString() + id;
      } catch (const automation::Error&) {
        // Without a root namespace the id stands as it is.
      }
    }
    if (automation::StartsWith(id, sep)) id.erase(0, sep.size());

    const ObjectPtr codeModel = Bound(Project)->GetObjectRef("CodeModel");
    switch (lookup) {
      case Lookup::Variable:
        return codeModel->GetObjectRef("CodeTypeFromFullName", {Variant(id)})
            ->GetObjectRef("Members")
            ->GetObjectRef("Item", {Variant(member)});
      case Lookup::Member: {
        if (member.empty() || member.back() != ')') member += "()";
        const ObjectPtr type = CodeTypeFromFullName(id, fileName);
        if (!type) return nullptr;
        const ObjectPtr members = type->GetObjectRef("Members");
        const int32_t count = Long(members, "Count");
        for (int32_t i = 1; i <= count; ++i) {
          const ObjectPtr candidate = members->GetObjectRef("Item", {Variant(i)});
          const int32_t kind = Long(candidate, "Kind");
          if (kind == kFunction && FunctionIDPart(candidate, false) == member) return candidate;
          if (kind == kProperty && PropertyIDPart(candidate, member) == member) return candidate;
        }
        return nullptr;
      }
      case Lookup::Type: break;
    }
    const Variant type = codeModel->Call("CodeTypeFromFullName", {Variant(id)});
    return type.IsObject() ? type.RawObject() : nullptr;
  } catch (const automation::Error& e) {
    // A Visual Studio that went away has not "no such element": its
    // callers must not take it for an answer.
    if (IsDisconnect(e)) throw;
    return nullptr;
  }
}

std::string CVSModel::FunctionIDPart(const ObjectPtr& function, bool nameOnly) {
  const std::string name = Text(function, "Name");
  if (nameOnly) return name;
  std::string part = NameAfterLastDot(name) + "(";
  bool first = true;
  automation::ForEachItem(function->GetObjectRef("Parameters"), [&](const Variant& v) {
    const ObjectPtr parameter = automation::ObjectOf(v);
    std::string type = automation::Trim(Text(parameter->GetObjectRef("Type"), "AsString"));
    type = NameAfterLastDot(automation::ReplaceAll(type, " ", ""));
    if (automation::StartsWith(type, "const")) type.erase(0, 5);
    if (Language == kLanguageVBNet) type = automation::ReplaceAll(type, "Int32", "Integer");
    if (!first) part += ", ";
    first = false;
    part += type;
  });
  return part + ")";
}

std::string CVSModel::PropertyIDPart(const ObjectPtr& property, const std::string& wanted) {
  const std::string name = Text(property, "Name");
  for (const char* accessorName : {"Getter", "Setter"}) {
    const Variant accessor = property->Get(accessorName);
    if (!accessor.IsObject() || !accessor.RawObject()) continue;
    // The accessor's parenthesised list, after its own name.
    const std::string id = FunctionIDPart(accessor.RawObject(), false);
    const size_t open = id.find('(');
    if (name + (open == std::string::npos ? std::string() : id.substr(open)) == wanted) return wanted;
  }
  return name + "()";
}

std::string CVSModel::CodeElementToCodeID(const ObjectPtr& element) {
  return CodeIDOf(element, Long(element, "Kind"));
}

std::string CVSModel::CodeIDOf(const ObjectPtr& element, int32_t kind) {
  std::string part;
  switch (kind) {
    case kClass:
    case kVariable:
    case kNamespace:
    case kEnum:
    case kStruct: part = Text(element, "Name"); break;
    case kFunction: part = FunctionIDPart(element, false); break;
    case kProperty: part = PropertyIDPart(element, ""); break;
    default: return "";
  }
  const Variant parent = element->Get("Parent");
  if (!parent.IsObject() || !parent.RawObject()) return part;
  // A code model (of the project or of a file) has no Kind: the top.
  int32_t parentKind = 0;
  try {
    parentKind = Long(parent.RawObject(), "Kind");
  } catch (const automation::Error& e) {
    if (e.Number() == automation::errors::kNoSuchMember) return part;
    throw;
  }
  return CodeIDOf(parent.RawObject(), parentKind) + "." + part;
}

}  // namespace halyard
