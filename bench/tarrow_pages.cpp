// The print program's page composition at 300 dpi on an A4-sized page,
// page by page as the preview and the printer ask for them: time jobs of
// 12 hours, 1, 2 and 7 days (two time tracks of four curves, a sample
// every ten seconds), a 5,000 m depth job (a depth track beside a
// lithology column), and the 1, 2 and 7 days again hatched (style 5 in
// both tracks), shaded (style 6 in both), both (5 in one, 6 in the other)
// and shaded with a hatched curve behind the pair (6 and a 5 in both),
// each beside its plain job: every round composes both, the plain job
// first in every other round, so that neither always meets the process as
// the other left it; `x_plain` is the median of the look's CPU times over
// the median of the plain job's, `peak_over_plain_MB` its peak over the
// plain job's peak. The first page alone, as the preview shows it when the
// job opens (the layout, the fill plan and page 1), is timed the same way.
// The reference fills the same number of page images with a bare QPainter
// fill: no composition can cost less than that.
//
// `peak_MB` is each job's own: the resident memory it added at its
// highest over what the process held when it began (what earlier jobs
// left is given back to the system first and not counted).
#include "bench/BenchMain.h"
#include "bench/Rounds.h"
#include "print/pages/PageComposer.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t kStart = 1797292800;
const tarrow::PageMetrics kA4{2364, 3390, tarrow::kPageDpi, true};

