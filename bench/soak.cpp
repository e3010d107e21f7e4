// Live screens left running: ten 40-control screens (bench/data/tick_screen.xml,
// and DepthScreen.xml copies when asked) against witsml-sim over TLS for a
// set time, with a short lithology refresh and auto-scroll period. Every
// sample prints the process's resident memory beside what the screens hold
// by part: track pictures (resident and used rows of their blocks), track
// samples, table rows, message rows, lithology intervals, malloc's heap,
// the error log and the reply cache. The figure is the resident growth per
// hour once every bounded part is full, in total and per screen, beside
// the growth the kept data explains. Then the screens are closed and opened
// again for a few cycles: each cycle's remainder after closing all.
//
//   bench_soak [--soak_minutes=6] [--soak_screens=10] [--soak_depth=0]
//              [--soak_cycles=3] [--soak_cycle_seconds=20] [--soak_kept_seconds=120]
//              [--soak_print_hours=0] [--soak_thp_off=1]
//
// What a live screen keeps is its history window or the last
// PrintShowDateHours, whichever is more (tables and time tracks); the bench
// makes both short so that they fill within the run. Goal: < 5 MB per hour
// for ten screens; cycle 2 and later within 10 MB of cycle 1's end.
#include "bench/BenchSupport.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/TimeUtil.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/threads/ReplyCache.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmapCache>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
  double minutes = 6;
  int screens = 10;
  int depthScreens = 0;  // of the screens, how many are DepthScreen.xml
  int cycles = 3;
  int cycleSeconds = 20;
  int keptSeconds = 120;
  int printHours = 0;
} g_opt;

Session g_session;
QString g_tickScreen, g_depthScreen;

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

size_t ResidentBytes() {
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f)
    return 0;
  long pages = 0, resident = 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
    resident = 0;
  fclose(f);
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

size_t FolderBytes(const QString& folder) {
  size_t bytes = 0;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    bytes += size_t(QFileInfo(it.next()).size());
  return bytes;
}

// Resident memory of the process's mappings, summed by kind: the heap,
// anonymous mappings (malloc's thread arenas and large blocks, thread
// stacks, picture rows), files (libraries, fonts, the database), the rest.
void PrintMappings(const char* when) {
  FILE* f = fopen("/proc/self/smaps", "r");
  if (!f)
    return;
  char line[512];
  std::string name;
  double heap = 0, anon = 0, files = 0, other = 0, anonHuge = 0;
  size_t bigAnon = 0;
  size_t currentSize = 0;
  while (fgets(line, sizeof line, f)) {
    unsigned long long a = 0, b = 0;
    char path[400] = "";
    if (sscanf(line, "%llx-%llx %*s %*s %*s %*s %399[^\n]", &a, &b, path) >= 2 &&
        strchr(line, '-') < strchr(line, ' ')) {
      name = path;
      currentSize = size_t(b - a);
      continue;
    }
    long kb = 0;
    if (sscanf(line, "Rss: %ld kB", &kb) == 1) {
      const double mb = double(kb) / 1024;
      if (name == "[heap]")
        heap += mb;
      else if (name.empty()) {
        anon += mb;
        if (currentSize >= (size_t(60) << 20))
          ++bigAnon;
      } else if (name[0] == '/')
        files += mb;
      else
        other += mb;
    } else if (sscanf(line, "AnonHugePages: %ld kB", &kb) == 1) {
      anonHuge += double(kb) / 1024;
    }
  }
  fclose(f);
  printf("%s: resident by mapping: heap %.1f MB, anonymous %.1f MB (%.1f MB of it in huge pages, "
         "%zu mappings of 60 MB or more), files %.1f MB, other %.1f MB\n",
         when, heap, anon, anonHuge, bigAnon, files, other);
}

