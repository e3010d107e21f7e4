// The print program's page composition at 300 dpi on an A4-sized page: a
// day of two time tracks with four curves at one sample every ten seconds,
// and 300 m of a depth track beside a lithology column.
#include "print/pages/PageComposer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int64_t kStart = 1797292800;
const tarrow::PageMetrics kA4{2364, 3390, tarrow::kPageDpi, true};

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

tarrow::PrintJobList Job(bool time) {
  tarrow::PrintJobList job;
  job.push_back(std::make_unique<tarrow::ScreenObject>());
  job[0]->type = time ? tarrow::PrintType::TimeGraph : tarrow::PrintType::DepthGraph;
  job[0]->startIndex = time ? int32_t(kStart) : 1500;
  job.push_back(std::make_unique<tarrow::ScreenObject>());
  job[1]->top = 40;
  job[0]->Children.push_back(job[1].get());
  if (time) {
    for (int g = 0; g < 2; ++g) {
      auto& r = AddColumn(job, tarrow::PrintType::TimeGraph, 5 + g, 10 + 310 * g);
      for (int c = 0; c < 4; ++c) {
        tarrow::CurveObj curve;
        curve.id = c;
        curve.max = 100;
        curve.Color = 0x0000FF << (c % 3 * 8);
        curve.LineThickness = 1;
        for (int s = 0; s <= 86400; s += 10)
          curve.Points.push_back({float(50 + 40 * std::sin(s / (900.0 + 300 * c))), s, 0});
        r.Curves.push_back(std::move(curve));
      }
    }
  } else {
    auto& d = AddColumn(job, tarrow::PrintType::DepthGraph, 5, 10);
    tarrow::CurveObj curve;
    curve.max = 150;
    curve.Color = 0x0000FF;
    curve.LineThickness = 1;
    for (int k = 0; k <= 600; ++k)
      curve.Points.push_back({float(75 + 60 * std::cos(k / 20.0)), 0, k * 0.5f});
    d.Curves.push_back(std::move(curve));
    auto& l = AddColumn(job, tarrow::PrintType::Lithology, 6, 320);
    const char* rocks[] = {"Sandstone.bmp", "Shale.bmp", "Limestone.bmp", "Coal.bmp"};
    for (int i = 0; i < 30; ++i) {
      l.Intervals.push_back({i, 1500 + 10 * i, 1510 + 10 * i});
      l.Lithologies.push_back({i, 1, 70, rocks[i % 4]});
      l.Lithologies.push_back({i, 2, 30, rocks[(i + 1) % 4]});
    }
  }
  return job;
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Composing is bound by fresh memory (pages, track pictures): the first
// touches are counted beside the time. CPU time is the whole process's, so
// that the figure means something on a loaded machine too.
void BM_BuildPages(benchmark::State& state) {
  tarrow::PrintJobList job = Job(state.range(0) == 0);
  tarrow::TPageComposer composer;
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    composer.BuildPages(job, kA4);
    benchmark::DoNotOptimize(composer.Pages.data());
    faults += MinorFaults() - before;
  }
  state.counters["pages"] = double(composer.Pages.size());
  state.counters["page_faults"] = double(faults) / double(state.iterations());
}

} // namespace

// 0: the day of time tracks; 1: the depth track and lithology column.
BENCHMARK(BM_BuildPages)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
