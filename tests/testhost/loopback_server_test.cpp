// The loopback server in-process, over a small table of page files and a
// dispatcher that records what reaches it.
#include "testhost/loopback_server.h"

#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "commands/call_limits.h"
#include "support/raw_socket.h"

namespace pelko::assets {
const AssetTable& fixture_testhost_assets();
}

namespace {

using namespace std::chrono_literals;
using pelko::commands::Caller;
using pelko::commands::CommandDispatcher;
using pelko::commands::Reply;
using pelko::commands::ReplyFn;
using pelko::testing::body_of;
using pelko::testing::RawSocket;
using pelko::testing::status_of;

// Answers every call with its own arguments and keeps the calls in order.
struct RecordingCommands : CommandDispatcher {
  void dispatch(const Caller&, std::string name, nlohmann::json args, ReplyFn reply) override {
    {
      // Held only for the push: reply runs after the release, so whatever it sets off may call
      // dispatch or seen() without locking this mutex twice.
      std::lock_guard hold(mutex);
      calls.push_back(name);
    }
    // Arguments {"n":"vault_lock"} come back as {"ok":true,"value":{"n":"vault_lock"}}, which lets
    // a test match an answer to its call.
    reply(Reply::value(args.dump()));
  }
  std::vector<std::string> seen() {
    std::lock_guard hold(mutex);
    return calls;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
};

class LoopbackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bound on the test's thread, so port_ is set before the test body or the serving thread
    // starts.
    const auto port = server_.bind(0);
    ASSERT_TRUE(port);
    port_ = *port;
    serving_ = std::thread([this] { server_.serve(); });
  }
  void TearDown() override {
    // Must come before the join, which waits for serve() to return.
    server_.stop();
    serving_.join();
  }

  std::string own_host() const { return "127.0.0.1:" + std::to_string(port_); }
  // A POST /ipc head; `token` empty sends none.
  std::string call_head(std::size_t body_size, const std::string& token = "00") const {
    std::string head = "POST /ipc HTTP/1.1\r\nHost: " + own_host() + "\r\n";
    if (!token.empty()) head += "X-Pelko-Token: " + token + "\r\n";
    return head + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body_size) + "\r\n\r\n";
  }
  std::string call_request(const std::string& body) const { return call_head(body.size()) + body; }

  // Declared before server_, which is built with a reference to it and so must be destroyed first.
  RecordingCommands commands_;
  pelko::testhost::LoopbackServer server_{commands_, "00", &pelko::assets::fixture_testhost_assets()};
  std::thread serving_;
  int port_ = 0;
};

TEST_F(LoopbackServerTest, ServesPageFilesByThePathAsSent) {
  httplib::Client client("127.0.0.1", port_);
  client.set_url_encode(false);  // the paths below are sent exactly as written
  const httplib::Headers own = {{"Host", own_host()}};
  struct Case {
    const char* path;
    const char* body;
  };
  // The second path shows that the query plays no part in finding the file: it gets the start
  // page.
  const Case cases[] = {
      // The name holds a literal "%25": decoded once it is found, decoded twice it would not be.
      {"/indirim-%2525.txt", "Kampanya: %25 indirim\n"},
      {"/?token=00", "<!doctype html>\n<title>Sayfa</title>\n"},
  };
  for (const auto& c : cases) {
    auto res = client.Get(c.path, own);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->body, c.body) << c.path;
    // Sent as it is, whatever the client accepts.
    EXPECT_FALSE(res->has_header("Content-Encoding")) << c.path;
  }
}

TEST_F(LoopbackServerTest, ASlowClientDoesNotDelayAnotherOnesCall) {
  // More clients than the server has workers, each stuck in its head, and
  // more that connect and say nothing.
  std::vector<std::unique_ptr<RawSocket>> slow;
  // These heads lack the closing blank line, so the server cannot yet answer them. The vector
  // keeps all 96 connections open until the test ends.
  for (int i = 0; i < 32; ++i) {
    slow.push_back(std::make_unique<RawSocket>(port_));
    ASSERT_TRUE(slow.back()->send("POST /ipc HTTP/1.1\r\nHost: " + own_host() + "\r\n"));
  }
  for (int i = 0; i < 64; ++i) slow.push_back(std::make_unique<RawSocket>(port_));
  RawSocket client(port_);
  ASSERT_TRUE(client.send(call_request(R"({"cmd":"vault_status"})")));
  const auto answer = client.read_response(10s);
  ASSERT_TRUE(answer) << "a complete call waited behind slow clients";
  // The call names no args, and the dispatcher is handed an empty object for them.
  EXPECT_EQ(body_of(*answer), R"({"ok":true,"value":{}})");
}