// What the open screens hold, by part.
struct Parts {
  size_t resident = 0;
  size_t pictureResident = 0, pictureReserved = 0, pictureUsed = 0;
  int pictureBlocks = 0, tracks = 0;
  size_t sampleBytes = 0, samples = 0;
  size_t comments = 0;
  size_t tableRows = 0, messageRows = 0, intervals = 0;
  size_t heapUsed = 0, heapMapped = 0;
  size_t errorLog = 0, replyCache = 0;
  int threads = 0;
};

Parts Measure(const std::vector<std::unique_ptr<TMDIForm>>& windows) {
  Parts p;
  p.resident = ResidentBytes();
  const TLogTrack::RowBlockUse blocks = TLogTrack::RowBlocksInUse();
  p.pictureBlocks = blocks.blocks;
  p.pictureReserved = blocks.reserved;
  p.pictureResident = blocks.resident;
  for (const auto& w : windows) {
    p.threads += w->ThreadCount();
    for (TLogTrack* t : w->findChildren<TLogTrack*>()) {
      ++p.tracks;
      p.pictureUsed += t->PictureBytes();
    }
    for (TGraphicControl2* t : w->findChildren<TGraphicControl2*>()) {
      p.sampleBytes += t->Data().HeldBytes();
      p.comments += t->CommentList().size();
      for (const auto& c : t->CurveList())
        p.samples += c->Points.size();
    }
    for (TGraphicControl3* t : w->findChildren<TGraphicControl3*>())
      for (const auto& c : t->CurveList()) {
        p.samples += c->Points.size();
        p.sampleBytes += c->Points.capacity() * sizeof(c->Points[0]) +
                         c->WrapPoints.capacity() * sizeof(c->WrapPoints[0]);
      }
    for (QTreeWidget* t : w->findChildren<QTreeWidget*>())
      p.tableRows += size_t(t->topLevelItemCount());
    for (QTableWidget* g : w->findChildren<QTableWidget*>())
      p.messageRows += size_t(g->rowCount());
    for (TLithologyControl* l : w->findChildren<TLithologyControl*>())
      p.intervals += size_t(l->Intervals.size());
  }
  const struct mallinfo2 mi = mallinfo2();
  p.heapUsed = mi.uordblks + mi.hblkhd;
  p.heapMapped = mi.arena + mi.hblkhd;
  p.errorLog = size_t(QFileInfo(ErrorLogPath()).size());
  p.replyCache = FolderBytes(TReplyCache::DefaultFolder());
  return p;
}

void PrintHeader() {
  printf("%8s %9s %9s %9s %9s %6s %9s %9s %8s %8s %8s %7s %9s %8s %8s\n", "seconds", "rss_mb",
         "pic_res", "pic_used", "pic_resv", "blocks", "samples", "smp_mb", "comments", "tbl_rows",
         "msg_rows", "intvls", "heap_mb", "errlog_k", "cache_k");
}

void PrintParts(double seconds, const Parts& p) {
  printf("%8.0f %9.1f %9.1f %9.1f %9.0f %6d %9zu %9.2f %8zu %8zu %8zu %7zu %9.1f %8.0f %8.0f\n",
         seconds, Mb(double(p.resident)), Mb(double(p.pictureResident)), Mb(double(p.pictureUsed)),
         Mb(double(p.pictureReserved)), p.pictureBlocks, p.samples, Mb(double(p.sampleBytes)),
         p.comments, p.tableRows, p.messageRows, p.intervals, Mb(double(p.heapUsed)),
         double(p.errorLog) / 1024, double(p.replyCache) / 1024);
  fflush(stdout);
}

