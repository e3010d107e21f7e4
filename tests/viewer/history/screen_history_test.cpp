// A screen window's history download against witsml-sim: progress, the
// hand-over to real time, and the real-time refresh of tracks, tables and
// messages afterwards.
#include "HistoryTestSupport.h"

#include "common/EpicDate.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/Color.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"
#include "support/Pixels.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <thread>

using witsml::RequestKind;

namespace {

class HistoryHost : public screen::ScreenHost {
public:
  explicit HistoryHost(Session& s) : m_session(s) {}
  Session* session() const override { return &m_session; }
  void ShowHistoryProgress(float percent, const QString& status) override {
    progress.push_back({percent, status});
    if (onProgress)
      onProgress();
  }
  void ShowLoading(TMDIForm*) override { ++loadingShown; }
  void CloseLoading(TMDIForm*) override {
    ++loadingClosed;
    if (onClose)
      std::exchange(onClose, nullptr)();
  }
  void ShowWarning(const QString& text) override { warnings.push_back(text); }
  void StartToolBarTimer() override { toolBar = true; }
  void ShowCommunicationError() override { ++communicationErrors; }
  QString WellBoxText() const override { return QStringLiteral("Well 1"); }
  void EnableBackOnline() override { ++backOnline; }

  Session& m_session;
  std::vector<std::pair<float, QString>> progress;
  int loadingShown = 0, loadingClosed = 0, communicationErrors = 0, backOnline = 0;
  std::vector<QString> warnings;
  bool toolBar = false;
  // What the main window's progress display does besides (its repaint).
  std::function<void()> onProgress;
  // Run once when the loading window goes (a live screen's download ended).
  std::function<void()> onClose;
};

// Counts the paints of a track that drew its picture anew with samples in it.
class RebuildCounter : public QObject {
public:
  explicit RebuildCounter(TGraphicControl2* track) : m_track(track) { track->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && m_track->RebuildScale() && !m_track->CurveList().empty() &&
        !m_track->CurveList().front()->Points.empty())
      ++rebuilds;
    return false;
  }
  int rebuilds = 0;

private:
  TGraphicControl2* m_track;
};

