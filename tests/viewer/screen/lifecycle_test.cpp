// The window's own state: timers, toolbar channels, clicks, running and
// pausing, and closing with threads still at work.
#include "ScreenRig.h"

#include "controls/TimeTrack.h"
#include "platform/Thread.h"
#include "viewer/threads/Session.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The constructor reads the host's settings, so they are set before the window is made. Seconds
// and minutes become milliseconds: 3 s is 3000, 7 min is 420000 and 4 min is 240000. The other
// three intervals do not come from these settings.
TEST_F(ScreenTest, NewWindowTakesTheRefreshSettingsAndToolbarChannels) {
  host.refreshSec = 3;
  host.lithologyMin = 7;
  host.autoScrollMin = 4;
  TMDIForm w(nullptr, "x.xml", 12);
  EXPECT_EQ(w.RealTimeTimer->interval(), 3000);
  EXPECT_EQ(w.RealTimeLithologyTimer->interval(), 420000);
  EXPECT_EQ(w.GraphAutoScrollTimer->interval(), 240000);
  EXPECT_EQ(w.logValueTimer->interval(), 100);
  EXPECT_EQ(w.CheckLogThreadTimer->interval(), 100);
  EXPECT_EQ(w.HistoryScroll_Timer->interval(), 500);
  // Construction only sets the intervals; no timer may tick before the window is run.
  for (QTimer* t : w.findChildren<QTimer*>())
    EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
  QStringList channels;
  for (const auto& t : w.ToolBarValues)
    channels << t.StandardValue;
  EXPECT_EQ(channels, QStringList({"ACTIVITYCODE", "DATETIME", "DEPHEVERT", "DEPHEMEAS", "DEPBTMEAS"}));
  EXPECT_EQ(w.property("Tag").toInt(), 12);
  EXPECT_EQ(w.ScreenId, 12);
  EXPECT_TRUE(w.SkipLastDepthLookup);
  EXPECT_FALSE(w.PauseFlag());
  EXPECT_FALSE(w.Shared->RealTimeGate);
  // Menus as the tracks, value controls and tables open them.
  ASSERT_TRUE(w.MenuItem("GraphZoom1"));
  EXPECT_TRUE(w.MenuItem("GraphZoom1")->isChecked());
  EXPECT_EQ(w.MenuItem("DepthScale3MenuItem")->property("Tag").toInt(), 10);
  EXPECT_EQ(w.MenuItem("prec_none")->text(), "No Precision");
  EXPECT_TRUE(w.MenuItem("DTableOnAutoScrollMenuItem")->isChecked());
  EXPECT_FALSE(w.MenuItem("TimeScale")->isVisible());
}

// A click on a track picks the scroll area around it, a click on the scroll area picks that area
// itself, and a click on the bare window leaves none picked.
TEST_F(ScreenTest, ClicksGiveTheWheelItsScrollArea) {
  TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600);
  w->FormCreate();
  EXPECT_EQ(host.switchHidden, 1);
  auto* track = w->findChild<TGraphicControl2*>("timeGraph20_21");
  auto* scroll = w->findChild<QScrollArea*>("graph_scroll20");
  w->FormClick(track);
  EXPECT_EQ(w->ActiveScroll, scroll);
  w->FormClick(w);
  EXPECT_EQ(w->ActiveScroll, nullptr);
  EXPECT_EQ(host.switchHidden, 2);
  w->FormClick(scroll);
  EXPECT_EQ(w->ActiveScroll, scroll);
  // The guarded pointer lets go when the scroll area goes.
  w->ClearBuiltControls();
  EXPECT_EQ(w->ActiveScroll, nullptr);
}

