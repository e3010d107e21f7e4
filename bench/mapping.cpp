// Mapping download of one wellbore against witsml-sim on loopback: the
// whole download (both threads, as a wellbore pick starts them), and the
// same requests and saves on one thread with the time in the database
// reported apart. The simulated wellbore is sized with synthetic extras to
// 200 curves and 100 channels; the save of that many is also timed on its own.
#include "localdb/LocalTables.h"
#include "tools/witsml-sim/SimServer.h"
#include "tools/witsml-sim/SimWell.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <regex>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The session the downloads read, filled by main.
Session g_session;

const QString kWell = QStringLiteral("W-001");
const QString kWellbore = QStringLiteral("WB-001-1");
constexpr int kCurves = 200;
constexpr int kChannels = 100;

void ClearMapping() { localdb::DeleteMapping(kWell, kWellbore); }

void BM_MappingDownload(benchmark::State& state) {
  double rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearMapping();
    state.ResumeTiming();
    auto logThread = std::make_unique<platform::TThread>(
        std::make_unique<TThreadMapping>(g_session, kWell, kWellbore));
    auto rtThread = std::make_unique<platform::TThread>(
        std::make_unique<TRealThreadMapping>(g_session, kWell, kWellbore));
    auto& log = logThread->JobAs<TThreadMapping>();
    auto& rt = rtThread->JobAs<TRealThreadMapping>();
    logThread->Start();
    rtThread->Start();
    logThread->WaitFor();
    rtThread->WaitFor();
    if (log.Outcome()->Failed() || rt.Outcome()->Failed())
      state.SkipWithError("the mapping download failed");
    rows = double(log.DepthCurveList.size() + log.TimeCurveList.size() + rt.ChannelList.size());
    if (rows != kCurves + kChannels)
      state.SkipWithError("the wellbore is not the size measured");
  }
  state.counters["rows"] = rows;
}

// The requests of both downloads one after the other, then both saves.
void BM_MappingDownloadDatabaseShare(benchmark::State& state) {
  double totalMs = 0, dbMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearMapping();
    state.ResumeTiming();
    const auto start = Clock::now();
    TThreadMapping log(g_session, kWell, kWellbore);
    bool ok = log.SendRequest(1, kWell, kWellbore, {}, {});
    for (size_t i = 0; ok && i < log.WellLogList.size(); ++i) {
      const auto& l = *log.WellLogList[i];
      ok = log.SendRequest(2, l.uidWell, l.uidWellbore, l.uidLog, {});
    }
    for (size_t j = 0; ok && j < log.LogHeaderList.size(); ++j) {
      const auto& h = *log.LogHeaderList[j];
      const int kind = h.indexType == "Depth" ? 3 : h.indexType == "DateTime" ? 4 : 0;
      if (kind)
        ok = log.SendRequest(kind, h.uidWell, h.uidWellbore, h.uidLog, h.uid);
    }
    TRealThreadMapping rt(g_session, kWell, kWellbore);
    ok = ok && rt.SendRequest(1, kWell, kWellbore, {}, {}, {});
    for (size_t i = 0; ok && i < rt.RealtimeList.size(); ++i) {
      const auto& r = *rt.RealtimeList[i];
      ok = rt.SendRequest(2, r.uidWell, r.uidWellbore, r.uid, {}, {});
    }
    for (size_t i = 0; ok && i < rt.RealtimeHeaderList.size(); ++i) {
      const auto& h = *rt.RealtimeHeaderList[i];
      ok = rt.SendRequest(3, h.uidWell, h.uidWellbore, h.uidRealtime, h.uid, {});
    }
    for (size_t i = 0; ok && i < rt.GroupDefList.size(); ++i) {
      const auto& g = *rt.GroupDefList[i];
      ok = rt.SendRequest(4, g.uidWell, g.uidWellbore, g.uidRealtime, g.uidRealtimeHeader, g.uid);
    }
    const auto saveStart = Clock::now();
    ok = ok && log.SaveData() && rt.saveData();
    const auto end = Clock::now();
    if (!ok)
      state.SkipWithError("the mapping download failed");
    totalMs += Ms(end - start);
    dbMs += Ms(end - saveStart);
  }
  const double n = double(state.iterations());
  state.counters["total_ms"] = totalMs / n;
  state.counters["db_ms"] = dbMs / n;
  state.counters["db_share"] = totalMs > 0 ? dbMs / totalMs : 0;
}

