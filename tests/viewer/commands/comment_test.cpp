// The comment box against the simulated server: the message request as
// sent, a refused message, closing the window during a send; the row
// colours and the scroll back to older messages.
#include "CommandsRig.h"

#include "common/XmlRead.h"
#include "support/MainThreadProbe.h"
#include "support/RowBound.h"
#include "support/SessionLogin.h"
#include "support/StalledFile.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using witsml::FaultMode;
using witsml::RequestKind;

namespace {
class CommentTest : public CommandsTest {
protected:
  void SetUp() override {
    CommandsTest::SetUp();
    session.SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
    testenv::StartSim(server, session, ProgramFolder());
    commands.session = &session;
    commands.now = 1781004645;  // 2026-06-09 11:30:45 UTC
  }
  void TearDown() override {
    window.reset();
    // A send the window gave up reads the session until it ends.
    JoinAbandonedThreads();
    server.reset();
    CommandsTest::TearDown();
  }
  TMDIForm* BuildForWell() {
    Build();
    window->WellID = "W-001";
    window->WellboreID = "WB-001-1";
    return window.get();
  }
  bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  Session session;
  std::unique_ptr<witsml::SimServer> server;
};
} // namespace

TEST_F(CommentTest, SendingPostsTheMemoAsTypedWithTheUtcTimeAndEmptiesIt) {
  testenv::RowBound rowBound("a send", 60000);
  BuildForWell();
  auto* memo = Control<QPlainTextEdit>("Msgbox12");
  auto* send = Control<QToolButton>("btnSendMessage12");
  ASSERT_TRUE(memo && send);
  memo->setPlainText("Kick <b>& check");
  send->click();
  EXPECT_FALSE(memo->isEnabled()) << "one message at a time";
  rowBound.Waiting("the memo back after the send");
  ASSERT_TRUE(WaitFor([&] { return memo->isEnabled(); })) << "the send did not end";
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  const auto ex = server->Exchanges();
  ASSERT_EQ(ex.size(), 2u);
  for (const witsml::Exchange& e : ex) {
    EXPECT_EQ(e.values.at("Message"), "Kick <b>& check");
    EXPECT_EQ(e.values.at("time"), "2026-06-09 11:30:45");
    EXPECT_EQ(e.values.at("wellID"), "W-001");
    EXPECT_EQ(e.values.at("wellboreID"), "WB-001-1");
  }
  EXPECT_EQ(ex[0].kind, RequestKind::SubmitMessage);
}

TEST_F(CommentTest, AMessageTheServerRefusesStaysInTheMemoAndTheUserIsTold) {
  testenv::RowBound rowBound("a refused send", 60000);
  rowBound.Waiting("the memo back after the send");
  BuildForWell();
  window->WellboreID = "WB-none";  // the server answers a negative Result
  auto* memo = Control<QPlainTextEdit>("Msgbox12");
  memo->setPlainText("lost?");
  Control<QToolButton>("btnSendMessage12")->click();
  ASSERT_TRUE(WaitFor([&] { return memo->isEnabled(); })) << "the send did not end";
  EXPECT_EQ(memo->toPlainText(), "lost?");
  EXPECT_EQ(prompter.MessageTexts(), QStringList{"Message not Sent..."});
}

