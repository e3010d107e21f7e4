// The history thread against witsml-sim: window texts, the reply cache,
// the row parser, a refused token and a stop in the middle of a download.
#include "HistoryTestSupport.h"

#include "common/EpicDate.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/threads/HistoryThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

using witsml::FaultMode;
using witsml::RequestKind;

namespace {

class HistoryThreadTest : public HistoryServerTest {
protected:
  std::shared_ptr<platform::TWakeFlag> pause = std::make_shared<platform::TWakeFlag>(false);
  std::shared_ptr<platform::TWakeFlag> stop = std::make_shared<platform::TWakeFlag>(false);

  std::unique_ptr<TThreadScreen> TimeCurve(int64_t startUtc, bool historyMode = false,
                                           bool comments = false) {
    return std::make_unique<TThreadScreen>(session, "W-001", "WB-001-1", "LOG-TIME", "LH-TIME",
                                           "HKLA", 10, startUtc, historyMode, false, comments,
                                           "", ' ', pause, stop);
  }
  std::unique_ptr<TThreadScreen> DepthCurve(const QString& from, const QString& to) {
    auto job = std::make_unique<TThreadScreen>(session, "W-001", "WB-001-1", "LOG-DEPTH",
                                               "LH-DEPTH", "ROP", 11, kClock, false, false,
                                               false, "", ' ', pause, stop);
    job->StartDepth = from;
    job->EndDepth = to;
    job->TimeOrDepth = "DMEA";
    return job;
  }
  // Runs the download as the screen window would: takes every delivered
  // window and releases it, until the thread has ended.
  std::vector<THistoryWindow> Run(std::unique_ptr<TThreadScreen> job) {
    auto cell = job->WindowReady;
    auto thread = StartJob(std::move(job));
    std::vector<THistoryWindow> out;
    QElapsedTimer t;
    t.start();
    while (!cell->Finished() && t.elapsed() < 30000) {
      if (cell->Ready()) {
        out.push_back(cell->Take());
        cell->Release();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(cell->Finished());
    thread->WaitFor();
    return out;
  }
  QStringList CacheFiles() const {
    return QDir(DataFolder() + "/CacheCurves").entryList(QDir::Files);
  }
  static size_t RowCount(const std::vector<THistoryWindow>& windows) {
    size_t n = 0;
    for (const auto& w : windows)
      n += w.Rows.size();
    return n;
  }
};

TEST_F(HistoryThreadTest, WindowTextsAreUtcInEveryZone) {
  StartAndLogIn(kClock);
  const int64_t t0 = kClock - 6 * 3600;  // 02:00 UTC
  struct Case {
    const char* what;
    bool historyMode, twelve;
    const char *from, *to;
    // Message windows never use twelve-hour windows.
    const char *messagesFrom, *messagesTo;
  } cases[] = {
      {"history mode", true, false, "2026-12-14 02:00:00", "2026-12-15 02:00:00",
       "2026-12-14 02:00:00", "2026-12-15 02:00:00"},
      {"twelve-hour windows", false, true, "2026-12-14 02:00:00", "2026-12-14 14:00:00",
       "2026-12-13 14:00:00", "2026-12-14 02:10:00"},
      {"live screen", false, false, "2026-12-13 14:00:00", "2026-12-14 02:10:00",
       "2026-12-13 14:00:00", "2026-12-14 02:10:00"},
  };
  for (const char* zoneName : {"Asia/Kolkata", "UTC"}) {
    testenv::ScopedZone zone(zoneName);
    const int offset = platform::TimeZoneOffsetAt(kClock);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(zoneName) + ", " + c.what);
      server->ClearExchanges();
      auto job = TimeCurve(t0, c.historyMode, true);
      job->TwelveHourWindows = c.twelve;
      job->TimeZoneOffset = offset;
      const auto windows = Run(std::move(job));
      const auto curves = ExchangesOf(RequestKind::LogData);
      ASSERT_EQ(curves.size(), 1u);
      EXPECT_EQ(curves[0].values.at("startValue"), c.from);
      EXPECT_EQ(curves[0].values.at("endValue"), c.to);
      EXPECT_EQ(curves[0].values.at("TimeOrDepth"), "DateTime");
      EXPECT_EQ(curves[0].values.at("mnemonic"), "HKLA");
      const auto messages = ExchangesOf(RequestKind::LogMessages);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].values.at("timefrom"), c.messagesFrom);
      EXPECT_EQ(messages[0].values.at("timeto"), c.messagesTo);
      // Rows and messages are on the wall clock of the zone.
      ASSERT_EQ(windows.size(), 1u);
      ASSERT_FALSE(windows[0].Rows.empty());
      const log_data& first = windows[0].Rows.front();
      const int64_t utcFrom = GetEpicDateFromWitsmlDate(c.from);
      const int64_t firstUtc = c.historyMode || c.twelve ? utcFrom : std::max(utcFrom, kClock - 7 * 86400);
      EXPECT_EQ(first.Time, firstUtc + offset);
      EXPECT_EQ(first.DownloadStart, utcFrom + offset);
      EXPECT_EQ(windows[0].Unit, "kN");
      for (const auto& m : windows[0].Messages)
        EXPECT_EQ(m.DownloadStart, utcFrom + offset);
    }
  }
}

