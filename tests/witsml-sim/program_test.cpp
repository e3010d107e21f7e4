// witsml-sim as a program: prints its URLs, writes its CA, serves TLS and
// stops on SIGTERM.
#include "SimTestSupport.h"

#include "support/ProcessCheck.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <set>
#include <sstream>

using namespace simtest;

// The server is started on port 0, so the real port is known only from the URL it prints. The test
// reads that URL, makes a verified TLS request, checks that the given credentials replace the
// built-in ones, and ends the process with a signal.
TEST(SimProgram, ServesTlsWithItsCaAndStopsOnSigterm) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  QTemporaryDir dir;
  const QString ca = dir.filePath("vxcert2.crt");
  QProcess p;
  p.start(testenv::BinDir() + "/witsml-sim",
          {"--port", "0", "--tls", "--user", "ops", "--password", "pw-1", "--ca-out", ca});
  ASSERT_TRUE(p.waitForStarted(5000));
  // Output can arrive in pieces that split a line, so chunks are added up until two newlines are
  // in. The wait gives up after 10 seconds of silence, and the line count below then fails the
  // test.
  QByteArray out;
  while (out.count('\n') < 2 && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
  // Trimming first matters: the newline after the second line would otherwise make split return a
  // third, empty element.
  const QList<QByteArray> lines = out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << out.toStdString();
  const std::string url = lines[0].trimmed().toStdString();
  EXPECT_TRUE(lines[1].trimmed().endsWith("/Tolvane/Sorvex"));
  // The whole line has to match, and the one capture group is the port the client connects to.
  const std::regex re(R"(https://localhost:(\d+)/WMLS/Store)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(url, m, re)) << url;

  httplib::SSLClient cli("localhost", std::stoi(m[1]));
  // The certificate check relies on the CA file the program wrote through --ca-out, so a completed
  // request also shows that the file is there and fits the server's certificate.
  cli.set_ca_cert_path(ca.toStdString().c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_basic_auth("ops", "pw-1");
  auto res = cli.Post("/WMLS/Store", Template("LoginRequest.txt"), "text/html");
  // An empty result means no HTTP reply came at all, for example after a failed handshake, so it
  // is ruled out before the status is read.
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  cli.set_basic_auth("morwick", "morwick");  // replaced by --user
  res = cli.Post("/WMLS/Store", Template("LoginRequest.txt"), "text/html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);

  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_TRUE(testenv::EndedCleanly(p, 0));
}

namespace {
// Starts the program on a free port; the store URL's port, or 0.
int StartProgram(QProcess& p, const QStringList& args) {
  p.start(testenv::BinDir() + "/witsml-sim", QStringList{"--port", "0"} + args);
  if (!p.waitForStarted(5000))
    return 0;
  QByteArray out;
  while (!out.contains('\n') && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
  // The port is taken from the first line alone; whatever follows the newline is dropped.
  const std::string url = out.left(out.indexOf('\n')).trimmed().toStdString();
  std::smatch m;
  const std::regex re(R"(http://localhost:(\d+)/WMLS/Store)");
  // Zero works as the failure value because a listening server has a real, nonzero port.
  return std::regex_match(url, m, re) ? std::stoi(m[1]) : 0;
}
} // namespace

// The general fault is given first and the narrower ones after it, so this order is part of the
// test. Login shows the general fault, the wells request the stall and the log request the
// refusal.
TEST(SimProgram, FaultsFromTheCommandLineHitTheirRequestsAndALaterOneWins) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  QProcess p;
  // Every request gets NotXml; Wells is stalled and LogData refused instead.
  const int port = StartProgram(p, {"--fault", "NotXml", "--fault", "Delay:Wells=60000", "--fault",
                                    "ServerError:LogData"});
  ASSERT_NE(port, 0) << p.readAllStandardError().toStdString();
  httplib::Client cli("localhost", port);
  cli.set_basic_auth("morwick", "morwick");
  // Far shorter than the stall: the client gives up with no reply.
  cli.set_read_timeout(std::chrono::milliseconds(500));

  auto res = cli.Post("/WMLS/Store", Template("LoginRequest.txt"), "text/html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The status is still 200 here; the fault shows only in a body that does not parse.
  pugi::xml_document doc;
  EXPECT_FALSE(LoadXml(doc, res->body)) << res->body;

  res = cli.Post("/WMLS/Store", Fill(Template("WellRequest.txt"), {{"@Token", "t"}}), "text/html");
  EXPECT_FALSE(res) << "a stalled request was answered";

  res = cli.Post("/WMLS/Store",
                 Fill(Template("LogInfoRequest.txt"),
                      {{"@WellID", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@Token", "t"}}),
                 "text/html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);

  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(10000));
  // Reading drains the channel, so the text is kept once for both the exit check and the searches
  // below.
  const QByteArray stderrText = p.readAllStandardError();
  EXPECT_TRUE(testenv::EndedCleanly(p, 0, stderrText));
  const QString err = QString::fromUtf8(stderrText);
  EXPECT_TRUE(err.contains("fault Delay=60000 on Wells")) << err.toStdString();
  EXPECT_TRUE(err.contains("fault NotXml on every request")) << err.toStdString();
}

TEST(SimProgram, HelpListsEveryFaultAndRequestKindAndABadFaultIsRefused) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  {
    QProcess p;
    p.start(testenv::BinDir() + "/witsml-sim", {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(testenv::EndedCleanly(p, 0));
    const std::string help = p.readAllStandardOutput().toStdString();
    EXPECT_NE(help.find("--fault KIND[:REQUEST][=MS]"), std::string::npos) << help;
    // Names are looked up as whole words, so a name that appears only inside a longer word does
    // not count as listed.
    std::set<std::string> words;
    std::istringstream in(help);
    for (std::string w; in >> w;) words.insert(w);
    // The loop walks the numeric values from the first to the last named mode. A mode added after
    // CutReply is checked only if this bound moves with it; the request kinds below work the same
    // way.
    for (int m = static_cast<int>(witsml::FaultMode::Unauthorized);
         m <= static_cast<int>(witsml::FaultMode::CutReply); ++m) {
      const std::string name = witsml::FaultModeName(static_cast<witsml::FaultMode>(m));
      EXPECT_TRUE(words.count(name)) << name;
    }
    for (int k = static_cast<int>(witsml::RequestKind::Login);
         k <= static_cast<int>(witsml::RequestKind::ExportByTime); ++k) {
      const std::string name = witsml::RequestKindName(static_cast<witsml::RequestKind>(k));
      EXPECT_TRUE(words.count(name)) << name;
    }
  }
  // Each is refused before the server starts: usage and exit code 2.
  for (const char* bad : {"Bogus", "None", "Delay", "Delay=", "Delay=x", "Delay=-5",
                          "ServerError=10", "Delay:Nope=5", "Delay:=5", "Delay:Unknown=5",
                          "serverError"}) {
    // The bad values cover unknown or wrongly cased kinds, a Delay with no usable number, a number
    // on a kind that refuses one, and request names that are empty or not accepted.
    SCOPED_TRACE(bad);
    QProcess p;
    p.start(testenv::BinDir() + "/witsml-sim", {"--port", "0", "--fault", bad});
    // If a bad value were accepted, the server would keep running and this wait would time out.
    ASSERT_TRUE(p.waitForFinished(10000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(testenv::EndedCleanly(p, 2, err));
    EXPECT_TRUE(err.contains("usage:")) << err.toStdString();
  }
}
