#pragma once
// One POST exchange with the data server, HTTP or HTTPS by the URL's scheme.
// Each request creates a client, sets its fields, calls Post once, reads the
// result fields and deletes it. Nothing throws; every failure is a status.
#include "common/Tls.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// Statuses of an exchange besides the reply's own HTTP status.
inline constexpr int32_t HTTP_STATUS_NOT_SENT = 90;        // nothing was exchanged
inline constexpr int32_t HTTP_STATUS_RECEIVE_ERROR = 120;  // the reply did not arrive whole

// Why an exchange ended without a reply the client could read (its status
// then 90 or 120): what the client itself saw, for the log.
enum class HttpNoReply : uint8_t {
  None,                // a reply came
  BadAddress,          // the URL (or the request) cannot be used
  NameNotFound,        // the host name did not resolve
  ConnectRefused,      // nothing listens at the address
  ConnectTimedOut,     // no connection within kHttpConnectTimeoutMs
  ConnectFailed,       // another connect error (the error number says which)
  TlsFailed,           // the secure connection could not be set up
  SendFailed,          // the request did not go out whole
  ClosedWithoutReply,  // the server closed before a byte of a reply
  CutReply,            // the connection ended in the middle of the reply
  ReceiveTimedOut,     // nothing came for the receive time-out
  ReceiveFailed,       // a receive error (the error number says which)
  BadFraming,          // the reply's length or chunk sizes cannot be read
  TooLong,             // the reply is longer than the client takes
  NoMemory,            // no memory for the reply
  Cancelled,           // the cancel flag cut the exchange short
};
// Whether the server sent a reply that the client could not take, as
// against sending none.
bool HttpReplyCameUnread(HttpNoReply why);
// The words of the log for why (errorNumber: the system's, 0 for none):
// "the connection was refused", "nothing came for 200 s".
std::string NoReplyWords(HttpNoReply why, int errorNumber, int32_t recvTimeoutMs,
                         int64_t maxReplyBytes);

// Largest reply accepted by default; a longer one fails with
// HTTP_STATUS_RECEIVE_ERROR.
inline constexpr int64_t kHttpMaxReplyBytes = 256LL * 1024 * 1024;
// How long a connect may take.
inline constexpr int kHttpConnectTimeoutMs = 30000;
// How often a wait looks at the cancel flag.
inline constexpr int kHttpCancelPollMs = 100;

// Milliseconds of the monotonic clock the client stamps arriving bytes with.
int64_t HttpNowMs();

// Storage of reply bodies (size + 1 bytes, for the closing zero). Bodies of
// a megabyte and more get a mapping of their own that the kernel may back
// with huge pages: with 4 KiB pages the first touch of each page costs more
// than receiving its bytes. Null when there is no memory. Free with
// HttpFreeBody.
char* HttpAllocBody(size_t size);
void HttpFreeBody(char* body);

// The parsed reply of one exchange.
struct HTTP_REQ {
  int32_t body_length = 0;
  int32_t error_code = HTTP_STATUS_RECEIVE_ERROR;
  char status_text[251] = {};
  char server[252] = {};
  char content_type = 0;
  char* http_body = nullptr;  // zero-terminated; owned by the record (HttpAllocBody)
  // Set when error_code stays 120: why, and the system's error number (0
  // when none).
  HttpNoReply no_reply = HttpNoReply::None;
  int no_reply_errno = 0;
};

class FHTTP_CLIENT {
public:
  FHTTP_CLIENT();
  ~FHTTP_CLIENT();
  FHTTP_CLIENT(const FHTTP_CLIENT&) = delete;
  FHTTP_CLIENT& operator=(const FHTTP_CLIENT&) = delete;

  // Performs the exchange. Returns the body text when a body arrived, an
  // empty text when a reply came without one, null when nothing was
  // exchanged. With a traceFile, the exchange is written to that file (the
  // Authorization value masked).
  const char* Post(const char* url, const char* body, int32_t length,
                   const char* traceFile = nullptr);

  int32_t recv_timeout = 400000;  // ms, per read
  int64_t max_reply_bytes = kHttpMaxReplyBytes;  // body bytes accepted
  float http_version = 1.1f;      // exactly 1.0 sends HTTP/1.0
  char user_name[1001] = {};
  char password[1001] = {};
  uint8_t use_auth = 0;
  uint8_t connected = 0;
  char host_ip[251] = {};
  uint8_t failed = 0;
  char content_type = 'T';  // 'H', 'X', 'E' or anything else (text/html)
  int32_t error_code = HTTP_STATUS_NOT_SENT;
  // Why error_code is 90 or 120, and the same as the log tells it ("the
  // connection was refused"); None and empty once a reply was read.
  HttpNoReply no_reply = HttpNoReply::None;
  char no_reply_text[251] = {};
  char* http_body = nullptr;  // owned by reply
  int32_t body_length = 0;
  char status_text[251] = {};
  char server[251] = {};
  char reply_content_type = 0;
  uint8_t keep_ssl_session = 0;
  SSL* ssl = nullptr;
  SSL_CTX* ssl_ctx = nullptr;
  uint8_t new_ssl_session = 0;
  std::mutex* session_lock = nullptr;  // held while a new persistent session is made
  int32_t cert_check_passed = 0;
  uint8_t use_ca_file = 0;
  const char* ca_file = nullptr;
  int socket_fd = -1;
  HTTP_REQ* reply = nullptr;
  // When set, connect and every receive wait look at it at least every
  // kHttpCancelPollMs and give up once it is true (the exchange then ends
  // as not sent or not received whole).
  const std::atomic<bool>* cancel = nullptr;
  // When set, every read from the socket that brings bytes stores the
  // moment here (HttpNowMs), a TLS hand-shake's and those of a record not
  // yet whole included: a caller can tell a link that still trickles from a
  // silent server.
  std::atomic<int64_t>* bytes_seen_at = nullptr;

private:
  void FreeReply();
};

// Parts of a URL as the client reads them ('S' for https, 'H' otherwise;
// the port is 443 or 80 unless given). False when a part is missing.
struct HttpUrlParts {
  char scheme = 'H';
  std::string host, page, port;
};
bool ParseURL(const char* url, HttpUrlParts& parts);

// Reads one reply from a connected plain socket into rec, as Post does after
// sending (the parsing without a connection of its own: tests and fuzzing).
void ReceiveHttpReply(int fd, HTTP_REQ& rec, int64_t maxReplyBytes = kHttpMaxReplyBytes);

// The request head, exactly as sent.
std::string MakeHTTPHeader(const char* page, float httpVersion, const char* host, bool useAuth,
                           const char* userName, const char* password, char contentType,
                           int64_t bodyLength);
