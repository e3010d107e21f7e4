// Live screens as users run them: ten screens, half the program's
// DrillingOverview.xml and half its DepthScreen.xml, against witsml-sim
// over TLS, with the viewer's default settings: a pass every
// RefreshControlsSec, tables that keep the history window or the last
// PrintShowDateHours, time tracks that keep their rows up to the height
// limit. The simulated well's clock runs --soak_speed times the wall clock,
// so that a week of the well goes by within the run and every kept part
// reaches its bound: a time track at 10 s a pixel its 65,536 rows, a time
// table its twelve hours of rows.
//
// Every sample prints the process's resident memory beside what the
// screens keep by part (track pictures: their rows in place and what the
// rows packed away hold; samples, table rows, message rows, lithology
// intervals) and what that kept data explains in bytes. The
// table at the end gives, for the phase before every bound was reached,
// the phase after and that phase's last half, per hour of the run (a pass
// a second, as users run it): the resident growth, what the kept data
// explains and the difference, and the CPU time the viewer's threads
// spent. At the bounds the well's clock then runs as the wall clock's for
// --soak_real_minutes: the table "at the bounds" gives resident memory and
// what each part holds, and the CPU the screens take at the real pass a
// second. Then the screens are closed and opened again for a few cycles:
// each cycle's remainder after closing all.
//
// With --soak_tick=N the bench opens N 40-control screens
// (bench/data/tick_screen.xml) on a well whose clock is the wall clock's,
// runs --soak_real_minutes and reports only their CPU by thread: the
// user's thread, the real-time workers (their connections, TLS resumption
// and reply walks) and the rest.
//
//   bench_soak [--soak_minutes=16] [--soak_overview=5] [--soak_depth=5]
//              [--soak_speed=2000] [--soak_cycles=3] [--soak_cycle_seconds=20]
//              [--soak_real_minutes=3] [--soak_tick=0] [--soak_thp_off=0]
//
// A run whose screens saw no data exits non-zero at the first look that
// shows it: a screen that took in no live value since the look before (or
// since it opened), a failure entry in the error log since the screens
// were asked to open (counted by class; the tracks' notes at their row
// cap are notes, not failures), no request answered, or no samples.
//
// Goals: once every bound is reached, resident growth below 5 MB an hour
// for ten screens; before that, growth within 10 % of what the kept data
// explains; cycle 2 and later within 10 MB of cycle 1's end.
#include "bench/BenchSupport.h"
#include "bench/LiveValues.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/TimeUtil.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/threads/ReplyCache.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

// The same bench runs against pictures that pack their rows and pictures
// that do not (the code before), for figures side by side.
#if __has_include("platform/PackedRows.h")
#define SOAK_PACKED_ROWS 1
#endif

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
  double minutes = 16;
  int overview = 5;  // DrillingOverview.xml screens
  int depth = 5;     // DepthScreen.xml screens
  double speed = 2000;  // seconds of the well per second of the run
  int cycles = 3;
  int cycleSeconds = 20;
  double realMinutes = 3;
  int tick = 0;  // 40-control screens at the real clock, CPU only
} g_opt;

Session g_session;
QString g_overviewScreen, g_depthScreen;
witsml::SimServer* g_server = nullptr;
// Requests witsml-sim answered, counted as the bench forgets them.
size_t g_answered = 0;
// The live values each open screen took in, as the looks (Measure) saw them.
bench::LiveValues g_live;

void ForgetExchanges() {
  for (const witsml::Exchange& e : g_server->Exchanges())
    g_answered += e.status == 200 ? 1 : 0;
  g_server->ClearExchanges();
}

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