// The window closed while the server holds its message back: the send is
// given up (its worker told to stop and left to end by itself), the close
// and the user's thread wait for none of it, and nothing more is sent.
TEST_F(CommentTest, ClosingTheWindowDuringASendIsSafe) {
  testenv::RowBound rowBound("closing during a send", 60000);
  BuildForWell();
  // Held far longer than the user's thread may stand still: a close that
  // joined the worker unstopped would wait it out; one that stopped it and
  // then joined it ends soon, and shows in the workers given up.
  server->SetFault(RequestKind::SubmitMessage, {FaultMode::Delay, 15000, 1});
  Control<QPlainTextEdit>("Msgbox12")->setPlainText("slow");
  Control<QToolButton>("btnSendMessage12")->click();
  rowBound.Waiting("the server to hold the message");
  ASSERT_TRUE(WaitFor([&] { return server->Delaying() == 1; }, 10000))
      << "the message did not reach the server";
  const size_t givenUp = ThreadsGivenUp();
  testenv::MainThreadProbe probe([this] { return server->Delaying() > 0; });
  rowBound.Waiting("the close to return");
  QElapsedTimer t;
  t.start();
  window->close();
  window.reset();
  const qint64 closeMs = t.elapsed();
  probe.Stop();
  EXPECT_LT(closeMs, testenv::kAnsweredMs) << "the close waited for the send";
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the user's thread waited for the send";
  EXPECT_EQ(ThreadsGivenUp(), givenUp + 1) << "the close did not give the send up: it was joined";
  rowBound.Waiting("the given-up send's worker to end");
  EXPECT_TRUE(WaitFor([] { return AbandonedThreads() == 0; }, 15000)) << "the given-up send did not end";
  int sent = 0;
  for (const witsml::Exchange& e : server->Exchanges())
    sent += e.kind == RequestKind::SubmitRealtimeMessage;
  EXPECT_EQ(sent, 0) << "the message given up went on to its second request";
}

// The window closed while its message's worker cannot end yet (the
// request's template is on a folder that stalls, where no stop reaches
// it): the window goes at once, the user's thread never waits for the
// worker, and the message given up reaches no server.
TEST_F(CommentTest, ClosingTheWindowDoesNotWaitForASendThatCannotEndYet) {
  testenv::RowBound rowBound("closing during a stalled send", 60000);
  BuildForWell();
  testenv::StalledFile stalled(ProgramFolder() + "/XMLRequests/SubmitMessageRequest.txt");
  ASSERT_TRUE(stalled.Made());
  Control<QPlainTextEdit>("Msgbox12")->setPlainText("held");
  Control<QToolButton>("btnSendMessage12")->click();
  rowBound.Waiting("the send to read its stalled template");
  ASSERT_TRUE(WaitFor([&] { return stalled.Reading(); }, 10000)) << "the send did not read its template";
  rowBound.Waiting("the close to return");
  testenv::MainThreadProbe probe([&stalled] { return !stalled.Released(); });
  stalled.ReleaseAfter(5000);
  QElapsedTimer t;
  t.start();
  window->close();
  window.reset();
  const qint64 closeMs = t.elapsed();
  WaitFor([] { return false; }, 300);
  probe.Stop();
  EXPECT_LT(closeMs, testenv::kAnsweredMs) << "the close waited for the worker";
  EXPECT_FALSE(stalled.Released()) << "the window stayed until the worker could end";
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the user's thread waited for the worker";
  stalled.Release();
  rowBound.Waiting("the given-up send's worker to end");
  EXPECT_TRUE(WaitFor([] { return AbandonedThreads() == 0; }, 15000)) << "the given-up send did not end";
  EXPECT_TRUE(server->Exchanges().empty()) << "a message given up was sent";
}

