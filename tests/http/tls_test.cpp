// The HTTP layer over TLS: a request is answered through the handshake, and
// a client that opens a connection but never finishes the handshake holds
// nothing past the head deadline.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "http/http_server.h"
#include "support/raw_socket.h"
#include "support/temp_dir.h"
#include "support/test_certificate.h"

namespace pelko::testing {
namespace {

using namespace std::chrono_literals;

class PathApp : public http::Application {
 public:
  http::HeadVerdict check_head(const http::Request&) override { return {std::nullopt, 1024, false, {}}; }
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
