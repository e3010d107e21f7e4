// The main window's side of real time: its toolbar timer reads the active
// screen's values while the thread writes them, and the alarm sound goes
// through the main window's alarm player.
#include "RealTimeRig.h"

#include "platform/Prompter.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/mainwindow/SessionState.h"
#include "viewer/sound/AlarmPlayer.h"
#include "common/EpicDate.h"
#include "controls/DepthTrack.h"
#include "platform/TimeUtil.h"
#include "platform/NumText.h"

#include <algorithm>

#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

class CountingPlayer : public AlarmPlayer {
public:
  struct Counts {
    int plays = 0;
    bool playing = false;
  };
  explicit CountingPlayer(std::shared_ptr<Counts> c) : m_counts(std::move(c)) {}
  bool Open(const QString&) override { return true; }
  void Play() override {
    ++m_counts->plays;
    m_counts->playing = true;
  }
  void Stop() override { m_counts->playing = false; }
  bool IsPlaying() const override { return m_counts->playing; }

private:
  std::shared_ptr<Counts> m_counts;
};

class MainWindowRealTime : public MainWindowOnServer {
protected:
  void SetUp() override {
    testenv::MainWindowRig::Options o;
    o.players = [c = counts] { return std::make_unique<CountingPlayer>(c); };
    SetUpMainWindow(std::move(o));
  }
  TMDIForm* OpenAndRun(const QString& screen) {
    main->txtWell()->addItem("Brenna", kWell);
    main->txtWell()->setCurrentIndex(0);
    main->txtWellbore()->addItem("Main", QStringList{kWellbore, kWell});
    main->txtWellbore()->setCurrentIndex(0);
    localdb::LogMappingRow log;
    log.WitsmlWellID = kWell;
    log.WitsmlWellboreID = kWellbore;
    log.StandardValueID = "HKLA";
    localdb::InsertLogMapping(localdb::LogIndex::Depth, log);
    localdb::InsertLogMapping(localdb::LogIndex::Time, log);
    main->txtWellboreChange();
    prompter.PushPath(testenv::FixturePath("screens/" + screen));
    main->btnOpenClick();
    if (!main->ActiveScreen())
      return nullptr;
    main->btnRunClick();
    // A screen with tracks loads its history first, the main window
    // disabled meanwhile; real time starts after it.
    WaitFor([&] {
      TMDIForm* f = main->ActiveScreen();
      return main->isEnabled() && f && !f->HistoryDownloadRunning() && f->PlayingFlag;
    }, 30000);
    return main->ActiveScreen();
  }

  // The program's depth screen, opened for the well without running it.
  TMDIForm* OpenDepthScreen() {
    main->txtWell()->addItem("Brenna", kWell);
    main->txtWell()->setCurrentIndex(0);
    main->txtWellbore()->addItem("Main", QStringList{kWellbore, kWell});
    main->txtWellbore()->setCurrentIndex(0);
    main->txtWellboreChange();
    prompter.PushPath(ProgramFolder() + "/Screens/DepthScreen.xml");
    main->btnOpenClick();
    return main->ActiveScreen();
  }

  // The depth wait of the cases that wait it out: long enough for a
  // loopback answer, short of the window's own.
  static constexpr int kShortDepthWaitMs = 1000;

  std::shared_ptr<CountingPlayer::Counts> counts = std::make_shared<CountingPlayer::Counts>();
};

