// The real-time thread: the reply walk, the exchanges with the server and
// what it does when they fail, the kept TLS session, pause and stop.
#include "RealTimeRig.h"

#include "common/ErrorLog.h"
#include "platform/Thread.h"
#include "tests/common/http/RawServer.h"
#include "viewer/threads/RealTimeThread.h"

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

#include <pugixml.hpp>

using screen::real_data_struct;
using witsml::FaultMode;
using witsml::RequestKind;

namespace {

// "mnemonic|dTim|md|value|valuedepth|uom" of every record.
std::vector<std::string> Rows(const std::vector<real_data_struct>& values) {
  std::vector<std::string> out;
  for (const real_data_struct& r : values)
    out.push_back(QStringList({r.mnemonic, r.dTim, r.md, r.value, r.valuedepth, r.uom})
                      .join('|')
                      .toStdString());
  return out;
}

std::string Reply(const std::string& channels) {
  return "<?xml version=\"1.0\"?><realtimes><realtime uid=\"RT-1\">" + channels +
         "</realtime></realtimes>";
}

class RealTimeThreadTest : public RealTimeTest {
protected:
  struct Feed {
    std::shared_ptr<platform::TWakeFlag> pause = std::make_shared<platform::TWakeFlag>(false);
    std::shared_ptr<platform::TWakeFlag> stop = std::make_shared<platform::TWakeFlag>(false);
    std::shared_ptr<platform::TWakeFlag> gate = std::make_shared<platform::TWakeFlag>(true);
    std::shared_ptr<screen::LockedList<real_data_struct>> values =
        std::make_shared<screen::LockedList<real_data_struct>>();
    std::shared_ptr<screen::LockedList<screen::real_Message_struct>> messages =
        std::make_shared<screen::LockedList<screen::real_Message_struct>>();
    std::shared_ptr<std::atomic<int64_t>> lastGood = std::make_shared<std::atomic<int64_t>>(0);
    TRealTimeFeed Cells() const { return {pause, stop, gate, values, messages, nullptr, lastGood}; }
  };
  // The channel fragments of these mnemonics, as the window builds them.
  QString Fragments(const QStringList& mnemonics) const {
    QString out;
    const QString t = ReadFile_AsQString(ProgramFolder() + "/XMLRequests/RealTimeChannelRequest.txt");
    for (const QString& m : mnemonics)
      out += reqtpl::FillTemplate(t, {reqtpl::Text("@mnemonic", m)});
    return out;
  }
  std::unique_ptr<TRealTimeThreadScreen> Job(const QStringList& mnemonics, bool oneShot = false) {
    return std::make_unique<TRealTimeThreadScreen>(session, kWell, kWellbore, "RT-1",
                                                   Fragments(mnemonics), oneShot, feed.Cells());
  }
  // What the server answers to the request the job posts.
  std::string ServerReply(const QStringList& mnemonics) {
    TServerClient c(session);
    const QString text = c.BuildRequest(
        "RealTimeRequest.txt",
        {reqtpl::Text("@wellID", kWell), reqtpl::Text("@wellboreID", kWellbore),
         reqtpl::Text("@realtimeID", "RT-1"), reqtpl::Fragment("@request", Fragments(mnemonics)),
         reqtpl::Text("@Token", session.Token())});
    return server->Answer("/WMLS/Store", "driller", text.toStdString()).body;
  }
  QString ResponseFile() const { return DataFolder() + "/RealTimeResponse.txt"; }
  // A thread that made one pass, whose next request of the held kind the
  // server holds; null when it did not get there.
  std::unique_ptr<platform::TThread> HoldAPass(RequestKind held) {
    server->ClearFaults();
    auto thread = StartJob(Job({"HKLA"}));
    if (!WaitFor([&] { return feed.values->Size() >= 1; }))
      return nullptr;
    server->SetFault(held, {FaultMode::Delay, 60000});
    if (!WaitFor([&] { return server->Delaying() == 1; }))
      return nullptr;
    return thread;
  }

