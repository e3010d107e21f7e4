/*
 * Relays TCP connections to a local server while holding back the server's bytes. One thread
 * accepts, and each connection gets a thread running Serve, which queues what the server sends and
 * releases it as the current mode allows. The mode, the stop flag and the list of sockets are
 * shared under m_lock; the counters are atomics. Destruction sets the flag, shuts the sockets
 * down, wakes the acceptor through a pipe and then joins all threads.
 */
#include "support/DripProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace testenv {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// send may take only part of the data, so it repeats until all is gone. MSG_NOSIGNAL turns a
// closed peer into a false result instead of a SIGPIPE that would end the test program.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

// Port 0 lets the system pick a free port, which getsockname then reads back. When a step fails,
// Port() stays 0 and no thread is started.
DripProxy::DripProxy(uint16_t serverPort) : m_serverPort(serverPort) {
  m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t length = sizeof a;
  if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(m_listen, 64) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length) != 0 || ::pipe(m_wake) != 0)
    return;
  m_port = ntohs(a.sin_port);
  m_acceptor = std::thread([this] { Accept(); });
}

DripProxy::~DripProxy() {
  {
    // Sockets are only shut down here, which ends blocked calls on them; Serve closes them itself.
    std::lock_guard<std::mutex> l(m_lock);
    m_stopping = true;
    for (int fd : m_fds)
      ::shutdown(fd, SHUT_RDWR);
  }
  m_changed.notify_all();
  if (m_wake[1] >= 0) {
    const char c = 0;
    // The byte is never read, so the pipe stays readable and the acceptor cannot miss it.
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
  }
  // The acceptor goes first because it adds to m_connections, which must not grow during the joins
  // below.
  if (m_acceptor.joinable())
    m_acceptor.join();
  for (std::thread& t : m_connections)
    t.join();
  for (int fd : {m_listen, m_wake[0], m_wake[1]})
    if (fd >= 0)
      ::close(fd);
}

std::string DripProxy::Url(const std::string& scheme, const std::string& page) const {
  return scheme + "://localhost:" + std::to_string(m_port) + page;
}

DripProxy::Mode DripProxy::CurrentMode() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_mode;
}

void DripProxy::SetMode(Mode m) {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_mode = m;
  }
  m_changed.notify_all();
}

// At least one byte, since a drip of 0 would never pass anything.
void DripProxy::Drip(size_t bytes, int everyMs) { SetMode({Mode::Drip, std::max<size_t>(bytes, 1), everyMs}); }
void DripProxy::Fast() { SetMode({Mode::Fast, 0, 0}); }
void DripProxy::Silent() { SetMode({Mode::Silent, 0, 0}); }
void DripProxy::CloseAfter(int ms) { SetMode({Mode::CloseAfter, 0, ms}); }

void DripProxy::Accept() {
  for (;;) {
    pollfd p[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR)
      return;
    if (p[1].revents != 0)
      return;
    if ((p[0].revents & POLLIN) == 0)
      continue;
    const int client = ::accept(m_listen, nullptr, nullptr);
    if (client < 0)
      continue;
    // The destructor may have run its shutdown since the poll. Under the lock a new socket is
    // either listed in time for it or closed here.
    std::lock_guard<std::mutex> l(m_lock);
    if (m_stopping) {
      ::close(client);
      return;
    }
    ++m_accepted;
    ++m_open;
    m_fds.push_back(client);
    m_connections.emplace_back([this, client] { Serve(client); });
  }
}

void DripProxy::Serve(int client) {
  const int64_t accepted = NowMs();
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(m_serverPort);
  bool serverOpen = server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (server >= 0)
      m_fds.push_back(server);
    // The same race for the server's socket: it may have been listed after the destructor went
    // through m_fds.
    if (m_stopping)
      serverOpen = false;
  }
  std::string pending;  // the server's bytes not passed yet
  int64_t nextDrip = 0;
  char buffer[16384];
  for (bool clientOpen = serverOpen; clientOpen;) {
    const Mode mode = CurrentMode();
    if (mode.kind == Mode::CloseAfter && NowMs() - accepted >= mode.ms)
      break;
    // poll skips a negative descriptor, so a server that has closed does not wake every round.
    pollfd p[2] = {{client, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
    // The 20 ms limit lets mode changes and due drips be noticed without traffic.
    if (::poll(p, 2, 20) < 0 && errno != EINTR)
      break;
    if (p[0].revents != 0) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0 || (serverOpen && !SendAll(server, buffer, static_cast<size_t>(n))))
        break;
    }
    // Read in every mode, so held-back bytes collect in pending.
    if (serverOpen && p[1].revents != 0) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n > 0)
        pending.append(buffer, static_cast<size_t>(n));
      else
        serverOpen = false;
    }
    {
      std::lock_guard<std::mutex> l(m_lock);
      if (m_stopping)
        break;
    }
    size_t pass = 0;
    if (mode.kind == Mode::Fast) {
      pass = pending.size();
    } else if (mode.kind == Mode::Drip && NowMs() >= nextDrip && !pending.empty()) {
      // nextDrip starts at 0, so the first portion goes at once. With 1 byte every 2000 ms, three
      // waiting bytes leave at about 0, 2 and 4 s.
      pass = std::min(mode.bytes, pending.size());
      nextDrip = NowMs() + mode.ms;
    }
    if (pass > 0) {
      if (!SendAll(client, pending.data(), pass))
        break;
      pending.erase(0, pass);
      m_passed += static_cast<int64_t>(pass);
      m_lastPassed = NowMs();
    }
    // The server has said all it had and all of it went: the client sees
    // the close too.
    clientOpen = serverOpen || !pending.empty();
  }
  // Unlisting and closing under one lock keeps the destructor from shutting down a descriptor
  // number that has been reused.
  std::lock_guard<std::mutex> l(m_lock);
  ::shutdown(client, SHUT_RDWR);
  std::erase(m_fds, client);
  ::close(client);
  if (server >= 0) {
    std::erase(m_fds, server);
    ::close(server);
  }
  --m_open;
}

} // namespace testenv
