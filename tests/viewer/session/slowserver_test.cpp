// The main window against a server that accepts requests and does not
// answer: the user's thread keeps answering through every step, each wait
// ends within its bound or on its Cancel, and the boxes follow the screen
// in front without asking the server on the user's thread.
#include "SessionRig.h"

#include "support/MainThreadProbe.h"
#include "support/RowBound.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/FrmSetting.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/document/PrintJobWriter.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

using witsml::FaultMode;
using witsml::RequestKind;

// Longer than the activation's 5 s look-up, far shorter than the requests'
// own time-out.
constexpr int kStallMs = 8000;
// What a whole case may take at most (kRowBoundMs for one row).
constexpr int kCaseBoundMs = 400000;

const char* kMappingError =
    "There's been a connection error while downloading the mapping values. \nPlease try again "
    "later.";

TFrmLoading* ShownLoadingWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TFrmLoading*>(w); f && f->isVisible())
      return f;
  return nullptr;
}


class SlowServerTest : public SessionTest {
protected:
  void SetUp() override {
    m_caseBound = std::make_unique<testenv::RowBound>("the whole case", kCaseBoundMs);
    SessionTest::SetUp();
    m_userBound = main->Seams().UserWaitBoundMs;
    m_loginBound = TLogin::LoginWaitBoundMs;
  }
  void TearDown() override {
    TLogin::LoginWaitBoundMs = m_loginBound;
    SessionTest::TearDown();
  }
  void Stall(std::initializer_list<RequestKind> kinds) {
    for (RequestKind k : kinds)
      server->SetFault(k, {FaultMode::Delay, kStallMs, -1});
  }
  // Clicks the Cancel of the next loading window that offers one, afterMs
  // after it came up; true in *clicked once done.
  std::shared_ptr<bool> CancelLoadingAfter(int afterMs) {
    auto clicked = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    auto seen = std::make_shared<QElapsedTimer>();
    QObject::connect(poll, &QTimer::timeout, [poll, seen, afterMs, clicked] {
      TFrmLoading* f = ShownLoadingWindow();
      if (!f || !f->btnCancel->isVisible())
        return;
      if (!seen->isValid())
        seen->start();
      if (seen->elapsed() < afterMs)
        return;
      testenv::PostClick(f->btnCancel);
      *clicked = true;
      poll->stop();
      poll->deleteLater();
    });
    poll->start(10);
    return clicked;
  }
  // The user picks a listed well in its box, and the first wellbore.
  void PickWell(const char* well) {
    main->txtWell()->setCurrentIndex(main->txtWell()->findData(well));
    main->txtWellChange();
  }
  void PickFirstWellbore() {
    main->txtWellbore()->setCurrentIndex(0);
    main->txtWellboreChange();
  }
  QString WellInBox() const { return main->txtWell()->currentData().toString(); }
  QStringList WellboreInBox() const { return main->txtWellbore()->currentData().toStringList(); }

  int m_userBound = 0, m_loginBound = 0;
  std::unique_ptr<testenv::RowBound> m_caseBound;
};

} // namespace

// The steps the user asks for and waits on: a stalled server leaves the
// user's thread answering, and the wait ends on its Cancel at once, or at
// its bound with the message of that step; the lists stay as they were.
TEST_F(SlowServerTest, StepsTheUserWaitsOnStayLiveAndEndOnCancelOrTheirBound) {
  const struct Step {
    const char* name;
    std::vector<RequestKind> stalled;
    std::function<void()> prepare;
    std::function<void()> run;
    const char* timedOutText;  // nullptr: that step shows no box
  } steps[] = {
      {"well list drop-down", {RequestKind::Wells},
       [&] {
         main->txtWell()->clear();
         main->ClearWells();
       },
       [&] { main->txtWellDropDown(); }, nullptr},
      {"Refresh Wells", {RequestKind::Wells}, [] {}, [&] { main->btnRefreshWellboreClick(); },
       "Communication Error."},
      {"well change", {RequestKind::Wellbores},
       [&] {
         main->txtWell()->clear();
         main->txtWell()->addItem("Brenna A-1", "W-001");
         main->txtWell()->setCurrentIndex(0);
       },
       [&] { main->txtWellChange(); }, "Communication Error."},
      {"wellbore change and its mapping", {RequestKind::WellLogs, RequestKind::RealtimeObjects},
       [&] {
         main->txtWellbore()->clear();
         main->txtWellbore()->addItem("B-2 Main Bore", QStringList{"WB-002-1", "W-002"});
         main->txtWellbore()->setCurrentIndex(0);
       },
       [&] { main->txtWellboreChange(); }, kMappingError},
  };
  for (const Step& step : steps) {
    for (const bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(step.name) + (cancel ? ", Cancel" : ", time-out"));
      testenv::RowBound rowBound(std::string(step.name) + (cancel ? ", Cancel" : ", time-out"),
                                 kRowBoundMs);
      server->ClearFaults();
      for (RequestKind k : step.stalled)
        Stall({k});
      prompter.Clear();
      step.prepare();
      main->Seams().UserWaitBoundMs = cancel ? 60000 : 1500;
      std::shared_ptr<bool> clicked = cancel ? CancelLoadingAfter(300) : nullptr;
      testenv::MainThreadProbe probe;
      QElapsedTimer took;
      took.start();
      step.run();
      const qint64 ms = took.elapsed();
      probe.Stop();
      EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the user's thread stood still";
      if (cancel) {
        EXPECT_TRUE(*clicked) << "no loading window with Cancel came up";
        EXPECT_LT(ms, 2500);
        EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << "a cancelled wait tells nothing";
      } else {
        // Within its bound and a small margin: a wait half again too long fails.
        EXPECT_GE(ms, 1500);
        EXPECT_LT(ms, testenv::WithinBound(1500));
        if (step.timedOutText) {
          ASSERT_EQ(prompter.MessageTexts().size(), 1);
          EXPECT_TRUE(prompter.MessageTexts()[0].startsWith(step.timedOutText))
              << prompter.MessageTexts()[0].toStdString();
        } else {
          EXPECT_TRUE(prompter.MessageTexts().isEmpty());
        }
      }
      EXPECT_EQ(ShownLoadingWindow(), nullptr);
      EXPECT_TRUE(main->isEnabled());
    }
  }

  // The server answers again: each step does its work.
  server->ClearFaults();
  main->Seams().UserWaitBoundMs = m_userBound;
  prompter.Clear();
  main->txtWell()->clear();
  main->ClearWells();
  main->txtWellDropDown();
  EXPECT_EQ(main->txtWell()->count(), 2);
  PickWell("W-002");
  ASSERT_EQ(main->txtWellbore()->count(), 1);
  PickFirstWellbore();
  EXPECT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
      << "the mapping downloads did not end";
  EXPECT_TRUE(HelperAppManager::CheckExistMapping(HelperAppManager::RealtimeMapping, "W-002", "WB-002-1"));
  EXPECT_TRUE(HelperAppManager::CheckExistMapping(HelperAppManager::LogMapping, "W-002", "WB-002-1"));
  EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
}

