// A screen window's life as the main window drives it: the toolbar follows
// the window in front however it got there, every close goes one way, a
// rebuild during a download frees nothing the download still uses, and no
// thread of a closed or rebuilt window runs on.
#include "SessionRig.h"

#include "controls/TimeTrack.h"
#include "viewer/mainwindow/SessionState.h"
#include "viewer/mainwindow/SwitchPanel.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  return testenv::WaitFor(done, ms);
}

// Names of the process's threads, less the in-process server's workers
// (their pool grows with the connections it has served).
QStringList ViewerThreads() {
  QStringList names;
  for (const QString& t : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString name = testenv::ReadTextFile("/proc/self/task/" + t + "/comm").trimmed();
    if (name != "witsml-sim")
      names << name;
  }
  names.sort();
  return names;
}

class ScreenLifeTest : public SessionTest {
protected:
  // The well and wellbore chosen in the boxes, as a user picks them; their
  // mappings come from the server.
  void Choose(const QString& well) {
    main->txtWellDropDown();
    const int i = main->txtWell()->findData(well);
    ASSERT_GE(i, 0) << well.toStdString();
    main->txtWell()->setCurrentIndex(i);
    main->txtWellChange();
    ASSERT_GT(main->txtWellbore()->count(), 0);
    main->txtWellbore()->setCurrentIndex(0);
    main->txtWellboreChange();
    ASSERT_TRUE(WaitFor([&] { return main->MappingThreadsRunning() == 0; }));
    ASSERT_EQ(main->SelectedWellID(), well);
  }
  // Run pressed on the window in front; back when its first download is in.
  void PressRunAndSettle() {
    main->btnRunClick();
    TMDIForm* w = main->ActiveScreen();
    // Run first asks the well's depth, then downloads the screen's history.
    ASSERT_TRUE(WaitFor([&] {
      return main->isEnabled() && !w->StartPending() && !w->HistoryDownloadRunning();
    }));
  }
  TMDIForm* OpenAndRun(const QString& screen, const QString& well) {
    TMDIForm* w = Open(screen);
    EXPECT_TRUE(w);
    if (!w)
      return nullptr;
    Choose(well);
    PressRunAndSettle();
    EXPECT_TRUE(w->PlayingFlag);
    return w;
  }
  QString RunPicture() const { return main->btnRun()->property("runPicture").toString(); }
  QString WellInBox() const { return main->txtWell()->currentData().toString(); }
};

} // namespace

