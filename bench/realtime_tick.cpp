// One real-time tick of a 40-control screen (bench/data/tick_screen.xml:
// value boxes, gauges, tanks, text boxes, 4 time tracks of 4 curves, a data
// table, a message box) against a filled value list. The tick runs once a
// second; its share of one core is the time per tick over 1 s. With
// DISPLAY set it paints on that display (run it under xvfb-run or on a
// desktop for the figures users see).
#include "bench/BenchMain.h"
#include "localdb/LocalTables.h"
#include "tools/witsml-sim/SimWell.h"
#include "viewer/screen/MDIScreenForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

constexpr const char* kWell = "W-001";
constexpr const char* kWellbore = "WB-001-1";

struct Rig {
  std::unique_ptr<TMDIForm> w;
  std::vector<screen::real_data_struct> values[2];
};

Rig& TheRig() {
  static Rig rig = [] {
    Rig r;
    for (const witsml::ChannelInfo& c : witsml::RealtimeChannels()) {
      localdb::RealtimeMappingRow row;
      row.WitsmlWellID = kWell;
      row.WitsmlWellboreID = kWellbore;
      row.RealtimeUID = "RT-1";
      row.RealtimeMnemonic = c.mnemonic;
      row.StandardValueID = c.standard;
      localdb::InsertRealtimeMapping(row);
    }
    r.w = std::make_unique<TMDIForm>(nullptr, QStringLiteral(MORWICK_BENCH_DATA "/tick_screen.xml"), 0);
    r.w->resize(1600, 900);
    r.w->StartTime = 1765800000;
    r.w->GetScreenObjects(true);
    r.w->WellID = kWell;
    r.w->WellboreID = kWellbore;
    // The request and the stored mnemonics, without a thread.
    r.w->Seams().StartRealTime = [](TMDIForm*) {};
    r.w->CreateRealTimeThread();
    r.w->RealTimeTimer->stop();
    // A fifth of the alarms on and crossed: those controls blink.
    for (size_t i = 0; i < r.w->AlarmList.size(); i += 5) {
      r.w->AlarmList[i].on = true;
      r.w->AlarmList[i].max = 1;
    }
    for (int k = 0; k < 2; ++k)
      for (const witsml::ChannelInfo& c : witsml::RealtimeChannels()) {
        screen::real_data_struct v;
        v.mnemonic = c.mnemonic;
        v.value = QString::number(1234.5678 + k * 11.25, 'f', 4);
        v.uom = c.unit;
        v.dTim = k ? "2025-12-15T12:00:01Z" : "2025-12-15T12:00:00Z";
        v.md = v.valuedepth = "2500.25";
        r.values[k].push_back(v);
      }
    return r;
  }();
  return rig;
}

// A rig without the screen's objects ticks nothing.
bool RigHasObjects(benchmark::State& state, Rig& r) {
  if (r.w->ScreenObjects.size() > 1 && !r.values[0].empty())
    return true;
  bench::Fail(state, "the tick screen has no objects, or there are no values");
  return false;
}

// The ticks measured took the values in: the last one read every value
// of the list last handed over (k).
void ValuesReachedTheWindow(benchmark::State& state, Rig& r, int k) {
  const auto& handed = r.values[k];
  const auto& taken = r.w->TickValues;
  if (taken.size() != handed.size() || taken.empty() || taken.back().dTim != handed.back().dTim)
    bench::Fail(state, "the last tick took in " + std::to_string(taken.size()) + " of the " +
                           std::to_string(handed.size()) + " values handed to it");
}

// The handler alone: the values into the controls.
void BM_RealTimeTick(benchmark::State& state) {
  Rig& r = TheRig();
  if (!RigHasObjects(state, r))
    return;
  r.w->hide();
  int k = 0;
  for (auto _ : state) {
    r.w->Shared->RealTimeValues.Replace(r.values[k ^= 1]);
    r.w->RealTimeTimerTimer();
  }
  ValuesReachedTheWindow(state, r, k);
  state.counters["objects"] = static_cast<double>(r.w->ScreenObjects.size() - 1);
  state.counters["channels"] = static_cast<double>(r.values[0].size());
}

// The handler and the repaint it causes on a shown window.
void BM_RealTimeTickAndPaint(benchmark::State& state) {
  Rig& r = TheRig();
  if (!RigHasObjects(state, r))
    return;
  r.w->show();
  QCoreApplication::processEvents();
  int k = 0;
  for (auto _ : state) {
    r.w->Shared->RealTimeValues.Replace(r.values[k ^= 1]);
    r.w->RealTimeTimerTimer();
    QCoreApplication::processEvents();
  }
  ValuesReachedTheWindow(state, r, k);
}

// What the toolbar timer adds every 3 s.
void BM_ToolbarUpdate(benchmark::State& state) {
  Rig& r = TheRig();
  if (!RigHasObjects(state, r))
    return;
  for (auto _ : state)
    r.w->UpdateMainInterfaceToolbar();
}

} // namespace

BENCHMARK(BM_RealTimeTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealTimeTickAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolbarUpdate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // On a display the paint is the one users wait for; without one (or
  // when QT_QPA_PLATFORM names a platform) the offscreen platform.
  QTemporaryDir data;
  if (!bench::UseFoldersIn(data))
    return 1;
  QApplication app(argc, argv);
  const int rc = bench::RunBenchmarks(argc, argv);
  TheRig().w.reset();
  localdb::CloseThreadDatabase();
  return rc;
}
