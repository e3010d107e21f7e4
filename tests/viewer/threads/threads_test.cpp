// The session, the server client and the thread protocol the data threads
// are built on, without the main window.
#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"
#include "support/SessionLogin.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

using witsml::FaultMode;
using witsml::RequestKind;

namespace {

// Fixture for the parts below the main window. Only tests that call StartAndLogIn have a server;
// in the others the pointer stays null and the session serves just to construct clients and jobs.
class ThreadsTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    session.SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
  }
  // The server goes first, then the database connection this thread opened through its own
  // queries, and only then the base class environment, so nothing still uses the program folder
  // when it is taken down.
  void TearDown() override {
    server.reset();
    localdb::CloseThreadDatabase();
    MorwickTest::TearDown();
  }
  // A server and a session logged in to it.
  void StartAndLogIn(bool tls = false) {
    witsml::SimOptions o;
    o.tls = tls;
    testenv::StartSim(server, session, ProgramFolder(), o);
  }
  // Fills the template with the client's own copy of the token, not the session's current one.
  // After a later SetToken the two differ.
  QString WellRequest(const TServerClient& c) const {
    return c.BuildRequest("WellRequest.txt", {reqtpl::Text("@Token", c.Credentials().token)});
  }

  Session session;
  std::unique_ptr<witsml::SimServer> server;
};

// Throws at once, so the run can only end through the exception handling around Execute and not by
// a normal return.
class ThrowingJob : public TViewerJob {
public:
  ThrowingJob() : TViewerJob("TestThread") {}
  void Execute() override { throw std::runtime_error("walker lost its place"); }
};

} // namespace

// Failing and finishing are separate marks: Finish after Fail leaves the failure standing, and a
// second Fail does not replace the text of the first.
TEST_F(ThreadsTest, TheOutcomeKeepsTheFirstError) {
  ThreadOutcome o;
  EXPECT_FALSE(o.Finished());
  o.Fail("first");
  o.Fail("second");
  o.Finish();
  EXPECT_TRUE(o.Failed());
  EXPECT_TRUE(o.Finished());
  EXPECT_EQ(o.Error(), "first");
}

TEST_F(ThreadsTest, AnExceptionOutOfExecuteIsLoggedAndEndsTheRunFailed) {
  // Held outside the block because the job goes away with its thread, while the outcome must still
  // be readable afterwards.
  std::shared_ptr<ThreadOutcome> outcome;
  {
    auto thread = StartJob(std::make_unique<ThrowingJob>());
    outcome = thread->JobAs<ThrowingJob>().Outcome();
    thread->WaitFor();
  }
  EXPECT_TRUE(outcome->Finished());
  EXPECT_TRUE(outcome->Failed());
  EXPECT_EQ(outcome->Error(), "walker lost its place");
  const QString log = ErrorLogText();
  EXPECT_TRUE(log.contains("TestThread")) << log.toStdString();
  EXPECT_TRUE(log.contains("walker lost its place"));
  // Its own class, not a fixed text.
  EXPECT_TRUE(log.contains("runtime_error")) << log.toStdString();
  EXPECT_EQ(ErrorLogBlocks(), 1);
}

TEST_F(ThreadsTest, AModalWaitTakesNoUserInputAndEndsWhenTheWindowGoes) {
  // Ends when the work is done; a key typed meanwhile reaches nothing.
  auto window = std::make_unique<QLineEdit>();
  window->show();
  const auto type = [&] {
    // Posted and not sent, so the key waits in the queue and is delivered by whichever event loop
    // runs next, here the one inside the wait. Qt owns a posted event and deletes it.
    QCoreApplication::postEvent(window.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  };
  type();  // outside a wait the key types
  QCoreApplication::processEvents();
  ASSERT_EQ(window->text(), "a");
  window->clear();
  // Written by the worker and polled by the wait on this thread, hence atomic.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done = true;
  });
  // 20 ms falls well inside the worker's 200 ms, so the key arrives while the wait is running.
  QTimer::singleShot(20, type);
  EXPECT_TRUE(WaitModal(window.get(), [&] { return done.load(); }));
  worker.join();
  // One more round of events shows that the key was dropped by the wait and not merely held back
  // for delivery after it.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->text(), "");

  // The window goes while the wait runs: the wait ends and says so.
  auto* going = new QWidget;
  // The condition below never becomes true, so only the widget's deletion can end this wait. The
  // widget is also the timer's context object.
  QTimer::singleShot(100, going, [going] { delete going; });
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(WaitModal(going, [] { return false; }));
  EXPECT_LT(t.elapsed(), 10000);
}

