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

using namespace simtest;

TEST(SimProgram, ServesTlsWithItsCaAndStopsOnSigterm) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  QTemporaryDir dir;
  const QString ca = dir.filePath("vxcert2.crt");
  QProcess p;
  p.start(testenv::BinDir() + "/witsml-sim",
          {"--port", "0", "--tls", "--user", "ops", "--password", "pw-1", "--ca-out", ca});
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray out;
  while (out.count('\n') < 2 && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
  const QList<QByteArray> lines = out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << out.toStdString();
  const std::string url = lines[0].trimmed().toStdString();
  EXPECT_TRUE(lines[1].trimmed().endsWith("/Tolvane/Sorvex"));
  const std::regex re(R"(https://localhost:(\d+)/WMLS/Store)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(url, m, re)) << url;

  httplib::SSLClient cli("localhost", std::stoi(m[1]));
  cli.set_ca_cert_path(ca.toStdString().c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_basic_auth("ops", "pw-1");
  auto res = cli.Post("/WMLS/Store", Template("LoginRequest.txt"), "text/html");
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
