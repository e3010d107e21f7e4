// What the toolbar offers for the screen in front once it runs again, and
// where the keys go after Open and Run.
#include "SessionRig.h"

#include "viewer/dialogs/FrmSearch.h"
#include "viewer/screen/ScreenHost.h"

#include <QElapsedTimer>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolBar>
#include <QThread>
#include <QToolButton>

#include <map>

namespace {

class ToolbarTest : public SessionTest {
protected:
  // The history or live window's first download is in and the main window
  // is back.
  void Settle() {
    EXPECT_TRUE(testenv::WaitFor([&] {
      TMDIForm* w = main->ActiveScreen();
      return main->isEnabled() && w && !w->StartPending() && !w->HistoryDownloadRunning();
    }, 30000));
  }
  TMDIForm* OpenOn(const QString& screen, const QString& well, const QString& wellbore) {
    TMDIForm* w = Open(screen);
    if (w) {
      w->WellID = well;
      w->WellboreID = wellbore;
    }
    return w;
  }
  // The server answers what it holds back and holds nothing more; then the
  // case waits until done.
  bool AnswerHeldUntil(const std::function<bool()>& done) {
    server->ClearFaults();
    server->ReleaseHeld();
    return testenv::WaitFor(done, 30000);
  }
  // Where every button of the toolbar is, by name, as the toolbar laid
  // them out.
  std::map<std::string, QRect> ButtonPlaces() const {
    QCoreApplication::processEvents();
    std::map<std::string, QRect> out;
    for (QAction* a : main->ToolBar()->actions())
      if (QWidget* b = main->ToolBar()->widgetForAction(a); b && b->isVisible())
        out[b->objectName().toStdString()] = b->geometry();
    return out;
  }
};

} // namespace

