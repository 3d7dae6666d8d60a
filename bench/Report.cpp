// The performance figures in one table: every benchmark of this folder runs
// three times, in one process and one allocator state, and each figure is
// printed with its goal and the baseline it is measured against. A ratio's
// baseline runs in the same iterations as what it is compared with (by
// turns before and after it where neither needs the other), because the
// machine's speed drifts over minutes.
//
//   out/native-release/bench/halyard_bench              # the table
//   out/native-release/bench/halyard_bench --benchmark_filter=Compare
#include "bench/Report.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

namespace {

struct Sample {
  double seconds = 0;
  std::map<std::string, double> counters;
};

std::map<std::string, std::vector<Sample>>& Results() {
  static std::map<std::string, std::vector<Sample>> results;
  return results;
}
std::map<std::string, std::string>& Failures() {
  static std::map<std::string, std::string> failures;
  return failures;
}

}  // namespace

void NoteFailure(benchmark::State& state, const std::string& name, const std::string& why) {
  Failures()[name] = why;
  state.counters["failed"] = 1;
}

namespace {

// Collects every repetition; prints one line of progress per run.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.error_occurred) {
        Failures()[name] = run.error_message;
        std::fprintf(stderr, "  %-44s failed: %s\n", name.c_str(), run.error_message.c_str());
        continue;
      }
      if (run.counters.count("failed")) {
        std::fprintf(stderr, "  %-44s failed: %s\n", name.c_str(), Failures()[name].c_str());
        continue;
      }
      Sample s;
      s.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [key, counter] : run.counters) s.counters[key] = counter.value;
      Results()[name].push_back(s);
      std::fprintf(stderr, "  %-44s %10.3f ms\n", name.c_str(), s.seconds * 1e3);
    }
  }
  void Finalize() override {}
};

// Min and median of a list; nothing for an empty one.
struct Spread {
  double min = NAN, median = NAN;
  bool ok() const { return !std::isnan(min); }
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.median = values.size() % 2 ? values[values.size() / 2]
                                : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
  return s;
}

Spread Times(const std::string& name) {
  std::vector<double> t;
  for (const Sample& s : Results()[name]) t.push_back(s.seconds);
  return SpreadOf(t);
}

Spread Counter(const std::string& name, const std::string& counter) {
  std::vector<double> v;
  for (const Sample& s : Results()[name])
    if (auto it = s.counters.find(counter); it != s.counters.end()) v.push_back(it->second);
  return SpreadOf(v);
}

std::string Fixed(double v, int digits) {
  if (std::isnan(v)) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
  return buffer;
}

std::string Duration(double seconds) {
  if (std::isnan(seconds)) return "n/a";
  if (seconds >= 1) return Fixed(seconds, 2) + " s";
  if (seconds >= 1e-3) return Fixed(seconds * 1e3, 1) + " ms";
  return Fixed(seconds * 1e6, 2) + " us";
}

struct ScalingFigure {
  std::string figure, function;
  std::vector<int> sizes;
  std::string suffix;
};

