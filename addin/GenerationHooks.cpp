// The hooks around the host's code generation and reverse engineering:
// keep Visual Studio's editors and the files on disk consistent.
#include <vector>

#include "addin/Events.h"
#include "addin/HelperFuncs.h"
#include "addin/StringIDs.h"
#include "automation/NameArray.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"

namespace halyard::events {

using automation::Error;

namespace {

constexpr int32_t kReplaceKeepMarkers = 1;  // vsEPReplaceTextKeepMarkers
constexpr int32_t kSaveCancelled = 2;       // vsSaveStatusCancelled
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

ObjectPtr ObjectOrNull(const Variant& v) { return v.IsObject() ? v.RawObject() : nullptr; }

// The documents shown in an instance's windows, one per window (a document
// in two windows comes twice); windows without one, or whose document cannot
// be read, are skipped.
std::vector<ObjectPtr> WindowDocuments(const ObjectPtr& dte) {
  std::vector<ObjectPtr> documents;
  automation::ForEachItem(dte->GetObjectRef("Windows"), [&](const Variant& v) {
    try {
      if (ObjectPtr document = ObjectOrNull(automation::ObjectOf(v)->Get("Document"))) documents.push_back(document);
    } catch (const Error&) {
    }
  });
  return documents;
}

// Whether the user works in the instance and it shows an unsaved document.
// Any failure counts as no.
bool HasUnsavedChanges(const ObjectPtr& dte) {
  try {
    if (!dte->Get("UserControl").ToBool()) return false;
    if (!dte->GetObjectRef("MainWindow")->Get("Visible").ToBool()) return false;
  } catch (const Error&) {
    return false;
  }
  bool unsaved = false;
  try {
    automation::ForEachItem(dte->GetObjectRef("Windows"), [&](const Variant& v) {
      if (unsaved) return;
      try {
        ObjectPtr document = ObjectOrNull(automation::ObjectOf(v)->Get("Document"));
        if (document && !document->Get("Saved").ToBool()) unsaved = true;
      } catch (const Error&) {
      }
    });
  } catch (const Error&) {
  }
  return unsaved;
}

void SaveAll(const std::vector<ObjectPtr>& instances) {
  for (const ObjectPtr& dte : instances) {
    try {
      dte->Call("ExecuteCommand", {Variant("File.SaveAll")});
    } catch (const Error&) {
    }
  }
}

// The bytes of a generated file: ANSI when the text fits the code page, so
// the compiler reads what it always read; otherwise UTF-8 with a byte-order
// mark, so no character is lost.
std::string GeneratedFileBytes(const platform::Platform& os, const std::string& text) {
  bool lossless = false;
  std::string ansi = os.ansi.ToAnsi(text, &lossless);
  if (lossless) return ansi;
  return kUtf8Bom + text;
}

// A top-level item whose first file is `filePath` bears that file's name,
// so the collection is asked for it by name: one call, not one per item of
// the project for every generated file.
bool ProjectListsFile(const ObjectPtr& project, const std::string& filePath) {
  ObjectPtr item;
  try {
    item = automation::ObjectOf(
        project->GetObjectRef("ProjectItems")->Call("Item", {Variant(platform::FileNameOf(filePath))}));
  } catch (const Error&) {
    return false;  // no item of that name
  }
  return item && item->Get("FileNames", {Variant(int16_t{1})}).ToString() == filePath;
}

// Puts `contents` into the editor of `document`; VB's editor reformats on
// the first replacement, so it gets the text twice and the caret back.
void RefreshEditor(TessaryVS& vs, const ObjectPtr& document, const std::string& contents) {
  ObjectPtr text = automation::ObjectOf(document->Call("Object", {Variant("TextDocument")}));
  ObjectPtr editPoint = text->GetObjectRef("StartPoint")->GetObjectRef("CreateEditPoint");
  int32_t line = text->GetObjectRef("Selection")->GetObjectRef("ActivePoint")->Get("Line").ToLong();
  editPoint->Call("ReplaceText", {Variant(text->GetObjectRef("EndPoint")), Variant(contents),
                                  Variant(kReplaceKeepMarkers)});
  if (!vs.CurrentProject) throw Error::Standard(automation::errors::kObjectNotSet);
  if (vs.CurrentProject->Language == "VBNet") {
    editPoint = text->GetObjectRef("StartPoint")->GetObjectRef("CreateEditPoint");
    editPoint->Call("ReplaceText",
                    {Variant(text->GetObjectRef("EndPoint")), Variant(std::string()), Variant(kReplaceKeepMarkers)});
    editPoint = text->GetObjectRef("StartPoint")->GetObjectRef("CreateEditPoint");
    editPoint->Call("ReplaceText", {Variant(text->GetObjectRef("EndPoint")), Variant(contents),
                                    Variant(kReplaceKeepMarkers)});
    text->GetObjectRef("Selection")->Call("MoveToLineAndOffset", {Variant(line), Variant(1), Variant(false)});
  }
  try {
    document->Call("Save");
  } catch (const Error&) {
  }
}

}  // namespace

bool Vantor_PreGenerate(TessaryVS& vs, const ObjectPtr&, const std::string&) {
  // Never fails: a step that fails is skipped.
  std::vector<ObjectPtr> instances;
  try {
    EnsureUtility(vs);
    instances = GetRunningInstances(vs);
  } catch (const Error&) {
    return true;
  }
  bool unsaved = false;
  for (const ObjectPtr& dte : instances)
    if (HasUnsavedChanges(dte)) {
      unsaved = true;
      break;
    }
  if (!unsaved) return true;

  if (!vs.MergeInProgress) {
    std::string question;
    try {
      question = FormatResString(StringIDs::UnsavedChanges, {});
    } catch (const Error&) {
      return true;
    }
    if (ShowMessage(vs.shell, question, ui::mb::kOkCancel | ui::mb::kExclamation) != ui::mb::kIdOk) return false;
  }
  SaveAll(instances);
  return true;
}

bool Vantor_PostGenerate(TessaryVS& vs, const ObjectPtr&, const std::string& packageGuid, const std::string& filePath,
                         const std::string& fileContents) {
  bool result = false;
  try {
    EnsureUtility(vs);
    vs.CurrentPackageGuid = packageGuid;
    if (!SetLastSyncDoc(vs)) return false;

    bool created = false;
    if (!vs.os.files.Exists(filePath)) {
      // A new file only: what exists on disk is the user's.
      vs.os.files.CreateNewFile(filePath, GeneratedFileBytes(vs.os, fileContents));
      created = true;
      result = true;
    }

    // A file this call wrote belongs in the project; one that cannot get
    // there is taken back, so nothing is left half done and the host hears
    // of it (once).
    auto takeBack = [&] {
      if (created && vs.os.files.Exists(filePath)) vs.os.files.RemoveFile(filePath);
      result = false;
    };
    try {
      vs.CurrentProject = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), false);
      if (vs.CurrentProject) {
        ObjectPtr dte = vs.CurrentProject->DTE;
        // Keeps an instance started for this open once the add-in lets go.
        if (!dte->Get("UserControl").ToBool()) dte->Put("UserControl", Variant(true));
        ObjectPtr project = vs.CurrentProject->Project;
        if (!ProjectListsFile(project, filePath))
          project->GetObjectRef("ProjectItems")->Call("AddFromFile", {Variant(filePath)});
      } else if (created) {
        takeBack();
        if (!vs.DisconnectReported) ShowMessage(vs.shell, GetResString(StringIDs::SolutionNotFound), ui::mb::kExclamation);
        return result;
      }
    } catch (const Error& e) {
      takeBack();
      ReportError(vs,
                  Error(e.Number(), FormatResString(StringIDs::FileNotAdded, {Variant(filePath), Variant(e.Description())}),
                        e.Source()),
                  "Vantor_PostGenerate", 0);
      return result;
    }