TEST_F(LoopbackServerTest, PipelinedCallsAllRunAndAreAnsweredInOrder) {
  RawSocket client(port_);
  std::string three;
  for (const char* name : {"records_write", "records_list", "vault_lock"}) {
    // For vault_lock this appends a request with the body
    // {"cmd":"vault_lock","args":{"n":"vault_lock"}}.
    three += call_request(std::string(R"({"cmd":")") + name + R"(","args":{"n":")" + name + "\"}}");
  }
  // All three go out before any answer is read, so the server may find the next request right
  // behind the one it is handling.
  ASSERT_TRUE(client.send(three));
  for (const char* name : {"records_write", "records_list", "vault_lock"}) {
    // Answers that arrive together are no trouble: read_response returns one and keeps the rest
    // buffered.
    const auto answer = client.read_response(10s);
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(body_of(*answer), std::string(R"({"ok":true,"value":{"n":")") + name + "\"}}");
  }
  // The answers' order alone would not show that the calls also ran in that order.
  EXPECT_EQ(commands_.seen(), (std::vector<std::string>{"records_write", "records_list", "vault_lock"}));
}

// The head alone decides: the announced body is never sent, and the refusal
// comes without waiting for it.
TEST_F(LoopbackServerTest, CallsAreRefusedFromTheirHeadBeforeTheBody) {
  struct Case {
    const char* name;
    std::string head;
    int status;
    const char* body;
  };
  // The first case is both oversized and without a token, and gets 403, so the token is judged
  // before the size. The last has the right token and is one byte over the limit, the smallest
  // size to be refused. The 403 answers have no body, while the 413 explains itself in the
  // envelope.
  const Case cases[] = {
      {"no token, 1 GiB announced", call_head(std::size_t{1} << 30, ""), 403, ""},
      {"wrong token", call_head(100, "01"), 403, ""},
      {"another host", "POST /ipc HTTP/1.1\r\nHost: localhost:" + std::to_string(port_) +
                           "\r\nX-Pelko-Token: 00\r\nContent-Length: 100\r\n\r\n", 403, ""},
      {"past the largest call", call_head(pelko::commands::kMaxCallMessageBytes + 1), 413,
       R"({"ok":false,"error":"the call is larger than any command takes"})"},
  };
  for (const auto& c : cases) {
    // A new connection each time, since the server closes it after refusing.
    RawSocket client(port_);
    ASSERT_TRUE(client.send(c.head)) << c.name;
    const auto answer = client.read_response(10s);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(status_of(*answer), c.status) << c.name;
    EXPECT_EQ(body_of(*answer), c.body) << c.name;
    // The announced body was not read, so the connection cannot go on to another request.
    EXPECT_TRUE(client.closed_by_server(10s)) << c.name;
  }
  EXPECT_TRUE(commands_.seen().empty());
}

TEST_F(LoopbackServerTest, MalformedAndTooDeepCallsAreAnsweredInTheEnvelope) {
  struct Case {
    const char* name;
    std::string body;
    const char* answer;
  };
  // The brackets in the second case balance, so the text is valid JSON and only its 70,000 levels
  // are at fault. Its error is an object with a code, where the first case has a plain string.
  const Case cases[] = {
      {"not an object", "[]", R"({"ok":false,"error":"invalid command message: expected {cmd, args}"})"},
      {"nested past the bound", R"({"cmd":"vault_status","args":{"x":)" + std::string(70'000, '[') +
                                    std::string(70'000, ']') + "}}",
       R"({"ok":false,"error":{"code":"invalid_input","message":)"},
  };
  for (const auto& c : cases) {
    RawSocket client(port_);
    ASSERT_TRUE(client.send(call_request(c.body))) << c.name;
    const auto answer = client.read_response(10s);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(status_of(*answer), 400) << c.name;
    // Only the start is compared, because the second expected text stops where the message's
    // wording begins.
    EXPECT_TRUE(body_of(*answer).starts_with(c.answer)) << c.name << ": " << body_of(*answer);
  }
  // Both were turned down before the dispatcher, though the second names a real command.
  EXPECT_TRUE(commands_.seen().empty());
}

}  // namespace
