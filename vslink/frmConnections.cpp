/*
 * Runs the dialog that lists linked packages next to the projects open in running Visual Studio
 * instances, and links a package to a project. A timer drives it: each tick lists the packages if
 * that is still to be done, brings the project rows up to date and sets the Connect button to
 * match both selections. Connecting writes the sync record, has the packages listed again and,
 * when the dialog was opened for one package, closes it. ShowConnections then hands the chosen
 * project GUID to its caller.
 */
#include "vslink/frmConnections.h"

#include <algorithm>

#include "addin/HelperFuncs.h"
#include "automation/NameArray.h"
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

// Designed widths, in twips.
constexpr int32_t kPackagesListWidth = 17685;
constexpr int32_t kProjectsListWidth = 17685;
// The third width is 0 because WidenThirdColumn sets it once the columns exist.
constexpr int32_t kPackageColumnWidths[] = {2646, 7056, 0, 3969};
constexpr int32_t kProjectColumnWidth = 5292;
constexpr int32_t kRefreshMs = 1000;
constexpr uint32_t kOpenFileFlags = 0x1804;  // hide read-only, path and file must exist

using ui::HourglassScope;

// Fills the third column so the list shows no empty space on the right.
void WidenThirdColumn(ui::ListView& list) {
  if (list.columns.size() < 3) return;
  // For a list width of 17685 and first columns of 2646 and 7056, the third gets 17685 - 2646 -
  // 7056 - 4 = 7979. The lower bound of 0 covers lists narrower than their first two columns.
  list.columns[2].width = std::max(0, list.Width() - list.columns[0].width - list.columns[1].width - 4);
}

// The project list is gone through on every tick, so cells whose text is unchanged are left alone.
void SetTextIfChanged(ui::ListView& list, int32_t row, const std::string& text) {
  if (list.RowAt(row).text != text) list.SetRowText(row, text);
}

void SetSubItemIfChanged(ui::ListView& list, int32_t row, int32_t subItem, const std::string& text) {
  if (list.SubItemText(row, subItem) != text) list.SetSubItem(row, subItem, text);
}

}  // namespace

frmConnections::frmConnections(TessaryVS& vs) : Dialog(vs.shell, "frmConnections"), vs_(vs) {
  ListViewTessaryPackages.SetWidth(kPackagesListWidth);
  ListViewVSProjects.SetWidth(kProjectsListWidth);
  cmdClose.isCancel = true;

  ListViewTessaryPackages.onClick = [this] {
    try {
      RedoButtons();
    } catch (const Error& e) {
      ReportError(vs_, e, "RedoButtons", 0);
    }
  };
  ListViewVSProjects.onDblClick = [this] {
    // Double-clicking follows the button's state, so the rules in RedoButtons hold for it too.
    if (cmdConnect.Enabled()) Connect();
  };
  cmdConnect.onClick = [this] { Connect(); };
  cmdBrowse.onClick = [this] { Browse(); };
  cmdClose.onClick = [this] { Close(); };
  cmdHelp.onClick = [this] { GetShell().SendHelpKey(*this); };
  Timer1.onTimer = [this] { Refresh(); };
  // The first refresh runs as soon as the dialog is up; later ones once a
  // second.
  Timer1.SetInterval(1);
}

void frmConnections::OnLoad() {
  ApplyStandardFont(*this);
  SetCaption(GetResString(StringIDs::ConnectionsCaption));
  lblProjects.SetCaption(GetResString(StringIDs::TessaryPackagesLabel));
  Label1.SetCaption(GetResString(StringIDs::ActiveProjectsLabel));
  cmdConnect.SetCaption(GetResString(StringIDs::ConnectButton));
  cmdBrowse.SetCaption(GetResString(StringIDs::BrowseButton));
  cmdClose.SetCaption(GetResString(StringIDs::CloseButton));
  cmdHelp.SetCaption(GetResString(StringIDs::MenuHelp));

  // Cleared first so that loading again does not append a second set of columns.
  ListViewTessaryPackages.columns.clear();
  ListViewTessaryPackages.AddColumn("", kPackageColumnWidths[0]);
  ListViewTessaryPackages.AddColumn(GetResString(StringIDs::PackageColumn), kPackageColumnWidths[1]);
  ListViewTessaryPackages.AddColumn(GetResString(StringIDs::VisualStudioProjectColumn), kPackageColumnWidths[2]);
  ListViewTessaryPackages.AddColumn(GetResString(StringIDs::ProjectGuidColumn), kPackageColumnWidths[3]);
  ListViewVSProjects.columns.clear();
  ListViewVSProjects.AddColumn(GetResString(StringIDs::SolutionColumn), kProjectColumnWidth);
  ListViewVSProjects.AddColumn(GetResString(StringIDs::ProjectNameColumn), kProjectColumnWidth);
  ListViewVSProjects.AddColumn(GetResString(StringIDs::ProjectGuidColumn), kProjectColumnWidth);
  WidenThirdColumn(ListViewTessaryPackages);
  WidenThirdColumn(ListViewVSProjects);

  // Started last, because a refresh fills cells in the columns added above.
  Timer1.SetEnabled(true);
}