class ScreenHistoryTest : public HistoryServerTest {
protected:
  void SetUp() override {
    HistoryServerTest::SetUp();
    host = std::make_unique<HistoryHost>(session);
    screen::SetHost(host.get());
  }
  void TearDown() override {
    window.reset();
    screen::SetHost(nullptr);
    HistoryServerTest::TearDown();
  }
  // Logs in, fills the mapping tables from the server and opens the screen
  // (searchAt: as a search by date opens it, in history mode from then).
  void Open(const QString& screenFile, bool historyScreen = false,
            std::optional<int64_t> searchAt = std::nullopt, const char* well = "W-001",
            const char* wellbore = "WB-001-1") {
    StartAndLogIn(kClock);
    for (int kind = 0; kind < 2; ++kind) {
      std::unique_ptr<platform::TThread> t =
          kind == 0 ? StartJob(std::make_unique<TThreadMapping>(session, well, wellbore))
                    : StartJob(std::make_unique<TRealThreadMapping>(session, well, wellbore));
      t->WaitFor();
    }
    server->ClearExchanges();
    QString path = ProgramFolder() + "/Screens/" + screenFile;
    if (historyScreen) {
      QByteArray text = testenv::ReadTextFile(path).toUtf8();
      text.replace("<HistoryScreen>false</HistoryScreen>", "<HistoryScreen>true</HistoryScreen>");
      // One time track of three curves is enough here.
      const qsizetype from = text.indexOf("<graph id=\"6\">");
      const qsizetype to = text.indexOf("</graph>", from);
      if (from >= 0 && to > from)
        text.remove(from, to + 8 - from);
      path = TempPath("history.xml");
      EXPECT_TRUE(testenv::WriteTextFile(path, text));
    }
    window = std::make_unique<TMDIForm>(nullptr, path, 1);
    window->resize(1600, 900);
    window->TimeZoneOffset = session.TimeZoneOffset.load();
    // The screen's time window: the start rounded down to ten minutes.
    window->StartTime = kClock - 600;
    window->StartTimeIndex = historyStart;
    window->Seams().StartRealTime = [this](TMDIForm*) { ++realTimeStarts; };
    if (searchAt)
      window->OpenFromRecord({"W-001", "WB-001-1", {}, true, *searchAt, 0, false});
    else
      window->GetScreenObjects(true);
  }
  // Runs the event loop until real time started (or the time is up).
  bool WaitForRealTime(int ms = 180000) {
    QElapsedTimer t;
    t.start();
    while (realTimeStarts == 0 && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return realTimeStarts > 0;
  }
  template <class T> T* Control(const QString& prefix) const {
    for (T* c : window->findChildren<T*>())
      if (c->objectName().startsWith(prefix))
        return c;
    return nullptr;
  }

  // The server runs on the window's clock, which counts history windows up
  // to now: both stand at a whole ten minutes, at least a minute before now.
  // The window that ends there counts as complete, and is cached, only a
  // refresh after its end: a case started within a second after a ten-minute
  // mark would otherwise find it still open.
  const int64_t kClock = (platform::UtcNow() - 60) / 600 * 600;
  // The well's first time: where a history screen's week begins.
  int64_t historyStart = kClock - 36 * 3600;
  std::unique_ptr<HistoryHost> host;
  std::unique_ptr<TMDIForm> window;
  int realTimeStarts = 0;
};

TEST_F(ScreenHistoryTest, ARebuildDuringADownloadStopsItBeforeTheRecordsGo) {
  // A history screen's week comes in several windows, each slowly.
  Open("DrillingOverview.xml", true);
  server->SetFault(RequestKind::LogData, {witsml::FaultMode::Delay, 60, -1});
  window->PlayButtonRun("W-001", "WB-001-1");
  // Some rows were handed over and the download goes on.
  QElapsedTimer t;
  t.start();
  auto handedOver = [&] {
    for (const auto& e : window->Download.HistoryEntries)
      if (!e.Rows.empty())
        return window->HistoryDownloadRunning();
    return false;
  };
  while (!handedOver() && t.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(handedOver());
  window->Rebuild(window->StartTime);
  EXPECT_TRUE(window->Download.HistoryEntries.empty());
  EXPECT_TRUE(window->Download.HistoryThreads.empty());
  EXPECT_FALSE(window->DataTableRequestsRunning());
  EXPECT_TRUE(window->LithologyThreads.empty());
  EXPECT_EQ(window->ThreadCount(), 0);
  EXPECT_FALSE(window->HistoryDownloadRunning());
  EXPECT_EQ(window->RunState(), ScreenRunState::Idle);
  // The old download's timers have nothing left to plot.
  t.restart();
  while (t.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(realTimeStarts, 0);

  // Run again: the rebuilt screen downloads and plots its week.
  server->ClearFaults();
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  EXPECT_GT(track->LastPosition(), 0);
}

TEST_F(ScreenHistoryTest, LiveScreenPlotsItsHistoryThenGoesOnLive) {
  Open("DrillingOverview.xml");
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  EXPECT_EQ(host->loadingShown, 1);
  EXPECT_EQ(host->loadingClosed, 1);
  EXPECT_TRUE(host->toolBar);
  EXPECT_TRUE(window->GraphAutoScrollTimer->isActive());
  EXPECT_TRUE(host->warnings.empty());
  EXPECT_EQ(window->Download.HistoryWindowsLeft, 0);

  // Six curves of two tracks, one message request for each track with
  // comments (its first curve) and one for the comment box, one lithology
  // window (and perhaps the live column's first pass already) and one
  // export.
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 6u);
  EXPECT_EQ(ExchangesOf(RequestKind::LogMessages).size(), 3u);
  EXPECT_GE(ExchangesOf(RequestKind::CuttingsLithology).size(), 1u);
  EXPECT_EQ(window->LithologyThreads.size(), 1u);
  EXPECT_EQ(ExchangesOf(RequestKind::MudLogs).size(), 1u);
  EXPECT_EQ(window->MudLogID, "ML-1");
  const auto exports = ExchangesOf(RequestKind::ExportByTime);
  ASSERT_EQ(exports.size(), 1u);

  // The live track opens half a day back: rows of the last 12 hours are in.
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->StartTime(), window->StartTime + window->TimeZoneOffset - 43200);
  const auto* curve = track->Data().CurveList.front().get();
  ASSERT_GT(curve->Points.size(), 40000u);
  EXPECT_EQ(curve->Points.front().Time, track->StartTime());
  EXPECT_FALSE(track->Data().CommentList.empty());

  // Only the first row stays in the list, for the real-time refresh, and
  // the lists hold no more memory than that (12 hours of rows of every
  // curve otherwise, for as long as the window is open).
  ASSERT_FALSE(window->Download.HistoryEntries.empty());
  EXPECT_EQ(window->Download.HistoryEntries.front().Rows.size(), 1u);
  for (const auto& e : window->Download.HistoryEntries)
    EXPECT_LE(e.Rows.capacity(), 1u);
  EXPECT_EQ(window->Download.HistoryEntries.front().Rows.front().DownloadStart,
            window->StartTime - 43200 + window->TimeZoneOffset);

  auto* column = Control<TLithologyControl>("Lithology");
  ASSERT_NE(column, nullptr);
  EXPECT_FALSE(column->Intervals.isEmpty());
  // The column's lithology thread: once its pass is in, the lithology timer
  // draws the column afresh from it.
  ASSERT_EQ(window->Download.LithologyEntries.size(), 1u);
  const auto feed = window->Download.LithologyEntries.front().Feed;
  ASSERT_TRUE(feed);
  QElapsedTimer passTime;
  passTime.start();
  while (!feed->PassReady && passTime.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(feed->PassReady);
  // Emptied first: what the column shows after the timer came from the pass,
  // not from the history drawn before it.
  column->ClearAllLithology();
  window->RealTimeLithologyTimerTimer();
  {
    std::lock_guard<std::mutex> l(LithologyLock());
    ASSERT_FALSE(feed->Intervals.empty());
    ASSERT_EQ(column->Intervals.size(), static_cast<qsizetype>(feed->Intervals.size()));
    for (qsizetype i = 0; i < column->Intervals.size(); ++i) {
      const auto& from = feed->Intervals[static_cast<size_t>(i)];
      EXPECT_EQ(column->Intervals[i]->StartDepth + column->TopDepth, platform::LeadingInt(from.MdTop)) << i;
      EXPECT_EQ(column->Intervals[i]->EndDepth + column->TopDepth, platform::LeadingInt(from.MdBottom)) << i;
    }
  }
  EXPECT_EQ(column->TopDepth, static_cast<int>(window->Download.LithologyEntries.front().DepthEnd) - 500);
  EXPECT_TRUE(window->RealTimeLithologyTimer->isActive());

  auto* table = window->findChild<QTreeWidget*>();
  ASSERT_NE(table, nullptr);
  EXPECT_GT(table->topLevelItemCount(), 10);
  auto* messages = window->findChild<QTableWidget*>();
  ASSERT_NE(messages, nullptr);
  EXPECT_GT(messages->rowCount(), 0);
  EXPECT_NE(messages->item(0, 0)->text(), "time");

  // Real time: a sample 30 s after the last history row lands at its
  // wall-clock offset; rows and messages are appended in order.
  viewer::ScreenObject* graph = nullptr;
  for (const auto& r : window->ScreenObjects)
    if (r->DisplayControl == track)
      graph = r.get();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Curves.front().RealtimeMnemonic, "HKLA");
  const int64_t sampleUtc = kClock + 30;
  const QString dTim = platform::QFormatUtc(sampleUtc, "%Y-%m-%dT%H:%M:%SZ");
  window->Shared->RealTimeValues.Replace({{dTim, "2500.0", "151.5", "150.0", "HKLA", "kN"}});
  window->Shared->RealTimeMessages.Replace({{dTim, "Back on bottom"}});
  const size_t before = curve->Points.size();
  window->RefreshTimeTrack(graph);
  ASSERT_EQ(curve->Points.size(), before + 1);
  EXPECT_EQ(curve->Points.back().Time, sampleUtc + window->TimeZoneOffset);
  EXPECT_EQ(curve->Points.back().Position, static_cast<int>(sampleUtc + window->TimeZoneOffset - track->StartTime()));
  EXPECT_FLOAT_EQ(curve->Points.back().Value, 151.5f);
  EXPECT_EQ(track->Data().CommentList.back().Text, "Back on bottom");

  viewer::ScreenObject* tableRecord = nullptr;
  viewer::ScreenObject* boxRecord = nullptr;
  for (const auto& r : window->ScreenObjects) {
    if (r->DisplayControl == table)
      tableRecord = r.get();
    if (r->type == viewer::ObjectType::CommentBox)
      boxRecord = r.get();
  }
  ASSERT_NE(tableRecord, nullptr);
  ASSERT_NE(boxRecord, nullptr);
  for (auto& c : tableRecord->Curves)
    c.RealtimeMnemonic = c.standardvalue;
  const int rows = table->topLevelItemCount();
  std::vector<screen::real_data_struct> values;
  for (const auto& c : tableRecord->Curves)
    values.push_back({dTim, "2500.0", "7.25", "7.0", c.standardvalue, "u"});
  window->Shared->RealTimeValues.Replace(values);
  window->RefreshDataTable(tableRecord);
  window->RefreshDataTable(tableRecord);  // the same time again adds nothing
  ASSERT_EQ(table->topLevelItemCount(), rows + 1);
  EXPECT_EQ(table->topLevelItem(rows)->text(0),
            QString::fromStdString(GetDateFromEpic(sampleUtc + window->TimeZoneOffset)));
  EXPECT_EQ(table->topLevelItem(rows)->text(1), "7.25");  // two decimals
  EXPECT_EQ(table->topLevelItem(rows)->text(2), "7");
  const int messageRows = messages->rowCount();
  window->RefreshCommentBox(boxRecord);
  window->RefreshCommentBox(boxRecord);
  ASSERT_EQ(messages->rowCount(), messageRows + 1);
  EXPECT_EQ(messages->item(messageRows, 1)->text(), "Back on bottom");
}

// A depth table's interval goes to the server in tenths, as an int: a
// hand-made file's interval past that is asked for as the largest int.
TEST_F(ScreenHistoryTest, ADepthTablesIntervalPastAnIntIsAskedForAsTheLargest) {
  QByteArray text = testenv::ReadTextFile(ProgramFolder() + "/Screens/DrillingOverview.xml").toUtf8();
  const qsizetype from = text.indexOf("<object id=\"15\">");
  const qsizetype to = text.indexOf("</object>", from) + 9;
  ASSERT_TRUE(from > 0 && to > from);
  QByteArray table = text.mid(from, to - from);
  ASSERT_TRUE(table.contains("<Tabletype>0</Tabletype>"));
  table.replace("<Tabletype>0</Tabletype>", "<Tabletype>1</Tabletype>"
                                            "<DepthInterval>3e9</DepthInterval>");
  // A second table whose interval a float cannot even hold.
  QByteArray second = table;
  second.replace("<object id=\"15\">", "<object id=\"99\">");
  second.replace("<Name>tblMud</Name>", "<Name>tblMud2</Name>");
  second.replace("<DepthInterval>3e9</DepthInterval>", "<DepthInterval>1e40</DepthInterval>");
  text.replace(from, to - from, table + "\n" + second);
  ASSERT_TRUE(testenv::WriteTextFile(ProgramFolder() + "/Screens/deep_interval.xml", text));
  Open("deep_interval.xml");
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(testenv::WaitFor([&] { return ExchangesOf(RequestKind::ExportByDepth).size() == 2; }, 60000));
  for (const witsml::Exchange& e : ExchangesOf(RequestKind::ExportByDepth))
    EXPECT_EQ(e.values.at("Interval"), "2147483647");
  ASSERT_TRUE(WaitForRealTime());
}

// The sample time screen's lithology column, live, as the program runs it:
// the real-time thread, refresh and auto-scroll bring the view to now, the
// lithology timer loads the column's own pass. What the user sees there,
// the box's visible rows, shows the intervals. The column counts in depth
// from the well's depth less 500; the time tracks beside it give it no time
// of its own.
TEST_F(ScreenHistoryTest, LiveTimeScreensLithologyColumnShowsItsIntervalsWhileFollowingNow) {
  // The well drilled from 300: its cuttings fill most of the column.
  Open("DrillingOverview.xml", false, std::nullopt, "W-002", "WB-002-1");
  window->Seams().StartRealTime = nullptr;
  // The program's timers, minutes apart, a few tenths of a second here.
  window->RealTimeTimer->setInterval(200);
  window->GraphAutoScrollTimer->setInterval(300);
  window->RealTimeLithologyTimer->setInterval(300);
  window->show();
  window->PlayButtonRun("W-002", "WB-002-1");
  ASSERT_TRUE(testenv::WaitFor([&] { return window->RealTimeThread != nullptr; }, 180000));
  auto* column = Control<TLithologyControl>("Lithology");
  ASSERT_NE(column, nullptr);
  ASSERT_EQ(window->Download.LithologyEntries.size(), 1u);
  const auto feed = window->Download.LithologyEntries.front().Feed;
  ASSERT_TRUE(feed);
  // A tick of the lithology timer after the column's pass came in loads it.
  int loads = 0;
  QObject::connect(window->RealTimeLithologyTimer, &QTimer::timeout, window.get(),
                   [&] { loads += feed->PassReady ? 1 : 0; });
  QWidget* viewport = column->parentWidget()->parentWidget();
  ASSERT_NE(viewport, nullptr);
  auto* box = qobject_cast<QScrollArea*>(viewport->parentWidget());
  ASSERT_NE(box, nullptr);
  // Following now: the newest rows, a day below the top of the box.
  ASSERT_TRUE(testenv::WaitFor(
      [&] { return loads > 0 && box->verticalScrollBar()->value() > 1000; }, 60000))
      << "loads " << loads << ", scrolled to " << box->verticalScrollBar()->value();
  QCoreApplication::processEvents();
  ASSERT_FALSE(column->Intervals.isEmpty());
  EXPECT_EQ(column->TopDepth,
            static_cast<int>(std::trunc(window->Download.LithologyEntries.front().DepthEnd - 500.0f)));
  const QImage shot = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
  pixels::SaveArtefact(shot, QStringLiteral("viewer-live-lithology.png"));
  // Each interval's rows are painted, at its depth less the top depth, in
  // the column's place in the box; the rows above the first interval keep
  // the column's background.
  const QPoint at = column->mapTo(viewport, QPoint(0, 0));
  const QRect place = QRect(at, column->size()).intersected(viewport->rect());
  ASSERT_GT(place.height(), 100) << "the column's place is in view";
  const uint32_t back = platform::TColorToQRgb(0xFFFFFF) & 0xFFFFFF;
  int rows = 0, blank = 0, firstBlank = -1;
  for (const auto* iv : column->Intervals) {
    const QRect band =
        QRect(at.x(), at.y() + iv->TopPixel, column->width(), iv->BottomPixel - iv->TopPixel)
            .intersected(place);
    if (band.isEmpty())
      continue;
    rows += band.height();
    if (pixels::Count(shot, back, band) >= band.width() * band.height() / 10 && blank++ == 0)
      firstBlank = iv->StartDepth + column->TopDepth;
  }
  EXPECT_GT(rows, 20) << "intervals in view";
  EXPECT_EQ(blank, 0) << "blank intervals, the first from " << firstBlank;
  const int firstTop = at.y() + column->Intervals.front()->TopPixel;
  if (firstTop > place.top() + 10) {
    const QRect above(place.left(), place.top(), place.width(), firstTop - 1 - place.top());
    EXPECT_EQ(pixels::Count(shot, back, above), above.width() * above.height());
  }
}

// The threads' deliveries bring the screen its history as they come: with
// the check and plot ticks an hour apart it still goes live at once.
TEST_F(ScreenHistoryTest, DeliveredWindowsArePlottedWithoutWaitingForATick) {
  Open("DrillingOverview.xml");
  window->CheckLogThreadTimer->setInterval(3600 * 1000);
  window->logValueTimer->setInterval(3600 * 1000);
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime(60000));
  EXPECT_EQ(window->Download.HistoryWindowsLeft, 0);
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  EXPECT_GT(track->Data().CurveList.front()->Points.size(), 40000u);
  EXPECT_EQ(host->loadingClosed, 1);
}

