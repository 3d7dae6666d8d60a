// The fault sweep: halyard-host runs each flow (link, merge, build,
// generate, view, check) on a copy of the Shop example while its Visual
// Studio disconnects from the k-th call on (0x80010108 and 462) or fails
// only the k-th call, for every k from 1 to N+1, N being the calls the
// flow makes when nothing fails. Each run must end by itself, show at most
// one message more than the clean run, and tell the truth: either it did
// what the clean run did (same exit status, same files, same report) or
// it failed (exit status 2) and changed nothing.
//
// Every index of both codes and both kinds is swept (a few thousand runs,
// seconds; a stride of them under the sanitizers). HALYARD_SWEEP_FLOWS=merge,check names the flows to sweep;
// HALYARD_SWEEP_REPORT=FILE writes every finding there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/TempFolder.h"
#include "tests/faults/SweepSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace sweep;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Flow {
  std::string name;
  std::string arguments;  // after the common ones
  bool linked;            // starts from a linked package
};

const std::vector<Flow>& Flows() {
  static const std::vector<Flow> flows = {
      {"link", "link --project Shop", false},
      {"merge", "merge --synch both --export all --import all", true},
      {"build", "build", true},
      {"generate", "generate --class Discount", true},
      {"view", "view --element Order", true},
      {"check", "check", true},
  };
  return flows;
}

struct Clean {
  Run run;
  Snapshot before, after;
};

// A worker's own copy of the example; records name absolute paths, so every
// run of a worker uses the same folder.
class Worker {
 public:
  explicit Worker(const fs::path& root) : work_(root / "work") {
    linked_ = LinkedExample(work_);
    // The link flow starts from the same files without the record: the
    // repository then holds the GUIDs a first save makes up, and a run
    // that saves it again writes the same ones.
    unlinked_ = linked_;
    for (auto it = unlinked_.begin(); it != unlinked_.end();)
      it = it->first.rfind("appdata/Corvane Systems/", 0) == 0 ? unlinked_.erase(it) : std::next(it);
  }

  const Clean& CleanRun(const Flow& flow) {
    auto it = clean_.find(flow.name);
    if (it != clean_.end()) return it->second;
    Clean c;
    c.before = flow.linked ? linked_ : unlinked_;
    Restore(work_, c.before);
    c.run = RunHost(work_, flow.arguments + kCommon, "");
    c.after = Take(work_);
    return clean_.emplace(flow.name, std::move(c)).first->second;
  }

  // Runs one faulted case; "" when it holds, else what went wrong.
  std::string Check(const Flow& flow, const std::string& fault) {
    const Clean& clean = CleanRun(flow);
    Restore(work_, clean.before);
    Run run = RunHost(work_, flow.arguments + kCommon, "HALYARD_TEST_VS_FAULT=" + fault);
    Snapshot after = Take(work_);
    auto finding = [&](const std::string& what) {
      return flow.name + " " + fault + ": " + what + " (exit " + std::to_string(run.status) + ")\n" +
             Report(run.output);
    };
    if (run.status == 124 || run.status == 128 + 9) return finding("did not end");
    if (run.status > 2) return finding("crashed");
    if (Boxes(run.output) > Boxes(clean.run.output) + 1)
      return finding(std::to_string(Boxes(run.output)) + " message boxes, the clean run shows " +
                     std::to_string(Boxes(clean.run.output)));
    if (run.status == 2) {
      if (after != clean.before) return finding("failed but changed files:" + Difference(clean.before, after));
      return {};
    }
    if (run.status != clean.run.status)
      return finding("exit status " + std::to_string(run.status) + " where the clean run gives " +
                     std::to_string(clean.run.status));
    if (WithoutMadeUpGuids(after, clean.before) != WithoutMadeUpGuids(clean.after, clean.before))
      return finding("reported success but the files differ:" + Difference(clean.after, after));
    if (Report(run.output) != Report(clean.run.output)) return finding("reported something else than the clean run");
    return {};
  }

 private:
  fs::path work_;
  Snapshot unlinked_, linked_;
  std::map<std::string, Clean> clean_;
};

struct Case {
  const Flow* flow;
  std::string fault;
};

TEST(FaultSweep, EveryFlowTellsTheTruthAfterAVisualStudioFault) {
  std::string only = std::getenv("HALYARD_SWEEP_FLOWS") ? std::getenv("HALYARD_SWEEP_FLOWS") : "";
  platform::testing::TempFolder temp("halyard-sweep");
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);

  // The calls of each flow, from one clean run.
  Worker probe(fs::path(temp.Path()) / "probe");
  std::vector<Case> cases;
  std::map<std::string, int64_t> calls;
  for (const Flow& flow : Flows()) {
    if (!only.empty() && ("," + only + ",").find("," + flow.name + ",") == std::string::npos) continue;
    const Clean& clean = probe.CleanRun(flow);
    ASSERT_GE(clean.run.calls, 0) << flow.name << ": " << clean.run.output;
    ASSERT_LT(clean.run.status, 2) << flow.name << ": the clean run failed\n" << clean.run.output;
    const int64_t n = clean.run.calls;
    calls[flow.name] = n;
    // Under the sanitizers each run is several times slower: there every
    // index of a disconnect with 0x80010108, and every fifth of the rest.
    for (int64_t k = 1; k <= n + 1; ++k)
      for (const char* kind : {"from:", "at:"})
        for (const char* code : {":0x80010108", ":462"}) {
          const bool first = std::string(kind) == "from:" && std::string(code) == ":0x80010108";
          if (kSanitized && !first && k % 5 != 0 && k != n + 1) continue;
          cases.push_back({&flow, kind + std::to_string(k) + code});
        }
  }

  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::vector<std::string> findings;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      Worker worker(fs::path(temp.Path()) / ("worker" + std::to_string(w)));
      for (size_t i = next++; i < cases.size(); i = next++) {
        std::string finding = worker.Check(*cases[i].flow, cases[i].fault);
        if (finding.empty()) continue;
        std::lock_guard<std::mutex> lock(mutex);
        findings.push_back(std::move(finding));
      }
    });
  }
  for (auto& t : threads) t.join();

  std::string figures;
  for (const auto& [name, n] : calls) figures += " " + name + " N=" + std::to_string(n);
  std::cout << "fault sweep: " << cases.size() << " runs over" << figures
            << ", " << findings.size() << " findings\n";
  std::sort(findings.begin(), findings.end());
  if (const char* report = std::getenv("HALYARD_SWEEP_REPORT")) {
    std::ofstream out(report, std::ios::trunc);
    for (const auto& f : findings) out << f << "\n";
  }
  for (size_t i = 0; i < findings.size() && i < 40; ++i) ADD_FAILURE() << findings[i];
  EXPECT_TRUE(findings.empty()) << findings.size() << " findings in all";
}

}  // namespace