TEST_F(HistoryThreadTest, OlderWindowsComeFromTheCacheTheSecondTime) {
  StartAndLogIn(kClock);
  auto make = [&] {
    auto job = TimeCurve(kClock - 30 * 3600);
    job->WindowCount = 3;
    job->TwelveHourWindows = true;
    return job;
  };
  const auto first = Run(make());
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(first.back().Last);
  const auto asked = ExchangesOf(RequestKind::LogData);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].values.at("startValue"), "2026-12-13 14:00:00");
  EXPECT_EQ(asked[2].values.at("startValue"), "2026-12-14 02:00:00");
  // The newest window is never cached; the folder is the user's alone.
  EXPECT_EQ(CacheFiles().size(), 2u);
  EXPECT_EQ(QFileInfo(DataFolder() + "/CacheCurves").permissions() & 0x0077, 0);
  EXPECT_EQ(first[0].Rows.size(), 43201u);

  server->ClearExchanges();
  const auto second = Run(make());
  const auto again = ExchangesOf(RequestKind::LogData);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].values.at("startValue"), "2026-12-14 02:00:00");
  EXPECT_EQ(RowCount(second), RowCount(first));
  EXPECT_EQ(second[0].Status, -1);  // no exchange for a cached window
  EXPECT_EQ(second[0].Unit, "kN");
}

TEST_F(HistoryThreadTest, FailedAndCorruptRepliesAreAskedForAgain) {
  StartAndLogIn(kClock);
  auto make = [&] {
    auto job = TimeCurve(kClock - 20 * 3600);
    job->WindowCount = 2;
    job->TwelveHourWindows = true;
    return job;
  };
  // A 500 reply is not cached.
  server->SetFault(RequestKind::LogData, {FaultMode::ServerError, 0, 1});
  auto windows = Run(make());
  EXPECT_EQ(windows[0].Status, 500);
  EXPECT_TRUE(windows[0].Rows.empty());
  EXPECT_TRUE(CacheFiles().isEmpty());
  // Asked again, it is; then a damaged file is deleted and fetched again.
  Run(make());
  ASSERT_EQ(CacheFiles().size(), 1u);
  const QString file = DataFolder() + "/CacheCurves/" + CacheFiles().front();
  ASSERT_TRUE(testenv::WriteTextFile(file, "<logs><log><logData><data>2026-12"));
  server->ClearExchanges();
  windows = Run(make());
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 2u);
  EXPECT_EQ(windows[0].Status, 200);
  EXPECT_EQ(windows[0].Rows.size(), 43201u);
  EXPECT_TRUE(testenv::ReadTextFile(file).endsWith("</logs>\n"));
  EXPECT_GE(ErrorLogBlocks(), 1);
}

// A window the server failed is in the error log with what the client saw,
// besides the status its entry carries to the download's warning.
TEST_F(HistoryThreadTest, AFailedWindowIsLoggedWithWhatCameBack) {
  struct Row {
    FaultMode mode;
    const char* logged;
  };
  const Row rows[] = {
      {FaultMode::ServerError, "answered the history request with status 500"},
      {FaultMode::EmptyBody, "answered the history request with an empty reply"},
      {FaultMode::CloseWithoutReply, "gave no answer to the history request"},
  };
  StartAndLogIn(kClock);
  for (const Row& row : rows) {
    SCOPED_TRACE(witsml::FaultModeName(row.mode));
    const qsizetype before = ErrorLogText().size();
    server->SetFault(RequestKind::LogData, {row.mode, 0, 1});
    const auto windows = Run(TimeCurve(kClock - 3600));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0].Rows.empty());
    const QString log = ErrorLogText().mid(before);
    EXPECT_TRUE(log.contains(QString::fromLatin1(row.logged))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" end of Error ")), 1) << log.toStdString();
  }
}