// The server gone mid-step, an internal error or a reply that is not XML
// on a list or mapping request: the step ends at once with its message and
// does not show a failed list as the server's (a well without wellbores, an
// empty well list); once the server answers again the step does its work.
TEST_F(SlowServerTest, AFailedListOrMappingIsToldAndNotShownAsTheServersAnswer) {
  const struct Step {
    const char* name;
    std::vector<RequestKind> failing;
    std::function<void()> prepare;
    std::function<void()> run;
    const char* told;
    // What the boxes show (or the tables hold) after the failure, and after
    // the server answered.
    std::function<bool()> failed;
    std::function<bool()> done;
  } steps[] = {
      {"well change", {RequestKind::Wellbores},
       [&] {
         main->txtWell()->clear();
         main->txtWell()->addItem("Halden B-2", "W-002");
         main->txtWell()->setCurrentIndex(0);
       },
       [&] { main->txtWellChange(); }, "Communication Error.",
       [&] { return main->txtWellbore()->count() == 0; },
       [&] { return main->txtWellbore()->count() == 1; }},
      {"Refresh Wells", {RequestKind::Wells},
       [&] {
         main->txtWell()->clear();
         main->ClearWells();
         main->txtWellDropDown();
       },
       // The wells shown, and the list behind them, stay until a new list came.
       [&] { main->btnRefreshWellboreClick(); }, "Communication Error.",
       [&] { return main->txtWell()->count() == 2 && main->WellList().size() == 2; },
       [&] { return main->txtWell()->count() == 2 && main->WellList().size() == 2; }},
      {"wellbore change and its mapping", {RequestKind::WellLogs, RequestKind::RealtimeObjects},
       [&] {
         localdb::DeleteMapping("W-002", "WB-002-1");
         main->txtWellbore()->clear();
         main->txtWellbore()->addItem("B-2 Main Bore", QStringList{"WB-002-1", "W-002"});
         main->txtWellbore()->setCurrentIndex(0);
       },
       [&] {
         main->txtWellboreChange();
         ASSERT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
             << "the mapping downloads did not end";
       },
       kMappingError,
       [] {
         return !HelperAppManager::CheckExistMapping(HelperAppManager::RealtimeMapping, "W-002",
                                                     "WB-002-1") &&
                !HelperAppManager::CheckExistMapping(HelperAppManager::LogMapping, "W-002", "WB-002-1");
       },
       [] {
         return HelperAppManager::CheckExistMapping(HelperAppManager::RealtimeMapping, "W-002",
                                                    "WB-002-1") &&
                HelperAppManager::CheckExistMapping(HelperAppManager::LogMapping, "W-002", "WB-002-1");
       }},
  };
  for (const Step& step : steps) {
    for (const FaultMode fault : {FaultMode::CloseWithoutReply, FaultMode::ServerError, FaultMode::NotXml}) {
      SCOPED_TRACE(std::string(step.name) + ", " + witsml::FaultModeName(fault));
      testenv::RowBound rowBound(std::string(step.name) + ", " + witsml::FaultModeName(fault),
                                 kRowBoundMs);
      server->ClearFaults();
      step.prepare();
      prompter.Clear();
      for (RequestKind k : step.failing)
        server->SetFault(k, {fault, 0, -1});
      QElapsedTimer took;
      took.start();
      step.run();
      EXPECT_LT(took.elapsed(), main->Seams().StepWaitBoundMs) << "a failed reply was waited on";
      EXPECT_TRUE(step.failed()) << "a failed reply shown as the server's";
      const QStringList told = prompter.MessageTexts();
      EXPECT_TRUE(!told.isEmpty() && told[0].startsWith(step.told))
          << "the failure was not told: " << told.join("|").toStdString();
      EXPECT_EQ(ShownLoadingWindow(), nullptr);
      EXPECT_TRUE(main->isEnabled());

      server->ClearFaults();
      prompter.Clear();
      step.prepare();
      step.run();
      EXPECT_TRUE(step.done()) << "the server answers again and the step did not do its work";
      EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
    }
  }
}

