// CVSModel: the code model reader, bound to one Visual Studio project.
//
// It writes the project's types into a Model document and answers questions
// about the project: file paths, the project folder, file names for new
// classes, and which code element a host code id stands for.
//
//   auto model = std::make_shared<CVSModel>(vs);
//   model->SetProject(project);          // waits for the code model to settle
//   model->LoadCurrent();                // walks the code model
//   pugi::xml_node root = model->RootNode();   // <CodeModel Name="...">
//   ObjectPtr fn = model->CodeIDToElement("@Shapes@Circle%Area()", "");
//
// Automation errors of Visual Studio pass to the caller unless an operation
// says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include <pugixml.hpp>

#include "automation/Collection.h"
#include "automation/Object.h"

namespace ui {
class ProgressBar;
}

namespace halyard {

struct TessaryVS;

namespace internal {
struct LoadCache;
}

class CVSModel {
 public:
  explicit CVSModel(TessaryVS& vs);
  ~CVSModel();
  CVSModel(const CVSModel&) = delete;
  CVSModel& operator=(const CVSModel&) = delete;

  // Language tag of the bound project: "C++", "VBNet", "C#", "Java" or "".
  std::string Language;
  // The bound project and the root object (_DTE) of its instance.
  automation::ObjectPtr Project;
  automation::ObjectPtr DTE;
  // A progress bar the walk advances, or null.
  ui::ProgressBar* ProgressBar = nullptr;

  // How long SetProject waits at most for the code model to settle.
  static constexpr int32_t kSettlePollMs = 100;
  static constexpr int32_t kSettleLimitMs = 30000;

  // SetProject binds the reader to `project` and waits (polling every
  // 100 ms on the platform clock, at most kSettleLimitMs) until two reads
  // of the top-level element count agree.
  void SetProject(const automation::ObjectPtr& project);
  // LoadCurrent writes a new Model document of the project's types; the
  // previous document is released. A failing call ends the load and is
  // raised; the document keeps what was written. A code model that was
  // still changing when SetProject gave up is not read: the load fails
  // with a message that names the project.
  void LoadCurrent();
  // RootNode is the "CodeModel" element of the last document, or a null
  // node before the first load.
  pugi::xml_node RootNode() const;
  // The last document itself (null before the first load).
  std::shared_ptr<pugi::xml_document> Document() const { return doc_; }

  // Type writers. XMLFromClass returns the new element, or a null node when
  // the class is not declared in this project.
  pugi::xml_node XMLFromClass(const automation::ObjectPtr& cls, pugi::xml_node parent);
  void InterfaceToXML(const automation::ObjectPtr& iface, pugi::xml_node parent);
  void StructToXML(const automation::ObjectPtr& structure, pugi::xml_node parent);
  void EnumToXML(const automation::ObjectPtr& enumeration, pugi::xml_node parent);
  void EnumConstantToXML(const automation::ObjectPtr& constant, pugi::xml_node enumElement);
  void IdlLibraryToXML(const automation::ObjectPtr& library, pugi::xml_node parent);
  // SetLockState marks `element` "IsLocked" = "True" when its "GenFile" is
  // under source control and checked out.
  void SetLockState(pugi::xml_node element);
  // WriteNotes adds "Notes" for a documentation comment (unchanged in a
  // "C++" project, else only its <doc> wrapped inner text).
  void WriteNotes(pugi::xml_node element, const std::string& comment);
  // StripDocWrapper: the text inside "<doc>\r\n" ... "\r\n</doc>", or "".
  static std::string StripDocWrapper(const std::string& comment);
  // AccessToString: the access word of a vsCMAccess value.
  static std::string AccessToString(int32_t access);

