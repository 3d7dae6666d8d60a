// The merge events: the host asks what to merge, the user answers in the
// merge dialog, and the answer goes back in the by-reference parameters.
#include "addin/Events.h"
#include "addin/HelperFuncs.h"
#include "codemodel/CVSModel.h"
#include "merge/frmMergeProject.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"

namespace halyard::events {

Variant Vantor_MergeEx(TessaryVS& vs, const ObjectPtr& /*repository*/, const std::string& packageGuid,
                       MergeParameters& out) {
  Variant result(false);
  try {
    EnsureUtility(vs);
    vs.CurrentPackageGuid = packageGuid;
    if (!SetLastSyncDoc(vs)) return result;
    vs.CurrentProject = OpenVSProject(vs, vs.CurrentProjectGuid, GetSolutionPath(vs.CurrentSyncDoc), false);
    if (!vs.CurrentProject) return result;

    frmMergeProject dialog(vs);
    dialog.Model = vs.CurrentModel;
    dialog.Project = vs.CurrentProject;
    vs.shell.ShowModal(dialog, nullptr);

    // Visual Studio went away while the dialog ran, or the comparison
    // failed (either was reported): that is no cancel but a merge that
    // could not run, and the host hears False.
    if (vs.DisconnectReported || dialog.AnalysisFailed) return result;
    // A cancelled merge reaches the host only as unchanged parameters.
    if (dialog.MergeAccepted) {
      out.SynchType = Variant(static_cast<int32_t>(dialog.SynchType));
      out.SynchObjects = dialog.SynchObjects;
      out.ExportObjects = dialog.ExportObjects;
      out.ExportFiles = dialog.ExportFiles;
      if (out.ImportObjects) *out.ImportObjects = dialog.ImportObjects;
      out.ImportFiles = dialog.ImportFiles;
      out.IgnoreLocked = Variant(std::string(dialog.IgnoreLocked ? "True" : "False"));
      out.Language = vs.CurrentProject->Language;
    }
    result = Variant(true);
  } catch (const automation::Error& e) {
    ReportError(vs, e, "Vantor_Merge", 0);
    result = Variant(false);
  }
  return result;
}

Variant Vantor_PreMerge(TessaryVS& vs, const ObjectPtr& /*repository*/, const std::string& /*packageGuid*/) {
  vs.MergeInProgress = true;
  vs.DisconnectReported = false;
  return Variant(true);
}

Variant Vantor_PostMerge(TessaryVS& vs, const ObjectPtr& /*repository*/, const std::string& /*packageGuid*/) {
  vs.MergeInProgress = false;
  return Variant(true);
}

}  // namespace halyard::events
