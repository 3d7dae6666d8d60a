#include "hostside/Merge.h"

#include <stdexcept>

#include "addin/HostCalls.h"
#include "automation/NameArray.h"
#include "hostside/DriftCheck.h"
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

// The merge's own analysis reads types; a type it synchronised may still
// differ in what only check's deeper look sees (members, values). Such a
// type is not reported as synchronised, and whatever check would still
// report is named, so that the merge never reads as having closed drift it
// left.
void NoteWhatIsStillDifferent(HostContext& host, standins::host::HostPackage& package,
                              const std::string& solutionFolder, HostWork& work) {
  // The files the merge wrote are read again, as Visual Studio would once
  // they change on disk; the run's reads see what it is about to write.
  host.FilesChanged(work.filesWritten);
  auto analyse = [&] {
    try {
      return Analyse(host, package, solutionFolder);
    } catch (const std::runtime_error& e) {
      // Without it the report would claim more than is known.
      throw std::runtime_error(std::string("what the merge left different could not be read (") + e.what() +
                               "); nothing was changed");
    }
  };
  Analysis after = analyse();
  // The members of a type whose model took the code's values take the
  // code's values too.
  std::vector<std::string> takingTheCodes;
  for (const std::string& entry : work.typesSynchronised)
    if (entry.find("(model takes the code's values)") != std::string::npos)
      takingTheCodes.push_back(entry.substr(0, entry.find(" (")));
  if (SynchroniseMembers(package, after.differences, takingTheCodes) > 0) {
    host.SaveRepository();
    after = analyse();
  }
  for (const auto& d : after.differences) work.stillDifferent.push_back(Describe(d));
  std::vector<std::string> synchronised;
  for (const std::string& entry : work.typesSynchronised) {
    std::string type = entry.substr(0, entry.find(" ("));
    bool left = false;
    for (const auto& d : after.differences) {
      std::string path = DisplayPath(d);
      left = left || path == type || path.rfind(type + "::", 0) == 0;
    }
    if (!left) synchronised.push_back(entry);
  }
  work.typesSynchronised = std::move(synchronised);
}

}  // namespace halyard::hostside
