// The time track's hot paths: a 12-hour history of 4 curves at one sample a
// second appended and painted, a full rebuild after a time-scale change,
// and the memory that a one-week history track holds.
#include "controls/TimeTrack.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int64_t kStart = 1797292800;
constexpr int kCurves = 4;

std::unique_ptr<TGraphicControl2> MakeTrack(QWidget* host, int width, int height,
                                            bool historyScreen) {
  auto t = std::make_unique<TGraphicControl2>(host);
  t->SetBrushColor(0xFFFFFF);
  t->SetGridColorThickness(0x00C000, 1, 0xC0C0C0);
  t->SetHistoryScreen(historyScreen);
  for (int id = 1; id <= kCurves; ++id)
    t->InitializeCurvesList(id, 0, 100, 0x0000FF << (id % 3 * 8), id == 1 ? 2 : 1, "curve",
                            "unit", false, 0, false, -1, -1, false, 0, false, false, false, false,
                            0, id == 1 ? 6 : 0, 4, 0x00FFFF);
  t->DrawCurve(10, 4, width, height, kCurves, kStart, false, 4, 1, 2);
  return t;
}

void Feed(TGraphicControl2& t, int seconds, int step) {
  for (int s = 0; s < seconds; s += step)
    for (int id = 1; id <= kCurves; ++id)
      t.SetXY(50 + 40 * std::sin(s / (900.0 + 300 * id)), s, id, "unit", kStart + s, false);
}

size_t HeldBytes(const TGraphicControl2& t) {
  size_t bytes = static_cast<size_t>(t.BackBuffer().sizeInBytes());
  for (const auto& c : t.CurveList())
    bytes += (c->Points.capacity() + c->WrapPoints.capacity()) *
             sizeof(TGraphicControl2::point_struct);
  bytes += t.CommentList().capacity() * sizeof(TGraphicControl2::message_struct);
  return bytes;
}

void BM_Append12HoursAndPaint(benchmark::State& state) {
  QWidget host;
  for (auto _ : state) {
    auto t = MakeTrack(&host, 400, 8700, false);
    Feed(*t, 43200, 1);
    const QImage shown = t->grab().toImage();
    benchmark::DoNotOptimize(shown.constBits());
  }
  state.counters["samples"] = 43200.0 * kCurves;
}

void BM_RebuildAfterScaleChange(benchmark::State& state) {
  QWidget host;
  auto t = MakeTrack(&host, 400, 8700, false);
  Feed(*t, 43200, 1);
  int scale = 10;
  for (auto _ : state) {
    scale = scale == 10 ? 30 : 10;
    t->SetTimeScale(scale);
    t->SetRebuildScale(true);
    t->Paint();
    benchmark::DoNotOptimize(t->BackBuffer().constBits());
  }
}

void BM_WeekHistoryTrackMemory(benchmark::State& state) {
  QWidget host;
  const int step = static_cast<int>(state.range(0));
  size_t bytes = 0, image = 0;
  for (auto _ : state) {
    auto t = MakeTrack(&host, 300, 1000, true);
    Feed(*t, 604800, step);
    t->SetRebuildScale(true);
    t->Paint();  // sizes the track to one week
    bytes = HeldBytes(*t);
    image = static_cast<size_t>(t->BackBuffer().sizeInBytes());
    state.counters["height_px"] = t->height();
  }
  state.counters["held_MiB"] = double(bytes) / (1 << 20);
  state.counters["image_MiB"] = double(image) / (1 << 20);
  state.counters["point_bytes"] = sizeof(TGraphicControl2::point_struct);
}

} // namespace

BENCHMARK(BM_Append12HoursAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildAfterScaleChange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WeekHistoryTrackMemory)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