TEST_F(ScreenHistoryTest, DepthTrackTakesLiveSamplesAtTheChannelsDepth) {
  Open("DepthScreen.xml");
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  auto* track = Control<TGraphicControl3>("depthGraph");
  ASSERT_NE(track, nullptr);
  viewer::ScreenObject* graph = nullptr;
  for (const auto& r : window->ScreenObjects)
    if (r->DisplayControl == track)
      graph = r.get();
  ASSERT_NE(graph, nullptr);
  const auto* curve = track->Data().CurveList.front().get();
  ASSERT_FALSE(curve->Points.empty());  // the history of the depth window
  const viewer::CurveObj& c = graph->Curves.front();
  ASSERT_FALSE(c.RealtimeMnemonic.isEmpty());
  ASSERT_FALSE(c.DepthRealtimeMnemonic.isEmpty());
  // A live track plots at the depth channel's value, below the window's
  // top (its end less 500), after the history's last row.
  const QString dTim = platform::QFormatUtc(kClock + 30, "%Y-%m-%dT%H:%M:%SZ");
  window->Shared->RealTimeValues.Replace(
      {{dTim, "600.0", "12.5", "11.0", c.RealtimeMnemonic, "m/h"},
       {dTim, "600.0", "600.0", "600.0", c.DepthRealtimeMnemonic, "m"}});
  const size_t before = curve->Points.size();
  window->RefreshDepthTrack(graph);
  ASSERT_EQ(curve->Points.size(), before + 1);
  EXPECT_FLOAT_EQ(curve->Points.back().Position, 600.0f - graph->EndDepth + 500.0f);
  EXPECT_FLOAT_EQ(curve->Points.back().Value, 11.0f);  // the depth-indexed value
}

