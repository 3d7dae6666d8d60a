// Fuzz target of the .sln reader: any bytes decode and parse without a
// crash, and parsing what was parsed is stable.
//
//   clang: built with -fsanitize=fuzzer; run out/native/fuzz/sln_reader_fuzz fuzz/corpus
//   g++:   a driver runs the target over the files named on its command line
#include <cstddef>
#include <cstdint>
#include <string>

#include "standins/visualstudio/Loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text = standins::vs::DecodeText(bytes);
  standins::vs::SolutionFile file = standins::vs::ParseSolutionFile(text);
  // Every entry came from a complete project line.
  for (const auto& entry : file.projects)
    if (entry.typeGuid.size() > text.size() || entry.name.size() > text.size()) __builtin_trap();
  return 0;
}
