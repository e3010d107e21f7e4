// The main window's boxes held open as a user reads them, while late
// answers arrive under them (the lists, the mapping downloads, a running
// screen's replies, the toolbar's timer): the program keeps answering, does
// nothing twice, and uses or drops each late answer as its step says.
#include "SessionRig.h"

#include "common/EpicDate.h"
#include "controls/TimeTrack.h"
#include "support/MainThreadProbe.h"
#include "support/RowBound.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/FrmSetting.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/document/PrintJobWriter.h"
#include "viewer/document/SessionFiles.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <pugixml.hpp>

namespace {

using witsml::Fault;
using witsml::FaultMode;
using witsml::RequestKind;

const char* kHeldMappingError =
    "There's been a connection error while downloading the mapping values. \nPlease try again "
    "later.";
const char* kCommunicationError = "Communication Error.";
const char* kRefused = "The data server refused the session.";

// Longer than a toolbar tick (3 s), so that one comes under every box.
constexpr int kHoldMs = 3500;

bool LoadingShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TFrmLoading*>(w) && w->isVisible())
      return true;
  return false;
}

// Watches a box while the scripted prompter holds it: what came under it.
class UnderTheBox {
public:
  UnderTheBox(platform::ScriptedPrompter& prompter, TMainForm& main, TMDIForm* screen,
              std::function<bool()> late)
      : m_prompter(prompter), m_screen(screen), m_late(std::move(late)),
        m_probe([&prompter] { return prompter.OpenBoxes() > 0; }) {
    QObject::connect(main.ToolBarTimer(), &QTimer::timeout, &m_poll, [this] {
      if (m_prompter.OpenBoxes() > 0)
        ++ticks;
    });
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
    m_poll.start(20);
  }
  void Stop() {
    m_poll.stop();
    m_probe.Stop();
  }
  int WorstMs() const { return m_probe.WorstMs(); }

  bool opened = false;
  bool lateCame = false;      // the late answer came while the box was up
  int64_t goodAtOpen = 0;     // the running screen's last good reply then
  int64_t goodAtClose = 0;    // and when the box went
  int ticks = 0;              // toolbar ticks under the box
  int mostOpen = 0;           // boxes up at once

private:
  void Look() {
    const int open = m_prompter.OpenBoxes();
    mostOpen = std::max(mostOpen, open);
    // A box over a box: the ones still to come are answered at once, so
    // that a box shown on every pass fails the row here instead of nesting
    // each box's event loop in the last one's for good.
    if (open > 1)
      m_prompter.SetHoldMs(0);
    if (open > 0 && !opened) {
      opened = true;
      if (m_screen)
        goodAtOpen = m_screen->LastGoodData();
    }
    if (open > 0) {
      if (m_late && m_late())
        lateCame = true;
      if (m_screen)
        goodAtClose = m_screen->LastGoodData();
    }
  }

  platform::ScriptedPrompter& m_prompter;
  QPointer<TMDIForm> m_screen;
  std::function<bool()> m_late;
  QTimer m_poll;
  testenv::MainThreadProbe m_probe;
};

