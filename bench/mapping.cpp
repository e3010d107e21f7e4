// Mapping download of one wellbore against witsml-sim on loopback, over
// TLS as the demo and real servers run it and over plain http, the two in
// turn, each first in every other round, compared by their medians: the
// whole download (both threads, as a wellbore pick starts them), and the
// same requests and saves on one thread with the time in the database
// reported apart. The simulated wellbore is sized with synthetic extras to
// 200 curves and 100 channels; the save of that many is also timed on its own,
// beside the same rows written by bare prepared statements on a connection
// of the bench's own. The download's reference is its goal, 25 ms; the
// server's count of full TLS hand-shakes per download is reported beside it.
#include "bench/BenchSupport.h"
#include "common/Tls.h"
#include "localdb/LocalTables.h"
#include "tools/witsml-sim/SimServer.h"
#include "tools/witsml-sim/SimWell.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <regex>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The sessions the downloads read, filled by main: plain http and TLS.
Session g_sessions[2];
witsml::SimServer* g_servers[2] = {nullptr, nullptr};
Session& g_session = g_sessions[1];

// Full TLS hand-shakes of the TLS server since handshakes and resumed
// were read, per round.
void ReportHandshakes(benchmark::State& state, int handshakes, int resumed) {
  const double n = state.iterations() ? double(state.iterations()) : 1;
  state.counters["full_handshakes"] =
      double(g_servers[1]->TlsHandshakes() - handshakes - (g_servers[1]->TlsResumed() - resumed)) / n;
}

const QString kWell = QStringLiteral("W-001");
const QString kWellbore = QStringLiteral("WB-001-1");
constexpr int kCurves = 200;
constexpr int kChannels = 100;

constexpr double kGoalMs = 25;

void ClearMapping() { localdb::DeleteMapping(kWell, kWellbore); }

// The TLS download's median against the goal, the plain one's beside it.
void ReportAgainstGoal(benchmark::State& state, const std::vector<double> ms[2]) {
  const double tls = bench::Median(ms[1]), plain = bench::Median(ms[0]);
  state.counters["ms"] = tls;
  state.counters["plain_ms"] = plain;
  state.counters["tls_over_plain"] = plain > 0 ? tls / plain : 0;
  state.counters["goal_ms"] = kGoalMs;
  state.counters["vs_goal"] = tls / kGoalMs;
}

// The mapping cleared before a download, off the clock (the plain
// download runs with the clock stopped already).
void ClearMappingUntimed(benchmark::State& state, int tls) {
  if (tls)
    state.PauseTiming();
  ClearMapping();
  if (tls)
    state.ResumeTiming();
}

// Each round downloads over TLS and over plain http in turn, TLS first in
// every other round; the round's time is the TLS download's (the plain one
// runs with the clock stopped).
template <class Download>
void TlsBesidePlain(benchmark::State& state, size_t round, Download&& download) {
  auto plain = [&] {
    state.PauseTiming();
    download(0);
    state.ResumeTiming();
  };
  bench::InTurn(round, [&] { download(1); }, plain);
}

void BM_MappingDownload(benchmark::State& state) {
  const int handshakes = g_servers[1]->TlsHandshakes(), resumed = g_servers[1]->TlsResumed();
  double rows = 0;
  std::vector<double> ms[2];
  auto download = [&](int tls) {
    ClearMappingUntimed(state, tls);
    const auto start = Clock::now();
    auto logThread = std::make_unique<platform::TThread>(
        std::make_unique<TThreadMapping>(g_sessions[tls], kWell, kWellbore));
    auto rtThread = std::make_unique<platform::TThread>(
        std::make_unique<TRealThreadMapping>(g_sessions[tls], kWell, kWellbore));
    auto& log = logThread->JobAs<TThreadMapping>();
    auto& rt = rtThread->JobAs<TRealThreadMapping>();
    logThread->Start();
    rtThread->Start();
    logThread->WaitFor();
    rtThread->WaitFor();
    ms[tls].push_back(Ms(Clock::now() - start));
    if (log.Outcome()->Failed() || rt.Outcome()->Failed())
      state.SkipWithError("the mapping download failed");
    rows = double(log.DepthCurveList.size() + log.TimeCurveList.size() + rt.ChannelList.size());
    if (rows != kCurves + kChannels)
      state.SkipWithError("the wellbore is not the size measured");
  };
  size_t round = 0;
  for (auto _ : state)
    TlsBesidePlain(state, round++, download);
  state.counters["rows"] = rows;
  ReportAgainstGoal(state, ms);
  ReportHandshakes(state, handshakes, resumed);
}