  Feed feed;
};

TEST_F(RealTimeThreadTest, ReplyWalkTable) {
  const std::string a = "<channel><mnemonic>A</mnemonic><dTim>t1</dTim><md>100</md>"
                        "<value uom=\"m\">1.5</value><valuedepth>99</valuedepth></channel>";
  // Fields before the mnemonic still belong to their channel.
  const std::string b = "<channel><value uom=\"kN\">20</value><dTim>t1</dTim>"
                        "<mnemonic>B</mnemonic></channel>";
  const std::string c = "<channel><mnemonic>C</mnemonic><value>x</value></channel>";
  struct Step {
    const char* what;
    std::string reply;
    std::vector<std::string> rows;
    bool parseFailed;
  };
  const std::vector<Step> steps = {
      {"an empty reply adds nothing", Reply(""), {}, false},
      {"the first channels in reply order",
       Reply(a + b + c),
       {"A|t1|100|1.5|99|m", "B|t1||20||kN", "C|||x||"},
       false},
      {"later replies update by mnemonic; a field left out keeps its text",
       Reply("<channel><mnemonic>C</mnemonic><value uom=\"%\">7</value></channel>"
             "<channel><dTim>t2</dTim><mnemonic>A</mnemonic><value uom=\"m\">2.5</value></channel>"),
       {"A|t2|100|2.5|99|m", "B|t1||20||kN", "C|||7||%"},
       false},
      {"a channel that was missing (or not asked for) joins at the end",
       Reply("<channel><mnemonic>D</mnemonic><value uom=\"s\">4</value></channel>"),
       {"A|t2|100|2.5|99|m", "B|t1||20||kN", "C|||7||%", "D|||4||s"},
       false},
      {"a channel twice: the last one counts; no mnemonic, or not under realtime: left out",
       Reply("<channel><mnemonic>B</mnemonic><value uom=\"kN\">21</value></channel>"
             "<channel><value>9</value></channel>"
             "<channel><mnemonic>B</mnemonic><value uom=\"kN\">22</value></channel>") +
           "<other><channel><mnemonic>E</mnemonic></channel></other>",
       {"A|t2|100|2.5|99|m", "B|t1||22||kN", "C|||7||%", "D|||4||s"},
       false},
      {"a reply that is no XML changes nothing",
       "Service unavailable",
       {"A|t2|100|2.5|99|m", "B|t1||22||kN", "C|||7||%", "D|||4||s"},
       true},
      {"a cut reply changes nothing",
       Reply("<channel><mnemonic>A</mnemonic><value>3.5</value></channel>").substr(0, 80),
       {"A|t2|100|2.5|99|m", "B|t1||22||kN", "C|||7||%", "D|||4||s"},
       true},
  };
  auto job = Job({"A"});
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    job->ParseRealTimeReply(s.reply, 1);
    EXPECT_EQ(Rows(job->Values()), s.rows);
    EXPECT_EQ(job->ParseFailed().load(), s.parseFailed);
  }
  // A failed parse is written to the log with the reply as it came.
  EXPECT_TRUE(ErrorLogText().contains("Service unavailable"));
  EXPECT_TRUE(ErrorLogText().contains("Xml Returned From Server"));

  // Messages: exactly what the latest reply lists.
  auto messages = [](int n) {
    std::string s = "<realtimes><realtime><lastMessages>";
    for (int i = 0; i < n; ++i)
      s += "<lastMessage><dTim>t" + std::to_string(i) + "</dTim><messageText>m" +
           std::to_string(i) + "</messageText></lastMessage>";
    return s + "</lastMessages></realtime></realtimes>";
  };
  auto m = Job({});
  m->ParseRealTimeReply(messages(3), 2);
  ASSERT_EQ(m->Messages().size(), 3u);
  EXPECT_EQ(m->Messages()[2].dTim, "t2");
  EXPECT_EQ(m->Messages()[2].messageText, "m2");
}