class HeldBoxTest : public SessionTest {
protected:
  void SetUp() override {
    m_caseBound = std::make_unique<testenv::RowBound>("the whole case", 3 * kRowBoundMs);
    SessionTest::SetUp();
    m_userBound = main->Seams().UserWaitBoundMs;
  }
  // A screen that runs live on W-001's main bore, its mapping downloaded
  // as the user's pick downloads it.
  TMDIForm* RunningScreen() {
    testenv::RowBound rowBound("the running screen's start", kRowBoundMs);
    rowBound.Waiting("the screen to run with a good reply");
    main->txtWellDropDown();
    PickWell("W-001");
    main->txtWellbore()->setCurrentIndex(0);
    main->txtWellboreChange();
    EXPECT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
        << "the wellbore's mapping downloads did not end";
    TMDIForm* w = Open("DrillingOverview.xml");
    if (!w)
      return nullptr;
    main->btnRunClick();
    EXPECT_TRUE(testenv::WaitFor([&] { return w->PlayingFlag && RunIsIn(w); }, 30000))
        << "the screen did not start running";
    EXPECT_TRUE(testenv::WaitFor([&] { return w->LastGoodData() > 0; }))
        << "the running screen had no good reply";
    prompter.Clear();
    return w;
  }
  void PickWell(const char* well) {
    main->txtWell()->setCurrentIndex(main->txtWell()->findData(well));
    main->txtWellChange();
  }
  int Answered(RequestKind kind, int status = 200) const {
    int n = 0;
    for (const witsml::Exchange& e : server->Exchanges())
      n += e.kind == kind && e.status == status;
    return n;
  }
  int Boxes(const char* text) const {
    int n = 0;
    for (const QString& t : prompter.MessageTexts())
      n += t.startsWith(QString::fromLatin1(text));
    return n;
  }
  // What every row asks of the time the box was up: the user's thread
  // answered, one box at a time, the running screen went on with its
  // replies and the toolbar with its ticks.
  void ExpectLiveUnder(const UnderTheBox& under, bool screenLive = true) {
    EXPECT_TRUE(under.opened) << "no box was held";
    EXPECT_LT(under.WorstMs(), testenv::kAnsweredMs) << "the program stood still under the box";
    EXPECT_EQ(under.mostOpen, 1) << "a second box came over the first";
    EXPECT_GE(under.ticks, 1) << "the toolbar timer did not tick under the box";
    if (screenLive) {
      EXPECT_GE(under.goodAtClose - under.goodAtOpen, 1) << "the screen's replies stopped under the box";
    }
    EXPECT_EQ(prompter.OpenBoxes(), 0);
  }

  int m_userBound = 0;
  std::unique_ptr<testenv::RowBound> m_caseBound;
};

} // namespace

