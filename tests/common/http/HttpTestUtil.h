/*
 * Runs a cpp-httplib server on its own thread and makes timed POSTs through FHTTP_CLIENT. A test
 * builds a LibServer, takes an address from Url and hands it to PostTo, which fills in a client,
 * lets the caller's setup change it, posts, and copies the outcome into a Result. The client is
 * gone when PostTo returns, so tests look at the Result alone.
 */
#pragma once
// Helpers shared by the HTTP and TLS tests: a cpp-httplib server on a loopback
// port, and one exchange through the client with its results copied out.
#include "common/HttpClient.h"
#include "tests/common/http/TestPki.h"

#include <httplib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httptest {

// The test PKI, made once per test binary.
inline const testpki::Pki& Pki() {
  static const testpki::Pki pki;
  return pki;
}

class LibServer {
public:
  // Binding before the thread starts makes the port known at once. The wait makes sure that the
  // server runs before a test connects or the destructor calls stop().
  explicit LibServer(std::unique_ptr<httplib::Server> server) : m_server(std::move(server)) {
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() ends the listen call, which lets the join return; the server object is freed after
  // that.
  ~LibServer() {
    m_server->stop();
    m_thread.join();
  }
  LibServer(const LibServer&) = delete;
  LibServer& operator=(const LibServer&) = delete;

  int Port() const { return m_port; }
  std::string Url(const std::string& path, bool https = false,
                  const std::string& host = "127.0.0.1") const {
    return std::string(https ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
  }

private:
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
};

inline std::unique_ptr<httplib::Server> TlsLibServer(const testpki::KeyPair& kp) {
  return std::make_unique<httplib::SSLServer>([&kp](SSL_CTX& ctx) {
    // The certificate goes in first, so that OpenSSL can check the key against it.
    return SSL_CTX_use_certificate(&ctx, kp.cert) == 1 && SSL_CTX_use_PrivateKey(&ctx, kp.key) == 1;
  });
}

struct Result {
  int code = 0;
  bool failed = false;
  bool returnedNull = false;
  int bodyLength = 0;
  std::string body;  // body_length bytes
  std::string text;  // the body as zero-terminated text
  std::string statusText, server;
  char contentType = 0;
  int certCheckPassed = 0;
  HttpNoReply noReply = HttpNoReply::None;
  std::string noReplyText;
  double seconds = 0;
};

using Setup = std::function<void(FHTTP_CLIENT&)>;

inline Result PostTo(const std::string& url, const std::string& body, const Setup& setup = {},
                     const char* traceFile = nullptr) {
  FHTTP_CLIENT c;
  c.recv_timeout = 5000;
  c.use_auth = 1;
  std::strcpy(c.user_name, "user");
  std::strcpy(c.password, "pass");
  // Runs after the defaults, so a setup can override the time-out and the credentials.
  if (setup)
    setup(c);
  const auto start = std::chrono::steady_clock::now();
  const char* ret = c.Post(url.c_str(), body.c_str(), static_cast<int32_t>(body.size()), traceFile);
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.code = c.error_code;
  r.failed = c.failed;
  r.returnedNull = ret == nullptr;
  r.bodyLength = c.body_length;
  if (c.body_length > 0 && c.http_body != nullptr)
    r.body.assign(c.http_body, static_cast<size_t>(c.body_length));
  // Copied up to the first zero byte, unlike body, so the two differ when a reply holds one.
  if (c.http_body != nullptr)
    r.text = c.http_body;
  r.statusText = c.status_text;
  r.server = c.server;
  r.contentType = c.reply_content_type;
  r.certCheckPassed = c.cert_check_passed;
  r.noReply = c.no_reply;
  r.noReplyText = c.no_reply_text;
  // Checked after failed exchanges too: Post must leave the client unconnected.
  EXPECT_EQ(c.connected, 0);
  return r;
}

} // namespace httptest
