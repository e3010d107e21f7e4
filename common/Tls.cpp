#include "common/Tls.h"

#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Socket BIO whose writes never raise SIGPIPE: a peer that has gone away
// must end the exchange with a status, not end the process.
int NoSigPipeWrite(BIO* bio, const char* data, int length) {
  int fd = -1;
  BIO_get_fd(bio, &fd);
  errno = 0;
  const ssize_t n = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  BIO_clear_retry_flags(bio);
  if (n <= 0 && BIO_sock_should_retry(static_cast<int>(n)))
    BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

// Where a socket BIO's reads are stamped (BIO ex data; null: nowhere).
int StampIndex() {
  static const int index = BIO_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// The socket's own read, stamped: the bytes are heard as they leave the
// socket, before TLS makes records of them.
int StampingRead(BIO* bio, char* data, int length) {
  static const auto baseRead = BIO_meth_get_read(BIO_s_socket());
  const int n = baseRead(bio, data, length);
  if (n > 0)
    if (auto* at = static_cast<std::atomic<int64_t>*>(BIO_get_ex_data(bio, StampIndex())))
      at->store(HttpNowMs());
  return n;
}

BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    const BIO_METHOD* base = BIO_s_socket();
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                 "socket without SIGPIPE");
    if (m == nullptr)
      return m;
    BIO_meth_set_write(m, NoSigPipeWrite);
    BIO_meth_set_read(m, StampingRead);
    BIO_meth_set_puts(m, BIO_meth_get_puts(base));
    BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
    BIO_meth_set_create(m, BIO_meth_get_create(base));
    BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
    return m;
  }();
  return method;
}

bool SetSocket(SSL* ssl, int socket, std::atomic<int64_t>* readStamp) {
  BIO_METHOD* method = SocketMethod();
  BIO* bio = method ? BIO_new(method) : nullptr;
  if (bio == nullptr)
    return false;
  BIO_set_fd(bio, socket, BIO_NOCLOSE);
  BIO_set_ex_data(bio, StampIndex(), readStamp);
  SSL_set_bio(ssl, bio, bio);
  return true;
}

// The host each connection object was last attached to, for the verify
// callback; freed with the object.
int HostIndex() {
  static const int index = SSL_get_ex_new_index(
      0, nullptr, nullptr, nullptr,
      [](void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) { OPENSSL_free(ptr); });
  return index;
}

const char* HostOf(SSL* ssl) { return static_cast<const char*>(SSL_get_ex_data(ssl, HostIndex())); }

bool IsIpLiteral(const char* host) {
  unsigned char addr[16];
  return inet_pton(AF_INET, host, addr) == 1 || inet_pton(AF_INET6, host, addr) == 1;
}

// True when the certificate names hosts or addresses as subject
// alternative names: those then decide alone, and its common name counts
// for nothing (RFC 6125).
bool HasAltNames(X509* cert) {
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  bool any = false;
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
    const int type = sk_GENERAL_NAME_value(names, i)->type;
    any = any || type == GEN_DNS || type == GEN_IPADD;
  }
  GENERAL_NAMES_free(names);
  return any;
}

// The older rule, for a certificate without alternative names, kept so that
// no such certificate that used to pass is refused: the first common name of
// the subject equals the host, byte for byte.
int CommonNameRule(X509* cert, const char* host) {
  X509_NAME* subject = X509_get_subject_name(cert);
  if (subject == nullptr)
    return TLS_CERT_NO_COMMON_NAME;
  const int pos = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (pos < 0)
    return TLS_CERT_NO_COMMON_NAME;
  X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, pos);
  ASN1_STRING* data = entry ? X509_NAME_ENTRY_get_data(entry) : nullptr;
  if (data == nullptr)
    return TLS_CERT_NO_COMMON_NAME;
  const int length = ASN1_STRING_length(data);
  const char* bytes = reinterpret_cast<const char*>(ASN1_STRING_get0_data(data));
  if (bytes == nullptr || length < 0)
    return TLS_CERT_NO_COMMON_NAME;
  if (std::strlen(bytes) != static_cast<size_t>(length))
    return TLS_CERT_NAME_HAS_ZERO;
  return std::strcmp(bytes, host) == 0 ? TLS_CERT_OK : TLS_CERT_NAME_MISMATCH;
}

