// The time track's hot paths, each beside its reference in the same run:
// - 12 hours of 4 curves at one sample a second appended and painted, for
//   the whole picture and for the rows a screen shows, against the same
//   work ending in a bare QPainter polyline of the same points into the
//   same image: each side makes a track and feeds it as the history plot
//   does (one list of samples a curve through AppendSamples, the lists
//   made before the timing), then the track paints and the reference draws
//   the polylines. The reference draws each curve with the track's own pen
//   width: four 1-px curves against 1-px polylines; with one 2-px curve,
//   against Qt's stroker for that curve and, apart, against 1-px polylines
//   for all; and, the goal's reference, against bare 1-px polylines of the
//   same points alone, without making or feeding a track; the feeding is
//   timed apart too;
// - the same with the sample screens' pens (2 px, their scales) and the
//   simulator's jittery values, against its goal of 100 ms and both
//   references;
// - a live track growing for 12 hours at 1 s per pixel, its second half
//   against its first (growth should cost what it adds);
// - a full rebuild after a time-scale change;
// - the memory a one-week history track holds, against 50 MB;
// - a live track at its row cap (65,536 rows, 387 px, the sample screen's
//   pens): what its picture costs kept whole at 32 bits, at 8 bits, packed
//   in stretches (zstd, as the track keeps rows out of view) at 32 and at 8
//   bits, and what bringing a stretch back into view costs: unpacking it and
//   painting it, against painting it kept whole, and against drawing it
//   again from its samples as a print page's slice does;
// - a tick at the row cap: a second's samples and a paint of the rows shown.
// Each round times the track and its references in turn, each with a track
// of its own; the figures are the medians of the rounds.
#include "bench/BenchSupport.h"
#include "controls/TimeTrack.h"
#include "tools/witsml-sim/SimWell.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <zstd.h>

// The same bench builds against tracks that keep rows packed and those that
// do not (the code before), for figures side by side.
#if __has_include("platform/PackedRows.h")
#include "platform/PackedRows.h"
#define TIMETRACK_PACKED_ROWS 1
#endif

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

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

constexpr int kDay = 43200;  // the samples of a 12-hour window


// The pens of a track's curves and the values they are fed.
struct CurveSet {
  struct Pen {
    float min, max;
    TColor color;
    int width;
  };
  std::vector<Pen> pens;
  std::vector<std::vector<float>> values;  // per curve, one a second (repeated past 12 h)
  float Value(int id, int s) const {
    const auto& v = values[size_t(id - 1)];
    return v[size_t(s) % v.size()];
  }
};

// Smooth test curves: the first of them 2 px, or all 1 px.
const CurveSet& Smooth(bool oneWide = true) {
  auto make = [](bool wide) {
    CurveSet c;
    for (int id = 1; id <= kCurves; ++id) {
      c.pens.push_back({0, 100, TColor(0x0000FF << (id % 3 * 8)), wide && id == 1 ? 2 : 1});
      auto& v = c.values.emplace_back(kDay);
      for (int s = 0; s < kDay; ++s)
        v[size_t(s)] = float(50 + 40 * std::sin(s / (900.0 + 300 * id)));
    }
    return c;
  };
  static const CurveSet thin = make(false), wide = make(true);
  return oneWide ? wide : thin;
}

// The sample screen's first track (hook load, weight on bit, rotary speed,
// torque: 2 px, their scales and colours) fed the simulator's values, which
// jitter from one second to the next.
const CurveSet& SampleScreen() {
  static const CurveSet set = [] {
    CurveSet c;
    witsml::SimWell well(42, kStart - 30 * 86400, 450.0);
    const struct {
      const char* standard;
      CurveSet::Pen pen;
    } curves[] = {{"HKLA", {0, 2500, 0x0000FF, 2}},
                  {"WOBA", {0, 250, 0x008000, 2}},
                  {"RPMA", {0, 200, 0xFF0000, 2}},
                  {"TQA", {0, 50, 0x800080, 2}}};
    for (const auto& k : curves) {
      c.pens.push_back(k.pen);
      const int channel = witsml::ChannelIndexByStandard(k.standard);
      auto& v = c.values.emplace_back(kDay);
      for (int s = 0; s < kDay; ++s)
        v[size_t(s)] = float(well.Value(channel, kStart + s));
    }
    return c;
  }();
  return set;
}