// The lists' failures: Refresh Wells and a well's pick that time out (their
// late replies come under the box and are dropped: the step gave them up)
// or get a reply that is no XML. The boxes keep what they showed, and the
// next try works.
TEST_F(HeldBoxTest, AListsFailureBoxHeldWhileItsLateReplyAndTheScreensRepliesCome) {
  TMDIForm* w = RunningScreen();
  ASSERT_TRUE(w);
  const struct Row {
    const char* name;
    RequestKind kind;
    Fault fault;
    std::function<void()> step;
    // What the boxes show after the failure, and once the server answers.
    std::function<bool()> kept;
    std::function<bool()> done;
  } rows[] = {
      {"Refresh Wells, timed out", RequestKind::Wells, {FaultMode::Delay, 2500, 1},
       [&] { main->btnRefreshWellboreClick(); },
       [&] { return main->txtWell()->count() == 2 && main->WellList().size() == 2; },
       [&] { return main->txtWell()->count() == 2; }},
      {"Refresh Wells, no XML", RequestKind::Wells, {FaultMode::NotXml, 0, 1},
       [&] { main->btnRefreshWellboreClick(); },
       [&] { return main->txtWell()->count() == 2 && main->WellList().size() == 2; },
       [&] { return main->txtWell()->count() == 2; }},
      {"a well's pick, timed out", RequestKind::Wellbores, {FaultMode::Delay, 2500, 1},
       [&] { PickWell("W-002"); },
       [&] { return main->txtWellbore()->count() == 0; },
       [&] { return main->txtWellbore()->count() == 1; }},
      {"a well's pick, no XML", RequestKind::Wellbores, {FaultMode::NotXml, 0, 1},
       [&] { PickWell("W-002"); },
       [&] { return main->txtWellbore()->count() == 0; },
       [&] { return main->txtWellbore()->count() == 1; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testenv::RowBound rowBound(row.name, kRowBoundMs);
    rowBound.Waiting("the failure's box to be held and the step to end");
    server->ClearFaults();
    prompter.Clear();
    main->Seams().UserWaitBoundMs = 1500;
    server->SetFault(row.kind, row.fault);
    const int answered = Answered(row.kind);
    const bool late = row.fault.mode == FaultMode::Delay;
    prompter.PushAnswer(platform::mbOK, kHoldMs);
    UnderTheBox under(prompter, *main, w, [&] { return Answered(row.kind) > answered; });
    row.step();
    under.Stop();
    ExpectLiveUnder(under);
    if (late) {
      EXPECT_TRUE(under.lateCame) << "the late reply did not come under the box";
    }
    EXPECT_EQ(prompter.MessageTexts().size(), 1);
    EXPECT_EQ(Boxes(kCommunicationError), 1);
    EXPECT_TRUE(row.kept()) << "a failed list shown as the server's";
    // Nothing more comes of the reply given up.
    testenv::WaitFor([] { return false; }, 300);
    EXPECT_TRUE(row.kept());
    EXPECT_EQ(prompter.MessageTexts().size(), 1);
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(main->isEnabled());

    server->ClearFaults();
    main->Seams().UserWaitBoundMs = m_userBound;
    prompter.Clear();
    rowBound.Waiting("the next try's answer");
    row.step();
    EXPECT_TRUE(row.done()) << "the next try did not do its work";
    EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
  }
  EXPECT_TRUE(w->PlayingFlag);
}

// The mapping downloads' box: one download failed at once (or the wait
// timed out) while the other, or both, come in under the box. They are
// saved, the box comes once, and the main window is back when it goes.
TEST_F(HeldBoxTest, TheMappingBoxHeldWhileTheOtherDownloadEnds) {
  TMDIForm* w = RunningScreen();
  ASSERT_TRUE(w);
  using HelperAppManager::CheckExistMapping;
  const auto realtime = [] {
    return CheckExistMapping(HelperAppManager::RealtimeMapping, "W-002", "WB-002-1");
  };
  const auto logs = [] { return CheckExistMapping(HelperAppManager::LogMapping, "W-002", "WB-002-1"); };
  const struct Row {
    const char* name;
    int boundMs;
    std::vector<std::pair<RequestKind, Fault>> faults;
    bool logsSaved;
  } rows[] = {
      {"the log mapping fails, the real-time one comes under the box", 200000,
       {{RequestKind::WellLogs, {FaultMode::ServerError, 0, 1}},
        {RequestKind::RealtimeObjects, {FaultMode::Delay, 1500, 1}}},
       false},
      {"the wait times out, both come under the box", 1500,
       {{RequestKind::WellLogs, {FaultMode::Delay, 2500, 1}},
        {RequestKind::RealtimeObjects, {FaultMode::Delay, 2500, 1}}},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testenv::RowBound rowBound(row.name, kRowBoundMs);
    rowBound.Waiting("the mapping box to be held and the pick to end");
    server->ClearFaults();
    localdb::DeleteMapping("W-002", "WB-002-1");
    PickWell("W-002");
    ASSERT_EQ(main->txtWellbore()->count(), 1);
    main->txtWellbore()->setCurrentIndex(0);
    prompter.Clear();
    main->Seams().UserWaitBoundMs = row.boundMs;
    for (const auto& [kind, fault] : row.faults)
      server->SetFault(kind, fault);
    prompter.PushAnswer(platform::mbOK, kHoldMs);
    UnderTheBox under(prompter, *main, w, realtime);
    main->txtWellboreChange();
    under.Stop();
    ExpectLiveUnder(under);
    EXPECT_TRUE(under.lateCame) << "the download did not end under the box";
    EXPECT_EQ(prompter.MessageTexts(), QStringList{kHeldMappingError});
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->LoadingForm(), nullptr);
    EXPECT_FALSE(LoadingShown());
    rowBound.Waiting("the mapping downloads to end");
    EXPECT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
        << "the mapping downloads did not end";
    EXPECT_TRUE(realtime());
    EXPECT_EQ(logs(), row.logsSaved);
    EXPECT_EQ(prompter.MessageTexts().size(), 1) << "the downloads' end was told again";
    EXPECT_EQ(main->SelectedWellID(), "W-002");
  }
  main->Seams().UserWaitBoundMs = m_userBound;
  EXPECT_TRUE(w->PlayingFlag);
}

// The session refused while a screen runs: its box comes once, and is held
// while the refused passes go on; the screen's title says since when.
TEST_F(HeldBoxTest, TheRefusedSessionBoxHeldWhileRefusedPassesGoOn) {
  TMDIForm* w = RunningScreen();
  ASSERT_TRUE(w);
  testenv::RowBound rowBound("the session refused", kRowBoundMs);
  const QString caption = w->ScreenCaption();
  const int refused = Answered(RequestKind::RealtimeValues, 401);
  // Every box is held, so that one shown again on a later pass comes over
  // the first (or after it) and is counted.
  prompter.SetHoldMs(kHoldMs);
  UnderTheBox under(prompter, *main, w,
                    [&] { return Answered(RequestKind::RealtimeValues, 401) >= refused + 2; });
  server->ExpireTokens();
  rowBound.Waiting("the refused-session box to come and go");
  ASSERT_TRUE(testenv::WaitFor([&] { return under.opened && prompter.OpenBoxes() == 0; }, 15000))
      << (under.opened ? "the refused-session box stayed up" : "no refused-session box came");
  under.Stop();
  prompter.SetHoldMs(0);
  ExpectLiveUnder(under, false);
  EXPECT_TRUE(under.lateCame) << "no refused pass came under the box";
  rowBound.Waiting("the screen's title to say since when it had no data");
  EXPECT_TRUE(testenv::WaitFor([&] { return w->windowTitle().startsWith(caption + " - no data since "); }))
      << "the title says " << w->windowTitle().toStdString();
  const int passes = Answered(RequestKind::RealtimeValues, 401);
  rowBound.Waiting("two more refused passes");
  EXPECT_TRUE(testenv::WaitFor([&] { return Answered(RequestKind::RealtimeValues, 401) >= passes + 2; }))
      << "the refused passes stopped after the box";
  EXPECT_EQ(Boxes(kRefused), 1) << "the refused-session box came again";
  EXPECT_EQ(prompter.MessageTexts().size(), 1);
}

// The Exit question held while the screen runs and a mapping download
// ends under it: No keeps everything running; Yes saves the session once,
// with the running screen, and closes.
TEST_F(HeldBoxTest, TheExitQuestionHeldWhileTheScreenRunsAndADownloadEnds) {
  TMDIForm* w = RunningScreen();
  ASSERT_TRUE(w);
  const QString path = sessionfile::SavedScreensPath("driller");
  for (const int answer : {int(platform::mbNo), int(platform::mbYes)}) {
    SCOPED_TRACE(answer == platform::mbYes ? "Yes" : "No");
    testenv::RowBound rowBound(answer == platform::mbYes ? "Yes" : "No", kRowBoundMs);
    rowBound.Waiting("the Exit question to be held and the close to end");
    prompter.Clear();
    QFile::remove(path);
    // A mapping download on its way, as an activation leaves one.
    localdb::DeleteMapping("W-002", "WB-002-1");
    server->SetFault(RequestKind::RealtimeObjects, {FaultMode::Delay, 1500, 1});
    main->txtWellbore()->clear();
    main->txtWellbore()->addItem("B-2 Main Bore", QStringList{"WB-002-1", "W-002"});
    main->txtWellbore()->setCurrentIndex(0);
    main->Seams().UserWaitBoundMs = 300;  // the pick's wait gives up at once; the download goes on
    prompter.PushAnswer(platform::mbOK);  // the pick's mapping box
    main->txtWellboreChange();
    main->Seams().UserWaitBoundMs = m_userBound;
    ASSERT_GT(main->MappingThreadsRunning(), 0);
    prompter.Clear();
    // The pick chose W-002: the screen in front is on W-001 still.
    prompter.PushAnswer(answer, kHoldMs);
    UnderTheBox under(prompter, *main, w, [&] {
      return HelperAppManager::CheckExistMapping(HelperAppManager::RealtimeMapping, "W-002",
                                                 "WB-002-1");
    });
    main->close();
    under.Stop();
    ExpectLiveUnder(under);
    EXPECT_TRUE(under.lateCame) << "the download did not end under the box";
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"Are you Sure You Want to exit?"});
    if (answer == platform::mbNo) {
      EXPECT_TRUE(main->isVisible());
      EXPECT_EQ(Windows(), 1);
      EXPECT_FALSE(QFile::exists(path));
      const int64_t good = w->LastGoodData();
      rowBound.Waiting("a good reply after No");
      EXPECT_TRUE(testenv::WaitFor([&] { return w->LastGoodData() > good; }))
          << "the screen stopped after No";
      continue;
    }
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Windows(), 0);
    const auto saved = sessionfile::ReadSavedScreens(path);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Screens.size(), 1u);
    EXPECT_EQ(saved->Screens[0].Record.WellID, "W-001");
    EXPECT_EQ(saved->Screens[0].Record.Playing, 1);
  }
}

