#include "hostside/Merge.h"

#include "addin/HostCalls.h"
#include "automation/NameArray.h"
#include "hostside/Exporter.h"
#include "hostside/HostContext.h"
#include "hostside/Importer.h"
#include "hostside/ModelDocument.h"
#include "hostside/Synchroniser.h"

namespace halyard::hostside {

using automation::Variant;

MergeOutcome RunMerge(HostContext& host, const standins::host::HostPackagePtr& package, HostWork& work) {
  automation::ObjectPtr repo = host.RepositoryObject();
  std::string guid = package->guid;
  Variant synchObjects, synchType = Variant::Null(), exportObjects, exportFiles, importObjects, importFiles,
      ignoreLocked;
  std::string language;
  auto& addin = host.Addin();
  addin.Vantor_PreMerge(repo, guid);
  Variant ok = addin.Vantor_MergeEx(repo, guid, synchObjects, synchType, exportObjects, exportFiles, importObjects,
                                    importFiles, ignoreLocked, language);
  bool accepted = ok.ToBool() && !synchType.IsNull();
  if (accepted) {
    host.Say("The add-in answered: synchronise type " + synchType.ToString() + ", export " +
             std::to_string(automation::NamesOf(exportObjects).size()) + ", import " +
             std::to_string(automation::NamesOf(importObjects).size()) + ", language \"" + language + "\"");
    pugi::xml_document contents;
    ExportTypes(host, *package, automation::NamesOf(exportObjects), automation::NamesOf(exportFiles), contents, work,
                language);
    ImportTypes(host, *package, automation::NamesOf(importObjects), importFiles, contents, work);
    SynchroniseTypes(host, *package, automation::NamesOf(synchObjects), synchType.ToLong(), contents, work);
    if (contents.first_child()) StoreContents(*package, contents);
    host.SaveRepository();
  }
  addin.Vantor_PostMerge(repo, guid);
  // The add-in answers yes to a dialog closed without Go, no when it could
  // not show one.
  return accepted ? MergeOutcome::kDone : ok.ToBool() ? MergeOutcome::kCancelled : MergeOutcome::kFailed;
}

}  // namespace halyard::hostside
