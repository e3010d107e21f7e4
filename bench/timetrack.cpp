// The time track's hot paths, each beside its reference in the same run:
// - 12 hours of 4 curves at one sample a second appended and painted, for
//   the whole picture and for the rows a screen shows, against a bare
//   QPainter polyline of the same points into the same image;
// - a live track growing for 12 hours at 1 s per pixel, its second half
//   against its first (growth should cost what it adds);
// - a full rebuild after a time-scale change;
// - the memory a one-week history track holds, against 50 MB.
#include "controls/TimeTrack.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr int64_t kStart = 1797292800;
constexpr int kCurves = 4;
constexpr int kShownRows = 600;  // a screen's track window

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
// CPU time of this thread: beside the wall time, a figure that a loaded
// machine does not stretch by the time the thread waits for a core.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TColor CurveColor(int id) { return 0x0000FF << (id % 3 * 8); }
int CurveWidth(int id) { return id == 1 ? 2 : 1; }
float Sample(int s, int id) { return 50 + 40 * std::sin(s / (900.0 + 300 * id)); }

std::unique_ptr<TGraphicControl2> MakeTrack(QWidget* host, int timeScale, int width, int height,
                                            bool historyScreen) {
  auto t = std::make_unique<TGraphicControl2>(host);
  t->SetBrushColor(0xFFFFFF);
  t->SetGridColorThickness(0x00C000, 1, 0xC0C0C0);
  t->SetHistoryScreen(historyScreen);
  for (int id = 1; id <= kCurves; ++id)
    t->InitializeCurvesList(id, 0, 100, CurveColor(id), CurveWidth(id), "curve", "unit", false, 0,
                            false, -1, -1, false, 0, false, false, false, false, 0, 0, 4,
                            0x00FFFF);
  t->DrawCurve(timeScale, 4, width, height, kCurves, kStart, false, 4, 1, 2);
  return t;
}

// What a screen gets of the track: the rows shown, painted by the widget
// into a window surface that, like a window's, lives on between paints.
const QImage& Show(TGraphicControl2& t, const QRect& shown) {
  static QImage surface;
  if (surface.width() < shown.width() || surface.height() < shown.height()) {
    surface = QImage(shown.width(), std::max(shown.height(), 4800), QImage::Format_RGB32);
    surface.fill(Qt::black);
  }
  t.render(&surface, QPoint(), QRegion(shown), QWidget::RenderFlags());
  return surface;
}

void Feed(TGraphicControl2& t, int from, int to, int step) {
  for (int s = from; s < to; s += step)
    for (int id = 1; id <= kCurves; ++id)
      t.SetXY(Sample(s, id), s, id, "unit", kStart + s, false);
}

// The same points as one polyline a curve, with the curves' pens, into the
// same image (the track's own picture, cleared first): what drawing the
// samples costs at least.
double ReferencePolyline(TGraphicControl2& t, double* cpuMs = nullptr) {
  QImage& img = const_cast<QImage&>(t.BackBuffer());
  const auto start = Clock::now();
  const double cpuStart = CpuMs();
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  QVector<QPoint> line;
  for (const auto& c : t.CurveList()) {
    line.resize(static_cast<qsizetype>(c->Points.size()));
    for (size_t i = 0; i < c->Points.size(); ++i)
      line[qsizetype(i)] = QPoint(c->Points[i].X, c->Points[i].Y);
    QPen pen(platform::TColorToQColor(c->Color), c->LineThickness);
    pen.setCapStyle(c->LineThickness > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(line);
  }
  p.end();
  benchmark::DoNotOptimize(img.constBits());
  if (cpuMs != nullptr)
    *cpuMs = CpuMs() - cpuStart;
  return Ms(start, Clock::now());
}

void AppendAndPaint(benchmark::State& state, bool wholePicture) {
  QWidget host;
  // The fastest run of each: the machine is shared, and load only adds.
  double track = 1e9, reference = 1e9, paintMs = 1e9, trackCpu = 1e9, referenceCpu = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpuStart = CpuMs();
    auto t = MakeTrack(&host, 10, 400, 4400, false);
    Feed(*t, 0, 43200, 1);
    const auto fed = Clock::now();
    const QRect shown = wholePicture ? t->rect()
                                     : QRect(0, std::max(0, 4320 - kShownRows), t->width(),
                                             kShownRows);
    benchmark::DoNotOptimize(Show(*t, shown).constBits());
    const double ms = Ms(start, Clock::now());
    const double painted = Ms(fed, Clock::now());
    trackCpu = std::min(trackCpu, CpuMs() - cpuStart);
    state.SetIterationTime(ms / 1000);
    track = std::min(track, ms);
    double refCpu = 0;
    reference = std::min(reference, ReferencePolyline(*t, &refCpu));
    referenceCpu = std::min(referenceCpu, refCpu);
    paintMs = std::min(paintMs, painted);
  }
  state.counters["samples"] = 43200.0 * kCurves;
  state.counters["track_ms"] = track;
  state.counters["paint_ms"] = paintMs;
  state.counters["reference_ms"] = reference;
  state.counters["ratio"] = track / reference;
  state.counters["track_cpu_ms"] = trackCpu;
  state.counters["reference_cpu_ms"] = referenceCpu;
  state.counters["cpu_ratio"] = trackCpu / referenceCpu;
}