// However a screen comes to the front (a click, Ctrl+Tab, a close), the
// boxes take its own well and wellbore with no request on the user's
// thread: a list not held is fetched on a worker, the boxes disabled until
// it came or 5 s passed; a list that did not come leaves the window's uids
// in the boxes, so that Run still acts on its well.
TEST_F(SlowServerTest, ActivationShowsTheWindowsOwnWellWithoutWaitingOnTheServer) {
  MapWellInTables("W-001", "WB-001-1");  // W-002's mapping is missing: downloaded, not waited for
  main->txtWellDropDown();       // the well list is held, the wellbore lists are not
  ASSERT_EQ(main->txtWell()->count(), 2);
  TMDIForm* a = Open("DrillingOverview.xml");
  TMDIForm* b = Open("DepthScreen.xml");
  TMDIForm* c = Open("DrillingOverview.xml");
  ASSERT_TRUE(a && b && c);
  for (TMDIForm* w : {a, c}) {
    w->WellID = "W-001";
    w->WellboreID = "WB-001-1";
  }
  b->WellID = "W-002";
  b->WellboreID = "WB-002-1";
  Stall({RequestKind::Wellbores, RequestKind::WellLogs, RequestKind::RealtimeObjects});

  const struct {
    const char* name;
    std::function<void()> act;
  } steps[] = {
      {"click", [&] { Activate(b); }},
      {"Ctrl+Tab", [&] { main->MDIArea()->activateNextSubWindow(); }},
      {"close box", [&] { main->ActiveScreen()->SubWindow()->close(); }},
  };
  TMDIForm* before = c;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    testenv::RowBound rowBound(step.name, kRowBoundMs);
    const int windows = Windows();
    testenv::MainThreadProbe probe;
    QElapsedTimer took;
    took.start();
    step.act();
    ASSERT_TRUE(testenv::WaitFor([&] {
      return main->ActiveScreen() != before && Windows() >= std::min(windows, 2) &&
             main->ScreenWindows().contains(main->ActiveScreen());
    }, 3000)) << "the activation did not bring the next screen to the front";
    TMDIForm* front = main->ActiveScreen();
    // The window's own well is the choice at once.
    EXPECT_EQ(main->SelectedWellID(), front->WellID);
    EXPECT_EQ(main->SelectedWellboreID(), front->WellboreID);
    if (main->WindowWellPending()) {
      EXPECT_FALSE(main->txtWell()->isEnabled());
      EXPECT_FALSE(main->txtWellbore()->isEnabled());
    }
    EXPECT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }, 7000))
        << "the window's well look-up did not end";
    const qint64 ms = took.elapsed();
    probe.Stop();
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the user's thread stood still";
    EXPECT_LT(ms, 6500);
    EXPECT_EQ(WellInBox(), front->WellID);
    EXPECT_EQ(WellboreInBox(), (QStringList{front->WellboreID, front->WellID}));
    EXPECT_TRUE(main->txtWell()->isEnabled());
    EXPECT_EQ(ShownLoadingWindow(), nullptr);
    EXPECT_TRUE(prompter.MessageTexts().isEmpty());
    before = front;
  }
  // The stalled mapping download runs on a worker, nobody waiting on it.
  EXPECT_GT(main->MappingThreadsRunning(), 0);
  EXPECT_TRUE(main->isEnabled());

  // Run and Pause act on the front window's own well.
  TMDIForm* front = main->ActiveScreen();
  ASSERT_FALSE(main->txtWellbore()->currentText().isEmpty());
  const QString frontWell = front->WellID;
  main->btnRunClick();
  ASSERT_EQ(main->ActiveScreen(), front) << "Run must not reopen the window on another well";
  EXPECT_TRUE(main->Playing());
  EXPECT_TRUE(testenv::WaitFor([&] { return !front->StartPending(); }, 15000))
      << "the screen's start did not end";
  EXPECT_TRUE(front->PlayingFlag);
  main->btnRunClick();
  EXPECT_FALSE(main->Playing());
  EXPECT_EQ(front->WellID, frontWell);

  // The server answers again: the next screen brought to the front (its
  // tile) brings the names.
  server->ClearFaults();
  TMDIForm* other = nullptr;
  for (TMDIForm* w : main->ScreenWindows())
    if (w->WellID != front->WellID)
      other = w;
  ASSERT_TRUE(other);
  main->SwitchTileClick(other->ScreenId);
  EXPECT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }, 7000))
      << "the window's well look-up did not end";
  EXPECT_EQ(main->txtWell()->currentText(), other->WellID == "W-001" ? "Brenna A-1" : "Halden B-2");
  EXPECT_EQ(main->txtWellbore()->currentText(),
            other->WellID == "W-001" ? "A-1 Main Bore" : "B-2 Main Bore");
}

