// The main window's screen commands: Open, Run/Pause, Refresh and the
// reopen of a screen for another wellbore, with the buttons they switch.
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "platform/TimeUtil.h"
#include "support/MainWindowLogin.h"
#include "support/MainWindowRig.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/sound/AlarmPlayer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// 14:37:12 UTC: a clock the tests pin the main window to.
int64_t PinnedNow() { return platform::EpochFromParts(2026, 12, 15, 14, 37, 12); }

class MainWindowScreens : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    testenv::MainWindowRig::Options o;
    rig.SetUp(ProgramFolder(), std::move(o));
  }
  void TearDown() override {
    rig.TearDown();
    MorwickTest::TearDown();
  }
  void ChooseWell(const QString& well, const QString& wellbore) {
    ChooseMappedWell(*main, well, wellbore);
    ASSERT_EQ(main->SelectedWellID(), well);
  }
  TMDIForm* Open(const QString& screen) {
    prompter.PushPath(ProgramFolder() + "/Screens/" + screen);
    main->btnOpenClick();
    return MDIForm;
  }
  QString RunPicture() const { return main->btnRun()->property("runPicture").toString(); }
  int Windows() const { return static_cast<int>(main->ScreenWindows().size()); }

  testenv::MainWindowRig rig;
  platform::ScriptedPrompter& prompter = rig.prompter;
  std::unique_ptr<TMainForm>& main = rig.main;
};

TEST_F(MainWindowScreens, RunAndRefreshWithoutAScreenDoNothing) {
  ChooseWell("W-001", "WB-001-1");
  main->btnRunClick();
  EXPECT_FALSE(main->Playing());
  main->btnRefreshCurrentScreenClick();
  EXPECT_EQ(Windows(), 0);
  // A cancelled open dialog opens nothing and counts nothing.
  prompter.PushPath(QString());
  main->btnOpenClick();
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(main->ScreenCounter(), 0);
  EXPECT_TRUE(main->pnlSwitch()->isHidden());
}

TEST_F(MainWindowScreens, StartTimeIsWholeTenMinutesOfTheLocalClock) {
  // Kathmandu and the Chatham Islands are 45 minutes off a whole hour: ten
  // minutes of their clock are not ten minutes of UTC.
  const struct {
    const char* zone;
    int minute;  // of the UTC start at 14:37:12 UTC
  } cases[] = {{"UTC", 30}, {"America/New_York", 30}, {"America/St_Johns", 30},
               {"Asia/Kathmandu", 35}, {"Pacific/Chatham", 35}};
  main->Seams().UtcClock = &PinnedNow;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    testenv::ScopedZone zone(c.zone);
    EXPECT_EQ(main->CurrentStartTime(), platform::EpochFromParts(2026, 12, 15, 14, c.minute, 0));
  }
  main->Seams().UtcClock = nullptr;
}

TEST_F(MainWindowScreens, OpenBuildsTheScreenAtTheFramesSize) {
  // In a zone 45 minutes off a whole hour the start is 14:35 UTC, not 14:30.
  testenv::ScopedZone zone("Asia/Kathmandu");
  main->Seams().UtcClock = &PinnedNow;
  EXPECT_TRUE(main->btnOpen()->isEnabled());
  EXPECT_FALSE(main->btnRun()->isEnabled());
  // Without a well the screen opens but cannot run yet.
  TMDIForm* w = Open("DrillingOverview.xml");
  ASSERT_TRUE(w);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(w->ScreenId, 0);
  EXPECT_EQ(main->ScreenCounter(), 1);
  EXPECT_FALSE(main->btnRun()->isEnabled());
  EXPECT_TRUE(main->btnEditCurrentScreen()->isEnabled());
  EXPECT_TRUE(main->btnRefreshCurrentScreen()->isEnabled());
  EXPECT_EQ(RunPicture(), "play2.bmp");
  EXPECT_EQ(w->windowTitle(), "Drilling Overview");
  // The maximised child fills the frame, less the child's own frame.
  EXPECT_GT(w->width(), main->MDIArea()->viewport()->width() - 20);
  EXPECT_FLOAT_EQ(w->ScaleX, static_cast<float>(w->width()) / 1240.0f);
  EXPECT_EQ(w->StartTime, platform::EpochFromParts(2026, 12, 15, 14, 35, 0));
  EXPECT_EQ(w->AlarmList.size(), 9u);

  ChooseWell("W-001", "WB-001-1");
  TMDIForm* second = Open("DepthScreen.xml");
  EXPECT_EQ(second->ScreenId, 1);
  EXPECT_TRUE(main->btnRun()->isEnabled());
  EXPECT_TRUE(main->btnSearch()->isEnabled());
  EXPECT_EQ(main->ActiveScreen(), second);
}

