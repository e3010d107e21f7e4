// The viewer against a server that stalls: every step of a screen keeps the
// program answering (a posted event is handled in time, testenv::kAnsweredMs, throughout)
// and ends within its bound; what the stall kept from the screen is named,
// and the screen has it once the server answers again.
#include "SlowServerRig.h"

#include "controls/CurveHeader.h"

#include <QPointer>

namespace {

struct StepCase {
  const char* step;
  const char* screen;
  witsml::RequestKind stalled;
  // Brings the screen to where the step starts, with the server answering.
  std::function<void(SlowServer&)> prepare;
  std::function<void(SlowServer&)> act;
  // The step reaches the mud-log look-up: the column is named as without
  // history, and has it after the server answers again.
  bool reachesMudLog;
  // The step runs the screen (Open leaves it idle).
  bool runs = true;
};

class SlowServerSteps : public SlowServer {
public:
  // Brings the screen to the step with the server answering, then holds the
  // step's request; false when the screen did not get there.
  bool Prepare(const StepCase& c) {
    ChooseWell();
    c.prepare(*this);
    if (HasFatalFailure())
      return false;
    prompter.Clear();
    server->SetFault(c.stalled, {witsml::FaultMode::Delay, kStallMs, -1});
    return true;
  }
  void Check(const StepCase& c) {
    SCOPED_TRACE(c.step);
    testenv::RowBound rowBound(c.step, kRowBoundMs);
    if (!Prepare(c))
      return;
    const int asked = Seen(c.stalled);
    const int entries = LogEntries("RequestMudLogID");
    testenv::MainThreadProbe probe(WhileHeld(*server));
    HeldClock held(*server);
    c.act(*this);
    // The probe ends once the program gave the held request up (its log
    // entry) or the step ended without asking.
    const bool gaveUp = WaitFor(
        [&] {
          return LogEntries("RequestMudLogID") > entries || (!c.reachesMudLog && Settled(c.runs));
        },
        TMDIForm::kLookUpWaitMs + kStepSlackMs);
    const qint64 heldMs = held.Ms();
    probe.Stop();
    if (c.reachesMudLog) {
      EXPECT_TRUE(held.Held());
      EXPECT_LT(heldMs, WithinBound(TMDIForm::kLookUpWaitMs)) << "the mud-log wait ran past its bound";
    }
    const bool settled = gaveUp && Settle(kStepSlackMs, c.runs);
    EXPECT_TRUE(settled) << "the step did not end within its bound";
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the program stopped answering while the server held a request";
    if (c.reachesMudLog) {
      EXPECT_GT(probe.Handled(), 0);
    } else {
      EXPECT_EQ(Seen(c.stalled), asked) << "the step asked the server";
    }
    if (c.reachesMudLog) {
      // Its answer is still on its way: the column is not blamed.
      EXPECT_FALSE(Told("Lithology Lithology doesn't load")) << "a column whose mud log was on its way was named";
    }
    // The server answers again: the next Refresh asks for what is missing.
    server->ClearFaults();
    if (!settled) {
      ASSERT_TRUE(Settle(kStallMs + 30000, c.runs));
    }
    if (!c.runs)
      return;
    main->btnRefreshCurrentScreenClick();
    ASSERT_TRUE(Settle(30000));
    TMDIForm* w = main->ActiveScreen();
    if (c.reachesMudLog) {
      EXPECT_TRUE(WaitFor([&] { return ColumnFilled(w); })) << "no history after the server came back";
    }
    EXPECT_FALSE(w->HistoryIncomplete());
  }
};

void OpenOnly(SlowServer&) {}

// The date search half an hour back from the server's clock, in local time.
void SearchByDate(SlowServer& t) {
  const QDateTime at = QDateTime::fromSecsSinceEpoch(SlowServer::kServerClock - 1800).toLocalTime();
  OnDialog<TfrmSearchData>([at](TfrmSearchData* d) {
    d->txtStartDate->setText(at.date().toString(QStringLiteral("dd/MM/yyyy")));
    d->txtStartTime->setTime(at.time());
    d->btnOkClick();
  });
  t.main->btnSearchClick();
}

// The depth search 50 m above the latest depth.
void SearchByDepth(SlowServer& t) {
  OnDialog<TfrmSearchDepth>([](TfrmSearchDepth* d) {
    d->txtStartDepth->setValue(std::max(0, d->MaxDepth - 50));
    d->btnOkClick();
  });
  t.main->btnSearchClick();
}

std::function<void(SlowServer&)> OpenStep(const char* screen) {
  return [screen](SlowServer& t) { ASSERT_TRUE(t.Open(screen)); };
}
std::function<void(SlowServer&)> OpenAndRun(const char* screen) {
  return [screen](SlowServer& t) {
    ASSERT_TRUE(t.Open(screen));
    t.Run();
  };
}
// A history screen of a date search, the screen it was searched from
// closed for it. Searched from a screen opened and not run: the search
// is of the well chosen in the boxes.
void Searched(SlowServer& t) {
  ASSERT_TRUE(t.Open("DrillingOverview.xml"));
  SearchByDate(t);
  ASSERT_TRUE(t.Settle(30000));
  ASSERT_TRUE(t.main->ActiveScreen()->HistoryMode);
  ASSERT_EQ(t.main->ActiveScreen()->WellID, QString::fromLatin1(SlowServer::kChosenWell))
      << "the search was of no well";
  ASSERT_EQ(t.main->SelectedWellID(), QString::fromLatin1(SlowServer::kChosenWell));
}

TEST_F(SlowServerSteps, EachStepOfAScreenWithALithologyColumnAnswersAndEndsInTime) {
  const auto open = OpenStep;
  const auto openAndRun = OpenAndRun;
  const auto searched = Searched;
  using witsml::RequestKind;
  const StepCase cases[] = {
      // Open asks nothing of the server: a guard.
      {"Open", "DrillingOverview.xml", RequestKind::MudLogs, OpenOnly,
       [](SlowServer& t) { ASSERT_TRUE(t.Open("DrillingOverview.xml")); }, false, false},
      {"Run", "DrillingOverview.xml", RequestKind::MudLogs, open("DrillingOverview.xml"),
       [](SlowServer& t) { t.main->btnRunClick(); }, true},
      {"Refresh", "DrillingOverview.xml", RequestKind::MudLogs, openAndRun("DrillingOverview.xml"),
       [](SlowServer& t) { t.main->btnRefreshCurrentScreenClick(); }, true},
      {"Search by date", "DrillingOverview.xml", RequestKind::MudLogs,
       openAndRun("DrillingOverview.xml"), SearchByDate, true},
      // The depth look-up of the dialog answers; the history window's
      // download reaches the mud-log look-up.
      {"Search by depth", "DepthScreen.xml", RequestKind::MudLogs, openAndRun("DepthScreen.xml"),
       SearchByDepth, true},
      {"Back Online", "DrillingOverview.xml", RequestKind::MudLogs, searched,
       [](SlowServer& t) { t.main->btnBackOnlineClick(); }, true},
  };
  // The first screen of the program pays its one-off costs (fonts,
  // pictures) while it is built; the steps are measured after it.
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  main->CloseMenuItemClick(main->ActiveScreen()->ScreenId);
  for (const StepCase& c : cases) {
    Check(c);
    // Each row starts from an empty frame.
    for (TMDIForm* w : main->ScreenWindows())
      main->CloseMenuItemClick(w->ScreenId);
    ASSERT_TRUE(main->ScreenWindows().empty());
  }
}

// A mud-log look-up that fails at once (the server gone mid-step, an
// internal error, a reply that is not XML) leaves the rest of the screen
// running and the column named with the reason; the screen is not taken
// for complete, and the next Refresh fills the column.
TEST_F(SlowServer, AFailedMudLogLookUpIsToldAndAskedAgain) {
  using witsml::FaultMode;
  const struct {
    FaultMode fault;
    const char* told;
  } faults[] = {
      {FaultMode::CloseWithoutReply, "Lithology Lithology doesn't load beacause of Error in Connection"},
      {FaultMode::ServerError, "Lithology Lithology doesn't load beacause of Inernal Server Error"},
      {FaultMode::NotXml, "Lithology Lithology doesn't load beacause of Error in Connection"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(witsml::FaultModeName(c.fault));
    testenv::RowBound rowBound(witsml::FaultModeName(c.fault), kRowBoundMs);
    ChooseWell();
    ASSERT_TRUE(Open("DrillingOverview.xml"));
    prompter.Clear();
    server->SetFault(witsml::RequestKind::MudLogs, {c.fault, 0, -1});
    const int asked = Seen(witsml::RequestKind::MudLogs);
    main->btnRunClick();
    // No wait on an answer that came: well inside the look-up's bound.
    ASSERT_TRUE(Settle(TMDIForm::kLookUpWaitMs + kStepSlackMs));
    EXPECT_GT(Seen(witsml::RequestKind::MudLogs), asked);
    EXPECT_TRUE(Told(c.told)) << prompter.MessageTexts().join("|").toStdString();
    TMDIForm* w = main->ActiveScreen();
    EXPECT_TRUE(w->HistoryIncomplete());
    EXPECT_FALSE(ColumnFilled(w));
    server->ClearFaults();
    main->btnRefreshCurrentScreenClick();
    ASSERT_TRUE(Settle(30000));
    w = main->ActiveScreen();
    EXPECT_TRUE(WaitFor([&] { return ColumnFilled(w); })) << "no history after the server came back";
    EXPECT_FALSE(w->HistoryIncomplete());
    for (TMDIForm* s : main->ScreenWindows())
      main->CloseMenuItemClick(s->ScreenId);
  }
}

// The export and the message wait on the server for as long as its own
// time-out, with Cancel: a server slow to answer leaves the program
// answering, and the step ends done once the answer comes.
TEST_F(SlowServer, ExportsAndAMessageAnswerWhileTheServerIsSlowAndEndDone) {
  // Longer than a posted event may wait, so that a request made on the
  // user's thread would show.
  constexpr int kHoldMs = testenv::kAnsweredMs + 1500;
  const QDateTime from = QDateTime::fromSecsSinceEpoch(kClock - 3600).toLocalTime();
  const QString saved = TempPath("slow export");
  const struct {
    const char* step;
    witsml::RequestKind held;
    std::function<void(SlowServer&)> act;
    QString file;  // what the step saves; empty: the message
  } steps[] = {
      {"CSV export by time", witsml::RequestKind::ExportByTime,
       [&](SlowServer& t) {
         OnDialog<Tfrm_ExportTime>([&](Tfrm_ExportTime* d) {
           FillTenMinuteTimeExport(d, from);
           t.prompter.PushPath(saved);
           d->btnOk->click();
         });
         t.main->TimeExport_menuItem()->trigger();
       },
       saved + ".csv"},
      {"LAS export by depth", witsml::RequestKind::ExportByDepth,
       [&](SlowServer& t) {
         OnDialog<Tfrm_ExportDepth>([&](Tfrm_ExportDepth* d) {
           d->OpenFile = [](const QString&) {};
           d->btn_AddCurveClick();
           d->SetRowValue(0, "Rate of Penetration");
           d->txtStartDepth->setValue(500);
           d->txtEndDepth->setValue(510);
           d->txtInterval->setValue(1);
           d->txtExportas->setCurrentIndex(1);
           t.prompter.PushPath(saved);
           d->btnOk->click();
         });
         t.main->DepthExport_menuItem()->trigger();
       },
       saved + ".LAS"},
      {"send message", witsml::RequestKind::SubmitMessage,
       [](SlowServer& t) {
         OnDialog<TFrmSendMessage>([](TFrmSendMessage* d) {
           d->txtMsg->setPlainText("Pump off at the connection");
           d->btnOk->click();
         });
         t.main->btnSend_Msg()->click();
       },
       QString()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    testenv::RowBound rowBound(step.step, kRowBoundMs);
    prompter.Clear();
    server->SetFault(step.held, {witsml::FaultMode::Delay, kHoldMs, -1});
    const int asked = Seen(step.held);
    testenv::MainThreadProbe probe(WhileHeld(*server));
    step.act(*this);
    probe.Stop();
    server->ClearFaults();
    EXPECT_GT(probe.Handled(), 0) << "the server did not hold the request";
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the program stopped answering while the server held a request";
    EXPECT_EQ(Seen(step.held), asked + 1);
    EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
    if (!step.file.isEmpty()) {
      EXPECT_TRUE(QFile::exists(step.file)) << "nothing saved";
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main->isEnabled());
  }
}

// Cancel on the loading window ends the mud-log wait at once: the rest of
// the download goes on, and the column is named as without history.
TEST_F(SlowServer, CancelEndsTheMudLogWaitAndTheRestOfTheScreenComes) {
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  server->SetFault(witsml::RequestKind::MudLogs, {witsml::FaultMode::Delay, kStallMs, -1});
  bool clicked = false;
  QTimer cancel;
  CancelOnceHeld(cancel, clicked);
  testenv::MainThreadProbe probe(WhileHeld(*server));
  main->btnRunClick();
  ASSERT_TRUE(WaitFor([&] { return ErrorLogText().contains("EAbort"); },
                      TMDIForm::kLookUpWaitMs + kStepSlackMs))
      << "the mud-log look-up's end was not logged";
  probe.Stop();
  ASSERT_TRUE(Settle(kStepSlackMs));
  EXPECT_TRUE(clicked);
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
  EXPECT_TRUE(Told("Lithology Lithology doesn't load"));
  EXPECT_TRUE(ErrorLogText().contains("EAbort")) << ErrorLogText().toStdString();
  TMDIForm* w = main->ActiveScreen();
  EXPECT_TRUE(w->HistoryIncomplete());
  EXPECT_EQ(w->RunState(), ScreenRunState::Running);
  // One Cancel ended it: no second wait, no second request.
  EXPECT_EQ(LogEntries("RequestMudLogID"), 1) << ErrorLogText().toStdString();
  // Paused and run again, the screen resumes; Refresh asks for what it lacks.
  server->ClearFaults();
  const int asked = Seen(witsml::RequestKind::MudLogs);
  main->btnRunClick();
  EXPECT_EQ(w->RunState(), ScreenRunState::Paused);
  main->btnRunClick();
  EXPECT_EQ(w->RunState(), ScreenRunState::Running);
  EXPECT_EQ(Seen(witsml::RequestKind::MudLogs), asked) << "Run on a paused screen downloaded again";
  main->btnRefreshCurrentScreenClick();
  ASSERT_TRUE(Settle(30000));
  EXPECT_TRUE(WaitFor([&] { return ColumnFilled(main->ActiveScreen()); }))
      << "no history came after the look-up was given up";
  EXPECT_FALSE(main->ActiveScreen()->HistoryIncomplete());
}

// A server that stalls on everything: one Cancel in the mud-log look-up
// ends the look-up and the download it is part of.
TEST_F(SlowServer, OneCancelEndsTheLookUpAndTheStalledDownload) {
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  for (auto kind : {witsml::RequestKind::MudLogs, witsml::RequestKind::LogData,
                    witsml::RequestKind::LogMessages, witsml::RequestKind::ExportByTime})
    server->SetFault(kind, {witsml::FaultMode::Delay, kStallMs, -1});
  bool clicked = false;
  QTimer cancel;
  CancelOnceHeld(cancel, clicked);
  main->btnRunClick();
  ASSERT_TRUE(WaitFor([&] { return clicked; }, TMDIForm::kLookUpWaitMs + kStepSlackMs))
      << "no loading window with Cancel came up";
  QElapsedTimer sinceCancel;
  sinceCancel.start();
  EXPECT_TRUE(WaitFor([&] { return main->findChildren<TFrmLoading*>().isEmpty(); }, 20000))
      << "the loading window stayed after its Cancel";
  EXPECT_LT(sinceCancel.elapsed(), kCancelledMs);
  ASSERT_TRUE(Settle(kStepSlackMs));
  EXPECT_EQ(main->ActiveScreen()->RunState(), ScreenRunState::Running);
  server->ClearFaults();
  server->ReleaseHeld();
}

// The curve headers keep the units they show when a download brings no
// unit: cancelled on a stalled server, or cut by a server that stops.
TEST_F(SlowServer, CurveHeadersKeepTheirUnitsThroughAFailedDownload) {
  auto units = [&] {
    QStringList out;
    for (TGraphicControl1* h : main->ActiveScreen()->findChildren<TGraphicControl1*>())
      for (const auto* line : h->Lines)
        out << line->Unit;
    return out;
  };
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  Run();
  const QStringList before = units();
  ASSERT_FALSE(before.isEmpty());
  ASSERT_FALSE(before.contains(QString())) << before.join(',').toStdString();
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "cut");
    testenv::RowBound rowBound(cancel ? "cancelled" : "cut", kRowBoundMs);
    server->SetFault(witsml::RequestKind::LogData,
                     cancel ? witsml::Fault{witsml::FaultMode::Delay, kStallMs, -1}
                            : witsml::Fault{witsml::FaultMode::CloseWithoutReply, 0, -1});
    bool clicked = false;
    QTimer clicker;
    if (cancel)
      CancelOnceHeld(clicker, clicked);
    main->btnRefreshCurrentScreenClick();
    ASSERT_TRUE(Settle(30000));
    EXPECT_EQ(clicked, cancel);
    EXPECT_EQ(units(), before);
    server->ClearFaults();
    server->ReleaseHeld();
  }
}

// Refresh asks the well's depth while it builds the screen again; a depth
// that comes after that wait gave up lays the running screen out again,
// as after Run, instead of leaving its depth windows at the top of the well.
TEST_F(SlowServer, ALateDepthAfterRefreshLaysTheRunningScreenOut) {
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  Run();
  auto deepestEnd = [&] {
    float end = 0;
    for (const auto& r : main->ActiveScreen()->ScreenObjects)
      if (r->type == viewer::ObjectType::DepthGraph || r->type == viewer::ObjectType::Lithology)
        end = std::max(end, r->EndDepth);
    return end;
  };
  const float laidOut = deepestEnd();
  ASSERT_GT(laidOut, 600.0f);
  // The value requests answer late while the rebuild waits for the depth.
  server->SetFault(witsml::RequestKind::RealtimeValues,
                   {witsml::FaultMode::Delay, TMDIForm::kDepthWaitMs + 2000, -1});
  const int entries = LogEntries("the server gave no depth");
  main->btnRefreshCurrentScreenClick();
  ASSERT_GT(LogEntries("the server gave no depth"), entries) << "the depth came in time";
  server->ClearFaults();
  ASSERT_TRUE(Settle(30000));
  EXPECT_TRUE(WaitFor([&] { return Settled() && deepestEnd() >= laidOut - 50; }, 30000))
      << "the screen stayed laid out without the depth: " << deepestEnd();
  EXPECT_EQ(main->ActiveScreen()->RunState(), ScreenRunState::Running);
}

// The depth search asks the well's depth before its dialog: Cancel on the
// loading window ends that wait, and the dialog comes without the depth.
TEST_F(SlowServer, CancelEndsTheDepthWaitOfADepthSearch) {
  ASSERT_TRUE(Open("DepthScreen.xml"));
  server->SetFault(witsml::RequestKind::RealtimeValues, {witsml::FaultMode::Delay, kStallMs, -1});
  bool clicked = false;
  QTimer cancel;
  CancelOnceHeld(cancel, clicked);
  // The dialog, once it comes, is left at once.
  int offered = -1;
  QTimer dialog;
  QObject::connect(&dialog, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<TfrmSearchDepth*>(QApplication::activeModalWidget())) {
      dialog.stop();
      offered = d->MaxDepth;
      d->btnCancelClick();
    }
  });
  dialog.start(10);
  testenv::MainThreadProbe probe(WhileHeld(*server));
  main->btnSearchClick();
  probe.Stop();
  EXPECT_TRUE(clicked);
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
  EXPECT_EQ(offered, 0);
  EXPECT_TRUE(ErrorLogText().contains("the depth look-up was cancelled")) << ErrorLogText().toStdString();
}

