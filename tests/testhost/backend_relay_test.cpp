// The relay of the page's backend calls: what reaches the backend, and what
// comes back to the page.
#include "testhost/backend_relay.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "testhost/loopback_server.h"

namespace {

using pelko::commands::Caller;
using pelko::commands::CommandDispatcher;
using pelko::commands::Reply;
using pelko::commands::ReplyFn;
using pelko::testhost::BackendAddress;
using pelko::testhost::LoopbackServer;
using pelko::testhost::parse_backend_address;

struct NoCommands : CommandDispatcher {
  // Replies before returning, whatever the command; the relay tests look only at backend calls.
  void dispatch(const Caller&, std::string, nlohmann::json, ReplyFn reply) override { reply(Reply::value("null")); }
};

// One request as it arrived. For the token and the cookie only their presence is kept, since the
// tests want them absent.
struct Seen {
  std::string method, target, body, apikey, authorization, content_type, prefer;
  bool token = false, cookie = false;
};

// Answers every call with 418, a JSON body naming the call, and records it.
class FakeBackend {
 public:
  // Binds first, so port() is known, then serves on a thread of its own. The constructor returns
  // only once the server runs, so a test can call it at once and the destructor stops a server
  // that has really started.
  FakeBackend() {
    const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's threads while seen() is called from the test's.
      std::lock_guard lock(mutex_);
      // Filled by position: the order here must follow the fields of Seen.
      seen_.push_back({req.method, req.target, req.body, req.get_header_value("apikey"),
                       req.get_header_value("Authorization"), req.get_header_value("Content-Type"),
                       req.get_header_value("Prefer"), req.has_header("X-Pelko-Token"), req.has_header("Cookie")});
      // The tests expect 418 from nowhere else, so a client that gets it knows the answer came
      // from this backend and not from the relay itself.
      res.status = 418;
      // A call to /auth/v1/otp gets {"kod":"yetki_yok","yol":"/auth/v1/otp"}.
      res.set_content(R"({"kod":"yetki_yok","yol":")" + req.path + "\"}", "application/json");
    };
    server_.Get(R"(/.*)", answer);
    server_.Post(R"(/.*)", answer);
    server_.Patch(R"(/.*)", answer);
    server_.Delete(R"(/.*)", answer);
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeBackend() {
    // Stopping makes listen_after_bind return; joining first would wait forever.
    server_.stop();
    serving_.join();
  }
  int port() const { return port_; }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so the caller can read it while further calls come in.
    return seen_;
  }

 private:
  httplib::Server server_;
  std::thread serving_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Runs the server under test with a backend address. Each test calls start() itself, because the
// backend's port is known only once the test has made its backend.
class Relay : public ::testing::Test {
 protected:
  void start(int backend_port) {
    server_ = std::make_unique<LoopbackServer>(commands_, "00", nullptr, BackendAddress{"127.0.0.1", backend_port});
    // Port 0 lets the system choose, so tests running side by side do not collide.
    port_ = *server_->bind(0);
    serving_ = std::thread([this] { server_->serve(); });
  }
  void TearDown() override {
    // Both checks are for a test that ends before start() has run.
    if (server_) server_->stop();
    if (serving_.joinable()) serving_.join();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    // Otherwise the client could rewrite the escapes in a target before the relay ever saw them.
    c.set_url_encode(false);
    return c;
  }
  std::string own() const { return "127.0.0.1:" + std::to_string(port_); }

  NoCommands commands_;
  std::unique_ptr<LoopbackServer> server_;
  std::thread serving_;
  int port_ = 0;
};

