// The HTTP layer over TLS: a request is answered through the handshake, and
// a client that opens a connection but never finishes the handshake holds
// nothing past the head deadline.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "http/http_server.h"
#include "support/raw_socket.h"
#include "support/temp_dir.h"

namespace pelko::testing {
namespace {

using namespace std::chrono_literals;

// A self-signed P-256 certificate for 127.0.0.1, written as PEM files.
void write_test_certificate(const std::filesystem::path& cert_file, const std::filesystem::path& key_file) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  FILE* c = std::fopen(cert_file.c_str(), "w");
  PEM_write_X509(c, cert);
  std::fclose(c);
  FILE* k = std::fopen(key_file.c_str(), "w");
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
}

class PathApp : public http::Application {
 public:
  http::HeadVerdict check_head(const http::Request&) override { return {std::nullopt, 1024}; }
  http::Response handle(http::Request& request) override {
    http::Response r;
    r.content_type = "text/plain";
    r.body = "tls " + request.path;
    return r;
  }
  http::Response refusal(int status, const http::Request*) override {
    http::Response r;
    r.status = status;
    return r;
  }
};

TEST(TlsServer, AnswersOverTlsAndDropsUnfinishedHandshakes) {
  const ::pelko::testing::TempDir dir("pelko-tls");
  write_test_certificate(dir / "cert.pem", dir / "key.pem");
  std::string error;
  std::shared_ptr<const http::TlsContext> tls = http::TlsContext::load(dir / "cert.pem", dir / "key.pem", error);
  ASSERT_TRUE(tls) << error;

  PathApp app;
  http::ServerLimits limits;
  limits.head_timeout = 500ms;
  http::HttpServer server(app, limits, tls);
  const auto port = server.bind("127.0.0.1", 0, error);
  ASSERT_TRUE(port) << error;
  std::thread serving([&] { server.serve(); });

  RawSocket stalled(*port);  // connects, then never starts the handshake
  httplib::SSLClient client("127.0.0.1", *port);
  client.enable_server_certificate_verification(false);
  for (const char* path : {"/a", "/b"}) {  // two requests on one kept-alive connection
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->body, std::string("tls ") + path);
  }
  EXPECT_TRUE(stalled.closed_by_server(10s));

  server.stop();
  serving.join();
}

}  // namespace
}  // namespace pelko::testing
