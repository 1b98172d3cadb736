// The backend when its database stops answering (its processes stopped, a
// relay here that stops passing bytes): the database's own time limits
// cannot fire then, so every answer below comes from the backend's own
// deadlines. Every request is answered, 503 with Retry-After where it needs
// the database and as usual where it does not, and all is back once the
// database answers again.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attacks.h"
#include "database_relay.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;

class FrozenDatabaseTest : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override {
    relay_.emplace(s.database);
    s.database = relay_->conninfo();
    s.database_connections = 4;
    s.workers = 4;
    s.http.workers_per_client = 4;  // one account may hold them all here
    s.database_deadline = deadline_;
  }
  void TearDown() override {
    if (relay_) relay_->thaw();
    SharedUnitFixture::TearDown();
    relay_.reset();
  }

  Reply read_page() { return rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit) + "&limit=10", owner); }
  Call preflight() const {
    Call c;
    c.method = "OPTIONS";
    c.path = "/rest/v1/kayitlar";
    c.apikey.reset();
    c.headers = {{"Origin", "pelko://localhost"}, {"Access-Control-Request-Method", "POST"}};
    return c;
  }
  Call link_page() const {
    Call c;
    c.path = "/giris";
    c.apikey.reset();
    return c;
  }
  static void expect_busy(const Reply& r) {
    EXPECT_EQ(r.status, 503) << r.body;
    EXPECT_TRUE(r.header("Retry-After").has_value());
  }

  std::chrono::milliseconds deadline_ = 1s;
  std::optional<DatabaseRelay> relay_;
};

TEST_F(FrozenDatabaseTest, EveryRequestIsAnsweredAndAllIsBackOnceTheDatabaseAnswers) {
  relay_->freeze();
  // Several at once, as clients send them: each needs the database.
  std::vector<std::thread> callers;
  std::vector<Reply> answers(6);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    callers.emplace_back([&, i] {
      switch (i % 3) {
        case 0: answers[i] = read_page(); break;
        case 1: answers[i] = upsert_records(owner, nlohmann::json::array({record_row(kUnit, "statements", "d" + std::to_string(i), 1)})); break;
        default: answers[i] = ask_code("donmus" + std::to_string(i) + "@example.test"); break;
      }
    });
  }
  for (auto& c : callers) c.join();
  for (const auto& a : answers) expect_busy(a);
  // Found silent, the database is not waited for again by every call.
  expect_busy(read_page());
  // What needs no database goes on as usual.
  EXPECT_EQ(send(link_page()).status, 200);
  EXPECT_EQ(send(preflight()).status, 204);

  relay_->thaw();
  // Back once the database answers: the first call that tries it finds it.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  Reply read;
  while ((read = read_page()).status != 200 && std::chrono::steady_clock::now() < give_up) {
    expect_busy(read);
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(read.status, 200) << read.body;
  others_go_on(*this, "uyanan");
}

class FrozenDatabaseHeldTest : public FrozenDatabaseTest {
 public:
  // Long enough that the calls below still wait for it at the end.
  FrozenDatabaseHeldTest() { deadline_ = 60s; }
};

TEST_F(FrozenDatabaseHeldTest, WithEveryWorkerWaitingOnTheDatabaseThePageIsServedAndTheQueuedAreToldToComeBack) {
  relay_->freeze();
  std::vector<std::thread> readers;
  std::vector<Reply> reads(8);
  std::atomic<int> answered{0};
  for (auto& r : reads) {
    readers.emplace_back([&] {
      r = read_page();
      ++answered;
    });
  }
  // Four hold the workers (one account may hold them all here), four wait.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (server_->usage().waiting_requests != 4 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  ASSERT_EQ(server_->usage().waiting_requests, 4u);
  // Served without a worker while every worker waits for the database.
  EXPECT_EQ(send(link_page()).status, 200);
  EXPECT_EQ(send(preflight()).status, 204);
  // The waiting four are told to come back by the server's own clock.
  while (answered < 4 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_EQ(answered, 4);
  relay_->thaw();
  for (auto& r : readers) r.join();
  int busy = 0;
  for (const auto& r : reads) {
    if (r.status == 503) {
      ++busy;
      EXPECT_TRUE(r.header("Retry-After").has_value());
    } else {
      EXPECT_EQ(r.status, 200) << r.body;
    }
  }
  EXPECT_EQ(busy, 4);
}

TEST_F(FrozenDatabaseTest, AConnectionThatStallsAloneIsDroppedAndTheDatabaseIsNotTakenForSilent) {
  // Every connection the backend holds now stalls; new ones are served.
  relay_->freeze_open_connections();
  int busy = 0;
  Reply read;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while ((read = read_page()).status != 200 && std::chrono::steady_clock::now() < give_up) {
    expect_busy(read);
    ++busy;
  }
  EXPECT_EQ(read.status, 200) << read.body;
  // One call lost its stalled connection; the next opened a new one. Had
  // the database been taken for silent, calls would fail at once for a while.
  EXPECT_LE(busy, 1);
  others_go_on(*this, "tek");
}

}  // namespace
}  // namespace pelko::server::testing
