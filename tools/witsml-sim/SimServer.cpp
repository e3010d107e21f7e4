#include "tools/witsml-sim/SimServer.h"

#include "common/Base64.h"
#include "platform/TimeUtil.h"
#include "tools/witsml-sim/SimCert.h"
#include "tools/witsml-sim/SimWorld.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace witsml {

const char* RequestKindName(RequestKind kind) {
  switch (kind) {
  case RequestKind::Unknown: return "Unknown";
  case RequestKind::Login: return "Login";
  case RequestKind::Wells: return "Wells";
  case RequestKind::Wellbores: return "Wellbores";
  case RequestKind::AllWellbores: return "AllWellbores";
  case RequestKind::RealtimeValues: return "RealtimeValues";
  case RequestKind::LastMessages: return "LastMessages";
  case RequestKind::LogData: return "LogData";
  case RequestKind::LogMessages: return "LogMessages";
  case RequestKind::CuttingsLithology: return "CuttingsLithology";
  case RequestKind::InterpretedLithology: return "InterpretedLithology";
  case RequestKind::MudLogs: return "MudLogs";
  case RequestKind::WellLogs: return "WellLogs";
  case RequestKind::LogHeaders: return "LogHeaders";
  case RequestKind::LogCurveInfo: return "LogCurveInfo";
  case RequestKind::RealtimeObjects: return "RealtimeObjects";
  case RequestKind::RealtimeHeaders: return "RealtimeHeaders";
  case RequestKind::GroupDefinitions: return "GroupDefinitions";
  case RequestKind::ChannelDefinitions: return "ChannelDefinitions";
  case RequestKind::SubmitMessage: return "SubmitMessage";
  case RequestKind::SubmitRealtimeMessage: return "SubmitRealtimeMessage";
  case RequestKind::ExportByDepth: return "ExportByDepth";
  case RequestKind::ExportByTime: return "ExportByTime";
  }
  return "Unknown";
}

const char* RequestRootElement(RequestKind kind) {
  switch (kind) {
  case RequestKind::Unknown: return "";
  case RequestKind::Login: return "WMLS_Login";
  case RequestKind::Wells: return "GetWells";
  case RequestKind::Wellbores: return "GetWellbores";
  case RequestKind::AllWellbores: return "GetAllWellbores";
  case RequestKind::RealtimeValues: return "GetRealtimeValues";
  case RequestKind::LastMessages: return "GetLastMessages";
  case RequestKind::LogData: return "GetLogData";
  case RequestKind::LogMessages: return "GetLogMessages";
  case RequestKind::CuttingsLithology: return "GetCuttingsLithology";
  case RequestKind::InterpretedLithology: return "GetInterpretedLithology";
  case RequestKind::MudLogs: return "GetMudLogs";
  case RequestKind::WellLogs: return "GetWellLogs";
  case RequestKind::LogHeaders: return "GetLogHeaders";
  case RequestKind::LogCurveInfo: return "GetLogCurveInfo";
  case RequestKind::RealtimeObjects: return "GetRealtimeObjects";
  case RequestKind::RealtimeHeaders: return "GetRealtimeHeaders";
  case RequestKind::GroupDefinitions: return "GetGroupDefinitions";
  case RequestKind::ChannelDefinitions: return "GetChannelDefinitions";
  case RequestKind::SubmitMessage: return "AddMessage";
  case RequestKind::SubmitRealtimeMessage: return "AddRealtimeMessage";
  case RequestKind::ExportByDepth: return "ExportByDepth";
  case RequestKind::ExportByTime: return "ExportByTime";
  }
  return "";
}

const char* FaultModeName(FaultMode mode) {
  switch (mode) {
  case FaultMode::None: return "None";
  case FaultMode::Unauthorized: return "Unauthorized";
  case FaultMode::ServerError: return "ServerError";
  case FaultMode::EmptyBody: return "EmptyBody";
  case FaultMode::NoContentLength: return "NoContentLength";
  case FaultMode::CloseWithoutReply: return "CloseWithoutReply";
  case FaultMode::Delay: return "Delay";
  case FaultMode::FFBytes: return "FFBytes";
  case FaultMode::NotXml: return "NotXml";
  case FaultMode::CutReply: return "CutReply";
  case FaultMode::Trickle: return "Trickle";
  }
  return "None";
}

