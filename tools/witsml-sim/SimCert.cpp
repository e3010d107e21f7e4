/*
 * Builds TLS server contexts for the simulator with OpenSSL. MakeServerContext creates two key
 * pairs, lets NewCert fill in both certificates, adds names and extensions, and signs both with
 * the CA key, which is gone when it returns. LoadServerContext takes the certificate and key from
 * files instead. Both return a context that the caller must free, or null with a text from
 * OpenSslError.
 */
#include "tools/witsml-sim/SimCert.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <memory>

namespace witsml {

namespace {

struct Freer {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer>;
using Cert = std::unique_ptr<X509, Freer>;

// Appends the oldest queued OpenSSL error, if there is one, then empties the queue so that
// leftovers don't turn up in a later message.
std::string OpenSslError(const char* what) {
  std::string s = what;
  char buf[256];
  if (unsigned long e = ERR_get_error()) {
    ERR_error_string_n(e, buf, sizeof buf);
    s += ": ";
    s += buf;
  }
  ERR_clear_error();
  return s;
}

// Builds the extension from OpenSSL's configuration syntax. The value "hash" is computed from the
// public key of cert, so that key must be set before. X509_add_ext stores a copy, hence the free
// here.
bool AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// Returns a certificate still without issuer, extensions and signature; the caller adds them in
// that order.
Cert NewCert(EVP_PKEY* key, const std::string& cn, long days) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear the number needs no leading zero byte in DER and fits 16 bytes: 0xF3
  // becomes 0x73.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  ASN1_INTEGER* sn = bn ? BN_to_ASN1_INTEGER(bn, nullptr) : nullptr;
  BN_free(bn);
  if (!sn) return nullptr;
  X509_set_serialNumber(cert.get(), sn);
  ASN1_INTEGER_free(sn);
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  // Starting an hour back lets clients whose clocks run a little behind accept the certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 86400L);
  X509_set_pubkey(cert.get(), key);
  // This points into the certificate: entries added to it change the subject directly, and it must
  // not be freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Morwick Simulator"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  return cert;
}

} // namespace

SSL_CTX* MakeServerContext(const std::string& commonName, std::string& caPem, std::string& error) {
  Key caKey(EVP_EC_gen("P-256"));
  Key key(EVP_EC_gen("P-256"));
  if (!caKey || !key) {
    error = OpenSslError("key generation failed");
    return nullptr;
  }
  Cert ca = NewCert(caKey.get(), "Morwick Simulator CA", 3650);
  Cert cert = NewCert(key.get(), commonName, 825);
  if (!ca || !cert) {
    error = OpenSslError("certificate creation failed");
    return nullptr;
  }
  // The CA names itself as issuer. The server certificate's issuer must equal the CA's subject, or
  // clients can't build the chain.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
  std::string alt = "DNS:" + commonName + ",IP:127.0.0.1";
  if (commonName != "localhost") alt += ",DNS:localhost";
  const bool extOk = AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") &&
                     AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
                     AddExt(ca.get(), ca.get(), NID_subject_key_identifier, "hash") &&
                     AddExt(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") &&
                     AddExt(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
                     AddExt(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth") &&
                     AddExt(cert.get(), ca.get(), NID_subject_alt_name, alt);
  // Signing comes last because the signature covers all fields and extensions; a later change
  // would invalidate it.
  if (!extOk || X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0 ||
      X509_sign(cert.get(), caKey.get(), EVP_sha256()) == 0) {
    error = OpenSslError("certificate signing failed");
    return nullptr;
  }
  std::unique_ptr<BIO, Freer> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), ca.get()) != 1) {
    error = OpenSslError("CA certificate export failed");
    return nullptr;
  }
  char* data = nullptr;
  // The data belongs to the BIO and has no terminating zero, so it is copied by length while the
  // BIO lives.
  const long len = BIO_get_mem_data(bio.get(), &data);
  caPem.assign(data, static_cast<size_t>(len));

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  // The context takes its own references to certificate, key and CA, so the smart pointers can
  // still release theirs.
  if (!ctx || SSL_CTX_use_certificate(ctx, cert.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, key.get()) != 1 ||
      SSL_CTX_add1_chain_cert(ctx, ca.get()) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
    error = OpenSslError("TLS context set-up failed");
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

// The certificate file may hold a chain, with the server's own certificate first. The final check
// fails when the key doesn't belong to it.
SSL_CTX* LoadServerContext(const std::string& certFile, const std::string& keyFile, std::string& error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
    error = OpenSslError(("cannot use certificate " + certFile + " with key " + keyFile).c_str());
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

} // namespace witsml
