#include "common/HttpClient.h"

#include "common/Base64.h"
#include "common/ErrorLog.h"
#include "platform/NumText.h"
#include "platform/SaveFile.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vector>

namespace {

constexpr size_t kMaxUrlPart = 249;
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxChunkLine = 4096;

// Every body starts with this record, kAllocHeader bytes before the text.
struct BodyHeader {
  void* mapping;   // null: taken with malloc
  size_t length;   // of the mapping
};
constexpr size_t kAllocHeader = 64;  // keeps the text cache-line aligned
constexpr size_t kHugePage = 2u << 20;
constexpr size_t kMapFrom = 1u << 20;

struct BodyFree {
  void operator()(char* p) const { HttpFreeBody(p); }
};
using BodyPtr = std::unique_ptr<char, BodyFree>;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i]))
      return false;
  return true;
}

std::string_view TrimField(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

void CopyText(char* to, size_t capacity, std::string_view from) {
  const size_t n = std::min(from.size(), capacity - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

// While an exchange runs, shuts its socket down as soon as its cancel flag
// turns true: every wait on the socket (TLS handshake, send, receive) then
// ends at once. One thread watches every exchange of the process: a thread
// made and ended per request cost more than a small request itself. The
// shutdown happens under the lock that Remove takes, so once an exchange is
// removed its descriptor is never touched again and may be closed.
class CancelWatcher {
public:
  static CancelWatcher& Instance() {
    static CancelWatcher* watcher = new CancelWatcher;  // never destroyed: exchanges may run at exit
    return *watcher;
  }
  void Add(const void* key, int fd, const std::atomic<bool>* cancel) {
    std::lock_guard<std::mutex> l(m_lock);
    m_entries.push_back({key, fd, cancel});
    if (!m_thread.joinable())
      m_thread = std::thread([this] { Watch(); });
    m_wake.notify_all();
  }
  void Remove(const void* key) {
    std::lock_guard<std::mutex> l(m_lock);
    std::erase_if(m_entries, [&](const Entry& e) { return e.key == key; });
  }

private:
  struct Entry {
    const void* key;
    int fd;
    const std::atomic<bool>* cancel;
  };
  void Watch() {
    std::unique_lock<std::mutex> l(m_lock);
    for (;;) {
      if (m_entries.empty())
        m_wake.wait(l);
      else
        m_wake.wait_for(l, std::chrono::milliseconds(kHttpCancelPollMs));
      std::erase_if(m_entries, [](const Entry& e) {
        if (!e.cancel->load())
          return false;
        ::shutdown(e.fd, SHUT_RDWR);
        return true;
      });
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<Entry> m_entries;
  std::thread m_thread;
};

class CancelWatch {
public:
  CancelWatch(int fd, const std::atomic<bool>* cancel) {
    if (cancel != nullptr)
      CancelWatcher::Instance().Add(this, fd, cancel);
    m_watched = cancel != nullptr;
  }
  ~CancelWatch() {
    if (m_watched)
      CancelWatcher::Instance().Remove(this);
  }
  CancelWatch(const CancelWatch&) = delete;
  CancelWatch& operator=(const CancelWatch&) = delete;

private:
  bool m_watched = false;
};

// Either side of one connection: a plain socket or a TLS connection on it.
struct Link {
  int fd = -1;
  SSL* ssl = nullptr;
  std::atomic<int64_t>* bytesSeenAt = nullptr;

  bool SendAll(const char* data, size_t length) const {
    while (length > 0) {
      const size_t piece = std::min<size_t>(length, 1 << 30);
      if (ssl != nullptr) {
        if (!SSLSend(data, static_cast<int>(piece), ssl))
          return false;
        data += piece;
        length -= piece;
        continue;
      }
      const ssize_t n = ::send(fd, data, piece, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      data += n;
      length -= static_cast<size_t>(n);
    }
    return true;
  }

  // Bytes read, 0 when the peer closed, -1 on an error or the time-out.
  // A TLS link's socket stamps its own reads, below the records.
  int Read(char* buffer, size_t capacity) const {
    const int n = ReadSome(buffer, capacity);
    if (n > 0 && ssl == nullptr && bytesSeenAt != nullptr)
      bytesSeenAt->store(HttpNowMs());
    return n;
  }

private:
  int ReadSome(char* buffer, size_t capacity) const {
    if (ssl != nullptr)
      return SSLRead(buffer, static_cast<int>(capacity), ssl);
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, capacity, 0);
      if (n < 0 && errno == EINTR)
        continue;
      return n < 0 ? -1 : static_cast<int>(n);
    }
  }
};

// What the client needs of a reply head. Field names are matched without
// regard to case.
struct ReplyHead {
  int status = 0;
  std::string statusText, server;
  bool hasContentType = false;
  bool chunked = false;
  bool keepAlive = false;      // "Connection: keep-alive": the server will not close
  int64_t contentLength = -1;  // -1: none
  bool badLength = false;      // unreadable or beyond the cap
  bool tooLong = false;        // readable and beyond the cap
};

ReplyHead ParseHead(std::string_view head, int64_t cap) {
  ReplyHead h;
  bool first = true;
  size_t pos = 0;
  while (pos <= head.size()) {
    size_t end = head.find('\n', pos);
    if (end == std::string_view::npos)
      end = head.size();
    std::string_view line = head.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    pos = end + 1;
    if (first) {
      first = false;
      // Words split at single blanks: "HTTP/1.1 404 Not Found" gives 404, "Not".
      std::vector<std::string_view> words;
      size_t w = 0;
      for (;;) {
        const size_t blank = line.find(' ', w);
        words.push_back(line.substr(w, blank == std::string_view::npos ? line.npos : blank - w));
        if (blank == std::string_view::npos)
          break;
        w = blank + 1;
      }
      if (words.size() > 1)
        h.status = platform::LeadingInt(words[1]);
      if (words.size() > 2)
        h.statusText = std::string(words[2].substr(0, 250));
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    const std::string_view name = TrimField(line.substr(0, colon));
    const std::string_view value = TrimField(line.substr(colon + 1));
    const std::string_view firstWord = value.substr(0, value.find_first_of(" \t"));
    if (EqualsNoCase(name, "Content-Type")) {
      h.hasContentType = true;
    } else if (EqualsNoCase(name, "Content-Length")) {
      int64_t n = -1;
      const auto r = std::from_chars(firstWord.data(), firstWord.data() + firstWord.size(), n);
      if (firstWord.empty() || r.ec != std::errc() || r.ptr != firstWord.data() + firstWord.size() ||
          n < 0 || n > cap) {
        h.badLength = true;
        h.tooLong = r.ec == std::errc() && n > cap;
      } else
        h.contentLength = n;
    } else if (EqualsNoCase(name, "Server")) {
      h.server = std::string(firstWord.substr(0, 250));
    } else if (EqualsNoCase(name, "Connection")) {
      for (size_t from = 0; from <= value.size();) {
        const size_t comma = std::min(value.find(',', from), value.size());
        if (EqualsNoCase(TrimField(value.substr(from, comma - from)), "keep-alive"))
          h.keepAlive = true;
        from = comma + 1;
      }
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
      // The last coding decides whether the body is chunked.
      std::string_view last = value.substr(value.rfind(',') == value.npos ? 0 : value.rfind(',') + 1);
      h.chunked = EqualsNoCase(TrimField(last), "chunked");
    }
  }
  return h;
}

// Decodes a chunked body as its bytes arrive.
struct ChunkedDecoder {
  enum State { Size, Data, DataEnd, Trailer, Done } state = Size;
  uint64_t cap = 0;
  uint64_t remaining = 0;
  size_t pos = 0;  // next unread byte of the buffer
  bool error = false;
  bool tooLong = false;  // the error is a size past the cap
  std::vector<char> out;

  void Feed(const std::vector<char>& buf) {
    const size_t end = buf.size();
    while (pos < end && state != Done && !error) {
      switch (state) {
      case Size:
      case Trailer: {
        const char* nl = static_cast<const char*>(std::memchr(buf.data() + pos, '\n', end - pos));
        if (nl == nullptr) {
          error = end - pos > kMaxChunkLine;
          return;
        }
        std::string_view line(buf.data() + pos, static_cast<size_t>(nl - (buf.data() + pos)));
        pos += line.size() + 1;
        if (!line.empty() && line.back() == '\r')
          line.remove_suffix(1);
        if (state == Trailer) {
          if (line.empty())
            state = Done;
          break;
        }
        line = TrimField(line.substr(0, line.find(';')));
        uint64_t size = 0;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), size, 16);
        if (line.empty() || r.ec != std::errc() || r.ptr != line.data() + line.size() ||
            size > cap - out.size()) {
          error = true;
          tooLong = !line.empty() && r.ec == std::errc() && r.ptr == line.data() + line.size();
          return;
        }
        remaining = size;
        state = size == 0 ? Trailer : Data;
        break;
      }
      case Data: {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(remaining, end - pos));
        out.insert(out.end(), buf.begin() + static_cast<ptrdiff_t>(pos),
                   buf.begin() + static_cast<ptrdiff_t>(pos + take));
        pos += take;
        remaining -= take;
        if (remaining == 0)
          state = DataEnd;
        break;
      }
      case DataEnd:
        if (buf[pos] == '\n') {
          pos += 1;
        } else if (buf[pos] == '\r') {
          if (pos + 1 >= end)
            return;
          if (buf[pos + 1] != '\n') {
            error = true;
            return;
          }
          pos += 2;
        } else {
          error = true;
          return;
        }
        state = Size;
        break;
      case Done:
        break;
      }
    }
  }
};

// Why a read that gave n <= 0 (err: errno after it) ended a reply of which
// received bytes had come.
HttpNoReply ReadEnd(int n, int err, size_t received) {
  if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK))
    return HttpNoReply::ReceiveTimedOut;
  // A TLS peer that closes without close_notify reads as an error with no
  // number: the connection ended, as a plain close.
  if (n < 0 && err != 0)
    return HttpNoReply::ReceiveFailed;
  return received == 0 ? HttpNoReply::ClosedWithoutReply : HttpNoReply::CutReply;
}

