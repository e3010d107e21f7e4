// The client over TLS: certificate checks against a test PKI, the choice of
// the CA file, and kept sessions that are resumed.
#include "common/Base64.h"
#include "common/HttpClient.h"
#include "common/Tls.h"
#include "platform/Paths.h"
#include "support/DripProxy.h"
#include "support/TestEnv.h"
#include "tests/common/http/HttpTestUtil.h"
#include "tests/common/http/RawServer.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

using httptest::LibServer;
using httptest::Pki;
using httptest::PostTo;
using httptest::Result;
using rawserver::RawConn;
using rawserver::RawServer;
using rawserver::Reply;

namespace {

class TlsTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    QDir().mkpath(TempPath(""));
    m_caFile = TempPath("ca.pem").toStdString();
    m_otherCaFile = TempPath("other-ca.pem").toStdString();
    ASSERT_TRUE(testpki::WritePem(m_caFile, Pki().ca.cert));
    ASSERT_TRUE(testpki::WritePem(m_otherCaFile, Pki().otherCa.cert));
    // The default CA file, found in the program folder.
    ASSERT_TRUE(testpki::WritePem(ProgramFolder().toStdString() + "/vxcert2.crt", Pki().ca.cert));
  }
  std::string m_caFile, m_otherCaFile;
};

std::unique_ptr<httplib::Server> TlsEcho(const testpki::KeyPair& kp) {
  auto srv = httptest::TlsLibServer(kp);
  srv->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Server", "TlsEcho/1");
    res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("Host") +
                        "|" + req.body,
                    "text/xml");
  });
  return srv;
}

// Runs fn with the working folder switched to dir.
template <typename Fn>
void InFolder(const std::string& dir, Fn fn) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  fn();
  ASSERT_EQ(::chdir(old), 0);
}

} // namespace

TEST_F(TlsTest, LibraryServerReceivesTheRequestOverTls) {
  LibServer server(TlsEcho(Pki().localhost));
  const std::string body(150000, 'z');
  const Result r = PostTo(server.Url("/echo", true, "localhost"), body);
  ASSERT_EQ(r.code, 200);
  EXPECT_EQ(r.certCheckPassed, 1);
  EXPECT_EQ(r.server, "TlsEcho/1");
  EXPECT_EQ(r.body, "Basic " + Base64Encode(std::string("user:pass")) + "|localhost|" + body);
}

TEST_F(TlsTest, ServerCertificateIsCheckedAgainstCaAndHostName) {
  const auto& p = Pki();
  struct Case {
    const char* what;
    const testpki::KeyPair& kp;
    const char* host;
    int code;
  };
  const Case cases[] = {
      {"valid name", p.localhost, "localhost", 200},
      {"valid address", p.localhost, "127.0.0.1", 200},
      {"address certificate", p.ipOnly, "127.0.0.1", 200},
      {"address certificate, name asked", p.ipOnly, "localhost", 90},
      {"name only in subjectAltName", p.sanOnly, "localhost", 200},
      {"address only in the common name", p.cnOnlyIp, "127.0.0.1", 200},
      {"common name in other letter case", p.cnUpperCase, "localhost", 200},
      {"expired", p.expired, "localhost", 90},
      {"other name", p.otherName, "localhost", 90},
      {"other CA", p.fromOtherCa, "localhost", 90},
      {"zero byte in the common name", p.cnWithZero, "localhost", 90},
      // Subject alternative names, when there are any, decide alone.
      {"common name the host, SAN another", p.cnHostSanOther, "localhost", 90},
      {"common name the address, SAN another", p.cnIpSanOther, "127.0.0.1", 90},
      {"common name another, SAN the host", p.cnOtherSanHost, "localhost", 200},
  };
  for (const Case& c : cases) {
    LibServer server(TlsEcho(c.kp));
    const Result r = PostTo(server.Url("/echo", true, c.host), "<q/>");
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.certCheckPassed, c.code == 200 ? 1 : 0) << c.what;
    if (c.code == 90) {
      EXPECT_TRUE(r.failed) << c.what;
    }
  }
}