TEST_F(HistoryThreadTest, DepthWindowsMoveOn500) {
  StartAndLogIn(kClock);
  auto job = DepthCurve("1000", "1500");
  job->WindowCount = 2;
  const auto windows = Run(std::move(job));
  const auto asked = ExchangesOf(RequestKind::LogData);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].values.at("startValue"), "1000");
  EXPECT_EQ(asked[1].values.at("startValue"), "1500");
  EXPECT_EQ(asked[1].values.at("endValue"), "2000");
  EXPECT_EQ(asked[1].values.at("TimeOrDepth"), "DMEA");
  ASSERT_FALSE(windows[0].Rows.empty());
  EXPECT_FLOAT_EQ(windows[0].Rows.front().Depth, 1000.0f);
  EXPECT_EQ(windows[0].Unit, "m/h");
}

TEST_F(HistoryThreadTest, RowTable) {
  const char* head = "<logs><log>";
  struct Case {
    const char* what;
    int type;
    const char* curves;  // logCurveInfo elements before the data
    const char* row;
    const char* value;
    float depth;
    int64_t time;  // UTC seconds of the row; 0: a depth row
  } cases[] = {
      {"time row", 10, "", "2020-06-01T12:00:00Z,23.5,", "23.5,", 0, 1591012800},
      {"time row without trailing comma", 10, "", "2020-06-01 12:00:00,23.5", "23.5", 0,
       1591012800},
      {"time row without value", 10, "", "2020-06-01T12:00:00Z,,", ",", 0, 1591012800},
      {"depth row, index last described", 11,
       "<logCurveInfo><mnemonic>ROP</mnemonic></logCurveInfo>"
       "<logCurveInfo><mnemonic>DEPTH</mnemonic></logCurveInfo>",
       "1000,23.5,", "23.5", 1000, 0},
      {"depth row without trailing comma", 11, "", "1000,23.5", "23.", 1000, 0},
      {"depth row, empty value", 11, "", "1000.5,,", "0.0", 1000.5f, 0},
      {"depth row, asked curve last described: columns swap", 11,
       "<logCurveInfo><mnemonic>DEPTH</mnemonic></logCurveInfo>"
       "<logCurveInfo><mnemonic>ROP</mnemonic></logCurveInfo>",
       "23.5,1000,", "23.5", 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TThreadScreen job(session, "W", "WB", "L", "LH", "ROP", c.type, 0, false, false, false, "",
                      ' ', nullptr, nullptr);
    job.TimeZoneOffset = 19800;
    std::string xml = std::string(head) + c.curves + "<logData><data>" + c.row +
                      "</data></logData></log></logs>";
    THistoryWindow w;
    job.ParseReply(xml.data(), xml.size(), true, w);
    ASSERT_EQ(w.Rows.size(), 1u);
    EXPECT_EQ(w.Rows[0].Value, c.value);
    if (c.time) {
      EXPECT_EQ(w.Rows[0].Time, c.time + 19800);
    } else {
      EXPECT_FLOAT_EQ(w.Rows[0].Depth, c.depth);
    }
  }
  // A unit of another curve leaves the unit alone; messages fill the
  // message that holds them, and those before any message are dropped.
  TThreadScreen job(session, "W", "WB", "L", "LH", "ROP", 10, 0, false, false, true, "", ' ',
                    nullptr, nullptr);
  std::string xml =
      "<logs><log><logCurveInfo><mnemonic>ROP</mnemonic><unit>m/h</unit></logCurveInfo>"
      "<logCurveInfo><mnemonic>TIME</mnemonic><unit>s</unit></logCurveInfo></log></logs>";
  THistoryWindow w;
  job.ParseReply(xml.data(), xml.size(), true, w);
  EXPECT_EQ(w.Unit, "m/h");
  xml = "<messages><message><dTim>2020-06-01T12:00:00Z</dTim></message>"
        "<message><messageText>Tripping out</messageText><dTim>2020-06-01T13:00:00Z</dTim></message>"
        "</messages>";
  THistoryWindow m;
  job.ParseReply(xml.data(), xml.size(), false, m);
  ASSERT_EQ(m.Messages.size(), 2u);
  EXPECT_EQ(m.Messages[0].Time, 1591012800);
  EXPECT_EQ(m.Messages[1].Text, "Tripping out");
  EXPECT_EQ(m.Messages[1].Time, 1591016400);
  xml = "<messages><dTim>2020-06-01T12:00:00Z</dTim></messages>";
  THistoryWindow none;
  job.ParseReply(xml.data(), xml.size(), false, none);
  EXPECT_TRUE(none.Messages.empty());
  xml = "not xml";
  EXPECT_THROW(job.ParseReply(xml.data(), xml.size(), false, none), EXmlReplyError);
}

TEST_F(HistoryThreadTest, ARefusedTokenLeavesTheCacheToReadAndAsksOnlyForTheRest) {
  StartAndLogIn(kClock);
  auto make = [&](int64_t start) {
    auto job = TimeCurve(start, false, true);
    job->WindowCount = 3;
    job->TwelveHourWindows = true;
    job->ServerNow = kClock;
    return job;
  };
  // A good download keeps its two older windows.
  const auto good = Run(make(kClock - 30 * 3600));
  ASSERT_EQ(good.size(), 3u);
  ASSERT_EQ(CacheFiles().size(), 2);
  server->SetFault(RequestKind::LogData, {FaultMode::Unauthorized, 0, -1});

  // Refused at its newest window, and again once the session knows it is
  // refused: the cached windows are read all the same and only the newest
  // is asked; messages only while the token is not known to be refused.
  const struct {
    const char* what;
    size_t messages;
  } runs[] = {{"refused now", 2}, {"refused before", 0}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    server->ClearExchanges();
    const auto windows = Run(make(kClock - 30 * 3600));
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].Rows.size(), good[0].Rows.size());
    EXPECT_EQ(windows[1].Rows.size(), good[1].Rows.size());
    EXPECT_TRUE(windows[2].Rows.empty());
    EXPECT_EQ(windows[2].Status, 401);
    EXPECT_TRUE(windows[2].Last);
    EXPECT_TRUE(session.TokenExpired());
    EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 1u);
    EXPECT_EQ(ExchangesOf(RequestKind::LogMessages).size(), run.messages);
  }

  // Nothing cached: one refusal, and the windows after it ask nothing.
  server->ClearExchanges();
  const auto windows = Run(make(kClock - 66 * 3600));
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].Status, 401);
  EXPECT_EQ(RowCount(windows), 0u);
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 1u);
  EXPECT_EQ(CacheFiles().size(), 2);
}

