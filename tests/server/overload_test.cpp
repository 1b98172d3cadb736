// The backend when asked for more than it should give or when its database
// stalls, with small limits: reads are held to a number of rows, answers
// nobody takes hold only their budget, a stalled database answers 503 with
// Retry-After at once instead of holding every caller, and the answers say
// what HTTP asks of them (HEAD, Allow, Date; 413, 414, 431 rather than a
// reset).
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attacks.h"
#include "support/raw_socket.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using ::pelko::testing::RawSocket;

std::string page_path(int limit) {
  return "kayitlar?select=id,sifreli&birim=eq." + std::string(kUnit) + "&order=surum.asc" +
         (limit > 0 ? "&limit=" + std::to_string(limit) : "");
}

class RowCapTest : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override { s.max_rows_per_read = 5; }
};

TEST_F(RowCapTest, AReadIsHeldToTheRowCapAndNeverCutShort) {
  struct Case {
    const char* what;
    int rows_stored;
    int limit;  // 0: none
    int status;
    std::size_t rows_read;
  };
  const Case cases[] = {
      {"no limit, within the cap", 5, 0, 200, 5},
      {"a limit at the cap", 8, 5, 200, 5},
      {"a limit over the cap", 8, 6, 400, 0},
      {"no limit, more rows than the cap", 8, 0, 400, 0},
  };
  int stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (; stored < c.rows_stored; ++stored) {
      ASSERT_EQ(upsert_records(owner, nlohmann::json::array({record_row(kUnit, "statements", "r" + std::to_string(stored), 1)}))
                    .status,
                201);
    }
    const auto read = rest("GET", page_path(c.limit), owner);
    EXPECT_EQ(read.status, c.status) << read.body;
    if (c.status == 200) {
      EXPECT_EQ(read.json().size(), c.rows_read);
    }
  }
}

// Pages of about 5 MB: more than the system buffers of a connection take.
constexpr int kPageRows = 250;
constexpr std::size_t kPageBytes = kPageRows * 20'000;

class UnreadAnswersTest : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override {
    s.max_rows_per_read = kPageRows;
    s.workers = 4;
    s.http.answer_budget_bytes = 3 * kPageBytes;
    s.http.answer_budget_per_client_bytes = kPageBytes;
    // One account asks from every network: only the whole budget holds it back here.
    s.http.answer_budget_per_account_bytes = s.http.answer_budget_bytes;
    s.http.workers_per_client = s.workers;
  }
};