TEST_F(ScreenHistoryTest, HistoryScreenShowsProgressAndMixedLengthsEnd) {
  // Time tracks ask for 12-hour windows up to two hours after now (36 h
  // back: four windows), the depth column for 500-unit windows, the comment
  // box and the table for one: the download still ends, with every window.
  Open("DrillingOverview.xml", true);
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  EXPECT_EQ(host->loadingShown, 0);
  ASSERT_FALSE(host->progress.empty());
  EXPECT_EQ(host->progress.front().second, "Downloading ...");
  std::vector<float> steps;
  for (const auto& p : host->progress)
    if (p.first >= 0 && (steps.empty() || steps.back() != p.first))
      steps.push_back(p.first);
  ASSERT_GE(steps.size(), 4u);
  EXPECT_FLOAT_EQ(steps[1], 25.0f);
  EXPECT_FLOAT_EQ(steps.back(), 100.0f);
  EXPECT_EQ(host->progress.back().first, -1);
  // Every curve: four windows, three cached.
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 3u * 4u);
  // Three older windows per curve are cached, and the column's older one.
  EXPECT_EQ(QDir(DataFolder() + "/CacheCurves").entryList(QDir::Files).size(), 3 * 3 + 1);
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  // A history column is not cleared before a load: it still shows each
  // interval once.
  auto* column = Control<TLithologyControl>("Lithology");
  ASSERT_NE(column, nullptr);
  const int intervals = static_cast<int>(column->Intervals.size());
  EXPECT_GT(intervals, 0);
  window->ReadAllLithology();
  EXPECT_EQ(static_cast<int>(column->Intervals.size()), intervals);
  // Windows share their boundary rows: each row is plotted once.
  const auto& points = track->Data().CurveList.front()->Points;
  for (size_t i = 1; i < points.size(); ++i)
    ASSERT_LT(points[i - 1].Time, points[i].Time) << i;
}