// subjectAltName first, then (only when there is none) the common name,
// case-insensitive; IP addresses for IP hosts; else, without alternative
// names, the older exact common-name rule.
int NameRule(X509* cert, const char* host) {
  const int standard =
      IsIpLiteral(host) ? X509_check_ip_asc(cert, host, 0)
                        : X509_check_host(cert, host, std::strlen(host),
                                          X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr);
  if (standard == 1)
    return TLS_CERT_OK;
  if (HasAltNames(cert))
    return TLS_CERT_NAME_MISMATCH;
  return CommonNameRule(cert, host);
}

int VerifyCallback(int ok, X509_STORE_CTX* store) {
  if (ok)
    return 1;
  const int error = X509_STORE_CTX_get_error(store);
  if (error != X509_V_ERR_HOSTNAME_MISMATCH && error != X509_V_ERR_IP_ADDRESS_MISMATCH)
    return 0;
  SSL* ssl = static_cast<SSL*>(
      X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  const char* host = ssl ? HostOf(ssl) : nullptr;
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (host != nullptr && leaf != nullptr && !HasAltNames(leaf) &&
      CommonNameRule(leaf, host) == TLS_CERT_OK) {
    // Name accepted by the older rule; the chain and dates are still checked.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  return 0;
}

SSL_CTX* NewContext(const std::string& caFile) {
  InitSSLLibrary();
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr)
    return nullptr;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (caFile.empty() || SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
    SSL_CTX_free(ctx);
    ERR_clear_error();
    return nullptr;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, VerifyCallback);
  // Each certificate fills its cache of decoded extensions on first use,
  // and later readers look at it without a lock: fill it here, before the
  // context is shared between threads.
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  STACK_OF(X509_OBJECT)* objects = store ? X509_STORE_get0_objects(store) : nullptr;
  for (int i = 0; objects && i < sk_X509_OBJECT_num(objects); ++i)
    if (X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
      X509_check_purpose(cert, -1, 0);
  return ctx;
}

// Contexts by CA file. Parsing the file and building the trust store costs
// far more than a hand-shake, so a context is made once per CA file and
// shared (each connection holds its own reference). A file whose bytes
// changed gets a new context at once. The bytes are read again unless the
// file's status (inode, size, change times) is the one noted when they were
// last read and the file had by then been left alone for a while: file times
// tick coarsely, so a rewrite within one tick of the read would keep them.
class ContextCache {
public:
  SSL_CTX* Get(const std::string& caFile) {
    struct stat st {};
    if (caFile.empty() || ::stat(caFile.c_str(), &st) != 0)
      return nullptr;
    const Stamp stamp = StampOf(st);
    {
      std::lock_guard<std::mutex> lock(m_lock);
      for (Entry& e : m_entries)
        if (e.path == caFile && e.settled && e.stamp == stamp) {
          SSL_CTX_up_ref(e.ctx);
          return e.ctx;
        }
    }
    std::string bytes;
    if (!ReadWhole(caFile, bytes))
      return nullptr;
    const bool settled = Settled(st);
    std::lock_guard<std::mutex> lock(m_lock);
    for (Entry& e : m_entries) {
      if (e.path != caFile)
        continue;
      if (e.bytes != bytes) {
        SSL_CTX* fresh = NewContext(caFile);
        if (fresh == nullptr)
          return nullptr;
        SSL_CTX_free(e.ctx);
        e.ctx = fresh;
        e.bytes = std::move(bytes);
      }
      e.stamp = stamp;
      e.settled = settled;
      SSL_CTX_up_ref(e.ctx);
      return e.ctx;
    }
    SSL_CTX* ctx = NewContext(caFile);
    if (ctx == nullptr)
      return nullptr;  // a missing or unreadable file is tried again next time
    if (m_entries.size() >= kMaxEntries) {
      SSL_CTX_free(m_entries.front().ctx);
      m_entries.erase(m_entries.begin());
    }
    m_entries.push_back({caFile, std::move(bytes), stamp, settled, ctx});
    SSL_CTX_up_ref(ctx);
    return ctx;
  }

private:
  static constexpr size_t kMaxEntries = 8;
  // A file changed less than this long ago may still change without its
  // times moving on.
  static constexpr time_t kSettleSeconds = 2;
  struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const Stamp& o) const {
      return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
             mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
             ctime.tv_nsec == o.ctime.tv_nsec;
    }
  };
  struct Entry {
    std::string path, bytes;
    Stamp stamp;
    bool settled = false;  // the stamp may stand for the bytes
    SSL_CTX* ctx;
  };

  static Stamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  static bool Settled(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t newest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return now.tv_sec - newest > kSettleSeconds;
  }

  static bool ReadWhole(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return false;
    char buf[16384];
    bool ok = true;
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        ok = false;
      if (n <= 0)
        break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
  }

  std::mutex m_lock;
  std::vector<Entry> m_entries;
};