TEST_F(RealTimeThreadTest, ThreadFollowsTheServer) {
  StartServer();
  const QStringList asked = {"HKLA", "DMEA", "WOBA"};
  auto job = Job(asked);
  auto thread = StartJob(std::move(job));
  ASSERT_TRUE(WaitFor([&] { return feed.values->Size() == 3 && feed.messages->Size() > 0; }));

  // The values are the server's, in the order asked, with units and times.
  pugi::xml_document doc;
  const std::string reply = ServerReply(asked);
  ASSERT_TRUE(doc.load_string(reply.c_str()));
  const std::vector<real_data_struct> values = feed.values->Snapshot();
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    const pugi::xml_node ch = doc.select_nodes("//channel")[i].node();
    EXPECT_EQ(values[i].mnemonic, asked[static_cast<int>(i)]);
    EXPECT_EQ(values[i].value.toStdString(), ch.child("value").text().get());
    EXPECT_EQ(values[i].uom.toStdString(), ch.child("value").attribute("uom").value());
    EXPECT_EQ(values[i].dTim.toStdString(), witsml::UtcText(kClock));
    EXPECT_FALSE(values[i].valuedepth.isEmpty());
  }
  EXPECT_EQ(values[1].uom, "m");
  const std::vector<witsml::Exchange> ex = server->Exchanges();
  ASSERT_GE(ex.size(), 2u);
  EXPECT_EQ(ex[0].kind, RequestKind::RealtimeValues);
  EXPECT_EQ(ex[0].values.at("request"), "HKLA,DMEA,WOBA");
  EXPECT_EQ(ex[0].values.at("realtimeID"), "RT-1");
  EXPECT_EQ(ex[1].kind, RequestKind::LastMessages);
  EXPECT_FALSE(feed.messages->Snapshot().front().messageText.isEmpty());

  // The well drills on: the next pass brings the new values.
  const QString before = values[0].value;
  server->SetClock(kClock + 300);
  ASSERT_TRUE(WaitFor([&] { return feed.values->Snapshot()[0].dTim.toStdString() == witsml::UtcText(kClock + 300); }));
  EXPECT_NE(feed.values->Snapshot()[0].value, before);
  EXPECT_EQ(feed.values->Size(), 3u);

  // Stop: the thread ends without another full request.
  *feed.stop = true;
  ASSERT_TRUE(WaitFor([&] { return thread->Finished(); }));
  thread.reset();
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(RealTimeThreadTest, FailedExchangesKeepTheValues) {
  StartServer();
  auto job = Job({"HKLA", "WOBA"});
  job->GetDataFromRealTime(1);
  const std::vector<std::string> good = Rows(job->Values());
  ASSERT_EQ(good.size(), 2u);
  server->SetClock(kClock + 60);  // a good reply would now change them

  struct Case {
    FaultMode mode;
    bool parseFailed;
  };
  for (const Case& c : {Case{FaultMode::ServerError, false}, Case{FaultMode::EmptyBody, false},
                        Case{FaultMode::CloseWithoutReply, false}, Case{FaultMode::CutReply, false},
                        Case{FaultMode::NotXml, true}}) {
    SCOPED_TRACE(witsml::FaultModeName(c.mode));
    server->SetFault(RequestKind::RealtimeValues, {c.mode, 0, 1});
    job->GetDataFromRealTime(1);
    EXPECT_EQ(Rows(job->Values()), good);
    EXPECT_EQ(job->ParseFailed().load(), c.parseFailed);
  }
  // Bytes 0xFF are no part of a reply.
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::FFBytes, 0, 1});
  job->GetDataFromRealTime(1);
  EXPECT_NE(Rows(job->Values()), good);
  EXPECT_EQ(job->Values().size(), 2u);
  EXPECT_TRUE(session.TokenStatus().isEmpty());
}