// One path each that grows with a project, at three sizes a factor of 10
// apart.
const std::vector<ScalingFigure>& ScalingFigures() {
  static const std::vector<ScalingFigure> figures = {
      {"scaling: comparer, per type, 1 000 -> 100 000 types", "BM_CompareBoth", {1000, 10000, 100000}, "/1"},
      {"scaling: stand-in load, per file, 100 -> 10 000 files in one folder", "BM_LoadFolder", {100, 1000, 10000}, ""},
      {"scaling: stand-in parse of one file, per type, 1 000 -> 100 000", "BM_ParseOneFile", {1000, 10000, 100000}, ""},
      {"scaling: walk of one namespace, interfaces with bases, per type, 1 000 -> 100 000", "BM_WalkOneNamespace",
       {1000, 10000, 100000}, ""},
      {"scaling: repository save, per element, 800 -> 80 000", "BM_RepositorySave", {800, 8000, 80000}, ""},
      {"scaling: list rows by key, added and looked up, per row, 400 -> 40 000", "BM_ListRows", {400, 4000, 40000}, ""},
      {"scaling: export assignment (list, check all, assign), per row, 400 -> 40 000", "BM_ExportAssign",
       {400, 4000, 40000}, ""},
      {"scaling: new file names for one class name, per name, 100 -> 10 000", "BM_NewFilePaths", {100, 1000, 10000}, ""},
      {"scaling: code of new classes written into a project (generate), per class, 100 -> 10 000",
       "BM_GenerateClasses", {100, 1000, 10000}, ""},
      {"scaling: halyard-host check in sync, per type, 2 000 -> 200 000", "BM_Check", {2000, 20000, 200000}, ""},
      {"scaling: halyard-host merge, solution folder moved, per type, 2 000 -> 200 000", "BM_MergeMoved",
       {2000, 20000, 200000}, ""},
      {"scaling: halyard-host merge, first import, per type, 2 000 -> 200 000", "BM_MergeFirstImport",
       {2000, 20000, 200000}, ""},
  };
  return figures;
}

struct MemoryFigure {
  std::string figure, name;
  double goal;  // MB; 0 reports only
  std::string baseline, baselineText;
};

const std::vector<MemoryFigure>& MemoryFigures() {
  static const std::vector<MemoryFigure> figures = {
      {"peak memory: halyard-host check, 20 000 types in sync", "BM_Check/20000", 100, "BM_BareParsePeak/20000",
       "bare parse of both Model documents:"},
      {"peak memory: halyard-host check, 20 000 types with members in sync", "BM_CheckGate", 0,
       "BM_BareParsePeak/20000", "bare parse of both Model documents (no members):"},
      {"peak memory: halyard-host check, 20 000 types, every file moved", "BM_CheckMoved/20000", 0,
       "BM_BareParsePeak/20000", "bare parse of both Model documents:"},
      {"peak memory: halyard-host check, 200 000 types", "BM_Check/200000", 0, "BM_BareParsePeak/200000",
       "bare parse of both Model documents:"},
      {"peak memory: halyard-host merge, solution folder moved, 20 000 types", "BM_MergeMoved/20000", 0,
       "BM_BareParsePeak/20000", "bare parse of both Model documents:"},
      {"peak memory: halyard-host merge, first import, 20 000 types", "BM_MergeFirstImport/20000", 0,
       "BM_BareParsePeak/20000", "bare parse of both Model documents:"},
  };
  return figures;
}

struct Line {
  std::string figure, goal, measured, baseline, verdict;
};

std::string Verdict(const Spread& s, double goal, bool below) {
  if (!s.ok()) return "not run";
  return (below ? s.median <= goal : s.median >= goal) ? "met" : "NOT MET";
}

std::string MinMedian(const Spread& s, int digits) { return Fixed(s.min, digits) + " / " + Fixed(s.median, digits); }

std::string Missing(const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (auto it = Failures().find(n); it != Failures().end()) return n + ": " + it->second;
  return {};
}

// measured ÷ baseline, min over min and median over median.
Line RatioOf(const std::string& figure, const Spread& a, const Spread& b, const std::string& measured,
             const std::string& baseline, double goal) {
  Spread r;
  if (a.ok() && b.ok()) r = {a.min / b.min, a.median / b.median};
  Line line{figure, "<= " + Fixed(goal, goal < 1 ? 2 : 1), MinMedian(r, 3),
            Duration(a.median) + " vs " + Duration(b.median), Verdict(r, goal, true)};
  if (std::string why = Missing({measured, baseline}); !why.empty()) line.baseline = why;
  return line;
}

// Of the wall times.
Line Ratio(const std::string& figure, const std::string& measured, const std::string& baseline, double goal) {
  return RatioOf(figure, Times(measured), Times(baseline), measured, baseline, goal);
}

