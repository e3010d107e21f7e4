#pragma once
// TLS contexts of the simulator: a throw-away CA and a server certificate
// made at start, or a certificate and key read from PEM files.
#include <openssl/ssl.h>

#include <string>

namespace witsml {

// A server context whose certificate is issued for commonName (also as a
// DNS name) and 127.0.0.1 by a CA made for this run; caPem receives the
// CA certificate. Null and error set on failure.
SSL_CTX* MakeServerContext(const std::string& commonName, std::string& caPem, std::string& error);
SSL_CTX* LoadServerContext(const std::string& certFile, const std::string& keyFile, std::string& error);

} // namespace witsml