TEST_F(RealTimeThreadTest, OnlyARepliesThatParsedWithValuesCountsAsLive) {
  StartServer();
  struct Case {
    const char* name;
    QStringList asked;
    FaultMode fault;
    bool live;
  };
  const Case cases[] = {
      {"values", {"HKLA"}, FaultMode::None, true},
      {"200 that is no XML", {"HKLA"}, FaultMode::NotXml, false},
      {"XML without a channel", {"NOSUCH"}, FaultMode::None, false},
      {"error page", {"HKLA"}, FaultMode::ServerError, false},
      {"empty 200", {"HKLA"}, FaultMode::EmptyBody, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *feed.lastGood = 0;
    auto job = Job(c.asked);
    if (c.fault != FaultMode::None)
      server->SetFault(RequestKind::RealtimeValues, {c.fault, 0, 1});
    job->GetDataFromRealTime(1);
    EXPECT_EQ(feed.lastGood->load() > 0, c.live);
  }
}

TEST_F(RealTimeThreadTest, OneKindRefusedBesideTheOtherIsLoggedOnce) {
  StartServer();
  struct Case {
    RequestKind refused;
    const char* text;
  };
  for (const Case& c : {Case{RequestKind::LastMessages, "message request with status 500"},
                        Case{RequestKind::RealtimeValues, "value request with status 500"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(QFile::remove(ErrorLogPath()) || !QFile::exists(ErrorLogPath()));
    server->ClearFaults();
    server->SetFault(c.refused, {FaultMode::ServerError});
    auto job = Job({"HKLA"});
    // The passes of the thread: values, then messages.
    for (int pass = 0; pass < 5; ++pass) {
      job->GetDataFromRealTime(1);
      job->GetDataFromRealTime(2);
    }
    EXPECT_EQ(ErrorLogBlocks(), 1) << ErrorLogText().toStdString();
    EXPECT_TRUE(ErrorLogText().contains(c.text));
  }
}

// A server that sent nothing back is logged as giving no answer, with what
// the client saw, never with a status it did not send.
TEST_F(RealTimeThreadTest, NoAnswerIsLoggedWithTheClientsReason) {
  StartServer();
  witsml::SimServer gone;
  ASSERT_TRUE(gone.Start());
  const QString goneUrl = QString::fromStdString(gone.Url());
  gone.Stop();
  const QString liveUrl = session.ServerURL();
  const struct {
    const char* name;
    bool refused;  // nothing listens at the address
    RequestKind kind;
    FaultMode fault;
    int mode;
    const char* text;
  } cases[] = {
      {"connection refused", true, RequestKind::RealtimeValues, FaultMode::None, 1,
       "the server gave no answer to the value request: the connection was refused"},
      {"closed without a reply", false, RequestKind::RealtimeValues, FaultMode::CloseWithoutReply, 1,
       "the server gave no answer to the value request: it closed the connection without a reply"},
      {"reply cut off", false, RequestKind::RealtimeValues, FaultMode::CutReply, 1,
       "the server gave no answer to the value request: the connection closed before the reply was whole"},
      {"messages, closed without a reply", false, RequestKind::LastMessages,
       FaultMode::CloseWithoutReply, 2,
       "the server gave no answer to the message request: it closed the connection without a reply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QFile::remove(ErrorLogPath()) || !QFile::exists(ErrorLogPath()));
    server->ClearFaults();
    if (c.fault != FaultMode::None)
      server->SetFault(c.kind, {c.fault});
    session.SetServerURL(c.refused ? goneUrl : liveUrl);
    auto job = Job({"HKLA"});
    job->GetDataFromRealTime(c.mode);
    const QString log = ErrorLogText();
    EXPECT_EQ(ErrorLogBlocks(), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(c.text)) << log.toStdString();
    EXPECT_TRUE(log.contains("EServerReply"));
    EXPECT_FALSE(log.contains("status")) << log.toStdString();
  }
  session.SetServerURL(liveUrl);
}

// The refusal's entry quotes what the server said (its first 1,000 bytes);
// the request goes to the diagnostic file.
TEST_F(RealTimeThreadTest, TheRefusalEntryQuotesTheReply) {
  StartServer();
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::Unauthorized, 0, 1});
  Job({"HKLA"})->GetDataFromRealTime(1);
  EXPECT_TRUE(ErrorLogText().contains("Token Error"));
  EXPECT_TRUE(ErrorLogText().contains("<message>Invalid user name or password</message>"))
      << ErrorLogText().toStdString();

  // A long page: its first 1,000 bytes and its length.
  const std::string page = "<html>" + std::string(3000, 'p') + "</html>";
  rawserver::RawServer refusing([&page](rawserver::RawConn& conn) {
    conn.ReadRequest();
    conn.Write(rawserver::Reply(page, "401 Unauthorized"));
  });
  ASSERT_TRUE(QFile::remove(ErrorLogPath()));
  session.SetTokenStatus(QString());
  session.SetServerURL(QString::fromStdString(refusing.Url("/WMLS/Store")));
  Job({"HKLA"})->GetDataFromRealTime(1);
  const QString log = ErrorLogText();
  EXPECT_EQ(ErrorLogBlocks(), 1) << log.toStdString();
  EXPECT_TRUE(log.contains("Token Error"));
  EXPECT_TRUE(log.contains(QString::fromStdString(page.substr(0, 1000)))) << log.toStdString();
  EXPECT_FALSE(log.contains(QString::fromStdString(page.substr(0, 1001))));
  EXPECT_TRUE(log.contains("the reply has 3013 bytes; its first 1000 are quoted")) << log.toStdString();
}

TEST_F(RealTimeThreadTest, ABigBadReplyIsQuotedInPart) {
  StartServer();
  auto job = Job({"HKLA"});
  const std::string bad = "Service unavailable <<< " + std::string(1 << 20, 'x');
  job->ParseRealTimeReply(bad, 1);
  EXPECT_TRUE(job->ParseFailed().load());
  const QString log = ErrorLogText();
  EXPECT_EQ(ErrorLogBlocks(), 2);
  EXPECT_LT(log.size(), 3000);
  EXPECT_TRUE(log.contains("Xml Returned From Server"));
  EXPECT_TRUE(log.contains("Service unavailable <<< xxx"));
  EXPECT_TRUE(log.contains(QString::number(bad.size()) + " bytes")) << log.right(400).toStdString();
}

// A fault that lasts is logged when it starts (its first reply quoted) and
// once when it ends, with its count; another cause is another entry. The
// log keeps what came before it, however long the fault lasts.
TEST_F(RealTimeThreadTest, ALastingFaultIsLoggedWhenItStartsAndWhenItEnds) {
  StartServer();
  constexpr int kPasses = 200;
  struct Phase {
    RequestKind kind;
    FaultMode fault;
    int passes;
  };
  const struct {
    const char* name;
    std::vector<Phase> phases;
    int blocks;  // two for a reply that does not parse, one for a status; one end each
    QStringList ends;
  } cases[] = {
      {"values not XML", {{RequestKind::RealtimeValues, FaultMode::NotXml, kPasses}}, 3,
       {"repeated 199 times since"}},
      {"messages not XML", {{RequestKind::LastMessages, FaultMode::NotXml, kPasses}}, 3,
       {"repeated 199 times since"}},
      {"values with status 500", {{RequestKind::RealtimeValues, FaultMode::ServerError, kPasses}}, 2,
       {"value request with status 500 ... repeated 199 times since"}},
      {"not XML, then status 500",
       {{RequestKind::RealtimeValues, FaultMode::NotXml, kPasses / 2},
        {RequestKind::RealtimeValues, FaultMode::ServerError, kPasses / 2}},
       5,
       {"repeated 99 times since", "value request with status 500 ... repeated 99 times since"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QFile::remove(ErrorLogPath()) || !QFile::exists(ErrorLogPath()));
    auto job = Job({"HKLA"});
    for (const Phase& p : c.phases) {
      server->ClearFaults();
      server->SetFault(p.kind, {p.fault});
      for (int pass = 0; pass < p.passes; ++pass) {
        job->GetDataFromRealTime(1);
        job->GetDataFromRealTime(2);
      }
    }
    // The server answers again: the fault ends.
    server->ClearFaults();
    job->GetDataFromRealTime(1);
    job->GetDataFromRealTime(2);
    const QString log = ErrorLogText();
    EXPECT_EQ(ErrorLogBlocks(), c.blocks) << log.left(4000).toStdString();
    for (const QString& end : c.ends)
      EXPECT_TRUE(log.contains(end)) << end.toStdString() << "\n" << log.left(4000).toStdString();
    // Once ended, nothing more is written while the server answers.
    for (int pass = 0; pass < 3; ++pass)
      job->GetDataFromRealTime(1);
    EXPECT_EQ(ErrorLogBlocks(), c.blocks);
  }
}

TEST_F(RealTimeThreadTest, RefusedTokenIsNotedOncePerRefusal) {
  StartServer();
  auto job = Job({"HKLA"});
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::Unauthorized, 0, 2});
  job->GetDataFromRealTime(1);
  job->GetDataFromRealTime(1);
  EXPECT_EQ(session.TokenStatus(), "401");
  EXPECT_TRUE(job->Values().empty());
  const QString once = testenv::ReadTextFile(ResponseFile());
  EXPECT_TRUE(once.startsWith("401\n\n<?xml")) << once.toStdString();
  EXPECT_EQ(once.count("401\n\n"), 1);
  EXPECT_TRUE(once.contains("<GetRealtimeValues>"));
  EXPECT_TRUE(once.contains("<mnemonic>HKLA</mnemonic>"));
  // Neither the token nor the password is in the file.
  EXPECT_FALSE(once.contains(session.Token()));
  EXPECT_TRUE(once.contains("<Token></Token>"));
  EXPECT_FALSE(once.contains("s3cret"));
  // The status, a blank line and the request as posted, and no more.
  EXPECT_TRUE(once.endsWith("</GetRealtimeValues>\n")) << once.toStdString();
  EXPECT_FALSE(once.endsWith("\n\n"));
  EXPECT_EQ(ErrorLogText().count("Token Error"), 1);
  // The entry names the request kind; the reply is in the file.
  EXPECT_TRUE(ErrorLogText().contains("Method    ---> GetDataFromRealTime (value request)"))
      << ErrorLogText().toStdString();

  // Accepted again, then refused again: a new refusal, noted again.
  job->GetDataFromRealTime(1);
  EXPECT_EQ(job->Values().size(), 1u);
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::Unauthorized, 0, 1});
  job->GetDataFromRealTime(1);
  EXPECT_EQ(testenv::ReadTextFile(ResponseFile()), once + once);
  EXPECT_EQ(ErrorLogText().count("Token Error"), 2);
  QDir dir(DataFolder());
  EXPECT_TRUE(dir.entryList(QDir::Files).filter("RealTimeResponse").size() == 1);
}