// Each box a send can show, held open as a user reads it, while the other
// comment box's answer (held by the server, let go while the box is up)
// comes in: that memo empties under the box, and each memo ends as its own
// answer says.
TEST_F(CommentTest, TheBoxOfOneSendHeldOpenWhileTheOtherSendsAnswerComes) {
  const struct {
    const char* box;
    bool session;  // false: the send finds no session (its box comes at once)
  } rows[] = {{"refused by the server", true}, {"no session", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.box);
    testenv::RowBound rowBound(row.box, 60000);
    BuildForWell();
    prompter.Clear();
    commands.session = &session;
    server->ClearFaults();
    server->SetFault(RequestKind::SubmitMessage, {FaultMode::Delay, 60000, 1});
    auto* first = Control<QPlainTextEdit>("Msgbox12");
    auto* second = Control<QPlainTextEdit>("Msgbox14");
    ASSERT_TRUE(first && second);
    second->setPlainText("second");
    Control<QToolButton>("btnSendMessage14")->click();
    rowBound.Waiting("the server to hold the other box's message");
    ASSERT_TRUE(WaitFor([&] { return server->Delaying() == 1; }))
        << "the other box's message did not reach the server";
    // The next message request is answered with no XML: not sent.
    server->SetFault(RequestKind::SubmitMessage, {FaultMode::NotXml, 0, 1});
    if (!row.session)
      commands.session = nullptr;
    int boxesWhenEmptied = -1;
    QObject::connect(second, &QPlainTextEdit::textChanged, [&] {
      if (second->toPlainText().isEmpty())
        boxesWhenEmptied = prompter.OpenBoxes();
    });
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
      if (prompter.OpenBoxes() > 0) {
        release.stop();
        server->ReleaseHeld();
      }
    });
    release.start(20);
    prompter.PushAnswer(platform::mbOK, 2000);
    first->setPlainText("first");
    Control<QToolButton>("btnSendMessage12")->click();
    rowBound.Waiting("both sends to end and the box to be held and go");
    ASSERT_TRUE(WaitFor([&] { return first->isEnabled() && second->isEnabled() && prompter.OpenBoxes() == 0 &&
                                     !prompter.MessageTexts().isEmpty(); }))
        << "the sends did not end, or their box did not come and go";
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"Message not Sent..."});
    EXPECT_EQ(first->toPlainText(), "first") << "the text stays for another try";
    EXPECT_TRUE(second->toPlainText().isEmpty());
    EXPECT_EQ(boxesWhenEmptied, 1) << "the other answer did not come while the box was up";
    window.reset();
  }
  commands.session = &session;
}

TEST_F(CommentTest, RowsAlternateTheBoxColoursAndScrollingUpAsksForOneMoreDay) {
  BuildForWell();
  auto* grid = Control<QTableWidget>("DataMsg12");
  auto* odd = Control<QTableWidget>("DataMsg14");
  ASSERT_TRUE(grid && odd);
  grid->setRowCount(4);
  odd->setRowCount(4);
  const struct {
    QTableWidget* g;
    int row;
    bool selected;
    bool changed;
    TColor color;
  } cases[] = {
      {grid, 0, false, true, 65280},    {grid, 1, false, true, 8421504},
      {grid, 2, false, true, 65280},    {grid, 4, false, false, 0},
      {grid, 1, true, false, 0},        {odd, 0, false, true, 0xFF0000},
      {odd, 3, false, true, 0x0000FF},  {grid, -1, false, false, 0},
  };
  for (const auto& c : cases) {
    TColor color = 0;
    EXPECT_EQ(window->MessageGridCellColoring(c.g, c.row, c.selected, color), c.changed) << c.row;
    if (c.changed) {
      EXPECT_EQ(color, c.color) << c.row;
    }
  }

  int downloads = 0;
  window->Seams().StartHistoryDownload = [&](TMDIForm* w) {
    ++downloads;
    EXPECT_TRUE(w->HistoryScrolled);
    EXPECT_FALSE(w->HistoryMode);  // only the box looks back; the screen stays live
    w->CheckLogThreadTimer->start();  // the download now runs
  };
  viewer::ScreenObject* box = Record("CommentBox12");
  const int32_t start = box->WindowTime;
  window->NextGrid1VerticalScroll(grid, 3);  // not at the top
  EXPECT_EQ(downloads, 0);
  window->NextGrid1VerticalScroll(grid, 0);
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(box->WindowTime, start - 86400);
  EXPECT_TRUE(box->LoadFlag);
  EXPECT_TRUE(window->GraphAutoScrollTimer->isActive());
  // While it loads, another scroll to the top asks for nothing.
  window->NextGrid1VerticalScroll(grid, 0);
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(box->WindowTime, start - 86400);
  window->CheckLogThreadTimer->stop();
  // The user's own scrolling reaches it; a misnamed box loads nothing.
  grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(downloads, 2);
  window->CheckLogThreadTimer->stop();
  window->NextGrid1VerticalScroll(odd, 0);
  EXPECT_EQ(downloads, 2);
}