    if (fileContents.empty()) return result;
    for (const ObjectPtr& instance : GetRunningInstances(vs)) {
      for (const ObjectPtr& document : WindowDocuments(instance)) {
        bool saved = true;
        try {
          if (!document || !automation::EqualsNoCase(document->Get("FullName").ToString(), filePath)) continue;
          saved = document->Get("Saved").ToBool();
        } catch (const Error&) {
          continue;
        }
        if (!saved &&
            ShowMessage(vs.shell, FormatResString(StringIDs::ReplaceUnsaved, {Variant(filePath)}),
                        ui::mb::kYesNo | ui::mb::kExclamation) == ui::mb::kIdNo)
          continue;
        RefreshEditor(vs, document, fileContents);
        result = true;
      }
    }
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_PostGenerate", 0);
  }
  return result;
}

Variant Vantor_PreReverse(TessaryVS& vs, const ObjectPtr&, const std::string&, const Variant& filePaths) {
  try {
    EnsureUtility(vs);
    std::vector<std::string> paths;
    if (filePaths.IsArray())
      for (const Variant& v : filePaths.ToArray().items) paths.push_back(v.ToString());

    std::string listed = "|";
    std::string text;
    std::vector<ObjectPtr> documents;
    for (const ObjectPtr& instance : GetRunningInstances(vs)) {
      for (const ObjectPtr& document : WindowDocuments(instance)) {
        if (!document || document->Get("Saved").ToBool()) continue;
        std::string fullName = document->Get("FullName").ToString();
        for (const std::string& path : paths) {
          if (!automation::EqualsNoCase(path, fullName)) continue;
          documents.push_back(document);
          if (automation::FindNoCase(listed, "|" + path + "|") == std::string::npos) {
            listed += path + "|";
            text += "\t" + path + "\r\n";
          }
        }
      }
    }
    if (text.empty()) return {};

    std::string question = FormatResString(StringIDs::SaveBeforeReverse, {Variant(text)});
    if (!vs.MergeInProgress &&
        ShowMessage(vs.shell, question, ui::mb::kYesNo | ui::mb::kExclamation) != ui::mb::kIdYes)
      return {};
    for (const ObjectPtr& document : documents) {
      if (document->Call("Save").ToLong() == kSaveCancelled) {
        ShowMessage(vs.shell, GetResString(StringIDs::GenerateCancelled), ui::mb::kExclamation);
        break;
      }
    }
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_PreReverse", 0);
  }
  // The host reverse-engineers in every case.
  return {};
}

std::string Vantor_NewClass(TessaryVS& vs, const ObjectPtr&, const std::string& packageGuid,
                            const std::string& codeId, std::string& language) {
  std::string result;
  try {
    EnsureUtility(vs);
    vs.CurrentPackageGuid = packageGuid;
    if (!SetLastSyncDoc(vs)) return result;
    vs.CurrentProject = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), false);
    if (vs.CurrentProject) {
      language = vs.CurrentProject->Language;
      result = vs.CurrentProject->GetNewFilePath(codeId);
    }
  } catch (const Error& e) {
    ReportError(vs, e, "Vantor_NewClass", 0);
  }
  return result;
}

}  // namespace halyard::events