size_t HeapUsed() {
  const struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

size_t FolderBytes(const QString& folder) {
  size_t bytes = 0;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    bytes += size_t(QFileInfo(it.next()).size());
  return bytes;
}

// CPU seconds of the process's threads: the user's thread (the one the
// program started on), the viewer's workers ("mw:" and their job) and the
// rest (the in-process server's threads, Qt's own).
struct Cpu {
  double gui = 0, workers = 0, rest = 0;
  // Times the workers went to sleep of their own accord: each is a wake-up
  // to come.
  double workerSleeps = 0;
  double Viewer() const { return gui + workers; }
};

Cpu ThreadCpu() {
  Cpu cpu;
  const double tick = double(sysconf(_SC_CLK_TCK));
  const QString self = QString::number(getpid());
  for (const QString& id :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(QStringLiteral("/proc/self/task/") + id + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly))
      continue;
    const QByteArray stat = f.readAll();
    // pid (comm) state ... utime is field 14, stime 15; comm may hold blanks.
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
      continue;
    const QByteArray comm = stat.mid(open + 1, close - open - 1);
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
      continue;
    const double s = (fields[11].toDouble() + fields[12].toDouble()) / tick;
    if (id == self) {
      cpu.gui += s;
    } else if (comm.startsWith("mw:")) {
      cpu.workers += s;
      QFile st(QStringLiteral("/proc/self/task/") + id + QStringLiteral("/status"));
      if (st.open(QIODevice::ReadOnly))
        for (const QByteArray& line : st.readAll().split('\n'))
          if (line.startsWith("voluntary_ctxt_switches:"))
            cpu.workerSleeps += line.mid(24).trimmed().toDouble();
    } else {
      cpu.rest += s;
    }
  }
  return cpu;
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
  while (fgets(line, sizeof line, f)) {
    unsigned long long a = 0, b = 0;
    char path[400] = "";
    if (sscanf(line, "%llx-%llx %*s %*s %*s %*s %399[^\n]", &a, &b, path) >= 2 &&
        strchr(line, '-') < strchr(line, ' ')) {
      name = path;
      continue;
    }
    long kb = 0;
    if (sscanf(line, "Rss: %ld kB", &kb) == 1) {
      const double mb = double(kb) / 1024;
      if (name == "[heap]")
        heap += mb;
      else if (name.empty())
        anon += mb;
      else if (name[0] == '/')
        files += mb;
      else
        other += mb;
    } else if (sscanf(line, "AnonHugePages: %ld kB", &kb) == 1) {
      anonHuge += double(kb) / 1024;
    }
  }
  fclose(f);
  printf("%s: resident by mapping: heap %.1f MB, anonymous %.1f MB (%.1f MB of it in huge "
         "pages), files %.1f MB, other %.1f MB\n",
         when, heap, anon, anonHuge, files, other);
}

// Heap bytes one row of a kind costs, measured on a scratch widget filled
// the way the screens fill theirs, with texts of the same length.
struct RowCosts {
  double tableRow = 0;    // per column count: tableRow * columns + tableRowBase
  double tableRowBase = 0;
  double messageRow = 0;
  double interval = 0;
};
RowCosts g_costs;

void MeasureRowCosts() {
  constexpr int kRows = 4000;
  const QString date = QString::fromStdString(GetDateFromEpic(platform::UtcNow()));
  auto tableCost = [&](int columns) {
    QTreeWidget view;
    view.setColumnCount(columns + 1);
    const size_t before = HeapUsed();
    for (int i = 0; i < kRows; ++i) {
      auto* item = new QTreeWidgetItem;
      item->setText(0, date);
      for (int c = 1; c <= columns; ++c)
        item->setText(c, QString::number(1000.0 + i * 0.37 + c, 'f', 2));
      view.addTopLevelItem(item);
    }
    return (double(HeapUsed()) - double(before)) / kRows;
  };
  const double one = tableCost(1), nine = tableCost(9);
  g_costs.tableRow = (nine - one) / 8;
  g_costs.tableRowBase = one - g_costs.tableRow;
  {
    QTableWidget grid(0, 2);
    grid.resize(420, 200);
    const size_t before = HeapUsed();
    for (int i = 0; i < kRows; ++i) {
      grid.insertRow(i);
      grid.setItem(i, 0, new QTableWidgetItem(date));
      grid.setItem(i, 1, new QTableWidgetItem(QStringLiteral("Drilling started at 2450.0 m")));
      grid.resizeRowToContents(i);
    }
    g_costs.messageRow = (double(HeapUsed()) - double(before)) / kRows;
  }
  {
    std::vector<std::unique_ptr<TLithologyControl::Interval_Struct>> intervals;
    std::vector<std::unique_ptr<TLithologyControl::Lithology_Struct>> pieces;
    const size_t before = HeapUsed();
    for (int i = 0; i < kRows; ++i) {
      auto in = std::make_unique<TLithologyControl::Interval_Struct>();
      auto piece = std::make_unique<TLithologyControl::Lithology_Struct>();
      piece->PicturePath = QStringLiteral("/opt/morwick/Icons/Lithologiespics/Sandstone.bmp");
      piece->LithologyName = QStringLiteral("Sandstone");
      in->Pieces.append(piece.get());
      intervals.push_back(std::move(in));
      pieces.push_back(std::move(piece));
    }
    g_costs.interval = (double(HeapUsed()) - double(before)) / kRows;
  }
  printf("heap a kept row costs: table row %.0f B + %.0f B a column, message row %.0f B, "
         "lithology interval %.0f B\n",
         g_costs.tableRowBase, g_costs.tableRow, g_costs.messageRow, g_costs.interval);
}

