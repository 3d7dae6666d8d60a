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

}  // namespace halyard::hostside
