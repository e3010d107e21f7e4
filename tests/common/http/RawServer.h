/*
 * Accepts loopback connections on one background thread and hands each to a caller's script, which
 * reads the request and writes whatever bytes it likes through RawConn. Serve does the TLS
 * hand-shake before the script and the close after it, so a script ends its connection by
 * returning. The script runs on the server's thread: what it captures must outlive the server, and
 * needs a lock or a Stop() before the test reads it. Stop joins that thread, so it waits for a
 * running script to finish.
 */
#pragma once
// A loopback server that plays a script on each connection, for replies that
// a library server will not produce (split heads, odd framing, silence,
// closing early). Optionally TLS. Connections are served one after another.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace rawserver {

// One accepted connection. Serve owns the socket and the SSL object and releases both after the
// script, so a script must not close or free them.
struct RawConn {
  int fd = -1;
  SSL* ssl = nullptr;
  bool quiet = false;  // TLS: close without close_notify (nothing more is written)

  int Read(char* buf, int cap) {
    if (ssl != nullptr) {
      const int n = SSL_read(ssl, buf, cap);
      // Gives TLS the results of recv: a count, 0 when the peer ended with close_notify, -1 for
      // any other failure.
      return n > 0 ? n : (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    }
    for (;;) {
      const ssize_t n = ::recv(fd, buf, static_cast<size_t>(cap), 0);
      if (n < 0 && errno == EINTR)
        continue;
      return static_cast<int>(n);
    }
  }

  // The request head and its Content-Length body; empty when the client
  // closed first.
  std::string ReadRequest() {
    std::string r;
    char buf[65536];
    size_t headEnd = std::string::npos;
    size_t want = 0;
    for (;;) {
      if (headEnd == std::string::npos) {
        // Searched from the start after each read, because the blank line may be split between two
        // reads.
        headEnd = r.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          headEnd += 4;
          std::string lower = r.substr(0, headEnd);
          for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          // The leading line break keeps a longer field name that ends in content-length from
          // matching. The pattern is 17 characters long, so the number starts at at + 17; stoul
          // skips the blank and stops at the line end. A head of 120 bytes with a length of 5
          // gives want = 125.
          const size_t at = lower.find("\r\ncontent-length:");
          want = headEnd + (at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17)));
        }
      }
      if (headEnd != std::string::npos && r.size() >= want)
        return r;
      const int n = Read(buf, sizeof buf);
      // A close or failure midway returns what has come so far, so the result may be part of a
      // request.
      if (n <= 0)
        return r;
      r.append(buf, static_cast<size_t>(n));
    }
  }

  // Reads until the client closes (or the connection fails).
  void DrainUntilClosed() {
    char buf[4096];
    while (Read(buf, sizeof buf) > 0) {
    }
  }

  // Sends all of data, going on after a short write. False means that the connection failed,
  // possibly after some bytes went out. On a plain socket MSG_NOSIGNAL turns a vanished client
  // into an error instead of SIGPIPE.
  bool Write(std::string_view data) {
    while (!data.empty()) {
      int n;
      if (ssl != nullptr)
        n = SSL_write(ssl, data.data(), static_cast<int>(data.size()));
      else
        n = static_cast<int>(::send(fd, data.data(), data.size(), MSG_NOSIGNAL));
      if (n <= 0)
        return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class RawServer {
public:
  using Script = std::function<void(RawConn&)>;

  // Listens on 127.0.0.1 (port 0: any free port). With tls, each connection
  // is hand-shaken first (the server takes over tls); it counts resumed sessions.
  explicit RawServer(Script script, SSL_CTX* tls = nullptr, uint16_t port = 0)
      : m_script(std::move(script)), m_tls(tls) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 64) != 0) {
      ::close(m_listen);
      // Nothing was started: Listening() stays false, and Stop has just the TLS context to free.
      m_listen = -1;
      return;
    }
    // With port 0 the kernel picks the number, which has to be asked for.
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }

  ~RawServer() { Stop(); }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  // May be called more than once; the destructor calls it again. The shutdown wakes the blocked
  // accept, and the socket is closed after the join so that its number cannot be reused while
  // Serve still holds it. The TLS context goes last, when no connection uses it.
  void Stop() {
    if (m_listen >= 0) {
      m_stopping = true;
      ::shutdown(m_listen, SHUT_RDWR);
      if (m_thread.joinable())
        m_thread.join();
      ::close(m_listen);
      m_listen = -1;
    }
    if (m_tls != nullptr) {
      SSL_CTX_free(m_tls);
      m_tls = nullptr;
    }
  }

  bool Listening() const { return m_listen >= 0; }
  uint16_t Port() const { return m_port; }
  // The scheme follows the TLS context, which Stop clears, so take addresses before stopping.
  std::string Url(const std::string& path = "/", const std::string& host = "127.0.0.1") const {
    return std::string(m_tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
  }
  // Counts successful hand-shakes, the resumed ones included.
  int Handshakes() const { return m_handshakes; }
  int Resumed() const { return m_resumed; }

  // TLS, as the server sees it, by whether the session was resumed: the
  // hand-shakes (accept to SSL_accept done: both sides' hand-shake work)
  // and the whole connections (accept to close).
  struct Timings {
    double full = 0, resumed = 0;
    double fullHandshakeUs = 0, resumedHandshakeUs = 0;
    double fullConnectionUs = 0, resumedConnectionUs = 0;
    // The totals only grow, so a later snapshot minus an earlier one gives the figures for the
    // time between.
    Timings operator-(const Timings& o) const {
      return {full - o.full,
              resumed - o.resumed,
              fullHandshakeUs - o.fullHandshakeUs,
              resumedHandshakeUs - o.resumedHandshakeUs,
              fullConnectionUs - o.fullConnectionUs,
              resumedConnectionUs - o.resumedConnectionUs};
    }
  };
  Timings TlsTimings() const {
    std::lock_guard<std::mutex> lock(m_timingsLock);
    return m_timings;
  }

private:
  void Serve() {
    while (!m_stopping) {
      const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        // The client gave up before it was accepted; the next one can still be served. Other
        // errors end the loop, among them the one that Stop's shutdown causes.
        if (errno == EINTR || errno == ECONNABORTED)
          continue;
        return;
      }
      const auto accepted = Clock::now();
      RawConn c;
      c.fd = fd;
      bool ok = true, reused = false;
      double handshakeUs = 0;
      if (m_tls != nullptr) {
        c.ssl = SSL_new(m_tls);
        SSL_set_fd(c.ssl, fd);
        ok = SSL_accept(c.ssl) == 1;
        handshakeUs = Us(Clock::now() - accepted);
        if (ok) {
          ++m_handshakes;
          reused = SSL_session_reused(c.ssl) == 1;
          if (reused)
            ++m_resumed;
        }
      }
      // A failed hand-shake skips the script but still goes through the clean-up below.
      if (ok)
        m_script(c);
      if (c.ssl != nullptr) {
        // OpenSSL forbids a shutdown after a fatal error, hence the test of ok.
        if (ok && !c.quiet)
          SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
      }
      // The error queue belongs to the thread, so leftovers would mislead SSL_get_error on the
      // next connection.
      ERR_clear_error();
      ::close(fd);
      // Added after the close, so a client may see its connection end before the figures are in;
      // after Stop they are complete.
      if (ok && m_tls != nullptr) {
        const double connectionUs = Us(Clock::now() - accepted);
        std::lock_guard<std::mutex> lock(m_timingsLock);
        (reused ? m_timings.resumed : m_timings.full) += 1;
        (reused ? m_timings.resumedHandshakeUs : m_timings.fullHandshakeUs) += handshakeUs;
        (reused ? m_timings.resumedConnectionUs : m_timings.fullConnectionUs) += connectionUs;
      }
    }
  }

  using Clock = std::chrono::steady_clock;
  static double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

  Script m_script;
  SSL_CTX* m_tls = nullptr;
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_handshakes{0}, m_resumed{0};
  mutable std::mutex m_timingsLock;
  Timings m_timings;
  std::thread m_thread;
};

// A complete reply with Content-Length.
inline std::string Reply(std::string_view body, std::string_view status = "200 OK",
                         std::string_view extraHeaders = "") {
  // Each line in extraHeaders must bring its own line end.
  return "HTTP/1.1 " + std::string(status) + "\r\nServer: Raw/1.0 test\r\n" +
         std::string(extraHeaders) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

} // namespace rawserver
