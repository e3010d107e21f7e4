// The message submission against the simulated server: both
// requests, the reply's Result deciding, a refused token, replies that are
// no XML and a server that is not there.
#include "common/XmlRead.h"
#include "support/SessionLogin.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/SubmitMessage.h"
#include "viewer/threads/ThreadProtocol.h"


#include <chrono>
#include <thread>

using witsml::FaultMode;
using witsml::RequestKind;

namespace {

class SubmitMessageTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData("XMLRequests");
    session.SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
    testenv::StartSim(server, session, ProgramFolder());
  }
  void LogIn() {
    LogInSession(session, *server);
  }
  void TearDown() override {
    // A send given up reads the session until it ends.
    JoinAbandonedThreads();
    server.reset();
    MorwickTest::TearDown();
  }

  struct Run {
    bool done = false;
    bool sent = false;
    QString result;
  };
  // Sends on a worker, as the windows do, and keeps the Result read.
  Run Send(const QString& text, const QString& well = "W-001", const QString& wellbore = "WB-001-1") {
    auto message = std::make_shared<SubmitMessage>(session, well, wellbore, "2026-06-09 11:30:00", text);
    TPendingAnswer<bool> pending("SendMessageThread",
                                 [message](const std::atomic<bool>* stop) { return message->Send(stop); });
    for (int i = 0; i < 3000 && !pending.Finished(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool done = pending.Finished();
    const std::optional<bool> sent = pending.Take();
    JoinAbandonedThreads();
    return Run{done, sent.value_or(false), message->Result()};
  }
  std::vector<RequestKind> Kinds() const {
    std::vector<RequestKind> out;
    for (const witsml::Exchange& e : server->Exchanges())
      out.push_back(e.kind);
    return out;
  }

  Session session;
  std::unique_ptr<witsml::SimServer> server;
};

} // namespace

TEST_F(SubmitMessageTest, BothRequestsCarryTheMessageAsTypedAndTheServersResultDecides) {
  // Markup and a placeholder name in the text reach the server as text.
  const QString text = "Kick <b>&amp; @Token \"flow\"";
  const Run r = Send(text);
  ASSERT_TRUE(r.done);
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(r.result, "1");
  const auto ex = server->Exchanges();
  ASSERT_EQ(ex.size(), 2u);
  EXPECT_EQ(ex[0].kind, RequestKind::SubmitMessage);
  EXPECT_EQ(ex[1].kind, RequestKind::SubmitRealtimeMessage);
  for (const witsml::Exchange& e : ex) {
    EXPECT_EQ(e.user, "driller");
    EXPECT_EQ(e.values.at("wellID"), "W-001");
    EXPECT_EQ(e.values.at("wellboreID"), "WB-001-1");
    EXPECT_EQ(e.values.at("time"), "2026-06-09 11:30:00");
    EXPECT_EQ(e.values.at("Message"), text.toStdString());
  }

  // The server refuses a wellbore it does not know.
  server->ClearExchanges();
  const Run unknown = Send("x", "W-009", "WB-9");
  EXPECT_TRUE(unknown.done);
  EXPECT_FALSE(unknown.sent);
  EXPECT_EQ(unknown.result, "-433");
  EXPECT_EQ(server->Exchanges().size(), 2u);
}

TEST_F(SubmitMessageTest, ResultTextsReadAsTheirLeadingInteger) {
  const struct {
    const char* reply;
    bool ok;
  } cases[] = {
      {"<r><Result>1</Result></r>", true},
      {"<r><Result>-110</Result></r>", true},
      {"<r><Result>-1</Result></r>", false},
      {"<r><Result>none</Result></r>", true},  // no digits: 0
      {"<r><Result>  -12abc</Result></r>", false},
      {"<r><Result>+7</Result></r>", true},
      {"<r><Result>99999999999999999999999</Result></r>", true},
      {"<r><Result>-99999999999999999999999</Result></r>", false},
      // The last Result in document order decides, however deep.
      {"<r><Result>1</Result><a><b><Result>-5</Result></b></a></r>", false},
      {"<r><a><Result>-5</Result></a><Result>3</Result></r>", true},
      {"<r><SuppMsgOut>stored</SuppMsgOut></r>", false},
      {"<Result>1</Result>", false},  // the document element itself is no child
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    SubmitMessage job(session, "W", "WB", "t", "m");
    job.ParseReply(c.reply);
    EXPECT_EQ(job.ParsedResult(), c.ok);
  }
  SubmitMessage job(session, "W", "WB", "t", "m");
  EXPECT_THROW(job.ParseReply("not xml"), EXmlReplyError);
}