TEST_F(HistoryThreadTest, AWindowThatEndsAfterTheServersNowIsNeitherCachedNorRead) {
  StartAndLogIn(kClock);
  // Windows from 30 h back: the second ends 6 h before now, the third and
  // fourth after it (the newest is never cached anyway).
  auto make = [&] {
    auto job = TimeCurve(kClock - 30 * 3600);
    job->WindowCount = 4;
    job->TwelveHourWindows = true;
    job->ServerNow = kClock - 3 * 3600;
    return job;
  };
  ASSERT_EQ(Run(make()).size(), 4u);
  EXPECT_EQ(CacheFiles().size(), 2);
  // A file of the growing window left from before is not read either.
  server->ClearExchanges();
  auto third = make();
  third->StartTime += 2 * 43200;
  const QString key = QString::fromStdString(TReplyCache::KeyOf(third->BuildRequest(true, true)));
  QFile stale(DataFolder() + "/CacheCurves/" + key);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("<logs/>");
  stale.close();
  const auto windows = Run(make());
  ASSERT_EQ(windows.size(), 4u);
  EXPECT_FALSE(windows[2].Rows.empty());
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 2u);
}

TEST_F(HistoryThreadTest, ADepthWindowThatReachesBelowTheWellsDepthIsNeitherCachedNorRead) {
  StartAndLogIn(kClock);
  // Windows of 500 m from 1000 m with the bit at 1800 m: only the first
  // lies wholly above it (the newest is never cached anyway).
  auto make = [&] {
    auto job = DepthCurve("1000", "1500");
    job->WindowCount = 4;
    job->ServerDepth = 1800;
    return job;
  };
  ASSERT_EQ(Run(make()).size(), 4u);
  EXPECT_EQ(CacheFiles().size(), 1);
  // Nor is a file of a growing window left from before read.
  server->ClearExchanges();
  auto second = make();
  second->StartDepth = "1500";
  second->EndDepth = "2000";
  const QString key = QString::fromStdString(TReplyCache::KeyOf(second->BuildRequest(true, false)));
  QFile stale(DataFolder() + "/CacheCurves/" + key);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("<logs/>");
  stale.close();
  ASSERT_EQ(Run(make()).size(), 4u);
  EXPECT_EQ(ExchangesOf(RequestKind::LogData).size(), 3u);
  // Without a known depth nothing tells a depth window is complete.
  auto unknown = make();
  unknown->ServerDepth = 0;
  unknown->StartDepth = "5000";
  unknown->EndDepth = "5500";
  ASSERT_EQ(Run(std::move(unknown)).size(), 4u);
  EXPECT_EQ(CacheFiles().size(), 2);
}

