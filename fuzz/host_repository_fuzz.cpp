// Fuzz target of the host repository file: any bytes parse or are refused
// without a crash, and what parsed saves, reloads and saves again to the
// same text.
#include "fuzz/FuzzSupport.h"

#include "automation/Error.h"
#include "standins/host/HostRepository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using standins::host::HostRepository;
  std::shared_ptr<HostRepository> repo;
  try {
    repo = HostRepository::Parse(fuzz::Bytes(data, size));
  } catch (const automation::Error&) {
    return 0;
  }
  const std::string path = fuzz::World::Get().root + "/repository.xml";
  std::string first;
  try {
    repo->Save(path);
    first = repo->ToXml();
  } catch (const automation::Error&) {
    // Text the parser kept but the writer cannot write (control characters
    // in names) is refused at save; that is an answer, not a crash.
    return 0;
  }
  std::shared_ptr<HostRepository> reloaded;
  try {
    reloaded = HostRepository::Load(path);
  } catch (const automation::Error&) {
    fuzz::Fail();  // what was saved must load
  }
  if (reloaded->ToXml() != first) fuzz::Fail();
  return 0;
}