// The login's failure box, its wait timed out, held while the late reply
// comes: the attempt given up logs nobody in; the next one does.
TEST_F(HeldBoxTest, TheLoginFailureBoxHeldWhileTheLateReplyComes) {
  testenv::RowBound rowBound("the login's failure", kRowBoundMs);
  rowBound.Waiting("the login's failure box to be held and the attempt to end");
  const int bound = TLogin::LoginWaitBoundMs;
  TLogin::LoginWaitBoundMs = 1500;
  server->SetFault(RequestKind::Login, {FaultMode::Delay, 2500, 1});
  const int answered = Answered(RequestKind::Login);
  TLogin login(main.get(), main->session());
  login.txtUserName->setText("driller");
  login.txtPassword->setText("s3cret");
  prompter.PushAnswer(platform::mbOK, kHoldMs);
  UnderTheBox under(prompter, *main, nullptr, [&] { return Answered(RequestKind::Login) > answered; });
  login.btnOkClick();
  under.Stop();
  TLogin::LoginWaitBoundMs = bound;
  EXPECT_TRUE(under.opened);
  EXPECT_LT(under.WorstMs(), testenv::kAnsweredMs);
  EXPECT_TRUE(under.lateCame) << "the late reply did not come under the box";
  EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."});
  EXPECT_FALSE(login.LoginDone);
  EXPECT_TRUE(login.Token.isEmpty());
  testenv::WaitFor([] { return false; }, 300);
  EXPECT_FALSE(login.LoginDone);
  EXPECT_FALSE(LoadingShown());

  prompter.Clear();
  rowBound.Waiting("the next login");
  login.btnOkClick();
  EXPECT_TRUE(login.LoginDone);
  EXPECT_FALSE(login.Token.isEmpty());
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

// A history screen downloads the whole of its wells' logs: two days of them
// keep that short in the sanitizer builds on a loaded machine.
class HeldPrintTest : public HeldBoxTest {
protected:
  int HistoryDays() const override { return 2; }
};

// Print on a history screen asks first, naming the start of the 24 hours it
// prints; the screen's auto-scroll moves its track while the question is
// read. What is printed is what the box named.
TEST_F(HeldPrintTest, TheQuestionHeldWhileTheTrackScrollsPrintsTheStartItNamed) {
  const QString file = ScreenCopy("DrillingOverview.xml", "<HistoryScreen>false</HistoryScreen>",
                                  "<HistoryScreen>true</HistoryScreen>", "history/Overview.xml");
  main->txtWellDropDown();
  PickWell("W-001");
  main->txtWellbore()->setCurrentIndex(0);
  main->txtWellboreChange();
  // The history download, in a sanitizer build beside the other test
  // programs, and the question held.
  testenv::RowBound rowBound("the print question", 120000 + kRowBoundMs);
  rowBound.Waiting("the mapping downloads to end");
  ASSERT_TRUE(testenv::WaitFor([&] { return main->MappingThreadsRunning() == 0; }))
      << "the mapping downloads did not end";
  TMDIForm* w = Open(file);
  ASSERT_TRUE(w && w->HistoryScreen);
  main->btnRunClick();
  rowBound.Waiting("the history screen's download");
  ASSERT_TRUE(testenv::WaitFor([&] { return w->PlayingFlag && RunIsIn(w); }, 120000))
      << "the history screen's download did not end";
  auto* track = w->findChild<TGraphicControl2*>();
  ASSERT_TRUE(track);
  QScrollArea* box = nullptr;
  for (QWidget* p = track->parentWidget(); p && !box; p = p->parentWidget())
    box = qobject_cast<QScrollArea*>(p);
  ASSERT_TRUE(box);
  auto* autoScroll = w->findChild<QTimer*>("GraphAutoScrollTimer");
  ASSERT_TRUE(autoScroll);
  // The user scrolled away from the newest rows; the next auto-scroll,
  // soon, brings them back into view.
  QScrollBar* bar = box->verticalScrollBar();
  rowBound.Waiting("the track to take the scroll");
  ASSERT_TRUE(testenv::WaitFor([&] {
    bar->setValue(bar->maximum() / 2);
    return bar->maximum() > 0 && bar->value() == bar->maximum() / 2;
  })) << "the track did not scroll";
  const int scrolledTo = bar->value();
  autoScroll->start(500);
  prompter.Clear();
  prompter.PushAnswer(platform::mbOK, 1500);
  QFile::remove(HelperAppManager::PrintJobFilePath());
  rowBound.Waiting("the print question to be held and the job to be written");
  main->GraphListPopUpMenuPopup();
  ASSERT_FALSE(main->GraphListPopUpMenu()->actions().isEmpty());
  main->GraphListPopUpMenu()->actions().front()->trigger();
  ASSERT_GE(prompter.MessageTexts().size(), 1);
  EXPECT_NE(bar->value(), scrolledTo) << "the track did not scroll under the box";
  QFile job(HelperAppManager::PrintJobFilePath());
  ASSERT_TRUE(job.open(QIODevice::ReadOnly));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(job.readAll().constData()));
  const long long start = doc.document_element().child("startIndex").text().as_llong();
  const QString named = prompter.MessageTexts().back();
  EXPECT_EQ(named.toStdString(), "This is a history screen, 24 Hours starts from :" +
                                     GetDateFromEpic(start) + " will be printed.")
      << "the job prints from another start than the box named";
}