// The steps whose history download waits on the server after its look-ups
// answered: the curves' requests are held.
std::vector<StepCase> HistoryHeldSteps() {
  using witsml::RequestKind;
  return {
      {"Run", "DrillingOverview.xml", RequestKind::LogData, OpenStep("DrillingOverview.xml"),
       [](SlowServer& t) { t.main->btnRunClick(); }, false},
      {"Refresh", "DrillingOverview.xml", RequestKind::LogData, OpenAndRun("DrillingOverview.xml"),
       [](SlowServer& t) { t.main->btnRefreshCurrentScreenClick(); }, false},
      {"Search by date", "DrillingOverview.xml", RequestKind::LogData,
       OpenAndRun("DrillingOverview.xml"), SearchByDate, false},
      {"Back Online", "DrillingOverview.xml", RequestKind::LogData, Searched,
       [](SlowServer& t) { t.main->btnBackOnlineClick(); }, false},
  };
}

TFrmLoading* CancellableLoading(TMainForm& main) {
  for (TFrmLoading* f : main.findChildren<TFrmLoading*>())
    if (f->isVisible() && f->btnCancel->isVisible() && f->btnCancel->isEnabled())
      return f;
  return nullptr;
}

// A history download that waits on a silent server keeps its Cancel for as
// long as it lasts and ends at its bound; either way the screen runs, names
// the objects left without history, and has them after the next Refresh.
class SlowServerHistory : public SlowServerSteps, public testing::WithParamInterface<int> {
public:
  enum class End { Cancel, Bound };
  static constexpr int kBoundMs = 3000;
  void Check(const StepCase& c, End end) {
    SCOPED_TRACE(c.step);
    testenv::RowBound rowBound(c.step, kRowBoundMs);
    if (!Prepare(c))
      return;
    // The wait ends with its entry in the log; plotting what came follows.
    const char* told = end == End::Bound ? "the server sent no history" : "the history download was cancelled";
    const int before = LogEntries(told);
    const auto ended = [this, told, before] { return LogEntries(told) > before; };
    testenv::MainThreadProbe probe(WhileHeld(*server));
    HeldClock held(*server, end == End::Bound ? std::function<bool()>(ended) : std::function<bool()>());
    QElapsedTimer since;
    since.start();
    c.act(*this);
    TMDIForm* w = main->ActiveScreen();
    ASSERT_TRUE(w);
    // The window whose download waits: under load another window may be
    // the active one by the time the download ends.
    const QPointer<TMDIForm> downloading(w);
    if (end == End::Bound) {
      w->Seams().HistoryWaitMs = kBoundMs;
      ASSERT_TRUE(WaitFor([&] { return held.Held(); }, 30000)) << "the history was not asked";
      ASSERT_TRUE(WaitFor(ended, 4 * kBoundMs)) << "the download did not end";
      ASSERT_TRUE(WaitFor([&] { return held.EndedAtMs() >= 0; }, 5000))
          << "the download's end was not logged";
      // Up to the end's entry in the log, not to when the case saw it: the
      // plot of what came follows the end on the user's thread first.
      EXPECT_LT(held.EndedAtMs() - held.HeldAtMs(), WithinBound(kBoundMs)) << "the download ran past its bound";
      EXPECT_GT(server->Delaying(), 0) << "the server answered: the bound was not what ended it";
      ASSERT_TRUE(Settle(30000));
    } else {
      for (const int at : {6000, 15000, 30000}) {
        ASSERT_TRUE(WaitFor([&] { return since.elapsed() >= at || Settled(); }, at + 5000))
            << "the wait was not looked at in time";
        EXPECT_FALSE(Settled()) << "the wait ended by itself at " << at << " ms";
        ASSERT_TRUE(CancellableLoading(*main)) << "no Cancel at " << at << " ms";
      }
      CancellableLoading(*main)->btnCancel->click();
      QElapsedTimer cancelled;
      cancelled.start();
      ASSERT_TRUE(WaitFor(ended, 10000)) << "Cancel did not end the wait";
      EXPECT_LT(cancelled.elapsed(), kCancelledMs) << "Cancel did not end the wait at once";
      ASSERT_TRUE(Settle(30000));
    }
    probe.Stop();
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the program stopped answering while the server held a request";
    ASSERT_TRUE(downloading);
    w = downloading;
    // The end's box comes once the entries still on their way came in too.
    EXPECT_TRUE(WaitFor([&] { return !w->HistoryDownloadRunning() && Told("doesn't load"); }, 30000))
        << prompter.MessageTexts().join("|").toStdString();
    EXPECT_TRUE(Told("Refresh")) << "the warning does not say how to get the rest";
    EXPECT_TRUE(w->HistoryIncomplete());
    EXPECT_TRUE(w->PlayingFlag || w->HistoryMode);
    // The server answers again: Refresh asks for what is missing.
    server->ClearFaults();
    server->ReleaseHeld();
    const int asked = Seen(c.stalled);
    main->btnRefreshCurrentScreenClick();
    ASSERT_TRUE(Settle(30000));
    EXPECT_GT(Seen(c.stalled), asked);
    EXPECT_FALSE(main->ActiveScreen()->HistoryIncomplete());
  }
};

