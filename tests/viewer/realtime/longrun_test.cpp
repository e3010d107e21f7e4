// A live screen left running: pass after pass its tables, tracks, comments,
// lithology columns and pictures stay within what the screen keeps, and a
// closed window gives back everything it held.
#include "RealTimeRig.h"

#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "common/EpicDate.h"

#include "controls/DepthTrack.h"

#include "viewer/threads/ThreadMapping.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QTreeWidget>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LONGRUN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LONGRUN_ASAN 1
#endif
#ifdef LONGRUN_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Bytes the process's allocator has handed out and not had back.
size_t HeapInUse() {
#ifdef LONGRUN_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
#endif
}

class LongRunTest : public RealTimeTest {
protected:
  void SetUp() override {
    RealTimeTest::SetUp();
    // Many passes go by: a short period keeps the case's time down.
    session.RefreshPeriodMs = 250;
    StartServer();
    MapChannels();
  }
  TMDIForm* RunLive() {
    TMDIForm* w = Build("every_type.xml", 1200, 900);
    w->PlayButtonRun(kWell, kWellbore);
    EXPECT_TRUE(WaitFor([&] { return w->RealTimeThread && !w->HistoryDownloadRunning(); }, 60000));
    return w;
  }
  static QTreeWidget* TimeTable(TMDIForm* w) {
    for (const auto& r : w->ScreenObjects)
      if (r->type == viewer::ObjectType::DataTable && r->Tabletype == 0)
        return qobject_cast<QTreeWidget*>(r->DisplayControl);
    return nullptr;
  }
  static int64_t RowTime(QTreeWidget* t, int row) {
    return GetEpicDateFromEgyptDate(t->topLevelItem(row)->text(0).toStdString()).value_or(0);
  }
  // The names of the viewer's threads in the process ("mw:" and the job's
  // class; the server's own threads come and go with its connections).
  static QStringList ProcessThreads() {
    QStringList names;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile f(QStringLiteral("/proc/self/task/") + id + QStringLiteral("/comm"));
      if (f.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(f.readAll().trimmed());
        if (name.startsWith(QLatin1String("mw:")))
          names << name;
      }
    }
    names.sort();
    return names;
  }
};

// Two hours of the well go by between passes, for a day: the table drops
// the rows older than the span the screen keeps, the track stays within
// its limit, reloading the lithology adds no interval twice, and no pass
// keeps a picture of its own.
TEST_F(LongRunTest, ALiveScreenStaysWithinItsBoundsPassAfterPass) {
  TMDIForm* w = RunLive();
  QTreeWidget* table = TimeTable(w);
  auto* track = w->findChild<TGraphicControl2*>();
  auto* column = w->findChild<TLithologyControl*>();
  ASSERT_TRUE(table && track && column);
  const int tracks = int(w->findChildren<TLogTrack*>().size());
  w->ReadAllLithology();
  const qsizetype intervals = column->Intervals.size();

  constexpr int kPasses = 12;
  for (int pass = 1; pass <= kPasses; ++pass) {
    SCOPED_TRACE(pass);
    server->SetClock(kClock + int64_t(pass) * 7200);
    const int64_t now = kClock + int64_t(pass) * 7200 + w->TimeZoneOffset;
    ASSERT_TRUE(WaitFor([&] {
      return table->topLevelItemCount() > 0 && RowTime(table, table->topLevelItemCount() - 1) >= now;
    }, 20000));
    w->ReadAllLithology();
    w->GraphAutoScrollTimerTimer();
    w->UpdateMainInterfaceToolbar();
    QCoreApplication::processEvents();

    const int rows = table->topLevelItemCount();
    EXPECT_GE(RowTime(table, 0), RowTime(table, rows - 1) - w->KeptSeconds() * 9 / 8);
    EXPECT_EQ(column->Intervals.size(), intervals);
    EXPECT_EQ(TLogTrack::RowBlocksInUse().blocks, tracks);
    EXPECT_LE(track->height(), std::max(track->HeightLimit(), 900));
  }
  // A day on, the table holds the rows of the last twelve hours: one a pass.
  EXPECT_EQ(w->KeptSeconds(), TMDIForm::kHistoryWindowSeconds);
  EXPECT_GE(table->topLevelItemCount(), 6);
  EXPECT_LE(table->topLevelItemCount(), 7);
  // The live track keeps its rows up to the height limit: days of them,
  // however little the table keeps (how it moves on is the track's own test).
  EXPECT_EQ(track->HeightLimit(), TLogTrack::kMaxHeight);
}