// The session cannot be saved at Exit: "Exit anyway?" is held while the
// screen runs on. No keeps it running, the next Exit saves it.
TEST_F(HeldBoxTest, TheSaveFailureQuestionHeldWhileTheScreenRuns) {
  TMDIForm* w = RunningScreen();
  ASSERT_TRUE(w);
  // A folder where the file should be: the save is refused.
  const QString path = sessionfile::SavedScreensPath("driller");
  ASSERT_TRUE(QDir().mkpath(path));
  testenv::RowBound rowBound("the save failure", kRowBoundMs);
  rowBound.Waiting("the save failure question to be held and the close to end");
  prompter.PushAnswer(platform::mbYes);  // "Are you Sure You Want to exit?"
  prompter.PushAnswer(platform::mbNo, kHoldMs);
  UnderTheBox under(prompter, *main, w, {});
  main->close();
  under.Stop();
  ExpectLiveUnder(under);
  ASSERT_EQ(prompter.MessageTexts().size(), 2);
  EXPECT_TRUE(prompter.MessageTexts()[1].startsWith("The session could not be saved."));
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(Windows(), 1);
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(main->isEnabled());
  const int64_t good = w->LastGoodData();
  rowBound.Waiting("a good reply after No");
  EXPECT_TRUE(testenv::WaitFor([&] { return w->LastGoodData() > good; })) << "the screen stopped after No";

  ASSERT_TRUE(QDir(path).removeRecursively());
  rowBound.Waiting("the next Exit");
  prompter.Clear();
  prompter.PushAnswer(platform::mbYes);
  main->close();
  EXPECT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_FALSE(main->isVisible());
  const auto saved = sessionfile::ReadSavedScreens(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Screens.size(), 1u);
}

