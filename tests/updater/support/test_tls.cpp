/*
 * Makes a self-signed authority and a server certificate signed by it, each with its own P-256
 * key, and writes them as PEM files. The authority comes first because the server's certificate
 * takes its issuer name and signature from it. Its private key stays in memory.
 */
#include "updater/support/test_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pelko::updater::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test TLS set-up failed: ") + what);
}

// The context tells OpenSSL which certificate is subject and which is issuer. It has no
// configuration database, so the value text must be complete in itself.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  require(ext != nullptr, "extension");
  // The certificate stores a copy, so the extension is still freed here; -1 appends it at the end.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Issues a certificate for `key`; a null issuer makes it self-signed.
Cert issue(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, long serial, bool ca) {
  Cert cert(X509_new(), &X509_free);
  require(cert != nullptr, "certificate");
  // The version field counts from zero: 2 means version 3, the one that has extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago, so a small clock difference does no harm, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                             -1, 0);
  // When self-signed, the certificate is its own issuer, so its subject name has to be filled in
  // before it is copied as the issuer name.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (ca) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    // The tests connect by address, and an address is matched against an IP entry, not a DNS one.
    add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  // Comes last because the signature covers the fields set above. X509_sign returns the
  // signature's length, or 0 on failure.
  require(X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signing");
  return cert;
}

void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  require(f != nullptr, "writing PEM");
  bool ok = cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // Closes the file before the check, which may throw and would otherwise leave it open.
  std::fclose(f);
  require(ok, "writing PEM");
}

}  // namespace

TestTls make_test_tls(const std::filesystem::path& folder) {
  Key ca_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Key server_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  require(ca_key && server_key, "key generation");
  // The serials differ because both certificates carry the same issuer name, and a serial must be
  // unique for its issuer.
  Cert ca = issue("Pelko test CA", ca_key.get(), nullptr, nullptr, 1, true);
  Cert server = issue("127.0.0.1", server_key.get(), ca.get(), ca_key.get(), 2, false);

  TestTls tls{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  write_pem(tls.ca_cert, ca.get(), nullptr);
  write_pem(tls.server_cert, server.get(), nullptr);
  write_pem(tls.server_key, nullptr, server_key.get());
  return tls;
}

}  // namespace pelko::updater::testing