std::string frmConnections::ShowConnections(int32_t packageId) {
  // Zero opens the dialog for viewing: the buttons are hidden, and Connect and Browse return at
  // once when theirs is not visible.
  if (packageId == 0) {
    cmdConnect.SetVisible(false);
    cmdBrowse.SetVisible(false);
    GetShell().ShowModal(*this, nullptr);
    return {};
  }
  ObjectPtr repository = HostRepository(vs_);
  if (!repository) throw Error::Standard(automation::errors::kObjectNotSet);
  package = automation::ObjectOf(repository->Call(host::kGetPackageById, {Variant(packageId)}));
  // Asked before the dialog opens, because connecting writes a record. Asked afterwards, a package
  // already flagged as linked would count as taken by the very link just made.
  bool mayConnect = MayConnect();
  closeAfterConnect = true;
  GetShell().ShowModal(*this, nullptr);
  return (!connectedProjectGuid.empty() && mayConnect) ? connectedProjectGuid : std::string();
}

bool frmConnections::MayConnect() {
  if (!package) return false;
  // A package without a recorded project may be connected whatever its host flag says. With one,
  // it may be connected only if the host does not flag it as linked.
  return GetPackageProjectGuid(vs_, package).empty() || !package->Get(host::kIsLinked).ToBool();
}

void frmConnections::Refresh() {
  // A tick that shows a message box must not be entered again by the next
  // one.
  Timer1.SetEnabled(false);
  try {
    // The flag is set at the end of ListPackages, so a listing that raised is started over on the
    // next tick.
    if (!packagesListed) ListPackages();
    ListProjects();
    RedoButtons();
  } catch (const Error&) {
    // The next tick starts afresh.
  }
  // The dialog may have been closed while this ran; the timer then stays off.
  if (IsClosed()) return;
  Timer1.SetInterval(kRefreshMs);
  Timer1.SetEnabled(true);
}

void frmConnections::ListPackages() {
  ListViewTessaryPackages.Clear();
  if (!package) package = GetPackagePertainingToSelection(vs_);
  // The selected package's row has to be added first: AddConnectedPackage writes to it as row 0.
  ListViewTessaryPackages.AddRow(GetResString(StringIDs::SelectedRow));
  HourglassScope hourglass(GetShell());
  Variant guids = GetConnectedPackages(vs_);
  if (guids.IsArray()) {
    ObjectPtr repository = HostRepository(vs_);
    if (!repository) throw Error::Standard(automation::errors::kObjectNotSet);
    for (const std::string& guid : automation::NamesOf(guids)) {
      Variant found = repository->Call(host::kGetPackageByGuid, {Variant(guid)});
      // A record can belong to a package that this repository does not find; it is passed over.
      if (!found.IsObject() || found.IsNothing()) continue;
      if (found.RawObject()->Get(host::kIsLinked).ToBool()) AddConnectedPackage(found.RawObject());
    }
  }
  packagesListed = true;
}

void frmConnections::ListProjects() {
  int32_t count = 0;
  for (const ObjectPtr& dte : GetRunningInstances(vs_)) {
    Variant solutionValue = dte->Get("Solution");
    // An instance that offers no solution object adds no rows.
    if (!solutionValue.IsObject() || solutionValue.IsNothing()) continue;
    ObjectPtr solution = solutionValue.RawObject();
    std::string solutionName = solution->Get("FullName").ToString();
    auto projects = GetSolutionProjects(solution);
    for (const Variant& v : projects->Items()) {
      ObjectPtr project = v.ToObject();
      ++count;
      // Rows are reused by position instead of being rebuilt. With five rows and three projects,
      // rows 0 to 2 are updated and then rows 4 and 3 are removed from the end.
      int32_t row = count - 1;
      if (ListViewVSProjects.RowCount() < count) ListViewVSProjects.AddRow("");
      SetTextIfChanged(ListViewVSProjects, row, solutionName);
      SetSubItemIfChanged(ListViewVSProjects, row, 1, project->Get("Name").ToString());
      SetSubItemIfChanged(ListViewVSProjects, row, 2, GetProjectGuid(vs_, project));
    }
  }
  while (ListViewVSProjects.RowCount() > count) ListViewVSProjects.RemoveRow(ListViewVSProjects.RowCount() - 1);
  if (count == 0 && ListViewVSProjects.RowCount() > 0) ListViewVSProjects.Clear();
}