// Users scroll a live track back days: at 10 s and at 60 s a pixel it grows
// to the height limit before it drops a row, whatever span its screen's
// tables keep.
TEST_F(LongRunTest, ALiveTrackKeepsItsWholeRowCap) {
  QFile fixture(testenv::FixturePath("screens/every_type.xml"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QString screenText = QString::fromUtf8(fixture.readAll());
  ASSERT_EQ(screenText.count(QStringLiteral("<scale>10</scale>")), 1);
  for (const int scale : {10, 60}) {
    SCOPED_TRACE(scale);
    const QString path = TempPath(QStringLiteral("scale%1.xml").arg(scale));
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QString(screenText)
                  .replace(QStringLiteral("<scale>10</scale>"),
                           QStringLiteral("<scale>%1</scale>").arg(scale))
                  .toUtf8());
    out.close();
    auto w = std::make_unique<TMDIForm>(nullptr, path, scale);
    w->resize(1200, 900);
    w->StartTime = kClock;
    w->GetScreenObjects(true);
    auto* track = w->findChild<TGraphicControl2*>();
    ASSERT_TRUE(track);
    ASSERT_EQ(track->TimeScale(), scale);
    ASSERT_FALSE(track->CurveList().empty());
    const int id = track->CurveList().front()->id;
    // A sample every ten rows, until the newest row lies just above the
    // limit's last growth step.
    const int lastRow = (TLogTrack::kMaxHeight - 301) / 10 * 10;
    for (int row = 0; row <= lastRow; row += 10) {
      const int position = row * scale;
      track->SetXY(float(row % 100), position, id, QStringLiteral("m"), track->StartTime() + position,
                   false);
      if (track->RebuildScale())
        track->Paint();
    }
    EXPECT_EQ(track->HeightLimit(), TLogTrack::kMaxHeight);
    EXPECT_GE(track->height(), lastRow + 300);
    EXPECT_EQ(track->Data().HiddenSeconds, 0);
    const auto& points = track->CurveList().front()->Points;
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().Position, 0);
    EXPECT_EQ(points.back().Y, lastRow);
  }
}

// The first cycle leaves what the process keeps for good (the one thread
// that watches every exchange's cancel flag, named after the job that made
// the first exchange); every later one ends where it ended.
TEST_F(LongRunTest, AClosedWindowGivesBackItsPartsCycleAfterCycle) {
  QStringList threadsAfterFirst;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    TMDIForm* w = RunLive();
    QPointer<TGraphicControl2> track = w->findChild<TGraphicControl2*>();
    QPointer<TLithologyControl> column = w->findChild<TLithologyControl*>();
    QPointer<QTreeWidget> table = TimeTable(w);
    ASSERT_TRUE(track && column && table);
    EXPECT_GT(TLogTrack::RowBlocksInUse().blocks, 0);
    w->close();
    w->FormDestroy();
    EXPECT_EQ(w->ThreadCount(), 0);
    windows.clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(track);
    EXPECT_FALSE(column);
    EXPECT_FALSE(table);
    EXPECT_EQ(TLogTrack::RowBlocksInUse().blocks, 0);
    EXPECT_EQ(TLogTrack::RowBlocksInUse().resident, 0u);
    // The window gave its threads up: they end and are reaped soon after.
    EXPECT_TRUE(WaitFor([&] { return AbandonedThreads() == 0; }, 10000)) << AbandonedThreads();
    if (cycle == 1) {
      threadsAfterFirst = ProcessThreads();
      continue;
    }
    EXPECT_TRUE(WaitFor([&] { return ProcessThreads() == threadsAfterFirst; }, 5000))
        << ProcessThreads().join(' ').toStdString() << " against "
        << threadsAfterFirst.join(' ').toStdString();
  }
}

