// Throughput of the Base64 and MD5 codecs.
#include "common/Base64.h"
#include "common/MD5.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
std::string Payload(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

void BM_Base64Encode(benchmark::State& state) {
  const std::string data = Payload(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(Base64Encode(data));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Base64Decode(benchmark::State& state) {
  const std::string text = Base64Encode(Payload(static_cast<size_t>(state.range(0))));
  std::vector<uint8_t> out(text.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(Base64Decode(text, out.data(), out.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_MD5(benchmark::State& state) {
  const std::string data = Payload(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    MD5 md;
    md.Update(data);
    uint8_t digest[16];
    md.Finish(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(BM_Base64Encode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Base64Decode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_MD5)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK_MAIN();
