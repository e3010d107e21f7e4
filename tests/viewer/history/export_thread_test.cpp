// The export exchange against witsml-sim's export page, called directly and
// on a worker as the windows run it.
#include "HistoryTestSupport.h"

#include "platform/TimeUtil.h"
#include "viewer/threads/ExportFileThread.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QElapsedTimer>
#include <QFile>


using witsml::FaultMode;
using witsml::RequestKind;

namespace {

// Sends exports two ways: Send does the exchange on the calling thread, Run hands it to a worker
// through ExportWork. The tests then compare the answer with what the server recorded, so they see
// both ends of one request.
class ExportThreadTest : public HistoryServerTest {
protected:
  void TearDown() override {
    // An export given up reads the session until it ends.
    JoinAbandonedThreads();
    HistoryServerTest::TearDown();
  }
  // The range is 07:00:00 to 07:00:30 UTC at steps of 10, which gives 4 rows as both ends count
  // (0, 10, 20 and 30 s). EndpointURL and TimeZoneOffset are left for the caller.
  static TExportParams TimeParams(bool csv) {
    TExportParams p;
    p.AsCsv = csv;
    p.WellId = "W-001";
    p.WellboreID = "WB-001-1";
    p.CurvesText = "<HKLA/>\n<WOBA/>\n";
    p.DateFrom = kClock - 3600;
    p.DateEnd = kClock - 3600 + 30;
    p.Interval = "10";
    return p;
  }
  // One exchange on the test's thread, with the session's export endpoint.
  TExportAnswer Send(TExportParams p) {
    // Read at each call, so a test that changes the session's endpoint reaches the new address
    // with its next Send. p is a copy, and the caller's parameters stay as they were.
    if (p.EndpointURL.isEmpty())
      p.EndpointURL = session.ExportEndpointURL();
    return SendExport(TServerClient(session), p, nullptr);
  }
  // The export on a worker, as the windows run it, waited for.
  TExportAnswer Run(const TExportParams& p) {
    TPendingAnswer<TExportAnswer> pending("TExportFileThread", ExportWork(session, p));
    // EXPECT, because gtest's ASSERT macros need a function that returns void. It is also what
    // marks a timeout as a failure, since the next line then may return a default answer.
    EXPECT_TRUE(testenv::WaitFor([&] { return pending.Finished(); }, 20000));
    return pending.Take().value_or(TExportAnswer{});
  }
};

TEST_F(ExportThreadTest, TimeExportSendsUtcTextsAndTheZoneInAnyLocalZone) {
  StartAndLogIn(kClock);
  // The range texts are the UTC instants whatever the process's zone; the
  // zone goes apart, as the offset the creator gives.
  struct Case {
    const char* zone;
    int offset;
  } cases[] = {{"Asia/Kolkata", 19800}, {"UTC", 0}, {"America/New_York", -18000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    // The process's zone changes with each pass while DateFrom stays the same instant. A
    // conversion through local time would show up here: in Asia/Kolkata the start would read
    // 12:30:00 instead of 07:00:00.
    testenv::ScopedZone zone(c.zone);
    // Without this the exchanges of earlier passes would still be counted, and the size check
    // below would fail from the second pass on.
    server->ClearExchanges();
    TExportParams p = TimeParams(true);
    p.TimeZoneOffset = c.offset;
    const TExportAnswer a = Send(p);
    const auto ex = ExchangesOf(RequestKind::ExportByTime);
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_EQ(ex[0].page, "/Tolvane/Sorvex");
    EXPECT_EQ(ex[0].values.at("Date_From"), "2026-12-14 07:00:00");
    EXPECT_EQ(ex[0].values.at("Date_End"), "2026-12-14 07:00:30");
    EXPECT_EQ(ex[0].values.at("Time_Zone"), std::to_string(c.offset));
    EXPECT_EQ(ex[0].values.at("ExportType"), "csv");
    EXPECT_EQ(ex[0].values.at("Interval"), "10");
    EXPECT_EQ(ex[0].values.at("Curves"), "HKLA,WOBA");
    EXPECT_EQ(ex[0].values.at("wellId"), "W-001");
    EXPECT_EQ(ex[0].values.at("WellboreID"), "WB-001-1");
    EXPECT_EQ(a.Status, 200);
    // Heading, then rows every 10 s from the start, in the requester's time.
    const QList<QByteArray> lines = a.ReplyText.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "DateTime,HKLA,WOBA\r");
    // Adding the offset before formatting as UTC gives the requester's wall time: 12:30:00 for
    // 19800, 02:00:00 for -18000.
    const std::string first = platform::FormatUtc(kClock - 3600 + c.offset, "%Y-%m-%d %H:%M:%S");
    EXPECT_TRUE(lines[1].startsWith(QByteArray::fromStdString(first))) << lines[1].constData();
    EXPECT_EQ(lines.size(), 6);  // 4 rows and the empty rest after the last CR LF
  }
}

TEST_F(ExportThreadTest, DepthExportAsLasOnItsThread) {
  StartAndLogIn(kClock);
  TExportParams p;
  p.AsCsv = false;
  p.ByDepth = true;
  p.WellId = "W-001";
  p.WellboreID = "WB-001-1";
  p.CurvesText = "<ROPA/>\n";
  p.DepthFrom = "1000";
  p.DepthEnd = "1001";
  p.Interval = "5";
  // Unlike Send, Run fills in no endpoint, so the exchange arrives only if the work on the thread
  // takes the address from the session.
  const TExportAnswer a = Run(p);
  const auto ex = ExchangesOf(RequestKind::ExportByDepth);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(ex[0].values.at("ExportType"), "las");
  EXPECT_EQ(ex[0].values.at("Depth_From"), "1000");
  EXPECT_EQ(ex[0].values.at("Depth_End"), "1001");
  EXPECT_EQ(ex[0].values.at("Interval"), "5");
  EXPECT_TRUE(a.ReplyText.startsWith("~Version Information")) << a.ReplyText.left(80).constData();
  EXPECT_TRUE(a.ReplyText.contains("~A\r\n"));
}

TEST_F(ExportThreadTest, FailedExchangesLeaveNoTextAndSayWhy) {
  StartAndLogIn(kClock);
  struct Case {
    const char* what;
    FaultMode mode;
    // 500 and 401 are the server's own replies. With no reply there is no HTTP status to pass on,
    // so 120, like the 90 further down, is set on the client's side.
    int status;
  } cases[] = {{"server error", FaultMode::ServerError, 500},
               {"refused token", FaultMode::Unauthorized, 401},
               {"closed without reply", FaultMode::CloseWithoutReply, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what a refused token left behind; otherwise the 401 case would make TokenExpired true
    // in the pass after it.
    session.SetTokenStatus(QString());
    server->SetFault(RequestKind::ExportByTime, {c.mode, 0, 1});
    const TExportAnswer a = Send(TimeParams(true));
    EXPECT_EQ(a.Status, c.status);
    EXPECT_TRUE(a.ReplyText.isEmpty()) << a.ReplyText.left(80).constData();
    EXPECT_EQ(session.TokenExpired(), c.status == 401);
  }
  // An address where nothing listens: not sent.
  session.SetExportEndpointURL("http://127.0.0.1:1/Tolvane/Sorvex");
  const TExportAnswer a = Send(TimeParams(true));
  EXPECT_EQ(a.Status, 90);
  EXPECT_TRUE(a.ReplyText.isEmpty());
}

TEST_F(ExportThreadTest, ReplyBytesFFAreDropped) {
  StartAndLogIn(kClock);
  server->SetFault(RequestKind::ExportByTime, {FaultMode::FFBytes, 0, 1});
  const TExportAnswer a = Send(TimeParams(true));
  ASSERT_EQ(a.Status, 200);
  // An empty reply would pass the next check too, so the text has to be there first.
  EXPECT_FALSE(a.ReplyText.isEmpty());
  EXPECT_FALSE(a.ReplyText.contains('\xFF'));
  EXPECT_TRUE(a.ReplyText.startsWith("DateTime,HKLA,WOBA"));
}

TEST_F(ExportThreadTest, BlankTemplateSendsNothingAndStillAnswers) {
  StartAndLogIn(kClock);
  QFile f(ProgramFolder() + "/XMLRequests/ExportDate_TimeRequest.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Only white space, so the template exists and can be read but holds nothing to send.
  f.write("  \r\n\t\n ");
  f.close();
  const TExportAnswer a = Run(TimeParams(true));
  EXPECT_TRUE(a.ReplyText.isEmpty());
  EXPECT_EQ(a.Status, 0);
  EXPECT_TRUE(server->Exchanges().empty());
}

TEST_F(ExportThreadTest, AnExportGivenUpIsCutShortAndEndsByItself) {
  StartAndLogIn(kClock);
  // The delay is far longer than the waits below, so an end within them can't come from the
  // server's answer.
  server->SetFault(RequestKind::ExportByTime, {FaultMode::Delay, 30000, 1});
  QElapsedTimer t;
  {
    TPendingAnswer<TExportAnswer> pending("TExportFileThread", ExportWork(session, TimeParams(true)));
    // Giving up before the request reached the server would test a worker that had not sent yet,
    // not one cut off in the middle of its exchange.
    ASSERT_TRUE(testenv::WaitFor([&] { return server->Delaying() == 1; }));  // the export in flight
    // Started as the last step of the block, so that it times just the destruction of pending,
    // which is the giving up.
    t.start();
  }
  EXPECT_LT(t.elapsed(), 1000) << "giving up waited for the worker";
  EXPECT_TRUE(testenv::WaitFor([] { return AbandonedThreads() == 0; }, 3000))
      << "the request was not cut short";

  // A window's stop does the same for a worker of its own, and once it is
  // set nothing is posted.
  auto windowStop = std::make_shared<platform::TWakeFlag>(true);
  // The export given up above may be on record, and the last check needs an empty list.
  server->ClearExchanges();
  TPendingAnswer<TExportAnswer> stopped("TExportFileThread",
                                        ExportWork(session, TimeParams(true), windowStop));
  // A stop that is already set must still let the worker finish and hand over an answer, or
  // whoever waits on it would hang.
  ASSERT_TRUE(testenv::WaitFor([&] { return stopped.Finished(); }));
  EXPECT_TRUE(stopped.Take().value_or(TExportAnswer{}).ReplyText.isEmpty());
  EXPECT_TRUE(server->Exchanges().empty());
}

TEST(ExportEndpoint, DefaultsToHttpsOnTheServerHostAndPort) {
  Session s;
  EXPECT_TRUE(s.ExportEndpointURL().isEmpty());
  s.SetServerURL("http://rig.example:8443/WMLS/Store");
  // The scheme becomes https even from an http server URL, the host and port 8443 are kept, and
  // the path is replaced. Without a port, as in the next case, none is added.
  EXPECT_EQ(s.ExportEndpointURL(), "https://rig.example:8443/Tolvane/Sorvex");
  s.SetServerURL("https://rig.example/WMLS/Store");
  EXPECT_EQ(s.ExportEndpointURL(), "https://rig.example/Tolvane/Sorvex");
  // An endpoint set explicitly wins over the one derived from the server URL, which is still set
  // here.
  s.SetExportEndpointURL("https://exports.example:9000/Tolvane/Sorvex");
  EXPECT_EQ(s.ExportEndpointURL(), "https://exports.example:9000/Tolvane/Sorvex");
}

} // namespace
