// Merge: a whole merge as the host runs it: Vantor_PreMerge, Vantor_MergeEx,
// Vantor_PostMerge, then the host's side of the answer (export, import,
// synchronise) and the repository saved.
#pragma once

#include "hostside/HostWork.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

class HostContext;

// MergeOutcome: how a merge ended.
enum class MergeOutcome { kDone, kCancelled, kFailed };

// RunMerge returns kCancelled when the user closed the merge dialog without
// Go, kFailed when the add-in could not run it (no record, no project).
MergeOutcome RunMerge(HostContext& host, const standins::host::HostPackagePtr& package, HostWork& work);

// NoteWhatIsStillDifferent follows a merge that ran (kDone): the members of
// the types whose model took the code's values take the code's values too
// (the repository is saved again when they change), every difference the
// member-level look of check still finds goes into work.stillDifferent, and
// a type that still differs is no longer listed as synchronised. Raises
// std::runtime_error when the project cannot be read again.
void NoteWhatIsStillDifferent(HostContext& host, standins::host::HostPackage& package,
                              const std::string& solutionFolder, HostWork& work);

}  // namespace halyard::hostside
