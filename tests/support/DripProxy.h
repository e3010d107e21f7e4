#pragma once
// A TCP proxy on 127.0.0.1 in front of a test server: the client's bytes go
// to the server at once, the server's come back as the proxy is told, a TLS
// hand-shake's bytes as any others (the proxy does not look into them).
//
//   DripProxy proxy(server->Port());
//   proxy.Drip(1, 2000);  // one byte of the server's every 2 s
//   session.SetServerURL(proxy.Url("https", "/WMLS/Store"));
//   ... proxy.Fast();     // all of it at once from now on
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testenv {

class DripProxy {
public:
  explicit DripProxy(uint16_t serverPort);
  ~DripProxy();
  DripProxy(const DripProxy&) = delete;
  DripProxy& operator=(const DripProxy&) = delete;

  uint16_t Port() const { return m_port; }
  // The server's address as seen through the proxy: scheme://localhost:port page.
  std::string Url(const std::string& scheme, const std::string& page) const;

  // What the proxy passes of the server's bytes from now on, on every
  // connection: bytes every everyMs; all at once; nothing.
  void Drip(size_t bytes, int everyMs);
  void Fast();
  void Silent();
  // Each connection made from now on is closed after ms with nothing of the
  // server's passed: a request that fails without a byte.
  void CloseAfter(int ms);

  // Connections open now, and ever accepted.
  int OpenConnections() const { return m_open.load(); }
  int Accepted() const { return m_accepted.load(); }
  // When a byte of the server's last went to a client (HttpNowMs's clock;
  // 0: none yet), and how many went.
  int64_t LastPassedMs() const { return m_lastPassed.load(); }
  int64_t BytesPassed() const { return m_passed.load(); }

private:
  struct Mode {
    enum Kind { Fast, Drip, Silent, CloseAfter } kind = Fast;
    size_t bytes = 0;
    int ms = 0;
  };
  Mode CurrentMode() const;
  void SetMode(Mode m);
  void Accept();
  void Serve(int client);

  uint16_t m_serverPort;
  uint16_t m_port = 0;
  int m_listen = -1;
  int m_wake[2] = {-1, -1};
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  Mode m_mode;
  bool m_stopping = false;
  std::atomic<int> m_open{0}, m_accepted{0};
  std::atomic<int64_t> m_lastPassed{0}, m_passed{0};
  std::thread m_acceptor;
  std::vector<std::thread> m_connections;
  std::vector<int> m_fds;  // every socket of a connection, shut down at the end
};

} // namespace testenv