// Screen after screen opened, run, shown and closed: once the process has
// what it keeps for good (the first few cycles: database connections,
// fonts, glyphs), a cycle leaves nothing behind on the heap.
TEST_F(LongRunTest, OpenAndCloseFiftyTimesLeavesTheHeapWhereCycleFiveLeftIt) {
  constexpr int kCycles = 50;
  // What a cycle leaves depends on the passes painted, not on the time
  // between them.
  session.RefreshPeriodMs = 100;
  std::vector<double> heap;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE(cycle);
    TMDIForm* w = RunLive();
    // Shown, as users see it: its controls are painted pass after pass.
    w->show();
    // A few passes go into the screen's controls.
    const int passes = Seen(witsml::RequestKind::RealtimeValues) + 3;
    ASSERT_TRUE(WaitFor([&] { return Seen(witsml::RequestKind::RealtimeValues) >= passes; }, 20000));
    w->close();
    w->FormDestroy();
    windows.clear();
    server->ClearExchanges();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    heap.push_back(double(HeapInUse()) / (1024.0 * 1024.0));
  }
  QString trace;
  for (size_t i = 0; i < heap.size(); ++i)
    trace += QStringLiteral("%1:%2 ").arg(i + 1).arg(heap[i], 0, 'f', 2);
  EXPECT_LE(heap.back() - heap[4], 1.0) << trace.toStdString();
}

// A depth that stands still (the bit off bottom, the well not drilled) gives
// the same depth pass after pass: no depth track keeps a sample for it.
TEST_F(LongRunTest, ADepthStandingStillForAThousandPassesAddsNoSamples) {
  // The depth tracks get real-time samples once their history came.
  StartJob(std::make_unique<TThreadMapping>(session, kWell, kWellbore))->WaitFor();
  const QString screens[] = {testenv::FixturePath("screens/every_type.xml"),
                             ProgramFolder() + QStringLiteral("/Screens/DepthScreen.xml")};
  for (const QString& path : screens) {
    SCOPED_TRACE(path.toStdString());
    auto w = std::make_unique<TMDIForm>(nullptr, path, 1);
    w->resize(1200, 900);
    w->StartTime = kClock;
    w->GetScreenObjects(true);
    w->PlayButtonRun(kWell, kWellbore);
    ASSERT_TRUE(WaitFor([&] { return w->RealTimeThread && !w->HistoryDownloadRunning(); }, 60000));
    std::vector<std::pair<TGraphicControl3*, viewer::ScreenObject*>> tracks;
    for (const auto& r : w->ScreenObjects)
      if (auto* t = qobject_cast<TGraphicControl3*>(r->DisplayControl))
        tracks.emplace_back(t, r.get());
    ASSERT_FALSE(tracks.empty());
    auto samples = [&] {
      size_t n = 0;
      for (const auto& [t, r] : tracks)
        for (const auto& c : t->CurveList())
          n += c->Points.size() + c->WrapPoints.size();
      return n;
    };
    // The server's clock stands still: every pass brings the same values.
    // The first passes place the newest sample.
    ASSERT_TRUE(WaitFor([&] { return !w->Shared->RealTimeValues.Snapshot().empty(); }, 20000));
    for (int pass = 0; pass < 3; ++pass)
      w->RealTimeTimerTimer();
    const size_t before = samples();
    ASSERT_GT(before, 0u);
    for (int pass = 0; pass < 1000; ++pass)
      for (const auto& [t, r] : tracks)
        w->RefreshDepthTrack(r);
    EXPECT_EQ(samples(), before);
    w->close();
    w->FormDestroy();
  }
}

} // namespace