namespace {

const char* const kStorePage = "/WMLS/Store";
const char* const kExportPage = "/Tolvane/Sorvex";
constexpr int kIoTimeoutMs = 10000;
constexpr size_t kMaxBody = size_t(16) << 20;  // the largest request body taken
constexpr size_t kStrangerPrefix = 4096;        // what is kept of a stranger's body
constexpr int kWaitStepMs = 100;
// Connections served at once. Each has a thread of its own, so that clients
// that connect and stay silent (until the time-out) never hold up others.
constexpr int kMaxConnections = 256;

bool IsExport(RequestKind k) { return k == RequestKind::ExportByDepth || k == RequestKind::ExportByTime; }

std::string ErrorBody(int status, const std::string& message) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error><status>" + std::to_string(status) +
         "</status><message>" + message + "</message></error>\n";
}

// One accepted connection, plain or TLS, with the hooks the fault modes
// need: swallow every byte, or leave the Content-Length header out. Reads go
// through a buffer: the request head is read line by line, a byte at a time,
// and each of those must not be a system call.
class ConnStream final : public httplib::Stream {
public:
  ConnStream(int fd, SSL* ssl, const std::atomic<bool>& stopping) : m_fd(fd), m_ssl(ssl), m_stopping(stopping) {}

  bool is_readable() const override {
    if (m_pos < m_len || (m_ssl && SSL_pending(m_ssl) > 0)) return true;
    return Wait(POLLIN);
  }
  bool is_writable() const override { return Wait(POLLOUT); }
  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (m_pos == m_len) {
      // A large read (the body) goes straight into place.
      if (size >= sizeof m_buf) return RawRead(ptr, size);
      const ssize_t n = RawRead(m_buf, sizeof m_buf);
      if (n <= 0) return n;
      m_pos = 0;
      m_len = static_cast<size_t>(n);
    }
    const size_t take = std::min(size, m_len - m_pos);
    std::memcpy(ptr, m_buf + m_pos, take);
    m_pos += take;
    return static_cast<ssize_t>(take);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (dropAll) return static_cast<ssize_t>(size);
    if (trickleMs > 0) {
      // Each write (the head, the body) in kTricklePieces pieces, each after
      // a pause: the reply takes a while, and no pause is long.
      const size_t piece = std::max<size_t>(1, (size + kTricklePieces - 1) / kTricklePieces);
      for (size_t at = 0; at < size; at += piece) {
        for (int slept = 0; slept < trickleMs && !m_stopping.load(); slept += kWaitStepMs)
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kWaitStepMs, trickleMs - slept)));
        if (m_stopping.load() || !SendAll(ptr + at, std::min(piece, size - at))) return -1;
      }
      return static_cast<ssize_t>(size);
    }
    if (cutBody && m_headDone) {
      // Only the first half of the body goes out; the rest is swallowed.
      const size_t send = std::min(size, m_bodyAllowance);
      m_bodyAllowance -= send;
      return send == 0 || SendAll(ptr, send) ? static_cast<ssize_t>(size) : -1;
    }
    if (cutBody) {
      // The head comes in one write: its Content-Length says what is cut.
      const std::string head(ptr, size);
      const size_t p = head.find("\r\nContent-Length: ");
      if (p != std::string::npos)
        m_bodyAllowance = static_cast<size_t>(std::strtoull(head.c_str() + p + 18, nullptr, 10)) / 2;
      m_headDone = true;
      return SendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
    }
    if (stripContentLength && !m_headDone) {
      // The head comes in one write; take its Content-Length line out.
      std::string head(ptr, size);
      const size_t end = head.find("\r\n\r\n");
      size_t p = head.find("\r\nContent-Length:");
      if (p != std::string::npos && (end == std::string::npos || p < end)) {
        const size_t q = head.find("\r\n", p + 2);
        head.erase(p, q - p);
      }
      m_headDone = true;
      return SendAll(head.data(), head.size()) ? static_cast<ssize_t>(size) : -1;
    }
    return SendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return m_fd; }

  bool dropAll = false;
  bool stripContentLength = false;
  bool cutBody = false;
  int trickleMs = 0;
  static constexpr size_t kTricklePieces = 4;

