// Kill safety: halyard-host stops dead (as a kill would) just before the
// n-th change its file layer makes to the disk, for every n of a merge and
// of a generate. At that moment every file must be its old or its new
// version; the next command must then complete or roll back the run that
// was cut short and leave no temporary file or journal behind; and doing
// the flow again from there must end where a clean run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/testing/TempFolder.h"
#include "tests/faults/SweepSupport.h"

namespace {

using namespace sweep;

constexpr int kStopped = 137;

bool IsLeftover(const std::string& name) {
  std::string file = fs::path(name).filename().string();
  return (file.size() > 4 && file.compare(file.size() - 4, 4, ".tmp") == 0) || file == "run.journal";
}

// Files in `now` that are neither the old nor the new version.
std::string Torn(const Snapshot& now, const Snapshot& old, const Snapshot& fresh) {
  std::string out;
  auto version = [](const Snapshot& s, const std::string& name) {
    auto it = s.find(name);
    return it == s.end() ? std::string("\x01none") : it->second;
  };
  std::vector<std::string> names;
  for (const auto* s : {&now, &old, &fresh})
    for (const auto& [name, bytes] : *s) names.push_back(name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const auto& name : names) {
    if (IsLeftover(name)) continue;
    std::string v = version(now, name);
    if (v != version(old, name) && v != version(fresh, name)) out += " " + name;
  }
  return out;
}

std::string Leftovers(const Snapshot& files) {
  std::string out;
  for (const auto& [name, bytes] : files)
    if (IsLeftover(name)) out += " " + name;
  return out;
}

struct Flow {
  const char* name;
  const char* arguments;
};

TEST(KillSafety, EveryStopOfAMergeAndAGenerateLeavesOldOrNewAndIsSettledNext) {
  platform::testing::TempFolder temp("halyard-kill");
  const fs::path work = fs::path(temp.Path()) / "work";
  const Snapshot linked = LinkedExample(work);
  int kills = 0;
  for (const Flow& flow : {Flow{"merge", "merge --synch both --export all --import all"},
                           Flow{"generate", "generate --class Discount"}}) {
    SCOPED_TRACE(flow.name);
    Restore(work, linked);
    sweep::Run clean = RunHost(work, flow.arguments + std::string(kCommon), "");
    ASSERT_EQ(clean.status, 0) << clean.output;
    const Snapshot fresh = WithoutMadeUpGuids(Take(work), linked);
    int changes = 0;
    for (int n = 1; n < 1000; ++n) {
      SCOPED_TRACE("stopped before change " + std::to_string(n));
      Restore(work, linked);
      sweep::Run cut = RunHost(work, flow.arguments + std::string(kCommon), "HALYARD_TEST_STOP_AT=" + std::to_string(n));
      if (cut.status != kStopped) {
        // The run made fewer changes than n: it completed.
        ASSERT_EQ(cut.status, 0) << cut.output;
        changes = n - 1;
        break;
      }
      ++kills;
      EXPECT_EQ(Torn(WithoutMadeUpGuids(Take(work), linked), linked, fresh), "");

      // The next command settles what was cut short.
      sweep::Run next = RunHost(work, std::string("check") + kCommon, "");
      EXPECT_LE(next.status, 1) << next.output;
      Snapshot settled = WithoutMadeUpGuids(Take(work), linked);
      EXPECT_EQ(Leftovers(settled), "");
      const bool rolledBack = settled == linked, completed = settled == fresh;
      EXPECT_TRUE(rolledBack || completed) << "neither old nor new:" << Difference(fresh, settled);

      // From a rollback the flow runs again as if nothing had happened:
      // no Discount1.cs beside an orphaned Discount.cs.
      if (rolledBack) {
        sweep::Run again = RunHost(work, flow.arguments + std::string(kCommon), "");
        EXPECT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(WithoutMadeUpGuids(Take(work), linked), fresh) << Difference(fresh, Take(work));
      }
    }
    EXPECT_GT(changes, 0) << "the flow made no change to stop at";
    std::cout << "kill safety: " << flow.name << " stopped before each of its " << changes << " changes\n";
  }
  std::cout << "kill safety: " << kills << " kills in all\n";
}

}  // namespace