TEST_F(RealTimeThreadTest, RefusedThreadAsksNoMessagesAndStopsAtOnce) {
  StartServer();
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::Unauthorized});
  auto thread = StartJob(Job({"HKLA"}));
  ASSERT_TRUE(WaitFor([&] { return Seen(RequestKind::RealtimeValues) >= 2; }));
  EXPECT_EQ(Seen(RequestKind::LastMessages), 0);
  EXPECT_EQ(testenv::ReadTextFile(ResponseFile()).count("401\n\n"), 1);

  // A silent server: the stop ends the request in flight, and the thread
  // asks nothing more.
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::Delay, 60000});
  ASSERT_TRUE(WaitFor([&] { return server->Delaying() == 1; }));  // waiting for its answer
  *feed.stop = true;
  thread->Terminate();
  thread->WaitFor();
  EXPECT_TRUE(thread->Finished());
  const size_t joined = server->Exchanges().size();
  server->Stop();  // the request in flight is recorded once it is answered
  EXPECT_LE(server->Exchanges().size(), joined + 1);
  EXPECT_EQ(Seen(RequestKind::LastMessages), 0);
}

// A stop cuts the request in flight: the window went, the server did not
// fail, and the error log stays empty whichever request was cut.
TEST_F(RealTimeThreadTest, ARequestCutByTheStopIsNoServerFault) {
  StartServer();
  for (const RequestKind held : {RequestKind::RealtimeValues, RequestKind::LastMessages}) {
    SCOPED_TRACE(held == RequestKind::RealtimeValues ? "value request" : "message request");
    *feed.stop = false;
    auto thread = HoldAPass(held);
    ASSERT_TRUE(thread);
    *feed.stop = true;
    thread->Terminate();
    thread->WaitFor();
    server->ReleaseHeld();
    EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  }
}

