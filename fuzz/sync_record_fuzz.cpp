// Fuzz target of the connection record: any bytes in a record file load or
// are refused without a crash, and a rewritten solution path reads back.
#include "fuzz/FuzzSupport.h"

#include "addin/HelperFuncs.h"
#include "vslink/SyncRecord.h"

namespace {
constexpr const char* kPackage = "{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session s;
  s.vs.CurrentPackageGuid = kPackage;
  try {
    const std::string path = halyard::GetSyncFilePath(s.vs);
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    if (halyard::SetLastSyncDoc(s.vs)) {
      auto record = s.vs.CurrentSyncDoc;
      (void)halyard::GetProjectName(record);
      (void)halyard::RecordProjectGuid(record.get());
      (void)halyard::GetConnectedPackages(s.vs);
      if (record && record->select_node("//CorvaneSync/SolutionPath")) {
        const std::string moved = "C:\\Work\\Moved \xC3\xA9\\Shop.sln";
        halyard::SetSolutionPath(s.vs, kPackage, moved);
        auto again = halyard::LoadRecord(s.vs, path);
        if (!again || halyard::GetSolutionPath(again) != moved) fuzz::Fail();
      }
    }
  } catch (const std::exception&) {
    // Refusals are errors of the code under test's own kind; only crashes count.
  }
  return 0;
}