// The progress display repaints at once, as the main window's does, and a
// repaint paints whatever the window has pending: the plot of a week's
// curves draws each track's picture once all the same, after its last curve.
TEST_F(ScreenHistoryTest, AHistoryPlotDrawsEachTrackOnceWhateverTheProgressRepaints) {
  Open("DrillingOverview.xml", true);
  window->show();
  host->onProgress = [this] { window->repaint(); };
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  ASSERT_GE(track->CurveList().size(), 3u);
  RebuildCounter counter(track);
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  for (const auto& c : track->CurveList())
    EXPECT_FALSE(c->Points.empty()) << c->id;
  EXPECT_FALSE(track->RebuildScale());
  EXPECT_EQ(counter.rebuilds, 1);
}

TEST_F(ScreenHistoryTest, ScrollingBackLoadsTheDayBeforeWhileTheUserWorksOn) {
  Open("DrillingOverview.xml");
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  // Live values are coming in.
  window->Shared->RealTimeValues.Replace(
      {{platform::QFormatUtc(kClock, "%Y-%m-%dT%H:%M:%SZ"), "2500.0", "151.5", "150.0", "HKLA", "kN"}});
  QElapsedTimer t;
  t.start();
  while (window->HistoryDownloadRunning() && t.elapsed() < 20000)  // its threads are joined
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  server->ClearExchanges();
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  QScrollArea* box = nullptr;
  for (QObject* p = track; p && !box; p = p->parent())
    box = qobject_cast<QScrollArea*>(p);
  ASSERT_NE(box, nullptr);
  window->GraphMouseDown(track, Qt::RightButton, QPoint(5, 5));
  window->MenuItem(QStringLiteral("LogOnMenuItem"))->trigger();
  window->PopupMenu1->hide();
  window->FormClick(box);
  box->verticalScrollBar()->setValue(0);
  const int64_t start = window->StartTime;
  QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(box->viewport(), &wheel);

  // No loading window takes the main window's input this time.
  EXPECT_EQ(host->loadingShown, 1);
  EXPECT_EQ(host->backOnline, 1);
  ASSERT_TRUE(window->HistoryDownloadRunning());
  t.restart();
  while (window->HistoryDownloadRunning() && t.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(window->HistoryDownloadRunning());
  EXPECT_EQ(realTimeStarts, 1);  // real time runs on; it is not started again

  // Every curve asked for the day before the screen's window.
  const auto logs = ExchangesOf(RequestKind::LogData);
  ASSERT_EQ(logs.size(), 6u);
  for (const auto& e : logs) {
    EXPECT_EQ(GetEpicDateFromWitsmlDate(e.values.at("startValue")), start - 86400);
    EXPECT_EQ(GetEpicDateFromWitsmlDate(e.values.at("endValue")), start);
  }
  auto* rebuilt = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->StartTime(), start - 86400 + window->TimeZoneOffset);
  const auto& points = rebuilt->Data().CurveList.front()->Points;
  ASSERT_GT(points.size(), 1000u);
  EXPECT_GE(points.front().Time, rebuilt->StartTime());
  EXPECT_LE(points.back().Time, start + window->TimeZoneOffset);
  // The track grew with the day: its last row is on it, not below it.
  EXPECT_GT(points.back().Position, 20 * 3600);
  EXPECT_LT(points.back().Y, rebuilt->height());
  EXPECT_TRUE(window->HistoryMode);
}

