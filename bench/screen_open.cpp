// Opening a live screen as users do, over TLS from witsml-sim on loopback:
// the tick bench's screen (bench/data/tick_screen.xml: 4 time tracks and
// the value boxes, gauges, tanks and tables around them) with 4 curves per
// track (/4) and with 1 (/1), from the window's creation and Run until every
// track has painted the 12 hours of history it was handed. Its reference is
// its goal, 1 s, for the first open of the process (after a login over TLS
// and the main window, as in the viewer) and for the later ones, which are
// reported apart (run one benchmark alone, with
// --benchmark_filter, for the first open of each). Beside the total: the download (until the screen goes
// live) and the painting after it, and the GUI thread's CPU time (the
// plotting of the rows into the tracks and their painting; the rest of
// the time is the download, on the server's and the history threads'
// cores: the simulator makes its replies in this process). With DISPLAY set
// it opens on that display, else on the offscreen platform.
#include "bench/BenchSupport.h"
#include "common/Tls.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <regex>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// CPU time of the calling (GUI) thread.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr double kGoalMs = 1000;

Session g_session;
int64_t g_clock = 0;
QString g_screens[5];  // by curves per track

// The screen with only the first curves of each time track.
QString ScreenWithCurves(const QString& folder, int curves) {
  QFile in(QStringLiteral(MORWICK_BENCH_DATA "/tick_screen.xml"));
  if (!in.open(QIODevice::ReadOnly))
    return QString();
  QString text = QString::fromUtf8(in.readAll());
  static const QRegularExpression graph(QStringLiteral("<graph id=\"\\d+\">.*?</graph>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression curve(QStringLiteral("<curve id=\"(\\d+)\">.*?</curve>\\s*"),
                                        QRegularExpression::DotMatchesEverythingOption);
  QString out;
  qsizetype at = 0;
  for (auto g = graph.globalMatch(text); g.hasNext();) {
    const QRegularExpressionMatch m = g.next();
    QString block = m.captured();
    if (block.contains(QLatin1String("<type>TimeGraph</type>"))) {
      QString kept;
      qsizetype from = 0;
      for (auto c = curve.globalMatch(block); c.hasNext();) {
        const QRegularExpressionMatch k = c.next();
        kept += block.mid(from, k.capturedStart() - from);
        if (k.captured(1).toInt() <= curves)
          kept += k.captured();
        from = k.capturedEnd();
      }
      block = kept + block.mid(from);
    }
    out += text.mid(at, m.capturedStart() - at) + block;
    at = m.capturedEnd();
  }
  out += text.mid(at);
  const QString path = folder + QStringLiteral("/screen%1.xml").arg(curves);
  QFile file(path);
  const QByteArray bytes = out.toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return QString();
  return path;
}

struct Opened {
  double totalMs = 0, liveMs = 0, guiCpuMs = 0;
  int tracks = 0, curves = 0;
  bool ok = false;
};

