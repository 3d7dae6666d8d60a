#include "vslink/Navigation.h"

#include "addin/HelperFuncs.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "vslink/Discovery.h"
#include "vslink/HostMembers.h"
#include "vslink/Resolution.h"
#include "vslink/SyncRecord.h"

namespace halyard {

namespace {

using automation::Error;
using automation::ObjectPtr;
using automation::Variant;

constexpr int32_t kInfoLocationProject = 1;  // vsCMInfoLocationProject
constexpr int32_t kPaneShowCentered = 0;     // vsPaneShowCentered
constexpr int32_t kSaveChangesNo = 2;        // vsSaveChangesNo

// The object a variant holds, or null for anything else.
ObjectPtr ObjectOrNull(const Variant& v) { return v.IsObject() ? v.RawObject() : nullptr; }

// A text document answers StartPoint; a designer's document object does not.
ObjectPtr AsTextDocument(const ObjectPtr& candidate) {
  if (!candidate) return nullptr;
  try {
    candidate->Get("StartPoint");
    return candidate;
  } catch (const Error&) {
    return nullptr;
  }
}

// The root object of the instance that holds `item`.
ObjectPtr InstanceOf(TessaryVS& vs, const ObjectPtr& item) {
  try {
    if (ObjectPtr dte = ObjectOrNull(item->Get("DTE"))) return dte;
  } catch (const Error&) {
  }
  return vs.CurrentProject ? vs.CurrentProject->DTE : nullptr;
}

// The instance whose documents and commands the positioning uses: the
// current project's, else the item's own.
ObjectPtr WorkingInstance(TessaryVS& vs, const ObjectPtr& item) {
  if (vs.CurrentProject && vs.CurrentProject->DTE) return vs.CurrentProject->DTE;
  return InstanceOf(vs, item);
}

// The editor's refusals are handled where they happen; a Visual Studio
// that went away is no refusal, and ends the navigation for the event's
// trap to report once.
void RethrowIfGone(const Error& e) {
  if (IsDisconnect(e)) throw e;
}

ObjectPtr TextDocumentOf(TessaryVS& vs, const ObjectPtr& item) {
  try {
    ObjectPtr document = ObjectOrNull(item->Get("Document"));
    if (document)
      if (ObjectPtr text = AsTextDocument(ObjectOrNull(document->Call("Object", {Variant("")})))) return text;
  } catch (const Error& e) {
    RethrowIfGone(e);
  }
  // An item shown in its designer: its code sits in another open document
  // of the same name.
  try {
    ObjectPtr dte = WorkingInstance(vs, item);
    if (!dte) return nullptr;
    std::string name = item->Get("Name").ToString();
    // The designer's own document carries the same name but no text.
    ObjectPtr found;
    automation::ForEachItem(dte->GetObjectRef("Documents"), [&](const Variant& v) {
      if (found) return;
      ObjectPtr document = ObjectOrNull(v);
      if (!document || !automation::EqualsNoCase(document->Get("Name").ToString(), name)) return;
      try {
        found = AsTextDocument(ObjectOrNull(document->Call("Object", {Variant("TextDocument")})));
      } catch (const Error& e) {
    RethrowIfGone(e);
      }
    });
    return found;
  } catch (const Error& e) {
    RethrowIfGone(e);
  }
  return nullptr;
}

// Whether the editor took the request to show the edit point. Only an
// error is a refusal: False says the span did not fit the pane, which
// still scrolls to it.
bool TryToShow(const ObjectPtr& editPoint) {
  try {
    editPoint->Call("TryToShow", {Variant(kPaneShowCentered)});
    return true;
  } catch (const Error& e) {
    RethrowIfGone(e);
    return false;
  }
}

bool MoveSelection(const ObjectPtr& textDocument, int32_t line, int32_t offset) {
  try {
    textDocument->GetObjectRef("Selection")->Call("MoveToLineAndOffset", {Variant(line), Variant(offset), Variant(false)});
    return true;
  } catch (const Error& e) {
    RethrowIfGone(e);
    return false;
  }
}

std::string ItemFileName(const ObjectPtr& item) {
  try {
    return item->Get("FileNames", {Variant(int16_t{1})}).ToString();
  } catch (const Error& e) {
    RethrowIfGone(e);
    return {};
  }
}

}  // namespace

std::string CodeIdDisplayName(const std::string& codeId) {
  std::string display = codeId;
  for (char& c : display)
    if (c == '@' || c == '#' || c == '$' || c == '%') c = '.';
  if (!display.empty() && display.front() == '.') display.erase(0, 1);
  return display;
}

void ShowInVisualStudio(TessaryVS& vs, int32_t action, const Variant& codeId, const std::string& elementFilePath) {
  if (ObjectPtr repository = HostRepository(vs)) {
    if (repository->Get(host::kLibraryVersion).ToLong() < host::kLowestLibraryVersion) {
      vs.shell.ShowMessage(FormatResString(StringIDs::NeedsNewerHost, {}), ui::mb::kCritical,
                           GetResString(StringIDs::MessageTitle));
      return;
    }
  }
  if (action == kActionBuild) {
    ShowBuildDialog(vs);
    return;
  }
  if (action != kActionView) return;

  vs.CurrentProject = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), true);
  if (!vs.CurrentProject) {
    // A Visual Studio already reported as gone needs no second box.
    if (!vs.DisconnectReported) ShowMessage(vs.shell, GetResString(StringIDs::SolutionNotFound), ui::mb::kExclamation);
    return;
  }
  std::string id = codeId.ToString();
  ObjectPtr element = vs.CurrentProject->CodeIDToElement(id, elementFilePath);
  size_t hash = id.find('#');
  if (!element && hash != std::string::npos)
    element = vs.CurrentProject->CodeIDToElement(id.substr(hash), elementFilePath);
  if (!element) {
    ShowMessage(vs.shell, GetResString(StringIDs::CannotFind) + " " + CodeIdDisplayName(id), ui::mb::kExclamation);
    return;
  }
  if (element->Get("InfoLocation").ToLong() == kInfoLocationProject) {
    ShowProjectItemLine(vs, element->GetObjectRef("ProjectItem"),
                        element->GetObjectRef("StartPoint")->Get("Line").ToLong(), CodeIdDisplayName(id));
    return;
  }
  // Outside the project (a referenced library, or no source here): the
  // element's file as text.
  ObjectPtr window = ObjectOrNull(
      vs.CurrentProject->DTE->Call("OpenFile", {Variant(kViewKindText), Variant(elementFilePath)}));
  if (window) {
    window->Put("Visible", Variant(true));
    window->Call("Activate");
  }
}

