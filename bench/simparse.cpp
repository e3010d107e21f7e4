// witsml-sim's request reading against the body's size: empty curve rows
// ("</>", dropped before parsing) and a deeply nested body. The reported
// complexity should be O(N).
#include "tools/witsml-sim/SimWorld.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_SimParseEmptyRows(benchmark::State& state) {
  std::string body;
  for (int64_t i = 0; i < state.range(0); ++i) body += "</>";
  for (auto _ : state) benchmark::DoNotOptimize(witsml::ParseRequest(body));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_SimParseEmptyRows)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity();

void BM_SimParseNested(benchmark::State& state) {
  std::string body = "<GetWells><Token>t</Token>";
  for (int64_t i = 0; i < state.range(0); ++i) body += "<a>";
  for (int64_t i = 0; i < state.range(0); ++i) body += "</a>";
  body += "</GetWells>";
  for (auto _ : state) benchmark::DoNotOptimize(witsml::ParseRequest(body));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SimParseNested)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

} // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