// The first run starts the history download, and real time stays unstarted because the replaced
// start never completes. The second run after a pause only resumes: the counter stays at 1, the
// pause flag is dropped and the timer runs again.
TEST_F(ScreenTest, RunPauseRunKeepsOneStart) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  int realTimeStarts = 0, historyStarts = 0;
  w->Seams().StartRealTime = [&](TMDIForm*) { ++realTimeStarts; };
  w->Seams().StartHistoryDownload = [&](TMDIForm*) { ++historyStarts; };
  w->PlayButtonRun("W-001", "WB-001-1");
  // Data tables and a message box download history first.
  EXPECT_EQ(historyStarts, 1);
  EXPECT_EQ(realTimeStarts, 0);
  EXPECT_TRUE(w->PlayingFlag);
  EXPECT_EQ(w->WellID, "W-001");
  w->PauseButton();
  EXPECT_TRUE(w->PauseFlag());
  EXPECT_FALSE(w->PlayingFlag);
  EXPECT_FALSE(w->RealTimeTimer->isActive());
  w->PlayButtonRun("W-001", "WB-001-1");
  EXPECT_EQ(historyStarts, 1);
  EXPECT_FALSE(w->PauseFlag());
  EXPECT_TRUE(w->PlayingFlag);
  EXPECT_TRUE(w->RealTimeTimer->isActive());
}

// The screen holds a single value label, with no graph, table or message box, so there is nothing
// to download first and the run goes straight to real time.
TEST_F(ScreenTest, ScreenWithoutHistoryStartsRealTimeAtOnce) {
  QDir().mkpath(TempPath(""));
  ASSERT_TRUE(testenv::WriteTextFile(
      TempPath("values.xml"),
      "<?xml version=\"1.0\"?><screen screenName=\"V\"><width>400</width><height>300</height>"
      "<object id=\"1\"><type>Label</type><Name>l</Name><lbltype>1</lbltype>"
      "<standardvalue>HKLA</standardvalue></object></screen>"));
  TMDIForm* w = Build(TempPath("values.xml"), 400, 300);
  int realTimeStarts = 0;
  w->Seams().StartRealTime = [&](TMDIForm*) { ++realTimeStarts; };
  // FAIL returns from the enclosing function, here only the lambda, which therefore has to return
  // void.
  w->Seams().StartHistoryDownload = [&](TMDIForm*) { FAIL() << "no history to download"; };
  w->PlayButtonRun("W-001", "WB-001-1");
  EXPECT_EQ(realTimeStarts, 1);
  EXPECT_TRUE(w->RealTimeTimer->isActive());
  EXPECT_TRUE(host.toolBarRunning);
  EXPECT_TRUE(w->Shared->RealTimeGate);
}

// A thread of the kind the window runs: it waits while paused and leaves
// when told to stop, checking the shared state only.
class WaitingJob : public platform::TThreadJob {
public:
  // The job shares ownership of the state and the counter and holds no pointer to the window, so
  // it can go on running after the window is gone.
  WaitingJob(screen::ScreenSharedPtr shared, std::shared_ptr<std::atomic<int>> passes)
      : m_shared(std::move(shared)), m_passes(std::move(passes)) {}

  // A pass adds one to the counter and leaves one row in RealTimeValues; a paused thread does
  // neither. The stop flag is looked at only between sleeps, so a quick end depends on the sleep
  // being cut short.
  void Execute() override {
    while (!m_shared->StopFlag) {
      if (m_shared->PauseFlag) {
        Sleep(500);
        continue;
      }
      ++*m_passes;
      // Replace swaps the whole content, so the size is 1 however many threads have made a pass.
      m_shared->RealTimeValues.Replace({{"t", "1", "2", "3", "M", "u"}});
      // A download waiting for its window to be taken.
      Sleep(60000);
    }
  }

private:
  screen::ScreenSharedPtr m_shared;
  std::shared_ptr<std::atomic<int>> m_passes;
};

// The thread owns its job and is returned unstarted. Callers start it and then hand it to the
// window, which owns it from then on.
std::unique_ptr<platform::TThread> WaitingThread(screen::ScreenSharedPtr shared,
                                                 std::shared_ptr<std::atomic<int>> passes) {
  return std::make_unique<platform::TThread>(
      std::make_unique<WaitingJob>(std::move(shared), std::move(passes)));
}

struct CloseCase {
  const char* what;
  bool paused;
  int threads;
};