void ShowProjectItemLine(TessaryVS& vs, const ObjectPtr& item, int32_t line, const std::string& shownAs) {
  // An item that no longer answers (removed, its project unloaded) fails
  // here, for the caller to tell.
  BringVSToForeground(vs, automation::ObjectOf(item->Get("DTE")));

  // From here on the editor's refusals are handled step by step, never
  // reported as errors.
  try {
    if (!item->Call("IsOpen", {Variant(kViewKindCode)}).ToBool()) {
      if (ObjectPtr window = ObjectOrNull(item->Call("Open", {Variant(kViewKindCode)}))) window->Call("Activate");
    }
  } catch (const Error& e) {
    RethrowIfGone(e);
  }

  ObjectPtr text = TextDocumentOf(vs, item);
  if (!text) return;  // the file is open; the caret stays where Visual Studio put it

  ObjectPtr editPoint;
  try {
    editPoint = automation::ObjectOf(text->GetObjectRef("StartPoint")->Call("CreateEditPoint"));
    editPoint->Call("MoveToLineAndOffset", {Variant(line), Variant(1)});
  } catch (const Error& e) {
    RethrowIfGone(e);
  }
  if (!editPoint || !TryToShow(editPoint)) {
    vs.shell.Beep();
    try {
      // A designer view in front of the code keeps the editor from showing
      // the line.
      if (item->Call("IsOpen", {Variant(kViewKindDesigner)}).ToBool()) {
        if (ObjectPtr designer = ObjectOrNull(item->Call("Open", {Variant(kViewKindDesigner)})))
          designer->Call("Close", {Variant(kSaveChangesNo)});
      }
    } catch (const Error& e) {
    RethrowIfGone(e);
    }
    if (!editPoint || !TryToShow(editPoint)) {
      std::string shown = ItemFileName(item);
      ShowMessage(vs.shell, FormatResString(StringIDs::CannotShow, {shown.empty() ? shownAs : shown}),
                  ui::mb::kExclamation);
    }
  }

  if (!MoveSelection(text, line, 1)) {
    // Collapsed outlining hides the line.
    try {
      if (ObjectPtr dte = WorkingInstance(vs, item)) dte->Call("ExecuteCommand", {Variant("Edit.ToggleAllOutlining")});
    } catch (const Error& e) {
    RethrowIfGone(e);
    }
    MoveSelection(text, line, 0);
  }
}

ObjectPtr FindProjectItemByPath(const ObjectPtr& items, const std::string& path) {
  if (!items) return nullptr;
  int32_t count = items->Get("Count").ToLong();
  for (int32_t i = 1; i <= count; ++i) {
    ObjectPtr item = automation::ObjectOf(items->Get("Item", {Variant(i)}));
    if (automation::EqualsNoCase(item->Get("FileNames", {Variant(int16_t{1})}).ToString(), path)) return item;
    ObjectPtr children = ObjectOrNull(item->Get("ProjectItems"));
    if (children && children->Get("Count").ToLong() > 0) {
      // A folder without the file does not end the search: its later
      // siblings may hold it.
      if (ObjectPtr found = FindProjectItemByPath(children, path)) return found;
    }
  }
  return nullptr;
}

}  // namespace halyard
