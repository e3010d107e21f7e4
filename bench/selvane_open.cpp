// Selvane opening a 500-object screen in its main window as the user's Open
// does, until the surface has painted: the tick bench's screen
// (bench/data/tick_screen.xml: 41 objects, one graph scroll of 4 time tracks)
// twelve times over with new ids, 492 objects of which 48 are time tracks.
// The first open of the program's life and the opens after it, each beside
// the goal, 200 ms. With DISPLAY set it opens on that display, else on the
// offscreen platform. Under callgrind (--collect-atstart=no) the counts are
// of the first open with its paint alone.
#include "bench/BenchSupport.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr double kGoalMs = 200;
constexpr int kCopies = 12;

QString g_path;
platform::ScriptedPrompter g_prompter;
std::unique_ptr<TMainScreen> g_main;
size_t g_objects = 0;

// The tick screen's objects kCopies times, each copy's ids and names moved
// by 1000 and its places by a few pixels.
bool WriteScreen(const QString& path) {
  QFile in(QStringLiteral(MORWICK_BENCH_DATA "/tick_screen.xml"));
  if (!in.open(QIODevice::ReadOnly))
    return false;
  const QString text = QString::fromUtf8(in.readAll());
  const qsizetype bodyStart = text.indexOf(QStringLiteral("\t<object id="));
  const qsizetype bodyEnd = text.lastIndexOf(QStringLiteral("</screen>"));
  if (bodyStart < 0 || bodyEnd < bodyStart)
    return false;
  const QString head = text.left(bodyStart);
  const QString body = text.mid(bodyStart, bodyEnd - bodyStart);
  static const QRegularExpression number(
      QStringLiteral("(<object id=\"|<graph id=\"|<Name>obj)(\\d+)|(\n\t\t<top>|\n\t\t<left>)(-?\\d+)"));
  QString out = head;
  for (int k = 0; k < kCopies; ++k) {
    qsizetype at = 0;
    for (auto it = number.globalMatch(body); it.hasNext();) {
      const auto m = it.next();
      out += body.mid(at, m.capturedStart() - at);
      if (m.capturedLength(1))
        out += m.captured(1) + QString::number(m.captured(2).toInt() + 1000 * k);
      else
        out += m.captured(3) + QString::number(m.captured(4).toInt() + 6 * k);
      at = m.capturedEnd();
    }
    out += body.mid(at);
  }
  out += QStringLiteral("</screen>\n");
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(out.toUtf8()) > 0;
}

struct OpenTimes {
  double openMs = 0;   // the Open command
  double totalMs = 0;  // and the painting after it
};

OpenTimes OpenOnce(bool counted = false) {
  g_prompter.Clear();
  g_prompter.PushPath(g_path);
  if (counted) {
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
  }
  const auto t0 = Clock::now();
  g_main->btnOpenClick();
  const auto t1 = Clock::now();
  QCoreApplication::processEvents();
  const auto t2 = Clock::now();
  if (counted) {
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("first open");
  }
  return {Ms(t1 - t0), Ms(t2 - t0)};
}

// Per open, averaged over the iterations.
void Report(benchmark::State& state, const OpenTimes& t) {
  state.SetIterationTime(t.totalMs / 1000);
  state.counters["open_ms"].value += t.openMs;
  state.counters["paint_ms"].value += t.totalMs - t.openMs;
}

void Finish(benchmark::State& state) {
  for (const char* name : {"open_ms", "paint_ms"})
    state.counters[name].flags = benchmark::Counter::kAvgIterations;
  if (!g_main->WorkSpace_Frm || g_main->ScreenFileName != g_path) {
    state.SkipWithError("the screen did not open");
    return;
  }
  g_objects = g_main->Model.ScreenObjects.size();
  if (g_objects == 0) {
    state.SkipWithError("the screen opened with no objects");
    return;
  }
  state.counters["objects"] = static_cast<double>(g_objects);
  state.counters["goal_ms"] = kGoalMs;
}

// The first open after the window's first showing: fonts, styles and
// caches cold, as a user's first Open.
void BM_SelvaneOpen500First(benchmark::State& state) {
  for (auto _ : state)
    Report(state, OpenOnce(true));
  Finish(state);
}
BENCHMARK(BM_SelvaneOpen500First)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Opening the same screen again (the one before closed first).
void BM_SelvaneOpen500Again(benchmark::State& state) {
  for (auto _ : state)
    Report(state, OpenOnce());
  Finish(state);
}
BENCHMARK(BM_SelvaneOpen500Again)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir))
    return 1;
  QApplication app(argc, argv);

  g_path = dir.filePath("screen500.xml");
  if (!WriteScreen(g_path)) {
    fprintf(stderr, "could not write the screen from tick_screen.xml\n");
    return 1;
  }
  platform::SetPrompter(&g_prompter);
  // The main window as the program starts it.
  g_main = std::make_unique<TMainScreen>(QStringList());
  g_main->show();
  g_main->FormShow();
  QCoreApplication::processEvents();

  const int rc = bench::RunBenchmarks(argc, argv);
  g_main.reset();
  platform::SetPrompter(nullptr);
  return rc;
}