// A button whose text changes (Run and Pause, Mute and Unmute) keeps its
// place and size, and so does every button right of it: a click aimed at
// Print must not land on Export after a Pause.
TEST_F(ToolbarTest, EveryToolbarButtonStaysWhereItIsWhateverRunAndMuteShow) {
  TMDIForm* w = OpenOn("DrillingOverview.xml", "W-001", "WB-001-1");
  ASSERT_TRUE(w);
  ChooseMappedWell(*main, "W-001", "WB-001-1");
  const auto run = ButtonPlaces();
  ASSERT_GE(run.size(), 14u);
  ASSERT_EQ(main->btnRun()->text(), "Run");
  const struct {
    const char* name;
    std::function<void()> act;
    const char* shown;  // what the button changed to
    QToolButton* button;
  } steps[] = {
      {"Run", [&] { main->btnRunClick(); }, "Pause", main->btnRun()},
      {"Pause", [&] {
         ASSERT_TRUE(testenv::WaitFor([&] { return RunIsIn(w); }, 30000));
         main->btnRunClick();
       }, "Run", main->btnRun()},
      {"Mute", [&] { main->btnMuteAlarmClick(); }, "Unmute", main->btnMuteAlarm()},
      {"Unmute", [&] { main->btnMuteAlarmClick(); }, "Mute", main->btnMuteAlarm()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    ASSERT_EQ(step.button->text(), step.shown);
    const auto now = ButtonPlaces();
    for (const auto& [name, place] : run) {
      ASSERT_TRUE(now.count(name)) << name;
      const QRect at = now.at(name);
      EXPECT_EQ(at, place) << name << " moved: x " << place.x() << " -> " << at.x() << ", width "
                           << place.width() << " -> " << at.width();
    }
  }
}

// Print is there for a screen with tracks that runs: also one that runs
// again after a search or Back Online. A paused screen keeps Print until it
// is brought to the front again (then it is greyed, as for any paused one).
TEST_F(ToolbarTest, PrintIsEnabledForAScreenWithTracksRunningAfterSearchOrBackOnline) {
  TMDIForm* time = OpenOn("DrillingOverview.xml", "W-001", "WB-001-1");
  ASSERT_TRUE(time && time->HasTracks);

  // Search by date: a history window that runs its download.
  OnNextModal([](QWidget* m) {
    auto* d = qobject_cast<TfrmSearchData*>(m);
    ASSERT_TRUE(d);
    d->txtStartDate->setText("14/12/2025");
    d->txtStartTime->setTime(QTime(10, 0));
    d->btnOkClick();
  });
  main->btnSearchClick();
  Settle();
  ASSERT_TRUE(main->ActiveScreen()->HistoryMode);
  EXPECT_TRUE(main->btnPrint()->isEnabled()) << "after Search by date";

  // Back Online: live again.
  main->btnBackOnlineClick();
  Settle();
  ASSERT_FALSE(main->ActiveScreen()->HistoryMode);
  ASSERT_TRUE(main->ActiveScreen()->PlayingFlag);
  EXPECT_TRUE(main->btnPrint()->isEnabled()) << "after Back Online";

  // Search by depth on a depth screen.
  TMDIForm* depth = OpenOn("DepthScreen.xml", "W-002", "WB-002-1");
  ASSERT_TRUE(depth);
  depth->Seams().LastDepthLookup = [](TMDIForm*, viewer::ScreenObject*) { return 1500.0f; };
  OnNextModal([](QWidget* m) {
    auto* d = qobject_cast<TfrmSearchDepth*>(m);
    ASSERT_TRUE(d);
    d->txtStartDepth->setValue(1200);
    d->btnOkClick();
  });
  main->btnSearchClick();
  Settle();
  ASSERT_TRUE(main->ActiveScreen()->HistoryMode);
  EXPECT_TRUE(main->btnPrint()->isEnabled()) << "after Search by depth";

  // Back Online from the depth search, then Pause: Print stays; the
  // paused screen brought to the front again has it greyed.
  main->btnBackOnlineClick();
  Settle();
  TMDIForm* live = main->ActiveScreen();
  EXPECT_TRUE(main->btnPrint()->isEnabled());
  ChooseMappedWell(*main, "W-002", "WB-002-1");  // the boxes hold the window's well
  main->btnPrint()->setEnabled(true);
  main->btnRunClick();
  ASSERT_FALSE(main->Playing());
  EXPECT_TRUE(main->btnPrint()->isEnabled()) << "after Pause";
  TMDIForm* first = nullptr;
  for (TMDIForm* w : main->ScreenWindows())
    if (w != live)
      first = w;
  ASSERT_TRUE(first);
  main->SwitchTileClick(first->ScreenId);
  main->SwitchTileClick(live->ScreenId);
  EXPECT_FALSE(main->btnPrint()->isEnabled()) << "a paused screen brought to the front";
}

// Ctrl+Tab goes to the next screen straight after Open and after Run from
// the toolbar, without a click into a screen first. Run either leaves the
// screen waiting for the well's depth, the main window taking keys, or, the
// depth at hand, starts the download at once: its loading window then holds
// the keys, as every wait the user sits through does, and the screen has
// them back once it went.
TEST_F(ToolbarTest, CtrlTabWorksRightAfterOpenAndRun) {
  QApplication::setActiveWindow(main.get());
  const auto ctrlTab = [&] {
    // The keys go where the window system gives them: they count only once
    // the main window takes them again, and that must be in the screens.
    ASSERT_TRUE(testenv::WaitFor([&] { return KeysInScreens(); }, 30000))
        << "the keys are " << KeysAt().toStdString();
    QWidget* to = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : to,
                                &release);
    QCoreApplication::processEvents();
  };
  TMDIForm* a = OpenOn("DrillingOverview.xml", "W-001", "WB-001-1");
  // The user was in the well box before the second Open.
  main->txtWell()->setFocus();
  TMDIForm* b = OpenOn("DepthScreen.xml", "W-001", "WB-001-1");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(main->ActiveScreen(), b);
  ctrlTab();
  EXPECT_EQ(main->ActiveScreen(), a) << "Ctrl+Tab after Open";

  const struct {
    const char* name;
    TMDIForm* front;
    witsml::RequestKind held;  // the server holds these answers back
    bool depthAtHand;
  } runs[] = {
      {"Run while the depth is awaited", a, witsml::RequestKind::RealtimeValues, false},
      {"Run whose download starts at once", b, witsml::RequestKind::LogData, true},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    ASSERT_EQ(main->ActiveScreen(), run.front);
    // The boxes follow the screen in front (a list on its way keeps them
    // disabled); then the user picks the well.
    ASSERT_TRUE(testenv::WaitFor(
        [&] { return !main->WindowWellPending() && !main->WellListOnItsWay(); }, 30000));
    ChooseMappedWell(*main, "W-001", "WB-001-1");
    server->SetFault(run.held, {witsml::FaultMode::Delay, 60000, -1});
    if (run.depthAtHand)
      run.front->Seams().LastDepthLookup = [](TMDIForm*, viewer::ScreenObject*) { return 1500.0f; };
    main->txtWell()->setFocus();
    main->btnRunClick();
    ASSERT_EQ(main->ActiveScreen(), run.front);
    ASSERT_TRUE(main->Playing()) << "Run did not start the screen";
    EXPECT_EQ(run.front->StartPending(), !run.depthAtHand);
    EXPECT_EQ(main->isEnabled(), !run.depthAtHand) << "the download's loading window";
    if (run.depthAtHand) {
      ASSERT_TRUE(AnswerHeldUntil([&] { return main->isEnabled(); }));
    }
    ctrlTab();
    EXPECT_NE(main->ActiveScreen(), run.front) << "Ctrl+Tab after Run";
    ASSERT_TRUE(AnswerHeldUntil([&] { return RunIsIn(run.front) && run.front->PlayingFlag; }));
  }
}