TEST_F(Relay, PassesTheCallAsSentAndTheAnswerUnchanged) {
  FakeBackend backend;
  start(backend.port());
  auto c = client();
  // The first five belong to an ordinary page call; the last two are there to be dropped on the
  // way.
  const httplib::Headers headers = {{"Host", own()},
                                    {"Origin", "http://" + own()},
                                    {"apikey", "pk"},
                                    {"Authorization", "Bearer at"},
                                    {"Prefer", "return=minimal"},
                                    {"X-Pelko-Token", "00"},
                                    {"Cookie", "c=1"}};
  struct Case {
    const char* method;
    const char* target;
    const char* body;
  };
  const Case cases[] = {
      // Percent escapes in filter values stay as the page wrote them.
      {"GET", "/rest/v1/birimler?select=id,anahtar_surumu&id=eq.a%2Cb&olusturan=eq.%C3%BC", ""},
      {"POST", "/auth/v1/otp", R"({"email":"a@b.test","create_user":true})"},
      {"PATCH", "/rest/v1/eslestirmeler?id=eq.x", R"({"paket":"v1.a.b"})"},
      {"DELETE", "/rest/v1/eslestirmeler?id=eq.x", ""},
  };
  for (const auto& k : cases) {
    const std::string method = k.method;
    auto res = method == "GET"     ? c.Get(k.target, headers)
               : method == "POST"  ? c.Post(k.target, headers, k.body, "application/json")
               : method == "PATCH" ? c.Patch(k.target, headers, k.body, "application/json")
                                   : c.Delete(k.target, headers);
    ASSERT_TRUE(res) << k.target;
    EXPECT_EQ(res->status, 418) << k.target;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << k.target;
    EXPECT_NE(res->body.find(R"("kod":"yetki_yok")"), std::string::npos) << res->body;

    const auto seen = backend.seen();
    ASSERT_FALSE(seen.empty());
    // The backend records a call before answering it and the calls run one at a time, so the last
    // entry belongs to this case.
    const auto& got = seen.back();
    EXPECT_EQ(got.method, k.method);
    // Compared as raw text: an a%2Cb that arrived as a,b would fail here.
    EXPECT_EQ(got.target, k.target);
    EXPECT_EQ(got.body, k.body) << k.target;
    EXPECT_EQ(got.apikey, "pk");
    EXPECT_EQ(got.authorization, "Bearer at");
    EXPECT_EQ(got.prefer, "return=minimal");
    // GET and DELETE are sent without a body, and so without a type to compare.
    if (*k.body != '\0') {
      EXPECT_EQ(got.content_type, "application/json");
    }
    // The test host's own secret and the browser's cookies stay here.
    EXPECT_FALSE(got.token);
    EXPECT_FALSE(got.cookie);
  }
  // Exactly one backend request per call: nothing was repeated or added.
  EXPECT_EQ(backend.seen().size(), std::size(cases));
}

TEST_F(Relay, RelaysOnlyTheBackendsPathsForThePagesOwnOrigin) {
  FakeBackend backend;
  start(backend.port());
  auto c = client();
  struct Case {
    const char* target;
    std::string origin;
    int status;
  };
  // The first two have the right origin but a path outside the relay's, giving 404; the last two
  // have a relayed path but a foreign origin, giving 403. The last differs from the page's origin
  // in its port alone, which is enough.
  const Case cases[] = {
      {"/giris?token=x", "http://" + own(), 404},
      {"/rest/v2/birimler", "http://" + own(), 404},
      {"/rest/v1/birimler", "http://evil.test", 403},
      {"/auth/v1/token", "http://127.0.0.1:1", 403},
  };
  for (const auto& k : cases) {
    auto res = c.Get(k.target, {{"Host", own()}, {"Origin", k.origin}});
    ASSERT_TRUE(res) << k.target;
    EXPECT_EQ(res->status, k.status) << k.target << " from " << k.origin;
  }
  // The refusals came from the relay itself, with no request to the backend.
  EXPECT_TRUE(backend.seen().empty());
}

TEST_F(Relay, AnUnreachableBackendIsABadGateway) {
  int closed_port = 0;
  {
    // Started only to learn a port that was free a moment ago; when the block ends, nothing
    // listens there.
    FakeBackend gone;
    closed_port = gone.port();
  }
  start(closed_port);
  // Sent without an Origin header, and still relayed: the answer is 502, not 403.
  auto res = client().Get("/rest/v1/birimler", {{"Host", own()}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 502);
}

TEST(BackendAddress, OnlyPlainHttpOnThisMachine) {
  struct Case {
    const char* url;
    const char* host;
    int port;
  };
  // A null host marks an address that must be refused. 65536 is one past the largest port, and 80x
  // must not pass as 80. In the last one the "#" ends the authority, so its host is evil.test
  // although the text finishes with a loopback address.
  const Case cases[] = {
      {"http://127.0.0.1:8080", "127.0.0.1", 8080},
      {"http://localhost:54321/", "localhost", 54321},
      {"http://10.0.0.1:8080", nullptr, 0},
      {"https://127.0.0.1:8080", nullptr, 0},
      {"http://127.0.0.1", nullptr, 0},
      {"http://127.0.0.1:0", nullptr, 0},
      {"http://127.0.0.1:65536", nullptr, 0},
      {"http://127.0.0.1:80x", nullptr, 0},
      {"http://127.0.0.1:8080/rest", nullptr, 0},
      {"http://evil.test#@127.0.0.1:80", nullptr, 0},
  };
  for (const auto& k : cases) {
    const auto got = parse_backend_address(k.url);
    if (k.host == nullptr) {
      EXPECT_FALSE(got) << k.url;
      continue;
    }
    ASSERT_TRUE(got) << k.url;
    EXPECT_EQ(got->host, k.host);
    EXPECT_EQ(got->port, k.port);
  }
}

}  // namespace