private:
  ssize_t RawRead(char* ptr, size_t size) {
    if (m_ssl) {
      if (SSL_pending(m_ssl) == 0 && !Wait(POLLIN)) return -1;
      const int n = SSL_read(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
      return n > 0 ? n : -1;
    }
    if (!Wait(POLLIN)) return -1;
    const ssize_t n = ::recv(m_fd, ptr, size, 0);
    return n >= 0 ? n : -1;
  }
  // Waits up to the I/O time-out, in short steps so that a stopping server
  // does not wait for its idle connections.
  bool Wait(short events) const {
    for (int waited = 0; waited < kIoTimeoutMs && !m_stopping.load(); waited += kWaitStepMs) {
      pollfd p{m_fd, events, 0};
      int r;
      do {
        r = ::poll(&p, 1, kWaitStepMs);
      } while (r < 0 && errno == EINTR);
      if (r != 0) return r > 0;
    }
    return false;
  }
  bool SendAll(const char* ptr, size_t size) {
    while (size > 0) {
      ssize_t n;
      if (m_ssl) {
        const int k = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
        n = k > 0 ? k : -1;
      } else {
        if (!Wait(POLLOUT)) return false;
        n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
      }
      if (n <= 0) return false;
      ptr += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  void Address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip.clear();
    port = 0;
    if ((remote ? getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &len)
                : getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len)) != 0)
      return;
    char host[NI_MAXHOST], serv[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, serv, sizeof serv,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(serv);
    }
  }

  int m_fd;
  SSL* m_ssl;
  const std::atomic<bool>& m_stopping;
  bool m_headDone = false;
  size_t m_bodyAllowance = 0;
  char m_buf[16384];
  size_t m_pos = 0, m_len = 0;
};

thread_local ConnStream* tConnection = nullptr;

// httplib's task queue: every connection gets a thread of its own at once,
// at most kMaxConnections at a time (the listener waits for a free one
// beyond that). Threads that finish stay for the next connections: making
// and ending a thread per connection costs more than serving the request
// (each thread end gives its stack back, which interrupts every core the
// process runs on).
class ConnectionThreads final : public httplib::TaskQueue {
public:
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> guard(m_lock);
    m_done.wait(guard, [&] { return m_busy < kMaxConnections; });
    ++m_busy;
    m_tasks.push_back(std::move(fn));
    if (m_idle > 0) {
      --m_idle;  // that thread is taken for this connection
      m_work.notify_one();
    } else {
      m_workers.emplace_back([this] { Work(); });
    }
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_workers)
      t.join();
    m_workers.clear();
  }

private:
  void Work() {
    pthread_setname_np(pthread_self(), "witsml-sim");
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
      m_work.wait(guard, [&] { return m_stopping || !m_tasks.empty(); });
      if (m_tasks.empty())
        return;  // stopping, and every connection served
      std::function<void()> fn = std::move(m_tasks.front());
      m_tasks.pop_front();
      guard.unlock();
      fn();
      guard.lock();
      --m_busy;
      ++m_idle;
      m_done.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_done, m_work;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_workers;
  int m_busy = 0, m_idle = 0;
  bool m_stopping = false;
};

