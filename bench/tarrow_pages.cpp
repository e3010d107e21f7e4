// The print program's page composition at 300 dpi on an A4-sized page,
// page by page as the preview and the printer ask for them: time jobs of
// 12 hours, 24 hours, 48 hours and 7 days (two time tracks of four curves, a sample
// every ten seconds), the 7 days again with a hatched curve (style 5) in one
// track and shading between two curves (style 6) in the other, and a
// 5,000 m depth job (a depth track beside a lithology column). The reference fills the same number of page images
// with a bare QPainter fill: no composition can cost less than that.
#include "print/pages/PageComposer.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int64_t kStart = 1797292800;
const tarrow::PageMetrics kA4{2364, 3390, tarrow::kPageDpi, true};

// The jobs by benchmark argument.
enum Kind { k12Hours, k24Hours, k48Hours, k7Days, kDepth5000, k7DaysHatched };
int SecondsOf(int kind) {
  switch (kind) {
  case k12Hours: return 12 * 3600;
  case k24Hours: return 24 * 3600;
  case k48Hours: return 48 * 3600;
  default: return 7 * 86400;
  }
}

tarrow::ObjectFont Font(int size) {
  tarrow::ObjectFont f;
  f.Name = QStringLiteral("DejaVu Sans");
  f.size = size;
  return f;
}

tarrow::ScreenObject& AddColumn(tarrow::PrintJobList& job, int type, int id, int left) {
  auto r = std::make_unique<tarrow::ScreenObject>();
  r->type = type;
  r->id = id;
  r->left = left;
  r->width = 300;
  r->height = 600;
  r->scale = type == tarrow::PrintType::TimeGraph ? 10 : 0.5f;
  r->startIndex = job[0]->startIndex;
  r->startDepth = job[0]->startIndex;
  r->verticalLines = 4;
  r->backcolor = 0xFFFFFF;
  r->Gridcolor = 0xC0C0C0;
  r->headerColor = 0xE0FFFF;
  r->lineThickness = 1;
  r->CurveSpace = 20;
  r->Basefont = r->Commentfont = r->secBasetfont = r->CurveTextfont = r->Headerfont = Font(8);
  r->lithologyType = 'I';
  tarrow::ScreenObject& ref = *r;
  job[1]->Children.push_back(r.get());
  job.push_back(std::move(r));
  return ref;
}

tarrow::PrintJobList Job(int kind) {
  const bool time = kind != kDepth5000;
  tarrow::PrintJobList job;
  job.push_back(std::make_unique<tarrow::ScreenObject>());
  job[0]->type = time ? tarrow::PrintType::TimeGraph : tarrow::PrintType::DepthGraph;
  job[0]->startIndex = time ? int32_t(kStart) : 1500;
  job[0]->printtime = 6;
  job.push_back(std::make_unique<tarrow::ScreenObject>());
  job[1]->top = 40;
  job[0]->Children.push_back(job[1].get());
  if (time) {
    const int span = SecondsOf(kind);
    for (int g = 0; g < 2; ++g) {
      auto& r = AddColumn(job, tarrow::PrintType::TimeGraph, 5 + g, 10 + 310 * g);
      for (int c = 0; c < 4; ++c) {
        tarrow::CurveObj curve;
        curve.id = c;
        curve.max = 100;
        curve.Color = 0x0000FF << (c % 3 * 8);
        curve.LineThickness = 1;
        if (kind == k7DaysHatched && c == 0) {
          curve.Curve_Style = g == 0 ? 5 : 6;
          curve.Hashering_Style = 4;
          curve.Hashering_Color = 0x00C000;
        }
        curve.Points.reserve(size_t(span / 10 + 1));
        for (int s = 0; s <= span; s += 10)
          curve.Points.push_back({float(50 + 40 * std::sin(s / (900.0 + 300 * c))), s, 0});
        r.Curves.push_back(std::move(curve));
      }
      for (int s = 3600; s < span; s += 4 * 3600)
        r.Comments.push_back({s, QStringLiteral("Connection")});
    }
  } else {
    auto& d = AddColumn(job, tarrow::PrintType::DepthGraph, 5, 10);
    tarrow::CurveObj curve;
    curve.max = 150;
    curve.Color = 0x0000FF;
    curve.LineThickness = 1;
    for (int k = 0; k <= 10000; ++k)  // 5,000 m at 0.5 m
      curve.Points.push_back({float(75 + 60 * std::cos(k / 20.0)), 0, k * 0.5f});
    d.Curves.push_back(std::move(curve));
    auto& l = AddColumn(job, tarrow::PrintType::Lithology, 6, 320);
    const char* rocks[] = {"Sandstone.bmp", "Shale.bmp", "Limestone.bmp", "Coal.bmp"};
    for (int i = 0; i < 500; ++i) {
      l.Intervals.push_back({i, 1500 + 10 * i, 1510 + 10 * i});
      l.Lithologies.push_back({i, 1, 70, rocks[i % 4]});
      l.Lithologies.push_back({i, 2, 30, rocks[(i + 1) % 4]});
    }
  }
  return job;
}

// Peak resident memory since the last reset, in MB (the kernel's
// high-water mark; writing 5 to clear_refs resets it).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

int PagesOf(int kind) {
  tarrow::PrintJobList job = Job(kind);
  tarrow::TPageComposer composer;
  composer.BuildPages(job, kA4);
  return composer.PageCount();
}

// Every page of the job composed in turn, as printing asks for them.
void BM_ComposePages(benchmark::State& state) {
  tarrow::PrintJobList job = Job(int(state.range(0)));
  ResetPeak();
  int pages = 0;
  for (auto _ : state) {
    tarrow::TPageComposer composer;
    composer.BuildPages(job, kA4);
    pages = composer.PageCount();
    for (int i = 0; i < pages; ++i)
      benchmark::DoNotOptimize(composer.Page(i).constBits());
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] =
      benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMB();
}

// The reference: the same number of page images, each filled white.
void BM_BareFill(benchmark::State& state) {
  const int pages = PagesOf(int(state.range(0)));
  ResetPeak();
  for (auto _ : state) {
    for (int i = 0; i < pages; ++i) {
      QImage page(kA4.Width, kA4.Height, QImage::Format_RGB32);
      QPainter p(&page);
      p.fillRect(page.rect(), Qt::white);
      p.end();
      benchmark::DoNotOptimize(page.constBits());
    }
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] =
      benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMB();
}

} // namespace

// 0: 12 h, 1: 24 h, 2: 48 h, 3: 7 days of time tracks; 4: 5,000 m of depth
// track and lithology column; 5: 7 days with hatching and shading.
BENCHMARK(BM_ComposePages)
    ->DenseRange(k12Hours, k7DaysHatched)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_BareFill)
    ->DenseRange(k12Hours, kDepth5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