// Covers a thread waiting in a pause and three threads deep in a 60-second sleep. Closing has to
// wake them, since simply waiting for the sleeps to run out would break the one-second limit.
TEST_F(ScreenTest, ClosingEndsEveryThreadWithinASecond) {
  const CloseCase cases[] = {{"paused", true, 1}, {"downloading", false, 3}};
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The test owns this window itself, so it can destroy it at a chosen point and look at the
    // shared state afterwards.
    auto w = std::make_unique<TMDIForm>(nullptr, testenv::FixturePath("screens/window_graphs.xml"), 1);
    w->resize(800, 600);
    w->GetScreenObjects(true);
    host.windows = {w.get()};
    host.toolBarRunning = true;
    MDIForm = w.get();
    auto passes = std::make_shared<std::atomic<int>>(0);
    // This copy keeps the flags and values readable after the window is destroyed.
    screen::ScreenSharedPtr shared = w->Shared;
    // Pausing comes before the threads start, so they make no pass and RealTimeValues is still
    // empty at the end. For that to hold, closing must raise the stop flag before it drops the
    // pause flag, or a waking thread could run a pass.
    if (c.paused)
      w->PauseButton();
    for (int i = 0; i < c.threads; ++i) {
      auto t = WaitingThread(shared, passes);
      t->Start();
      w->AdoptThread(std::move(t));
    }
    // After its pass a thread sleeps for a minute, so three passes mean that each of the three
    // threads is now asleep in its download wait.
    while (!c.paused && *passes < c.threads)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Started by hand so that closing has a running timer to stop.
    w->RealTimeTimer->start();
    QElapsedTimer clock;
    clock.start();
    w->show();
    EXPECT_TRUE(w->close());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(w->ThreadCount(), 0);
    EXPECT_FALSE(w->RealTimeTimer->isActive());
    EXPECT_TRUE(shared->StopFlag);
    EXPECT_FALSE(shared->PauseFlag);
    EXPECT_EQ(MDIForm, nullptr);
    EXPECT_FALSE(host.toolBarRunning);
    // The host's list holds plain pointers, so it is emptied before the window is destroyed.
    host.windows.clear();
    w.reset();
    // The shared state outlives the window for whoever still holds it.
    EXPECT_EQ(shared->RealTimeValues.Size(), c.paused ? 0u : 1u);
  }
}

// Two things are followed separately: MDIForm is cleared when the window it points to closes,
// while the toolbar timer stops only when no other window is left in the host's list.
TEST_F(ScreenTest, ClosingOneOfTwoLeavesTheOtherRunning) {
  auto first = std::make_unique<TMDIForm>(nullptr, "a.xml", 1);
  auto second = std::make_unique<TMDIForm>(nullptr, "b.xml", 2);
  host.windows = {first.get(), second.get()};
  host.toolBarRunning = true;
  MDIForm = second.get();
  auto passes = std::make_shared<std::atomic<int>>(0);
  auto t = WaitingThread(second->Shared, passes);
  t->Start();
  second->AdoptThread(std::move(t));
  // The last one created goes: MDIForm lets go of it, the other runs on.
  second->close();
  // The test takes the closed window off the list itself. During the second close the list then
  // holds just the window being closed, which is what stops the toolbar.
  host.windows = {first.get()};
  EXPECT_EQ(MDIForm, nullptr);
  EXPECT_TRUE(host.toolBarRunning);
  EXPECT_FALSE(first->StopFlag());
  second.reset();
  // Then the last of all: the toolbar timer stops.
  MDIForm = first.get();
  first->close();
  EXPECT_FALSE(host.toolBarRunning);
  EXPECT_EQ(MDIForm, nullptr);
}