TEST_F(MainWindowScreens, RunPauseRunRefreshAndAnotherWellbore) {
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open("DrillingOverview.xml");
  ASSERT_TRUE(w);
  QPointer<QWidget> firstTrack = w->findChild<TGraphicControl2*>();
  ASSERT_TRUE(firstTrack);
  // No server here: every download would fail, and a screen left without
  // its history runs afresh on its next Run. This one starts real time at once.
  w->Seams().StartHistoryDownload = [](TMDIForm* f) { f->CreateRealTimeThread(); };

  // A live screen's first run downloads its history behind the loading
  // window, with the main window disabled; it is back once that is done.
  auto settle = [&] {
    QElapsedTimer t;
    t.start();
    // Run first asks the well's depth, then starts the screen.
    auto busy = [&] {
      TMDIForm* a = main->ActiveScreen();
      return !main->isEnabled() || (a && a->StartPending());
    };
    while (busy() && t.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(main->isEnabled());
  };
  // Run: a screen with tracks is built afresh and started.
  main->btnRunClick();
  settle();
  EXPECT_TRUE(main->Playing());
  EXPECT_EQ(RunPicture(), "Pause2.bmp");
  EXPECT_FALSE(main->txtWell()->isEnabled());
  EXPECT_TRUE(main->btnPrint()->isEnabled());
  EXPECT_TRUE(w->PlayingFlag);
  EXPECT_EQ(w->WellID, "W-001");
  EXPECT_TRUE(firstTrack.isNull());
  QPointer<QWidget> runningTrack = w->findChild<TGraphicControl2*>();
  ASSERT_TRUE(runningTrack);

  // Pause.
  main->btnRunClick();
  EXPECT_FALSE(main->Playing());
  EXPECT_EQ(RunPicture(), "play2.bmp");
  EXPECT_TRUE(main->txtWell()->isEnabled());
  EXPECT_TRUE(w->PauseFlag());
  EXPECT_FALSE(w->PlayingFlag);

  // Run on a paused screen resumes it: no rebuild.
  main->btnRunClick();
  EXPECT_TRUE(main->Playing());
  EXPECT_FALSE(w->PauseFlag());
  EXPECT_TRUE(w->PlayingFlag);
  EXPECT_FALSE(runningTrack.isNull());

  // Refresh reopens the screen with its own well, the next id and its alarms.
  w->AlarmList[0].max = 42;
  w->LastMeasuredDepth = 1234.5f;
  QPointer<TMDIForm> old = w;
  main->btnRefreshCurrentScreenClick();
  settle();
  EXPECT_TRUE(old.isNull());
  TMDIForm* r = main->ActiveScreen();
  ASSERT_TRUE(r);
  EXPECT_EQ(MDIForm, r);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(r->ScreenId, 1);
  EXPECT_EQ(r->WellID, "W-001");
  EXPECT_TRUE(r->OpenedFromRecord);
  EXPECT_EQ(r->AlarmList[0].max, 42);
  EXPECT_TRUE(r->PlayingFlag);
  EXPECT_EQ(r->StartDepth, 734);
  EXPECT_TRUE(r->findChild<TGraphicControl2*>());

  // Another wellbore: Run replaces the window for the new choice.
  main->btnRunClick();  // pause first
  ASSERT_FALSE(main->Playing());
  ChooseWell("W-002", "WB-002-1");
  EXPECT_TRUE(main->SelectionChanged());
  main->btnRunClick();
  settle();
  TMDIForm* n = main->ActiveScreen();
  ASSERT_TRUE(n);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(n->ScreenId, 2);
  EXPECT_EQ(n->WellID, "W-002");
  EXPECT_EQ(n->WellboreID, "WB-002-1");
  EXPECT_EQ(n->AlarmList[0].max, 42);
  EXPECT_TRUE(main->Playing());
  EXPECT_FALSE(main->SelectionChanged());

  // Closing the last screen stops the toolbar timer.
  main->ToolBarTimer()->start();
  main->CloseScreenWindow(n);
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(MDIForm, nullptr);
  EXPECT_FALSE(main->ToolBarTimer()->isActive());
  // No server runs here: the only entries are the data threads' notes of
  // their failed exchanges, one per real-time thread and one per history
  // request.
  const QString log = ErrorLogText();
  EXPECT_EQ(ErrorLogBlocks(),
            log.count("GetDataFromRealTime") + log.count("Method    ---> SendLogCurveInfoRequest"))
      << log.toStdString();
}

TEST_F(MainWindowScreens, ClosingTheSubWindowRunsTheStopSteps) {
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* first = Open("DrillingOverview.xml");
  TMDIForm* second = Open("DepthScreen.xml");
  screen::ScreenSharedPtr shared = second->Shared;
  main->ToolBarTimer()->start();
  QPointer<TMDIForm> gone = second;
  // The user closes the window with its close box.
  second->SubWindow()->close();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(shared->StopFlag);
  EXPECT_EQ(MDIForm, nullptr);
  EXPECT_TRUE(main->ToolBarTimer()->isActive());
  EXPECT_FALSE(first->StopFlag());
  first->SubWindow()->close();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(main->ToolBarTimer()->isActive());
  EXPECT_EQ(Windows(), 0);
}

// The close box queues its close; a method of the window that lets events
// run must not be deleted under it (AddressSanitizer reports the use of the
// freed window otherwise). The close comes right after the method returns.
TEST_F(MainWindowScreens, ACloseQueuedWhileAMethodOfTheWindowRunsWaitsForIt) {
  ChooseWell("W-001", "WB-001-1");
  const struct {
    const char* step;
    std::function<void(TMDIForm*)> run;
  } cases[] = {
      {"top panel update", [](TMDIForm* w) { w->UpdateMainInterfaceToolbar(); }},
      {"run", [](TMDIForm* w) { w->PlayButtonRun("W-001", "WB-001-1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    TMDIForm* w = Open("DrillingOverview.xml");
    ASSERT_NE(w, nullptr);
    // Every top-panel channel has a value: the update lets events run after each.
    std::vector<screen::real_data_struct> values;
    for (TMDIForm::ToolBarStruct& t : w->ToolBarValues) {
      t.RealtimeMnemonic = t.StandardValue;
      screen::real_data_struct v;
      v.mnemonic = t.StandardValue;
      v.value = "12";
      v.uom = "m";
      values.push_back(v);
    }
    w->Shared->RealTimeValues.Replace(std::move(values));
    QPointer<TMDIForm> alive = w;
    w->SubWindow()->close();
    c.run(w);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(testenv::WaitFor([&] { return alive.isNull(); }, 10000));
    EXPECT_EQ(Windows(), 0);
    EXPECT_FALSE(main->btnRun()->isEnabled());
  }
}

TEST_F(MainWindowScreens, ExitAsksFirstAndClosesTheScreens) {
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open("DrillingOverview.xml");
  screen::ScreenSharedPtr shared = w->Shared;
  prompter.PushAnswer(platform::mbNo);
  EXPECT_FALSE(main->close());
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(Windows(), 1);
  ASSERT_FALSE(prompter.MessageTexts().isEmpty());
  EXPECT_EQ(prompter.MessageTexts().back(), "Are you Sure You Want to exit?");
  prompter.PushAnswer(platform::mbYes);
  EXPECT_TRUE(main->close());
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(shared->StopFlag);
}

} // namespace