TEST_F(ScreenHistoryTest, ClosingInTheMiddleOfADownloadEndsAtOnce) {
  Open("DrillingOverview.xml");
  server->SetFault(RequestKind::LogData, {witsml::FaultMode::Delay, 20000, -1});
  window->PlayButtonRun("W-001", "WB-001-1");
  const QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  while (started.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QElapsedTimer t;
  t.start();
  window->close();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_TRUE(window->Download.HistoryThreads.empty());
  EXPECT_EQ(realTimeStarts, 0);
  const auto cache = QDir(DataFolder() + "/CacheCurves").entryList(QDir::Files);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(QDir(DataFolder() + "/CacheCurves").entryList(QDir::Files), cache);
}

// ---- what a download covers -------------------------------------------------

// The window's clock; the tests run the server on the same one.
class ClockCommands : public screen::CommandHost {
public:
  int64_t UtcNow() const override { return now; }
  int64_t now = 0;
};

// The seconds of a table caption, in the server's form or the short one.
int64_t CaptionSeconds(const QString& caption) {
  const std::string t = caption.trimmed().toStdString();
  if (t.find('/') != std::string::npos)
    return GetEpicDateFromEgyptDate(t).value_or(-1);
  return GetEpicDateFromWitsmlDate(t);
}

class HistoryScopeTest : public ScreenHistoryTest {
protected:
  void SetUp() override {
    ScreenHistoryTest::SetUp();
    clock.now = kClock;
    screen::SetCommandHost(&clock);
  }
  void TearDown() override {
    ScreenHistoryTest::TearDown();
    screen::SetCommandHost(nullptr);
  }
  // Runs until the download has ended and its threads are joined.
  bool WaitForDownload(int ms = 180000) {
    QElapsedTimer t;
    t.start();
    auto running = [&] {
      return window->HistoryDownloadRunning() || !window->Download.HistoryThreads.empty() ||
             window->DataTableRequestsRunning();
    };
    while (running() && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !running();
  }
  // Plays the screen into live: its history is in, the live lithology
  // column has made its first pass, and the exchanges start afresh.
  bool RunToLive() {
    window->PlayButtonRun("W-001", "WB-001-1");
    if (!WaitForRealTime() || !WaitForDownload())
      return false;
    QElapsedTimer t;
    t.start();
    for (const auto& e : window->Download.LithologyEntries)
      while (e.Feed && !e.Feed->PassReady && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Live values are coming in.
    window->Shared->RealTimeValues.Replace(
        {{platform::QFormatUtc(kClock, "%Y-%m-%dT%H:%M:%SZ"), "2500.0", "151.5", "150.0", "HKLA", "kN"}});
    server->ClearExchanges();
    return true;
  }
  viewer::ScreenObject* RecordOf(const QWidget* control) const {
    for (const auto& r : window->ScreenObjects)
      if (control && r->DisplayControl == control)
        return r.get();
    return nullptr;
  }
  viewer::ScreenObject* FirstOfType(int type) const {
    for (const auto& r : window->ScreenObjects)
      if (r->type == type)
        return r.get();
    return nullptr;
  }
  QScrollArea* GraphBox(QWidget* track) const {
    for (QObject* p = track; p; p = p->parent())
      if (auto* box = qobject_cast<QScrollArea*>(p))
        return box;
    return nullptr;
  }
  // The user turns Log History on and wheels at the graph's top (back) or
  // bottom (forward).
  void WheelAtEdge(int delta) {
    auto* track = Control<TGraphicControl2>("timeGraph");
    ASSERT_NE(track, nullptr);
    QScrollArea* box = GraphBox(track);
    ASSERT_NE(box, nullptr);
    window->GraphMouseDown(track, Qt::RightButton, QPoint(5, 5));
    window->MenuItem(QStringLiteral("LogOnMenuItem"))->trigger();
    window->PopupMenu1->hide();
    window->FormClick(box);
    QScrollBar* bar = box->verticalScrollBar();
    bar->setValue(delta > 0 ? 0 : bar->maximum());
    QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &wheel);
    ASSERT_TRUE(window->HistoryDownloadRunning());
    ASSERT_TRUE(WaitForDownload());
  }
  // Each row of the data table once, in time order; the times of its rows.
  std::vector<int64_t> TableTimes(const char* what) const {
    std::vector<int64_t> times;
    auto* table = window->findChild<QTreeWidget*>();
    EXPECT_NE(table, nullptr) << what;
    if (!table)
      return times;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
      const QString caption = table->topLevelItem(i)->text(0);
      times.push_back(CaptionSeconds(caption));
      if (times.size() > 1 && times[times.size() - 2] >= times.back()) {
        ADD_FAILURE() << what << ": row " << i << " \"" << caption.toStdString()
                      << "\" is not after the row before it";
        break;
      }
    }
    EXPECT_GT(times.size(), 10u) << what;
    return times;
  }
  // A live sample of the first time track lands on it.
  bool LiveSampleLands() {
    auto* track = Control<TGraphicControl2>("timeGraph");
    viewer::ScreenObject* graph = RecordOf(track);
    if (!graph)
      return false;
    const auto* curve = track->Data().CurveList.front().get();
    const QString dTim = platform::QFormatUtc(clock.now + 30, "%Y-%m-%dT%H:%M:%SZ");
    window->Shared->RealTimeValues.Replace({{dTim, "2500.0", "151.5", "150.0", "HKLA", "kN"}});
    const size_t before = curve->Points.size();
    window->RefreshTimeTrack(graph);
    return curve->Points.size() == before + 1 &&
           curve->Points.back().Time == clock.now + 30 + window->TimeZoneOffset;
  }

  ClockCommands clock;
};

TEST_F(HistoryScopeTest, AScrollDownloadsOnlyForWhatAskedAndTheTableHoldsEachRowOnceInOrder) {
  const int64_t searched = kClock - 3 * 86400 + 7200;
  struct Case {
    const char* what;
    bool historyScreen;
    std::optional<int64_t> searchAt;
    std::function<void()> act;
    // The kinds of request the step may make; nullopt: a new screen asks
    // for everything.
    std::optional<std::set<RequestKind>> asked;
  };
  const Case cases[] = {
      {"message list scrolled to its top", false, std::nullopt,
       [&] {
         auto* grid = window->findChild<QTableWidget*>();
         viewer::ScreenObject* box = FirstOfType(viewer::ObjectType::CommentBox);
         ASSERT_TRUE(grid && box);
         ASSERT_GT(grid->rowCount(), 0);
         // The box's window starts at its oldest message, so the day before
         // brings that message again: it must be shown once.
         int64_t oldest = std::numeric_limits<int64_t>::max();
         for (int i = 0; i < grid->rowCount(); ++i)
           oldest = std::min(oldest, CaptionSeconds(grid->item(i, 0)->text()) - window->TimeZoneOffset);
         box->WindowTime = oldest;
         const int64_t boxStart = box->WindowTime;
         const int shownBefore = grid->rowCount();
         window->NextGrid1VerticalScroll(grid, 0);
         // A day of messages can be in before the scroll returns: the
         // request itself is checked below.
         ASSERT_TRUE(WaitForDownload());
         // Only the box's day before; the screen stays live.
         const auto messages = ExchangesOf(RequestKind::LogMessages);
         ASSERT_EQ(messages.size(), 1u);
         EXPECT_EQ(GetEpicDateFromWitsmlDate(messages[0].values.at("timefrom")), boxStart - 86400);
         EXPECT_FALSE(window->HistoryMode);
         EXPECT_EQ(host->backOnline, 0);
         EXPECT_TRUE(LiveSampleLands());
         // The older messages join the ones shown, each once, in time order.
         EXPECT_GT(grid->rowCount(), shownBefore);
         std::set<std::pair<int64_t, QString>> seen;
         int64_t previous = -1;
         for (int i = 0; i < grid->rowCount(); ++i) {
           const int64_t t = CaptionSeconds(grid->item(i, 0)->text());
           const QString text = grid->item(i, 1)->text();
           EXPECT_GE(t, previous) << i << " " << grid->item(i, 0)->text().toStdString();
           EXPECT_TRUE(seen.insert({t, text}).second)
               << "row " << i << " is shown twice: " << text.toStdString();
           previous = t;
         }
       },
       std::set<RequestKind>{RequestKind::LogMessages}},
      // (Forward is refused on this screen: its graph holds a lithology
      // column, and depth never moves forward.)
      {"graph scrolled back one day and one more",
       false, std::nullopt,
       [&] {
         const int64_t start = window->StartTime;
         WheelAtEdge(120);
         EXPECT_EQ(window->StartTime, start - 86400);
         EXPECT_TRUE(window->HistoryMode);
         EXPECT_EQ(host->backOnline, 1);
         TableTimes("after the day back");
         WheelAtEdge(120);
         EXPECT_EQ(window->StartTime, start - 2 * 86400);
         EXPECT_EQ(host->backOnline, 2);
         EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 12u);
         // The tracks' comments, not the comment box's messages.
         EXPECT_EQ(ExchangesOf(RequestKind::LogMessages).size(), 4u);
       },
       std::set<RequestKind>{RequestKind::LogData, RequestKind::LogMessages,
                             RequestKind::CuttingsLithology, RequestKind::RealtimeValues}},
      {"data table asked again over the rows it holds", false, std::nullopt,
       [&] {
         viewer::ScreenObject* table = FirstOfType(viewer::ObjectType::DataTable);
         ASSERT_NE(table, nullptr);
         const std::vector<int64_t> held = TableTimes("before the scroll");
         ASSERT_FALSE(held.empty());
         // The table's window starts at its oldest row: the day from there
         // brings every row it holds again.
         table->WindowTime = static_cast<int32_t>(held.front() - window->TimeZoneOffset);
         table->LoadFlag = true;
         WheelAtEdge(120);
         ASSERT_FALSE(ExchangesOf(RequestKind::ExportByTime).empty());
         const std::vector<int64_t> after = TableTimes("asked again");
         // Each row it held is there once.
         int notOnce = 0;
         for (const int64_t t : held)
           notOnce += std::count(after.begin(), after.end(), t) != 1;
         EXPECT_EQ(notOnce, 0) << "of " << held.size() << " rows held before";
       },
       std::set<RequestKind>{RequestKind::LogData, RequestKind::LogMessages, RequestKind::ExportByTime,
                             RequestKind::CuttingsLithology, RequestKind::RealtimeValues}},
      {"history screen's week moved back", true, std::nullopt,
       [&] {
         auto* track = Control<TGraphicControl2>("timeGraph");
         ASSERT_NE(track, nullptr);
         window->StartTimeIndex -= 3 * 86400;
         const int64_t before = track->StartTime();
         window->getLogHistory(1, GraphBox(track));
         EXPECT_EQ(track->StartTime(), before - 43200);
       },
       std::set<RequestKind>{}},
      {"search by date", false, searched,
       [&] {
         auto* track = Control<TGraphicControl2>("timeGraph");
         ASSERT_NE(track, nullptr);
         EXPECT_EQ(track->StartTime(), searched + window->TimeZoneOffset);
         // The table shows the day the tracks show.
         const std::vector<int64_t> times = TableTimes("searched");
         ASSERT_FALSE(times.empty());
         EXPECT_GE(times.front(), searched + window->TimeZoneOffset);
         EXPECT_LT(times.front(), searched + window->TimeZoneOffset + 3600);
         EXPECT_LE(times.back(), searched + window->TimeZoneOffset + 86400);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.reset();
    host->backOnline = 0;
    realTimeStarts = 0;
    Open("DrillingOverview.xml", c.historyScreen, c.searchAt);
    if (!RunToLive()) {
      ADD_FAILURE() << "the screen did not go live";
      continue;
    }
    // A failed assertion inside ends only its case.
    c.act();
    TableTimes(c.what);
    if (c.asked) {
      for (const witsml::Exchange& e : server->Exchanges())
        EXPECT_TRUE(c.asked->count(e.kind)) << witsml::RequestKindName(e.kind) << " was asked";
    }
  }
}

TEST_F(HistoryScopeTest, AWindowThatStillGrowsIsNotCachedAndShowsItsNewRowsLater) {
  // Four 12-hour windows; the second-last one ends an hour after now.
  historyStart = kClock - 35 * 3600;
  Open("DrillingOverview.xml", true);
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  ASSERT_TRUE(WaitForDownload());
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 3u * 4u);
  // The two older windows of each of the three curves, and the column's.
  EXPECT_EQ(QDir(DataFolder() + "/CacheCurves").entryList(QDir::Files).size(), 3 * 2 + 1);

  // Half an hour later the screen is opened again: the rows of that half
  // hour are on it.
  clock.now = kClock + 1800;
  server->SetClock(clock.now);
  realTimeStarts = 0;
  window->Rebuild(window->StartTime);
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  auto* track = Control<TGraphicControl2>("timeGraph");
  ASSERT_NE(track, nullptr);
  const auto& points = track->Data().CurveList.front()->Points;
  ASSERT_FALSE(points.empty());
  EXPECT_GE(points.back().Time, clock.now - 60 + window->TimeZoneOffset);
}

TEST_F(HistoryScopeTest, TheWarningNamesEveryCurveThatFailedAndTheTableAsksOnlyForNames) {
  Open("DrillingOverview.xml");
  viewer::ScreenObject* table = FirstOfType(viewer::ObjectType::DataTable);
  ASSERT_NE(table, nullptr);
  ASSERT_GE(table->Curves.size(), 2u);
  table->Curves.front().standardvalue = QStringLiteral("ROP/><Injected");
  server->SetFault(RequestKind::LogData, {witsml::FaultMode::CutReply, 0, -1});
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitForRealTime());
  ASSERT_EQ(host->warnings.size(), 1u);
  const QString warning = host->warnings.front();
  int curves = 0;
  for (const auto& e : window->Download.HistoryEntries)
    if (const viewer::CurveObj* c = e.Curve()) {
      ++curves;
      EXPECT_TRUE(warning.contains(QStringLiteral("Curve ") + c->CurveTitle + QStringLiteral(" doesn't load")))
          << c->CurveTitle.toStdString();
    }
  EXPECT_EQ(curves, 6);
  // One line a curve, then the line that says Refresh asks again.
  EXPECT_EQ(warning.count(QLatin1Char('\n')), 7);
  EXPECT_TRUE(warning.endsWith(QStringLiteral("Refresh the screen to load them again.\n"))) << warning.toStdString();

  const auto exports = ExchangesOf(RequestKind::ExportByTime);
  ASSERT_EQ(exports.size(), 1u);
  const std::string asked = exports.front().values.at("Curves");
  EXPECT_EQ(asked.find("Injected"), std::string::npos) << asked;
  EXPECT_NE(asked.find(table->Curves[1].standardvalue.toStdString()), std::string::npos) << asked;
}

} // namespace