TEST_F(ScreenTest, DeletingWithoutClosingStillStopsTheThreads) {
  auto passes = std::make_shared<std::atomic<int>>(0);
  screen::ScreenSharedPtr shared;
  {
    TMDIForm w(nullptr, "a.xml", 1);
    shared = w.Shared;
    auto t = WaitingThread(shared, passes);
    t->Start();
    w.AdoptThread(std::move(t));
    // Waits for the first pass, so the window is destroyed while the thread is in its long sleep
    // or about to enter it.
    while (*passes == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(shared->StopFlag);
  // Given up, the thread ends and is reaped from the event loop; it lets
  // the window's cells go with it.
  EXPECT_TRUE(testenv::WaitFor([] { return AbandonedThreads() == 0; }, 10000));
  // Only the test's own pointer is left: the window's copy went with the window and the job's copy
  // with the reaped thread.
  EXPECT_EQ(shared.use_count(), 1);
}

// A host that counts what a history download's start shows.
class DownloadHost : public FakeHost {
public:
  Session* session() const override { return logIn; }
  void ShowLoading(TMDIForm*) override { ++loadingShown; }
  void CloseLoading(TMDIForm*) override { ++loadingClosed; }
  void ShowCommunicationError() override { ++communicationErrors; }

  Session* logIn = nullptr;
  int loadingShown = 0, loadingClosed = 0, communicationErrors = 0;
};

// A null droppedTable leaves the mapping tables alone, for the case that fails on the missing
// session.
struct FailedStartCase {
  const char* what;
  bool loggedIn;
  const char* droppedTable;  // the curves' look-up in it fails once the loading box is up
  bool timeCurveMapped;      // the time graph, first in the screen, starts its download
};

TEST_F(ScreenTest, AHistoryStartThatFailsIsReportedAndGivesTheCursorBack) {
  const FailedStartCase cases[] = {
      {"no session", false, nullptr, false},
      {"depth mapping unreadable after a time curve started", true,
       localdb::tbl::WellLogDepthMapping, true},
      // The tables stay dropped for the cases after.
      {"curve mapping unreadable", true, localdb::tbl::WellLogTimeMapping, false}};
  for (const FailedStartCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The session and host live for one pass of the loop, so the shared host must be put back at
    // the end of the pass, before they go out of scope.
    Session session;
    DownloadHost downloads;
    downloads.logIn = c.loggedIn ? &session : nullptr;
    screen::SetHost(&downloads);
    TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600);
    // This row for the window's own well and wellbore lets the time graph's curve start its
    // download before the depth look-up fails, so there is something running to clean up.
    if (c.timeCurveMapped)
      localdb::InsertLogMapping(localdb::LogIndex::Time,
                                {w->WellID, w->WellboreID, "LOG-T", "HDR-T", "HKLA", std::nullopt,
                                 "HKLA", QString()});
    // The table is dropped after the window is built, so the failure comes from CreateThread and
    // not from building the screen.
    if (c.droppedTable)
      localdb::Execute(QStringLiteral("DROP TABLE ") + c.droppedTable);
    // The error log keeps growing over the cases, so each case counts from here and expects
    // exactly one more block.
    const int logged = ErrorLogBlocks();
    int stateChanges = 0;
    QObject::connect(w, &TMDIForm::RunStateChanged, w, [&] { ++stateChanges; });
    w->CreateThread();
    // Qt returns null here only when no override cursor is left, so the busy cursor must be taken
    // off on the failing path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Without a session the start fails before the loading box is shown, yet closing it is still
    // requested once in each case.
    EXPECT_EQ(downloads.loadingShown, c.loggedIn ? 1 : 0);
    EXPECT_EQ(downloads.loadingClosed, 1);
    EXPECT_EQ(downloads.communicationErrors, 1);
    EXPECT_EQ(ErrorLogBlocks(), logged + 1);
    EXPECT_TRUE(ErrorLogText().contains("CreateThread")) << ErrorLogText().toStdString();
    EXPECT_EQ(stateChanges, 1);
    EXPECT_FALSE(w->HistoryDownloadRunning());
    // What had started before the failure ends with it: nothing would
    // collect its windows.
    EXPECT_TRUE(w->Download.HistoryThreads.empty());
    // The windows go while the host they were built under still exists; only then is the fixture's
    // host put back.
    windows.clear();
    screen::SetHost(&host);
  }
}

// One thread appends 0 to 999 while the other keeps taking whatever is there. Comparing each value
// with its index shows that nothing is lost, doubled or out of order across the batches.
TEST_F(ScreenTest, LockedListHandsOverBySwapping) {
  screen::LockedList<int> list;
  std::thread writer([&] {
    for (int i = 0; i < 1000; ++i)
      list.Append(i);
  });
  std::vector<int> taken;
  while (taken.size() < 1000) {
    // A batch may be empty when the reader is ahead of the writer; the loop then just tries again
    // until 1000 values have arrived.
    std::vector<int> part = list.Take();
    taken.insert(taken.end(), part.begin(), part.end());
  }
  writer.join();
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(taken[i], i);
  EXPECT_EQ(list.Size(), 0u);
}

} // namespace