// measured ÷ baseline where the benchmark measured its own baseline in the
// same iterations (counter `baselineCounter`): a ratio per repetition, then
// min and median of those. `measuredCounter` empty: the wall time. A goal
// of 0 reports the figure without a verdict.
Line PairedRatio(const std::string& figure, const std::string& name, const std::string& measuredCounter,
                 const std::string& baselineCounter, double goal) {
  std::vector<double> ratios, measured, baseline;
  for (const Sample& s : Results()[name]) {
    auto b = s.counters.find(baselineCounter);
    if (b == s.counters.end() || b->second <= 0) continue;
    double m = s.seconds;
    if (!measuredCounter.empty()) {
      auto it = s.counters.find(measuredCounter);
      if (it == s.counters.end()) continue;
      m = it->second;
    }
    ratios.push_back(m / b->second);
    measured.push_back(m);
    baseline.push_back(b->second);
  }
  Spread r = SpreadOf(ratios);
  Line line{figure, goal > 0 ? "<= " + Fixed(goal, goal < 1 ? 2 : 1) : "report", MinMedian(r, 3),
            Duration(SpreadOf(measured).median) + " vs " + Duration(SpreadOf(baseline).median) +
                " (in the same iterations)",
            goal > 0 ? Verdict(r, goal, true) : (r.ok() ? "" : "not run")};
  if (std::string why = Missing({name}); !why.empty()) line.baseline = why;
  return line;
}

// Time per item at the largest size ÷ at the smallest.
// When the largest size did not run (a merge of 200 000 types is more than
// a name array holds), the largest that did stands in, and the line says so.
Line Scaling(const std::string& figure, const std::string& function, const std::vector<int>& sizes,
             const std::string& suffix = {}) {
  auto nameOf = [&](int size) { return function + "/" + std::to_string(size) + suffix; };
  const std::string small = nameOf(sizes.front());
  size_t last = sizes.size() - 1;
  while (last > 1 && !Times(nameOf(sizes[last])).ok()) --last;
  const std::string large = nameOf(sizes[last]);
  Spread a = Times(large), b = Times(small);
  const double n = sizes[last], m = sizes.front();
  Spread r;
  if (a.ok() && b.ok()) r = {(a.min / n) / (b.min / m), (a.median / n) / (b.median / m)};
  std::string per;
  for (int size : sizes) {
    Spread t = Times(nameOf(size));
    per += (per.empty() ? "" : ", ") + Duration(t.median / size);
  }
  Line line{figure, "<= 1.5", MinMedian(r, 2), "per item " + per, Verdict(r, 1.5, true)};
  if (std::string why = Missing({small, large}); !why.empty()) {
    line.baseline = why;
  } else if (last + 1 < sizes.size()) {
    line.figure += " (to " + std::to_string(sizes[last]) + ")";
    line.baseline += "; " + Missing({nameOf(sizes.back())});
  }
  return line;
}

Line Value(const std::string& figure, const std::string& name, const std::string& counter, double goal,
           const std::string& baseline, int digits = 2) {
  Spread v = Counter(name, counter);
  Line line{figure, "<= " + Fixed(goal, goal < 10 ? 1 : 0), MinMedian(v, digits), baseline, Verdict(v, goal, true)};
  if (std::string why = Missing({name}); !why.empty()) line.baseline = why;
  return line;
}

// The calls that remain, most first ("Kind 1.51, Name 1.76, ...").
std::string CallsByMember(const std::string& name) {
  std::vector<std::pair<double, std::string>> members;
  if (Results()[name].empty()) return "n/a";
  for (const auto& [key, value] : Results()[name].front().counters)
    if (key.rfind("m:", 0) == 0) members.emplace_back(value, key.substr(2));
  std::sort(members.rbegin(), members.rend());
  std::string text;
  for (const auto& [value, member] : members) text += (text.empty() ? "" : ", ") + member + " " + Fixed(value, 2);
  return text;
}