// Real time after a download: the seconds between the download's newest
// rows and real time's first pass are the server's too, so the trace keeps
// every second across the hand-over, drawn once each: whether the answer
// comes before real time's first tick or after ticks whose values waited.
TEST_F(ScreenHistoryTest, TheTraceKeepsEverySecondFromTheDownloadIntoRealTime) {
  for (const bool slowAnswer : {false, true}) {
    SCOPED_TRACE(slowAnswer ? "answer after two ticks" : "answer before the first tick");
    Open("DrillingOverview.xml");
    // Real time for real; the server's clock moves on three seconds while
    // the download ends (its loading window goes before real time starts),
    // and a slow server holds the rows asked for then until it is told.
    window->Seams().StartRealTime = nullptr;
    host->onClose = [&] {
      server->SetClock(kClock + 3);
      if (slowAnswer)
        server->SetFault(RequestKind::LogData, {witsml::FaultMode::Delay, 120000});
    };
    window->PlayButtonRun("W-001", "WB-001-1");
    auto runUntil = [](const std::function<bool()>& done) { return testenv::WaitFor(done, 60000); };
    auto liveAt = [&](int64_t utc) {
      for (const auto& v : window->Shared->RealTimeValues.Snapshot())
        if (GetEpicDateFromWitsmlDate(v.dTim.toStdString()) == utc)
          return true;
      return false;
    };
    ASSERT_TRUE(runUntil([&] { return window->RealTimeThread && liveAt(kClock + 3); }));
    // The ticks are the test's own from here.
    window->RealTimeTimer->stop();
    if (slowAnswer) {
      ASSERT_FALSE(window->TopUps().empty());
      ASSERT_TRUE(runUntil([&] { return server->Delaying() == int(window->TopUps().size()); }));
      // Two ticks while the answers are held: their values wait.
      window->RealTimeTimerTimer();
      server->SetClock(kClock + 4);
      ASSERT_TRUE(runUntil([&] { return liveAt(kClock + 4); }));
      window->RealTimeTimerTimer();
      ASSERT_FALSE(window->TopUps().empty());
      EXPECT_GE(window->TopUps().front().held.size(), 2u);
      server->ReleaseHeld();
    }
    ASSERT_TRUE(runUntil([&] {
      for (const auto& u : window->TopUps())
        if (!u.ready->Ready() && !u.ready->Finished())
          return false;
      return true;
    }));
    window->RealTimeTimerTimer();
    window->RealTimeTimerTimer();

    auto* track = Control<TGraphicControl2>("timeGraph");
    ASSERT_NE(track, nullptr);
    const int64_t now = kClock + window->TimeZoneOffset;
    for (const auto& curve : track->Data().CurveList) {
      std::vector<int64_t> tail, want;
      for (const auto& p : curve->Points)
        if (p.Time >= now - 5)
          tail.push_back(p.Time);
      for (int64_t s = -5; s <= (slowAnswer ? 4 : 3); ++s)
        want.push_back(now + s);
      EXPECT_EQ(tail, want) << "curve " << curve->id;
    }
    EXPECT_TRUE(window->TopUps().empty());
    EXPECT_TRUE(host->warnings.empty());
    window.reset();
    server->ClearFaults();
  }
}