// The save alone at the same size, without the server: 200 curves (half
// depth-, half time-indexed) and 100 channels.
void BM_MappingSave200Curves100Channels(benchmark::State& state) {
  TThreadMapping log(g_session, kWell, kWellbore);
  TRealThreadMapping rt(g_session, kWell, kWellbore);
  for (int i = 0; i < 200; ++i) {
    auto c = std::make_unique<TThreadMapping::LogCurve_struct>();
    c->uidWell = kWell;
    c->uidWellbore = kWellbore;
    c->uidLog = i < 100 ? "LOG-DEPTH" : "LOG-TIME";
    c->uidLogHeader = i < 100 ? "LH-DEPTH" : "LH-TIME";
    c->mnemonic = QStringLiteral("MN%1").arg(i);
    c->VxStandard = i % 2 ? "HKLA" : QStringLiteral("X%1").arg(i);
    c->startIndex = i < 100 ? "450.00" : "2025-12-08T12:00:00Z";
    (i < 100 ? log.DepthCurveList : log.TimeCurveList).push_back(std::move(c));
  }
  for (int i = 0; i < 100; ++i) {
    auto c = std::make_unique<TRealThreadMapping::channel_struct>();
    c->uidWell = kWell;
    c->uidWellbore = kWellbore;
    c->uidRealtime = "RT-1";
    c->uidRealtimeHeader = "RTH-1";
    c->groupId = "1";
    c->mnemonic = QStringLiteral("CH%1").arg(i);
    c->dataType = "double";
    c->unit = "kN";
    c->VxStandard = "HKLA";
    rt.ChannelList.push_back(std::move(c));
  }
  for (auto _ : state) {
    state.PauseTiming();
    ClearMapping();
    state.ResumeTiming();
    if (!log.SaveData() || !rt.saveData())
      state.SkipWithError("the save failed");
  }
  state.counters["rows"] = 300;
}

BENCHMARK(BM_MappingDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MappingDownloadDatabaseShare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MappingSave200Curves100Channels)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
  // A data folder and user config of the run's own, so no real table is touched.
  QTemporaryDir dir;
  qputenv("PROGRAMDATA", dir.filePath("ProgramData").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.fixedClock = 1765800000;
  // Extras on top of the simulator's fixed curves and channels.
  o.extraLogCurves = kCurves - int(witsml::RealtimeChannels().size() + witsml::DepthCurves().size());
  o.extraChannels = kChannels - int(witsml::RealtimeChannels().size());
  witsml::SimServer server(o);
  if (!server.Start()) {
    fprintf(stderr, "witsml-sim: %s\n", server.LastError().c_str());
    return 1;
  }
  g_session.SetXMLRequestsPath(QCoreApplication::applicationDirPath() + "/XMLRequests/");
  QFile login(g_session.XMLRequestsPath() + "LoginRequest.txt");
  if (!login.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "no LoginRequest.txt beside the program\n");
    return 1;
  }
  const auto reply = server.Answer("/WMLS/Store", "bench", login.readAll().toStdString());
  std::smatch m;
  static const std::regex token("<Token>([^<]*)</Token>");
  if (!std::regex_search(reply.body, m, token)) {
    fprintf(stderr, "no token from witsml-sim\n");
    return 1;
  }
  g_session.SetUserName("bench");
  g_session.SetPassword("bench");
  g_session.SetServerURL(QString::fromStdString(server.Url()));
  g_session.SetToken(QString::fromStdString(m[1].str()));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  localdb::CloseThreadDatabase();
  return 0;
}