// The frame activates its window again when the main window comes back
// from another window (the file dialog, a message): that must not put the
// paused screen's well back over the user's new choice, or Run would run
// the next screen on the old well.
TEST_F(SlowServerTest, AWellChosenBesideAPausedScreenStaysWhenTheMainWindowIsActivatedAgain) {
  // W-002 is not mapped: its choice downloads the mapping behind the
  // loading window, the main window disabled meanwhile.
  MapWellInTables("W-001", "WB-001-1");
  main->txtWellDropDown();
  PickWell("W-001");
  PickFirstWellbore();
  TMDIForm* paused = Open("DrillingOverview.xml");
  ASSERT_TRUE(paused);
  paused->WellID = "W-001";
  paused->WellboreID = "WB-001-1";

  // The user picks the other well and its wellbore.
  PickWell("W-002");
  ASSERT_EQ(main->txtWellbore()->count(), 1);
  PickFirstWellbore();
  ASSERT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
      << "the mapping downloads did not end";
  QCoreApplication::processEvents();
  EXPECT_EQ(WellInBox(), "W-002") << "the wait's end brought the paused screen's well back";
  ASSERT_EQ(main->SelectedWellID(), "W-002");

  // Another window in front for a moment, then the main window again.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  QApplication::setActiveWindow(main.get());
  QCoreApplication::processEvents();
  EXPECT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }, 7000))
      << "the window's well look-up did not end";
  EXPECT_EQ(WellInBox(), "W-002");
  EXPECT_EQ(main->SelectedWellID(), "W-002");
  EXPECT_EQ(main->SelectedWellboreID(), "WB-002-1");

  // Open and Run: the new screen runs on the well chosen.
  TMDIForm* fresh = Open("DepthScreen.xml");
  ASSERT_TRUE(fresh);
  const QString freshPath = fresh->ScreenFilePath;
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  QApplication::setActiveWindow(main.get());
  QCoreApplication::processEvents();
  main->btnRunClick();
  // The choice differs from the window's: Run opens it again on the choice.
  TMDIForm* running = main->ActiveScreen();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->ScreenFilePath, freshPath);
  EXPECT_EQ(running->WellID, "W-002");
  EXPECT_EQ(running->WellboreID, "WB-002-1");
  EXPECT_TRUE(testenv::WaitFor([&] { return !running->StartPending(); }, 15000))
      << "the screen's start did not end";
}

// The same with the real file dialog and the real loading windows shown and
// closed between the choice and the new window: the windows coming and
// going hand the activation back and forth, and none of it may put the
// paused screen's well back over the choice.
TEST_F(SlowServerTest, OpenThroughTheFileDialogAndRunBesideAPausedScreenRunOnTheWellChosen) {
  MapWellInTables("W-001", "WB-001-1");
  main->txtWellDropDown();
  PickWell("W-001");
  PickFirstWellbore();
  TMDIForm* paused = Open("DrillingOverview.xml");
  ASSERT_TRUE(paused);
  main->btnRunClick();
  // Pause as the user can: once the download's loading window went and the
  // main window takes clicks again. A Pause under that window would hold
  // the download, and with it the window, for good.
  ASSERT_TRUE(testenv::WaitFor([&] { return RunIsIn(paused) && paused->PlayingFlag; }, 30000))
      << "the screen did not start running";
  main->btnRunClick();
  ASSERT_EQ(paused->RunState(), ScreenRunState::Paused);
  ASSERT_EQ(paused->WellID, "W-001");

  PickWell("W-002");
  ASSERT_EQ(main->txtWellbore()->count(), 1);
  PickFirstWellbore();
  ASSERT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
      << "the mapping downloads did not end";
  ASSERT_EQ(WellInBox(), "W-002");

  // The user's own file dialog, driven as the user does.
  const QString path = ProgramFolder() + "/Screens/DepthScreen.xml";
  bool chosen = false;
  {
    platform::QtPrompter real;
    platform::ScopedPrompter usesReal(&real);
    OnNextModalOf<QFileDialog>([&](QFileDialog* d) {
      // Typed into the name box: selectFile leaves that box as it is once
      // it has the focus, and the dialog would stay up with nothing chosen.
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(name);
      name->setText(path);
      chosen = true;
      static_cast<QDialog*>(d)->accept();
    });
    main->btnOpenClick();
  }
  ASSERT_TRUE(chosen);
  TMDIForm* fresh = main->ActiveScreen();
  ASSERT_TRUE(fresh && fresh != paused);
  // What the window system delivers after the dialog went: the main window
  // active again, the keys back in its screens.
  ASSERT_TRUE(testenv::WaitFor(
      [&] { return main->isActiveWindow() && KeysInScreens() && !main->WindowWellPending(); }, 15000))
      << "the keys did not come back to the screens after the dialog; they are "
      << KeysAt().toStdString();
  EXPECT_EQ(WellInBox(), "W-002") << "the paused screen's well came back after Open";
  EXPECT_EQ(main->SelectedWellID(), "W-002");

  main->btnRunClick();
  // Run's download and its loading window come and go: the keys are back
  // in the screens once they went.
  ASSERT_TRUE(testenv::WaitFor(
      [&] { return main->isActiveWindow() && KeysInScreens() && !main->WindowWellPending(); }, 30000))
      << "the keys did not come back to the screens after Run; they are " << KeysAt().toStdString();
  TMDIForm* running = main->ActiveScreen();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->ScreenFilePath, path);
  EXPECT_EQ(running->WellID, "W-002");
  EXPECT_EQ(WellInBox(), "W-002") << "the paused screen's well came back after Run";
  EXPECT_EQ(paused->WellID, "W-001");
  EXPECT_EQ(paused->RunState(), ScreenRunState::Paused);
  EXPECT_TRUE(testenv::WaitFor([&] { return !running->StartPending(); }, 15000))
      << "the screen's start did not end";
  EXPECT_EQ(WellInBox(), "W-002");
}

