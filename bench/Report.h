// What the benchmarks of this folder share: child processes measured for
// wall time and peak memory, temporary folders, the programs they run.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// The benchmark program itself, and halyard-host.
void SetSelf(const char* path);
const std::string& Self();
std::string HalyardHost();

// A folder of its own under the system's temporary folder, removed when
// the program ends (and by the next run, when this one was stopped).
std::string TempFolder(const std::string& name);

struct ChildRun {
  int status = -1;       // exit status; -1 when it did not exit normally
  bool timedOut = false;  // stopped after the limit
  double seconds = 0;    // wall time
  double peakMb = 0;     // peak resident size of the child itself
  double cpuSeconds = 0; // its processor time, user and system
  std::string output;    // file holding what it printed
};
// Runs `args` (args[0] the program) with output to a file, stopping it
// after `limitSeconds`.
ChildRun RunChildProcess(const std::vector<std::string>& args, double limitSeconds);

// Records that the run of `state` failed, for the table (instead of
// SkipWithError, which a run of several repetitions cannot take).
void NoteFailure(benchmark::State& state, const std::string& name, const std::string& why);

// The C# of file number `file` in namespace `ns`: `types` types, by turns
// a documented class with a base and members, an interface, a structure
// and an enumeration.
std::string CSharpFile(int file, int types, const std::string& ns);

// The work of a child started with one of this program's own flags; true
// when argv asked for one (the caller then exits).
bool RunChild(int argc, char** argv);
bool ParseDocuments(int argc, char** argv);

}  // namespace bench