// The requests of both downloads one after the other, then both saves.
void BM_MappingDownloadDatabaseShare(benchmark::State& state) {
  const int handshakes = g_servers[1]->TlsHandshakes(), resumed = g_servers[1]->TlsResumed();
  std::vector<double> ms[2], dbMs[2];
  auto download = [&](int tls) {
    Session& session = g_sessions[tls];
    ClearMappingUntimed(state, tls);
    const auto start = Clock::now();
    TThreadMapping log(session, kWell, kWellbore);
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
    TRealThreadMapping rt(session, kWell, kWellbore);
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
    ms[tls].push_back(Ms(end - start));
    dbMs[tls].push_back(Ms(end - saveStart));
  };
  size_t round = 0;
  for (auto _ : state)
    TlsBesidePlain(state, round++, download);
  ReportAgainstGoal(state, ms);
  const char* const names[2][2] = {{"plain_db_ms", "plain_db_share"}, {"db_ms", "db_share"}};
  for (int tls : {1, 0}) {
    const double total = bench::Median(ms[tls]), db = bench::Median(dbMs[tls]);
    state.counters[names[tls][0]] = db;
    state.counters[names[tls][1]] = total > 0 ? db / total : 0;
  }
  ReportHandshakes(state, handshakes, resumed);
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
  // The reference: the same rows, one prepared INSERT per table, in the
  // same two transactions, on a connection of its own to the same file.
  auto reference = [&] {
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench_reference"));
    QSqlQuery begin(db);
    bool ok = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlQuery depth(db), time(db), channel(db);
    ok = ok &&
         depth.prepare(QStringLiteral(
             "INSERT INTO WitsmlWellLogDepthMapping (WitsmlWellID, WitsmlWellboreID, "
             "WitsmlWellLogID, WitsmlLogHeaderID, WellLogMnemonic, MnemonicID, StandardValueID, "
             "StartIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) &&
         time.prepare(QStringLiteral(
             "INSERT INTO WitsmlWellLogTimeMapping (WitsmlWellID, WitsmlWellboreID, "
             "WitsmlWellLogID, WitsmlLogHeaderID, WellLogMnemonic, StandardValueID, StartIndex) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)")) &&
         channel.prepare(QStringLiteral(
             "INSERT INTO WitsmlRealtimeMapping (WitsmlWellID, WitsmlWellboreID, RealtimeUID, "
             "RealtimeHeaderUID, RealtimeID, Unit, Type, RealtimeMnemonic, StandardValueID) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& c : log.DepthCurveList) {
      const QVariantList v{c->uidWell, c->uidWellbore, c->uidLog, c->uidLogHeader, c->mnemonic,
                           QVariant(), c->VxStandard, c->startIndex};
      for (int i = 0; i < v.size(); ++i)
        depth.bindValue(i, v[i]);
      ok = ok && depth.exec();
    }
    for (const auto& c : log.TimeCurveList) {
      const QVariantList v{c->uidWell, c->uidWellbore, c->uidLog,  c->uidLogHeader,
                           c->mnemonic, c->VxStandard, c->startIndex};
      for (int i = 0; i < v.size(); ++i)
        time.bindValue(i, v[i]);
      ok = ok && time.exec();
    }
    // The two downloads save apart, each in a transaction of its own.
    ok = begin.exec(QStringLiteral("COMMIT")) && begin.exec(QStringLiteral("BEGIN IMMEDIATE")) && ok;
    for (const auto& c : rt.ChannelList) {
      const QVariantList v{c->uidWell, c->uidWellbore, c->uidRealtime, c->uidRealtimeHeader,
                           c->groupId, c->unit,        c->dataType,    c->mnemonic,
                           c->VxStandard};
      for (int i = 0; i < v.size(); ++i)
        channel.bindValue(i, v[i]);
      ok = ok && channel.exec();
    }
    return begin.exec(QStringLiteral("COMMIT")) && ok;
  };
  ClearMapping();  // makes the database file first when it is missing
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_reference"));
    db.setDatabaseName(localdb::DatabaseFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
      state.SkipWithError("the reference connection cannot be opened");
  }
  // Ours and the reference in turn, each on an empty mapping; the round's
  // time is ours (the reference runs with the clock stopped).
  std::vector<double> oursMs, refMs;
  auto ours = [&] {
    state.PauseTiming();
    ClearMapping();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (!log.SaveData() || !rt.saveData())
      state.SkipWithError("the save failed");
    oursMs.push_back(Ms(Clock::now() - t0));
  };
  auto bare = [&] {
    state.PauseTiming();
    ClearMapping();
    const auto r0 = Clock::now();
    if (!reference())
      state.SkipWithError("the reference save failed");
    refMs.push_back(Ms(Clock::now() - r0));
    state.ResumeTiming();
  };
  size_t round = 0;
  for (auto _ : state)
    bench::InTurn(round++, ours, bare);
  QSqlDatabase::removeDatabase(QStringLiteral("bench_reference"));
  const double oursMedian = bench::Median(oursMs), refMedian = bench::Median(refMs);
  state.counters["rows"] = 300;
  state.counters["ms"] = oursMedian;
  state.counters["ref_ms"] = refMedian;
  state.counters["vs_ref"] = oursMedian > 0 ? refMedian / oursMedian : 0;
}

// Time and CPU are the TLS download's; CPU is the whole process's (both
// threads and the in-process server).
BENCHMARK(BM_MappingDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_MappingDownloadDatabaseShare)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_MappingSave200Curves100Channels)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
  // A data folder and user config of the run's own, so no real table is touched.
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  QApplication app(argc, argv);

  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.fixedClock = 1765800000;
  // Extras on top of the simulator's fixed curves and channels.
  o.extraLogCurves = kCurves - int(witsml::RealtimeChannels().size() + witsml::DepthCurves().size());
  o.extraChannels = kChannels - int(witsml::RealtimeChannels().size());
  witsml::SimServer plain(o);
  o.tls = true;
  witsml::SimServer tls(o);
  g_servers[0] = &plain;
  g_servers[1] = &tls;
  for (int k = 0; k < 2; ++k)
    if (!bench::LogIn(*g_servers[k], g_sessions[k]))
      return 1;
  if (!bench::TrustServerCa(tls))
    return 1;

  const int rc = bench::RunBenchmarks(argc, argv);
  localdb::CloseThreadDatabase();
  return rc;
}