// httplib's server with our own connection handling: one request per
// connection (as the viewer's client does), plain or TLS.
class HttpServer final : public httplib::Server {
public:
  HttpServer() {
    new_task_queue = [] { return new ConnectionThreads; };
    // httplib's default also sets SO_REUSEPORT, with which a second server
    // binds the same port and takes half of the connections.
    set_socket_options([this](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listening = sock;
    });
  }
  // httplib listens with a backlog of 5: a screen's history threads connect
  // all at once, the connections beyond that are dropped and their clients
  // wait for the SYN to be sent again (a second or so). Called after the
  // bind: a listening socket takes the longer queue at once.
  void LongerBacklog() const {
    if (listening != INVALID_SOCKET)
      ::listen(listening, SOMAXCONN);
  }
  SSL_CTX* ctx = nullptr;
  socket_t listening = INVALID_SOCKET;
  std::atomic<bool> stopping{false};
  std::atomic<int> handshakes{0}, resumed{0};

private:
  bool process_and_close_socket(socket_t sock) override {
    timeval tv{kIoTimeoutMs / 1000, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    bool ok = false;
    SSL* ssl = nullptr;
    if (ctx) {
      ssl = SSL_new(ctx);
      if (ssl && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
        ok = true;
        ++handshakes;
        if (SSL_session_reused(ssl)) ++resumed;
      }
    } else {
      ok = true;
    }
    if (ok) {
      ConnStream stream(sock, ssl, stopping);
      tConnection = &stream;
      bool closed = false;
      ok = process_request(stream, true, closed, nullptr);
      tConnection = nullptr;
    }
    if (ssl) {
      if (ok) SSL_shutdown(ssl);
      SSL_free(ssl);
      ERR_clear_error();
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }
};

struct Credentials {
  std::string user, password;
  bool present = false;
};

Credentials BasicCredentials(const httplib::Request& req) {
  Credentials c;
  const std::string h = req.get_header_value("Authorization");
  if (h.rfind("Basic ", 0) != 0) return c;
  const std::vector<uint8_t> bytes = Base64DecodeToVector(std::string_view(h).substr(6));
  const std::string text(bytes.begin(), bytes.end());
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return c;
  c.user = text.substr(0, colon);
  c.password = text.substr(colon + 1);
  c.present = true;
  return c;
}

// Comparison whose time does not depend on where the texts differ.
bool SameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

std::string NewToken() {
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) std::memset(raw, 0, sizeof raw);
  static const char* hex = "0123456789abcdef";
  std::string t;
  for (unsigned char b : raw) {
    t += hex[b >> 4];
    t += hex[b & 15];
  }
  return t;
}

} // namespace

struct SimServer::Impl {
  SimOptions opt;
  std::unique_ptr<SimWorld> world;
  std::unique_ptr<HttpServer> http;
  std::thread thread;
  int port = 0;
  SSL_CTX* ctx = nullptr;
  std::string caPem;
  std::string lastError;

  mutable std::mutex lock;  // faults, exchanges, tokens, stopping
  std::condition_variable wake;
  bool stopping = false;
  std::map<RequestKind, Fault> faults;
  std::vector<Exchange> exchanges;
  int delaying = 0;  // requests held back by a Delay fault now
  uint64_t releases = 0;  // ReleaseHeld calls so far
  struct Token {
    std::string user;
    std::chrono::steady_clock::time_point expires;
  };
  std::map<std::string, Token> tokens;

  static constexpr int64_t kWallClock = INT64_MIN;
  std::atomic<int64_t> clock{kWallClock};
  int64_t Now() const {
    const int64_t c = clock.load();
    return c == kWallClock ? platform::UtcNow() : c;
  }

  bool UserOk(const Credentials& c) const {
    bool ok = false;
    for (const SimUser& u : opt.users) ok |= c.present && u.name == c.user && SameSecret(u.password, c.password);
    return ok;
  }

