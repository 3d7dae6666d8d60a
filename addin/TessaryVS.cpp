#include "addin/TessaryVS.h"


namespace halyard {

void TessaryVS::Release() {
  CurrentProject.reset();
  CurrentModel.reset();
  RunningObjects.reset();
  CurrentSyncDoc.reset();
  CurrentPackageGuid.clear();
  CurrentProjectGuid.clear();
}

void EnsureUtility(TessaryVS& vs) {
  // Every event starts here; a merge's events share what was reported.
  if (!vs.MergeInProgress) vs.DisconnectReported = false;
  if (!vs.RunningObjects) vs.RunningObjects = vs.os.objects.Create(kUtilityClsid);
}

}  // namespace halyard
