// The lithology reply parser, the rock look-up and the lithology thread's
// passes and rests (with a clock of the test's own).
#include "HistoryTestSupport.h"

#include "platform/Thread.h"
#include "viewer/threads/LithologyParser.h"
#include "viewer/threads/LithologyThread.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

using witsml::RequestKind;

namespace {

class LithologyTest : public HistoryServerTest {
protected:
  QString Pattern(const QString& file) const {
    return ProgramFolder() + "/Icons/Lithologiespics/" + file;
  }
  std::vector<logLithologyInterval_Struct> Parse(const std::string& xml, char type = 'C') {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    std::vector<logLithologyInterval_Struct> out;
    std::lock_guard<std::mutex> l(LithologyLock());
    TLithologyParser p(type, "Lith1");
    p.ParseLithology(doc.document_element(), out);
    return out;
  }
};

TEST_F(LithologyTest, ParserTable) {
  const auto two = Parse(
      "<mudLogs><mudLog>"
      "<geologyInterval><mdTop>1000</mdTop><mdBottom>1010</mdBottom>"
      "<lithology><codeLith>Sandstone</codeLith><lithPc>60</lithPc></lithology>"
      "<lithology><codeLith>Shale</codeLith><lithPc>40</lithPc></lithology></geologyInterval>"
      "<geologyInterval><mdTop>1010</mdTop><mdBottom>1020</mdBottom>"
      "<lithostratigraphic>Limestone</lithostratigraphic>"
      "<lithology><codeLith>Mystery</codeLith><lithPc>35.5</lithPc></lithology>"
      "<lithology><codeLith>../x</codeLith><lithPc>10</lithPc></lithology></geologyInterval>"
      "<geologyInterval><mdTop>1020</mdTop><lithostratigraphic></lithostratigraphic></geologyInterval>"
      "</mudLog></mudLogs>");
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[0].MdTop, "1000");
  EXPECT_EQ(two[0].MdBottom, "1010");
  EXPECT_EQ(two[0].Kind, "cuttings");
  EXPECT_EQ(two[0].Name, "Lith1");
  struct Share {
    size_t interval, index;
    const char *name, *picture, *percent;
  } shares[] = {
      {0, 0, "Sandstone", "Sandstone.bmp", "60"},
      {0, 1, "Shale", "Shale.bmp", "40"},
      {1, 0, "Limestone", "Limestone.bmp", "100"},
      // Unknown code: its own name, and its bitmap by name.
      {1, 1, "Mystery", "Mystery.bmp", "35.5"},
      // A code that is no plain file name never becomes a path.
      {1, 2, "../x", "Unknown.bmp", "10"},
  };
  ASSERT_EQ(two[0].Lithologies.size(), 2u);
  ASSERT_EQ(two[1].Lithologies.size(), 3u);
  for (const Share& s : shares) {
    SCOPED_TRACE(s.name);
    const Lithology_Struct& l = two[s.interval].Lithologies[s.index];
    EXPECT_EQ(l.Name, s.name);
    EXPECT_EQ(l.Picture, Pattern(s.picture));
    EXPECT_EQ(l.Percent, s.percent);
  }
  // An empty lithostratigraphic text gives no share.
  EXPECT_TRUE(two[2].Lithologies.empty());
  EXPECT_TRUE(two[2].MdBottom.isEmpty());

  // An interval outside "mudLog" is none: what it holds goes to the
  // interval before it, or nowhere.
  const auto outside = Parse(
      "<mudLogs><mudLog><geologyInterval><mdTop>5</mdTop></geologyInterval></mudLog>"
      "<other><geologyInterval><mdTop>7</mdTop><lithology><codeLith>Coal</codeLith>"
      "</lithology></geologyInterval></other></mudLogs>",
      'I');
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].MdTop, "7");
  EXPECT_EQ(outside[0].Kind, "interpreted");
  ASSERT_EQ(outside[0].Lithologies.size(), 1u);
  EXPECT_EQ(outside[0].Lithologies[0].Name, "Coal");
  EXPECT_TRUE(Parse("<mudLogs><x><geologyInterval><mdTop>7</mdTop></geologyInterval></x></mudLogs>")
                  .empty());
}

