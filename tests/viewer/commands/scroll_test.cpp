// Scrolling a graph scroll into its history: the wheel and the position
// poll at the box's edges, the day and depth steps of a live screen, the
// half-day moves of a history screen's week view, and what is refused.
#include "CommandsRig.h"

#include "controls/TimeTrack.h"
#include "platform/TimeUtil.h"

#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {

class ScrollHost : public screen::ScreenHost {
public:
  QString WellBoxText() const override { return wellBox; }
  void EnableBackOnline() override { ++backOnline; }
  QString wellBox = QStringLiteral("Well 1");
  int backOnline = 0;
};

class ScrollTest : public CommandsTest {
protected:
  void SetUp() override {
    CommandsTest::SetUp();
    screen::SetHost(&host);
    commands.now = kStart + 3600;
  }
  void TearDown() override {
    window.reset();
    screen::SetHost(nullptr);
    CommandsTest::TearDown();
  }
  // A running screen: its depth tracks laid out from the well's depth, its
  // downloads counted (and left "running" until a test ends them).
  TMDIForm* Open(const QString& fixture = QStringLiteral("commands.xml")) {
    window = std::make_unique<TMDIForm>(nullptr, testenv::FixturePath("screens/" + fixture), 0);
    return Prepare();
  }
  TMDIForm* OpenAsHistoryScreen() {
    QByteArray text = testenv::ReadTextFile(testenv::FixturePath("screens/scrolling.xml")).toUtf8();
    text.replace("<HistoryScreen>false</HistoryScreen>", "<HistoryScreen>true</HistoryScreen>");
    const QString path = TempPath("history-scrolling.xml");
    EXPECT_TRUE(testenv::WriteTextFile(path, text));
    window = std::make_unique<TMDIForm>(nullptr, path, 0);
    return Prepare();
  }
  TMDIForm* Prepare() {
    window->resize(1200, 900);
    window->StartTime = kStart;
    window->SkipLastDepthLookup = false;
    window->Seams().LastDepthLookup = [this](TMDIForm*, viewer::ScreenObject*) {
      ++lookups;
      return lastDepth;
    };
    window->Seams().StartHistoryDownload = [this](TMDIForm* w) {
      ++downloads;
      w->CheckLogThreadTimer->start();  // the download now runs
    };
    window->WellID = "W-001";
    window->WellboreID = "WB-001-1";
    window->GetScreenObjects(true);
    // Shown, so that the boxes know their content's height.
    window->show();
    QCoreApplication::processEvents();
    return window.get();
  }
  QScrollArea* Box(int id) const {
    return Control<QScrollArea>(QStringLiteral("graph_scroll") + QString::number(id));
  }
  template <class T = QWidget> T* Track(const char* prefix, int box, int id) const {
    return Control<T>(TMDIForm::GraphChildName(prefix, box, id));
  }
  // The user presses a track, turns "Log History" on from its menu and
  // clicks into the box.
  void LogOn(QWidget* track, QScrollArea* box) {
    ASSERT_TRUE(track && box);
    window->GraphMouseDown(track, Qt::RightButton, QPoint(5, 5));
    Click("LogOnMenuItem");
    window->FormClick(box);
  }
  void Wheel(QScrollArea* box, int delta) {
    QWheelEvent e(QPointF(20, 20), QPointF(box->mapToGlobal(QPoint(20, 20))), QPoint(),
                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &e);
  }
  void EndDownload() { window->CheckLogThreadTimer->stop(); }
  int Value(QScrollArea* box) const { return box->verticalScrollBar()->value(); }

  ScrollHost host;
  float lastDepth = 2467;
  int lookups = 0;
  int downloads = 0;
};

TEST_F(ScrollTest, WheelAtTheTopGoesADayBackAndUpInDepthThenFurther) {
  Open();
  QScrollArea* box = Box(20);
  QPointer<QWidget> oldTrack = Track("timeGraph", 20, 21);
  LogOn(oldTrack, box);
  box->verticalScrollBar()->setValue(0);
  Wheel(box, 120);

  ASSERT_EQ(downloads, 1);
  EXPECT_EQ(Record("time")->WindowTime, kStart - 86400);
  EXPECT_EQ(window->StartTime, kStart - 86400);
  EXPECT_TRUE(window->ScrolledBack);
  EXPECT_TRUE(window->HistoryMode);
  EXPECT_TRUE(window->HistoryScrolled);
  EXPECT_EQ(host.backOnline, 1);
  EXPECT_FALSE(window->ScrollGraphs.front().AutoScroll);
  EXPECT_EQ(window->ActiveScroll, nullptr);
  // 2467 -> 2460, less 500 for the live window, less 500 for the step.
  EXPECT_FLOAT_EQ(window->LastDepth, 2460);
  for (const char* name : {"depth", "litho", "depth2"})
    EXPECT_EQ(Record(name)->StartDepth, 1460) << name;
  EXPECT_EQ(window->StartDepth, 1460);
  // The tracks were built afresh for the new windows: the day is shown
  // from its start.
  EXPECT_TRUE(oldTrack.isNull());
  auto* track = Track<TGraphicControl2>("timeGraph", 20, 21);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(Record("time")->DisplayControl, track);
  EXPECT_EQ(track->StartTime(), kStart - 86400 + window->TimeZoneOffset);
  EXPECT_TRUE(track->HistoryView());
  EXPECT_TRUE(window->RealTimeTimer->isActive());
  EXPECT_TRUE(window->GraphAutoScrollTimer->isActive());

  // While that download runs, another scroll asks for nothing.
  window->GraphMouseDown(track, Qt::LeftButton, QPoint(5, 5));
  window->FormClick(box);
  Wheel(box, 120);
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(Record("time")->WindowTime, kStart - 86400);

  // Once it ended, the next day back, and 500 further up (now from the
  // history window, not from the live depth).
  EndDownload();
  window->FormClick(box);
  Wheel(box, 120);
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(Record("time")->WindowTime, kStart - 2 * 86400);
  EXPECT_EQ(Record("depth")->StartDepth, 960);
  EXPECT_EQ(window->StartDepth, 960);
}

