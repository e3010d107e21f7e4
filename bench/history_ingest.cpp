// History ingest. One 12-hour time-log window (43,201 rows) of each of 4
// curves, as witsml-sim answers it: from reply bytes to the rows the screen
// window plots (and, apart, on into a time track), timed in the same loop as
// pugixml's bare parse of the same bytes, whose time is the reference (goal:
// ingest <= 1.5x the bare parse); the two run in turn, each first in every
// other round, and the medians of their rounds are compared. Then the whole
// history start of the demo screen as a history screen (two time tracks of
// 3 curves, a lithology column, a data table and a comment box; four
// 12-hour windows per curve) against witsml-sim on loopback: cold (empty
// reply cache) and from the cache.
#include "bench/BenchSupport.h"
#include "localdb/LocalTables.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"
#include "controls/TimeTrack.h"
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <regex>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Session g_session;
std::vector<std::string> g_replies;  // one 12-hour window of each curve
int64_t g_clock = 0;
QString g_screen;                    // the history screen file
QString g_cache;

const char* const kCurves[] = {"HKLA", "WOBA", "RPMA", "TQA"};

void BM_IngestVsBareParse(benchmark::State& state) {
  std::vector<double> bareMs, ingestMs;
  size_t rows = 0, bytes = 0;
  std::vector<std::string> work(g_replies.size());
  // The bare parse: the same bytes, loaded in place as the ingest does.
  auto bare = [&] {
    for (size_t i = 0; i < g_replies.size(); ++i)
      work[i] = g_replies[i];
    const auto t0 = Clock::now();
    for (std::string& w : work) {
      pugi::xml_document doc;
      benchmark::DoNotOptimize(doc.load_buffer_inplace(w.data(), w.size()));
    }
    bareMs.push_back(Ms(Clock::now() - t0));
  };
  auto ingest = [&] {
    for (size_t i = 0; i < g_replies.size(); ++i)
      work[i] = g_replies[i];
    const auto t0 = Clock::now();
    for (size_t i = 0; i < work.size(); ++i) {
      TThreadScreen job(g_session, "W-001", "WB-001-1", "LOG-TIME", "LH-TIME", kCurves[i], 10,
                        g_clock, false, false, false, QString(), ' ', nullptr, nullptr);
      THistoryWindow w;
      job.ParseReply(work[i].data(), work[i].size(), true, w);
      rows += w.Rows.size();
      benchmark::DoNotOptimize(w.Rows.data());
    }
    ingestMs.push_back(Ms(Clock::now() - t0));
  };
  size_t round = 0;
  for (auto _ : state) {
    const size_t before = rows;
    bench::InTurn(round++, bare, ingest);
    if (rows == before) {
      bench::Fail(state, "the replies gave no rows");
      break;
    }
    for (const std::string& r : g_replies)
      bytes += r.size();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  const double bareMedian = bench::Median(bareMs), ingestMedian = bench::Median(ingestMs);
  state.counters["bare_parse_ms"] = bareMedian;
  state.counters["ingest_ms"] = ingestMedian;
  state.counters["ratio"] = bareMedian > 0 ? ingestMedian / bareMedian : 0;
  state.counters["goal_ratio"] = 1.5;
  state.counters["rows"] = static_cast<double>(rows) / n;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_IngestVsBareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Rows on into a time track of 4 curves, as the window plots them.
void BM_IngestAndPlot(benchmark::State& state) {
  std::vector<std::string> work(g_replies.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < g_replies.size(); ++i)
      work[i] = g_replies[i];
    TGraphicControl2 track;
    for (int i = 0; i < 4; ++i)
      track.InitializeCurvesList(i + 1, 0, 500, 0x0000FF << (i * 4), 1, kCurves[i], "u", false, 0,
                                 false, -1, -1, false, 0, false, false, false, false, 0, 0, 0, 0);
    track.resize(300, 600);
    const int64_t start = g_clock - 43200;
    track.DrawCurve(10, 4, 300, 600, 4, start, false, 0, 0, 0);
    state.ResumeTiming();
    for (size_t i = 0; i < work.size(); ++i) {
      TThreadScreen job(g_session, "W-001", "WB-001-1", "LOG-TIME", "LH-TIME", kCurves[i], 10,
                        g_clock, false, false, false, QString(), ' ', nullptr, nullptr);
      job.TimeZoneOffset = 0;
      THistoryWindow w;
      job.ParseReply(work[i].data(), work[i].size(), true, w);
      for (const log_data& r : w.Rows)
        track.SetXY(static_cast<float>(std::atof(r.Value.c_str())), static_cast<int>(r.Time - start),
                    static_cast<int>(i) + 1, "u", r.Time, false);
    }
    size_t points = 0;
    for (const auto& c : track.CurveList())
      points += c->Points.size();
    if (points == 0) {
      bench::Fail(state, "the track was plotted no points");
      break;
    }
  }
}
BENCHMARK(BM_IngestAndPlot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The time from Run until the screen goes live; false in *ok when it did
// not, or went live with a curve of its tracks holding no samples (the
// history of that curve did not come).
double HistoryStart(bool cold, bool* ok) {
  if (cold)
    QDir(g_cache).removeRecursively();
  TMDIForm w(nullptr, g_screen, 1);
  w.resize(1600, 900);
  w.StartTime = g_clock - 600;
  w.StartTimeIndex = g_clock - 36 * 3600;
  bool live = false;
  w.Seams().StartRealTime = [&](TMDIForm*) { live = true; };
  w.GetScreenObjects(true);
  const auto t0 = Clock::now();
  w.PlayButtonRun("W-001", "WB-001-1");
  QElapsedTimer guard;
  guard.start();
  while (!live && guard.elapsed() < 600000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double ms = Ms(Clock::now() - t0);
  size_t curves = 0, empty = 0;
  for (TGraphicControl2* t : w.findChildren<TGraphicControl2*>())
    for (const auto& c : t->CurveList()) {
      ++curves;
      empty += c->Points.empty() ? 1 : 0;
    }
  *ok = live && curves > 0 && empty == 0;
  w.FormDestroy();
  return ms;
}

void TimeHistoryStart(benchmark::State& state, bool cold) {
  for (auto _ : state) {
    bool ok = false;
    state.SetIterationTime(HistoryStart(cold, &ok) / 1000.0);
    if (!ok) {
      bench::Fail(state, "the history screen did not go live with samples in every curve");
      break;
    }
  }
}

void BM_HistoryStartCold(benchmark::State& state) { TimeHistoryStart(state, true); }
BENCHMARK(BM_HistoryStartCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_HistoryStartFromCache(benchmark::State& state) {
  bool filled = false;
  HistoryStart(false, &filled);  // fills the cache
  if (!filled) {
    bench::Fail(state, "the history screen did not go live to fill the cache");
    return;
  }
  TimeHistoryStart(state, false);
}
BENCHMARK(BM_HistoryStartFromCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process: otherwise each side pays for the
  // pages the other gave back, and the figures measure the kernel.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  QApplication app(argc, argv);
  g_cache = dir.filePath("ProgramData/Morwick/CacheCurves");

  // The window counts its history windows up to now: the server's clock is now.
  g_clock = platform::UtcNow() / 600 * 600;
  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.fixedClock = g_clock;
  witsml::SimServer server(o);
  if (!bench::LogIn(server, g_session))
    return 1;

  // The four replies, as the thread would ask for them.
  for (const char* curve : kCurves) {
    TThreadScreen job(g_session, "W-001", "WB-001-1", "LOG-TIME", "LH-TIME", curve, 10,
                      g_clock - 12 * 3600, false, false, false, QString(), ' ', nullptr, nullptr);
    job.TwelveHourWindows = true;
    QString text = job.BuildRequest(true, true);
    text.replace("@Token", g_session.Token());
    g_replies.push_back(server.Answer("/WMLS/Store", "bench", text.toStdString()).body);
    if (g_replies.back().find("<logData") == std::string::npos) {
      fprintf(stderr, "witsml-sim gave no log data for %s\n", curve);
      return 1;
    }
  }

  // The mapping tables and the screen, for the history start.
  if (!bench::MapWellbore(g_session, "W-001", "WB-001-1"))
    return 1;
  g_screen = dir.filePath("history.xml");
  if (!bench::WriteHistoryScreen(g_screen))
    return 1;
  bench::SessionHost host(g_session);
  screen::SetHost(&host);

  const int rc = bench::RunBenchmarks(argc, argv);
  screen::SetHost(nullptr);
  localdb::CloseThreadDatabase();
  return rc;
}