TEST_P(SlowServerHistory, AHeldDownloadKeepsItsCancelThroughout) {
  Check(HistoryHeldSteps().at(static_cast<size_t>(GetParam())), End::Cancel);
}

TEST_P(SlowServerHistory, AHeldDownloadEndsAtItsBound) {
  Check(HistoryHeldSteps().at(static_cast<size_t>(GetParam())), End::Bound);
}

INSTANTIATE_TEST_SUITE_P(Steps, SlowServerHistory, testing::Range(0, 4));

// A screen with two lithology columns asks the mud log once and waits for
// it once; one Cancel ends that wait for both.
TEST_F(SlowServer, TwoLithologyColumnsShareOneMudLogLookUp) {
  QString text = testenv::ReadTextFile(ProgramFolder() + "/Screens/DrillingOverview.xml");
  const qsizetype from = text.indexOf("<lithology id=\"7\">");
  const qsizetype to = text.indexOf("</lithology>", from) + QStringLiteral("</lithology>").size();
  ASSERT_GT(from, 0);
  QString second = text.mid(from, to - from);
  second.replace("<lithology id=\"7\">", "<lithology id=\"70\">");
  second.replace("<Name>Lithology</Name>", "<Name>Lithology2</Name>");
  second.replace("<left>600</left>", "<left>750</left>");
  text.insert(to, "\n" + second);
  ASSERT_TRUE(testenv::WriteTextFile(ProgramFolder() + "/Screens/TwoColumns.xml", text.toUtf8()));

  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "bound");
    testenv::RowBound rowBound(cancel ? "Cancel" : "bound", kRowBoundMs);
    ChooseWell();
    ASSERT_TRUE(Open("TwoColumns.xml"));
    prompter.Clear();
    server->SetFault(witsml::RequestKind::MudLogs, {witsml::FaultMode::Delay, kStallMs, -1});
    const int asked = Seen(witsml::RequestKind::MudLogs);
    bool clicked = false;
    QTimer clicker;
    if (cancel)
      CancelOnceHeld(clicker, clicked);
    const int entries = LogEntries("RequestMudLogID");
    HeldClock held(*server);
    main->btnRunClick();
    // Each wait that ends without the answer writes its entry.
    ASSERT_TRUE(WaitFor([&] { return LogEntries("RequestMudLogID") > entries; },
                        2 * TMDIForm::kLookUpWaitMs + kStepSlackMs))
        << "the mud-log look-up's end was not logged";
    const qint64 waited = held.Ms();
    ASSERT_TRUE(Settle(2 * TMDIForm::kLookUpWaitMs + kStepSlackMs));
    EXPECT_EQ(clicked, cancel);
    EXPECT_EQ(LogEntries("RequestMudLogID"), entries + 1) << "the columns waited more than once";
    if (!cancel) {
      EXPECT_LT(waited, WithinBound(TMDIForm::kLookUpWaitMs));
    }
    // A cancelled look-up is over and its columns are named; one that ran
    // out its wait is still awaited, and they are not.
    EXPECT_EQ(Told("Lithology Lithology doesn't load"), cancel);
    EXPECT_EQ(Told("Lithology Lithology2 doesn't load"), cancel);
    // The held request is the only one: the answer is awaited, not asked again.
    EXPECT_EQ(Seen(witsml::RequestKind::MudLogs) + server->Delaying(), asked + 1);
    server->ClearFaults();
    server->ReleaseHeld();
    for (TMDIForm* s : main->ScreenWindows())
      main->CloseMenuItemClick(s->ScreenId);
  }
}