// The settings' connection check timed out: its box is held while the
// late answer comes, which tells nothing more.
TEST_F(HeldBoxTest, TheConnectionCheckBoxHeldWhileTheLateAnswerComes) {
  TMDIForm* w = RunningScreen();
  ASSERT_TRUE(w);
  testenv::RowBound rowBound("the connection check", kRowBoundMs);
  rowBound.Waiting("the settings, the check's box held and the check's end");
  main->Seams().UserWaitBoundMs = 1500;
  server->SetFault(RequestKind::Login, {FaultMode::Delay, 2500, 1});
  const int answered = Answered(RequestKind::Login);
  std::unique_ptr<UnderTheBox> under;
  bool checked = false;
  OnNextModal([&](QWidget* m) {
    auto* d = qobject_cast<TFrmSetting*>(m);
    ASSERT_TRUE(d);
    d->txtServer->setText(QString::fromStdString(server->Url()));
    prompter.PushAnswer(platform::mbOK, kHoldMs);
    under = std::make_unique<UnderTheBox>(prompter, *main, w,
                                          [&] { return Answered(RequestKind::Login) > answered; });
    d->btnCheckConnectionClick();
    under->Stop();
    checked = true;
    testenv::WaitFor([] { return false; }, 300);
    d->btnCancel->click();
  });
  main->btnSettingClick();
  main->Seams().UserWaitBoundMs = m_userBound;
  ASSERT_TRUE(checked) << "the settings did not come up";
  ExpectLiveUnder(*under);
  EXPECT_TRUE(under->lateCame) << "the late answer did not come under the box";
  EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."});
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(main->isEnabled());
}