// What the open screens keep, by part.
struct Parts {
  size_t resident = 0;
  size_t pictureResident = 0, pictureReserved = 0, pictureUsed = 0, picturePacked = 0;
  int pictureBlocks = 0;
  size_t sampleBytes = 0, samples = 0, comments = 0;
  size_t tableRows = 0, messageRows = 0, intervals = 0;
  size_t liveValues = 0;  // taken in by the open screens since they opened
  double tableBytes = 0;
  size_t heapUsed = 0;
  size_t errorLog = 0, replyCache = 0;
  // Every time track has moved on; every time table has dropped rows.
  bool tracksFull = true, tablesFull = true;
  int maxTrackRows = 0;
  Cpu cpu;

  double Explained() const {
    return double(pictureResident) + double(picturePacked) + double(sampleBytes) + tableBytes +
           double(messageRows) * g_costs.messageRow + double(intervals) * g_costs.interval;
  }
};

// The first row time each time table showed.
std::map<const QTreeWidget*, QString> g_firstRows;

Parts Measure(const std::vector<std::unique_ptr<TMDIForm>>& windows) {
  Parts p;
  g_live.Look(windows);
  for (const auto& w : windows)
    p.liveValues += g_live.Taken(w.get());
  p.cpu = ThreadCpu();
  p.resident = ResidentBytes();
  const TLogTrack::RowBlockUse blocks = TLogTrack::RowBlocksInUse();
  p.pictureBlocks = blocks.blocks;
  p.pictureReserved = blocks.reserved;
  p.pictureResident = blocks.resident;
#ifdef SOAK_PACKED_ROWS
  p.picturePacked = blocks.packed;
#endif
  bool anyTrack = false, anyTable = false;
  for (const auto& w : windows) {
    for (TLogTrack* t : w->findChildren<TLogTrack*>())
      p.pictureUsed += t->PictureBytes();
    for (TGraphicControl2* t : w->findChildren<TGraphicControl2*>()) {
      anyTrack = true;
      p.sampleBytes += t->Data().HeldBytes();
      p.comments += t->CommentList().size();
      for (const auto& c : t->CurveList())
        p.samples += c->Points.size();
      p.tracksFull = p.tracksFull && t->Data().HiddenSeconds > 0;
      p.maxTrackRows = std::max(p.maxTrackRows, t->height());
    }
    for (TGraphicControl3* t : w->findChildren<TGraphicControl3*>())
      for (const auto& c : t->CurveList()) {
        p.samples += c->Points.size();
        p.sampleBytes += c->Points.capacity() * sizeof(c->Points[0]) +
                         c->WrapPoints.capacity() * sizeof(c->WrapPoints[0]);
      }
    for (QTreeWidget* t : w->findChildren<QTreeWidget*>()) {
      const int rows = t->topLevelItemCount();
      p.tableRows += size_t(rows);
      p.tableBytes += double(rows) * (g_costs.tableRowBase +
                                      g_costs.tableRow * std::max(t->columnCount() - 1, 0));
      if (rows == 0)
        continue;
      anyTable = true;
      const QString first = t->topLevelItem(0)->text(0);
      auto [it, fresh] = g_firstRows.emplace(t, first);
      p.tablesFull = p.tablesFull && !fresh && it->second != first;
    }
    for (QTableWidget* g : w->findChildren<QTableWidget*>())
      p.messageRows += size_t(g->rowCount());
    for (TLithologyControl* l : w->findChildren<TLithologyControl*>())
      p.intervals += size_t(l->Intervals.size());
  }
  p.tracksFull = p.tracksFull && anyTrack;
  p.tablesFull = p.tablesFull && anyTable;
  p.heapUsed = HeapUsed();
  p.errorLog = size_t(QFileInfo(ErrorLogPath()).size());
  p.replyCache = FolderBytes(TReplyCache::DefaultFolder());
  return p;
}