// A thread given up in mid-request (a second start replaced it) publishes
// nothing: what its successor put into the lists stays, whichever of its
// requests was cut.
TEST_F(RealTimeThreadTest, AThreadGivenUpPublishesNothing) {
  StartServer();
  for (const RequestKind held : {RequestKind::RealtimeValues, RequestKind::LastMessages}) {
    SCOPED_TRACE(held == RequestKind::RealtimeValues ? "value request" : "message request");
    auto thread = HoldAPass(held);
    ASSERT_TRUE(thread);
    // What the successor published meanwhile.
    screen::real_data_struct newer;
    newer.mnemonic = "NEWER";
    feed.values->Replace({newer});
    screen::real_Message_struct message;
    message.messageText = "newer";
    feed.messages->Replace({message});
    thread->Terminate();
    thread->WaitFor();
    server->ReleaseHeld();
    const auto values = feed.values->Snapshot();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.front().mnemonic, "NEWER");
    const auto messages = feed.messages->Snapshot();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().messageText, "newer");
  }
}

TEST_F(RealTimeThreadTest, PauseAndGateHoldThePasses) {
  StartServer();
  *feed.pause = true;
  auto thread = StartJob(Job({"HKLA"}));
  auto& job = thread->JobAs<TRealTimeThreadScreen>();
  ASSERT_TRUE(WaitFor([&] { return job.Held() == RealTimeHold::Pause; }));
  EXPECT_EQ(server->Exchanges().size(), 0u);
  *feed.gate = false;
  *feed.pause = false;
  ASSERT_TRUE(WaitFor([&] { return job.Held() == RealTimeHold::Gate; }));
  EXPECT_EQ(server->Exchanges().size(), 0u);
  *feed.gate = true;
  ASSERT_TRUE(WaitFor([&] { return feed.values->Size() == 1; }));
  // Paused and stopped together (the window closing): no further pass.
  *feed.pause = true;
  *feed.stop = true;
  const size_t seen = server->Exchanges().size();
  thread->Terminate();
  thread->WaitFor();
  EXPECT_LE(server->Exchanges().size(), seen + 1);
}

