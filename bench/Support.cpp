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
#include <cstdlib>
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

std::string TempFolder(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / ("halyard-bench-" + name + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  AllFolders().made.push_back(pattern);
  return pattern;
}

ChildRun RunChildProcess(const std::vector<std::string>& args, double limitSeconds) {
  ChildRun run;
  static int counter = 0;
  static const std::string logs = TempFolder("output");
  run.output = logs + "/run" + std::to_string(++counter) + ".txt";
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  struct rusage usage {};
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::duration<double>(limitSeconds), [&] { return finished; })) {
      run.timedOut = true;
      kill(pid, SIGKILL);
    }
  });
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  ended.notify_all();
  watchdog.join();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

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

bool RunChild(int argc, char** argv) { return ParseDocuments(argc, argv); }

}  // namespace bench
