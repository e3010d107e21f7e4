// The export request thread against witsml-sim's export page.
#include "HistoryTestSupport.h"

#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/threads/ExportFileThread.h"

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

using witsml::FaultMode;
using witsml::RequestKind;

namespace {

class ExportThreadTest : public HistoryServerTest {
protected:
  std::unique_ptr<TExportFileThread> TimeJob(bool csv) {
    auto job = std::make_unique<TExportFileThread>(session, csv, "W-001", "WB-001-1",
                                                   "<HKLA/>\n<WOBA/>\n", false);
    job->DateFrom = kClock - 3600;
    job->DateEnd = kClock - 3600 + 30;
    job->Interval = "10";
    return job;
  }
  // Runs the job on its own thread and waits for its done flag.
  void Run(std::unique_ptr<TExportFileThread> job, TExportFileThread** out,
           std::unique_ptr<platform::TThread>& thread) {
    *out = job.get();
    auto done = job->Done;
    thread = StartJob(std::move(job));
    QElapsedTimer t;
    t.start();
    while (!done->load() && t.elapsed() < 20000)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(done->load());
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
    testenv::ScopedZone zone(c.zone);
    server->ClearExchanges();
    auto job = TimeJob(true);
    job->TimeZoneOffset = c.offset;
    job->SendExportRequest();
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
    EXPECT_EQ(job->Status, 200);
    // Heading, then rows every 10 s from the start, in the requester's time.
    const QList<QByteArray> lines = job->ReplyText.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "DateTime,HKLA,WOBA\r");
    const std::string first = platform::FormatUtc(kClock - 3600 + c.offset, "%Y-%m-%d %H:%M:%S");
    EXPECT_TRUE(lines[1].startsWith(QByteArray::fromStdString(first))) << lines[1].constData();
    EXPECT_EQ(lines.size(), 6);  // 4 rows and the empty rest after the last CR LF
  }
}

TEST_F(ExportThreadTest, DepthExportAsLasOnItsThread) {
  StartAndLogIn(kClock);
  auto job = std::make_unique<TExportFileThread>(session, false, "W-001", "WB-001-1",
                                                 "<ROPA/>\n", true);
  job->DepthFrom = "1000";
  job->DepthEnd = "1001";
  job->Interval = "5";
  TExportFileThread* j = nullptr;
  std::unique_ptr<platform::TThread> thread;
  Run(std::move(job), &j, thread);
  thread->WaitFor();
  const auto ex = ExchangesOf(RequestKind::ExportByDepth);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(ex[0].values.at("ExportType"), "las");
  EXPECT_EQ(ex[0].values.at("Depth_From"), "1000");
  EXPECT_EQ(ex[0].values.at("Depth_End"), "1001");
  EXPECT_EQ(ex[0].values.at("Interval"), "5");
  EXPECT_TRUE(j->ReplyText.startsWith("~Version Information")) << j->ReplyText.left(80).constData();
  EXPECT_TRUE(j->ReplyText.contains("~A\r\n"));
}

TEST_F(ExportThreadTest, FailedExchangesLeaveNoTextAndSayWhy) {
  StartAndLogIn(kClock);
  struct Case {
    const char* what;
    FaultMode mode;
    int status;
  } cases[] = {{"server error", FaultMode::ServerError, 500},
               {"refused token", FaultMode::Unauthorized, 401},
               {"closed without reply", FaultMode::CloseWithoutReply, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session.SetTokenStatus(QString());
    server->SetFault(RequestKind::ExportByTime, {c.mode, 0, 1});
    auto job = TimeJob(true);
    job->SendExportRequest();
    EXPECT_EQ(job->Status, c.status);
    EXPECT_TRUE(job->ReplyText.isEmpty()) << job->ReplyText.left(80).constData();
    EXPECT_EQ(session.TokenExpired(), c.status == 401);
  }
  // An address where nothing listens: not sent.
  session.SetExportEndpointURL("http://127.0.0.1:1/Tolvane/Sorvex");
  auto job = TimeJob(true);
  job->SendExportRequest();
  EXPECT_EQ(job->Status, 90);
  EXPECT_TRUE(job->ReplyText.isEmpty());
}

TEST_F(ExportThreadTest, ReplyBytesFFAreDropped) {
  StartAndLogIn(kClock);
  server->SetFault(RequestKind::ExportByTime, {FaultMode::FFBytes, 0, 1});
  auto job = TimeJob(true);
  job->SendExportRequest();
  ASSERT_EQ(job->Status, 200);
  EXPECT_FALSE(job->ReplyText.isEmpty());
  EXPECT_FALSE(job->ReplyText.contains('\xFF'));
  EXPECT_TRUE(job->ReplyText.startsWith("DateTime,HKLA,WOBA"));
}

TEST_F(ExportThreadTest, BlankTemplateSendsNothingAndStillSetsDone) {
  StartAndLogIn(kClock);
  QFile f(ProgramFolder() + "/XMLRequests/ExportDate_TimeRequest.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("  \r\n\t\n ");
  f.close();
  TExportFileThread* j = nullptr;
  std::unique_ptr<platform::TThread> thread;
  Run(TimeJob(true), &j, thread);
  EXPECT_TRUE(j->ReplyText.isEmpty());
  EXPECT_EQ(j->Status, 0);
  EXPECT_TRUE(server->Exchanges().empty());
}

TEST_F(ExportThreadTest, StopCutsASlowExportShortAndDoneIsStillSet) {
  StartAndLogIn(kClock);
  server->SetFault(RequestKind::ExportByTime, {FaultMode::Delay, 30000, 1});
  auto job = TimeJob(true);
  auto done = job->Done;
  auto thread = StartJob(std::move(job));
  ASSERT_TRUE(testenv::WaitFor([&] { return server->Delaying() == 1; }));  // the export in flight
  QElapsedTimer t;
  t.start();
  thread->StopAndWait();
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_TRUE(done->load());
  EXPECT_TRUE(thread->JobAs<TExportFileThread>().ReplyText.isEmpty());
}

TEST(ExportEndpoint, DefaultsToHttpsOnTheServerHostAndPort) {
  Session s;
  EXPECT_TRUE(s.ExportEndpointURL().isEmpty());
  s.SetServerURL("http://rig.example:8443/WMLS/Store");
  EXPECT_EQ(s.ExportEndpointURL(), "https://rig.example:8443/Tolvane/Sorvex");
  s.SetServerURL("https://rig.example/WMLS/Store");
  EXPECT_EQ(s.ExportEndpointURL(), "https://rig.example/Tolvane/Sorvex");
  s.SetExportEndpointURL("https://exports.example:9000/Tolvane/Sorvex");
  EXPECT_EQ(s.ExportEndpointURL(), "https://exports.example:9000/Tolvane/Sorvex");
}

} // namespace