// Exit pressed as the viewer comes up: its start-up timer reopens the
// saved screens under the question. No keeps them open; Yes saves them as
// they were saved, once, and closes.
TEST_F(HeldBoxTest, TheExitQuestionHeldWhileTheStartUpReopensTheSavedScreens) {
  const QString path = sessionfile::SavedScreensPath("driller");
  for (const int answer : {int(platform::mbNo), int(platform::mbYes)}) {
    SCOPED_TRACE(answer == platform::mbYes ? "Yes" : "No");
    testenv::RowBound rowBound(answer == platform::mbYes ? "Yes" : "No", kRowBoundMs);
    rowBound.Waiting("the screens to open, the session to be saved and the viewer to start again");
    ASSERT_TRUE(Open("DrillingOverview.xml"));
    ASSERT_TRUE(Open("DepthScreen.xml"));
    prompter.PushAnswer(platform::mbYes);
    main->close();
    main.reset();
    ASSERT_EQ(sessionfile::ReadSavedScreens(path)->Screens.size(), 2u);
    Start();
    main->LoadTimer()->start();
    prompter.PushAnswer(answer, 1500);
    rowBound.Waiting("the Exit question to be held while the saved screens reopen");
    main->close();
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"Are you Sure You Want to exit?"});
    EXPECT_FALSE(main->LoadTimer()->isActive());
    if (answer == platform::mbNo) {
      EXPECT_TRUE(main->isVisible());
      EXPECT_EQ(Windows(), 2) << "the saved screens did not reopen under the question";
      main->CloseAllScreens();
      continue;
    }
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Windows(), 0);
    const auto saved = sessionfile::ReadSavedScreens(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Screens.size(), 2u) << "the reopened screens were not saved, or saved twice";
  }
}