TEST_F(TlsTest, CaFileChoice) {
  LibServer tls(TlsEcho(Pki().localhost));
  const std::string url = tls.Url("/echo", true, "localhost");
  auto useFile = [](const std::string& file) {
    return [file](FHTTP_CLIENT& c) {
      c.use_ca_file = 1;
      c.ca_file = file.c_str();
    };
  };
  // A given file.
  EXPECT_EQ(PostTo(url, "a", useFile(m_caFile)).code, 200);
  EXPECT_EQ(PostTo(url, "a", useFile(m_otherCaFile)).code, 90);
  EXPECT_EQ(PostTo(url, "a", useFile(TempPath("missing.pem").toStdString())).code, 90);
  // Trust is made once per file, but a file rewritten in place counts at once.
  const std::string changing = TempPath("changing.pem").toStdString();
  for (const auto& [cert, code] : {std::pair{Pki().ca.cert, 200}, {Pki().otherCa.cert, 90},
                                   {Pki().ca.cert, 200}, {Pki().ca.cert, 200}}) {
    ASSERT_TRUE(testpki::WritePem(changing, cert));
    EXPECT_EQ(PostTo(url, "a", useFile(changing)).code, code);
  }
  // Once a file has been left alone for a while its status stands for its
  // bytes; a rewrite still counts at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  for (const auto& [cert, code] : {std::pair{Pki().ca.cert, 200}, {Pki().ca.cert, 200},
                                   {Pki().otherCa.cert, 90}}) {
    if (cert != Pki().ca.cert) {
      ASSERT_TRUE(testpki::WritePem(changing, cert));
    }
    EXPECT_EQ(PostTo(url, "a", useFile(changing)).code, code);
  }

  // The default name is the program folder's file; a file of that name in
  // the working folder (anyone may leave one in a shared folder) decides
  // nothing.
  const std::string work = TempPath("work").toStdString();
  QDir().mkpath(QString::fromStdString(work));
  InFolder(work, [&] {
    EXPECT_EQ(PostTo(url, "a").code, 200);  // program folder
    ASSERT_TRUE(testpki::WritePem(work + "/vxcert2.crt", Pki().otherCa.cert));
    EXPECT_EQ(PostTo(url, "a").code, 200);
    ASSERT_TRUE(QFile::remove(ProgramFolder() + "/vxcert2.crt"));
    ASSERT_TRUE(testpki::WritePem(work + "/vxcert2.crt", Pki().ca.cert));
    EXPECT_EQ(PostTo(url, "a").code, 90);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(work + "/vxcert2.crt")));

    // No CA file at all: https fails, http is untouched.
    EXPECT_EQ(PostTo(url, "a").code, 90);
    RawServer plain([](RawConn& c) {
      c.ReadRequest();
      c.Write(Reply("plain"));
    });
    const Result r = PostTo(plain.Url("/"), "a");
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "plain");
  });
}

TEST_F(TlsTest, AnUnknownProgramFolderTrustsNoCAFile) {
  LibServer server(TlsEcho(Pki().localhost));
  const std::string url = server.Url("/echo", true, "localhost");
  ASSERT_EQ(PostTo(url, "a").code, 200);
  // The executable's link cannot be read: the working folder holds a CA
  // file that would pass, and other files may still be found beside the
  // program, but no CA file is read from a guessed folder.
  const std::string work = TempPath("work").toStdString();
  QDir().mkpath(QString::fromStdString(work));
  ASSERT_TRUE(testpki::WritePem(work + "/vxcert2.crt", Pki().ca.cert));
  platform::SetProgramFolderOverride(QString());
  platform::SetExecutableLinkOverride(TempPath("no-such-link").toLocal8Bit());
  InFolder(work, [&] {
    EXPECT_TRUE(platform::KnownProgramFolder().isEmpty());
    EXPECT_NE(platform::ProgramFolder().toStdString(), work);
    EXPECT_EQ(ResolveCAFile(false, nullptr), "");
    EXPECT_EQ(PostTo(url, "a").code, 90);
    EXPECT_EQ(PostTo(url, "b").code, 90);
    // A CA file the caller names is still used.
    EXPECT_EQ(PostTo(url, "c", [&](FHTTP_CLIENT& c) {
                c.use_ca_file = 1;
                c.ca_file = m_caFile.c_str();
              }).code,
              200);
  });
  platform::SetExecutableLinkOverride(QByteArray());
  platform::SetProgramFolderOverride(ProgramFolder());
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("The program folder is not known"))
      << ErrorLogText().toStdString();
  EXPECT_EQ(PostTo(url, "a").code, 200);
}