// Never destroyed: connections on other threads may still hold contexts at exit.
SSL_CTX* SharedContext(const std::string& caFile) {
  static ContextCache* cache = new ContextCache;
  return cache->Get(caFile);
}

// Points the connection at the host: SNI for names, and the name or address
// that verification must find in the certificate.
bool SetHost(SSL* ssl, const char* host) {
  char* copy = OPENSSL_strdup(host);
  if (copy == nullptr)
    return false;
  OPENSSL_free(SSL_get_ex_data(ssl, HostIndex()));
  SSL_set_ex_data(ssl, HostIndex(), copy);
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (IsIpLiteral(host)) {
    SSL_set_tlsext_host_name(ssl, nullptr);
    return X509_VERIFY_PARAM_set1_host(param, nullptr, 0) == 1 &&
           X509_VERIFY_PARAM_set1_ip_asc(param, host) == 1;
  }
  return X509_VERIFY_PARAM_set1_ip(param, nullptr, 0) == 1 &&
         X509_VERIFY_PARAM_set1_host(param, host, 0) == 1 &&
         SSL_set_tlsext_host_name(ssl, host) == 1;
}

bool HandShake(SSL* ssl, int socket, const char* host, std::atomic<int64_t>* readStamp) {
  ERR_clear_error();
  const bool ok = host != nullptr && *host != 0 && SetSocket(ssl, socket, readStamp) && SetHost(ssl, host) &&
                  SSL_connect(ssl) == 1 && CheckServerCertificate(host, ssl) == TLS_CERT_OK;
  ERR_clear_error();
  return ok;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

void InitSSLLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  });
}

std::string ResolveCAFile(bool useCaFile, const char* caFile) {
  if (useCaFile)
    return caFile ? std::string(caFile) : std::string();
  // Never the working folder's, nor any other guess: anyone may leave a
  // file there, and the file decides which servers are trusted.
  const QString folder = platform::KnownProgramFolder();
  if (folder.isEmpty()) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      ErrorLog("Tls", "ResolveCAFile",
               std::string("The program folder is not known: no ") + kDefaultCAFileName +
                   " is read and secure connections are refused.",
               "ECAFileError");
    return std::string();
  }
  return LocalPath(platform::JoinPath(folder, QString::fromLatin1(kDefaultCAFileName)));
}

TLS_CONNECTION CreateSSLConnection(int socket, const char* host, bool useCaFile, const char* caFile,
                                   std::atomic<int64_t>* readStamp) {
  TLS_CONNECTION c;
  c.ctx = SharedContext(ResolveCAFile(useCaFile, caFile));
  if (c.ctx == nullptr)
    return {};
  c.ssl = SSL_new(c.ctx);
  if (c.ssl == nullptr || !HandShake(c.ssl, socket, host, readStamp)) {
    SSL_free(c.ssl);
    SSL_CTX_free(c.ctx);
    ERR_clear_error();
    return {};
  }
  return c;
}