TEST_F(UnreadAnswersTest, ClientsThatNeverReadTheirPagesHoldOnlyTheBudget) {
  for (int batch = 0; batch < kPageRows / 50; ++batch) {
    auto rows = nlohmann::json::array();
    for (int i = 0; i < 50; ++i) {
      rows.push_back(record_row(kUnit, "statements", "b" + std::to_string(batch * 50 + i), 1, std::string(19'900, 'x')));
    }
    ASSERT_EQ(upsert_records(editor, rows).status, 201);
  }
  std::atomic<bool> attacking{true};
  std::atomic<std::size_t> most_held{0};
  std::thread watch([&] {
    while (attacking) {
      most_held = std::max<std::size_t>(most_held, server_->usage().answer_bytes);
      std::this_thread::yield();
    }
  });
  // A member asks for the whole unit from 8 addresses, 4 times from each,
  // and never reads an answer.
  const std::string ask = "GET /rest/v1/" + page_path(kPageRows) + " HTTP/1.1\r\nHost: x\r\napikey: " +
                          kPublishableKey + "\r\nAuthorization: Bearer " + viewer.access_token + "\r\n\r\n";
  std::vector<std::unique_ptr<RawSocket>> never_read;
  for (int i = 0; i < 32; ++i) {
    never_read.push_back(std::make_unique<RawSocket>(port_, ("127.0.6." + std::to_string(1 + i % 8)).c_str(), 4096));
    ASSERT_TRUE(never_read.back()->send(ask));
  }
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (server_->usage().answer_bytes < 2 * kPageBytes && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  EXPECT_GE(server_->usage().answer_bytes, 2 * kPageBytes);
  // Others are still answered.
  const auto small = rest("GET", page_path(1), owner);
  EXPECT_EQ(small.status, 200) << small.body;
  EXPECT_EQ(sign_in("okur@example.test").access_token.size(), 43u);
  attacking = false;
  watch.join();
  // The budget, and what the workers had in hand when it filled.
  EXPECT_LE(most_held, 3 * kPageBytes + static_cast<std::size_t>(settings_.workers) * kPageBytes);
  never_read.clear();
  while (server_->usage().answer_bytes > 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_EQ(server_->usage().answer_bytes, 0u);
}

class StalledDatabaseTest : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override {
    s.database_connections = 2;
    s.workers = 4;
    s.http.workers_per_client = 4;  // one account's calls, each taking a worker
    s.lock_timeout = lock_timeout;
    s.statement_timeout = statement_timeout;
    s.database_wait = 200ms;
  }
  std::chrono::milliseconds lock_timeout = 10s;
  std::chrono::milliseconds statement_timeout = 10s;

  Reply write(const std::string& id) {
    return upsert_records(owner, nlohmann::json::array({record_row(kUnit, "statements", id, 1)}));
  }
  // What a lock held on the records does, cut short by either time limit.
  void records_locked() {
    HeldLock lock(*this);
    expect_busy(write("kilitli"));
    expect_busy(rest("GET", page_path(10), owner));
    // Calls that do not touch the records go on.
    EXPECT_EQ(sign_in("kilit@example.test").access_token.size(), 43u);
    EXPECT_EQ(rest("GET", "profiller?select=kullanici&kullanici=eq." + owner.user_id, owner).status, 200);
    lock.release();
    EXPECT_EQ(write("serbest").status, 201);
  }
  static void expect_busy(const Reply& r) {
    EXPECT_EQ(r.status, 503) << r.body;
    EXPECT_TRUE(r.header("Retry-After").has_value());
  }
  // Waits until `count` of the server's statements wait for the test's lock.
  void wait_for_blocked_statements(int count) {
    const auto db = database();
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < give_up) {
      pqxx::nontransaction t(*db);
      if (t.exec1("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'")[0]
              .as<int>() >= count) {
        return;
      }
    }
    FAIL() << "fewer than " << count << " statements waited for the lock";
  }
};

class LockWaitTest : public StalledDatabaseTest {
 public:
  LockWaitTest() { lock_timeout = 200ms; }
};

class SlowStatementTest : public StalledDatabaseTest {
 public:
  SlowStatementTest() { statement_timeout = 200ms; }
};

TEST_F(LockWaitTest, AWaitForALockIsCutShortAndAnswered503) { records_locked(); }

TEST_F(SlowStatementTest, AStatementPastItsTimeIsCancelledAndAnswered503) { records_locked(); }

TEST_F(StalledDatabaseTest, ACallThatGetsNoDatabaseConnectionInTimeIsAnswered503) {
  HeldLock lock(*this);
  // Two writes wait for the lock, holding both connections.
  std::vector<std::thread> writers;
  std::vector<Reply> written(2);
  for (int i = 0; i < 2; ++i) writers.emplace_back([&, i] { written[i] = write("bekleyen" + std::to_string(i)); });
  wait_for_blocked_statements(2);
  expect_busy(rest("GET", "profiller?select=kullanici&kullanici=eq." + owner.user_id, owner));
  lock.release();
  for (auto& w : writers) w.join();
  for (const auto& w : written) EXPECT_EQ(w.status, 201) << w.body;
}

class HttpAnswersTest : public SharedUnitFixture {};

TEST_F(HttpAnswersTest, HeadIsServedLikeGetAndA405NamesWhatIsAllowed) {
  // HEAD: the headers of GET, no body.
  for (const std::string& path : {std::string("/giris"), "/rest/v1/" + page_path(5)}) {
    SCOPED_TRACE(path);
    Call get;
    get.path = path;
    get.bearer = owner.access_token;
    Call head = get;
    head.method = "HEAD";
    const auto got = send(get);
    const auto headed = send(head);
    EXPECT_EQ(headed.status, got.status);
    EXPECT_EQ(headed.body, "");
    EXPECT_EQ(headed.header("Content-Length"), std::to_string(got.body.size()));
    EXPECT_EQ(headed.header("Content-Type"), got.header("Content-Type"));
    EXPECT_TRUE(headed.header("Date").has_value());
  }
  struct Case {
    const char* method;
    const char* path;
    const char* allow;
  };
  const Case cases[] = {
      {"POST", "/giris", "GET, HEAD, OPTIONS"},
      {"GET", "/auth/v1/otp", "POST, OPTIONS"},
      {"HEAD", "/auth/v1/verify", "POST, OPTIONS"},
      {"PUT", "/rest/v1/kayitlar", "GET, HEAD, POST, PATCH, DELETE, OPTIONS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    Call call;
    call.method = c.method;
    call.path = c.path;
    call.bearer = owner.access_token;
    const auto refused = send(call);
    EXPECT_EQ(refused.status, 405);
    EXPECT_EQ(refused.header("Allow"), c.allow);
  }
}

TEST_F(HttpAnswersTest, TooLargeRequestsSentWholeAreAnsweredInJsonNotReset) {
  const std::string key = std::string("apikey: ") + kPublishableKey + "\r\n";
  const std::string sign_in_body = "{\"email\":\"" + std::string(100 * 1024, 'a') + "@example.test\"}";
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {"header fields of 64 KB", "GET /giris HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'b') + "\r\n\r\n", 431,
       "baslik_buyuk"},
      {"a target of 64 KB", "GET /rest/v1/kayitlar?" + std::string(64 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414,
       "adres_uzun"},
      {"a sign-in body of 100 KB",
       "POST /auth/v1/otp HTTP/1.1\r\nHost: x\r\n" + key + "Content-Type: application/json\r\nContent-Length: " +
           std::to_string(sign_in_body.size()) + "\r\n\r\n" + sign_in_body,
       413, "govde_buyuk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket client(port_);
    ASSERT_TRUE(client.send(c.request));
    const auto answer = client.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(::pelko::testing::status_of(*answer), c.status);
    EXPECT_EQ(nlohmann::json::parse(::pelko::testing::body_of(*answer)).value("code", ""), c.code);
  }
}

}  // namespace
}  // namespace pelko::server::testing