TEST_F(TlsTest, TenThreadsAtOnce) {
  LibServer server(TlsEcho(Pki().localhost));
  std::vector<Result> results(10);
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&, i] {
      results[i] = PostTo(server.Url("/echo", true, "localhost"), "t" + std::to_string(i));
    });
  for (auto& t : threads)
    t.join();
  const std::string prefix = "Basic " + Base64Encode(std::string("user:pass")) + "|localhost|";
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(results[i].code, 200) << i;
    EXPECT_EQ(results[i].body, prefix + "t" + std::to_string(i)) << i;
  }
}

TEST_F(TlsTest, KeptSessionIsResumedAndRenewedAfterAFailure) {
  const auto script = [](RawConn& c) {
    c.ReadRequest();
    c.Write(Reply("tick"));
  };
  auto server = std::make_unique<RawServer>(script, testpki::ServerContext(Pki().localhost));
  const uint16_t port = server->Port();
  const std::string url = server->Url("/rt", "localhost");

  TLS_CONNECTION session = CreateSSLSession();
  ASSERT_NE(session.ssl, nullptr);
  ASSERT_NE(session.ctx, nullptr);
  std::mutex requestLock;
  bool newSession = false;
  // One exchange the way the data threads make it.
  auto exchange = [&]() {
    FHTTP_CLIENT c;
    c.session_lock = &requestLock;
    c.recv_timeout = 5000;
    c.use_auth = 1;
    c.keep_ssl_session = 1;
    c.new_ssl_session = newSession;
    c.ssl = session.ssl;
    c.ssl_ctx = session.ctx;
    c.Post(url.c_str(), "<q/>", 4);
    const int code = c.error_code;
    if (code == 90 || code == 120)
      newSession = true;
    if (c.new_ssl_session) {
      if (c.ssl != session.ssl) {
        FreeSSLConnection(session);
        session.ssl = c.ssl;
        session.ctx = c.ssl_ctx;
      }
      newSession = false;
    }
    return std::make_pair(code, std::string(c.body_length > 0 ? c.http_body : ""));
  };

  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(exchange(), std::make_pair(200, std::string("tick"))) << i;
  EXPECT_EQ(server->Handshakes(), 4);
  EXPECT_EQ(server->Resumed(), 3);

  // A restarted server does not know the session: a full hand-shake, no failure.
  server.reset();
  server = std::make_unique<RawServer>(script, testpki::ServerContext(Pki().localhost), port);
  ASSERT_TRUE(server->Listening());
  EXPECT_EQ(exchange().first, 200);
  EXPECT_EQ(server->Handshakes(), 1);
  EXPECT_EQ(server->Resumed(), 0);

  // The server goes away: the exchange fails and asks for a new session...
  server.reset();
  EXPECT_EQ(exchange().first, 90);
  EXPECT_TRUE(newSession);
  // ...which the next exchange creates, and the ones after it resume.
  server = std::make_unique<RawServer>(script, testpki::ServerContext(Pki().localhost), port);
  ASSERT_TRUE(server->Listening());
  SSL* old = session.ssl;
  EXPECT_EQ(exchange().first, 200);
  EXPECT_FALSE(newSession);
  EXPECT_NE(session.ssl, old);
  EXPECT_EQ(exchange().first, 200);
  EXPECT_EQ(exchange().first, 200);
  EXPECT_EQ(server->Handshakes(), 3);
  EXPECT_EQ(server->Resumed(), 2);
  FreeSSLConnection(session);
}