  // The answer to one body, before faults. user is the authenticated user.
  Reply Answer(const std::string& page, const std::string& user, const ParsedRequest& p) {
    Reply r;
    if (p.kind == RequestKind::Unknown) {
      r.status = 400;
      r.body = ErrorBody(400, "Unknown request");
      return r;
    }
    if (page != (IsExport(p.kind) ? kExportPage : kStorePage)) {
      r.status = 404;
      r.body = ErrorBody(404, "No such page for this request");
      return r;
    }
    if (!p.wellFormed) {
      r.status = 400;
      r.body = ErrorBody(400, "The request is not well-formed XML");
      return r;
    }
    if (p.kind == RequestKind::Login) {
      const std::string token = NewToken();
      {
        std::lock_guard<std::mutex> guard(lock);
        tokens[token] = {user, std::chrono::steady_clock::now() + opt.tokenLifetime};
      }
      r.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<WMLS_LoginResponse><Result>1</Result><Token>" + token +
               "</Token><SuppMsgOut>Welcome " + XmlEscapeUser(user) + "</SuppMsgOut></WMLS_LoginResponse>\n";
      return r;
    }
    bool tokenOk = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto it = tokens.find(p.token);
      tokenOk = p.hasToken && it != tokens.end() && it->second.user == user &&
                std::chrono::steady_clock::now() < it->second.expires;
    }
    if (!tokenOk) {
      r.status = 401;
      r.body = ErrorBody(401, "The session token is not valid");
      return r;
    }
    return world->Answer(p, Now());
  }

  static std::string XmlEscapeUser(const std::string& s) {
    std::string o;
    for (char c : s) {
      switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      default: o += (static_cast<unsigned char>(c) < 32) ? ' ' : c;
      }
    }
    return o;
  }

  // The answer to a request whose headers carry no known user; start is
  // the beginning of its body.
  void Refuse(const httplib::Request& req, const std::string& start, httplib::Response& res,
              bool closeAfter) {
    Exchange ex;
    ex.page = req.path;
    ex.user = BasicCredentials(req).user;
    ex.kind = RequestKindOf(start);
    ex.status = 401;
    res.status = 401;
    res.set_content(ErrorBody(401, "Invalid user name or password"), "text/xml");
    res.set_header("WWW-Authenticate", "Basic realm=\"WITSML\"");
    if (closeAfter)
      res.set_header("Connection", "close");
    std::lock_guard<std::mutex> guard(lock);
    exchanges.push_back(std::move(ex));
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    const Credentials cred = BasicCredentials(req);
    // The kind from the first element name only: the body is parsed once
    // the credentials are known to be good.
    const RequestKind kind = RequestKindOf(req.body);
    Exchange ex;
    ex.page = req.path;
    ex.user = cred.user;
    ex.kind = kind;

    Fault fault;
    // A release counts from the moment the fault is taken: one that comes
    // while the request is still being read answers it too.
    uint64_t release = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto it = faults.find(kind);
      if (it != faults.end() && it->second.mode != FaultMode::None && it->second.times != 0) {
        fault = it->second;
        if (it->second.times > 0) --it->second.times;
      }
      release = releases;
    }
    ex.fault = fault.mode;

    Reply r;
    if (fault.mode == FaultMode::Unauthorized || !UserOk(cred)) {
      r.status = 401;
      r.body = ErrorBody(401, "Invalid user name or password");
      res.set_header("WWW-Authenticate", "Basic realm=\"WITSML\"");
    } else {
      const ParsedRequest p = ParseRequest(req.body);
      ex.kind = p.kind;
      ex.values = p.values;
      if (p.hasToken) ex.values["Token"] = p.token;
      if (opt.keepRequestBodies && p.kind != RequestKind::Login) ex.body = req.body;
      if (fault.mode == FaultMode::Delay) {
        std::unique_lock<std::mutex> guard(lock);
        ++delaying;
        wake.wait_for(guard, std::chrono::milliseconds(fault.delayMs),
                      [&] { return stopping || releases != release; });
        --delaying;
      }
      r = Answer(req.path, cred.user, p);
      switch (fault.mode) {
      case FaultMode::ServerError:
        r.status = 500;
        r.contentType = "text/xml";
        r.body = ErrorBody(500, "Internal error of the store");
        break;
      case FaultMode::EmptyBody:
        r.status = 200;
        r.body.clear();
        break;
      case FaultMode::NotXml:
        r.status = 200;
        r.contentType = "text/xml";
        r.body = "Service temporarily unavailable <<< not xml";
        break;
      case FaultMode::FFBytes: {
        // 0xFF after the declaration, inside the body and as the last byte.
        const std::string ff(2, '\xFF');
        const size_t decl = r.body.find("?>");
        r.body.insert(decl == std::string::npos ? 0 : decl + 2, ff);
        const size_t gt = r.body.find('>', r.body.size() / 2);
        if (gt != std::string::npos) r.body.insert(gt + 1, ff);
        r.body += '\xFF';
        break;
      }
      case FaultMode::NoContentLength:
        if (tConnection) tConnection->stripContentLength = true;
        break;
      case FaultMode::CloseWithoutReply:
        if (tConnection) tConnection->dropAll = true;
        break;
      case FaultMode::CutReply:
        if (tConnection) tConnection->cutBody = true;
        break;
      case FaultMode::Trickle:
        if (tConnection) tConnection->trickleMs = std::max(1, fault.delayMs);
        break;
      default: break;
      }
    }
    res.status = r.status;
    ex.replyBytes = r.body.size();
    // Moved, not copied: a history reply is megabytes.
    res.body = std::move(r.body);
    res.set_header("Content-Type", r.contentType);
    ex.status = fault.mode == FaultMode::CloseWithoutReply ? 0 : r.status;
    std::lock_guard<std::mutex> guard(lock);
    exchanges.push_back(std::move(ex));
  }
};