TEST_F(ScrollTest, DepthStopsAtZeroAndARefusedMoveLeavesEveryWindow) {
  lastDepth = 810;
  Open();
  QScrollArea* box = Box(20);
  LogOn(Track("timeGraph", 20, 21), box);
  box->verticalScrollBar()->setValue(0);
  Wheel(box, 120);
  ASSERT_EQ(downloads, 1);
  EXPECT_EQ(Record("depth")->StartDepth, 0);  // 810 - 500 - 500, not below 0

  // From the top nothing moves: not the depth, and not the time track that
  // comes before it in the box.
  EndDownload();
  window->FormClick(box);
  Wheel(box, 120);
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(Record("depth")->StartDepth, 0);
  EXPECT_EQ(Record("time")->WindowTime, kStart - 86400);
  EXPECT_EQ(window->StartTime, kStart - 86400);

  // Forward in depth is never a move either.
  box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  window->FormClick(box);
  Wheel(box, -120);
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(Record("time")->WindowTime, kStart - 86400);
}

TEST_F(ScrollTest, WithoutLogHistoryAWellOrAPressedTrackTheEdgeDoesNothing) {
  const struct {
    const char* what;
    bool logOn;
    const char* wellBox;
    bool pressed;
    bool active;
  } cases[] = {
      {"log history off", false, "Well 1", true, true},
      {"no well chosen", true, "  ", true, true},
      {"no track pressed yet", true, "Well 1", false, true},
      {"the box is not the active control", true, "Well 1", true, false},
  };
  for (const auto& c : cases) {
    Open();
    host.wellBox = QString::fromLatin1(c.wellBox);
    QScrollArea* box = Box(20);
    QWidget* track = Track("timeGraph", 20, 21);
    if (c.pressed)
      window->GraphMouseDown(track, Qt::LeftButton, QPoint(5, 5));
    if (c.logOn && c.pressed) {
      window->GraphMouseDown(track, Qt::RightButton, QPoint(5, 5));
      Click("LogOnMenuItem");
    } else if (c.logOn) {
      window->ScrollGraphs.front().LogHistory = true;  // as a history screen starts
    }
    if (c.active)
      window->FormClick(box);
    box->verticalScrollBar()->setValue(0);
    Wheel(box, 120);
    window->HistoryScroll_TimerTimer();
    EXPECT_EQ(downloads, 0) << c.what;
    EXPECT_EQ(Record("time")->WindowTime, kStart) << c.what;
    EXPECT_FALSE(window->HistoryMode) << c.what;
    if (c.active) {
      EXPECT_EQ(Value(box), 0) << c.what;  // no 60-pixel step at the edge either
    }
  }
}

TEST_F(ScrollTest, InsideTheBoxTheWheelScrollsSixtyPixels) {
  Open();
  QScrollArea* box = Box(20);
  window->FormClick(box);
  ASSERT_GT(box->verticalScrollBar()->maximum(), 400);
  box->verticalScrollBar()->setValue(300);
  Wheel(box, 120);
  EXPECT_EQ(Value(box), 240);
  Wheel(box, -120);
  Wheel(box, -120);
  EXPECT_EQ(Value(box), 360);
  EXPECT_EQ(downloads, 0);
}

TEST_F(ScrollTest, ForwardAtTheBottomNeedsNoWellAndStopsAtToday) {
  Open(QStringLiteral("scrolling.xml"));
  QScrollArea* box = Box(20);
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);  // top and bottom differ
  LogOn(Track("timeGraph", 20, 21), box);
  bar->setValue(0);
  Wheel(box, 120);
  ASSERT_EQ(downloads, 1);
  EndDownload();

  host.wellBox.clear();
  window->GraphMouseDown(Track("timeGraph", 20, 21), Qt::LeftButton, QPoint(5, 5));
  window->FormClick(box);
  bar->setValue(bar->maximum());
  Wheel(box, -120);
  ASSERT_EQ(downloads, 2);
  EXPECT_EQ(Record("time")->WindowTime, kStart);
  EndDownload();

  // The window starts today already: a day later is refused.
  window->FormClick(box);
  bar->setValue(bar->maximum());
  Wheel(box, -120);
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(Record("time")->WindowTime, kStart);
}