TEST_F(TlsTest, KeptSessionRefusesAnUntrustedServer) {
  // Another CA, and a common name of the host with alternative names of
  // another: refused on a new connection and on an attached one.
  for (const testpki::KeyPair* kp : {&Pki().fromOtherCa, &Pki().cnHostSanOther}) {
    RawServer server([](RawConn& c) {
      c.ReadRequest();
      c.Write(Reply("x"));
    }, testpki::ServerContext(*kp));
    TLS_CONNECTION session = CreateSSLSession();
    ASSERT_NE(session.ssl, nullptr);
    for (int fresh = 0; fresh < 2; ++fresh) {
      const Result r = PostTo(server.Url("/", "localhost"), "<q/>", [&](FHTTP_CLIENT& c) {
        c.keep_ssl_session = 1;
        c.new_ssl_session = static_cast<uint8_t>(fresh);
        c.ssl = session.ssl;
        c.ssl_ctx = session.ctx;
      });
      EXPECT_EQ(r.code, 90) << fresh;
    }
    FreeSSLConnection(session);
  }
}

TEST_F(TlsTest, PeerGoneWhileSendingNeverRaisesSigpipe) {
  SSL_CTX* ctx = testpki::ServerContext(Pki().localhost);
  SSL_CTX_set_num_tickets(ctx, 0);
  RawServer server([](RawConn& c) {
    c.quiet = true;
    // As for plain sockets: end our side, then drop it with data unread.
    ::shutdown(c.fd, SHUT_WR);
    char buf[1024];
    c.Read(buf, sizeof buf);
  }, ctx);
  auto* old = std::signal(SIGPIPE, SIG_DFL);
  const Result r = PostTo(server.Url("/", "localhost"), std::string(32 << 20, 'b'));
  std::signal(SIGPIPE, old);
  EXPECT_EQ(r.code, HTTP_STATUS_NOT_SENT);
}

TEST_F(TlsTest, ACancelEndsAHandshakeThatWaits) {
  // Takes the connection and never answers the client's hello.
  RawServer mute([](RawConn& c) { c.DrainUntilClosed(); });
  std::atomic<bool> cancel{false};
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const Result r = PostTo("https://localhost:" + std::to_string(mute.Port()) + "/", "<q/>",
                          [&](FHTTP_CLIENT& cl) {
                            cl.recv_timeout = 200000;
                            cl.cancel = &cancel;
                          });
  closer.join();
  EXPECT_EQ(r.code, HTTP_STATUS_NOT_SENT);
  EXPECT_GE(r.seconds, 0.25);
  EXPECT_LT(r.seconds, 3.0);
}

// Every byte the socket reads is heard where the caller asks, the
// hand-shake's and those of a record not yet whole included: a server whose
// first 200 bytes came and then nothing is a link that was heard, not one
// that never answered.
TEST_F(TlsTest, TheHandShakesBytesAreHeardBeforeARecordIsWhole) {
  LibServer server(TlsEcho(Pki().localhost));
  testenv::DripProxy proxy(static_cast<uint16_t>(server.Port()));
  proxy.Drip(200, 600000);  // 200 bytes, then nothing for ten minutes
  std::atomic<int64_t> heard{0};
  std::atomic<bool> cancel{false};
  Result r;
  std::thread post([&] {
    r = PostTo(proxy.Url("https", "/echo"), "x", [&](FHTTP_CLIENT& c) {
      c.bytes_seen_at = &heard;
      c.cancel = &cancel;
      c.recv_timeout = 60000;
    });
  });
  const auto waitFor = [](const std::function<bool()>& done, int ms) {
    for (int waited = 0; !done() && waited < ms; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  EXPECT_TRUE(waitFor([&] { return proxy.BytesPassed() >= 200; }, 10000)) << "the server sent nothing";
  EXPECT_TRUE(waitFor([&] { return heard.load() > 0; }, 5000)) << "the hand-shake's bytes were not heard";
  EXPECT_LE(proxy.BytesPassed(), 200);
  cancel = true;
  post.join();
  EXPECT_NE(r.code, 200) << "the exchange ended without its hand-shake";
}
