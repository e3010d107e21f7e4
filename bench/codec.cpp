// Throughput of the Base64 and MD5 codecs, each timed in the same loop as
// OpenSSL's codec on the same bytes. The reported time is ours; the counters
// give both throughputs and ours / reference (above 1: ours is faster).
// Timed in thread CPU time: the codecs never wait, and on a shared machine
// wall time mostly measures the other programs.
#include "common/Base64.h"
#include "common/MD5.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string Payload(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Runs ours and the reference alternately, in batches of about 1 MiB so
// that the clock's own cost does not count, and reports both.
template <class Ours, class Reference>
void Paired(benchmark::State& state, size_t bytes, Ours ours, Reference reference) {
  const int batch = static_cast<int>(std::max<size_t>(1, (1 << 20) / bytes));
  double oursSeconds = 0, refSeconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < batch; ++i)
      ours();
    const double t1 = ThreadSeconds();
    for (int i = 0; i < batch; ++i)
      reference();
    const double t2 = ThreadSeconds();
    const double s = t1 - t0;
    oursSeconds += s;
    refSeconds += t2 - t1;
    state.SetIterationTime(s);
  }
  const double total = double(state.iterations()) * batch * double(bytes);
  state.counters["MB_per_s"] = oursSeconds > 0 ? total / oursSeconds / 1e6 : 0;
  state.counters["ref_MB_per_s"] = refSeconds > 0 ? total / refSeconds / 1e6 : 0;
  state.counters["vs_ref"] = oursSeconds > 0 ? refSeconds / oursSeconds : 0;
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

// Reference: EVP_EncodeBlock (no line breaks, the same output).
void BM_Base64Encode(benchmark::State& state) {
  const std::string data = Payload(static_cast<size_t>(state.range(0)));
  std::vector<unsigned char> ref((data.size() + 2) / 3 * 4 + 1);
  Paired(
      state, data.size(), [&] { benchmark::DoNotOptimize(Base64Encode(data)); },
      [&] {
        benchmark::DoNotOptimize(EVP_EncodeBlock(
            ref.data(), reinterpret_cast<const unsigned char*>(data.data()), int(data.size())));
      });
}

// Throughput of the encoded text. Reference: EVP_DecodeBlock.
void BM_Base64Decode(benchmark::State& state) {
  const std::string text = Base64Encode(Payload(static_cast<size_t>(state.range(0))));
  std::vector<uint8_t> out(text.size());
  std::vector<unsigned char> ref(text.size());
  if (Base64Decode(text, out.data(), out.size()) != size_t(state.range(0)))
    state.SkipWithError("decode gave the wrong length");
  Paired(
      state, text.size(),
      [&] { benchmark::DoNotOptimize(Base64Decode(text, out.data(), out.size())); },
      [&] {
        benchmark::DoNotOptimize(EVP_DecodeBlock(
            ref.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size())));
      });
}

// Reference: OpenSSL's MD5 through EVP_Digest.
void BM_MD5(benchmark::State& state) {
  const std::string data = Payload(static_cast<size_t>(state.range(0)));
  const EVP_MD* md5 = EVP_md5();
  Paired(
      state, data.size(),
      [&] {
        MD5 md;
        md.Update(data);
        uint8_t digest[16];
        md.Finish(digest);
        benchmark::DoNotOptimize(digest);
      },
      [&] {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_Digest(data.data(), data.size(), digest, &n, md5, nullptr);
        benchmark::DoNotOptimize(digest);
      });
}
} // namespace

BENCHMARK(BM_Base64Encode)->Arg(1 << 10)->Arg(1 << 20)->UseManualTime();
BENCHMARK(BM_Base64Decode)->Arg(1 << 10)->Arg(1 << 20)->UseManualTime();
BENCHMARK(BM_MD5)->Arg(1 << 10)->Arg(1 << 20)->UseManualTime();
int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