// An activation whose wellbore list is still on its way when the user
// picks another well in the boxes (Open enables them): the list that comes
// later is kept, and does not put the activated window's well back over
// the user's pick, nor does Run then act on the old well.
TEST_F(SlowServerTest, AWellPickedWhileAnActivationsListIsOnItsWayStays) {
  MapWellInTables("W-001", "WB-001-1");
  MapWellInTables("W-002", "WB-002-1");
  main->txtWellDropDown();
  ASSERT_EQ(main->txtWell()->count(), 2);
  TMDIForm* a = Open("DrillingOverview.xml");
  TMDIForm* b = Open("DepthScreen.xml");
  ASSERT_TRUE(a && b);
  a->WellID = "W-001";
  a->WellboreID = "WB-001-1";
  b->WellID = "W-002";
  b->WellboreID = "WB-002-1";
  const auto asked = [&] {
    int n = 0;
    for (const witsml::Exchange& e : server->Exchanges())
      n += e.kind == RequestKind::Wellbores;
    return n;
  };
  // The late list comes after the user's wellbore pick, or between the
  // well pick and the wellbore pick (Run would then take the old well).
  for (const bool between : {false, true}) {
    SCOPED_TRACE(between ? "the list comes between the picks" : "the list comes after the picks");
    testenv::RowBound rowBound(
        between ? "the list comes between the picks" : "the list comes after the picks", kRowBoundMs);
    Activate(b);
    ASSERT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }, 7000))
        << "the window's well look-up did not end";
    // A fresh well list: no wellbore list is held. Only the activation's
    // wellbore list is slow.
    main->btnRefreshWellboreClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(main->ActiveScreen(), b);
    server->SetFault(RequestKind::Wellbores, {FaultMode::Delay, 2500, 1});
    const int before = asked();
    Activate(a);
    ASSERT_TRUE(main->WindowWellPending());
    const auto listCame = [&] {
      // Answered by the server and taken by the window, not only sent.
      return testenv::WaitFor([&] { return asked() >= before + 2 && server->Delaying() == 0; }, 7000) &&
             testenv::WaitFor([&] { return !main->WellListOnItsWay() && !main->WindowWellPending(); }, 7000);
    };

    // Open: the new window comes, the boxes are the user's again.
    TMDIForm* fresh = Open("DepthScreen.xml");
    ASSERT_TRUE(fresh && fresh != a);
    ASSERT_TRUE(main->txtWell()->isEnabled());
    PickWell("W-002");
    ASSERT_EQ(main->txtWellbore()->count(), 1);
    if (between) {
      EXPECT_TRUE(listCame());
      QCoreApplication::processEvents();
    }
    PickFirstWellbore();
    if (!between) {
      EXPECT_TRUE(listCame());
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(WellInBox(), "W-002") << "the activation's late list put the old well back";
    EXPECT_EQ(WellboreInBox(), (QStringList{"WB-002-1", "W-002"}));
    EXPECT_EQ(main->SelectedWellID(), "W-002");

    main->btnRunClick();
    TMDIForm* running = main->ActiveScreen();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->WellID, "W-002");
    EXPECT_EQ(WellInBox(), "W-002");
    // Paused once the Run is in, so that the boxes take the next activation.
    ASSERT_TRUE(testenv::WaitFor([&] { return RunIsIn(running); }, 30000))
        << "the screen did not start running";
    main->btnRunClick();
  }
}