// Reads the reply whole: the head, then Content-Length bytes, or the chunked
// body, or (with neither) everything until the server closes. A server that
// says it keeps the connection open and gives no length can mark no end of
// its body: what came with the head is the body, rather than waiting for the
// receive time-out. Fills the
// record; its error_code stays 120 unless the reply is complete, and its
// no_reply then says why.
void ReceiveReply(const Link& link, HTTP_REQ& rec, std::string* trace, int64_t maxBytes) {
  size_t received = 0;
  int readErrno = 0;
  auto fail = [&rec](HttpNoReply why, int err = 0) {
    rec.no_reply = why;
    rec.no_reply_errno = err;
  };
  auto readFailed = [&](int n) { fail(ReadEnd(n, readErrno, received), n < 0 ? readErrno : 0); };
  const size_t cap = static_cast<size_t>(std::max<int64_t>(0, maxBytes));
  enum Framing { Unknown, NoBody, Length, Chunked, UntilClose, AsArrived } framing = Unknown;
  std::vector<char> buf;  // the head, and the raw body when it has no length
  buf.reserve(kReadChunk);
  std::unique_ptr<char[]> scratch(new char[kReadChunk]);
  BodyPtr body;  // a body of known length is read straight into place
  size_t length = 0, got = 0;
  size_t headEnd = 0, scanFrom = 0;
  ReplyHead head;
  ChunkedDecoder chunked;
  chunked.cap = cap;
  auto read = [&](char* into, size_t capacity) {
    errno = 0;
    const int n = link.Read(into, capacity);
    readErrno = errno;
    if (n > 0)
      received += static_cast<size_t>(n);
    if (trace != nullptr && n > 0)
      trace->append(into, static_cast<size_t>(n));
    return n;
  };
  for (;;) {
    while (framing == Unknown) {
      static const char kEnd[] = "\r\n\r\n";
      auto it = std::search(buf.begin() + static_cast<ptrdiff_t>(scanFrom), buf.end(), kEnd, kEnd + 4);
      if (it == buf.end()) {
        scanFrom = buf.size() < 3 ? 0 : buf.size() - 3;
        break;
      }
      headEnd = static_cast<size_t>(it - buf.begin()) + 4;
      head = ParseHead(std::string_view(buf.data(), headEnd - 4), static_cast<int64_t>(cap));
      if (head.status >= 100 && head.status < 200 && head.status != 101) {
        // An interim reply: the real one follows.
        buf.erase(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(headEnd));
        headEnd = scanFrom = 0;
        continue;
      }
      if (head.status == 204 || head.status == 304)
        framing = NoBody;
      else if (head.chunked)
        framing = Chunked;
      else if (head.badLength)
        return fail(head.tooLong ? HttpNoReply::TooLong : HttpNoReply::BadFraming);
      else if (head.contentLength >= 0)
        framing = Length;
      else if (head.keepAlive)
        framing = AsArrived;
      else
        framing = UntilClose;
      if (framing == Length) {
        length = static_cast<size_t>(head.contentLength);
        body.reset(HttpAllocBody(length));
        if (!body)
          return fail(HttpNoReply::NoMemory);
        got = std::min(length, buf.size() - headEnd);
        std::memcpy(body.get(), buf.data() + headEnd, got);
      }
      chunked.pos = headEnd;
    }
    if (framing == NoBody || framing == AsArrived)
      break;
    if (framing == Length) {
      if (got >= length)
        break;
      const int n = read(body.get() + got, std::min<size_t>(length - got, 4 << 20));
      if (n <= 0)
        return readFailed(n);  // closed early, an error or the receive time-out
      got += static_cast<size_t>(n);
      continue;
    }
    if (framing == Chunked) {
      chunked.Feed(buf);
      if (chunked.error)
        return fail(chunked.tooLong ? HttpNoReply::TooLong : HttpNoReply::BadFraming);
      if (chunked.state == ChunkedDecoder::Done)
        break;
      // Decoded bytes are kept apart; the raw ones are not needed again.
      if (chunked.pos == buf.size()) {
        buf.resize(headEnd);
        chunked.pos = headEnd;
      }
    }
    if (buf.size() - headEnd > cap)
      return fail(HttpNoReply::TooLong);
    const int n = read(scratch.get(), kReadChunk);
    if (n <= 0) {
      if (n == 0 && framing == UntilClose)
        break;
      return readFailed(n);  // closed early, an error or the receive time-out
    }
    buf.insert(buf.end(), scratch.get(), scratch.get() + n);
  }

  size_t size = 0;
  if (framing == Length) {
    size = length;
  } else {
    const char* from = nullptr;
    if (framing == Chunked) {
      from = chunked.out.data();
      size = chunked.out.size();
    } else if (framing == UntilClose || framing == AsArrived) {
      from = buf.data() + headEnd;
      size = buf.size() - headEnd;
    }
    if (size > cap)
      return fail(HttpNoReply::TooLong);
    body.reset(HttpAllocBody(size));
    if (!body)
      return fail(HttpNoReply::NoMemory);
    if (size > 0)
      std::memcpy(body.get(), from, size);
  }
  rec.http_body = body.release();
  rec.http_body[size] = 0;
  // A final 0xFF is not part of the text.
  if (size > 0 && static_cast<unsigned char>(rec.http_body[size - 1]) == 0xFF)
    rec.http_body[size - 1] = 0;
  rec.body_length = static_cast<int32_t>(size);
  rec.error_code = head.status;
  CopyText(rec.status_text, sizeof rec.status_text, head.statusText);
  CopyText(rec.server, sizeof rec.server, head.server);
  rec.content_type = head.hasContentType ? 'T' : 0;
}

} // namespace