TEST_F(LithologyTest, PassesAgainstTheServerAndRestsByTheRefreshMinutes) {
  StartAndLogIn(kClock);
  auto stop = std::make_shared<platform::TWakeFlag>(false);
  auto job = std::make_unique<TLithologyThread>(session, "W-001", "WB-001-1", "ML-1", "0",
                                                "3000", 'C', "Lith1", stop, nullptr);
  // The test's clock: each step of the rest is counted, not slept, under
  // the number of passes made so far. The refresh minutes change from 5 to
  // 1 in the second rest.
  std::vector<int> restSteps;  // steps per rest, written on the thread only
  std::atomic<int> minutes{5};
  job->RefreshMinutes = [&] { return minutes.load(); };
  job->RestSleep = [&](int ms) {
    EXPECT_EQ(ms, 10000);
    const size_t passes = ExchangesOf(RequestKind::CuttingsLithology).size();
    if (passes >= 3)
      return false;
    restSteps.resize(passes);
    ++restSteps[passes - 1];
    if (passes == 2 && restSteps[1] == 3)
      minutes = 1;
    return true;
  };
  auto feed = job->Feed;
  auto thread = StartJob(std::move(job));
  QElapsedTimer t;
  t.start();
  while (!feed->Finished && t.elapsed() < 20000)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  thread->StopAndWait();
  const size_t passes = ExchangesOf(RequestKind::CuttingsLithology).size();
  ASSERT_GE(passes, 3u);
  // 5 minutes: 31 steps of 10 s (310 s); 1 minute from the third step on:
  // the rest ends once more than 60 s were waited, after 7 steps.
  ASSERT_GE(restSteps.size(), 2u);
  EXPECT_EQ(restSteps[0], 31);
  EXPECT_EQ(restSteps[1], 7);
  EXPECT_TRUE(feed->PassDone.load());
  EXPECT_TRUE(feed->Finished.load());
  const auto asked = ExchangesOf(RequestKind::CuttingsLithology);
  EXPECT_EQ(asked[0].values.at("LithologyType"), "Cuttings");
  EXPECT_EQ(asked[0].values.at("StartDepth"), "0");
  EXPECT_EQ(asked[0].values.at("EndDepth"), "3000");
  std::lock_guard<std::mutex> l(LithologyLock());
  ASSERT_FALSE(feed->Intervals.empty());
  EXPECT_EQ(feed->Intervals[0].Kind, "cuttings");
  EXPECT_FALSE(feed->Intervals[0].Lithologies.empty());
}

TEST_F(LithologyTest, AFailedPassIsLoggedAndTheNextPassAsksAgain) {
  StartAndLogIn(kClock);
  server->SetFault(RequestKind::InterpretedLithology, {witsml::FaultMode::NotXml, 0, 1});
  auto stop = std::make_shared<platform::TWakeFlag>(false);
  auto job = std::make_unique<TLithologyThread>(session, "W-001", "WB-001-1", "ML-1", "0",
                                                "3000", 'I', "Lith1", stop, nullptr);
  std::atomic<int> rests{0};
  job->RestSleep = [&](int) { return ++rests < 40; };  // a little over one rest
  auto feed = job->Feed;
  auto thread = StartJob(std::move(job));
  QElapsedTimer t;
  t.start();
  while (!feed->Finished && t.elapsed() < 20000)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  thread->WaitFor();
  EXPECT_EQ(ExchangesOf(RequestKind::InterpretedLithology).size(), 2u);
  EXPECT_GE(ErrorLogBlocks(), 1);
  std::lock_guard<std::mutex> l(LithologyLock());
  EXPECT_FALSE(feed->Intervals.empty());
  EXPECT_EQ(feed->Intervals[0].Kind, "interpreted");
}

TEST_F(LithologyTest, PassesResumeTheKeptTlsSession) {
  StartAndLogIn(kClock, 7, true);
  const int logins = server->TlsHandshakes();
  const int loginsResumed = server->TlsResumed();
  auto stop = std::make_shared<platform::TWakeFlag>(false);
  auto job = std::make_unique<TLithologyThread>(session, "W-001", "WB-001-1", "ML-1", "0",
                                                "3000", 'C', "Lith1", stop, nullptr);
  // One rest step after each pass; the second pass gets a cut reply, so the
  // third opens a new session (a full hand-shake) and the fourth resumes it.
  job->RefreshMinutes = [] { return 0; };
  int passes = 0;  // written on the thread only
  std::vector<std::pair<int, int>> seen;  // (hand-shakes, resumed) after each pass
  job->RestSleep = [&](int) {
    ++passes;
    seen.emplace_back(server->TlsHandshakes() - logins, server->TlsResumed() - loginsResumed);
    if (passes == 1)
      server->SetFault(RequestKind::CuttingsLithology, {witsml::FaultMode::CutReply, 0, 1});
    return passes < 4;
  };
  auto feed = job->Feed;
  auto thread = StartJob(std::move(job));
  QElapsedTimer t;
  t.start();
  while (!feed->Finished && t.elapsed() < 20000)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  thread->StopAndWait();
  const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 1}, {3, 1}, {4, 2}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ExchangesOf(RequestKind::CuttingsLithology).size(), 4u);
  std::lock_guard<std::mutex> l(LithologyLock());
  EXPECT_FALSE(feed->Intervals.empty());
}

TEST_F(LithologyTest, StopEndsARestingOrPausedThreadAtOnce) {
  StartAndLogIn(kClock);
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "resting");
    server->ClearExchanges();
    auto stop = std::make_shared<platform::TWakeFlag>(false);
    auto pause = std::make_shared<platform::TWakeFlag>(paused);
    auto job = std::make_unique<TLithologyThread>(session, "W-001", "WB-001-1", "ML-1", "0",
                                                  "3000", 'C', "Lith1", stop, pause);
    auto feed = job->Feed;
    auto thread = StartJob(std::move(job));
    QElapsedTimer t;
    t.start();
    while (!paused && !feed->PassReady && t.elapsed() < 10000)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Resting or paused, it does not wake to look again (it looked every
    // 200 or 100 ms): a stop wakes it.
    const uint64_t wakeUps = thread->WakeUps();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(thread->WakeUps() - wakeUps, 1u);  // the system's own spurious wake-up aside
    t.restart();
    stop->store(true);
    feed->Stop();
    thread->StopAndWait();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(ExchangesOf(RequestKind::CuttingsLithology).size(), paused ? 0u : 1u);
  }
}

} // namespace