// The boxes show the screen in front by its own well and wellbore, named,
// and the toolbar its run state: after a start-up whose lists came late,
// after a well picked without its wellbore, while a Run waits for its depth;
// and Ctrl+Tab reaches the screens after Run and after a dialog.
TEST_F(SlowServerTest, TheBoxesAndTheToolbarFollowTheScreenInFront) {
  MapWellInTables("W-001", "WB-001-1");
  MapWellInTables("W-001", "WB-001-2");
  MapWellInTables("W-002", "WB-002-1");
  const auto shows = [&](const char* well, const char* wellbore) {
    return main->txtWell()->currentText() == well && main->txtWellbore()->currentText() == wellbore;
  };
  const auto namesShown = [&](const char* well, const char* wellbore) {
    return testenv::WaitFor([&] { return shows(well, wellbore); }, 5000);
  };
  // The saved screens reopen with the lists' requests held as asked.
  const auto startUp = [&](std::initializer_list<RequestKind> held) {
    prompter.PushAnswer(platform::mbYes);
    main->close();
    main.reset();
    Start();
    for (RequestKind k : held)
      server->SetFault(k, {FaultMode::Delay, 120000, -1});
    main->LoadUserConfig1("driller");
    ASSERT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }, 7000))
        << "the window's well look-up did not end";
  };
  const auto openOn = [&](const char* file, const char* well, const char* wellbore) {
    TMDIForm* w = Open(file);
    w->WellID = well;
    w->WellboreID = wellbore;
    return w;
  };
  const auto answer = [&] {
    server->ClearFaults();
    server->ReleaseHeld();
  };
  // Ctrl+Tab as the window system gives it: to the widget with the focus.
  const auto ctrlTab = [] {
    QWidget* to = QApplication::focusWidget();
    if (!to)
      to = QApplication::activeWindow();
    if (!to)
      return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : to, &release);
    QCoreApplication::processEvents();
  };
  const auto pickAndRun = [&](TMDIForm* w, const char* well) {
    Activate(w);
    PickWell(well);
    PickFirstWellbore();
    main->btnRunClick();
    ASSERT_TRUE(testenv::WaitFor([&] { return w->PlayingFlag && RunIsIn(w); }, 30000))
        << "the screen did not start running";
  };
  // The running screen comes to the front by act: the boxes show its well,
  // the print job names it, and Pause pauses it.
  const auto wellPickedWithoutWellbore = [&](bool sameWell, const std::function<void(TMDIForm*)>& act) {
    main->txtWellDropDown();
    TMDIForm* running = Open("DrillingOverview.xml");
    pickAndRun(running, "W-001");
    TMDIForm* idle = sameWell ? openOn("DepthScreen.xml", "W-001", "WB-001-1") : Open("DepthScreen.xml");
    ASSERT_EQ(main->ActiveScreen(), idle);
    PickWell("W-002");
    ASSERT_TRUE(main->txtWellbore()->currentText().isEmpty());
    act(running);
    ASSERT_EQ(main->ActiveScreen(), running);
    EXPECT_TRUE(shows("Brenna A-1", "A-1 Main Bore"));
    EXPECT_EQ(main->btnRun()->property("runPicture").toString(), "Pause2.bmp");
    main->GraphListPopUpMenuPopup();
    ASSERT_FALSE(main->GraphListPopUpMenu()->actions().isEmpty());
    QFile::remove(HelperAppManager::PrintJobFilePath());
    main->GraphListPopUpMenu()->actions().front()->trigger();
    QFile job(HelperAppManager::PrintJobFilePath());
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray text = job.readAll();
    EXPECT_TRUE(text.contains("<well>Brenna A-1</well>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<wellbore>A-1 Main Bore</wellbore>")) << text.toStdString();
    main->btnRunClick();
    EXPECT_EQ(running->RunState(), ScreenRunState::Paused) << "Pause did not pause the screen in front";
    EXPECT_FALSE(main->Playing());
  };

  const struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"start-up with the server held, two screens on one well",
       [&] {
         openOn("DrillingOverview.xml", "W-001", "WB-001-1");
         openOn("DepthScreen.xml", "W-001", "WB-001-1");
         startUp({RequestKind::Wells, RequestKind::Wellbores});
         EXPECT_TRUE(shows("W-001", "WB-001-1")) << "the window's uids stand in";
         for (int i = 0; i < 3; ++i)
           main->MDIArea()->activateNextSubWindow();
         EXPECT_FALSE(main->WindowWellPending()) << "a list on its way was asked for again";
         answer();
         EXPECT_TRUE(namesShown("Brenna A-1", "A-1 Main Bore")) << "the stand-ins stayed";
         main->txtWellDropDown();
         EXPECT_EQ(main->txtWell()->count(), 2) << "the drop-down offers only the stand-in";
         EXPECT_TRUE(shows("Brenna A-1", "A-1 Main Bore"));
       }},
      {"start-up with the server held, two screens on two wells",
       [&] {
         openOn("DrillingOverview.xml", "W-002", "WB-002-1");
         openOn("DepthScreen.xml", "W-001", "WB-001-1");
         startUp({RequestKind::Wells, RequestKind::Wellbores});
         const auto frontOn = [&](const char* well) { return main->ActiveScreen()->WellID == well; };
         const bool firstOnW1 = frontOn("W-001");
         EXPECT_TRUE(firstOnW1 ? shows("W-001", "WB-001-1") : shows("W-002", "WB-002-1"));
         main->MDIArea()->activateNextSubWindow();
         EXPECT_TRUE(firstOnW1 ? shows("W-002", "WB-002-1") : shows("W-001", "WB-001-1"));
         answer();
         EXPECT_TRUE(firstOnW1 ? namesShown("Halden B-2", "B-2 Main Bore")
                               : namesShown("Brenna A-1", "A-1 Main Bore"))
             << "the stand-ins stayed";
         main->MDIArea()->activateNextSubWindow();
         EXPECT_TRUE(firstOnW1 ? namesShown("Brenna A-1", "A-1 Main Bore")
                               : namesShown("Halden B-2", "B-2 Main Bore"));
       }},
      {"start-up, the well's wellbore list lacks the window's sidetrack",
       [&] {
         openOn("DrillingOverview.xml", "W-001", "WB-001-2");
         openOn("DepthScreen.xml", "W-001", "WB-001-2");
         server->SetWellboreListed("WB-001-2", false);
         startUp({});
         EXPECT_TRUE(shows("Brenna A-1", "WB-001-2"));
         // The sidetrack is listed from now on.
         server->SetWellboreListed("WB-001-2", true);
         main->MDIArea()->activateNextSubWindow();
         EXPECT_TRUE(namesShown("Brenna A-1", "A-1 Sidetrack 1")) << "the list held was not asked again";
       }},
      {"a well picked without a wellbore, Ctrl+Tab to the running screen",
       [&] { wellPickedWithoutWellbore(false, [&](TMDIForm*) { main->MDIArea()->activateNextSubWindow(); }); }},
      {"a well picked without a wellbore beside a screen on the same well, its tile",
       [&] { wellPickedWithoutWellbore(true, [&](TMDIForm* w) { main->SwitchTileClick(w->ScreenId); }); }},
      {"Full Screen while Run waits for the depth",
       [&] {
         main->txtWellDropDown();
         PickWell("W-001");
         PickFirstWellbore();
         Open("DrillingOverview.xml");
         TMDIForm* w = Open("DepthScreen.xml");
         server->SetFault(RequestKind::RealtimeValues, {FaultMode::Delay, 120000, 1});
         main->btnRunClick();
         ASSERT_TRUE(w->StartPending());
         main->btnFullScreenClick();
         ASSERT_EQ(main->ActiveScreen(), w);
         EXPECT_EQ(main->btnRun()->property("runPicture").toString(), "Pause2.bmp");
         EXPECT_FALSE(main->txtWell()->isEnabled());
         answer();
         ASSERT_TRUE(testenv::WaitFor([&] { return w->PlayingFlag && RunIsIn(w); }, 30000))
             << "the screen did not start running";
         EXPECT_TRUE(w->HasTracks);
         EXPECT_TRUE(main->btnPrint()->isEnabled()) << "Print greyed on a screen that runs";
         EXPECT_EQ(main->btnRun()->property("runPicture").toString(), "Pause2.bmp");
         main->btnFullScreenClick();
       }},
      {"Ctrl+Tab right after Run pressed on the toolbar",
       [&] {
         main->txtWellDropDown();
         TMDIForm* a = Open("DepthScreen.xml");
         TMDIForm* b = Open("DrillingOverview.xml");
         QApplication::setActiveWindow(main.get());
         Activate(b);
         PickWell("W-001");
         PickFirstWellbore();
         testenv::PostClick(main->btnRun());
         ASSERT_TRUE(testenv::WaitFor([&] { return b->PlayingFlag && RunIsIn(b); }, 30000))
             << "the screen did not start running";
         QCoreApplication::processEvents();
         ctrlTab();
         EXPECT_EQ(main->ActiveScreen(), a) << "Ctrl+Tab after Run did nothing";
       }},
      {"Ctrl+Tab right after the About box closed",
       [&] {
         TMDIForm* a = Open("DepthScreen.xml");
         TMDIForm* b = Open("DrillingOverview.xml");
         ASSERT_TRUE(a && b);
         QApplication::setActiveWindow(main.get());
         bool shown = false;
         OnNextModal([&](QWidget* m) {
           shown = true;
           static_cast<QDialog*>(m)->accept();
         });
         testenv::PostClick(main->btnAbout());
         ASSERT_TRUE(testenv::WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 5000))
             << "the box did not come and go";
         QCoreApplication::processEvents();
         ctrlTab();
         EXPECT_EQ(main->ActiveScreen(), a) << "Ctrl+Tab after About did nothing";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::RowBound rowBound(c.name, kRowBoundMs);
    c.run();
    answer();
    // The next case starts with no screen.
    main->CloseAllScreens();
    startUp({});
  }
}