TEST_F(ScreenLifeTest, TheToolbarShowsTheWindowInFrontHoweverItCameThere) {
  TMDIForm* running = OpenAndRun("DrillingOverview.xml", "W-001");
  TMDIForm* paused = OpenAndRun("DepthScreen.xml", "W-002");
  ASSERT_TRUE(running && paused);
  main->btnRunClick();  // Pause
  ASSERT_EQ(paused->RunState(), ScreenRunState::Paused);
  // A searched window: it shows history and plays.
  ScreenConfig_struct r = sessionstate::RecordOf(*running);
  // Before the well began: the window downloads nothing and is quick.
  r.StartTime = kNow - 30 * 86400;
  r.Playing = 1;
  main->OpenSearchScreen(r, {});
  TMDIForm* history = main->ActiveScreen();
  ASSERT_TRUE(WaitFor([&] { return main->isEnabled() && !history->HistoryDownloadRunning(); }));
  ASSERT_EQ(history->RunState(), ScreenRunState::History);

  struct Expect {
    TMDIForm* w;
    const char* picture;
    bool boxes, print, backOnline;
    const char* well;
  };
  const Expect shows[] = {
      {running, "Pause2.bmp", false, true, false, "W-001"},
      {paused, "play2.bmp", true, false, false, "W-002"},
      {history, "Pause2.bmp", false, true, true, "W-001"},
  };
  auto check = [&](const Expect& e, const char* how) {
    SCOPED_TRACE(std::string(how) + " " + e.w->windowTitle().toStdString());
    ASSERT_EQ(main->ActiveScreen(), e.w);
    EXPECT_EQ(RunPicture(), e.picture);
    EXPECT_EQ(main->Playing(), std::string(e.picture) == "Pause2.bmp");
    EXPECT_EQ(main->txtWell()->isEnabled(), e.boxes);
    EXPECT_EQ(main->txtWellbore()->isEnabled(), e.boxes);
    EXPECT_EQ(main->btnPrint()->isEnabled(), e.print);
    EXPECT_EQ(main->btnBackOnline()->isEnabled(), e.backOnline);
    EXPECT_EQ(WellInBox(), e.well);
  };
  // A click on the window.
  for (const Expect& e : shows) {
    Activate(e.w);
    check(e, "click");
  }
  // The tile of the strip.
  for (const Expect& e : shows) {
    main->BtnSwitchMouseDown();
    main->SwitchTileClick(e.w->ScreenId);
    check(e, "tile");
  }
  // Ctrl+Tab goes round the windows in the order they were activated.
  Activate(running);
  for (int i = 0; i < 3; ++i) {
    main->MDIArea()->activateNextSubWindow();
    TMDIForm* now = main->ActiveScreen();
    for (const Expect& e : shows)
      if (e.w == now)
        check(e, "ctrl+tab");
  }
  // Run on each acts on that window's own state: a running one pauses, a
  // paused one resumes without being built again.
  Activate(paused);
  QPointer<QWidget> control = paused->findChild<QWidget*>();
  main->btnRunClick();
  EXPECT_EQ(paused->RunState(), ScreenRunState::Running);
  EXPECT_FALSE(control.isNull());
  EXPECT_EQ(RunPicture(), "Pause2.bmp");
  Activate(running);
  main->btnRunClick();
  EXPECT_EQ(running->RunState(), ScreenRunState::Paused);
  EXPECT_EQ(RunPicture(), "play2.bmp");

  // The close box of the window in front: the next one takes the toolbar.
  Activate(history);
  const int historyId = history->ScreenId;
  history->SubWindow()->close();
  ASSERT_TRUE(WaitFor([&] { return main->ScreenWindowByTag(historyId) == nullptr; }));
  TMDIForm* front = main->ActiveScreen();
  ASSERT_TRUE(front == running || front == paused);
  EXPECT_EQ(RunPicture(), front->PlayingFlag ? "Pause2.bmp" : "play2.bmp");
  EXPECT_EQ(WellInBox(), front->WellID);
  EXPECT_FALSE(main->btnBackOnline()->isEnabled());
}

TEST_F(ScreenLifeTest, EveryCloseLeavesTheMainWindowForWhatIsLeft) {
  TMDIForm* a = OpenAndRun("DrillingOverview.xml", "W-001");
  TMDIForm* b = OpenAndRun("DepthScreen.xml", "W-002");
  ASSERT_TRUE(a && b);
  Activate(a);
  ASSERT_EQ(WellInBox(), "W-001");

  // A running screen closed with its close box.
  const int aId = a->ScreenId;
  a->SubWindow()->close();
  ASSERT_TRUE(WaitFor([&] { return main->ScreenWindowByTag(aId) == nullptr; }));
  ASSERT_EQ(main->ActiveScreen(), b);
  EXPECT_EQ(WellInBox(), "W-002");
  EXPECT_EQ(main->SelectedWellID(), "W-002");
  EXPECT_EQ(RunPicture(), "Pause2.bmp");
  // Pause and Run go on with the screen's own well.
  main->btnRunClick();
  main->btnRunClick();
  EXPECT_EQ(b->WellID, "W-002");
  EXPECT_TRUE(b->PlayingFlag);

  // Exit saves the screen with its own well.
  Restart();
  ASSERT_EQ(Windows(), 1);
  TMDIForm* again = main->ActiveScreen();
  EXPECT_EQ(again->WellID, "W-002");
  EXPECT_EQ(again->ScreenFilePath, ProgramFolder() + "/Screens/DepthScreen.xml");

  // The last screen closed with its close box resets the main window.
  again->SubWindow()->close();
  ASSERT_TRUE(WaitFor([&] { return Windows() == 0; }));
  for (QToolButton* button : {main->btnRun(), main->btnSearch(), main->btnPrint(),
                              main->btnEditCurrentScreen(), main->btnRefreshCurrentScreen(),
                              main->btnSend_Msg(), main->btnExportTo()})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_TRUE(main->txtWell()->isEnabled());
  EXPECT_EQ(main->txtWell()->currentIndex(), -1);
  EXPECT_EQ(main->txtDepth()->text(), "0.0 ft");
  EXPECT_EQ(main->txtOperation()->text(), "-");
  EXPECT_EQ(RunPicture(), "play2.bmp");
}

