// Hostile and careless clients: bodies that once crashed or stalled the
// server, numbers no conversion holds, silent connections, a taken port.
#include "SimTestSupport.h"

#include "support/ProcessCheck.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimWell.h"
#include "tools/witsml-sim/SimWorld.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace simtest;

namespace {

// Answers through SimServer::Answer (no HTTP), logged in once.
struct Direct {
  Direct() : server(Options()) {
    const auto r = server.Answer(StorePage(), "morwick", Template("LoginRequest.txt"));
    pugi::xml_document doc;
    if (LoadXml(doc, r.body)) token = doc.select_node("//Token").node().text().get();
  }
  witsml::SimServer::Reply Ask(const std::string& name, Replacements r, const std::string& page = StorePage()) {
    r.push_back({"@Token", token});
    return server.Answer(page, "morwick", Fill(Template(name), r));
  }
  witsml::SimServer server;
  std::string token;
};

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A port nothing listens on (just now).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

std::string Nested(const std::string& root, int depth) {
  std::string s = "<" + root + ">";
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s + "</" + root + ">";
}

} // namespace

TEST(SimHostile, BodiesThatOnceCrashedOrStalledTheParser) {
  struct Case {
    const char* what;
    std::string body;
    witsml::RequestKind kind;
    bool wellFormed;
  };
  const std::vector<Case> cases = {
      // The standard regex engine recursed once per character of the name.
      {"60 KB element name, not well-formed", "<" + std::string(60000, 'a'), witsml::RequestKind::Unknown, false},
      {"60 KB body that is no XML", std::string(60000, 'x') + "<GetWells", witsml::RequestKind::Wells, false},
      // Each removal of "</>" moved the rest of the text: quadratic.
      {"\"</>\" 300,000 times", [] {
         std::string s;
         for (int i = 0; i < 300000; ++i) s += "</>";
         return s;
       }(),
       witsml::RequestKind::Unknown, false},
      {"empty curve rows around a real request", "</></><GetWells><Token>t</Token></></GetWells></>",
       witsml::RequestKind::Wells, true},
      {"elements nested 200,000 deep", Nested("GetWells", 200000), witsml::RequestKind::Wells, true},
      {"declaration and comment before the root", "<?xml version=\"1.0\"?><!-- <GetWells> --><WMLS_Login/>",
       witsml::RequestKind::Login, true},
      {"unclosed comment", "<!-- <GetWells>", witsml::RequestKind::Unknown, false},
  };
  for (const Case& c : cases) {
    const witsml::ParsedRequest p = witsml::ParseRequest(c.body);
    EXPECT_EQ(p.kind, c.kind) << c.what;
    EXPECT_EQ(p.wellFormed, c.wellFormed) << c.what;
    EXPECT_EQ(witsml::RequestKindOf(c.body), c.kind) << c.what;
  }
  // And through the whole answer, token checks included.
  Direct d;
  ASSERT_FALSE(d.token.empty());
  EXPECT_EQ(d.server.Answer(StorePage(), "morwick", cases[0].body).status, 400);
  EXPECT_EQ(d.server.Answer(StorePage(), "morwick", cases[2].body).status, 400);
  EXPECT_EQ(d.server.Answer(StorePage(), "morwick", Nested("GetWells", 200000)).status, 401);
}