  // ProjectItemFullPath is the "FullPath" property of a project item.
  std::string ProjectItemFullPath(const automation::ObjectPtr& item);
  // GetProjectItem finds the item `name` in `items` or, depth first, in
  // the nested items; null when none holds it.
  automation::ObjectPtr GetProjectItem(const automation::ObjectPtr& items, const std::string& name);
  // GetProjectFolder is the project's folder ("ProjectDirectory" in C++,
  // "FullPath" otherwise), or "" for an unknown language.
  std::string GetProjectFolder();
  // The file services read the add-in's current reader (vs.CurrentProject),
  // or this one when the add-in holds none.
  // GetShortFilePath is `path` relative to the project folder, when below it.
  std::string GetShortFilePath(const std::string& path);
  // The same against a folder the caller read once (GetShortFolder) for a
  // run of paths: the project's folder does not change while a list fills.
  std::string GetShortFolder();
  static std::string ShortFilePath(const std::string& path, const std::string& folder);
  // GetFileExt is ".h", ".cs", ".vb", ".jsl" or "" by language.
  std::string GetFileExt();
  // GetNewFilePath proposes a file path for a new class that neither exists
  // nor has been handed out by this reader before. An id with a control
  // character, or whose class name cannot be a file name (a separator, "..",
  // a device name, empty), raises automation error 5 naming it: such a name
  // never becomes a path.
  std::string GetNewFilePath(const std::string& codeId);

  // CodeTypeFromFullName asks the code model for type `fullName`; for a
  // partial type and a non-empty `fileName`, the part declared in that file.
  automation::ObjectPtr CodeTypeFromFullName(const std::string& fullName, const std::string& fileName = {});
  // CodeIDToElement resolves a host code id ("@" "#" scopes, "$" variable,
  // "%" function or property); null on any failure (an id with a control
  // character among them), except that a Visual Studio that went away
  // (462, 0x80010108) raises.
  automation::ObjectPtr CodeIDToElement(const std::string& codeId, const std::string& fileName = {});
  // CodeElementToCodeID is the dotted id of a code element ("" for kinds
  // that have none).
  std::string CodeElementToCodeID(const automation::ObjectPtr& element);

 private:
  CVSModel& CurrentReader();
  void CreateDocument();
  // The walk: the project's code model, a namespace, and the list of
  // either; the Write* writers skip the checks the walk has already made.
  void WalkProject(const automation::ObjectPtr& codeModel, pugi::xml_node parent);
  void WalkNamespace(const automation::ObjectPtr& ns, pugi::xml_node parent);
  void WalkCollection(const automation::ObjectPtr& collection, pugi::xml_node target);
  void WalkList(int32_t count, const std::function<automation::ObjectPtr(int32_t)>& item, pugi::xml_node target);
  void WalkElement(const automation::ObjectPtr& element, pugi::xml_node target);
  void PrepareProgress(int32_t count);
  void StepProgress();
  pugi::xml_node WriteClass(const automation::ObjectPtr& cls, int32_t kind, pugi::xml_node parent);
  void WriteInterface(const automation::ObjectPtr& iface, pugi::xml_node parent);
  void WriteStruct(const automation::ObjectPtr& structure, pugi::xml_node parent);
  std::string Bases(const automation::ObjectPtr& type);
  void AppendBaseName(const automation::ObjectPtr& base, std::string& joined);
  void SetLockStateOf(pugi::xml_node element, std::string_view file);
  std::string FunctionIDPart(const automation::ObjectPtr& function, bool nameOnly);
  std::string PropertyIDPart(const automation::ObjectPtr& property, const std::string& wanted);
  std::string CodeIDOf(const automation::ObjectPtr& element, int32_t kind);
  automation::ObjectPtr SourceControl();
  bool IsCheckedOut(std::string_view file);
  // ItemPath is the item's path, valid until the next ItemPath.
  std::string_view ItemPath(const automation::ObjectPtr& item);
  static void AddToRuns(std::map<int64_t, int64_t>& runs, int64_t suffix);
  automation::ObjectPtr OpenFileInInstance(const std::string& fileName);

  TessaryVS& vs_;
  std::shared_ptr<pugi::xml_document> doc_;
  pugi::xml_node root_;
  bool settled_ = true;
  // The paths handed out, case-folded so that two spellings of one path
  // are one entry; hashed, since one class name may be asked for
  // thousands of times.
  std::unordered_set<std::string> handedOut_;
  // The suffixes handed out per folder, class name and extension (lower
  // case), as runs first -> last.
  std::map<std::string, std::map<int64_t, int64_t>> handedRuns_;
  // The instance's SourceControl, read once per load and instance.
  automation::ObjectPtr sourceControl_;
  automation::ObjectPtr sourceControlOf_;
  // During a load: the path of each project item, the lock answer of each
  // file and the Name of each base type already read (see LoadCache).
  std::unique_ptr<internal::LoadCache> load_;
  // An item's path read outside a load, for the view ItemPath hands out.
  std::string itemPath_;
};

}  // namespace halyard
