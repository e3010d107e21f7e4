#pragma once
// A small PKI made at run time with OpenSSL: two CAs and server certificates
// with chosen names and dates (EC keys, so it is quick). Shared by the HTTP
// tests and the benchmark.
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testpki {

struct KeyPair {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
};

inline EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

inline void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext != nullptr) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

struct CertSpec {
  std::string commonName;        // empty: none; may hold a zero byte
  std::string subjectAltNames;   // "DNS:localhost,IP:127.0.0.1" or empty
  long notBeforeOffset = -3600;  // seconds from now
  long notAfterOffset = 86400;
};

// A certificate signed by issuer (self-signed CA when issuer is null).
inline KeyPair MakeCert(const CertSpec& spec, const KeyPair* issuer, bool isCa, long serial) {
  KeyPair kp;
  kp.key = NewKey();
  kp.cert = X509_new();
  X509_set_version(kp.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(kp.cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(kp.cert), spec.notBeforeOffset);
  X509_gmtime_adj(X509_getm_notAfter(kp.cert), spec.notAfterOffset);
  X509_NAME* name = X509_get_subject_name(kp.cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Morwick test"), -1, -1, 0);
  if (!spec.commonName.empty())
    X509_NAME_add_entry_by_NID(name, NID_commonName, MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(spec.commonName.data()),
                               static_cast<int>(spec.commonName.size()), -1, 0);
  X509_set_issuer_name(kp.cert, issuer ? X509_get_subject_name(issuer->cert) : name);
  X509_set_pubkey(kp.cert, kp.key);
  X509* signer = issuer ? issuer->cert : kp.cert;
  if (isCa) {
    AddExt(kp.cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(kp.cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExt(kp.cert, signer, NID_basic_constraints, "CA:FALSE");
    AddExt(kp.cert, signer, NID_ext_key_usage, "serverAuth");
  }
  AddExt(kp.cert, signer, NID_subject_key_identifier, "hash");
  if (issuer != nullptr)
    AddExt(kp.cert, signer, NID_authority_key_identifier, "keyid");
  if (!spec.subjectAltNames.empty())
    AddExt(kp.cert, signer, NID_subject_alt_name, spec.subjectAltNames.c_str());
  X509_sign(kp.cert, issuer ? issuer->key : kp.key, EVP_sha256());
  return kp;
}

inline bool WritePem(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  const bool ok = PEM_write_X509(f, cert) == 1;
  return std::fclose(f) == 0 && ok;
}

// A server-side TLS context for one certificate.
inline SSL_CTX* ServerContext(const KeyPair& kp) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, kp.cert);
  SSL_CTX_use_PrivateKey(ctx, kp.key);
  return ctx;
}

struct Pki {
  KeyPair ca, otherCa;
  KeyPair localhost;     // CN and SAN localhost, SAN 127.0.0.1
  KeyPair ipOnly;        // CN and SAN 127.0.0.1
  KeyPair expired;       // localhost, expired yesterday
  KeyPair otherName;     // other.example only
  KeyPair fromOtherCa;   // localhost, signed by the other CA
  KeyPair sanOnly;       // no CN; SAN localhost
  KeyPair cnOnlyIp;      // CN 127.0.0.1, no SAN
  KeyPair cnUpperCase;   // CN LOCALHOST, no SAN
  KeyPair cnWithZero;    // CN "localhost\0.evil", no SAN
  KeyPair cnHostSanOther;    // CN localhost, SAN otherhost
  KeyPair cnIpSanOther;      // CN 127.0.0.1, SAN otherhost
  KeyPair cnOtherSanHost;    // CN otherhost, SAN localhost

  Pki() {
    ca = MakeCert({"Morwick Test CA", "", -3600, 86400 * 30}, nullptr, true, 1);
    otherCa = MakeCert({"Other CA", "", -3600, 86400 * 30}, nullptr, true, 2);
    long serial = 10;
    auto leaf = [&](const CertSpec& s, const KeyPair* issuer = nullptr) {
      return MakeCert(s, issuer ? issuer : &ca, false, serial++);
    };
    localhost = leaf({"localhost", "DNS:localhost,IP:127.0.0.1"});
    ipOnly = leaf({"127.0.0.1", "IP:127.0.0.1"});
    expired = leaf({"localhost", "DNS:localhost", -86400 * 3, -86400});
    otherName = leaf({"other.example", "DNS:other.example"});
    fromOtherCa = leaf({"localhost", "DNS:localhost,IP:127.0.0.1"}, &otherCa);
    sanOnly = leaf({"", "DNS:localhost"});
    cnOnlyIp = leaf({"127.0.0.1", ""});
    cnUpperCase = leaf({"LOCALHOST", ""});
    cnWithZero = leaf({std::string("localhost\0.evil", 15), ""});
    cnHostSanOther = leaf({"localhost", "DNS:otherhost"});
    cnIpSanOther = leaf({"127.0.0.1", "DNS:otherhost"});
    cnOtherSanHost = leaf({"otherhost", "DNS:localhost"});
  }
  ~Pki() {
    for (KeyPair* kp : {&ca, &otherCa, &localhost, &ipOnly, &expired, &otherName, &fromOtherCa,
                        &sanOnly, &cnOnlyIp, &cnUpperCase, &cnWithZero, &cnHostSanOther,
                        &cnIpSanOther, &cnOtherSanHost}) {
      X509_free(kp->cert);
      EVP_PKEY_free(kp->key);
    }
  }
  Pki(const Pki&) = delete;
  Pki& operator=(const Pki&) = delete;
};

} // namespace testpki