TEST(SimHostile, NumbersBeyondAnyRangeAreClamped) {
  Direct d;
  ASSERT_FALSE(d.token.empty());
  // Each hostile request answers as the same request with the number the
  // clamp stands for (no well reaches 1e6 m; NaN means "not given").
  auto logData = [&](const char* from, const char* to) {
    return d.Ask("LogInfoRequest.txt", {{"@wellID", "W-001"},
                                        {"@wellboreID", "WB-001-1"},
                                        {"@logID", "LOG-DEPTH"},
                                        {"@logHID", "LH-DEPTH"},
                                        {"@mnemonic", "ROP"},
                                        {"@startValue", from},
                                        {"@endValue", to},
                                        {"@TimeOrDepth", "Depth"}});
  };
  auto lithology = [&](const char* file, const char* from, const char* to) {
    return d.Ask(file, {{"@WellID", "W-001"},
                        {"@WellboreID", "WB-001-1"},
                        {"@MudLogID", "ML-1"},
                        {"@StartDepth", from},
                        {"@EndDepth", to},
                        {"@LithologyType", "x"}});
  };
  auto exportDepth = [&](const char* from, const char* to, const char* interval) {
    return d.Ask("ExportDate_DepthRequest.txt",
                 {{"@wellId", "W-001"},
                  {"@WellboreID", "WB-001-1"},
                  {"@Curves", "<ROPA/>"},
                  {"@ExportType", "csv"},
                  {"@Depth_From", from},
                  {"@Depth_End", to},
                  {"@Interval", interval}},
                 ExportPage());
  };
  auto exportTime = [&](const char* zone, const char* interval) {
    return d.Ask("ExportDate_TimeRequest.txt",
                 {{"@wellId", "W-001"},
                  {"@WellboreID", "WB-001-1"},
                  {"@Curves", "<ROPA/>"},
                  {"@ExportType", "csv"},
                  {"@Date_From", "2026-06-09T10:00:00Z"},
                  {"@Date_End", "2026-06-09T11:00:00Z"},
                  {"@Time_Zone", zone},
                  {"@Interval", interval}},
                 ExportPage());
  };
  struct Case {
    const char* what;
    witsml::SimServer::Reply hostile, tame;
  };
  const std::vector<Case> cases = {
      {"log data 1e301", logData("-1e301", "1e301"), logData("-1000000", "1000000")},
      {"log data nan", logData("nan", "nan"), logData("0", "1000000")},
      {"log data inf", logData("-inf", "inf"), logData("-1000000", "1000000")},
      {"cuttings", lithology("LithologyCuttingsRequest.txt", "nan", "1e301"),
       lithology("LithologyCuttingsRequest.txt", "0", "1000000")},
      {"cuttings below", lithology("LithologyCuttingsRequest.txt", "-1e301", "1e301"),
       lithology("LithologyCuttingsRequest.txt", "-1000000", "1000000")},
      {"interpreted", lithology("LithologyInterpretedRequest.txt", "-inf", "1e301"),
       lithology("LithologyInterpretedRequest.txt", "-1000000", "1000000")},
      {"interpreted nan", lithology("LithologyInterpretedRequest.txt", "nan", "nan"),
       lithology("LithologyInterpretedRequest.txt", "0", "0")},
      // Whole numbers are read as far as their digits go: "1e301" is 1.
      {"export by depth", exportDepth("-1e301", "1e301", "1e301"), exportDepth("-1000000", "1000000", "1")},
      {"export by depth nan", exportDepth("nan", "nan", "nan"), exportDepth("0", "1000000", "1")},
      {"export by time", exportTime("1e301", "1e301"), exportTime("1", "1")},
      {"export by time nan", exportTime("nan", "-1e301"), exportTime("0", "1")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hostile.status, 200) << c.what;
    EXPECT_EQ(c.hostile.body, c.tame.body) << c.what;
  }
  // The well model itself takes any double.
  witsml::SimWell well(7, kClock - 86400, 450.0);
  const double odd[] = {std::nan(""), 1e301, -1e301, HUGE_VAL, -HUGE_VAL};
  for (double top : odd) {
    for (double bottom : odd) {
      EXPECT_LE(well.Cuttings(top, bottom, kClock).size(), 200000u);
      EXPECT_LE(well.Interpreted(top, bottom, kClock).size(), 200000u);
    }
  }
}