// The login and the settings dialog's connection check post on a worker:
// the dialog waits with the loading window, Cancel gives the attempt up
// and the dialog stays; past the bound the failure is told.
TEST_F(SlowServerTest, LoginAndConnectionCheckStayLiveAndEndOnCancelOrTheirBound) {
  Stall({RequestKind::Login});
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "login, Cancel" : "login, time-out");
    testenv::RowBound rowBound(cancel ? "login, Cancel" : "login, time-out", kRowBoundMs);
    prompter.Clear();
    TLogin::LoginWaitBoundMs = cancel ? 60000 : 1500;
    TLogin login(main.get(), main->session());
    login.txtUserName->setText("driller");
    login.txtPassword->setText("s3cret");
    // Shown as the start-up shows it, in the middle of the screen.
    login.show();
    login.move(login.screen()->availableGeometry().center() - login.rect().center());
    QCoreApplication::processEvents();
    std::shared_ptr<bool> clicked = cancel ? CancelLoadingAfter(300) : nullptr;
    // The loading window of the attempt stays off the dialog and its buttons.
    bool loadingSeen = false, covers = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (TFrmLoading* f = ShownLoadingWindow()) {
        loadingSeen = true;
        covers = covers || f->frameGeometry().intersects(login.frameGeometry());
      }
    });
    look.start(10);
    testenv::MainThreadProbe probe;
    QElapsedTimer took;
    took.start();
    login.btnOkClick();
    const qint64 ms = took.elapsed();
    probe.Stop();
    look.stop();
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(covers) << "the loading window is over the login dialog";
    EXPECT_FALSE(ShownLoadingWindow()) << "the loading window stayed after the attempt";
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
    EXPECT_FALSE(login.LoginDone);
    EXPECT_FALSE(apptermination::Requested());
    if (cancel) {
      EXPECT_TRUE(*clicked);
      EXPECT_LT(ms, 2500);
      EXPECT_TRUE(prompter.MessageTexts().isEmpty());
    } else {
      // Within its bound and a small margin: a wait half again too long fails.
      EXPECT_GE(ms, 1500);
      EXPECT_LT(ms, testenv::WithinBound(1500));
      EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."});
    }
  }

  // The check's loading window stands beside the settings dialog, as the
  // login's does, so that its OK stays in sight; a check that did not
  // succeed, given up or past its bound, says so.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "connection check, Cancel" : "connection check, time-out");
    testenv::RowBound rowBound(cancel ? "connection check, Cancel" : "connection check, time-out",
                               kRowBoundMs);
    prompter.Clear();
    main->Seams().UserWaitBoundMs = cancel ? 60000 : 1500;
    std::shared_ptr<bool> clicked;
    qint64 ms = -1;
    int worst = -1;
    bool loadingSeen = false, coversOk = false, covers = false, okAfter = false;
    OnNextModal([&](QWidget* m) {
      auto* d = qobject_cast<TFrmSetting*>(m);
      ASSERT_TRUE(d);
      d->txtServer->setText(QString::fromStdString(server->Url()));
      clicked = cancel ? CancelLoadingAfter(300) : nullptr;
      const QRect ok(d->btnOk->mapToGlobal(QPoint(0, 0)), d->btnOk->size());
      QTimer look;
      QObject::connect(&look, &QTimer::timeout, [&] {
        if (TFrmLoading* f = ShownLoadingWindow()) {
          loadingSeen = true;
          coversOk = coversOk || f->frameGeometry().intersects(ok);
          covers = covers || f->frameGeometry().intersects(d->frameGeometry());
        }
      });
      look.start(10);
      testenv::MainThreadProbe probe;
      QElapsedTimer took;
      took.start();
      d->btnCheckConnectionClick();
      ms = took.elapsed();
      probe.Stop();
      look.stop();
      worst = probe.WorstMs();
      // Once the check ended, OK is the dialog's again.
      okAfter = d->btnOk->isVisible() && d->btnOk->isEnabled() && !ShownLoadingWindow();
      d->btnCancel->click();
    });
    main->btnSettingClick();
    EXPECT_GE(worst, 0) << "the settings dialog did not come up";
    EXPECT_LT(worst, testenv::kAnsweredMs);
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(coversOk) << "the loading window is over the dialog's OK";
    EXPECT_FALSE(covers) << "the loading window is over the settings dialog";
    EXPECT_TRUE(okAfter);
    if (cancel) {
      EXPECT_TRUE(clicked && *clicked);
      EXPECT_LT(ms, 2500);
      EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."})
          << "a check given up did not succeed, and says so";
    } else {
      EXPECT_GE(ms, 1500);
      EXPECT_LT(ms, testenv::WithinBound(1500));
      EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."});
    }
  }

  // The server answers again: the login goes through.
  server->ClearFaults();
  TLogin login(main.get(), main->session());
  login.txtUserName->setText("driller");
  login.txtPassword->setText("s3cret");
  login.btnOkClick();
  EXPECT_TRUE(login.LoginDone);
  EXPECT_FALSE(login.Token.isEmpty());
}