TLS_CONNECTION ConnectSSL(int socket, const char* host, int32_t* checkPassed, bool useCaFile,
                          const char* caFile, std::atomic<int64_t>* readStamp) {
  TLS_CONNECTION c = CreateSSLConnection(socket, host, useCaFile, caFile, readStamp);
  if (checkPassed != nullptr)
    *checkPassed = c.ssl != nullptr ? 1 : 0;
  return c;
}

TLS_CONNECTION CreateSSLSession() {
  TLS_CONNECTION c;
  c.ctx = SharedContext(ResolveCAFile(false, nullptr));
  if (c.ctx == nullptr)
    return {};
  c.ssl = SSL_new(c.ctx);
  if (c.ssl == nullptr) {
    SSL_CTX_free(c.ctx);
    ERR_clear_error();
    return {};
  }
  return c;
}

bool AttachSSLSession(SSL* ssl, int socket, const char* host, std::atomic<int64_t>* readStamp) {
  return ssl != nullptr && HandShake(ssl, socket, host, readStamp);
}

void ResetSSLSession(SSL* ssl) {
  if (ssl == nullptr)
    return;
  ERR_clear_error();
  // A session is only kept for resumption when it was shut down cleanly.
  if (SSL_is_init_finished(ssl))
    SSL_shutdown(ssl);
  SSL_clear(ssl);
  // The socket is closed after the exchange; its number may soon belong to
  // another connection.
  SSL_set_bio(ssl, nullptr, nullptr);
  ERR_clear_error();
}

int CheckServerCertificate(const char* host, SSL* ssl) {
  if (ssl == nullptr || host == nullptr)
    return TLS_CERT_NONE;
  X509* cert = SSL_get1_peer_certificate(ssl);
  if (cert == nullptr)
    return TLS_CERT_NONE;
  const long verify = SSL_get_verify_result(ssl);
  int result;
  if (verify != X509_V_OK && verify != X509_V_ERR_HOSTNAME_MISMATCH &&
      verify != X509_V_ERR_IP_ADDRESS_MISMATCH)
    result = TLS_CERT_UNTRUSTED;
  else
    // Checked again here: a resumed session carries no fresh verification,
    // and it may have been made for another host.
    result = NameRule(cert, host);
  X509_free(cert);
  return result;
}

void FreeSSLConnection(TLS_CONNECTION& connection) {
  if (connection.ssl != nullptr) {
    ERR_clear_error();
    if (SSL_is_init_finished(connection.ssl))
      SSL_shutdown(connection.ssl);
    SSL_free(connection.ssl);
  }
  SSL_CTX_free(connection.ctx);
  ERR_clear_error();
  connection = {};
}

void FreeSSL(SSL* ssl) { SSL_free(ssl); }

int GetSSLSocket(SSL* ssl) { return ssl ? SSL_get_fd(ssl) : -1; }

bool SSLSend(const char* buffer, int length, SSL* ssl) {
  if (ssl == nullptr || length < 0)
    return false;
  int sent = 0;
  while (sent < length) {
    const int n = SSLWrite(buffer + sent, length - sent, ssl);
    if (n <= 0)
      return false;
    sent += n;
  }
  return true;
}

int SSLWrite(const char* buffer, int length, SSL* ssl) {
  if (length == 0)
    return 0;
  ERR_clear_error();
  return SSL_write(ssl, buffer, length);
}

int SSLRead(char* buffer, int length, SSL* ssl) {
  for (;;) {
    ERR_clear_error();
    errno = 0;
    const int n = SSL_read(ssl, buffer, length);
    if (n > 0)
      return n;
    const int error = SSL_get_error(ssl, n);
    if (error == SSL_ERROR_ZERO_RETURN)
      return 0;  // close_notify: the peer ended the stream
    if (error == SSL_ERROR_WANT_READ && errno == EINTR)
      continue;
    return -1;
  }
}