std::unique_ptr<TGraphicControl2> MakeTrack(QWidget* host, int timeScale, int width, int height,
                                            bool historyScreen,
                                            const CurveSet& curves = Smooth()) {
  auto t = std::make_unique<TGraphicControl2>(host);
  t->SetBrushColor(0xFFFFFF);
  t->SetGridColorThickness(0x00C000, 1, 0xC0C0C0);
  t->SetHistoryScreen(historyScreen);
  int id = 0;
  for (const CurveSet::Pen& p : curves.pens)
    t->InitializeCurvesList(++id, p.min, p.max, p.color, p.width, "curve", "unit", false, 0,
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

// Each curve's rows as the history plot hands them to a track: one list of
// samples a curve. Made before any timing: building them is the caller's
// work, not the track's.
using SampleLists = std::vector<std::vector<TGraphicControl2::Sample>>;
SampleLists MakeSamples(int from, int to, int step, const CurveSet& curves = Smooth()) {
  SampleLists lists(kCurves);
  for (int id = 1; id <= kCurves; ++id) {
    auto& samples = lists[size_t(id - 1)];
    samples.reserve(size_t((to - from + step - 1) / step));
    for (int s = from; s < to; s += step)
      samples.push_back({curves.Value(id, s), s, kStart + s});
  }
  return lists;
}

// As the history plot feeds a track: the curve's unit made once, each
// curve's list in turn, then a rebuild of the picture on its next paint
// (Feed); or as live samples arrive, one second of all curves after another
// (FeedLive).
void Feed(TGraphicControl2& t, const SampleLists& lists) {
  const QString unit = QStringLiteral("unit");
  for (int id = 1; id <= kCurves; ++id)
    t.AppendSamples(id, lists[size_t(id - 1)], unit, false);
  t.SetRebuildScale(true);
}

void FeedLive(TGraphicControl2& t, int from, int to) {
  const QString unit = QStringLiteral("unit");
  const CurveSet& curves = Smooth();
  for (int s = from; s < to; ++s)
    for (int id = 1; id <= kCurves; ++id)
      t.SetXY(curves.Value(id, s), s, id, unit, kStart + s, false);
}

// The points a track holds over all its curves: none means the bench fed
// it nothing and its figures are of empty work.
size_t HeldPoints(const TGraphicControl2& t) {
  size_t n = 0;
  for (const auto& c : t.CurveList())
    n += c->Points.size();
  return n;
}

// One curve's points as a QPainter polyline with the curve's pen.
void Polyline(QPainter& p, const QColor& color, int penWidth, const QVector<QPoint>& line) {
  QPen pen(color, penWidth);
  pen.setCapStyle(penWidth > 1 ? Qt::RoundCap : Qt::SquareCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.drawPolyline(line);
}

// A track made and fed as the measured one is, whose points then go as one
// polyline a curve into its own picture (cleared first): what making,
// feeding and drawing the samples costs at least. With the curves' own pens
// (a 2-px one through Qt's stroker), or with 1-px pens for all.
double ReferencePolyline(QWidget& host, const CurveSet& curves, const SampleLists& lists,
                         int width, bool onePixel, double* cpuMs) {
  const auto start = Clock::now();
  const double cpuStart = CpuMs();
  auto track = MakeTrack(&host, 10, width, 4400, false, curves);
  Feed(*track, lists);
  TGraphicControl2& t = *track;
  QImage& img = const_cast<QImage&>(t.BackBuffer());
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  QVector<QPoint> line;
  for (const auto& c : t.CurveList()) {
    line.resize(static_cast<qsizetype>(c->Points.size()));
    for (size_t i = 0; i < c->Points.size(); ++i)
      line[qsizetype(i)] = QPoint(c->Points[i].X, c->Points[i].Y);
    Polyline(p, platform::TColorToQColor(c->Color), onePixel ? 1 : c->LineThickness, line);
  }
  p.end();
  benchmark::DoNotOptimize(img.constBits());
  *cpuMs = CpuMs() - cpuStart;
  return Ms(start, Clock::now());
}

// The goal's reference: the track's points (worked out before the timing)
// as bare 1-px QPainter polylines into a picture of the track's size, made
// and cleared for them: what the user would wait for at least.
struct BareLines {
  QSize size;
  std::vector<std::pair<QColor, QVector<QPoint>>> lines;
};
BareLines BareLinesOf(QWidget& host, const CurveSet& curves, const SampleLists& lists,
                      int width) {
  auto t = MakeTrack(&host, 10, width, 4400, false, curves);
  Feed(*t, lists);
  BareLines b;
  b.size = t->BackBuffer().size();
  const int xz = t->Data().Xz();
  for (const auto& c : t->CurveList()) {
    QVector<QPoint> line;
    line.reserve(static_cast<qsizetype>(c->Points.size()));
    for (const auto& p : c->Points)
      line.append(QPoint(p.X * xz, p.Y));
    b.lines.emplace_back(platform::TColorToQColor(c->Color), std::move(line));
  }
  return b;
}
double BarePolyline(const BareLines& b, double* cpuMs) {
  const auto start = Clock::now();
  const double cpuStart = CpuMs();
  QImage img(b.size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& [color, line] : b.lines)
    Polyline(p, color, 1, line);
  p.end();
  benchmark::DoNotOptimize(img.constBits());
  *cpuMs = CpuMs() - cpuStart;
  return Ms(start, Clock::now());
}

// Each round times the track (made, fed, painted) and its references in
// turn, the track first in even rounds and last in odd ones.
void AppendAndPaint(benchmark::State& state, bool wholePicture, const CurveSet& curves,
                    int width) {
  QWidget host;
  bool widePen = false;
  for (const CurveSet::Pen& p : curves.pens)
    widePen = widePen || p.width > 1;
  const SampleLists lists = MakeSamples(0, kDay, 1, curves);
  const BareLines bareLines = BareLinesOf(host, curves, lists, width);
  std::vector<double> makeV, feedV, track, trackCpu, paint, thin, thinCpu, stroker, strokerCpu,
      bare, bareCpu;
  size_t round = 0;
  for (auto _ : state) {
    auto trackSide = [&] {
      const auto start = Clock::now();
      const double cpuStart = CpuMs();
      auto t = MakeTrack(&host, 10, width, 4400, false, curves);
      const auto made = Clock::now();
      Feed(*t, lists);
      const auto fed = Clock::now();
      if (HeldPoints(*t) == 0)
        bench::Fail(state, "the track holds no points after its feed");
      makeV.push_back(Ms(start, made));
      feedV.push_back(Ms(made, fed));
      const QRect shown = wholePicture ? t->rect()
                                       : QRect(0, std::max(0, 4320 - kShownRows), t->width(),
                                               kShownRows);
      benchmark::DoNotOptimize(Show(*t, shown).constBits());
      const double ms = Ms(start, Clock::now());
      trackCpu.push_back(CpuMs() - cpuStart);
      paint.push_back(Ms(fed, Clock::now()));
      state.SetIterationTime(ms / 1000);
      track.push_back(ms);
    };
    auto references = [&] {
      double cpu = 0;
      bare.push_back(BarePolyline(bareLines, &cpu));
      bareCpu.push_back(cpu);
      thin.push_back(ReferencePolyline(host, curves, lists, width, true, &cpu));
      thinCpu.push_back(cpu);
      if (widePen) {
        stroker.push_back(ReferencePolyline(host, curves, lists, width, false, &cpu));
        strokerCpu.push_back(cpu);
      }
    };
    bench::InTurn(round++, trackSide, references);
  }
  const double trackMs = bench::Median(track), cpuMs = bench::Median(trackCpu);
  const double samples = double(kDay) * kCurves;
  state.counters["samples"] = samples;
  state.counters["track_ms"] = trackMs;  // made, fed and painted
  state.counters["make_ms"] = bench::Median(makeV);
  state.counters["feed_ms"] = bench::Median(feedV);  // AppendSamples alone
  state.counters["feed_ns_per_sample"] = bench::Median(feedV) * 1e6 / samples;
  state.counters["paint_ms"] = bench::Median(paint);
  state.counters["track_cpu_ms"] = cpuMs;
  // Against the bare polylines of the same points (the goal: 2 at most).
  state.counters["bare_polyline_ms"] = bench::Median(bare);
  state.counters["ratio_bare"] = trackMs / bench::Median(bare);
  state.counters["cpu_ratio_bare"] = cpuMs / bench::Median(bareCpu);
  // Against 1-px polylines after the same making and feeding: the reference
  // of 1-px curves; beside the stroker's where a curve is wider.
  state.counters["reference_1px_ms"] = bench::Median(thin);
  state.counters["ratio_1px"] = trackMs / bench::Median(thin);
  state.counters["cpu_ratio_1px"] = cpuMs / bench::Median(thinCpu);
  if (widePen) {
    state.counters["reference_stroker_ms"] = bench::Median(stroker);
    state.counters["ratio_stroker"] = trackMs / bench::Median(stroker);
    state.counters["cpu_ratio_stroker"] = cpuMs / bench::Median(strokerCpu);
  }
}

// Four 1-px curves, and the same with the first curve 2 px.
void BM_Append12HoursAndPaintWhole(benchmark::State& state) {
  AppendAndPaint(state, true, Smooth(false), 400);
}
void BM_Append12HoursAndPaintWholeOne2px(benchmark::State& state) {
  AppendAndPaint(state, true, Smooth(true), 400);
}
void BM_Append12HoursAndPaintShown(benchmark::State& state) {
  AppendAndPaint(state, false, Smooth(false), 400);
}
// The sample screen's track (300 px wide), its pens and the simulator's data.
void BM_Append12HoursSampleScreenPens(benchmark::State& state) {
  SampleScreen();  // the values are made before the timing
  AppendAndPaint(state, true, SampleScreen(), 300);
  state.counters["goal_ms"] = 100;
  state.counters["vs_goal"] = state.counters["track_ms"] / 100;
}

// A live screen: 1 s per pixel, one sample a second for each curve, and a
// turn of the event loop with a paint of the shown rows every minute. The
// figures are the medians of the passes.
void BM_LiveTrackGrowing12Hours(benchmark::State& state) {
  QWidget host;
  std::vector<double> first, second, growth, total, cpu;
  int height = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpuStart = CpuMs();
    auto t = MakeTrack(&host, 1, 400, kShownRows, false);
    auto half = [&](int from, int to) {
      const auto a = Clock::now();
      for (int s = from; s < to; s += 60) {
        FeedLive(*t, s, s + 60);
        const int bottom = t->CurveList()[0]->Points.back().Y;
        const QRect shown(0, std::max(0, bottom - kShownRows), t->width(), kShownRows);
        benchmark::DoNotOptimize(Show(*t, shown).constBits());
        QCoreApplication::processEvents();
      }
      return Ms(a, Clock::now());
    };
    first.push_back(half(0, 21600));
    if (HeldPoints(*t) == 0) {
      bench::Fail(state, "the live track holds no points");
      break;
    }
    second.push_back(half(21600, 43200));
    growth.push_back(second.back() / first.back());
    height = t->height();
    const double ms = Ms(start, Clock::now());
    total.push_back(ms);
    cpu.push_back(CpuMs() - cpuStart);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["track_cpu_ms"] = bench::Median(cpu);
  state.counters["height_px"] = height;
  state.counters["first_6h_ms"] = bench::Median(first);
  state.counters["second_6h_ms"] = bench::Median(second);
  // Each pass's second half against its first: 1 when growth costs what it adds.
  state.counters["growth_ratio"] = bench::Median(growth);
  state.counters["track_ms"] = bench::Median(total);
  state.counters["reference_ms"] = 1000;
  state.counters["ratio"] = bench::Median(total) / 1000;
}

void BM_RebuildAfterScaleChange(benchmark::State& state) {
  QWidget host;
  auto t = MakeTrack(&host, 10, 400, 4400, false);
  Feed(*t, MakeSamples(0, kDay, 1));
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
  const SampleLists lists = MakeSamples(0, 604800, step);
  for (auto _ : state) {
    auto t = MakeTrack(&host, 10, 300, 1000, true);
    Feed(*t, lists);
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

// A live track at its row cap: 387 px at 10 s a pixel, the sample screen's
// pens and values, a comment an hour; drawn by a rebuild (as after a
// move-on), shown at the bottom.
constexpr int kCapWidth = 387;
constexpr int kCapSeconds = 652000;  // 65,200 rows: short of a move-on
std::unique_ptr<TGraphicControl2> TrackAtTheCap(QWidget* host) {
  const CurveSet& curves = SampleScreen();
  auto t = MakeTrack(host, 10, kCapWidth, 900, false, curves);
  Feed(*t, MakeSamples(0, kCapSeconds, 10, curves));
  for (int s = 0; s < kCapSeconds; s += 3600)
    t->AddComment(s, QStringLiteral("Connection at %1").arg(s), kStart + s);
  t->resize(kCapWidth, TLogTrack::kMaxHeight);
  t->DrawCurve(10, 4, kCapWidth, TLogTrack::kMaxHeight, kCurves, kStart, false, 4, 1, 2);
  t->SetRebuildScale(true);
  t->Paint();
  return t;
}

// Bytes of picture packed in stretches of 256 KB at zstd's level 1.
size_t PackedSize(const QImage& img, double* ms) {
  const size_t stretch = size_t(256) << 10;
  const size_t bytes = size_t(img.sizeInBytes());
  std::vector<char> out(ZSTD_compressBound(stretch));
  size_t total = 0;
  const auto a = Clock::now();
  for (size_t at = 0; at < bytes; at += stretch) {
    const size_t n = std::min(stretch, bytes - at);
    total += ZSTD_compress(out.data(), out.size(), img.constBits() + at, n, 1);
  }
  *ms = Ms(a, Clock::now());
  return total;
}

void BM_PictureAtTheRowCap(benchmark::State& state) {
  QWidget host;
  host.resize(kCapWidth, 800);
  for (auto _ : state) {
    auto t = TrackAtTheCap(&host);
    const QImage whole = t->BackBuffer().copy();  // a copy of our own: the track packs only rows nobody shares
    const QImage indexed = whole.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    double packMs = 0, packIndexedMs = 0;
    state.counters["rows"] = whole.height();
    state.counters["rgb32_MB"] = double(whole.sizeInBytes()) / 1e6;
    state.counters["indexed8_MB"] = double(indexed.sizeInBytes()) / 1e6;
    state.counters["indexed8_colours"] = double(indexed.colorCount());
    state.counters["rgb32_zstd_MB"] = double(PackedSize(whole, &packMs)) / 1e6;
    state.counters["indexed8_zstd_MB"] = double(PackedSize(indexed, &packIndexedMs)) / 1e6;
    state.counters["rgb32_zstd_pack_ms"] = packMs;
    state.counters["indexed8_zstd_pack_ms"] = packIndexedMs;
    // A stretch of 750 rows (what a screen shows) brought into view a
    // thousand rows apart: painted kept whole, unpacked and painted, drawn
    // again from its samples on a print window's slice.
    const int rows = 750;
    std::vector<int> tops;
    for (int top = 1000; top + rows < whole.height(); top += 6007)
      tops.push_back(top);
    std::vector<double> whole_ms, packed_ms, slice_ms;
    for (int top : tops) {
      const auto a = Clock::now();
      benchmark::DoNotOptimize(Show(*t, QRect(0, top, kCapWidth, rows)).constBits());
      whole_ms.push_back(Ms(a, Clock::now()));
    }
#ifdef TIMETRACK_PACKED_ROWS
    const auto p0 = Clock::now();
    t->PackRowsOutOfView(true);
    state.counters["track_pack_all_ms"] = Ms(p0, Clock::now());
    state.counters["track_packed_MB"] = double(t->PackedPictureBytes()) / 1e6;
    for (int top : tops) {
      t->PackRowsOutOfView(true);
      const auto a = Clock::now();
      benchmark::DoNotOptimize(Show(*t, QRect(0, top, kCapWidth, rows)).constBits());
      packed_ms.push_back(Ms(a, Clock::now()));
    }
    const TLogTrack::RowBlockUse use = TLogTrack::RowBlocksInUse();
    state.counters["track_resident_MB"] = double(use.resident) / 1e6;
#endif
    // The slice: a track of its own drawing the samples that reach the
    // stretch (and one each side) on a picture of the stretch's rows.
    auto slice = MakeTrack(&host, 10, kCapWidth, rows, false, SampleScreen());
    QImage view(kCapWidth, rows, QImage::Format_RGB32);
    for (int top : tops) {
      const auto a = Clock::now();
      slice->ClearSamples();
      slice->SetPrintWindow(top, whole.height(), 40);
      slice->SetPrintPicture(view);
      slice->DrawCurve(10, 4, kCapWidth, rows, kCurves, kStart, false, 4, 1, 2);
      for (int id = 1; id <= kCurves; ++id) {
        const int from = std::max(0, (top - 41) * 10), to = (top + rows + 41) * 10;
        for (int s2 = from / 10 * 10; s2 <= to; s2 += 10)
          slice->SetXY(SampleScreen().Value(id, s2), s2, id, QStringLiteral("unit"), kStart + s2, true);
      }
      benchmark::DoNotOptimize(slice->BackBuffer().constBits());
      slice_ms.push_back(Ms(a, Clock::now()));
    }
    slice->SetPrintPicture(QImage());
    state.counters["stretch_whole_paint_ms"] = bench::Median(whole_ms);
    if (!packed_ms.empty())
      state.counters["stretch_unpack_paint_ms"] = bench::Median(packed_ms);
    state.counters["stretch_slice_redraw_ms"] = bench::Median(slice_ms);
  }
}

// A tick at the row cap: each curve's sample of the second, a paint of the
// rows shown at the bottom, and a turn of the event loop (where packing
// runs); the per-tick figure over 600 ticks.
void BM_TickAtTheRowCap(benchmark::State& state) {
  QWidget host;
  host.resize(kCapWidth, 800);
  auto t = TrackAtTheCap(&host);
  const QString unit = QStringLiteral("unit");
  int s = kCapSeconds;
  for (auto _ : state) {
    const double cpu0 = CpuMs();
    const auto a = Clock::now();
    for (int k = 0; k < 600; ++k, ++s) {
      for (int id = 1; id <= kCurves; ++id)
        t->SetXY(SampleScreen().Value(id, s), s, id, unit, kStart + s, false);
      const int bottom = t->CurveList()[0]->Points.back().Y;
      benchmark::DoNotOptimize(Show(*t, QRect(0, std::max(0, bottom - 750), kCapWidth, 750)).constBits());
      QCoreApplication::processEvents();
    }
    state.SetIterationTime(Ms(a, Clock::now()) / 1000 / 600);
    state.counters["tick_cpu_us"] = (CpuMs() - cpu0) * 1000 / 600;
  }
  state.counters["rows"] = t->height();
}

} // namespace

BENCHMARK(BM_PictureAtTheRowCap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TickAtTheRowCap)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_Append12HoursAndPaintWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Append12HoursAndPaintWholeOne2px)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Append12HoursAndPaintShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Append12HoursSampleScreenPens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_LiveTrackGrowing12Hours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_RebuildAfterScaleChange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WeekHistoryTrackMemory)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  // Freed memory stays with the process, as in a viewer that has run a
  // while: otherwise each round's track pays again for the first touch of
  // the pages its points grow into, and the figures measure the kernel.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  QApplication app(argc, argv);
  return bench::RunBenchmarks(argc, argv);
}