TEST_F(ScreenLifeTest, NoThreadOfAClosedOrRebuiltWindowRunsOn) {
  // Threads the libraries start once (their pools) are there before the
  // count is taken.
  TMDIForm* w = OpenAndRun("DrillingOverview.xml", "W-001");
  ASSERT_TRUE(w);
  for (TMDIForm* open : main->ScreenWindows())
    main->CloseMenuItemClick(open->ScreenId);
  ASSERT_TRUE(WaitFor([&] { return Windows() == 0; }));
  ASSERT_TRUE(WaitFor([&] { return main->MappingThreadsRunning() == 0; }));
  // Workers given up (the closed window's, the mapping downloads once
  // ended) are reaped from the event loop: gone before the count.
  ASSERT_TRUE(WaitFor([&] { return AbandonedThreads() == 0; }));
  const QStringList before = ViewerThreads();

  w = OpenAndRun("DrillingOverview.xml", "W-001");
  ASSERT_TRUE(w);
  EXPECT_GT(w->ThreadCount() + static_cast<int>(w->LithologyThreads.size()), 0);
  main->btnRunClick();  // Pause
  main->btnRunClick();  // Run again: resumed, nothing new
  w->Rebuild(main->CurrentStartTime());
  EXPECT_EQ(w->ThreadCount(), 0);
  EXPECT_TRUE(w->Download.HistoryThreads.empty() && !w->DataTableRequestsRunning() &&
              w->LithologyThreads.empty());
  PressRunAndSettle();
  w->SubWindow()->close();
  ASSERT_TRUE(WaitFor([&] { return Windows() == 0; }));
  EXPECT_TRUE(WaitFor([&] { return ViewerThreads() == before; }, 10000))
      << ViewerThreads().join(',').toStdString() << " now, " << before.join(',').toStdString()
      << " before";
}

TEST_F(ScreenLifeTest, OpenPutsTheStripAndTheProgressAway) {
  main->BtnSwitchMouseDown();
  ASSERT_FALSE(main->pnlSwitchParent()->isHidden());
  // The open tile, cancelled.
  prompter.PushPath(QString());
  main->btnOpenClick();
  EXPECT_TRUE(main->pnlSwitchParent()->isHidden());
  EXPECT_TRUE(main->pnlSwitch()->isHidden());

  main->History_ScreenProgessBar()->show();
  main->LblPercentage()->show();
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  EXPECT_FALSE(main->History_ScreenProgessBar()->isVisible());
  EXPECT_FALSE(main->LblPercentage()->isVisible());
  EXPECT_FALSE(main->lblHistoryScreenStatus()->isVisible());
}

TEST_F(ScreenLifeTest, AWindowSmallerThanItsScreenScrolls) {
  TMDIForm* w = Open("DrillingOverview.xml");
  ASSERT_TRUE(w);
  const QSize built = w->size();
  auto* scroll = qobject_cast<QScrollArea*>(w->parentWidget()->parentWidget());
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  main->showNormal();
  main->resize(1000, 600);
  QCoreApplication::processEvents();
  // Not scaled again: the screen keeps its size and the window scrolls.
  EXPECT_EQ(w->size(), built);
  EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  // Scrolled to the end, the screen's bottom right corner is in view.
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  const QPoint corner = w->mapTo(scroll->viewport(), QPoint(built.width() - 1, built.height() - 1));
  EXPECT_TRUE(scroll->viewport()->rect().contains(corner));
  EXPECT_EQ(w->SubWindow()->windowTitle(), "Drilling Overview");
}

TEST_F(ScreenLifeTest, ToolbarHints) {
  const struct {
    QToolButton* button;
    const char* hint;
  } cases[] = {
      {main->btnOpen(), "Open New File"},
      {main->btnRefreshCurrentScreen(), "Refresh Current Screen"},
      {main->btnEditCurrentScreen(), "Edit Current Screen"},
      {main->btnSearch(), "Search Data"},
      {main->btnBackOnline(), "Back to Online"},
      {main->btnSetting(), "Settings and Data Access"},
      {main->btnPrint(), "Print"},
      {main->btnSend_Msg(), "Send Message"},
      {main->btnExit(), "Exit"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.button->toolTip(), c.hint) << c.button->objectName().toStdString();
}