TEST_F(ScrollTest, ThePollAtTheTopScrollsBackOnceAndKeepsPolling) {
  Open(QStringLiteral("scrolling.xml"));
  QScrollArea* box = Box(20);
  LogOn(Track("timeGraph", 20, 21), box);
  window->MenuItem(QStringLiteral("LogOffMenuItem"))->setChecked(true);  // only the item
  box->verticalScrollBar()->setValue(0);
  window->HistoryScroll_TimerTimer();
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(Record("time")->WindowTime, kStart - 86400);
  EXPECT_TRUE(window->MenuItem(QStringLiteral("LogOnMenuItem"))->isChecked());
  EXPECT_TRUE(window->HistoryScroll_Timer->isActive());
  // The box is no longer active: the next tick at the top stays put.
  EndDownload();
  window->HistoryScroll_TimerTimer();
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(window->HistoryScroll_Timer->isActive());
}

TEST_F(ScrollTest, AHistoryScreenMovesItsWeekViewByHalfDays) {
  OpenAsHistoryScreen();
  window->StartTimeIndex = kStart - 5 * 86400;
  QScrollArea* box = Box(20);
  ASSERT_TRUE(window->ScrollGraphs.front().LogHistory);  // on from the start
  auto* track = Track<TGraphicControl2>("timeGraph", 20, 21);
  ASSERT_NE(track, nullptr);
  const int64_t first = window->StartTimeIndex + window->TimeZoneOffset;
  track->SetStartTime(first + 3600);
  track->SetRebuildScale(true);
  track->update();
  QCoreApplication::processEvents();  // painted: the week's height is in

  // Back: never before the well's first time, and the box shows its top.
  window->FormClick(box);
  window->getLogHistory(1, box);
  EXPECT_EQ(track->StartTime(), first);
  EXPECT_TRUE(window->ScrolledBack);
  EXPECT_EQ(Value(box), 0);
  EXPECT_EQ(window->ActiveScroll, nullptr);
  window->getLogHistory(1, box);
  EXPECT_EQ(track->StartTime(), first);

  // Forward: half a day later, the old end of the view in the middle.
  QCoreApplication::processEvents();
  window->getLogHistory(-1, box);
  EXPECT_EQ(track->StartTime(), first + 43200);
  const int h = box->height();
  EXPECT_EQ(Value(box), (604800 - 43200) / 10 - h + h / 2);

  // A time track and then a depth track: the time track moves, the
  // position stays.
  QScrollArea* mixed = Box(30);
  auto* second = Track<TGraphicControl2>("timeGraph", 30, 31);
  ASSERT_NE(second, nullptr);
  second->SetStartTime(first + 86400);
  mixed->verticalScrollBar()->setValue(7);
  window->getLogHistory(-1, mixed);
  EXPECT_EQ(second->StartTime(), first + 86400 + 43200);
  EXPECT_EQ(Value(mixed), 7);

  // Only the view moves: nothing is downloaded, the screen stays live.
  EXPECT_EQ(downloads, 0);
  EXPECT_FALSE(window->HistoryMode);
  EXPECT_EQ(host.backOnline, 0);
}

TEST_F(ScrollTest, AnExportAfterTheWeekViewMovedBackHoldsTheRowsOfTheView) {
  OpenAsHistoryScreen();
  window->StartTimeIndex = kStart - 5 * 86400;
  QScrollArea* box = Box(20);
  auto* track = Track<TGraphicControl2>("timeGraph", 20, 21);
  ASSERT_NE(track, nullptr);
  ASSERT_FALSE(track->CurveList().empty());
  const int id = track->CurveList().front()->id;
  // A day of samples every ten minutes, plotted from a day after the
  // well's first time.
  const int64_t start = window->StartTimeIndex + window->TimeZoneOffset + 86400;
  track->SetStartTime(start);
  constexpr int kSamples = 144;
  for (int k = 0; k < kSamples; ++k)
    track->SetXY(static_cast<float>(k), k * 600, id, "u", start + k * 600, false);
  track->SetRebuildScale(true);
  track->update();
  QCoreApplication::processEvents();

  window->FormClick(box);
  window->getLogHistory(1, box);
  ASSERT_EQ(track->StartTime(), start - 43200);
  track->update();
  QCoreApplication::processEvents();

  window->GraphMouseDown(track, Qt::RightButton, QPoint(10, 10));
  CloseMenus();
  prompter.PushPath(TempPath("week"));
  Click("ExportToExcel_MenuItem");
  QFile f(TempPath("week.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kSamples + 1);  // the heading, then every sample once
  auto row = [&](int k) {
    return platform::QFormatUtc(start + k * 600, "%d/%m/%Y %H:%M:%S") + QLatin1Char(',') +
           QString::number(k);
  };
  EXPECT_TRUE(lines[1].startsWith(row(0))) << lines[1].toStdString();
  EXPECT_TRUE(lines.back().startsWith(row(kSamples - 1))) << lines.back().toStdString();
}

} // namespace