void ReceiveHttpReply(int fd, HTTP_REQ& rec, int64_t maxReplyBytes) {
  ReceiveReply(Link{fd, nullptr}, rec, nullptr, maxReplyBytes);
}

namespace {
// Looked-up addresses are kept for a short while: a name lookup (files,
// then DNS) costs more than a loopback request. An address that refuses a
// connection is forgotten, so a moved server is found again at once.
constexpr auto kHostCacheLifetime = std::chrono::seconds(30);

struct HostCache {
  struct Entry {
    std::string host;
    in_addr address;
    std::chrono::steady_clock::time_point until;
  };
  std::mutex lock;
  std::vector<Entry> entries;
};

HostCache& Hosts() {
  static HostCache* cache = new HostCache;  // never destroyed: threads may run at exit
  return *cache;
}

void ForgetHostName(const std::string& host) {
  HostCache& cache = Hosts();
  std::lock_guard<std::mutex> guard(cache.lock);
  std::erase_if(cache.entries, [&](const HostCache::Entry& e) { return e.host == host; });
}

bool ResolveHostName(const std::string& host, in_addr& address) {
  if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
    return true;
  HostCache& cache = Hosts();
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    for (const auto& e : cache.entries)
      if (e.host == host && now < e.until) {
        address = e.address;
        return true;
      }
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return false;
  address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  std::lock_guard<std::mutex> guard(cache.lock);
  std::erase_if(cache.entries, [&](const HostCache::Entry& e) { return e.host == host || e.until <= now; });
  if (cache.entries.size() < 64)
    cache.entries.push_back({host, address, now + kHostCacheLifetime});
  return true;
}

// A TCP connection with the receive time-out set; -1 on failure, with why
// and the system's error number.
int ConnectToServer(const in_addr& address, uint16_t port, int recvTimeoutMs,
                    const std::atomic<bool>* cancel, HttpNoReply& why, int& err) {
  why = HttpNoReply::ConnectFailed;
  err = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  if (recvTimeoutMs > 0) {
    timeval tv{};
    tv.tv_sec = recvTimeoutMs / 1000;
    tv.tv_usec = (recvTimeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // A peer that stops reading must not hold a send forever either.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr = address;
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  if (!ok)
    err = errno;
  if (!ok && err == EINPROGRESS) {
    err = 0;
    pollfd p{fd, POLLOUT, 0};
    int r = 0;
    why = HttpNoReply::ConnectTimedOut;
    // In slices, so that a cancel is seen while the peer does not answer.
    for (int waited = 0; waited < kHttpConnectTimeoutMs;) {
      if (cancel != nullptr && cancel->load()) {
        why = HttpNoReply::Cancelled;
        break;
      }
      const int slice = std::min(kHttpConnectTimeoutMs - waited, kHttpCancelPollMs);
      r = ::poll(&p, 1, slice);
      if (r < 0 && errno == EINTR)
        continue;
      if (r != 0)
        break;
      waited += slice;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (r < 0) {
      why = HttpNoReply::ConnectFailed;
      err = errno;
    } else if (r == 1) {
      why = HttpNoReply::ConnectFailed;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
      err = error;
    }
    ok = r == 1 && error == 0;
  }
  if (!ok && err == ECONNREFUSED)
    why = HttpNoReply::ConnectRefused;
  ::fcntl(fd, F_SETFL, flags);
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

const char* ContentTypeText(char code) {
  switch (code) {
  case 'X': return "text/xml";
  case 'E': return "application/x-www-form-urlencoded";
  default: return "text/html";
  }
}

// Writes the exchange to the trace file, never the credentials in the clear.
class TraceLog {
public:
  explicit TraceLog(const char* path) : m_path(path && *path ? path : "") {}
  std::string* Reply() { return m_path.empty() ? nullptr : &m_reply; }
  void Request(const std::string& head, const char* body, int32_t length) {
    if (m_path.empty())
      return;
    std::string masked = head;
    static const char kAuth[] = "Authorization: Basic ";
    const size_t at = masked.find(kAuth);
    if (at != std::string::npos) {
      const size_t from = at + sizeof kAuth - 1;
      masked.replace(from, masked.find("\r\n", from) - from, "********");
    }
    m_request = masked;
    if (body != nullptr && length > 0)
      m_request.append(body, static_cast<size_t>(length));
  }
  // noReply: why no reply came (null or empty when one did).
  void Finish(const char* url, int32_t status, const char* noReply) {
    if (m_path.empty())
      return;
    QByteArray text = "-- POST to " + QByteArray(url ? url : "") + "\r\n";
    text += QByteArray::fromStdString(m_request);
    if (noReply != nullptr && *noReply != 0)
      text += "\r\n-- no reply: " + QByteArray(noReply) + "\r\n";
    else
      text += "\r\n-- reply (status " + QByteArray::number(status) + ")\r\n";
    text += QByteArray::fromStdString(m_reply);
    if (!platform::WriteFileAtomic(QFile::decodeName(m_path.c_str()), text))
      ErrorLog("HttpClient", "FHTTP_CLIENT::Post", "Cannot write the trace file " + m_path,
               "TraceFile");
  }

private:
  std::string m_path, m_request, m_reply;
};

} // namespace

int64_t HttpNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

char* HttpAllocBody(size_t size) {
  if (size > SIZE_MAX - kAllocHeader - 2 * kHugePage)
    return nullptr;
  const size_t need = kAllocHeader + size + 1;
  BodyHeader h{nullptr, 0};
  char* start = nullptr;
  if (need >= kMapFrom) {
    // One huge page more than needed, so that the text can start on a huge
    // page boundary (less the header) whatever address the mapping gets.
    const size_t length = (need + 2 * kHugePage - 1) / kHugePage * kHugePage;
    void* m = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      const auto base = reinterpret_cast<uintptr_t>(m);
      auto* aligned = reinterpret_cast<char*>((base + kHugePage - 1) & ~uintptr_t(kHugePage - 1));
      // Advice only: without transparent huge pages the mapping still works.
      ::madvise(aligned, length - static_cast<size_t>(aligned - static_cast<char*>(m)),
                MADV_HUGEPAGE);
      h = {m, length};
      start = aligned;
    }
  }
  if (start == nullptr) {
    start = static_cast<char*>(std::malloc(need));
    if (start == nullptr)
      return nullptr;
  }
  std::memcpy(start, &h, sizeof h);
  return start + kAllocHeader;
}

void HttpFreeBody(char* body) {
  if (body == nullptr)
    return;
  char* start = body - kAllocHeader;
  BodyHeader h;
  std::memcpy(&h, start, sizeof h);
  if (h.mapping != nullptr)
    ::munmap(h.mapping, h.length);
  else
    std::free(start);
}

bool ParseURL(const char* url, HttpUrlParts& parts) {
  parts = {};
  if (url == nullptr)
    return false;
  const std::string_view u(url);
  // Blanks and control characters would break the request line or the head.
  for (const char ch : u)
    if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F)
      return false;
  const size_t colon = u.find(':');
  if (colon == std::string_view::npos)
    return false;
  // Only exactly "https" is TLS.
  parts.scheme = u.substr(0, colon) == "https" ? 'S' : 'H';
  size_t pos = colon + 1;
  for (int i = 0; i < 3 && pos < u.size() && u[pos] == '/'; ++i)
    ++pos;
  const size_t hostEnd = std::min(u.find_first_of("/:", pos), u.size());
  parts.host = std::string(u.substr(pos, hostEnd - pos));
  pos = hostEnd;
  if (pos < u.size() && u[pos] == ':') {
    const size_t portEnd = std::min(u.find('/', pos + 1), u.size());
    parts.port = std::string(u.substr(pos + 1, portEnd - pos - 1));
    pos = portEnd;
  } else {
    parts.port = parts.scheme == 'S' ? "443" : "80";
  }
  parts.page = pos < u.size() ? std::string(u.substr(pos)) : std::string("/");
  const auto port = platform::ParseInt(parts.port);
  return !parts.host.empty() && parts.host.size() <= kMaxUrlPart && parts.page.size() <= kMaxUrlPart &&
         parts.port.find_first_not_of("0123456789") == std::string::npos && port && *port > 0 &&
         *port < 65536;
}

std::string MakeHTTPHeader(const char* page, float httpVersion, const char* host, bool useAuth,
                           const char* userName, const char* password, char contentType,
                           int64_t bodyLength) {
  std::string h;
  h.reserve(256);
  h += "POST ";
  h += page;
  h += httpVersion == 1.0f ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";
  h += "Content-Type: ";
  h += ContentTypeText(contentType);
  h += "\r\n";
  if (useAuth) {
    h += "Authorization: Basic ";
    h += Base64Encode(std::string(userName ? userName : "") + ":" + (password ? password : ""));
    h += "\r\n";
  }
  h += "Host: ";
  h += host;
  // Each exchange has a connection of its own, closed after the reply; saying
  // so lets a server end a reply of unknown length by closing at once.
  h += "\r\nUser-Agent: FHTTP Client/1.0\r\nConnection: close\r\nContent-Length: ";
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, bodyLength);
  h.append(digits, r.ptr);
  h += "\r\n\r\n";
  return h;
}

bool HttpReplyCameUnread(HttpNoReply why) {
  return why == HttpNoReply::BadFraming || why == HttpNoReply::TooLong || why == HttpNoReply::NoMemory;
}

namespace {
std::string NoReplyDuration(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}
} // namespace

std::string NoReplyWords(HttpNoReply why, int err, int32_t recvTimeoutMs, int64_t maxReplyBytes) {
  auto withSystem = [err](const char* what) {
    return err != 0 ? std::string(what) + ": " + std::strerror(err) : std::string(what);
  };
  switch (why) {
  case HttpNoReply::None: return {};
  case HttpNoReply::BadAddress: return "the server address cannot be used";
  case HttpNoReply::NameNotFound: return "the server's name was not found";
  case HttpNoReply::ConnectRefused: return "the connection was refused";
  case HttpNoReply::ConnectTimedOut: return "no connection within " + NoReplyDuration(kHttpConnectTimeoutMs);
  case HttpNoReply::ConnectFailed: return withSystem("no connection");
  case HttpNoReply::TlsFailed: return "the secure connection could not be set up";
  case HttpNoReply::SendFailed: return withSystem("the request could not be sent");
  case HttpNoReply::ClosedWithoutReply: return "it closed the connection without a reply";
  case HttpNoReply::CutReply: return "the connection closed before the reply was whole";
  case HttpNoReply::ReceiveTimedOut: return "nothing came for " + NoReplyDuration(recvTimeoutMs);
  case HttpNoReply::ReceiveFailed: return withSystem("the connection failed");
  case HttpNoReply::BadFraming: return "its length or chunk sizes cannot be read";
  case HttpNoReply::TooLong:
    return "it is longer than the " + std::to_string(maxReplyBytes) + " bytes taken";
  case HttpNoReply::NoMemory: return "there was no memory for it";
  case HttpNoReply::Cancelled: return "the request was cut short";
  }
  return {};
}

FHTTP_CLIENT::FHTTP_CLIENT() { InitSSLLibrary(); }

FHTTP_CLIENT::~FHTTP_CLIENT() { FreeReply(); }

void FHTTP_CLIENT::FreeReply() {
  if (reply != nullptr) {
    HttpFreeBody(reply->http_body);
    delete reply;
  }
  reply = nullptr;
  http_body = nullptr;
}

const char* FHTTP_CLIENT::Post(const char* url, const char* body, int32_t length,
                               const char* traceFile) {
  FreeReply();
  failed = 0;
  error_code = HTTP_STATUS_NOT_SENT;
  body_length = 0;
  status_text[0] = server[0] = 0;
  reply_content_type = 0;
  cert_check_passed = 0;
  no_reply = HttpNoReply::None;
  no_reply_text[0] = 0;
  TraceLog trace(traceFile);
  auto noReply = [&](HttpNoReply why, int err) {
    // A stop cut it short, whatever the socket then said.
    if (cancel != nullptr && cancel->load())
      why = HttpNoReply::Cancelled;
    no_reply = why;
    CopyText(no_reply_text, sizeof no_reply_text,
             NoReplyWords(why, err, recv_timeout, max_reply_bytes));
  };
  auto notSent = [&](HttpNoReply why, int err = 0) -> const char* {
    failed = 1;
    error_code = HTTP_STATUS_NOT_SENT;
    noReply(why, err);
    trace.Finish(url, error_code, no_reply_text);
    return nullptr;
  };

  HttpUrlParts parts;
  if (length < 0 || (length > 0 && body == nullptr) || !ParseURL(url, parts))
    return notSent(HttpNoReply::BadAddress);
  const std::string hostName = parts.host;  // for the Host header and the name check
  in_addr address{};
  if (!ResolveHostName(hostName, address))
    return notSent(HttpNoReply::NameNotFound);
  char dotted[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
  CopyText(host_ip, sizeof host_ip, dotted);
  HttpNoReply connectFailure = HttpNoReply::None;
  int connectErrno = 0;
  const int fd = ConnectToServer(address, static_cast<uint16_t>(platform::LeadingInt(parts.port)),
                                 recv_timeout, cancel, connectFailure, connectErrno);
  if (fd < 0) {
    ForgetHostName(hostName);
    return notSent(connectFailure, connectErrno);
  }
  socket_fd = fd;
  connected = 1;
  // Ended by release below before the socket is closed.
  std::optional<CancelWatch> watch;
  if (cancel != nullptr)
    watch.emplace(fd, cancel);

  TLS_CONNECTION oneOff;
  SSL* persistent = nullptr;
  auto release = [&] {
    watch.reset();
    if (oneOff.ssl != nullptr)
      FreeSSLConnection(oneOff);
    if (persistent != nullptr)
      ResetSSLSession(persistent);
    ::close(fd);
    socket_fd = -1;
    connected = 0;
  };

  Link link{fd, nullptr, bytes_seen_at};
  if (parts.scheme == 'S') {
    if (!keep_ssl_session) {
      oneOff = ConnectSSL(fd, hostName.c_str(), &cert_check_passed, use_ca_file, ca_file,
                          bytes_seen_at);
      link.ssl = oneOff.ssl;
    } else if (!new_ssl_session) {
      persistent = ssl;
      if (AttachSSLSession(ssl, fd, hostName.c_str(), bytes_seen_at))
        link.ssl = ssl;
    } else {
      TLS_CONNECTION fresh;
      {
        std::unique_lock<std::mutex> lock;
        if (session_lock != nullptr)
          lock = std::unique_lock<std::mutex>(*session_lock);
        fresh = CreateSSLConnection(fd, hostName.c_str(), use_ca_file, ca_file, bytes_seen_at);
      }
      if (fresh.ssl != nullptr) {
        ssl = fresh.ssl;
        ssl_ctx = fresh.ctx;
        persistent = ssl;
        link.ssl = ssl;
      }
    }
    if (link.ssl == nullptr) {
      release();
      return notSent(HttpNoReply::TlsFailed);
    }
    cert_check_passed = 1;
  }

  const std::string head = MakeHTTPHeader(parts.page.c_str(), http_version, hostName.c_str(),
                                          use_auth == 1, user_name, password, content_type, length);
  trace.Request(head, body, length);
  errno = 0;
  if (!link.SendAll(head.data(), head.size())) {
    const int err = errno;
    release();
    return notSent(HttpNoReply::SendFailed, err);
  }

  reply = new HTTP_REQ;
  errno = 0;
  if (length > 0 && !link.SendAll(body, static_cast<size_t>(length))) {
    reply->error_code = HTTP_STATUS_NOT_SENT;
    reply->no_reply = HttpNoReply::SendFailed;
    reply->no_reply_errno = errno;
  } else {
    ReceiveReply(link, *reply, trace.Reply(), max_reply_bytes);
  }
  release();

  error_code = reply->error_code;
  if (error_code == HTTP_STATUS_RECEIVE_ERROR || error_code == HTTP_STATUS_NOT_SENT) {
    if (error_code == HTTP_STATUS_RECEIVE_ERROR)
      CopyText(status_text, sizeof status_text, "Error connection");
    body_length = 0;
    noReply(reply->no_reply == HttpNoReply::None ? HttpNoReply::ReceiveFailed : reply->no_reply,
            reply->no_reply_errno);
  } else {
    http_body = reply->http_body;
    body_length = reply->body_length;
    CopyText(status_text, sizeof status_text, reply->status_text);
    CopyText(server, sizeof server, reply->server);
    reply_content_type = reply->content_type;
  }
  trace.Finish(url, error_code, no_reply_text);
  return body_length >= 1 ? http_body : "";
}
