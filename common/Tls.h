#pragma once
// Thin TLS layer over OpenSSL for the HTTP client: one-off connections made
// for a single request, and persistent ones that a data thread keeps from one
// request to the next (attached to each new socket, reset after each use, so
// that the TLS session is resumed). Free functions; nothing throws.
#include <atomic>
#include <cstdint>
#include <openssl/types.h>
#include <string>

// The OpenSSL connection object and its context. Returned by value: both
// halves are null when creation failed.
struct TLS_CONNECTION {
  SSL* ssl = nullptr;
  SSL_CTX* ctx = nullptr;
};

// Result codes of CheckServerCertificate.
enum : int {
  TLS_CERT_NAME_MISMATCH = 0,  // the certificate does not name the host
  TLS_CERT_OK = 1,             // trusted and names the host
  TLS_CERT_NAME_HAS_ZERO = 2,  // no match, and the common name holds a zero byte
  TLS_CERT_NONE = 3,           // the server sent no certificate
  TLS_CERT_UNTRUSTED = 4,      // chain verification failed (untrusted, expired, ...)
  TLS_CERT_NO_COMMON_NAME = 5  // no match, and the subject has no common name
};

// Default CA file name, looked up in the program folder.
inline constexpr const char* kDefaultCAFileName = "vxcert2.crt";

// Once per process, before the first request (repeated calls do nothing).
void InitSSLLibrary();

// The CA file to trust: caFile when useCaFile is set, else the default name
// in the program folder; empty (nothing trusted, logged once) when the
// program folder is not known.
std::string ResolveCAFile(bool useCaFile, const char* caFile);

// readStamp (may be null): every read from the socket that brings bytes
// stores the moment there (HttpNowMs), the hand-shake's and those of a record
// not yet whole included, so that a caller hears a link that is slow from
// its first byte.
// One-off connection over a connected socket: context, CA file, hand-shake
// and certificate check. *checkPassed (when given) is 1 when the check passed.
TLS_CONNECTION ConnectSSL(int socket, const char* host, int32_t* checkPassed, bool useCaFile,
                          const char* caFile, std::atomic<int64_t>* readStamp = nullptr);
// The same, for a connection that the caller keeps as its persistent session.
TLS_CONNECTION CreateSSLConnection(int socket, const char* host, bool useCaFile = false,
                                   const char* caFile = nullptr,
                                   std::atomic<int64_t>* readStamp = nullptr);
// A persistent session without a socket yet (default CA file).
TLS_CONNECTION CreateSSLSession();
// Attaches a persistent session to a new connected socket and hand-shakes,
// resuming the TLS session when the server allows; true when the hand-shake
// and the certificate check passed.
bool AttachSSLSession(SSL* ssl, int socket, const char* host,
                      std::atomic<int64_t>* readStamp = nullptr);
// Ends the exchange on a persistent session and readies it for the next
// socket, keeping the TLS session for resumption.
void ResetSSLSession(SSL* ssl);

int CheckServerCertificate(const char* host, SSL* ssl);

// Shuts down and frees both halves; the fields are cleared.
void FreeSSLConnection(TLS_CONNECTION& connection);
void FreeSSL(SSL* ssl);
int GetSSLSocket(SSL* ssl);

// Writes every byte; true when all went.
bool SSLSend(const char* buffer, int length, SSL* ssl);
// One SSL_write / SSL_read: the number of bytes, or <= 0 on failure. A read
// cut short by the socket's receive time-out returns -1.
int SSLWrite(const char* buffer, int length, SSL* ssl);
int SSLRead(char* buffer, int length, SSL* ssl);