void frmConnections::AddConnectedPackage(const ObjectPtr& linked) {
  try {
    int32_t id = linked->Get(host::kPackageId).ToLong();
    // Stays -1 until the package has a row: row 0 if it is the dialog's own package, otherwise a
    // new one.
    int32_t row = -1;
    if (package && package->Get(host::kPackageId).ToLong() == id) {
      row = 0;
      ListViewTessaryPackages.SetTag(row, Variant(id));
    }
    // The GUID is read before the row test, so a record lacking the element raises here even for
    // row 0. An empty GUID adds no row and is caught further down.
    if (!GetPackageProjectGuid(vs_, linked).empty() && row < 0) {
      row = ListViewTessaryPackages.AddRow("");
      ListViewTessaryPackages.SetTag(row, Variant(id));
    }
    auto record = LoadRecord(vs_, RecordPathFor(vs_, linked->Get(host::kPackageGuid).ToString()));
    if (!record) return;
    // A record without a project GUID names no project to show.
    if (row < 0) throw Error::Standard(automation::errors::kObjectNotSet);
    ListViewTessaryPackages.SetSubItem(row, 1, linked->Get(host::kName).ToString());
    ListViewTessaryPackages.SetSubItem(row, 2, GetProjectName(record));
    ListViewTessaryPackages.SetSubItem(row, 3, RecordProjectGuid(record.get()));
  } catch (const Error& e) {
    // Caught for each package, so one bad record does not keep the others off the list.
    ReportError(vs_, e, "Add connected package", 0);
  }
}

void frmConnections::RedoButtons() {
  int32_t selected = ListViewTessaryPackages.Selected();
  if (selected < 0) {
    cmdConnect.SetEnabled(false);
    return;
  }
  bool canConnect = false;
  bool alreadyTaken = false;
  int32_t project = ListViewVSProjects.Selected();
  if (project >= 0) {
    canConnect = MayConnect();
    // Column 2 of the project list and column 3 of the package list both hold project GUIDs; a
    // match means the project is linked to a listed package.
    const std::string& guid = ListViewVSProjects.SubItemText(project, 2);
    for (int32_t row = 0; row < ListViewTessaryPackages.RowCount() && !alreadyTaken; ++row)
      alreadyTaken = ListViewTessaryPackages.SubItemText(row, 3) == guid;
  }
  if (!ListViewTessaryPackages.SubItemText(selected, 2).empty()) {
    // The row is linked already.
    if (cmdConnect.HasFocus()) ListViewTessaryPackages.SetFocus();
    cmdConnect.SetEnabled(false);
    return;
  }
  cmdConnect.SetCaption(GetResString(StringIDs::ConnectButton));
  bool enable = canConnect && !alreadyTaken;
  // Focus moves to the list before the button is disabled, so it is not left on a control that
  // takes no input.
  if (!enable && cmdConnect.Enabled()) ListViewTessaryPackages.SetFocus();
  cmdConnect.SetEnabled(enable);
}

void frmConnections::Connect() {
  // A double-click in the project list can also lead here, so the hidden button is checked as
  // well.
  if (!cmdConnect.Visible()) return;
  try {
    int32_t project = ListViewVSProjects.Selected();
    if (project < 0 || !package) return;
    std::string projectGuid = ListViewVSProjects.SubItemText(project, 2);
    if (projectGuid.empty()) {
      ShowMessage(GetShell(), GetResString(StringIDs::ProjectHasNoGuid), ui::mb::kCritical);
      return;
    }
    std::string question = FormatResString(
        StringIDs::ConnectPackageQuestion,
        {package->Get(host::kName), Variant(ListViewVSProjects.SubItemText(project, 1))});
    if (ShowMessage(GetShell(), question, ui::mb::kOkCancel | ui::mb::kExclamation) != ui::mb::kIdOk) return;

    // Kept before the record is written, so the caller gets the choice even when writing fails.
    connectedProjectGuid = projectGuid;
    // A record that cannot be written is reported there; the caller of the
    // dialog writes it once more and answers from that.
    CreateSyncFile(vs_, package->Get(host::kPackageGuid).ToString(), projectGuid);
    // Forces the package list to be rebuilt from the records, so the refresh shows the new link
    // without waiting for a tick.
    packagesListed = false;
    Refresh();
    if (closeAfterConnect) Close();
  } catch (const Error& e) {
    ReportError(vs_, e, "", 0);
  }
}

void frmConnections::Browse() {
  if (!cmdBrowse.Visible()) return;
  // No refresh runs while the file dialog is open; the early return and the normal end both start
  // the timer again.
  Timer1.SetEnabled(false);
  ui::OpenFileRequest request;
  request.owner = this;
  try {
    request.filters.push_back({GetResString(StringIDs::SolutionFiles) + " (*.sln)", "*.sln"});
    request.title = GetResString(StringIDs::OpenSolutionTitle);
  } catch (const Error& e) {
    ReportError(vs_, e, "", 0);
    Timer1.SetEnabled(true);
    return;
  }
  request.filterIndex = 1;
  request.fileBufferSize = 256;
  request.fileTitleBufferSize = 256;
  request.initialFolder = "C:\\";
  request.flags = kOpenFileFlags;
  std::string chosen;
  // Cancelling leaves CurrentProject as it was. After a choice no row is added here: the project
  // list picks up the solution on a later tick.
  if (GetShell().ShowOpenFile(request, chosen)) {
    HourglassScope hourglass(GetShell());
    // An empty project GUID always starts a new instance of the solution.
    vs_.CurrentProject = OpenVSProject(vs_, "", chosen, true);
  }
  Timer1.SetEnabled(true);
}

}  // namespace halyard
