// The HTTP layer under attack, with small limits: one account or network
// cannot take more than its share of bodies, answers, connections or
// workers, a request that waits too long is told so at once, a new
// visitor still gets in near the connection cap, and running out of
// descriptors neither spins nor locks everyone out.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "echo_app.h"
#include "http/client_address.h"
#include "support/raw_socket.h"

namespace pelko::testing {
namespace {

std::string announce(const std::string& path, std::size_t length, const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "Expect: 100-continue\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

std::optional<int> status_from(RawSocket& s) {
  const auto answer = s.read_response();
  if (!answer) return std::nullopt;
  return status_of(*answer);
}

TEST(ClientNetworkTest, AnIPv6ClientIsCountedByItsSlash64) {
  struct Case {
    const char* address;
    const char* network;
  };
  const Case cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::client_network(c.address), c.network) << c.address;
}

TEST_F(HttpServerTest, OneAccountHoldsOnlyItsShareOfTheBodyBudgetFromEveryNetwork) {
  http::ServerLimits limits;
  limits.body_budget_per_account_bytes = 1500;
  start(limits);
  const std::string signed_in = "X-Token: good\r\n";
  // The account's first body takes its share from one network…
  RawSocket first(port_, "127.0.0.2");
  ASSERT_TRUE(first.send(announce("/signed", 1000, signed_in)));
  EXPECT_EQ(status_from(first), 100);
  // …and a second from other networks finds it taken.
  for (const char* from : {"127.0.0.3", "127.0.0.4"}) {
    RawSocket more(port_, from);
    ASSERT_TRUE(more.send(announce("/signed", 1000, signed_in)));
    EXPECT_EQ(status_from(more), 429) << from;
  }
  // Bodies of no account from those networks are not held back.
  RawSocket unsigned_body(port_, "127.0.0.3");
  ASSERT_TRUE(unsigned_body.send(announce("/up", 1000)));
  EXPECT_EQ(status_from(unsigned_body), 100);
  // Once the first is in and answered, the account may send again.
  ASSERT_TRUE(first.send(std::string(1000, 'a')));
  ASSERT_TRUE(first.read_response());
  RawSocket again(port_, "127.0.0.4");
  ASSERT_TRUE(again.send(announce("/signed", 1000, signed_in)));
  EXPECT_EQ(status_from(again), 100);
}

TEST_F(HttpServerTest, OneAccountHoldsOnlyItsShareOfAnswersNotTakenFromEveryNetwork) {
  http::ServerLimits limits;
  limits.answer_budget_per_account_bytes = EchoApp::kBigAnswer;
  start(limits);
  // The account's first large answer, never read, holds its share…
  RawSocket never_reads(port_, "127.0.0.2", 4096);
  ASSERT_TRUE(never_reads.send("GET /big HTTP/1.1\r\nHost: x\r\nX-Account: a\r\n\r\n"));
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (server_->usage().answer_bytes < EchoApp::kBigAnswer / 2 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  // …so that it waits from another network too, and others do not.
  struct Case {
    const char* from;
    const char* account;
    int status;
  };
  const Case cases[] = {{"127.0.0.3", "a", 429}, {"127.0.0.3", "b", 200}, {"127.0.0.4", "", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.account);
    RawSocket client(port_, c.from);
    ASSERT_TRUE(client.send(std::string("GET /small HTTP/1.1\r\nHost: x\r\n") +
                            (*c.account ? std::string("X-Account: ") + c.account + "\r\n" : "") + "\r\n"));
    EXPECT_EQ(status_from(client), c.status);
  }
}

TEST_F(HttpServerTest, ABodyThatCannotArriveBeforeItsDeadlineIsCutAboveTheFloorRate) {
  http::ServerLimits limits;
  limits.min_body_bytes_per_second = 1;
  limits.body_rate_grace = 200ms;
  limits.body_timeout = 1000ms;  // 1000 bytes need 1000 bytes a second
  start(limits);
  RawSocket trickle(port_);
  ASSERT_TRUE(trickle.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + std::string(20, 'x')));
  EXPECT_TRUE(trickle.closed_by_server(10s));
  EXPECT_EQ(app_.handled, 0);
}

TEST_F(HttpServerTest, WhenTheBodyBudgetIsSpentTheSlowestBodyMakesRoom) {
  http::ServerLimits limits;
  limits.body_budget_bytes = 1500;
  limits.min_body_bytes_per_second = 1;
  limits.body_rate_grace = 0ms;
  limits.body_timeout = 1000s;
  start(limits);
  RawSocket slow(port_, "127.0.0.2");
  ASSERT_TRUE(slow.send(announce("/up", 1000)));
  ASSERT_EQ(status_from(slow), 100);
  ASSERT_TRUE(slow.send(std::string(10, 's')));
  RawSocket newcomer(port_, "127.0.0.3");
  ASSERT_TRUE(newcomer.send(announce("/up", 1000)));
  EXPECT_EQ(status_from(newcomer), 100);
  EXPECT_TRUE(slow.closed_by_server(10s));
  ASSERT_TRUE(newcomer.send(std::string(1000, 'n')));
  const auto served = newcomer.read_response();
  ASSERT_TRUE(served);
  EXPECT_EQ(body_of(*served), "POST /up 1000 127.0.0.3");
}

TEST_F(HttpServerTest, NearTheConnectionCapIdleAndSlowConnectionsMakeRoomForANewVisitor) {
  struct Case {
    const char* what;
    std::string sent;  // by each of the connections that fill the server
  };
  const Case cases[] = {
      {"idle", ""},
      {"slow heads", "GET /slow HTTP/1.1\r\nHo"},
      {"bodies trickling in", "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nab"},
  };
  http::ServerLimits limits;
  limits.max_connections = 16;
  limits.connection_reserve = 4;
  limits.body_rate_grace = 600s;  // only the pressure on places closes them
  start(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // From many networks, more than the cap.
    std::vector<std::unique_ptr<RawSocket>> filling;
    for (int i = 0; i < 24; ++i) {
      filling.push_back(std::make_unique<RawSocket>(port_, ("127.0.1." + std::to_string(1 + i % 12)).c_str()));
      if (!c.sent.empty()) filling.back()->send(c.sent);
    }
    RawSocket visitor(port_, "127.0.2.1");
    ASSERT_TRUE(visitor.send(get("/visit")));
    const auto answer = visitor.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(body_of(*answer), "GET /visit 0 127.0.2.1");
    EXPECT_LE(server_->usage().connections, limits.max_connections);
    int closed = 0;
    for (auto& f : filling) closed += f->closed_by_server(0ms) ? 1 : 0;
    EXPECT_GE(closed, 24 - 15);
  }
}

TEST_F(HttpServerTest, AnswersNotTakenHoldOnlyTheirBudgetAndTheSlowestMakeRoom) {
  constexpr std::size_t kBig = EchoApp::kBigAnswer;
  http::ServerLimits limits;
  limits.answer_budget_bytes = 2 * kBig + kBig / 2;
  limits.answer_budget_per_client_bytes = kBig;
  start(limits);
  constexpr int kSmallWindow = 4096;  // the system takes little of what these clients never read
  std::vector<std::unique_ptr<RawSocket>> never_read;
  auto ask_big = [&](const char* from) {
    never_read.push_back(std::make_unique<RawSocket>(port_, from, kSmallWindow));
    EXPECT_TRUE(never_read.back()->send(get("/big")));
  };
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  auto wait_until_held = [&](std::size_t bytes) {
    while (server_->usage().answer_bytes < bytes && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    ASSERT_GE(server_->usage().answer_bytes, bytes);
  };
  // One network's answers wait until it takes what it was sent.
  ask_big("127.0.0.2");
  wait_until_held(kBig);
  RawSocket same_network(port_, "127.0.0.2");
  ASSERT_TRUE(same_network.send(get("/small")));
  EXPECT_EQ(status_from(same_network), 429);
  // A third such answer does not fit beside two: the slowest taker is cut
  // off to make room.
  ask_big("127.0.0.3");
  wait_until_held(2 * kBig);
  ask_big("127.0.0.4");
  bool one_cut_off = false;
  while (!one_cut_off && std::chrono::steady_clock::now() < give_up) {
    for (auto& s : never_read) one_cut_off = one_cut_off || s->closed_by_server(0ms);
  }
  EXPECT_TRUE(one_cut_off);
  EXPECT_LE(server_->usage().answer_bytes, limits.answer_budget_bytes);
  RawSocket visitor(port_, "127.0.0.5");
  ASSERT_TRUE(visitor.send(get("/small")));
  const auto answer = visitor.read_response();
  ASSERT_TRUE(answer);
  EXPECT_EQ(status_of(*answer), 200);
  // What the clients held is given back when they go.
  never_read.clear();
  while (server_->usage().answer_bytes > 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_EQ(server_->usage().answer_bytes, 0u);
}

TEST(WorkerShareTest, OneClientHoldsOnlyItsShareOfTheWorkersFromEveryConnectionAndNetwork) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> holders;  // address, extra header
    std::pair<const char*, std::string> other;
  };
  const Case cases[] = {
      {"a client network", {{"127.0.2.1", ""}, {"127.0.2.1", ""}, {"127.0.2.1", ""}}, {"127.0.2.2", ""}},
      {"an account on three networks",
       {{"127.0.2.3", "X-Account: a\r\n"}, {"127.0.2.4", "X-Account: a\r\n"}, {"127.0.2.5", "X-Account: a\r\n"}},
       {"127.0.2.3", "X-Account: b\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EchoApp app;
    http::ServerLimits limits;
    limits.workers = 3;
    limits.workers_per_client = 2;
    http::HttpServer server(app, limits);
    std::string error;
    const auto port = server.bind("127.0.0.1", 0, error);
    ASSERT_TRUE(port) << error;
    std::thread serving([&] { server.serve(); });
    std::vector<std::unique_ptr<RawSocket>> holders;
    for (const auto& [from, extra] : c.holders) {
      holders.push_back(std::make_unique<RawSocket>(*port, from));
      EXPECT_TRUE(holders.back()->send("GET /hold HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n"));
    }
    // Two of its three run; the third waits although a worker is free…
    EXPECT_TRUE(app.holding_within(30s, 2));
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (server.usage().waiting_requests != 1 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    EXPECT_EQ(server.usage().waiting_requests, 1u);
    // …for another client, who gets it.
    RawSocket other(*port, c.other.first);
    ASSERT_TRUE(other.send("GET /other HTTP/1.1\r\nHost: x\r\n" + c.other.second + "\r\n"));
    const auto answer = other.read_response(30s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), 200);
    app.release();
    for (auto& h : holders) EXPECT_EQ(status_from(*h), 200);
    server.stop();
    serving.join();
  }
}

TEST_F(HttpServerTest, WithTheWaitingLineFullTheClientHoldingMostOfItGivesWay) {
  http::ServerLimits limits;
  limits.workers = 1;
  limits.max_waiting_requests = 2;
  start(limits);
  RawSocket holder(port_, "127.0.2.6");
  ASSERT_TRUE(holder.send(get("/hold")));
  ASSERT_TRUE(app_.holding_within(30s));
  std::vector<std::unique_ptr<RawSocket>> flood;
  for (int i = 0; i < 2; ++i) {
    flood.push_back(std::make_unique<RawSocket>(port_, "127.0.2.6"));
    ASSERT_TRUE(flood.back()->send(get("/flood" + std::to_string(i))));
  }
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (server_->usage().waiting_requests < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  ASSERT_EQ(server_->usage().waiting_requests, 2u);
  // A newcomer takes the place of the flood's newest, which is told to come back.
  RawSocket newcomer(port_, "127.0.2.7");
  ASSERT_TRUE(newcomer.send(get("/new")));
  const auto displaced = flood[1]->read_response(30s);
  ASSERT_TRUE(displaced);
  EXPECT_EQ(status_of(*displaced), 503);
  EXPECT_NE(displaced->find("\r\nRetry-After: "), std::string::npos);
  app_.release();
  for (RawSocket* served : {&holder, flood[0].get(), &newcomer}) EXPECT_EQ(status_from(*served), 200);
}

TEST_F(HttpServerTest, ARequestThatWaitedTooLongForAWorkerIsAnswered503Unrun) {
  http::ServerLimits limits;
  limits.workers = 1;
  limits.max_queue_wait = 20ms;
  start(limits);
  // On a loaded machine the lone worker can be slow to take even the first
  // request, which is then refused for having waited too long itself: it is
  // sent again until the worker holds one.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  std::unique_ptr<RawSocket> busy;
  for (bool held = false; !held;) {
    busy = std::make_unique<RawSocket>(port_);
    ASSERT_TRUE(busy->send(get("/hold")));
    for (;;) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "no worker took the held request";
      if ((held = app_.holding_within(5ms))) break;
      if (const auto refused = busy->read_response(5ms)) {
        ASSERT_EQ(status_of(*refused), 503);
        break;
      }
    }
  }
  RawSocket waiting(port_);
  ASSERT_TRUE(waiting.send(get("/queued")));
  while (server_->usage().waiting_requests == 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  ASSERT_EQ(server_->usage().waiting_requests, 1u);
  // Told to come back while the worker is still held: no worker has to
  // free up to say so.
  const auto refused = waiting.read_response();
  ASSERT_TRUE(refused);
  EXPECT_EQ(status_of(*refused), 503);
  EXPECT_NE(refused->find("\r\nRetry-After: "), std::string::npos);
  app_.release();
  EXPECT_EQ(status_from(*busy), 200);
  EXPECT_EQ(app_.handled, 1);
}

// The server in a process of its own with few descriptors, so that it runs
// out of them while this process holds many connections to it.
class DescriptorsRunOutTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  pid_t child_ = -1;
};

TEST_F(DescriptorsRunOutTest, AcceptingBacksOffAndIdleConnectionsMakeRoom) {
  EchoApp app;
  http::ServerLimits limits;
  limits.descriptors_kept_free = 0;
  limits.connection_reserve = 0;  // no places are kept: the descriptors run out first
  limits.idle_timeout = 600s;     // only making room frees a descriptor
  limits.workers = 1;
  auto server = std::make_unique<http::HttpServer>(app, limits);
  std::string error;
  const auto port = server->bind("127.0.0.1", 0, error);
  ASSERT_TRUE(port) << error;
  child_ = fork();
  ASSERT_GE(child_, 0);
  if (child_ == 0) {
    const rlimit few{64, 64};
    setrlimit(RLIMIT_NOFILE, &few);
    server->serve();
    _exit(0);
  }
  server.reset();  // this process's copies of the listening socket and the rest
  std::vector<std::unique_ptr<RawSocket>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawSocket>(*port, ("127.0.3." + std::to_string(1 + i % 50)).c_str()));
  RawSocket visitor(*port, "127.0.4.1");
  ASSERT_TRUE(visitor.send("GET /visit HTTP/1.1\r\nHost: x\r\n\r\n"));
  const auto answer = visitor.read_response(30s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(body_of(*answer), "GET /visit 0 127.0.4.1");
}

TEST_F(HttpServerTest, TheDescriptorLimitIsRaisedToItsHardLimitAndCapsTheConnections) {
  rlimit r{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &r), 0);
  if (r.rlim_max == RLIM_INFINITY || r.rlim_max < 512) GTEST_SKIP() << "needs a finite hard limit of 512 or more";
  rlimit lowered = r;
  lowered.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  http::ServerLimits limits;
  limits.max_connections = 1 << 30;
  limits.descriptors_kept_free = 100;
  start(limits);
  RawSocket client(port_);
  ASSERT_TRUE(client.send(get("/x")));
  ASSERT_TRUE(client.read_response());
  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, r.rlim_max);
  EXPECT_EQ(server_->usage().connection_cap, r.rlim_max - 100);
}

}  // namespace
}  // namespace pelko::testing