TEST_F(ThreadsTest, AModalWaitLetsItsCancelButtonThroughAndNothingElse) {
  QWidget window;
  auto* box = new QLineEdit(&window);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
  // Both children start at the window's origin; this sets the button below the box.
  cancel->move(0, 40);
  window.show();
  bool cancelled = false;
  QObject::connect(cancel, &QPushButton::clicked, [&] { cancelled = true; });
  QTimer::singleShot(20, [&] {
    // Posted as the window system posts them: a key for the box, then a
    // click on the button.
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    // Press and release must both lie inside the button to count as a click, so both use its
    // centre.
    const QPointF at = QPointF(cancel->rect().center());
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  });
  QElapsedTimer t;
  t.start();
  // The condition also turns true after 20 seconds, so a click that never gets through fails the
  // check of cancelled below instead of hanging the run.
  EXPECT_TRUE(WaitModal(&window, [&] { return cancelled || t.elapsed() > 20000; }, 20, cancel));
  EXPECT_TRUE(cancelled);
  QCoreApplication::processEvents();
  EXPECT_EQ(box->text(), "");
}

TEST_F(ThreadsTest, TheClientMarksARefusedTokenAndCleansAndChecksEveryReply) {
  StartAndLogIn();
  // A row with both parsed and xmlError false had no document to read: an empty body with status
  // 200 is no XML error, while a body that is not XML is one.
  const struct {
    FaultMode fault;
    int status;
    bool parsed;
    bool xmlError;
    const char* tokenStatus;
  } cases[] = {
      {FaultMode::None, 200, true, false, ""},
      {FaultMode::FFBytes, 200, true, false, ""},
      {FaultMode::Unauthorized, 401, false, false, "401"},
      {FaultMode::ServerError, 500, false, false, ""},
      {FaultMode::EmptyBody, 200, false, false, ""},
      {FaultMode::NotXml, 200, false, true, ""},
      {FaultMode::CloseWithoutReply, HTTP_STATUS_RECEIVE_ERROR, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(witsml::FaultModeName(c.fault));
    // Without this the "401" left by the Unauthorized row would still stand in the ServerError
    // row, which expects an empty status.
    session.SetTokenStatus("");
    server->ClearFaults();
    if (c.fault != FaultMode::None)
      server->SetFault(RequestKind::Wells, {c.fault, 0, 1});
    // A new client for each row, so no row depends on what an earlier exchange left behind in the
    // client.
    TServerClient client(session);
    int wells = 0;
    const TServerResult r = client.Request(WellRequest(client), [&](const pugi::xml_node& root) {
      // Named counts as 1 for a match, so this adds up the well elements. The count stays 0 when
      // the callback is not run, which is why it must agree with c.parsed below.
      xmlread::WalkDescendants(root, [&](const pugi::xml_node& n) { wells += xmlread::Named(n, "well"); });
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.parsed, c.parsed);
    EXPECT_EQ(!r.xmlError.empty(), c.xmlError);
    EXPECT_EQ(wells > 0, c.parsed);
    EXPECT_EQ(session.TokenStatus(), c.tokenStatus);
  }
  // A client told not to mark leaves the status alone.
  session.SetTokenStatus("");
  server->SetFault(RequestKind::Wells, {FaultMode::Unauthorized, 0, 1});
  TServerClient login(session);
  // With marking off the caller still sees the 401 in the result, but the session's status stays
  // empty.
  login.SetMarkExpiredToken(false);
  EXPECT_EQ(login.Post(WellRequest(login)).status, 401);
  EXPECT_EQ(session.TokenStatus(), "");
}

TEST_F(ThreadsTest, AThreadCopiesItsCredentialsButSeesTheTokenStatusLive) {
  StartAndLogIn();
  // Created before the token changes, so its credentials must still hold the old one.
  TServerClient early(session);
  session.SetToken("changed later");
  EXPECT_NE(early.Credentials().token, "changed later") << "copied at creation";
  // The same address, not an equal copy: this is what lets the client's 401 show up in the session
  // below.
  EXPECT_EQ(&early.session(), &session);
  server->SetFault(RequestKind::Wells, {FaultMode::Unauthorized, 0, 1});
  early.Post(WellRequest(early));
  EXPECT_TRUE(session.TokenExpired()) << "written through to the one session";
}

TEST_F(ThreadsTest, StoppingAThreadInsideARequestEndsItSoon) {
  StartAndLogIn();
  // The first request hangs for a minute, far longer than a window may take
  // to close.
  server->SetFault(RequestKind::WellLogs, {FaultMode::Delay, 60000, 1});
  auto thread = StartJob(std::make_unique<TThreadMapping>(session, "W-001", "WB-001-1"));
  // Fetched before the thread is released, since the job that hands it out is destroyed with it.
  const auto outcome = thread->JobAs<TThreadMapping>().Outcome();
  // The server records an exchange once answered; the thread waits for it.
  ASSERT_TRUE(testenv::WaitFor([&] { return server->Delaying() == 1; }));
  EXPECT_TRUE(server->Exchanges().empty()) << "the request is still unanswered";
  QElapsedTimer t;
  t.start();
  thread->StopAndWait();  // stops and joins; only then may it go
  thread.reset();
  // The limit of 3 seconds is far below the 60 second delay, so it can only be met if the hanging
  // request is cut short.
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_TRUE(outcome->Finished());
  EXPECT_TRUE(outcome->Failed()) << "a stopped download saves nothing";
  auto rows = localdb::SelectFirst("SELECT count(*) FROM WitsmlWellLogDepthMapping");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->value(0).toInt(), 0);
}

TEST_F(ThreadsTest, DeeplyNestedMappingRepliesAreWalkedWithoutRecursion) {
  // 100,000 levels around one record of each walker.
  const auto nest = [](const std::string& inner) {
    std::string xml;
    for (int i = 0; i < 100000; ++i)
      xml += "<a>";
    xml += inner;
    for (int i = 0; i < 100000; ++i)
      xml += "</a>";
    return xml;
  };
  TThreadMapping log(session, "W", "B");
  // Reply number 1 is read as the list of logs and number 4, below, as channel definitions. Both
  // are parsed on this thread, without a request.
  log.ParseReply(1, nest("<wellLog uidWell='w' uidWellbore='b'><uidLog>L</uidLog></wellLog>"));
  ASSERT_EQ(log.WellLogList.size(), 1u);
  EXPECT_EQ(log.WellLogList[0]->uidLog, "L");
  TRealThreadMapping rt(session, "W", "B");
  rt.ParseReply(4, nest("<channelDefinition><mnemonic>M</mnemonic></channelDefinition>"));
  ASSERT_EQ(rt.ChannelList.size(), 1u);
  EXPECT_EQ(rt.ChannelList[0]->mnemonic, "M");
}

// The two mapping downloads of a wellbore over https: each thread's first
// request makes a TLS session and its others resume it, and the server
// gets the same requests as over a new session each.
TEST_F(ThreadsTest, MappingDownloadsOverTlsResumeTheirFirstSession) {
  StartAndLogIn(true);
  server->ClearExchanges();
  // The login ran over TLS as well, so the counters are read now and only their growth is checked.
  const int handshakes = server->TlsHandshakes(), resumed = server->TlsResumed();
  auto log = StartJob(std::make_unique<TThreadMapping>(session, "W-001", "WB-001-1"));
  auto realtime = StartJob(std::make_unique<TRealThreadMapping>(session, "W-001", "WB-001-1"));
  log->WaitFor();
  realtime->WaitFor();
  EXPECT_FALSE(log->JobAs<TThreadMapping>().Outcome()->Failed());
  EXPECT_FALSE(realtime->JobAs<TRealThreadMapping>().Outcome()->Failed());
  const std::vector<witsml::Exchange> asked = server->Exchanges();
  std::map<RequestKind, int> kinds;
  for (const witsml::Exchange& e : asked)
    ++kinds[e.kind];
  // The sum is 10 requests: 5 by the log thread (1 + 2 + 2) and 5 by the real-time thread (1 + 1 +
  // 1 + 2).
  EXPECT_EQ(kinds, (std::map<RequestKind, int>{{RequestKind::WellLogs, 1},
                                               {RequestKind::LogHeaders, 2},
                                               {RequestKind::LogCurveInfo, 2},
                                               {RequestKind::RealtimeObjects, 1},
                                               {RequestKind::RealtimeHeaders, 1},
                                               {RequestKind::GroupDefinitions, 1},
                                               {RequestKind::ChannelDefinitions, 2}}));
  // Resumed handshakes are counted here too, one for each request: 10.
  EXPECT_EQ(server->TlsHandshakes() - handshakes, int(asked.size()));
  // Each of the two threads starts with one full handshake, so 10 - 2 = 8 are resumed. A session
  // shared between the threads would give 9, none kept would give 0.
  EXPECT_EQ(server->TlsResumed() - resumed, int(asked.size()) - 2);
}