// What a look at the open screens must find for the run's figures to be
// figures: live values that reached every screen since the look before
// (or since it opened), no failure entry in the error log since the
// screens were asked to open (the log's notes are none), requests
// answered and samples in the screens. False, with the benchmark failed
// and the reason on stderr, when one is missing.
class DataSeen {
public:
  // Made before the screens open: their first failures count.
  DataSeen() {
    ForgetExchanges();  // what was asked before is not the screens'
    m_answered = g_answered;
    g_live.Mark();
  }
  bool Check(benchmark::State& state, const Parts& p,
             const std::vector<std::unique_ptr<TMDIForm>>& windows, const char* when) {
    ForgetExchanges();
    const bench::LogCounts logged = m_log.Since();
    m_notes = logged.notes;
    std::string none;
    for (const auto& w : windows)
      if (g_live.SinceMark(w.get()) == 0)
        none += (none.empty() ? "" : ", ") + std::to_string(w->ScreenId) + " (" +
                QFileInfo(w->ScreenFilePath).fileName().toStdString() + ")";
    std::string why;
    if (windows.empty())
      why = "no screen is open";
    else if (!none.empty())
      why = "screen " + none + " took in no live value";
    else if (logged.Failures() > 0)
      why = "the error log got " + bench::LogCounts::Describe(logged.failures, "failure entries") +
            ": requests failed (" + ErrorLogPath().toStdString() + ")";
    else if (g_answered == m_answered)
      why = "witsml-sim answered no request";
    else if (p.samples == 0)
      why = "the screens hold no samples";
    m_answered = g_answered;
    g_live.Mark();
    if (why.empty())
      return true;
    bench::Fail(state, why + " " + when + "; the run saw no data");
    return false;
  }
  // The notes the log got since the screens were asked to open, by class.
  std::string Notes() const { return bench::LogCounts::Describe(m_notes, "notes"); }

private:
  size_t m_answered = 0;
  bench::LogEntries m_log;
  std::map<std::string, int> m_notes;
};

void PrintHeader() {
  printf("%7s %8s %8s %8s %8s %8s %6s %8s %7s %7s %8s %7s %7s %8s %8s %8s %6s %6s\n", "seconds",
         "well_h", "rss_mb", "expl_mb", "pic_res", "pic_pack", "rows", "samples", "smp_mb", "comnts",
         "tbl_rows", "msg_rw", "intvls", "live_v", "heap_mb", "errlog_k", "cpu_v", "full");
}

void PrintParts(double seconds, double wellHours, const Parts& p) {
  printf("%7.0f %8.1f %8.1f %8.1f %8.1f %8.2f %6d %8zu %7.2f %7zu %8zu %7zu %7zu %8zu %8.1f %8.0f "
         "%6.1f %3s%3s\n",
         seconds, wellHours, Mb(double(p.resident)), Mb(p.Explained()),
         Mb(double(p.pictureResident)), Mb(double(p.picturePacked)), p.maxTrackRows, p.samples, Mb(double(p.sampleBytes)),
         p.comments, p.tableRows, p.messageRows, p.intervals, p.liveValues, Mb(double(p.heapUsed)),
         double(p.errorLog) / 1024, p.cpu.Viewer(), p.tracksFull ? "T" : "-",
         p.tablesFull ? "D" : "-");
  fflush(stdout);
}