TEST(SimHostile, CredentialsComeBeforeTheBodyIsRead) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  // A large body from a stranger is refused without being parsed: its
  // values never reach the record.
  std::string big = Template("WellboreRequest.txt");
  big = Fill(big, {{"@wellID", "W-001"}, {"@Token", std::string(2 << 20, 't')}});
  EXPECT_EQ(Post(server, StorePage(), big, "morwick", "wrong").status, 401);
  const auto ex = server.Exchanges();
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(ex[0].kind, witsml::RequestKind::Wellbores);
  EXPECT_TRUE(ex[0].values.empty());
  EXPECT_EQ(ex[0].status, 401);

  // A body beyond the limit gets 413 with a text that says why.
  const Posted huge = Post(server, StorePage(), std::string(17 << 20, ' '));
  EXPECT_EQ(huge.status, 413);
  EXPECT_NE(huge.body.find("larger than"), std::string::npos) << huge.body;
}

// Peak resident size of a process, in bytes.
long long PeakResident(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
  return -1;
}

// Posts body, then filler bytes in 1 MiB chunks, as a chunked body for as
// long as the server takes it; returns the status line of its answer.
std::string PostChunked(int port, const std::string& authorization, const std::string& body,
                        size_t filler) {
  const int fd = ConnectTo(port);
  if (fd < 0) return "no connection";
  std::string out = "POST /WMLS/Store HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                    "Transfer-Encoding: chunked\r\n" + authorization + "\r\n";
  const size_t chunk = 1 << 20;
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", chunk);
  const std::string piece = size + std::string(chunk, 'x') + "\r\n";
  std::snprintf(size, sizeof size, "%zx\r\n", body.size());
  out += size + body + "\r\n";
  size_t queued = 0;
  bool ended = false;
  std::string reply;
  for (;;) {
    if (out.empty() && !ended) {
      if (queued < filler) {
        out = piece;
        queued += chunk;
      } else {
        out = "0\r\n\r\n";
        ended = true;
      }
    }
    pollfd p{fd, short(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      reply.append(buf, static_cast<size_t>(n));
      if (reply.find("\r\n") != std::string::npos) break;
    } else if (p.revents & POLLOUT) {
      const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
      if (n <= 0) continue;  // the server stopped reading: its answer follows
      out.erase(0, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply.substr(0, reply.find("\r\n"));
}

TEST(SimHostile, ChunkedBodiesAreBoundedAndAStrangersIsNeverKept) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  QProcess p;
  p.start(testenv::BinDir() + "/witsml-sim", {"--port", "0"});
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray out;
  while (!out.contains('\n') && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
  const QByteArray url = out.left(out.indexOf('\n')).trimmed();
  const int port = url.mid(url.lastIndexOf(':') + 1).split('/').front().toInt();
  ASSERT_GT(port, 0) << out.toStdString();
  const std::string good = "Authorization: Basic bW9yd2ljazptb3J3aWNr\r\n";  // morwick:morwick
  const std::string login = Template("LoginRequest.txt");
  EXPECT_EQ(PostChunked(port, good, login, 0), "HTTP/1.1 200 OK");
  const long long before = PeakResident(p.processId());
  ASSERT_GT(before, 0);

  // A stranger's 100 MiB: refused by the headers, and nothing of it is kept.
  for (const std::string& stranger : {std::string(), std::string("Authorization: Basic eDp5\r\n")})
    EXPECT_EQ(PostChunked(port, stranger, login, size_t(100) << 20), "HTTP/1.1 401 Unauthorized");
  EXPECT_LT(PeakResident(p.processId()) - before, 16ll << 20);
  // A user's body beyond the limit is cut off there.
  EXPECT_EQ(PostChunked(port, good, login, size_t(100) << 20), "HTTP/1.1 413 Payload Too Large");
  EXPECT_LT(PeakResident(p.processId()) - before, 64ll << 20);
  // And the server goes on.
  EXPECT_EQ(PostChunked(port, good, login, 0), "HTTP/1.1 200 OK");

  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_TRUE(testenv::EndedCleanly(p, 0));
}

TEST(SimHostile, SilentConnectionsDoNotHoldUpOthers) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    const int fd = ConnectTo(server.Port());
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  // Give the listener the time to hand all of them to workers.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A client that waits less than the server's time-out for silent
  // connections still gets its login.
  httplib::Client cli("127.0.0.1", server.Port());
  cli.set_read_timeout(3, 0);
  cli.set_basic_auth("morwick", "morwick");
  auto res = cli.Post(StorePage().c_str(), Template("LoginRequest.txt"), "text/html");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  for (int fd : idle) ::close(fd);
}

// A screen's history threads connect all at once: the listening socket
// queues many more connections than httplib's five, or those beyond are
// dropped and their clients wait a second for the SYN to go again. The
// queue's length is what the system tells of the listening socket.
TEST(SimHostile, TheListenerQueuesAScreensConnections) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  int backlog = -1;
  for (int fd = 0; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t len = sizeof listening;
    sockaddr_in at{};
    socklen_t atLen = sizeof at;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &atLen) != 0 || at.sin_family != AF_INET ||
        ntohs(at.sin_port) != server.Port())
      continue;
    tcp_info info{};
    socklen_t infoLen = sizeof info;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLen), 0);
    backlog = static_cast<int>(info.tcpi_sacked);  // a listener's longest queue
  }
  EXPECT_GE(backlog, 64);
}