SimServer::SimServer(SimOptions options) : m(std::make_unique<Impl>()) {
  m->opt = std::move(options);
  if (m->opt.fixedClock) m->clock = *m->opt.fixedClock;
}

SimServer::~SimServer() {
  Stop();
  if (m->ctx) SSL_CTX_free(m->ctx);
}

bool SimServer::Start() {
  if (m->http) return true;
  m->lastError.clear();
  m->world = std::make_unique<SimWorld>(m->opt.seed, m->Now(), m->opt.historyDays, m->opt.extraLogCurves,
                                       m->opt.extraChannels);
  if (m->opt.tls && !m->ctx) {
    std::string error;
    if (!m->opt.certFile.empty() || !m->opt.keyFile.empty())
      m->ctx = LoadServerContext(m->opt.certFile, m->opt.keyFile, error);
    else
      m->ctx = MakeServerContext(m->opt.certCommonName, m->caPem, error);
    if (!m->ctx) {
      m->lastError = error;
      return false;
    }
  }
  auto http = std::make_unique<HttpServer>();
  http->ctx = m->opt.tls ? m->ctx : nullptr;
  http->set_read_timeout(kIoTimeoutMs / 1000);
  http->set_write_timeout(kIoTimeoutMs / 1000);
  http->set_payload_max_length(kMaxBody);
  // httplib answers a body beyond the limit with an empty 413; say why.
  http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413 && res.body.empty())
      res.set_content("The request body is larger than the server accepts (16 MiB)\n", "text/plain");
  });
  Impl* impl = m.get();
  // The body is read here, after the credentials in the headers were
  // checked: a stranger's body is only counted, never kept, and a chunked
  // body is bounded too (httplib's limit holds only for one with a length).
  http->Post(".*", [impl](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& read) {
    const bool known = impl->UserOk(BasicCredentials(req));
    std::string body;
    size_t length = 0;
    bool tooLarge = false;
    const bool whole = read([&](const char* data, size_t n) {
      length += n;
      tooLarge = length > kMaxBody;
      // A stranger's body: its first element names the request for the
      // record, the rest is dropped as it comes.
      const size_t keep = known ? n : std::min(n, kStrangerPrefix - std::min(kStrangerPrefix, body.size()));
      if (!tooLarge)
        body.append(data, keep);
      return !tooLarge;
    });
    if (!known) {
      // Answered whatever the body was; one left unread ends the connection.
      impl->Refuse(req, body, res, !whole);
      return;
    }
    if (!whole) {
      res.status = tooLarge || res.status == 413 ? 413 : 400;
      res.set_header("Connection", "close");
      return;
    }
    httplib::Request full = req;
    full.body = std::move(body);
    impl->Handle(full, res);
  });
  int port = m->opt.port;
  if (port == 0) {
    port = http->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      m->lastError = "no free port on 127.0.0.1";
      return false;
    }
  } else if (!http->bind_to_port("127.0.0.1", port)) {
    m->lastError = "cannot listen on 127.0.0.1:" + std::to_string(port) +
                   " (is another server using that port?)";
    return false;
  }
  m->port = port;
  http->LongerBacklog();
  {
    std::lock_guard<std::mutex> guard(m->lock);
    m->stopping = false;
  }
  HttpServer* raw = http.get();
  m->http = std::move(http);
  m->thread = std::thread([raw] { raw->listen_after_bind(); });
  // stop() only acts on a running server, so wait until it is.
  for (int i = 0; i < 2000 && !raw->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void SimServer::Stop() {
  if (!m->http) return;
  {
    std::lock_guard<std::mutex> guard(m->lock);
    m->stopping = true;
  }
  m->wake.notify_all();
  m->http->stopping = true;
  m->http->stop();
  if (m->thread.joinable()) m->thread.join();
  m->http.reset();
}

bool SimServer::Running() const { return m->http && m->http->is_running(); }
int SimServer::Port() const { return m->port; }

std::string SimServer::Url() const {
  return std::string(m->opt.tls ? "https" : "http") + "://" + m->opt.urlHost + ":" + std::to_string(m->port) +
         kStorePage;
}

std::string SimServer::ExportUrl() const {
  return std::string(m->opt.tls ? "https" : "http") + "://" + m->opt.urlHost + ":" + std::to_string(m->port) +
         kExportPage;
}

std::string SimServer::LastError() const { return m->lastError; }
std::string SimServer::CaCertificatePem() const { return m->caPem; }

void SimServer::SetFault(RequestKind kind, Fault fault) {
  std::lock_guard<std::mutex> guard(m->lock);
  m->faults[kind] = fault;
}

void SimServer::ClearFaults() {
  std::lock_guard<std::mutex> guard(m->lock);
  m->faults.clear();
}

std::vector<Exchange> SimServer::Exchanges() const {
  std::lock_guard<std::mutex> guard(m->lock);
  return m->exchanges;
}

void SimServer::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> guard(m->lock);
    ++m->releases;
  }
  m->wake.notify_all();
}