void BM_Append12HoursAndPaintWhole(benchmark::State& state) { AppendAndPaint(state, true); }
void BM_Append12HoursAndPaintShown(benchmark::State& state) { AppendAndPaint(state, false); }

// A live screen: 1 s per pixel, one sample a second for each curve, and a
// turn of the event loop with a paint of the shown rows every minute.
void BM_LiveTrackGrowing12Hours(benchmark::State& state) {
  QWidget host;
  double first = 1e9, second = 1e9, total = 1e9, cpu = 1e9;
  int height = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpuStart = CpuMs();
    auto t = MakeTrack(&host, 1, 400, kShownRows, false);
    auto half = [&](int from, int to) {
      const auto a = Clock::now();
      for (int s = from; s < to; s += 60) {
        Feed(*t, s, s + 60, 1);
        const int bottom = t->CurveList()[0]->Points.back().Y;
        const QRect shown(0, std::max(0, bottom - kShownRows), t->width(), kShownRows);
        benchmark::DoNotOptimize(Show(*t, shown).constBits());
        QCoreApplication::processEvents();
      }
      return Ms(a, Clock::now());
    };
    first = std::min(first, half(0, 21600));
    second = std::min(second, half(21600, 43200));
    height = t->height();
    const double ms = Ms(start, Clock::now());
    total = std::min(total, ms);
    cpu = std::min(cpu, CpuMs() - cpuStart);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["track_cpu_ms"] = cpu;
  state.counters["height_px"] = height;
  state.counters["first_6h_ms"] = first;
  state.counters["second_6h_ms"] = second;
  state.counters["growth_ratio"] = second / first;  // 1 when growth costs what it adds
  state.counters["track_ms"] = total;
  state.counters["reference_ms"] = 1000;
  state.counters["ratio"] = total / 1000;
}

void BM_RebuildAfterScaleChange(benchmark::State& state) {
  QWidget host;
  auto t = MakeTrack(&host, 10, 400, 4400, false);
  Feed(*t, 0, 43200, 1);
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
  size_t bytes = 0, image = 0, points = 0;
  for (auto _ : state) {
    auto t = MakeTrack(&host, 10, 300, 1000, true);
    Feed(*t, 0, 604800, step);
    t->SetRebuildScale(true);
    t->Paint();  // sizes the track to one week
    image = static_cast<size_t>(t->BackBuffer().sizeInBytes());
    points = t->Data().HeldBytes();
    bytes = image + points;
    state.counters["height_px"] = t->height();
  }
  state.counters["held_MB"] = double(bytes) / 1e6;
  state.counters["image_MB"] = double(image) / 1e6;
  state.counters["points_MB"] = double(points) / 1e6;
  state.counters["reference_MB"] = 50;
  state.counters["ratio"] = double(bytes) / 50e6;
  state.counters["point_bytes"] = sizeof(TGraphicControl2::point_struct);
}

} // namespace

BENCHMARK(BM_Append12HoursAndPaintWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Append12HoursAndPaintShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LiveTrackGrowing12Hours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildAfterScaleChange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WeekHistoryTrackMemory)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