TEST_F(MainWindowRealTime, ToolbarFollowsTheActiveScreenWhileItsThreadWrites) {
  TMDIForm* w = OpenAndRun("window_builders.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->PlayingFlag);
  EXPECT_TRUE(main->ToolBarTimer()->isActive());
  // The toolbar reads while the thread publishes, pass after pass.
  server->SetClock(kClock + 1);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 2500) {
    main->ToolBarTimerTimer();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_TRUE(WaitFor([&] {
    main->ToolBarTimerTimer();
    return main->txtDepth()->text().endsWith(" m");
  }));
  EXPECT_GT(w->LastMeasuredDepth, 0.0f);
  EXPECT_FALSE(main->txtOperation()->text().isEmpty());
  EXPECT_FALSE(main->txtBitDepth()->text().isEmpty());
  EXPECT_TRUE(main->txtTVDDepth()->text().endsWith(" m"));
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(MainWindowRealTime, AlarmSoundGoesThroughThePlayer) {
  TMDIForm* w = OpenAndRun("window_builders.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  for (Alarm_struct& a : w->AlarmList)
    if (a.name == "WOBA") {
      a.on = true;
      a.max = -1;  // whatever the well does, it is above
    }
  w->RealTimeTimerTimer();
  EXPECT_TRUE(w->AlarmActive);
  EXPECT_EQ(counts->plays, 1);
  // Playing: not started again.
  w->RealTimeTimerTimer();
  EXPECT_EQ(counts->plays, 1);
  // Muted: stopped, and not started.
  main->btnMuteAlarm()->click();
  EXPECT_FALSE(counts->playing);
  w->RealTimeTimerTimer();
  EXPECT_EQ(counts->plays, 1);
  main->btnMuteAlarm()->click();
  w->RealTimeTimerTimer();
  EXPECT_EQ(counts->plays, 2);
}

int RefusalBoxes(const platform::ScriptedPrompter& p) {
  int n = 0;
  for (const auto& r : p.Records())
    n += r.text.contains("refused the session");
  return n;
}

TEST_F(MainWindowRealTime, ARefusedSessionIsToldOnceAndTheScreenShowsItsDataAreOld) {
  main->RefreshControlsSec() = 1;
  // Passes come four times a second: the refused ones below go by sooner.
  main->session().RefreshPeriodMs = 250;
  TMDIForm* w = OpenAndRun("window_builders.xml");
  ASSERT_TRUE(w);
  const QString caption = w->ScreenCaption();
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  EXPECT_EQ(w->windowTitle(), caption);
  // The server forgets the session, as after its restart.
  server->ExpireTokens();
  ASSERT_TRUE(WaitFor([&] { return RefusalBoxes(prompter) == 1; }));
  ASSERT_TRUE(WaitFor([&] { return w->windowTitle().startsWith(caption + " - no data since "); }));
  // Told once, however many passes are refused.
  const size_t asked = server->Exchanges().size();
  ASSERT_TRUE(WaitFor([&] { return server->Exchanges().size() >= asked + 4; }));
  EXPECT_EQ(RefusalBoxes(prompter), 1);
  main->ToolBarTimerTimer();
  EXPECT_TRUE(main->txtTime()->text().contains("no data since")) << main->txtTime()->text().toStdString();
  // The saved caption is the screen's own.
  EXPECT_EQ(sessionstate::RecordOf(*w).Caption, caption);
}

TEST_F(MainWindowRealTime, AServerWithoutGoodRepliesShowsAsStaleUntilItAnswersAgain) {
  struct Case {
    witsml::FaultMode fault;
    int delayMs;
    bool oneEntryPerChange;
  };
  main->RefreshControlsSec() = 1;
  TMDIForm* w = OpenAndRun("window_builders.xml");
  ASSERT_TRUE(w);
  const QString caption = w->ScreenCaption();
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  // A stalled server, and one that answers 200 with a page that is no XML.
  // The stalled one holds its reply until the title says so, then answers.
  for (const Case& c : {Case{witsml::FaultMode::Delay, 60000, true},
                        Case{witsml::FaultMode::NotXml, 0, false}}) {
    SCOPED_TRACE(witsml::FaultModeName(c.fault));
    const int before = ErrorLogBlocks();
    server->SetFault(witsml::RequestKind::RealtimeValues, {c.fault, c.delayMs, -1});
    // The periods gone by since the last good reply are counted at the
    // window's own refresh, once a second: the note comes at the refresh
    // that finds three, and not at one before. A second that turns during
    // the refresh, or a reply that comes meanwhile, leaves that one
    // uncounted.
    const int64_t periodSec = main->RefreshControlsSec();
    int64_t counted = -1, quietMost = -1, noteAt = -1;
    ASSERT_TRUE(WaitFor([&] {
      const int64_t now = platform::UtcNow();
      if (now == counted)
        return false;
      const int64_t last = w->LastGoodData();
      w->RealTimeTimerTimer();
      const bool noted = w->windowTitle().contains(" - no data since ");
      if (platform::UtcNow() != now || w->LastGoodData() != last || last <= 0)
        return false;
      counted = now;
      const int64_t periods = (now - last) / periodSec;
      if (!noted) {
        quietMost = std::max(quietMost, periods);
        return false;
      }
      noteAt = periods;
      return true;
    }, 15000));
    EXPECT_LT(quietMost, 3) << "no note after " << quietMost << " periods without a good reply";
    EXPECT_GE(noteAt, 3);
    EXPECT_EQ(RefusalBoxes(prompter), 0);
    server->ClearFaults();
    server->ReleaseHeld();
    ASSERT_TRUE(WaitFor([&] { return w->windowTitle() == caption; }, 20000));
    EXPECT_FALSE(main->txtTime()->text().contains("no data since"));
    // One log entry per change of the server's answer, not one a pass.
    if (c.oneEntryPerChange) {
      EXPECT_LE(ErrorLogBlocks() - before, 2) << ErrorLogText().toStdString();
    }
  }
}

TEST_F(MainWindowRealTime, ABriefRefusalStopsTheMessagesAndTheValuesResume) {
  main->RefreshControlsSec() = 1;
  TMDIForm* w = OpenAndRun("window_builders.xml");
  ASSERT_TRUE(w);
  const QString caption = w->ScreenCaption();
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  ASSERT_TRUE(WaitFor([&] { return Seen(witsml::RequestKind::LastMessages) > 0; }));
  // The server refuses the token for a few passes, then takes it again.
  server->SetFault(witsml::RequestKind::RealtimeValues, {witsml::FaultMode::Unauthorized, 0, 4});
  ASSERT_TRUE(WaitFor([&] { return RefusalBoxes(prompter) == 1; }));
  const QString told = prompter.Records().back().text;
  EXPECT_EQ(told.toStdString(),
            "The data server refused the session.\n"
            "Messages are no longer fetched or sent in this session; exit the viewer and log in "
            "again to have them back.\n"
            "The values go on: while the server refuses them, each screen's title shows "
            "\" - no data since \" and the time of its last data.");
  ASSERT_TRUE(WaitFor([&] { return w->windowTitle().startsWith(caption + " - no data since "); },
                      15000));
  const int messagesAsked = Seen(witsml::RequestKind::LastMessages);
  // Taken again: the values come back and the title loses its note.
  server->SetClock(kClock + 600);
  ASSERT_TRUE(WaitFor([&] { return w->windowTitle() == caption; }, 20000));
  ASSERT_TRUE(WaitFor([&] {
    const auto v = w->Shared->RealTimeValues.Snapshot();
    return !v.empty() && v.front().dTim.toStdString() == witsml::UtcText(kClock + 600);
  }));
  // As the box said: no message request since, and the box was not shown again.
  EXPECT_EQ(Seen(witsml::RequestKind::LastMessages), messagesAsked);
  EXPECT_EQ(RefusalBoxes(prompter), 1);
}

TEST_F(MainWindowRealTime, AServerThatGivesNoDepthHoldsNeitherTheProgramNorTheScreen) {
  TMDIForm* w = OpenDepthScreen();
  ASSERT_TRUE(w);
  w->Seams().DepthWaitMs = kShortDepthWaitMs;
  // The depth look-up (a real-time value request) gets no answer for long.
  server->SetFault(witsml::RequestKind::RealtimeValues, {witsml::FaultMode::Delay, 30000, -1});
  main->btnRunClick();
  // The program takes its events at once.
  bool handled = false;
  QTimer::singleShot(0, main.get(), [&] { handled = true; });
  EXPECT_TRUE(WaitFor([&] { return handled; }, 1000));
  EXPECT_FALSE(w->PlayingFlag);
  // After the wait the screen runs without the depth.
  ASSERT_TRUE(WaitFor([&] { return w->PlayingFlag; }, kShortDepthWaitMs + 5000));
  EXPECT_TRUE(ErrorLogText().contains("ETimeout")) << ErrorLogText().toStdString();
  // Closing it ends the look-up that still waits.
  QPointer<TMDIForm> gone = w;
  main->CloseMenuItemClick(w->ScreenId);
  EXPECT_TRUE(gone.isNull());
  server->ClearFaults();
}

TEST_F(MainWindowRealTime, ADepthWaitThatEndsGivesItsLookUpUpAndCutsItsRequest) {
  // The server holds the look-up (the only value request before the screen
  // runs) far longer than the case waits.
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "paused");
    ASSERT_TRUE(WaitFor([] { return AbandonedThreads() == 0; }, 15000));
    TMDIForm* w = OpenDepthScreen();
    ASSERT_TRUE(w);
    server->SetFault(witsml::RequestKind::RealtimeValues, {witsml::FaultMode::Delay, 120000, -1});
    main->btnRunClick();
    ASSERT_TRUE(w->StartPending());
    if (close) {
      QPointer<TMDIForm> gone = w;
      main->CloseMenuItemClick(w->ScreenId);
      ASSERT_TRUE(gone.isNull());
    } else {
      const size_t givenUp = ThreadsGivenUp();
      w->PauseButton();
      EXPECT_EQ(ThreadsGivenUp(), givenUp + 1) << "Pause kept the depth look-up running";
      EXPECT_FALSE(w->StartPending());
      // Given up at once, not kept among the window's threads for its stop
      // steps to wait for.
      EXPECT_EQ(w->ThreadCount(), 0);
    }
    // Its request is cut: the worker ends long before the server would
    // answer.
    EXPECT_TRUE(WaitFor([] { return AbandonedThreads() == 0; }, 15000));
    server->ClearFaults();
    server->ReleaseHeld();
    if (!close)
      main->CloseMenuItemClick(w->ScreenId);
  }
}

TEST_F(MainWindowRealTime, ADepthThatComesInTimeLaysTheScreenOutFromIt) {
  TMDIForm* w = OpenDepthScreen();
  ASSERT_TRUE(w);
  main->btnRunClick();
  ASSERT_TRUE(WaitFor([&] { return w->PlayingFlag; }, TMDIForm::kDepthWaitMs + 5000));
  // The well has drilled: its depth window ends at its depth, not at 500.
  EXPECT_TRUE(w->LastDepthKnown);
  EXPECT_GT(w->LastDepth, 530.0f);
  EXPECT_FALSE(ErrorLogText().contains("ETimeout"));
}

TEST_F(MainWindowRealTime, ARefreshWhoseDownloadsAreAllRefusedSaysSoAndSinceWhenNoDataCame) {
  main->RefreshControlsSec() = 1;
  // The data tables' exports go to the server as well.
  main->session().SetExportEndpointURL(QString::fromStdString(server->ExportUrl()));
  TMDIForm* w = OpenAndRun("window_builders.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  server->ExpireTokens();
  ASSERT_TRUE(WaitFor([&] { return RefusalBoxes(prompter) == 1; }));
  const int64_t lastGood = w->LastGoodData();
  // Later than the last good reply by more than the time's resolution.
  ASSERT_TRUE(WaitFor([&] { return platform::UtcNow() >= lastGood + 2; }));
  prompter.Clear();
  const int oldId = w->ScreenId;
  main->btnRefreshCurrentScreenClick();
  TMDIForm* refreshed = main->ActiveScreen();
  ASSERT_TRUE(refreshed);
  ASSERT_NE(refreshed->ScreenId, oldId);
  ASSERT_TRUE(WaitFor([&] {
    return main->isEnabled() && !refreshed->HistoryDownloadRunning() && refreshed->PlayingFlag;
  }, 30000));
  EXPECT_TRUE(WaitFor([&] {
    for (const QString& t : prompter.MessageTexts())
      if (t.startsWith("Communication Error."))
        return true;
    return false;
  }, 1000)) << prompter.MessageTexts().join(" | ").toStdString();
  const QString since =
      QString::fromStdString(GetDateFromEpic(lastGood + refreshed->TimeZoneOffset));
  EXPECT_TRUE(WaitFor([&] { return refreshed->windowTitle().contains(" - no data since " + since); }))
      << refreshed->windowTitle().toStdString() << " / " << since.toStdString();
  EXPECT_TRUE(refreshed->HistoryIncomplete());
}

// The well's measured depth as the server gives it now.
double ServerDepth(witsml::SimServer& server, const Session& session) {
  auto read = [&](const char* name) {
    QFile f(session.XMLRequestsPath() + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  QString body = read("RealTimeRequest.txt");
  body.replace("@request", read("RealTimeChannelRequest.txt").replace("@mnemonic", "DMEA"))
      .replace("@wellID", "W-001")
      .replace("@wellboreID", "WB-001-1")
      .replace("@realtimeID", "RT-1")
      .replace("@Token", session.Token());
  const witsml::SimServer::Reply r = server.Answer("/WMLS/Store", "driller", body.toStdString());
  pugi::xml_document doc;
  if (r.status != 200 || !doc.load_string(r.body.c_str()))
    return 0;
  double depth = 0;
  xmlread::WalkDescendants(doc, [&](const pugi::xml_node& n) {
    if (xmlread::Named(n, "value") && xmlread::ParentNamed(n, "channel"))
      depth = platform::LeadingDouble(xmlread::ElementText(n));
  });
  return depth;
}

TEST_F(MainWindowRealTime, ADepthThatComesAfterTheWaitLaysTheRunningScreenOutForIt) {
  TMDIForm* w = OpenDepthScreen();
  ASSERT_TRUE(w);
  const double depth = ServerDepth(*server, session);
  ASSERT_GT(depth, 1000.0);
  w->Seams().DepthWaitMs = kShortDepthWaitMs;
  // Only the look-up is held past the wait; real time answers at once.
  server->SetFault(witsml::RequestKind::RealtimeValues,
                   {witsml::FaultMode::Delay, kShortDepthWaitMs + 1500, 1});
  main->btnRunClick();
  ASSERT_TRUE(WaitFor([&] { return w->PlayingFlag; }, kShortDepthWaitMs + 5000));
  EXPECT_TRUE(ErrorLogText().contains("ETimeout")) << ErrorLogText().toStdString();
  auto tracks = [&] { return w->findChildren<TGraphicControl3*>(); };
  // Each depth track is laid out around the depth: its window runs from
  // 500 above the depth's whole ten down to the 60 below that the download
  // adds (live samples below it only stretch the track).
  auto holds = [&](TGraphicControl3* t) {
    return t->TopDepth() <= depth && depth <= t->TopDepth() + 560.0;
  };
  ASSERT_FALSE(tracks().empty());
  EXPECT_FALSE(holds(tracks().front())) << "laid out for the depth before it came";
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto all = tracks();
        return !all.empty() && w->PlayingFlag && !w->HistoryDownloadRunning() &&
               std::all_of(all.begin(), all.end(), holds);
      },
      15000))
      << "top depth " << tracks().front()->TopDepth() << ", server depth " << depth;
  EXPECT_EQ(w->RunState(), ScreenRunState::Running);
  EXPECT_FALSE(w->StartPending());
}

} // namespace