// The jobs by benchmark argument: the span, and what the first curve of
// each track is.
enum Kind { k12Hours, k24Hours, k48Hours, k7Days, kDepth5000 };
enum Look { kPlain, kHatched, kShaded, kHatchedAndShaded, kShadedAndHatchedBehind };
int SecondsOf(int kind) {
  switch (kind) {
  case k12Hours: return 12 * 3600;
  case k24Hours: return 24 * 3600;
  case k48Hours: return 48 * 3600;
  default: return 7 * 86400;
  }
}
// The style of curve c of track g.
int StyleOf(int look, int g, int c) {
  if (c == 2)
    return look == kShadedAndHatchedBehind ? 5 : 0;
  if (c != 0)
    return 0;
  switch (look) {
  case kHatched: return 5;
  case kShaded:
  case kShadedAndHatchedBehind: return 6;
  case kHatchedAndShaded: return g == 0 ? 5 : 6;
  default: return 0;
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

tarrow::PrintJobList Job(int kind, int look = kPlain) {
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
        curve.Curve_Style = StyleOf(look, g, c);
        if (curve.Curve_Style >= 5) {
          curve.Hashering_Style = c == 0 ? 4 : 5;
          curve.Hashering_Color = c == 0 ? 0x00C000 : 0xC000C0;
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

// A value of /proc/self/status in MB.
double StatusMB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0)
      return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return 0;
}

// The memory a job adds at its highest. Start gives back what earlier jobs
// freed and resets the kernel's high-water mark to what is resident now
// (writing 5 to clear_refs); Peak is the mark since, less that.
class JobPeak {
public:
  void Start() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    m_base = StatusMB("VmRSS:");
  }
  double Peak() const { return StatusMB("VmHWM:") - m_base; }

private:
  double m_base = 0;
};

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int PagesOf(int kind) {
  tarrow::PrintJobList job = Job(kind);
  tarrow::TPageComposer composer;
  composer.BuildPages(job, kA4);
  return composer.PageCount();
}

// A job's rounds: the CPU seconds of each and the highest peak.
struct Rounds {
  std::vector<double> cpu;
  double peak = 0;
};

// One round of compose into r, the peak's reset and reading off the clock
// (stopped already when paused).
template <class Compose>
void Round(benchmark::State& state, Rounds& r, bool paused, Compose&& compose) {
  JobPeak peak;
  if (!paused)
    state.PauseTiming();
  peak.Start();
  if (!paused)
    state.ResumeTiming();
  const double cpu0 = CpuSeconds();
  compose();
  r.cpu.push_back(CpuSeconds() - cpu0);
  if (!paused)
    state.PauseTiming();
  r.peak = std::max(r.peak, peak.Peak());
  if (!paused)
    state.ResumeTiming();
}

// Every round composes the job (timed) and, for a look, its plain job
// beside it with the clock stopped, the plain one first in every other
// round; the look's figures are set beside the plain job's by the medians
// of their rounds. Returns what the job's last compose returned.
template <class Compose>
int BesidePlain(benchmark::State& state, int kind, int look, Compose&& compose) {
  tarrow::PrintJobList job = Job(kind, look);
  tarrow::PrintJobList plainJob = look == kPlain ? tarrow::PrintJobList() : Job(kind);
  Rounds own, plain;
  int result = 0;
  size_t round = 0;
  for (auto _ : state) {
    auto ownRound = [&] { Round(state, own, false, [&] { result = compose(job); }); };
    auto plainRound = [&] {
      if (look == kPlain)
        return;
      state.PauseTiming();
      Round(state, plain, true, [&] { compose(plainJob); });
      state.ResumeTiming();
    };
    bench::InTurn(round++, plainRound, ownRound);
  }
  state.counters["peak_MB"] = own.peak;
  if (look != kPlain && bench::Median(plain.cpu) > 0) {
    state.counters["x_plain"] = bench::Median(own.cpu) / bench::Median(plain.cpu);
    state.counters["peak_over_plain_MB"] = own.peak - plain.peak;
  }
  return result;
}

// Every page of the job composed in turn, as printing asks for them;
// range(0) is the span, range(1) the look.
void BM_ComposePages(benchmark::State& state) {
  const int pages = BesidePlain(state, int(state.range(0)), int(state.range(1)),
                                [](tarrow::PrintJobList& job) {
                                  tarrow::TPageComposer composer;
                                  composer.BuildPages(job, kA4);
                                  const int n = composer.PageCount();
                                  for (int i = 0; i < n; ++i)
                                    benchmark::DoNotOptimize(composer.Page(i).constBits());
                                  return n;
                                });
  if (pages == 0)
    bench::Fail(state, "the job composed no pages");
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] =
      benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Page 1 of the job as the preview shows it when the job opens: every
// column laid out, the fills planned, page 1 composed.
void BM_FirstPage(benchmark::State& state) {
  const int pages = BesidePlain(state, int(state.range(0)), int(state.range(1)),
                                [](tarrow::PrintJobList& job) {
                                  tarrow::TPageComposer composer;
                                  composer.BuildPages(job, kA4);
                                  const QImage& page = composer.Page(0);
                                  benchmark::DoNotOptimize(page.constBits());
                                  return page.isNull() ? 0 : composer.PageCount();
                                });
  if (pages == 0)
    bench::Fail(state, "the job composed no first page");
}

// Each span's plain job, then its looks.
void SpansWithLooks(benchmark::internal::Benchmark* b) {
  for (int kind : {k24Hours, k48Hours, k7Days})
    for (int look : {kPlain, kHatched, kShaded, kHatchedAndShaded, kShadedAndHatchedBehind})
      b->Args({kind, look});
}

// The reference: the same number of page images, each filled white.
void BM_BareFill(benchmark::State& state) {
  const int pages = PagesOf(int(state.range(0)));
  if (pages == 0) {
    bench::Fail(state, "the job it stands beside composed no pages");
    return;
  }
  JobPeak peak;
  peak.Start();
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
  state.counters["peak_MB"] = peak.Peak();
}

} // namespace

// First argument 0: 12 h, 1: 24 h, 2: 48 h, 3: 7 days of time tracks; 4:
// 5,000 m of depth track and lithology column. Second: 0 plain, 1 hatched,
// 2 shaded, 3 hatched beside shaded, 4 shaded with a hatched curve behind;
// each span's plain job runs first.
BENCHMARK(BM_ComposePages)
    ->Args({k12Hours, kPlain})
    ->Args({kDepth5000, kPlain})
    ->Apply(SpansWithLooks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_FirstPage)
    ->Apply(SpansWithLooks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_BareFill)
    ->DenseRange(k12Hours, kDepth5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char** argv) {
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  QApplication app(argc, argv);
  {
    // Fonts, the logo and the program's first allocations are made before
    // the first job is measured, so that it is measured as the later ones.
    tarrow::PrintJobList job = Job(k12Hours, kHatchedAndShaded);
    tarrow::TPageComposer composer;
    composer.BuildPages(job, kA4);
    for (int i = 0; i < composer.PageCount(); ++i)
      benchmark::DoNotOptimize(composer.Page(i).constBits());
  }
  return bench::RunBenchmarks(argc, argv);
}