int SimServer::Delaying() const {
  std::lock_guard<std::mutex> guard(m->lock);
  return m->delaying;
}

void SimServer::ClearExchanges() {
  std::lock_guard<std::mutex> guard(m->lock);
  m->exchanges.clear();
}

void SimServer::ExpireTokens() {
  std::lock_guard<std::mutex> guard(m->lock);
  m->tokens.clear();
}

int SimServer::TlsHandshakes() const { return m->http ? m->http->handshakes.load() : 0; }
int SimServer::TlsResumed() const { return m->http ? m->http->resumed.load() : 0; }

int64_t SimServer::Now() const { return m->Now(); }
void SimServer::SetClock(std::optional<int64_t> utc) { m->clock = utc ? *utc : Impl::kWallClock; }

void SimServer::SetWellboreListed(const std::string& wellboreUid, bool listed) {
  if (!m->world)
    m->world = std::make_unique<SimWorld>(m->opt.seed, m->Now(), m->opt.historyDays, m->opt.extraLogCurves,
                                          m->opt.extraChannels);
  m->world->SetWellboreListed(wellboreUid, listed);
}

SimServer::Reply SimServer::Answer(const std::string& page, const std::string& user, const std::string& body) {
  if (!m->world)
    m->world = std::make_unique<SimWorld>(m->opt.seed, m->Now(), m->opt.historyDays, m->opt.extraLogCurves,
                                          m->opt.extraChannels);
  return m->Answer(page, user, ParseRequest(body));
}

} // namespace witsml
