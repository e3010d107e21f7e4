// The history search: the two dialogs' checks, dates to epochs in either
// daylight-saving season, a search on a live screen and on a history
// screen, and the way back online.
#include "SessionRig.h"

#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "platform/TimeUtil.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/FrmSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

namespace {

QDate PinnedToday() { return QDate(2026, 12, 15); }

} // namespace

TEST_F(SessionTest, DateDialogChecks) {
  TfrmSearchData::Today = &PinnedToday;
  const struct {
    const char* text;
    bool accepted;
    const char* hint;
  } cases[] = {
      {"15/12/2026", true, ""},  // today itself
      {"01/03/2024", true, ""},
      {"16/12/2026", false, "Please Choose Start Date Before Today"},
      {"", false, "Please Choose Start Date Before Today"},
      {"31/02/2026", false, "Please Choose Start Date"},
      {"12/0", false, "Please Choose Start Date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TfrmSearchData d(main.get());
    EXPECT_TRUE(d.Cancelled);
    d.txtStartDate->setText(QString::fromLatin1(c.text));
    d.txtStartTime->setTime(QTime(6, 30));
    d.btnOkClick();
    EXPECT_EQ(d.Cancelled, !c.accepted);
    EXPECT_EQ(d.err1->isVisibleTo(&d), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(d.SearchDate, QDate::fromString(c.text, "dd/MM/yyyy"));
      EXPECT_EQ(d.SearchTime, QTime(6, 30));
    } else {
      EXPECT_EQ(d.err1->toolTip(), QString::fromLatin1(c.hint));
      EXPECT_FALSE(d.SearchDate.isValid());
      EXPECT_EQ(d.err1->x(), d.txtStartDate->geometry().right() + 1 + 3);
    }
  }
  TfrmSearchData d(main.get());
  d.btnCancelClick();
  EXPECT_TRUE(d.Cancelled);
  TfrmSearchData::Today = &QDate::currentDate;
}

TEST_F(SessionTest, DepthDialogChecks) {
  const struct {
    QString text;
    bool accepted;
  } cases[] = {{"2500", true}, {"0", true}, {"1200", true}, {"", false}, {"  ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    TfrmSearchDepth d(main.get());
    d.SetMaxDepth(2500);
    EXPECT_EQ(d.txtStartDepth->maximum(), 2500);
    d.txtStartDepth->findChild<QLineEdit*>()->setText(c.text);
    d.btnOkClick();
    EXPECT_EQ(d.Cancelled, !c.accepted);
    if (c.accepted)
      EXPECT_EQ(d.SearchDepth, c.text.toInt());
    else
      EXPECT_EQ(d.err1->toolTip(), "Please Enter Depth Less than: 2500");
  }
}

TEST(SearchTime, LocalMomentsUseTheirOwnSeason) {
  testenv::ScopedZone zone("Europe/Berlin");
  // Winter is UTC+1, summer UTC+2, whatever today is.
  const struct {
    QDate date;
    QTime time;
    int64_t utc;
  } cases[] = {
      {{2026, 1, 15}, {12, 0}, platform::EpochFromParts(2026, 1, 15, 11, 0, 0)},
      {{2026, 7, 15}, {12, 0}, platform::EpochFromParts(2026, 7, 15, 10, 0, 0)},
      {{2026, 3, 29}, {1, 30}, platform::EpochFromParts(2026, 3, 29, 0, 30, 0)},   // before the change
      {{2026, 3, 29}, {3, 30}, platform::EpochFromParts(2026, 3, 29, 1, 30, 0)},   // after it
      {{2026, 10, 25}, {4, 0}, platform::EpochFromParts(2026, 10, 25, 3, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.toString().toStdString());
    EXPECT_EQ(searchtime::LocalToUtc(c.date, c.time), c.utc);
    EXPECT_EQ(searchtime::WallClock(c.date, c.time),
              platform::EpochFromParts(c.date.year(), c.date.month(), c.date.day(), c.time.hour(),
                                       c.time.minute(), 0));
  }
}

TEST_F(SessionTest, DateSearchOnALiveScreenOpensAHistoryWindowAndBackOnlineReturns) {
  testenv::ScopedZone zone("America/New_York");
  TMDIForm* live = Open("DrillingOverview.xml");
  ASSERT_TRUE(live);
  live->WellID = "W-001";
  live->WellboreID = "WB-001-1";
  live->AlarmList[1].min = 5;
  live->AlarmList[1].on = true;
  const auto alarms = live->AlarmList;
  QPointer<TMDIForm> old = live;

  // Cancelled: nothing changes, but Back to online is offered.
  OnNextModal([](QWidget* m) { static_cast<TfrmSearchData*>(m)->btnCancelClick(); });
  main->btnSearchClick();
  EXPECT_FALSE(old.isNull());
  EXPECT_EQ(Windows(), 1);
  EXPECT_TRUE(main->btnBackOnline()->isEnabled());

  // A summer afternoon searched in winter: that season's offset (UTC-4).
  OnNextModal([](QWidget* m) {
    auto* d = qobject_cast<TfrmSearchData*>(m);
    ASSERT_TRUE(d);
    d->txtStartDate->setText("10/07/2025");
    d->txtStartTime->setTime(QTime(14, 30));
    d->btnOkClick();
  });
  main->btnSearchClick();
  // The history window downloads its history behind the loading window,
  // the main window disabled meanwhile; it is back once that is done.
  auto settle = [&] {
    QElapsedTimer t;
    t.start();
    while (!main->isEnabled() && t.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(main->isEnabled());
  };
  settle();
  EXPECT_TRUE(old.isNull());
  ASSERT_EQ(Windows(), 1);
  TMDIForm* h = main->ActiveScreen();
  EXPECT_EQ(h->ScreenId, 1);
  EXPECT_TRUE(h->HistoryMode);
  EXPECT_TRUE(h->OpenedFromRecord);
  EXPECT_EQ(h->WellID, "W-001");
  EXPECT_EQ(h->WellboreID, "WB-001-1");
  EXPECT_EQ(h->StartTime, platform::EpochFromParts(2025, 7, 10, 18, 30, 0));
  ASSERT_EQ(h->AlarmList.size(), alarms.size());
  EXPECT_EQ(h->AlarmList[1].min, 5);
  EXPECT_TRUE(h->AlarmList[1].on);
  EXPECT_TRUE(main->btnBackOnline()->isEnabled());
  EXPECT_FALSE(main->txtWell()->isEnabled());
  EXPECT_EQ(main->SelectedWellID(), "W-001");

  // Back online: a live window from now, rounded down to ten minutes of
  // the local clock: 09:37:12 in New York is 09:30 there.
  // The main window's clock pinned to one UTC moment.
  main->Seams().UtcClock = [] { return platform::EpochFromParts(2026, 12, 15, 14, 37, 12); };
  main->btnBackOnlineClick();
  settle();
  ASSERT_EQ(Windows(), 1);
  TMDIForm* back = main->ActiveScreen();
  EXPECT_EQ(back->ScreenId, 2);
  EXPECT_FALSE(back->HistoryMode);
  EXPECT_EQ(back->StartTime, platform::EpochFromParts(2026, 12, 15, 14, 30, 0));
  EXPECT_EQ(back->WellID, "W-001");
  EXPECT_TRUE(back->PlayingFlag);
  EXPECT_EQ(back->AlarmList[1].min, 5);
  EXPECT_FALSE(main->btnBackOnline()->isEnabled());
}

TEST_F(SessionTest, DateSearchOnAHistoryScreenMovesItsTracks) {
  const QString path = ScreenCopy("DrillingOverview.xml", "<HistoryScreen>false",
                                  "<HistoryScreen>true", "history.xml");
  TMDIForm* w = Open(path);
  ASSERT_TRUE(w && w->HistoryScreen);
  OnNextModal([](QWidget* m) {
    auto* d = static_cast<TfrmSearchData*>(m);
    d->txtStartDate->setText("02/11/2025");
    d->txtStartTime->setTime(QTime(8, 10));
    d->btnOkClick();
  });
  main->btnSearchClick();
  // The same window, its time tracks restarted at the wall-clock moment.
  ASSERT_EQ(Windows(), 1);
  EXPECT_EQ(main->ActiveScreen(), w);
  EXPECT_EQ(w->ScreenId, 0);
  const auto tracks = w->findChildren<TGraphicControl2*>();
  ASSERT_FALSE(tracks.isEmpty());
  for (TGraphicControl2* t : tracks) {
    EXPECT_EQ(t->StartTime(), platform::EpochFromParts(2025, 11, 2, 8, 10, 0));
    EXPECT_TRUE(t->RebuildScale());
  }
  EXPECT_TRUE(main->btnBackOnline()->isEnabled());
}

TEST_F(SessionTest, DepthSearchAsksTheLatestDepthAndKeepsTheWindowsStartTime) {
  TMDIForm* live = Open("DepthScreen.xml");
  ASSERT_TRUE(live);
  live->WellID = "W-002";
  live->WellboreID = "WB-002-1";
  live->Seams().LastDepthLookup = [](TMDIForm*, viewer::ScreenObject*) { return 2500.4f; };
  const int64_t start = live->StartTime;
  // The old window is gone: a new one may well sit at its address, so it is
  // told apart by its guard and its screen id, not by its pointer.
  QPointer<TMDIForm> old = live;
  const int liveId = live->ScreenId;
  int offered = -1;
  OnNextModal([&offered](QWidget* m) {
    auto* d = qobject_cast<TfrmSearchDepth*>(m);
    ASSERT_TRUE(d);
    offered = d->MaxDepth;
    d->txtStartDepth->setValue(1200);
    d->btnOkClick();
  });
  main->btnSearchClick();
  EXPECT_EQ(offered, 2500);
  ASSERT_EQ(Windows(), 1);
  TMDIForm* h = main->ActiveScreen();
  EXPECT_TRUE(old.isNull());
  EXPECT_NE(h->ScreenId, liveId);
  EXPECT_TRUE(h->HistoryMode);
  EXPECT_EQ(h->StartDepth, 1200);
  EXPECT_EQ(h->StartTime, start);
  EXPECT_EQ(h->WellboreID, "WB-002-1");
}