// A mud-log answer that comes after the wait gave it up is kept: the
// columns' downloads start when it comes and the columns fill.
TEST_F(SlowServer, AMudLogAnswerAfterTheWaitFillsTheColumns) {
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  prompter.Clear();
  server->SetFault(witsml::RequestKind::MudLogs, {witsml::FaultMode::Delay, 7000, -1});
  main->btnRunClick();
  ASSERT_TRUE(Settle(TMDIForm::kLookUpWaitMs + kStepSlackMs));
  TMDIForm* w = main->ActiveScreen();
  EXPECT_FALSE(Told("Lithology Lithology doesn't load")) << "the column was named while its answer was on its way";
  EXPECT_TRUE(WaitFor([&] { return ColumnFilled(w); }, 20000)) << "the late answer was thrown away";
  EXPECT_TRUE(WaitFor([&] { return !w->HistoryIncomplete(); }, 5000))
      << "the history stayed incomplete";
  EXPECT_EQ(w->RunState(), ScreenRunState::Running);
}

// A history request that always fails is told once: Pause and Run resume
// the screen as it was, and Refresh asks the failed curves again.
TEST_F(SlowServer, AFailedCurveIsToldOnceAndAskedAgainByRefresh) {
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  server->SetFault(witsml::RequestKind::LogData, {witsml::FaultMode::ServerError, 0, -1});
  prompter.Clear();
  main->btnRunClick();
  ASSERT_TRUE(Settle(30000));
  TMDIForm* w = main->ActiveScreen();
  EXPECT_TRUE(Told("doesn't load beacause of Inernal Server Error"));
  EXPECT_TRUE(w->HistoryIncomplete());
  const QList<QWidget*> built = w->findChildren<QWidget*>();
  prompter.Clear();
  const int asked = Seen(witsml::RequestKind::LogData);
  main->btnRunClick();
  ASSERT_EQ(w->RunState(), ScreenRunState::Paused);
  main->btnRunClick();
  ASSERT_TRUE(Settle(30000));
  EXPECT_EQ(main->ActiveScreen(), w);
  EXPECT_EQ(w->RunState(), ScreenRunState::Running);
  EXPECT_EQ(w->findChildren<QWidget*>(), built) << "Run on a paused screen rebuilt it";
  EXPECT_EQ(Seen(witsml::RequestKind::LogData), asked) << "Run on a paused screen downloaded again";
  EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
  server->ClearFaults();
  main->btnRefreshCurrentScreenClick();
  ASSERT_TRUE(Settle(30000));
  EXPECT_GT(Seen(witsml::RequestKind::LogData), asked) << "Refresh did not ask the failed curve again";
  EXPECT_FALSE(main->ActiveScreen()->HistoryIncomplete());
}