TEST(SimHostile, RequestArrivingInPiecesIsReadWhole) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  const std::string body = Template("LoginRequest.txt");
  const std::string request = "POST /WMLS/Store HTTP/1.1\r\nHost: localhost\r\n"
                              "Authorization: Basic bW9yd2ljazptb3J3aWNr\r\nContent-Type: text/html\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  const int fd = ConnectTo(server.Port());
  ASSERT_GE(fd, 0);
  // Split inside the request line, inside a header and inside the body.
  const size_t cuts[] = {7, 60, request.size() - body.size() / 2, request.size()};
  size_t from = 0;
  for (size_t to : cuts) {
    ASSERT_EQ(::send(fd, request.data() + from, to - from, MSG_NOSIGNAL), static_cast<ssize_t>(to - from));
    from = to;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  std::string reply;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_NE(reply.find("<Token>"), std::string::npos);
}

TEST(SimHostile, TakenPortIsRefused) {
  witsml::SimServer first(Options());
  ASSERT_TRUE(first.Start());
  witsml::SimOptions o = Options();
  o.port = first.Port();
  witsml::SimServer second(o);
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.LastError().find(std::to_string(first.Port())), std::string::npos) << second.LastError();
  // Every connection still reaches the first.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Login(first).empty());
}

TEST(SimHostile, ProgramOnATakenPortSaysSoAndEndsWithOne) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  // Any listener holds the port; a plain socket keeps this process free of
  // threads while the program starts.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  QProcess p;
  p.start(testenv::BinDir() + "/witsml-sim", {"--port", QString::number(port), "--quiet"});
  ASSERT_TRUE(p.waitForFinished(10000));
  ::close(fd);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  const QByteArray err = p.readAllStandardError();
  EXPECT_TRUE(err.contains(QByteArray::number(port))) << err.toStdString();
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

TEST(SimHostile, QuietProgramPrintsNothingButErrors) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  const int port = FreePort();
  QProcess p;
  p.start(testenv::BinDir() + "/witsml-sim", {"--port", QString::number(port), "--quiet"});
  ASSERT_TRUE(p.waitForStarted(5000));
  httplib::Client cli("127.0.0.1", port);
  cli.set_basic_auth("morwick", "morwick");
  bool answered = false;
  for (int i = 0; i < 100 && !answered; ++i) {
    auto res = cli.Post(StorePage().c_str(), Template("LoginRequest.txt"), "text/html");
    answered = res && res->status == 200;
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(answered);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the program's log interval
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
  EXPECT_EQ(p.readAllStandardError().toStdString(), "");
}
