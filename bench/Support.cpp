#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench/Report.h"

extern char** environ;

namespace bench {

namespace {

namespace fs = std::filesystem;

std::string& SelfPath() {
  static std::string self;
  return self;
}

struct Folders {
  std::vector<std::string> made;
  ~Folders() {
    // HALYARD_BENCH_KEEP keeps the generated solutions for a closer look.
    if (std::getenv("HALYARD_BENCH_KEEP")) return;
    std::error_code ec;
    for (const auto& f : made) fs::remove_all(f, ec);
  }
};
Folders& AllFolders() {
  static Folders folders;
  return folders;
}

}  // namespace

void SetSelf(const char* path) { SelfPath() = fs::absolute(path).string(); }
const std::string& Self() { return SelfPath(); }
std::string HalyardHost() { return HALYARD_HOST; }

namespace {

// Folders of an earlier run that did not end normally (stopped, killed):
// named after a process that is gone.
void RemoveStaleFolders() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = entry.path().filename().string();
    static const std::string kPrefix = "halyard-bench-";
    if (name.rfind(kPrefix, 0) != 0) continue;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + kPrefix.size()));
    // Names without a number come from runs before names carried one.
    if (owner <= 0 || (kill(owner, 0) != 0 && errno == ESRCH)) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

std::string TempFolder(const std::string& name) {
  static const bool swept = (RemoveStaleFolders(), true);
  (void)swept;
  std::string pattern = (fs::temp_directory_path() /
                         ("halyard-bench-" + std::to_string(getpid()) + "-" + name + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  AllFolders().made.push_back(pattern);
  return pattern;
}

// A child's peak memory cannot come from the benchmark program's own
// wait: a child started from this large process (posix_spawn shares its
// memory until exec, fork copies it) inherits its high-water mark, and the
// status file of a finished child no longer shows one. So each child is
// started by a small copy of this program (--measure-child), which forks
// the real child from its own few pages, waits for it and writes what the
// kernel reports for it.
ChildRun RunChildProcess(const std::vector<std::string>& args, double limitSeconds) {
  ChildRun run;
  static int counter = 0;
  static const std::string logs = TempFolder("output");
  ++counter;
  run.output = logs + "/run" + std::to_string(counter) + ".txt";
  const std::string usageFile = logs + "/run" + std::to_string(counter) + ".usage";
  std::vector<std::string> words = {Self(), "--measure-child", usageFile};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // A group of its own, so that a child stopped at the limit takes its
  // own children with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return run;
  int status = 0;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::duration<double>(limitSeconds), [&] { return finished; })) {
      run.timedOut = true;
      kill(-pid, SIGKILL);
    }
  });
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  ended.notify_all();
  watchdog.join();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (FILE* f = std::fopen(usageFile.c_str(), "r")) {
    long maxRssKb = 0;
    double cpu = 0;
    if (std::fscanf(f, "%ld %lf", &maxRssKb, &cpu) == 2) {
      run.peakMb = static_cast<double>(maxRssKb) / 1024.0;  // kilobytes on Linux
      run.cpuSeconds = cpu;
    }
    std::fclose(f);
  }
  std::error_code ec;
  fs::remove(usageFile, ec);
  return run;
}

namespace {

// --measure-child FILE PROGRAM ARGS...: runs PROGRAM, writes its peak
// resident size (kB) and processor time (s) to FILE, exits as it did.
bool MeasureChild(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "--measure-child") != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) std::_Exit(126);
  if (pid == 0) {
    execv(argv[3], argv + 3);
    std::_Exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (FILE* f = std::fopen(argv[2], "w")) {
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::fprintf(f, "%ld %.6f\n", static_cast<long>(usage.ru_maxrss), cpu);
    std::fclose(f);
  }
  std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

}  // namespace

std::string CSharpFile(int file, int types, const std::string& ns) {
  std::string text = "using System;\r\n\r\nnamespace " + ns + "\r\n{\r\n";
  for (int t = 0; t < types; ++t) {
    const std::string id = std::to_string(file) + "_" + std::to_string(t);
    switch (t % 4) {
      case 0:
        text += "    /// <summary>\r\n    /// Type " + id + ".\r\n    /// </summary>\r\n    public class C" + id +
                " : IComparable\r\n    {\r\n        private int count;\r\n        public string Name { get; set; }\r\n"
                "        public int CompareTo(object other) { return count; }\r\n    }\r\n";
        break;
      case 1:
        text += "    public interface I" + id + "\r\n    {\r\n        void Run(int times, string label);\r\n    }\r\n";
        break;
      case 2:
        text += "    public struct S" + id + "\r\n    {\r\n        public double X, Y;\r\n    }\r\n";
        break;
      default:
        text += "    public enum E" + id + " { One, Two = 2, Three }\r\n";
    }
  }
  return text + "}\r\n";
}

bool RunChild(int argc, char** argv) { return MeasureChild(argc, argv) || ParseDocuments(argc, argv); }

}  // namespace bench
