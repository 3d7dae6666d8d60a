/*
 * Reads test settings from the environment and applies them to the objects it is given. An unset
 * variable and an empty one count alike, and then no fault is set, no file written and no hook
 * installed. A value that cannot be read raises an error naming its variable.
 */
#include "tools/TestAids.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "automation/Text.h"

namespace halyard::host {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Base 0 takes decimal, 0x hex and octal with a leading 0. Comparing used with the length refuses
// trailing text, as in 12x.
int64_t Number(const std::string& text, const char* variable) {
  try {
    size_t used = 0;
    long long n = std::stoll(text, &used, 0);
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  throw std::runtime_error(std::string(variable) + ": not a number: " + text);
}

}  // namespace

void ApplyVisualStudioFault(standins::vs::VisualStudio& vs) {
  // Comes before the early return, so the count starts afresh without a fault too.
  vs.Calls().Reset();
  const std::string spec = Environment("HALYARD_TEST_VS_FAULT");
  if (spec.empty()) return;
  std::vector<std::string> parts = automation::Split(spec, ':');
  if (parts.size() != 3 || (parts[0] != "from" && parts[0] != "at"))
    throw std::runtime_error("HALYARD_TEST_VS_FAULT: expected from:K:CODE or at:K:CODE, not " + spec);
  int64_t k = Number(parts[1], "HALYARD_TEST_VS_FAULT");
  // Going through uint32_t keeps the bits of a code whose top bit is set: 0x80000001 is read as
  // 2147483649 and becomes -2147483647.
  auto code = static_cast<int32_t>(static_cast<uint32_t>(Number(parts[2], "HALYARD_TEST_VS_FAULT")));
  if (parts[0] == "from") vs.Faults().FailFrom(k, code);
  else vs.Faults().FailCall(k, code);
}

void RecordVisualStudioCalls(int64_t calls) {
  const std::string path = Environment("HALYARD_TEST_VS_CALLS");
  if (path.empty()) return;
  std::ofstream(path, std::ios::trunc) << calls << "\n";
}

void InstallStopHook(hostside::FileLayer& files) {
  const std::string spec = Environment("HALYARD_TEST_STOP_AT");
  if (spec.empty()) return;
  const uint64_t n = static_cast<uint64_t>(Number(spec, "HALYARD_TEST_STOP_AT"));
  files.SetChangeHook([n](hostside::FileChange, const std::string&, uint64_t count) {
    // As a kill would: no destructor runs, no stream is flushed.
    if (count == n) std::_Exit(kStoppedStatus);
  });
}

}  // namespace halyard::host