// Runs the event loop for ms, waking on events only.
void RunFor(int ms) {
  QTimer wake;
  wake.start(50);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

std::vector<std::unique_ptr<TMDIForm>> OpenScreens(int64_t start) {
  std::vector<std::unique_ptr<TMDIForm>> windows;
  for (int i = 0; i < g_opt.screens; ++i) {
    const QString& path = i < g_opt.depthScreens ? g_depthScreen : g_tickScreen;
    auto w = std::make_unique<TMDIForm>(nullptr, path, i + 1);
    w->resize(1600, 900);
    w->StartTime = start;
    w->KeptHistorySeconds = g_opt.keptSeconds;
    w->GetScreenObjects(true);
    w->show();
    w->PlayButtonRun("W-001", "WB-001-1");
    windows.push_back(std::move(w));
  }
  // Live once every window's real-time thread runs.
  QElapsedTimer guard;
  guard.start();
  auto live = [&] {
    for (const auto& w : windows)
      if (!w->RealTimeThread)
        return false;
    return true;
  };
  while (!live() && guard.elapsed() < 120000)
    RunFor(100);
  // Periodic passes come often, so that many of them fall into the run.
  for (const auto& w : windows) {
    w->RealTimeLithologyTimer->setInterval(5000);
    w->GraphAutoScrollTimer->setInterval(3000);
  }
  return windows;
}

void CloseScreens(std::vector<std::unique_ptr<TMDIForm>>& windows) {
  for (auto& w : windows)
    w->close();
  for (auto& w : windows)
    w->FormDestroy();
  windows.clear();
  // Deferred deletes and the threads' last events.
  RunFor(500);
}

int64_t StartTimeNow() { return platform::UtcNow() / 600 * 600; }

void BM_SoakLiveScreens(benchmark::State& state) {
  for (auto _ : state) {
    const Parts before = Measure({});
    printf("before opening: resident %.1f MB\n", Mb(double(before.resident)));
    PrintMappings("before opening");
    auto windows = OpenScreens(StartTimeNow());
    PrintHeader();
    QElapsedTimer clock;
    clock.start();
    const double total = g_opt.minutes * 60;
    // The bounded parts fill during the first half of the run; the growth
    // is taken over the second half.
    Parts half;
    double halfAt = 0;
    bool halfTaken = false;
    Parts p;
    while (clock.elapsed() < total * 1000) {
      RunFor(10000);
      const double s = double(clock.elapsed()) / 1000;
      p = Measure(windows);
      PrintParts(s, p);
      if (!halfTaken && s >= total / 2) {
        half = p;
        halfAt = s;
        halfTaken = true;
      }
    }
    const double span = double(clock.elapsed()) / 1000 - halfAt;
    const double perHour = 3600.0 / std::max(span, 1.0);
    auto rate = [&](size_t a, size_t b) { return Mb((double(b) - double(a)) * perHour); };
    const double rss = rate(half.resident, p.resident);
    const double kept = rate(half.pictureResident + half.sampleBytes,
                             p.pictureResident + p.sampleBytes);
    printf("growth over the last %.0f s: resident %.2f MB/h (%.2f per screen); pictures "
           "resident %.2f MB/h, samples %.2f MB/h, heap used %.2f MB/h\n",
           span, rss, rss / std::max(1, g_opt.screens),
           rate(half.pictureResident, p.pictureResident), rate(half.sampleBytes, p.sampleBytes),
           rate(half.heapUsed, p.heapUsed));
    state.counters["rss_mb_per_hour"] = rss;
    state.counters["rss_mb_per_hour_per_screen"] = rss / std::max(1, g_opt.screens);
    state.counters["kept_mb_per_hour"] = kept;
    state.counters["rss_open_mb"] = Mb(double(p.resident));
    state.counters["pictures_resident_mb"] = Mb(double(p.pictureResident));
    state.counters["pictures_used_mb"] = Mb(double(p.pictureUsed));
    CloseScreens(windows);

    std::vector<double> ends;
    ends.push_back(Mb(double(Measure({}).resident)));
    const Parts after1 = Measure({});
    PrintMappings("after cycle 1");
    printf("cycle 1 (the soak) ends at %.1f MB (opened from %.1f MB); heap used %.1f MB, "
           "heap held %.1f MB (before opening %.1f / %.1f)\n",
           ends.back(), Mb(double(before.resident)), Mb(double(after1.heapUsed)),
           Mb(double(after1.heapMapped)), Mb(double(before.heapUsed)), Mb(double(before.heapMapped)));
    for (int c = 2; c <= g_opt.cycles; ++c) {
      windows = OpenScreens(StartTimeNow());
      RunFor(g_opt.cycleSeconds * 1000);
      const Parts open = Measure(windows);
      CloseScreens(windows);
      const Parts closed = Measure({});
      PrintMappings(("after cycle " + std::to_string(c)).c_str());
      ends.push_back(Mb(double(closed.resident)));
      printf("cycle %d: open %.1f MB, closed %.1f MB (%+.1f MB from cycle 1), blocks left %d, "
             "heap used %.1f MB, heap held %.1f MB\n",
             c, Mb(double(open.resident)), ends.back(), ends.back() - ends.front(),
             closed.pictureBlocks, Mb(double(closed.heapUsed)), Mb(double(closed.heapMapped)));
    }
    double worst = 0;
    for (size_t i = 1; i < ends.size(); ++i)
      worst = std::max(worst, std::abs(ends[i] - ends[0]));
    state.counters["cycle1_remainder_mb"] = ends.front() - Mb(double(before.resident));
    state.counters["later_cycles_vs_cycle1_mb"] = worst;
    state.SetIterationTime(double(clock.elapsed()) / 1000);
  }
}
BENCHMARK(BM_SoakLiveScreens)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

bool TakeOption(const char* arg, const char* name, double& value) {
  const size_t n = strlen(name);
  if (strncmp(arg, name, n) != 0 || arg[n] != '=')
    return false;
  value = std::stod(arg + n + 1);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  // As the viewer's main sets it.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    double v = 0;
    if (TakeOption(argv[i], "--soak_minutes", v))
      g_opt.minutes = v;
    else if (TakeOption(argv[i], "--soak_screens", v))
      g_opt.screens = int(v);
    else if (TakeOption(argv[i], "--soak_depth", v))
      g_opt.depthScreens = int(v);
    else if (TakeOption(argv[i], "--soak_cycles", v))
      g_opt.cycles = int(v);
    else if (TakeOption(argv[i], "--soak_cycle_seconds", v))
      g_opt.cycleSeconds = int(v);
    else if (TakeOption(argv[i], "--soak_thp_off", v)) {
      // Transparent huge pages off for the process: what the pictures hold
      // without them.
      if (v != 0)
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    } else if (TakeOption(argv[i], "--soak_kept_seconds", v))
      g_opt.keptSeconds = int(v);
    else if (TakeOption(argv[i], "--soak_print_hours", v))
      g_opt.printHours = int(v);
    else
      rest.push_back(argv[i]);
  }
  int restCount = int(rest.size());
  QTemporaryDir dir;
  bench::UseFoldersIn(dir);
  QApplication app(restCount, rest.data());

  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.tls = true;
  witsml::SimServer server(o);
  if (!bench::LogIn(server, g_session) || !bench::TrustServerCa(server))
    return 1;
  g_session.PrintShowDateHours = g_opt.printHours;
  // Lithology threads ask again after their shortest rest (10 s).
  g_session.RefreshLithologyMin = 0;
  bench::MapWellbore(g_session, "W-001", "WB-001-1");
  g_tickScreen = QStringLiteral(MORWICK_BENCH_DATA "/tick_screen.xml");
  g_depthScreen = QCoreApplication::applicationDirPath() + QStringLiteral("/Screens/DepthScreen.xml");
  bench::SessionHost host(g_session);
  screen::SetHost(&host);
  // The simulator keeps every exchange; the bench forgets them so that
  // only the viewer's memory is measured.
  QTimer forget;
  QObject::connect(&forget, &QTimer::timeout, [&] { server.ClearExchanges(); });
  forget.start(1000);

  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  screen::SetHost(nullptr);
  localdb::CloseThreadDatabase();
  return 0;
}