// Stand-ins in the boxes ask for the well list on a worker; a drop-down, a
// Refresh Wells or the settings asks for one of its own meanwhile. When
// both answer while the step waits, the list holds each well once, and so
// does the box.
TEST_F(SlowServerTest, AStandInsListAndTheStepsOwnListComingInOneWaitListEachWellOnce) {
  TMDIForm* w = Open("DrillingOverview.xml");
  ASSERT_TRUE(w);
  w->WellID = "W-001";
  w->WellboreID = "WB-001-1";
  const struct {
    const char* name;
    std::function<void()> step;
  } steps[] = {
      {"the drop-down", [&] { main->txtWellDropDown(); }},
      {"Refresh Wells", [&] { main->btnRefreshWellboreClick(); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    testenv::RowBound rowBound(step.name, kRowBoundMs);
    // The saved screen reopens with the well list slow: past the
    // activation's look-up, its uid stands in for the name, and the list
    // asked for the stand-in is on its way.
    prompter.PushAnswer(platform::mbYes);
    main->close();
    main.reset();
    Start();
    main->Seams().StepWaitBoundMs = 300;
    server->SetFault(RequestKind::Wells, {FaultMode::Delay, 2000, -1});
    main->LoadUserConfig1("driller");
    ASSERT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }, 3000))
        << "the window's well look-up did not end";
    ASSERT_EQ(main->txtWell()->currentText(), "W-001") << "no stand-in";
    ASSERT_TRUE(main->WellListOnItsWay());
    step.step();
    EXPECT_TRUE(testenv::WaitFor([&] { return !main->WellListOnItsWay(); }, 5000))
        << "the well list did not come";
    QCoreApplication::processEvents();
    EXPECT_EQ(main->WellList().size(), 2u) << "a well listed twice";
    EXPECT_EQ(main->WellLastIndex(), 1);
    main->txtWellDropDown();
    EXPECT_EQ(main->txtWell()->count(), 2) << "a well shown twice in the box";
    server->ClearFaults();
    server->ReleaseHeld();
  }
}

// The program is told to end (SIGTERM, or Exit as the close box gives it)
// while a well list or a wellbore list stalls, and its main window goes
// with the wait still up. The request given up still has the session it
// reads: the server's late answer refusing the token is marked in it, not
// in freed memory, and every worker given up ends within a second.
TEST_F(SlowServerTest, QuittingWhileAListStallsLeavesTheRequestItsSession) {
  apptermination::Install();
  const struct Step {
    const char* name;
    RequestKind kind;
    std::function<void(TMainForm&)> run;
  } steps[] = {
      {"well list", RequestKind::Wells,
       [](TMainForm& m) {
         m.txtWell()->clear();
         m.ClearWells();
         m.txtWellDropDown();
       }},
      {"wellbore list", RequestKind::Wellbores,
       [](TMainForm& m) {
         m.txtWell()->clear();
         m.txtWell()->addItem("Brenna A-1", "W-001");
         m.txtWell()->setCurrentIndex(0);
         m.txtWellChange();
       }},
  };
  for (const Step& step : steps) {
    for (const bool sigterm : {true, false}) {
      SCOPED_TRACE(std::string(step.name) + (sigterm ? ", SIGTERM" : ", Exit"));
      apptermination::ResetForTests();
      if (!main)
        Start();
      server->ClearFaults();
      server->SetFault(step.kind, {FaultMode::Delay, 60000, -1});
      main->Seams().UserWaitBoundMs = 60000;
      const std::weak_ptr<Session> session = main->session().weak_from_this();
      ASSERT_FALSE(session.expired()) << "the main window's session is not shared";
      bool quit = false, marked = false;
      QTimer end;
      QObject::connect(&end, &QTimer::timeout, [&] {
        if (quit || server->Delaying() == 0)
          return;
        quit = true;
        end.stop();
        if (sigterm) {
          ::kill(::getpid(), SIGTERM);
          testenv::WaitFor([] { return apptermination::Requested(); }, 5000);
        } else {
          prompter.PushAnswer(platform::mbYes);
          main->btnExitClick();
        }
        // The window goes as the program's end frees it, its wait still up.
        main.reset();
        // The late answer refuses the token: the request marks it.
        server->ExpireTokens();
        server->ReleaseHeld();
        marked = testenv::WaitFor(
            [&] {
              const std::shared_ptr<Session> s = session.lock();
              return s && s->TokenExpired();
            },
            5000);
      });
      end.start(10);
      TMainForm* m = main.get();
      step.run(*m);
      end.stop();
      ASSERT_TRUE(quit) << "the request was not held";
      EXPECT_FALSE(main);
      EXPECT_TRUE(marked) << "the given-up request had no session to mark";
      EXPECT_TRUE(testenv::WaitFor([] { return AbandonedThreads() == 0; }, 1000))
          << "a worker given up was still running a second after the end";
      EXPECT_TRUE(session.expired()) << "the session outlived its last worker";
      if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    }
  }
  server->ClearFaults();
  apptermination::ResetForTests();
}
