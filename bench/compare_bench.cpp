// The comparer on generated Model documents of 1 000 to 100 000 types,
// flat or nested in namespaces, with a few percent of the types changed,
// in both directions, next to the parse time of the same two documents in
// the same allocator state (see Report.cpp). Each iteration parses the two
// documents it compares; that parse, timed apart, is the comparer's
// baseline (counter "parse_seconds"): measured moments before the
// comparison, it sees the machine the comparison sees, where a baseline run
// minutes earlier may have seen one twice as fast or slow.
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "compare/CXMLComparer.h"

namespace {

// One side of a link. The model side lacks 1% of the code's classes, has
// 1% of its own, and differs in the file of another 1%; one namespace in
// fifty exists only in the model.
std::string MakeDocument(int types, bool nested, bool modelSide) {
  std::string xml = "<CodeModel Name=\"Bench\">";
  const int perNamespace = nested ? 100 : types;
  int open = 0;
  for (int i = 0; i < types; ++i) {
    if (nested && i % perNamespace == 0) {
      if (open) xml += "</Namespace></Namespace>";
      int ns = i / perNamespace;
      bool modelOnly = ns % 50 == 49;
      xml += "<Namespace Name=\"Outer" + std::to_string(ns % 10) + "_" + std::to_string(ns) + "\"><Namespace Name=\"" +
             (modelOnly && modelSide ? "ModelOnly" : "Inner") + std::to_string(ns) + "\">";
      open = 1;
    }
    const std::string n = std::to_string(i);
    if (i % 100 == 7 && modelSide) continue;  // only in the code
    if (i % 100 == 13) {
      if (!modelSide) continue;  // only in the model
    }
    switch (i % 10) {
      case 0:
        xml += "<Enum Name=\"Kind" + n + "\"><GenFile>C:\\src\\Kind" + n +
               ".cs</GenFile><Access>Public</Access><Attribute Name=\"A\"/><Attribute Name=\"B\"><Notes>b</Notes>"
               "</Attribute></Enum>";
        break;
      case 1:
        xml += "<Struct Name=\"Point" + n + "\"><GenFile>C:\\src\\Point" + n + ".cs</GenFile><Bases></Bases></Struct>";
        break;
      default: {
        std::string file = "C:\\src\\Type" + n + ".cs";
        if (i % 100 == 21 && modelSide) file = "C:\\old\\Type" + n + ".cs";
        xml += "<Class Name=\"Type" + n + "\"" + (i % 5 == 2 ? " IsLocked=\"True\"" : "") +
               "><GenLanguage>C#</GenLanguage><GenFile>" + file + "</GenFile></Class>";
      }
    }
  }
  if (open) xml += "</Namespace></Namespace>";
  xml += "</CodeModel>";
  return xml;
}

struct Pair {
  std::string code, model;
};

const Pair& Documents(int types, bool nested) {
  static std::map<std::pair<int, bool>, Pair> cache;
  auto& pair = cache[{types, nested}];
  if (pair.code.empty()) pair = {MakeDocument(types, nested, false), MakeDocument(types, nested, true)};
  return pair;
}

void Parse(pugi::xml_document& doc, const std::string& text) {
  if (!doc.load_buffer(text.data(), text.size())) std::abort();
}

// direction: 0 export (code target, model source), 1 import, 2 both in
// the order the analysis runs them.
void Compare(benchmark::State& state, int direction) {
  const Pair& docs = Documents(static_cast<int>(state.range(0)), state.range(1) != 0);
  halyard::CXMLComparer comparer([](const std::string& id) { return "C:\\src\\" + id + ".cs"; });
  size_t records = 0;
  double parseSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto parseStart = std::chrono::steady_clock::now();
    auto code = std::make_unique<pugi::xml_document>();
    auto model = std::make_unique<pugi::xml_document>();
    Parse(*code, docs.code);
    Parse(*model, docs.model);
    benchmark::DoNotOptimize(code->first_child());
    benchmark::DoNotOptimize(model->first_child());
    parseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - parseStart).count();
    state.ResumeTiming();
    records = 0;
    if (direction != 1) records += comparer.GetRequiredChanges(code->first_child(), model->first_child()).size();
    if (direction != 0) records += comparer.GetRequiredChanges(model->first_child(), code->first_child()).size();
    state.PauseTiming();
    code.reset();
    model.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["parse_seconds"] = parseSeconds / static_cast<double>(state.iterations());
}

void BM_CompareBoth(benchmark::State& state) { Compare(state, 2); }

// Nested at three sizes (the scaling figure), flat at the largest.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int types : {1000, 10000, 100000}) b->Args({types, 1});
  b->Args({100000, 0});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CompareBoth)->Apply(Sizes);

}  // namespace
