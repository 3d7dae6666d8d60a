// TestAids: hooks for the fault suite, set through the environment so that
// the command line stays the user's. Without the variables they do nothing.
//
//   HALYARD_TEST_VS_FAULT=from:K:CODE  every call from the K-th one on fails with CODE
//   HALYARD_TEST_VS_FAULT=at:K:CODE    the K-th call fails with CODE
//       (calls to the Visual Studio instance the session starts, counted from
//       when its solution is open; CODE decimal or 0x hex)
//   HALYARD_TEST_VS_CALLS=FILE         the number of those calls, written to FILE
//                                      when the session ends
//   HALYARD_TEST_STOP_AT=N             the process stops dead just before its
//                                      N-th change to the disk (a temporary
//                                      file written, a rename, a removal)
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hostside/FileLayer.h"
#include "standins/visualstudio/VisualStudio.h"

namespace halyard::host {

// The exit status of a process that a stop hook ended, as a shell reports
// a SIGKILL.
inline constexpr int kStoppedStatus = 137;

// ApplyVisualStudioFault sets the fault of HALYARD_TEST_VS_FAULT on `vs`
// and starts its call count afresh. Raises std::runtime_error for a value
// it cannot read.
void ApplyVisualStudioFault(standins::vs::VisualStudio& vs);

// RecordVisualStudioCalls writes `calls` to HALYARD_TEST_VS_CALLS.
void RecordVisualStudioCalls(int64_t calls);

// InstallStopHook makes `files` stop the process as HALYARD_TEST_STOP_AT
// says.
void InstallStopHook(hostside::FileLayer& files);

}  // namespace halyard::host