Opened OpenScreen(const QString& path) {
  Opened o;
  const auto t0 = Clock::now();
  const double cpu0 = CpuMs();
  TMDIForm w(nullptr, path, 1);
  w.resize(1600, 900);
  w.StartTime = g_clock;
  bool live = false;
  w.Seams().StartRealTime = [&](TMDIForm*) { live = true; };
  w.GetScreenObjects(true);
  w.show();
  w.PlayButtonRun("W-001", "WB-001-1");
  // Waits for events rather than spinning: the downloads need the cores.
  QTimer wake;
  wake.start(20);
  QElapsedTimer guard;
  guard.start();
  while (!live && guard.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const auto wentLive = Clock::now();
  // Every track has drawn what it was handed once no rebuild is pending;
  // what the open measures is every curve's history, so a curve without
  // points is a history that did not come.
  const QList<TGraphicControl2*> tracks = w.findChildren<TGraphicControl2*>();
  auto shown = [&] {
    for (TGraphicControl2* t : tracks) {
      if (t->RebuildScale() || t->RebuildCurveScale() || t->CurveList().empty())
        return false;
      for (const auto& c : t->CurveList())
        if (c->Points.empty())
          return false;
    }
    return true;
  };
  while (live && !shown() && guard.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const auto end = Clock::now();
  o.ok = live && shown();
  o.guiCpuMs = CpuMs() - cpu0;
  o.totalMs = Ms(end - t0);
  o.liveMs = Ms(wentLive - t0);
  o.tracks = int(tracks.size());
  for (TGraphicControl2* t : tracks)
    o.curves += int(t->CurveList().size());
  w.FormDestroy();
  return o;
}


// The first open of the process pays for what later ones find made (fonts,
// the TLS context, the server's threads and well tables): it is reported
// apart (first_*; cold=1 on the benchmark that ran it), the later opens by
// their median (later_*).
bool g_opened = false;

void BM_OpenLiveScreenOverTls(benchmark::State& state) {
  const QString& path = g_screens[state.range(0)];
  Opened last;
  const bool cold = !g_opened;
  g_opened = true;
  bool first = true;
  std::vector<double> total, live, paint, cpu;
  for (auto _ : state) {
    last = OpenScreen(path);
    if (!last.ok) {
      bench::Fail(state, "the screen did not show the history of every curve");
      break;
    }
    state.SetIterationTime(last.totalMs / 1000);
    if (first) {
      state.counters["first_ms"] = last.totalMs;
      state.counters["first_live_ms"] = last.liveMs;
      state.counters["first_gui_cpu_ms"] = last.guiCpuMs;
      first = false;
      continue;
    }
    total.push_back(last.totalMs);
    live.push_back(last.liveMs);
    paint.push_back(last.totalMs - last.liveMs);
    cpu.push_back(last.guiCpuMs);
  }
  state.counters["cold"] = cold ? 1 : 0;
  state.counters["later_ms"] = bench::Median(total);
  state.counters["later_max_ms"] = total.empty() ? 0 : *std::max_element(total.begin(), total.end());
  state.counters["later_live_ms"] = bench::Median(live);
  state.counters["later_plot_and_paint_ms"] = bench::Median(paint);
  state.counters["later_gui_cpu_ms"] = bench::Median(cpu);
  state.counters["tracks"] = last.tracks;
  state.counters["curves"] = last.curves;
  state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_OpenLiveScreenOverTls)
    ->ArgName("curves_per_track")
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

} // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir))
    return 1;
  QApplication app(argc, argv);

  g_clock = platform::UtcNow() / 600 * 600;
  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.fixedClock = g_clock;
  o.tls = true;
  witsml::SimServer server(o);
  if (!bench::LogIn(server, g_session) || !bench::TrustServerCa(server))
    return 1;

  // The mapping tables, as a wellbore pick fills them.
  if (!bench::MapWellbore(g_session, "W-001", "WB-001-1"))
    return 1;
  for (int curves : {1, 4}) {
    g_screens[curves] = ScreenWithCurves(dir.path(), curves);
    if (g_screens[curves].isEmpty()) {
      fprintf(stderr, "no bench/data/tick_screen.xml\n");
      return 1;
    }
  }
  bench::SessionHost host(g_session);
  screen::SetHost(&host);
  // Before a user opens a screen the viewer has logged in over TLS and
  // shown its main window: the first open of the process comes after that.
  {
    TServerClient client(g_session);
    QFile login(g_session.XMLRequestsPath() + QStringLiteral("LoginRequest.txt"));
    if (!login.open(QIODevice::ReadOnly) ||
        client.Post(QString::fromUtf8(login.readAll())).status != 200) {
      fprintf(stderr, "no login over TLS\n");
      return 1;
    }
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Morwick"));
    main.setCentralWidget(new QLabel(QStringLiteral("Brenna A-1 / A-1 Main Bore")));
    main.show();
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  const int rc = bench::RunBenchmarks(argc, argv);
  screen::SetHost(nullptr);
  localdb::CloseThreadDatabase();
  return rc;
}
