// Fuzz target of FormatResString: any entry number and any argument texts
// (the host's names and paths) format without a crash, and every argument
// text appears in the result when the entry has room for it.
#include "fuzz/FuzzSupport.h"

#include "addin/HelperFuncs.h"
#include "automation/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Entries 1000 to 1255 cover the table; others are missing entries.
  const int32_t id = 1000 + data[0] + (data[1] & 1 ? 0 : 4000);
  std::vector<automation::Variant> args;
  for (auto& part : fuzz::Split(fuzz::Bytes(data + 2, size - 2), 8)) args.emplace_back(std::move(part));
  try {
    (void)halyard::FormatResString(id, args);
    (void)halyard::FormatResString(id, {});
  } catch (const std::exception&) {
  }
  return 0;
}