// Runs the event loop for ms, waking on events only, as the program's own
// loop does: processEvents with a time limit drops WaitForMoreEvents and
// spins, and the spin was most of what the user's thread was measured to
// take.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Opens the screens of these files, runs them and waits until each one's
// real-time thread runs.
std::vector<std::unique_ptr<TMDIForm>> RunScreens(int64_t start, const std::vector<QString>& paths) {
  std::vector<std::unique_ptr<TMDIForm>> windows;
  for (size_t i = 0; i < paths.size(); ++i) {
    auto w = std::make_unique<TMDIForm>(nullptr, paths[i], int(i) + 1);
    w->resize(1600, 900);
    w->StartTime = start;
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
  return windows;
}

std::vector<std::unique_ptr<TMDIForm>> OpenScreens(int64_t start) {
  std::vector<QString> paths;
  for (int i = 0; i < g_opt.overview + g_opt.depth; ++i)
    paths.push_back(i < g_opt.overview ? g_overviewScreen : g_depthScreen);
  auto windows = RunScreens(start, paths);
  // The well runs faster than the wall clock: the lithology reload and the
  // auto-scroll come as often in the well's time as users see them, not a
  // week of the well apart.
  for (const auto& w : windows) {
    w->RealTimeLithologyTimer->setInterval(10000);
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
  g_firstRows.clear();
  g_live.Forget();
  // Deferred deletes and the threads' last events.
  RunFor(500);
}

// The simulated well's clock: from start, speed seconds a second.
class WellClock {
public:
  explicit WellClock(int64_t start) : m_start(start) {
    m_wall.start();
    QObject::connect(&m_tick, &QTimer::timeout, [this] { Set(); });
    Set();
  }
  void Run(double speed) {
    m_base = double(Now() - m_start);
    m_wall.restart();
    m_speed = speed;
    m_tick.start(100);
  }
  void Stop() {
    m_base = double(Now() - m_start);
    m_speed = 0;
    m_tick.stop();
  }
  int64_t Now() const { return m_start + int64_t(m_base + double(m_wall.elapsed()) / 1000 * m_speed); }

private:
  void Set() { g_server->SetClock(Now()); }
  int64_t m_start;
  double m_base = 0, m_speed = 0;
  QElapsedTimer m_wall;
  QTimer m_tick;
};

// A phase of the run: from one sample to another.
struct Phase {
  const char* name = "";
  double s0 = -1, s1 = -1, h0 = 0, h1 = 0;
  Parts a, b;
  bool Taken() const { return s0 >= 0 && s1 > s0; }
};

void PrintPhases(const Phase* phases, size_t n, int screens) {
  printf("\n| phase | run s | well hours | resident MB/h | kept data explains MB/h | difference "
         "MB/h | per screen | pictures MB/h | samples MB/h | table rows MB/h | message rows "
         "MB/h | intervals MB/h | heap used MB/h | viewer CPU %% of a core (user's thread, "
         "workers) | other threads CPU %% |\n");
  printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < n; ++i) {
    const Phase& ph = phases[i];
    if (!ph.Taken()) {
      printf("| %s | not reached | | | | | | | | | | | | | |\n", ph.name);
      continue;
    }
    const double span = ph.s1 - ph.s0, perHour = 3600.0 / span;
    auto rate = [&](double a, double b) { return Mb((b - a) * perHour); };
    const double rss = rate(double(ph.a.resident), double(ph.b.resident));
    const double kept = rate(ph.a.Explained(), ph.b.Explained());
    const double cpu = (ph.b.cpu.Viewer() - ph.a.cpu.Viewer()) / span * 100;
    printf("| %s | %.0f-%.0f | %.0f-%.0f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f "
           "| %.2f | %.2f | %.1f (%.1f, %.1f) | %.1f |\n",
           ph.name, ph.s0, ph.s1, ph.h0, ph.h1, rss, kept, rss - kept,
           (rss - kept) / std::max(1, screens),
           rate(double(ph.a.pictureResident), double(ph.b.pictureResident)),
           rate(double(ph.a.sampleBytes), double(ph.b.sampleBytes)),
           rate(ph.a.tableBytes, ph.b.tableBytes),
           rate(double(ph.a.messageRows) * g_costs.messageRow,
                double(ph.b.messageRows) * g_costs.messageRow),
           rate(double(ph.a.intervals) * g_costs.interval,
                double(ph.b.intervals) * g_costs.interval),
           rate(double(ph.a.heapUsed), double(ph.b.heapUsed)), cpu,
           (ph.b.cpu.gui - ph.a.cpu.gui) / span * 100,
           (ph.b.cpu.workers - ph.a.cpu.workers) / span * 100,
           (ph.b.cpu.rest - ph.a.cpu.rest) / span * 100);
  }
  fflush(stdout);
}

int64_t StartTimeNow() { return platform::UtcNow() / 600 * 600; }

// What the screens hold at the end of the real-clock phase, and the CPU
// they took during it.
void PrintBounds(const Parts& a, const Parts& b, double span, int screens) {
  const double cpu = (b.cpu.Viewer() - a.cpu.Viewer()) / std::max(span, 1.0) * 100;
  printf("\n| at the bounds (%d screens) | MB |\n|---|---|\n", screens);
  printf("| resident | %.1f |\n", Mb(double(b.resident)));
  printf("| track pictures: rows in place | %.1f |\n", Mb(double(b.pictureResident)));
  printf("| track pictures: rows packed away | %.2f |\n", Mb(double(b.picturePacked)));
  printf("| track pictures: rows they show, unpacked size | %.1f |\n", Mb(double(b.pictureUsed)));
  printf("| track samples (%zu points) | %.1f |\n", b.samples, Mb(double(b.sampleBytes)));
  printf("| table rows (%zu) | %.1f |\n", b.tableRows, Mb(b.tableBytes));
  printf("| message rows (%zu) | %.1f |\n", b.messageRows,
         Mb(double(b.messageRows) * g_costs.messageRow));
  printf("| lithology intervals (%zu) | %.1f |\n", b.intervals,
         Mb(double(b.intervals) * g_costs.interval));
  printf("| heap in use | %.1f |\n", Mb(double(b.heapUsed)));
  printf("\nat the real clock (a pass a second, %.0f s): viewer CPU %.1f %% of a core "
         "(user's thread %.1f, workers %.1f), other threads %.1f %%\n",
         span, cpu, (b.cpu.gui - a.cpu.gui) / span * 100,
         (b.cpu.workers - a.cpu.workers) / span * 100, (b.cpu.rest - a.cpu.rest) / span * 100);
  fflush(stdout);
}

// --soak_tick: N 40-control screens on the real clock; their CPU only.
void BM_TickScreensAtTheRealClock(benchmark::State& state) {
  for (auto _ : state) {
    const QString tick = QStringLiteral(MORWICK_BENCH_DATA "/tick_screen.xml");
    const int64_t start = StartTimeNow();
    WellClock well(start);
    DataSeen seen;
    auto windows = RunScreens(start, std::vector<QString>(size_t(g_opt.tick), tick));
    well.Run(1);
    RunFor(10000);  // the first passes and paints
    if (!seen.Check(state, Measure(windows), windows, "in the first passes")) {
      well.Stop();
      CloseScreens(windows);
      return;
    }
    const Cpu a = ThreadCpu();
    QElapsedTimer clock;
    clock.start();
    // Under callgrind (--collect-atstart=no) the counts are of this phase.
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    RunFor(int(g_opt.realMinutes * 60000));
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("real clock");
    const Cpu b = ThreadCpu();
    const double span = double(clock.elapsed()) / 1000;
    well.Stop();
    if (!seen.Check(state, Measure(windows), windows, "at the real clock")) {
      CloseScreens(windows);
      return;
    }
    const double viewer = (b.Viewer() - a.Viewer()) / span * 100;
    size_t fewest = SIZE_MAX;
    for (const auto& w : windows)
      fewest = std::min(fewest, g_live.Taken(w.get()));
    printf("%d 40-control screens at the real clock for %.0f s: viewer CPU %.2f %% of a core "
           "(user's thread %.2f, real-time and other workers %.2f), other threads %.2f %%; "
           "the workers slept %.1f times a second; each screen took in new live values (%zu "
           "channel values or more at the looks); the error log got no failure entries, %s\n",
           g_opt.tick, span, viewer, (b.gui - a.gui) / span * 100,
           (b.workers - a.workers) / span * 100, (b.rest - a.rest) / span * 100,
           (b.workerSleeps - a.workerSleeps) / span, fewest, seen.Notes().c_str());
    state.counters["fewest_live_values"] = double(fewest);
    state.counters["worker_sleeps_per_second"] = (b.workerSleeps - a.workerSleeps) / span;
    state.counters["viewer_cpu_percent"] = viewer;
    state.counters["gui_cpu_percent"] = (b.gui - a.gui) / span * 100;
    state.counters["workers_cpu_percent"] = (b.workers - a.workers) / span * 100;
    CloseScreens(windows);
    state.SetIterationTime(span);
  }
}
BENCHMARK(BM_TickScreensAtTheRealClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_SoakLiveScreens(benchmark::State& state) {
  for (auto _ : state) {
    MeasureRowCosts();
    const Parts before = Measure({});
    printf("before opening: resident %.1f MB\n", Mb(double(before.resident)));
    PrintMappings("before opening");
    const int64_t start = StartTimeNow();
    WellClock well(start);
    DataSeen seen;
    auto windows = OpenScreens(start);
    const int screens = int(windows.size());
    PrintHeader();
    QElapsedTimer clock;
    clock.start();
    well.Run(g_opt.speed);
    const double total = g_opt.minutes * 60;
    // Filling: from the first sample to the one where every bound is
    // reached; full: from the sample after that (the first move-on's
    // rebuild done) to the end.
    // The depth tracks grow with the hole, in steps, after the time-bound
    // parts are full: the last half of the full phase shows what is left.
    Phase phases[3];
    phases[0].name = "filling";
    phases[1].name = "full";
    phases[2].name = "full, its last half";
    struct Sample {
      double s, hours;
      Parts p;
    };
    std::vector<Sample> fullRun;
    Parts p;
    bool first = true;
    int fullSamples = 0;
    while (clock.elapsed() < total * 1000) {
      RunFor(10000);
      const double s = double(clock.elapsed()) / 1000;
      const double hours = double(well.Now() - start) / 3600;
      p = Measure(windows);
      PrintParts(s, hours, p);
      if (!seen.Check(state, p, windows, ("at " + std::to_string(int(s)) + " s").c_str())) {
        well.Stop();
        CloseScreens(windows);
        return;
      }
      const bool full = p.tracksFull && p.tablesFull;
      if (first) {
        phases[0].s0 = s, phases[0].h0 = hours, phases[0].a = p;
        first = false;
      }
      if (!full) {
        phases[0].s1 = s, phases[0].h1 = hours, phases[0].b = p;
      } else if (++fullSamples == 2) {
        phases[1].s0 = s, phases[1].h0 = hours, phases[1].a = p;
      } else if (fullSamples > 2) {
        phases[1].s1 = s, phases[1].h1 = hours, phases[1].b = p;
      }
      if (full && fullSamples >= 2)
        fullRun.push_back({s, hours, p});
    }
    if (fullRun.size() >= 3) {
      const Sample& mid = fullRun[fullRun.size() / 2];
      phases[2].s0 = mid.s, phases[2].h0 = mid.hours, phases[2].a = mid.p;
      phases[2].s1 = fullRun.back().s, phases[2].h1 = fullRun.back().hours;
      phases[2].b = fullRun.back().p;
    }
    PrintPhases(phases, std::size(phases), screens);
    // At the bounds, the well's clock as the wall clock's: a pass a second
    // as users see it, with what each part holds at its end.
    well.Run(1);
    const Parts real0 = Measure(windows);
    QElapsedTimer realClock;
    realClock.start();
    RunFor(int(g_opt.realMinutes * 60000));
    const Parts real1 = Measure(windows);
    const double realSpan = double(realClock.elapsed()) / 1000;
    well.Stop();
    if (!seen.Check(state, real1, windows, "at the real clock")) {
      CloseScreens(windows);
      return;
    }
    PrintBounds(real0, real1, realSpan, screens);
    printf("the error log since the screens opened: no failure entries, %s\n",
           seen.Notes().c_str());
    state.counters["bounds_rss_mb"] = Mb(double(real1.resident));
    state.counters["bounds_pictures_mb"] =
        Mb(double(real1.pictureResident) + double(real1.picturePacked));
    state.counters["real_clock_viewer_cpu_percent"] =
        (real1.cpu.Viewer() - real0.cpu.Viewer()) / std::max(realSpan, 1.0) * 100;
    // At the bounds as users run them (a pass a second): what a time
    // track, a table and a curve hold then.
    printf("at the bounds with a pass a second: a 387-px time track's picture %.1f MB, a "
           "curve's week of points %.1f MB, a 12-hour time table of 5 columns %.1f MB\n",
           Mb(387.0 * 4 * TLogTrack::kMaxHeight),
           Mb(double(TLogTrack::kMaxHeight) * 10 *
              (sizeof(TGraphicControl2::point_struct) + sizeof(trackmodel::wrap_struct))),
           Mb(43200.0 * (g_costs.tableRowBase + 5 * g_costs.tableRow)));
    if (phases[2].Taken()) {
      const Phase& f = phases[2];
      state.counters["full_rss_mb_per_hour"] =
          Mb((double(f.b.resident) - double(f.a.resident)) * 3600 / (f.s1 - f.s0));
      state.counters["full_unexplained_mb_per_hour"] =
          Mb(((double(f.b.resident) - f.b.Explained()) - (double(f.a.resident) - f.a.Explained())) *
             3600 / (f.s1 - f.s0));
    }
    if (phases[0].Taken()) {
      const Phase& f = phases[0];
      const double rss = double(f.b.resident) - double(f.a.resident);
      const double kept = f.b.Explained() - f.a.Explained();
      state.counters["filling_rss_vs_explained"] = kept > 0 ? rss / kept : 0;
    }
    const double run = double(clock.elapsed()) / 1000 - phases[0].s0;
    state.counters["viewer_cpu_percent"] =
        (p.cpu.Viewer() - phases[0].a.cpu.Viewer()) / std::max(run, 1.0) * 100;
    state.counters["rss_open_mb"] = Mb(double(p.resident));
    state.counters["pictures_resident_mb"] = Mb(double(p.pictureResident));
    CloseScreens(windows);

    std::vector<double> ends;
    ends.push_back(Mb(double(Measure({}).resident)));
    PrintMappings("after cycle 1");
    printf("cycle 1 (the soak) ends at %.1f MB (opened from %.1f MB); heap used %.1f MB (before "
           "opening %.1f)\n",
           ends.back(), Mb(double(before.resident)), Mb(double(HeapUsed())),
           Mb(double(before.heapUsed)));
    for (int c = 2; c <= g_opt.cycles; ++c) {
      const int64_t at = well.Now() / 600 * 600;
      windows = OpenScreens(at);
      RunFor(g_opt.cycleSeconds * 1000);
      const Parts open = Measure(windows);
      if (!seen.Check(state, open, windows, ("in cycle " + std::to_string(c)).c_str())) {
        CloseScreens(windows);
        return;
      }
      CloseScreens(windows);
      const Parts closed = Measure({});
      PrintMappings(("after cycle " + std::to_string(c)).c_str());
      ends.push_back(Mb(double(closed.resident)));
      printf("cycle %d: open %.1f MB, closed %.1f MB (%+.1f MB from cycle 1), blocks left %d, "
             "heap used %.1f MB\n",
             c, Mb(double(open.resident)), ends.back(), ends.back() - ends.front(),
             closed.pictureBlocks, Mb(double(closed.heapUsed)));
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
    else if (TakeOption(argv[i], "--soak_overview", v))
      g_opt.overview = int(v);
    else if (TakeOption(argv[i], "--soak_depth", v))
      g_opt.depth = int(v);
    else if (TakeOption(argv[i], "--soak_speed", v))
      g_opt.speed = v;
    else if (TakeOption(argv[i], "--soak_cycles", v))
      g_opt.cycles = int(v);
    else if (TakeOption(argv[i], "--soak_cycle_seconds", v))
      g_opt.cycleSeconds = int(v);
    else if (TakeOption(argv[i], "--soak_real_minutes", v))
      g_opt.realMinutes = v;
    else if (TakeOption(argv[i], "--soak_tick", v))
      g_opt.tick = int(v);
    else if (TakeOption(argv[i], "--soak_thp_off", v)) {
      // Transparent huge pages off for the process: what the pictures hold
      // without them.
      if (v != 0)
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    } else
      rest.push_back(argv[i]);
  }
  int restCount = int(rest.size());
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir))
    return 1;
  QApplication app(restCount, rest.data());

  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.tls = true;
  o.fixedClock = StartTimeNow();
  witsml::SimServer server(o);
  g_server = &server;
  if (!bench::LogIn(server, g_session) || !bench::TrustServerCa(server))
    return 1;
  if (!bench::MapWellbore(g_session, "W-001", "WB-001-1"))
    return 1;
  g_overviewScreen =
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Screens/DrillingOverview.xml"));
  g_depthScreen = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Screens/DepthScreen.xml"));
  bench::SessionHost host(g_session);
  screen::SetHost(&host);
  // The simulator keeps every exchange; the bench forgets them so that
  // only the viewer's memory is measured.
  QTimer forget;
  QObject::connect(&forget, &QTimer::timeout, [] { ForgetExchanges(); });
  forget.start(1000);

  // One of the two benchmarks runs: the tick screens when asked for.
  std::string filter = g_opt.tick > 0 ? "--benchmark_filter=BM_TickScreens"
                                      : "--benchmark_filter=BM_SoakLiveScreens";
  rest.insert(rest.begin() + 1, filter.data());
  const int rc = bench::RunBenchmarks(int(rest.size()), rest.data());
  screen::SetHost(nullptr);
  localdb::CloseThreadDatabase();
  g_server = nullptr;
  return rc;
}