// The download's bound counts silence, not rounds of windows: replies that
// trickle in over a slow link, each taking twice the bound while its bytes
// keep coming, all arrive; a server that sends nothing for the bound is
// given up.
TEST_F(SlowServer, ADownloadWhoseBytesKeepComingIsNotGivenUp) {
  constexpr int kBoundMs = 4000;
  struct Case {
    const char* name;
    witsml::Fault fault;
    bool givenUp;
  } cases[] = {
      {"trickling", {witsml::FaultMode::Trickle, 1000, -1}, false},
      {"silent", {witsml::FaultMode::Delay, 3 * kBoundMs, -1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::RowBound rowBound(c.name, kRowBoundMs);
    ChooseWell();
    TMDIForm* w = Open("DrillingOverview.xml");
    ASSERT_TRUE(w);
    w->Seams().HistoryWaitMs = kBoundMs;
    prompter.Clear();
    const int entries = LogEntries("the server sent no history");
    server->SetFault(witsml::RequestKind::LogData, c.fault);
    main->btnRunClick();
    ASSERT_TRUE(Settle(60000));
    server->ClearFaults();
    EXPECT_EQ(LogEntries("the server sent no history") > entries, c.givenUp) << ErrorLogText().toStdString();
    EXPECT_EQ(Told("doesn't load"), c.givenUp) << prompter.MessageTexts().join("|").toStdString();
    EXPECT_EQ(w->HistoryIncomplete(), c.givenUp);
    main->CloseMenuItemClick(w->ScreenId);
  }
}

} // namespace