// A pick in the well or wellbore box leaves the keys in that box: Ctrl+Tab
// from there still goes to the next screen, with no click into a screen
// first; and the box keeps its own keys (Down picks the next well).
TEST_F(ToolbarTest, CtrlTabReachesTheScreensAfterAPickInTheWellBoxes) {
  MapWellInTables("W-001", "WB-001-1");
  MapWellInTables("W-002", "WB-002-1");
  TMDIForm* a = OpenOn("DrillingOverview.xml", "W-001", "WB-001-1");
  TMDIForm* b = OpenOn("DepthScreen.xml", "W-001", "WB-001-1");
  ASSERT_TRUE(a && b);
  main->txtWellDropDown();
  ASSERT_EQ(main->txtWell()->count(), 2);
  // A window system without a window manager leaves the main window active
  // and the keys in the box through the loading window of a list; the
  // offscreen one hands the activation to the loading window and nowhere
  // after it: it is given back here, the keys to the box.
  const auto keysIn = [&](QComboBox* box) {
    if (!main->isActiveWindow()) {
      QApplication::setActiveWindow(main.get());
      QCoreApplication::processEvents();
    }
    box->setFocus(Qt::MouseFocusReason);
  };
  // Keys as the window system gives them: to the widget with the focus.
  const auto key = [](int k, Qt::KeyboardModifiers mods) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_TRUE(to);
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods);
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : to, &release);
    QCoreApplication::processEvents();
  };
  const auto ctrlTab = [&] {
    key(Qt::Key_Tab, Qt::ControlModifier);
    key(Qt::Key_Control, Qt::NoModifier);
  };
  const struct {
    const char* name;
    QComboBox* box;
    int key;  // how the user picks: the next item
  } picks[] = {
      {"a pick in the well box", main->txtWell(), Qt::Key_Down},
      {"a pick in the wellbore box", main->txtWellbore(), Qt::Key_Down},
      {"another pick in the well box", main->txtWell(), Qt::Key_Down},
  };
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.name);
    // The user clicks the box and picks with the keys: the box has them.
    keysIn(pick.box);
    const int before = pick.box->currentIndex();
    key(pick.key, Qt::NoModifier);
    ASSERT_EQ(pick.box->currentIndex(), before + 1) << "the box lost its own keys";
    keysIn(pick.box);
    ASSERT_EQ(QApplication::focusWidget(), pick.box);
    TMDIForm* front = main->ActiveScreen();
    ctrlTab();
    EXPECT_NE(main->ActiveScreen(), front) << "Ctrl+Tab after the pick did nothing";
    ctrlTab();
    EXPECT_EQ(main->ActiveScreen(), front) << "a second Ctrl+Tab did not come back";
  }
}

// A screen's loading window comes and goes while the window system hands
// the activation about in its own time: to the loading window once shown,
// to nobody once it went, or back to the main window while it is up. Each
// order leaves the main window active and the keys in the screen that was
// in front when the loading window came, not in another screen or nowhere.
TEST_F(ToolbarTest, TheKeysComeBackToTheScreenInFrontAfterItsLoadingWindowInAnyOrder) {
  TMDIForm* a = OpenOn("DrillingOverview.xml", "W-001", "WB-001-1");
  TMDIForm* b = OpenOn("DepthScreen.xml", "W-001", "WB-001-1");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(main->ActiveScreen(), b);
  const auto keysInFront = [&] {
    QWidget* f = QApplication::focusWidget();
    return main->isActiveWindow() && KeysInScreens() && f && b->SubWindow()->isAncestorOf(f);
  };
  const auto loadingWindow = [&]() -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("FrmLoading") && w->isVisible())
        return w;
    return nullptr;
  };
  enum class Order { GoneBeforeItsActivation, GoneAfterItsActivation, MainActivatedWhileUp };
  const struct {
    const char* name;
    Order order;
  } orders[] = {
      {"the loading window goes before its activation is delivered", Order::GoneBeforeItsActivation},
      {"the loading window goes after it was activated", Order::GoneAfterItsActivation},
      {"the main window is activated again while the loading window is up",
       Order::MainActivatedWhileUp},
  };
  for (const auto& o : orders) {
    SCOPED_TRACE(o.name);
    QApplication::setActiveWindow(main.get());
    QCoreApplication::processEvents();
    ASSERT_TRUE(testenv::WaitFor(keysInFront, 10000)) << "before: the keys are " << KeysAt().toStdString();
    screen::Host().ShowLoading(b);
    ASSERT_FALSE(main->isEnabled());
    QWidget* loading = loadingWindow();
    ASSERT_TRUE(loading);
    if (o.order != Order::GoneBeforeItsActivation) {
      ASSERT_TRUE(testenv::WaitFor([&] { return QApplication::activeWindow() == loading; }, 10000))
          << "the loading window was never activated";
    }
    if (o.order == Order::MainActivatedWhileUp) {
      QApplication::setActiveWindow(main.get());
      QCoreApplication::processEvents();
    }
    screen::Host().CloseLoading(b);
    ASSERT_TRUE(main->isEnabled());
    EXPECT_TRUE(testenv::WaitFor(keysInFront, 10000)) << "the keys are " << KeysAt().toStdString();
    // And they stay: no activation still on its way takes them later.
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
    EXPECT_TRUE(keysInFront()) << "later the keys are " << KeysAt().toStdString();
  }
}