void Print(const std::vector<Line>& lines) {
  const char* heads[] = {"figure", "goal", "min / median", "baseline in this run", ""};
  size_t width[5] = {};
  for (int c = 0; c < 5; ++c) width[c] = std::strlen(heads[c]);
  auto cells = [](const Line& l) { return std::vector<const std::string*>{&l.figure, &l.goal, &l.measured, &l.baseline, &l.verdict}; };
  for (const Line& l : lines) {
    auto c = cells(l);
    for (int i = 0; i < 5; ++i) width[i] = std::max(width[i], c[i]->size());
  }
  auto row = [&](const std::vector<std::string>& c) {
    std::printf("|");
    for (int i = 0; i < 5; ++i) std::printf(" %-*s |", static_cast<int>(width[i]), c[i].c_str());
    std::printf("\n");
  };
  row({heads[0], heads[1], heads[2], heads[3], heads[4]});
  std::printf("|");
  for (int i = 0; i < 5; ++i) std::printf("%s|", std::string(width[i] + 2, '-').c_str());
  std::printf("\n");
  for (const Line& l : lines) row({l.figure, l.goal, l.measured, l.baseline, l.verdict});
}

std::vector<Line> Figures() {
  std::vector<Line> lines;
  lines.push_back(PairedRatio("comparer, both directions, 100 000 types in namespaces ÷ warm parse of both",
                              "BM_CompareBoth/100000/1", "", "parse_seconds", 2.0));
  lines.push_back(PairedRatio("comparer, both directions, 100 000 types flat ÷ warm parse of both",
                              "BM_CompareBoth/100000/0", "", "parse_seconds", 2.0));
  lines.push_back(PairedRatio("stand-in load, 1 000 files, 10 000 types ÷ bare tree-sitter parse", "BM_LoadSolution", "",
                              "parse_seconds", 1.5));
  lines.push_back(PairedRatio("halyard-host check in sync, 20 000 types with members ÷ bare tree-sitter parse, elapsed",
                              "BM_CheckGate", "", "parse_seconds", 2.0));
  // The check's processor time holds the stand-ins' parse and code model on
  // four threads and the repository's load beside them: more than twice a
  // bare parse on one thread by design, so it is reported, not judged.
  lines.push_back(PairedRatio("halyard-host check in sync, 20 000 types with members ÷ bare parse, processor time",
                              "BM_CheckGate", "cpu_seconds", "parse_cpu_seconds", 0));
  lines.push_back(Value("automation calls per type, code-model walk (1 000 types, mix)", "BM_WalkCalls", "calls_per_type",
                        6, "per type: " + CallsByMember("BM_WalkCalls")));
  lines.push_back(Ratio("discovery, 300 projects, repeated pass ÷ first", "BM_DiscoveryRepeatedPass",
                        "BM_DiscoveryFirstPass", 0.1));
  for (const ScalingFigure& s : ScalingFigures()) lines.push_back(Scaling(s.figure, s.function, s.sizes, s.suffix));
  for (const MemoryFigure& m : MemoryFigures()) {
    Spread peak = Counter(m.name, "peak_mb");
    Spread base = Counter(m.baseline, "peak_mb");
    Line line{m.figure, m.goal > 0 ? "< " + Fixed(m.goal, 0) + " MB" : "report", MinMedian(peak, 1) + " MB",
              m.baselineText + " " + Fixed(base.median, 1) + " MB",
              m.goal > 0 ? Verdict(peak, m.goal, true) : (peak.ok() ? "" : "not run")};
    if (std::string why = Missing({m.name}); !why.empty()) line.baseline = why;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  // Freed memory stays with the process between iterations, for the
  // baselines and the measured code alike: otherwise each iteration of a
  // large parse faults its pages in afresh and the baseline is slowed by
  // what the measured code is spared (or the reverse).
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  if (bench::RunChild(argc, argv)) return 0;
  bench::SetSelf(argv[0]);

  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3";
  bool given = false;
  for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) args.insert(args.begin() + 1, repetitions.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  std::fprintf(stderr, "running the benchmarks\n");
  const auto started = std::chrono::steady_clock::now();
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::printf("\n");
  bench::Print(bench::Figures());
  const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
  std::printf("\nthe run took %.1f minutes\n", minutes);
  return 0;
}