TEST_F(SubmitMessageTest, ARefusedTokenStopsTheSecondRequest) {
  // Refused by the first exchange.
  server->ExpireTokens();
  Run r = Send("late");
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(session.TokenStatus(), "401");
  EXPECT_EQ(Kinds(), std::vector<RequestKind>{RequestKind::SubmitMessage});

  // Refused earlier in the session: the first request still goes (and may
  // succeed), the second does not.
  LogIn();
  session.SetTokenStatus("401");
  r = Send("again");
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(Kinds(), std::vector<RequestKind>{RequestKind::SubmitMessage});
}

TEST_F(SubmitMessageTest, FailedExchangesEndTheWorkUnsent) {
  const struct {
    RequestKind kind;
    FaultMode fault;
    size_t exchanges;  // how many requests were made
    bool sent;
  } cases[] = {
      // The first reply is no XML: the work ends there.
      {RequestKind::SubmitMessage, FaultMode::NotXml, 1, false},
      {RequestKind::SubmitRealtimeMessage, FaultMode::NotXml, 2, false},
      // A second reply without a Result keeps the first one's.
      {RequestKind::SubmitRealtimeMessage, FaultMode::EmptyBody, 2, true},
      {RequestKind::SubmitRealtimeMessage, FaultMode::CloseWithoutReply, 2, true},
      {RequestKind::SubmitMessage, FaultMode::CloseWithoutReply, 2, true},
      {RequestKind::SubmitMessage, FaultMode::ServerError, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(witsml::RequestKindName(c.kind)) + " " + witsml::FaultModeName(c.fault));
    server->ClearFaults();
    server->ClearExchanges();
    server->SetFault(c.kind, {c.fault, 0, 1});
    const Run r = Send("m");
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(server->Exchanges().size(), c.exchanges);
  }
  EXPECT_EQ(ErrorLogBlocks(), 0) << "the thread logs nothing";

  // Nobody listens: both exchanges fail, unsent.
  witsml::SimServer gone_server;
  ASSERT_TRUE(gone_server.Start());
  session.SetServerURL(QString::fromStdString(gone_server.Url()));
  gone_server.Stop();
  const Run gone = Send("m");
  EXPECT_TRUE(gone.done);
  EXPECT_FALSE(gone.sent);
}

TEST_F(SubmitMessageTest, GivingASendUpEndsItSoonAndPostsNothingMore) {
  server->SetFault(RequestKind::SubmitMessage, {FaultMode::Delay, 60000, 1});
  const auto started = std::chrono::steady_clock::now();
  {
    TPendingAnswer<bool> pending("SendMessageThread",
                                 SubmitMessageWork(session, "W-001", "WB-001-1", "2026-06-09 11:30:00", "m"));
    ASSERT_TRUE(testenv::WaitFor([&] { return server->Delaying() == 1; }));
  }
  // Given up, not waited for: the worker ends by itself once its request is cut.
  EXPECT_TRUE(testenv::WaitFor([] { return AbandonedThreads() == 0; }, 15000));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  server->ReleaseHeld();
  EXPECT_TRUE(testenv::WaitFor([&] { return server->Delaying() == 0; }));
  for (RequestKind k : Kinds())
    EXPECT_NE(k, RequestKind::SubmitRealtimeMessage) << "the real-time message went after all";
}