TEST_F(HistoryThreadTest, StopInTheMiddleEndsAtOnceAndWritesNothing) {
  StartAndLogIn(kClock);
  server->SetFault(RequestKind::LogData, {FaultMode::Delay, 20000, -1});
  auto job = TimeCurve(kClock - 30 * 3600);
  job->WindowCount = 3;
  job->TwelveHourWindows = true;
  auto cell = job->WindowReady;
  auto thread = StartJob(std::move(job));
  ASSERT_TRUE(testenv::WaitFor([&] { return server->Delaying() == 1; }));  // a window in flight
  QElapsedTimer t;
  t.start();
  stop->store(true);
  cell->Stop();
  thread->StopAndWait();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(cell->Ready());
  EXPECT_TRUE(cell->Finished());
  EXPECT_TRUE(CacheFiles().isEmpty());
}

TEST_F(HistoryThreadTest, PausedDownloadWaitsAndAStopEndsThePause) {
  StartAndLogIn(kClock);
  pause->store(true);
  auto job = TimeCurve(kClock - 3600);
  auto cell = job->WindowReady;
  auto thread = StartJob(std::move(job));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(server->Exchanges().empty());
  QElapsedTimer t;
  t.start();
  cell->Stop();
  thread->StopAndWait();
  EXPECT_LT(t.elapsed(), 500);
  EXPECT_TRUE(server->Exchanges().empty());
}

// A paused download sleeps until its window resumes or stops it: no look
// again meanwhile (counted through the thread's wake-ups), and whichever
// side ends the pause wakes it at once.
TEST_F(HistoryThreadTest, APausedDownloadSleepsUntilItsWindowResumesOrStopsIt) {
  StartAndLogIn(kClock);
  enum class Then { Resume, WindowStop, HandOverStop };
  const struct {
    const char* name;
    Then then;
  } rows[] = {{"resumed", Then::Resume},
              {"stopped by the window's flag", Then::WindowStop},
              {"stopped through its hand-over", Then::HandOverStop}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server->ClearExchanges();
    pause = std::make_shared<platform::TWakeFlag>(true);
    stop = std::make_shared<platform::TWakeFlag>(false);
    auto job = TimeCurve(kClock - 3600);
    auto cell = job->WindowReady;
    auto thread = StartJob(std::move(job));
    // Five looks at 100 ms, had it looked again now and then.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const uint64_t before = thread->WakeUps();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(thread->WakeUps() - before, 1u);  // the system's own spurious wake-up aside
    EXPECT_TRUE(server->Exchanges().empty());
    switch (row.then) {
    case Then::Resume:
      *pause = false;
      ASSERT_TRUE(testenv::WaitFor([&] { return !server->Exchanges().empty(); }));
      cell->Stop();
      break;
    case Then::WindowStop:
      *stop = true;
      break;
    case Then::HandOverStop:
      cell->Stop();
      break;
    }
    ASSERT_TRUE(testenv::WaitFor([&] { return thread->Finished(); }));
    thread->WaitFor();
    if (row.then != Then::Resume) {
      EXPECT_TRUE(server->Exchanges().empty());
    }
  }
}

TEST_F(HistoryThreadTest, NoWindowsMeansNoRequest) {
  StartAndLogIn(kClock);
  auto job = TimeCurve(kClock);
  job->WindowCount = 0;
  const auto windows = Run(std::move(job));
  EXPECT_TRUE(windows.empty());
  EXPECT_TRUE(server->Exchanges().empty());
  EXPECT_TRUE(QFileInfo(DataFolder() + "/CacheCurves").isDir());
}

} // namespace
