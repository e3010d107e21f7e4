// Boxes held open while late answers arrive. A real box runs an event loop
// for as long as the user reads it: the download's timers fire and answers
// that were on their way come in under it. The program must take them
// without freezing, without acting on them twice and without losing them.
#include "SlowServerRig.h"

#include "viewer/threads/LithologyThread.h"

namespace {

class LateAnswers : public SlowServer {
public:
  // The mud-log uid the server names for the well.
  static constexpr const char* kMudLog = "ML-1";

  // Lithology requests that carried the well's mud log, seen so far.
  int LithologyAsksWithMudLog() const {
    int n = 0;
    for (const witsml::Exchange& e : server->Exchanges())
      if (e.kind == witsml::RequestKind::CuttingsLithology ||
          e.kind == witsml::RequestKind::InterpretedLithology) {
        auto it = e.values.find("MudLogID");
        n += it != e.values.end() && it->second == kMudLog;
      }
    return n;
  }
  // Answers the requests the server holds once a box is up.
  void ReleaseUnderTheBox(QTimer& poll) {
    QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
      if (prompter.OpenBoxes() > 0 && server->Delaying() > 0) {
        server->ClearFaults();
        server->ReleaseHeld();
        poll.stop();
      }
    });
    poll.start(20);
  }
  // After the boxes: the program answers at once, the column fills and
  // its live refresh asks with the mud log: the column's history request
  // and the live refresh's first, past the asks seen before the step.
  void ExpectAnsweringFilledAndLive(TMDIForm* w, int asksBefore) {
    {
      testenv::MainThreadProbe probe;
      ASSERT_TRUE(WaitFor([&] { return probe.Handled() >= 5; }, 5000)) << "the program stopped answering";
      EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
    }
    EXPECT_TRUE(WaitFor([&] { return ColumnFilled(w); }, 20000)) << "the late answer was lost";
    EXPECT_TRUE(WaitFor([&] { return LithologyAsksWithMudLog() >= asksBefore + 2; }, 20000))
        << "the column filled by a late mud log has no live refresh";
    EXPECT_EQ(w->RunState(), ScreenRunState::Running);
  }
};

struct LateMudLogCase {
  const char* name;
  int mudLogMs;  // the mud log's answer comes after this long
  int holdMs;    // each box stays up this long
};

// A mud log that answers while the end-of-download box is up: the box
// names only what failed, the viewer goes on answering once it is closed,
// and the column fills and goes on live.
TEST_F(LateAnswers, AMudLogThatAnswersUnderTheEndOfDownloadBoxFillsTheColumn) {
  const LateMudLogCase cases[] = {
      {"answer at 8 s, box held 6 s", 8000, 6000},
      {"answer at 15 s, box held 14 s", 15000, 14000},
  };
  for (const LateMudLogCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::FreezeWatch watch(c.holdMs + 20000);
    ChooseWell();
    ASSERT_TRUE(Open("DrillingOverview.xml"));
    prompter.Clear();
    prompter.SetHoldMs(c.holdMs);
    // The table fails as well: a box comes whatever the mud log does.
    server->SetFault(witsml::RequestKind::ExportByTime, {witsml::FaultMode::ServerError, 0, -1});
    server->SetFault(witsml::RequestKind::MudLogs, {witsml::FaultMode::Delay, c.mudLogMs, -1});
    const int asks = LithologyAsksWithMudLog();
    main->btnRunClick();
    ASSERT_TRUE(WaitFor([&] { return !prompter.MessageTexts().isEmpty(); }, c.mudLogMs + 20000));
    ASSERT_TRUE(Settle(c.holdMs + 30000));
    prompter.SetHoldMs(0);
    TMDIForm* w = main->ActiveScreen();
    const QString told = prompter.MessageTexts().join("|");
    EXPECT_TRUE(told.contains("Table")) << told.toStdString();
    EXPECT_FALSE(told.contains("Lithology")) << "a column whose mud log was on its way was named: " << told.toStdString();
    ExpectAnsweringFilledAndLive(w, asks);
    server->ClearFaults();
    for (TMDIForm* s : main->ScreenWindows())
      main->CloseMenuItemClick(s->ScreenId);
  }
}

// The server stalls on every history request; Cancel gives the download
// up and its box comes; the server answers while the box is up.
TEST_F(LateAnswers, AnswersThatComeUnderTheCancelledDownloadsBoxAreTakenOnce) {
  testenv::FreezeWatch watch(40000);
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  Run();
  prompter.Clear();
  for (auto kind : {witsml::RequestKind::MudLogs, witsml::RequestKind::LogData,
                    witsml::RequestKind::LogMessages, witsml::RequestKind::ExportByTime,
                    witsml::RequestKind::RealtimeValues})
    server->SetFault(kind, {witsml::FaultMode::Delay, kStallMs, -1});
  prompter.SetHoldMs(5000);
  QTimer cancel;
  bool clicked = false;
  QTimer release;
  ReleaseUnderTheBox(release);
  // Cancel once the look-up gave up and the download waits.
  CancelOnceHeld(cancel, clicked, [&] { return LogEntries("RequestMudLogID") > 0; });
  const int asks = LithologyAsksWithMudLog();
  main->btnRefreshCurrentScreenClick();
  ASSERT_TRUE(WaitFor([&] { return clicked; }, 30000));
  ASSERT_TRUE(Settle(30000));
  prompter.SetHoldMs(0);
  ExpectAnsweringFilledAndLive(main->ActiveScreen(), asks);
}

// The well's depth comes after Run gave up waiting for it, while the
// download's end box is up: the running screen is laid out again with it
// under the box, and the end that was under way lets the rebuilt screen be.
TEST_F(LateAnswers, ADepthThatComesUnderTheEndOfDownloadBoxLaysTheScreenOut) {
  testenv::FreezeWatch watch(30000);
  ASSERT_TRUE(Open("DepthScreen.xml"));
  prompter.Clear();
  prompter.SetHoldMs(6000);
  server->SetFault(witsml::RequestKind::MudLogs, {witsml::FaultMode::ServerError, 0, -1});
  // Only the depth look-up is late: the screen's own values come.
  server->SetFault(witsml::RequestKind::RealtimeValues,
                   {witsml::FaultMode::Delay, TMDIForm::kDepthWaitMs + 3000, 1});
  // What the box sees while it is up (its own event loop runs the timer).
  bool boxUp = false, depthUnderBox = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (prompter.OpenBoxes() == 0)
      return;
    boxUp = true;
    if (Seen(witsml::RequestKind::RealtimeValues) > 0 && server->Delaying() == 0) {
      depthUnderBox = true;
      // The rebuilt screen's own download tells its failure again, at once.
      prompter.SetHoldMs(0);
    }
  });
  look.start(20);
  main->btnRunClick();
  ASSERT_TRUE(WaitFor([&] { return boxUp && prompter.OpenBoxes() == 0; }, 40000)) << "no box came";
  EXPECT_TRUE(depthUnderBox) << "the depth did not come while the box was up";
  prompter.SetHoldMs(0);
  ASSERT_TRUE(Settle(30000));
  TMDIForm* w = main->ActiveScreen();
  EXPECT_EQ(w->RunState(), ScreenRunState::Running);
  EXPECT_TRUE(w->LastDepthKnown || w->LastDepth > 0) << "the late depth was lost";
  testenv::MainThreadProbe probe;
  ASSERT_TRUE(WaitFor([&] { return probe.Handled() >= 5; }, 5000)) << "the program stopped answering";
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
  server->ClearFaults();
}

} // namespace
