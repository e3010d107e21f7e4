// A history screen's download behind a slow link of our own (a TCP proxy in
// front of witsml-sim over TLS): its give-up counts silence, every byte the
// sockets read heard (the hand-shake's too), a failed request not, a paused
// screen's time not.
#include "HistoryTestSupport.h"

#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "controls/TimeTrack.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "support/DripProxy.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <optional>

using witsml::RequestKind;

namespace {

class SilenceHost : public screen::ScreenHost {
public:
  explicit SilenceHost(Session& s) : m_session(s) {}
  Session* session() const override { return &m_session; }
  void ShowWarning(const QString& text) override { warnings.push_back(text); }
  void ShowCommunicationError() override { ++communicationErrors; }
  QString WellBoxText() const override { return QStringLiteral("Well 1"); }
  Session& m_session;
  std::vector<QString> warnings;
  int communicationErrors = 0;
};

class DownloadSilenceTest : public HistoryServerTest {
protected:
  void SetUp() override {
    HistoryServerTest::SetUp();
    host = std::make_unique<SilenceHost>(session);
    screen::SetHost(host.get());
  }
  void TearDown() override {
    window.reset();
    proxy.reset();
    screen::SetHost(nullptr);
    HistoryServerTest::TearDown();
  }
  // Logs in over TLS, maps the well, then puts the proxy between the
  // session and the server and opens DrillingOverview.xml as a history
  // screen (a week of history) whose download gives up after boundMs.
  void Open(int boundMs) {
    StartAndLogIn(kClock, 7, true);
    for (int kind = 0; kind < 2; ++kind) {
      std::unique_ptr<platform::TThread> t =
          kind == 0 ? StartJob(std::make_unique<TThreadMapping>(session, "W-001", "WB-001-1"))
                    : StartJob(std::make_unique<TRealThreadMapping>(session, "W-001", "WB-001-1"));
      t->WaitFor();
    }
    proxy = std::make_unique<testenv::DripProxy>(static_cast<uint16_t>(server->Port()));
    session.SetServerURL(QString::fromStdString(proxy->Url("https", "/WMLS/Store")));
    session.SetExportEndpointURL(QString::fromStdString(proxy->Url("https", "/Tolvane/Sorvex")));
    server->ClearExchanges();
    QByteArray text = testenv::ReadTextFile(ProgramFolder() + "/Screens/DrillingOverview.xml").toUtf8();
    text.replace("<HistoryScreen>false</HistoryScreen>", "<HistoryScreen>true</HistoryScreen>");
    const QString path = TempPath("history.xml");
    ASSERT_TRUE(testenv::WriteTextFile(path, text));
    window = std::make_unique<TMDIForm>(nullptr, path, 1);
    window->resize(1600, 900);
    window->TimeZoneOffset = session.TimeZoneOffset.load();
    window->StartTime = kClock - 600;
    window->StartTimeIndex = kClock - 6 * 86400;
    window->Seams().StartRealTime = [this](TMDIForm*) { ++realTimeStarts; };
    window->Seams().HistoryWaitMs = boundMs;
    window->GetScreenObjects(true);
    givenUpBefore = GivenUpEntries();
  }
  // Runs events until done() or ms passed; false when it timed out.
  bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  // Runs events for ms (a hold that is the case's own step).
  void Hold(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  int GivenUpEntries() const { return static_cast<int>(ErrorLogText().count("the server sent no history")); }
  bool GivenUp() const { return GivenUpEntries() > givenUpBefore; }
  QString Warnings() const {
    QString all;
    for (const QString& w : host->warnings)
      all += w + "|";
    return all;
  }
  // The first time track's first curve: when its samples begin and end.
  std::optional<std::pair<int64_t, int64_t>> DrawnSpan() const {
    for (auto* t : window->findChildren<TGraphicControl2*>()) {
      if (t->Data().CurveList.empty() || t->Data().CurveList.front()->Points.empty())
        continue;
      const auto& points = t->Data().CurveList.front()->Points;
      return std::make_pair(points.front().Time, points.back().Time);
    }
    return std::nullopt;
  }
  // The download's clock starts once Run returned (its jobs are in).
  void Run() {
    window->PlayButtonRun("W-001", "WB-001-1");
    begunMs = HttpNowMs();
  }

  const int64_t kClock = (platform::UtcNow() - 60) / 600 * 600;
  std::unique_ptr<SilenceHost> host;
  std::unique_ptr<testenv::DripProxy> proxy;
  std::unique_ptr<TMDIForm> window;
  int realTimeStarts = 0;
  int64_t begunMs = 0;
  int givenUpBefore = 0;
};

// Half a kilobyte every half second, the hand-shake's included, is a link
// that is slow, not silent, though a TLS record (16 KB) takes longer than
// the bound to come whole: held for three bounds the download goes on, and
// once the link is fast the screen fills and goes live. (Slower, the
// server's own time-out of 10 s would end its side of the hand-shake.)
TEST_F(DownloadSilenceTest, ASlowLinkIsNotGivenUpAndTheScreenFillsOnceFast) {
  constexpr int kBoundMs = 4000;
  Open(kBoundMs);
  proxy->Drip(512, 500);
  Run();
  ASSERT_TRUE(WaitUntil([&] { return proxy->Accepted() > 0; }, 30000)) << "nothing was asked";
  Hold(3 * kBoundMs);
  EXPECT_FALSE(GivenUp()) << "a link whose bytes kept coming was given up";
  EXPECT_TRUE(window->HistoryDownloadRunning());
  EXPECT_EQ(realTimeStarts, 0);
  proxy->Fast();
  ASSERT_TRUE(WaitUntil([&] { return realTimeStarts > 0; }, 120000)) << "the screen did not go live";
  EXPECT_FALSE(GivenUp());
  EXPECT_TRUE(host->warnings.empty()) << Warnings().toStdString();
  EXPECT_FALSE(window->HistoryIncomplete());
  const auto span = DrawnSpan();
  ASSERT_TRUE(span) << "no track was drawn";
  EXPECT_LT(span->second - span->first, 7 * 86400);
  EXPECT_GT(span->second - span->first, 5 * 86400) << "the track holds less than its week";
}

// Silence is counted from the last byte any socket read, or from the start
// when none came; requests that fail meanwhile (closed without a byte)
// are not heard.
TEST_F(DownloadSilenceTest, SilenceIsGivenUpAtItsBoundAlsoAfterFailedRequests) {
  constexpr int kBoundMs = 3000;
  struct Case {
    const char* name;
    bool failFirst;
  } cases[] = {{"silent after some bytes", false}, {"requests failing without a byte", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(kBoundMs);
    if (c.failFirst)
      proxy->CloseAfter(kBoundMs / 3);
    else
      proxy->Drip(4096, 10);
    Run();
    if (!c.failFirst) {
      ASSERT_TRUE(WaitUntil([&] { return proxy->BytesPassed() > 20000; }, 30000));
      proxy->Silent();
    }
    ASSERT_TRUE(WaitUntil([&] { return GivenUp(); }, 10 * kBoundMs)) << "the silence was not given up";
    const int64_t endedMs = HttpNowMs();
    const int64_t from = std::max(begunMs, proxy->LastPassedMs());
    EXPECT_GE(endedMs - from, kBoundMs) << "given up before its bound";
    EXPECT_LT(endedMs - from, testenv::WithinBound(kBoundMs)) << "given up late";
    std::printf("%s: given up %lld ms after the last byte\n", c.name,
                static_cast<long long>(endedMs - from));
    ASSERT_TRUE(WaitUntil([&] { return !window->HistoryDownloadRunning(); }, 30000));
    EXPECT_FALSE(host->warnings.empty() && host->communicationErrors == 0) << "nothing was told";
    EXPECT_TRUE(window->HistoryIncomplete());
    window.reset();
    proxy.reset();
    JoinAbandonedThreads();
    server.reset();
  }
}

// Pause holds a running download, its give-up too: held past its bound
// and run again, the screen gets its whole week and no box.
TEST_F(DownloadSilenceTest, PauseHoldsTheDownloadPastItsBoundAndRunBringsTheWholeWeek) {
  constexpr int kBoundMs = 3000;
  Open(kBoundMs);
  proxy->Drip(8192, 20);
  Run();
  ASSERT_TRUE(WaitUntil([&] { return window->DownloadProgress >= 20; }, 60000));
  ASSERT_TRUE(window->HistoryDownloadRunning()) << "the download ended before the pause";
  window->PauseButton();
  Hold(3 * kBoundMs);
  EXPECT_FALSE(GivenUp()) << "the paused download was given up";
  proxy->Fast();
  window->PlayButtonRun("W-001", "WB-001-1");
  ASSERT_TRUE(WaitUntil([&] { return realTimeStarts > 0; }, 120000)) << "the screen did not go live";
  EXPECT_FALSE(GivenUp());
  EXPECT_TRUE(host->warnings.empty()) << Warnings().toStdString();
  EXPECT_EQ(host->communicationErrors, 0);
  EXPECT_FALSE(window->HistoryIncomplete());
  const auto span = DrawnSpan();
  ASSERT_TRUE(span) << "no track was drawn";
  EXPECT_GT(span->second - span->first, 5 * 86400) << "the track holds less than its week";
}

// The real bound, in the build users run: a server that goes silent is
// given up 200 s after its last byte, within a tenth.
TEST_F(DownloadSilenceTest, PlainBuildGivesUpAtTheRealBound) {
#ifndef MORWICK_PLAIN_BUILD
  GTEST_SKIP() << "runs in the plain build";
#endif
  constexpr int kBoundMs = TMDIForm::kHistoryWaitMs;
  Open(kBoundMs);
  proxy->Drip(4096, 10);
  Run();
  ASSERT_TRUE(WaitUntil([&] { return proxy->BytesPassed() > 20000; }, 30000));
  proxy->Silent();
  ASSERT_TRUE(WaitUntil([&] { return GivenUp(); }, 2 * kBoundMs)) << "the silence was not given up";
  const int64_t waited = HttpNowMs() - std::max(begunMs, proxy->LastPassedMs());
  EXPECT_GE(waited, kBoundMs);
  EXPECT_LT(waited, kBoundMs + kBoundMs / 10);
  std::printf("given up %lld ms after the last byte\n", static_cast<long long>(waited));
}

} // namespace

namespace {

// A data table whose answer is no table (the service sent an error text in
// place of its rows) is told as such, not as a connection that failed.
TEST_F(DownloadSilenceTest, ATableAnswerThatIsNoTableIsToldAsWhatItIs) {
  Open(TMDIForm::kHistoryWaitMs);
  server->SetFault(RequestKind::ExportByTime, {witsml::FaultMode::NotXml, 0, -1});
  Run();
  ASSERT_TRUE(WaitUntil([&] { return realTimeStarts > 0; }, 120000)) << "the screen did not go live";
  const QString told = Warnings();
  EXPECT_TRUE(told.contains("Table tblMud")) << told.toStdString();
  EXPECT_FALSE(told.contains("Table tblMud doesn't load beacause of Error in Connection")) << told.toStdString();
  EXPECT_FALSE(told.contains("Curve ")) << told.toStdString();
  EXPECT_TRUE(window->HistoryIncomplete());
}

} // namespace