// Paused, held at a closed gate or resting between passes, the thread
// sleeps until its window resumes or stops it: it does not wake to look
// again meanwhile (counted through the thread's wake-ups), and a resume or
// a stop wakes it at once.
TEST_F(RealTimeThreadTest, AHeldThreadSleepsUntilItsWindowResumesOrStopsIt) {
  StartServer();
  session.RefreshControlsSec = 3600;  // the rest between passes: an hour
  enum class Hold { Pause, Gate, Rest };
  enum class Then { Resume, Stop };
  const struct {
    const char* name;
    Hold hold;
    Then then;
  } rows[] = {{"paused, then resumed", Hold::Pause, Then::Resume},
              {"paused, then stopped", Hold::Pause, Then::Stop},
              {"at a closed gate, then opened", Hold::Gate, Then::Resume},
              {"at a closed gate, then stopped", Hold::Gate, Then::Stop},
              {"resting between passes, then stopped", Hold::Rest, Then::Stop}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    feed = Feed();
    server->ClearExchanges();
    *feed.pause = row.hold == Hold::Pause;
    *feed.gate = row.hold != Hold::Gate;
    auto thread = StartJob(Job({"HKLA"}));
    auto& job = thread->JobAs<TRealTimeThreadScreen>();
    if (row.hold == Hold::Rest)
      ASSERT_TRUE(WaitFor([&] { return feed.values->Size() == 1 && job.PassDone(); }));
    else
      ASSERT_TRUE(WaitFor([&] {
        return job.Held() == (row.hold == Hold::Pause ? RealTimeHold::Pause : RealTimeHold::Gate);
      }));
    const size_t asked = server->Exchanges().size();
    // Long enough for twelve looks a second apart at 50 ms (or a hundred
    // at 5 ms) had the thread looked again now and then.
    const uint64_t before = thread->WakeUps();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_LE(thread->WakeUps() - before, 1u);  // the system's own spurious wake-up aside
    EXPECT_EQ(server->Exchanges().size(), asked);
    if (row.then == Then::Resume) {
      *feed.pause = false;
      *feed.gate = true;
      ASSERT_TRUE(WaitFor([&] { return feed.values->Size() == 1; }));
      *feed.stop = true;
    } else {
      *feed.stop = true;  // the window's flag: the thread is not told
    }
    ASSERT_TRUE(WaitFor([&] { return thread->Finished(); }));
    thread.reset();
  }
}

TEST_F(RealTimeThreadTest, AZeroRefreshPeriodStillPausesBetweenPasses) {
  StartServer();
  session.RefreshControlsSec = 0;  // as a settings file may hold
  QElapsedTimer sinceStart;
  sinceStart.start();
  auto thread = StartJob(Job({"HKLA"}));
  ASSERT_TRUE(WaitFor([&] { return Seen(RequestKind::RealtimeValues) >= 2; }));
  // One pass a second, not a loop without pause: the second pass came a
  // pause after the start at least (a bound that load only lengthens).
  EXPECT_GE(sinceStart.elapsed(), 1000);
  thread->StopAndWait();
}

TEST_F(RealTimeThreadTest, KeptTlsSessionIsResumed) {
  StartServer(true);
  const int logins = server->TlsHandshakes();
  auto job = Job({"HKLA"});
  for (int i = 0; i < 3; ++i)
    job->GetDataFromRealTime(1);
  EXPECT_EQ(job->Values().size(), 1u);
  EXPECT_EQ(server->TlsHandshakes() - logins, 3);
  EXPECT_EQ(server->TlsResumed(), 2);

  // A cut reply asks for a new session: the next exchange makes one (a
  // full hand-shake), and the ones after it resume that.
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::CutReply, 0, 1});
  job->GetDataFromRealTime(1);
  EXPECT_EQ(server->TlsResumed(), 3);
  job->GetDataFromRealTime(1);
  EXPECT_EQ(server->TlsResumed(), 3);
  job->GetDataFromRealTime(1);
  EXPECT_EQ(server->TlsResumed(), 4);
  EXPECT_EQ(server->TlsHandshakes() - logins, 6);
  EXPECT_EQ(job->Values().size(), 1u);
}

} // namespace
