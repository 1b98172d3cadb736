// What a client reads through nginx when a call is refused or cannot be
// served: the backend's own refusal (not a 502 of nginx's), nginx's own
// refusals as JSON the page can read across origins, a stopped database
// answered 503, and one account's reads from many addresses held to its
// share of the workers.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attacks.h"
#include "database_relay.h"
#include "nginx_fixture.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using ::pelko::testing::status_of;

constexpr const char* kAppOrigin = "pelko://localhost";

// The header of a whole response text, case as sent.
std::optional<std::string> header_of(const std::string& response, const std::string& name) {
  const auto at = response.find("\r\n" + name + ": ");
  if (at == std::string::npos) return std::nullopt;
  const auto start = at + name.size() + 4;
  return response.substr(start, response.find("\r\n", start) - start);
}

class EdgeBehindNginxTest : public NginxFixture {};

TEST_F(EdgeBehindNginxTest, NginxsOwnRefusalsAreJsonThePageCanRead) {
  const std::string origin = std::string("Origin: ") + kAppOrigin + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* code;
    bool retry_after;
  };
  const Case cases[] = {
      {"a body over 4 MiB", "POST /rest/v1/kayitlar HTTP/1.1\r\nHost: x\r\n" + origin + "Content-Length: 5000000\r\n\r\n", 413,
       "govde_buyuk", false},
      {"a target over 16 KiB", "GET /rest/v1/kayitlar?" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n" + origin + "\r\n",
       414, "adres_uzun", false},
      {"a header over 16 KiB", "GET /giris HTTP/1.1\r\nHost: x\r\n" + origin + "X-Big: " + std::string(20000, 'b') + "\r\n\r\n",
       431, "baslik_buyuk", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto client = to_nginx("127.0.12.1");
    ASSERT_TRUE(client->send(c.request));
    const auto answer = client->read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), c.status);
    const auto body = nlohmann::json::parse(::pelko::testing::body_of(*answer), nullptr, false);
    EXPECT_EQ(body.value("code", ""), c.code) << *answer;
    EXPECT_FALSE(body.value("message", "").empty());
    EXPECT_EQ(header_of(*answer, "Access-Control-Allow-Origin"), kAppOrigin);
    EXPECT_EQ(header_of(*answer, "Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(header_of(*answer, "Strict-Transport-Security"));
    EXPECT_EQ(header_of(*answer, "Server"), "nginx");  // no version
  }
  // Sign-in calls over nginx's own rate (30 a minute, bursts of 10) from one
  // address: its refusal says when to come back.
  auto client = to_nginx("127.0.12.2");
  std::optional<std::string> refused;
  for (int i = 0; i < 20 && !refused; ++i) {
    ASSERT_TRUE(client->send("POST /auth/v1/logout HTTP/1.1\r\nHost: x\r\n" + origin + "apikey: " + kPublishableKey +
                             "\r\nContent-Length: 0\r\n\r\n"));
    const auto answer = client->read_response();
    ASSERT_TRUE(answer);
    if (status_of(*answer) == 429) refused = answer;
  }
  ASSERT_TRUE(refused);
  EXPECT_EQ(header_of(*refused, "Retry-After"), "2");
  EXPECT_EQ(nlohmann::json::parse(::pelko::testing::body_of(*refused)).value("code", ""), "cok_sik");
  EXPECT_EQ(header_of(*refused, "Access-Control-Expose-Headers"), "Retry-After");
}

TEST_F(EdgeBehindNginxTest, WithItsBackendGoneNginxSaysSoInJsonWithRetryAfter) {
  server_->stop();
  serving_.join();
  server_.reset();
  Call read;
  read.path = "/rest/v1/kayitlar?select=id";
  read.bearer = owner.access_token;
  read.headers = {{"Origin", kAppOrigin}};
  const auto answer = send(read);
  EXPECT_EQ(answer.status, 502);
  EXPECT_EQ(answer.json().value("code", ""), "sunucu_mesgul");
  EXPECT_EQ(answer.header("Retry-After"), "2");
  EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), kAppOrigin);
}

class BodyShareBehindNginxTest : public NginxFixture {
 protected:
  void configure(Settings& s) override {
    NginxFixture::configure(s);
    // Two writes of about 1 MB fill it; the third has a worker to be refused by.
    s.http.body_budget_per_account_bytes = 2 * 1024 * 1024;
    s.http.workers_per_client = 4;
    s.lock_timeout = s.statement_timeout = 20s;
    s.database_deadline = 25s;
  }
};

TEST_F(BodyShareBehindNginxTest, AWriteOverTheAccountsShareComesBackAsTheBackendsRefusalNotAsABadGateway) {
  // Writes of about 1 MB each, held by a lock while they are handled, so
  // that the first two hold the account's whole share.
  auto rows = [](const std::string& prefix) {
    auto out = nlohmann::json::array();
    for (int i = 0; i < 50; ++i) out.push_back(record_row(kUnit, "statements", prefix + std::to_string(i), 1, std::string(19'900, 'x')));
    return out;
  };
  HeldLock lock(*this);
  std::vector<Reply> held(2);
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < held.size(); ++i) {
    writers.emplace_back([&, i] { held[i] = upsert_records(owner, rows("h" + std::to_string(i) + "-")); });
  }
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  const std::size_t each = rows("h0-").dump().size();
  while (server_->usage().body_bytes < 2 * each && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_EQ(server_->usage().body_bytes, 2 * each);
  // nginx sends the third whole; the backend refuses it from its head and
  // drops its body, and nginx passes the refusal on.
  const auto over = upsert_records(owner, rows("o-"));
  EXPECT_EQ(over.status, 429) << over.body;
  EXPECT_TRUE(over.header("Retry-After").has_value());
  lock.release();
  for (auto& w : writers) w.join();
  for (const auto& h : held) EXPECT_EQ(h.status, 201) << h.body;
  const auto log = nginx_->error_log();
  EXPECT_EQ(log.find("upstream"), std::string::npos) << log;
}

class FrozenDatabaseBehindNginxTest : public NginxFixture {
 protected:
  void configure(Settings& s) override {
    NginxFixture::configure(s);
    relay_.emplace(s.database);
    s.database = relay_->conninfo();
    s.database_deadline = 1s;
  }
  void TearDown() override {
    if (relay_) relay_->thaw();
    NginxFixture::TearDown();
    relay_.reset();
  }
  std::optional<DatabaseRelay> relay_;
};

TEST_F(FrozenDatabaseBehindNginxTest, EveryCallIsAnsweredByTheBackendNotLeftToNginxsTimeLimit) {
  relay_->freeze();
  const auto read = rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit), owner);
  EXPECT_EQ(read.status, 503) << read.body;
  EXPECT_TRUE(read.header("Retry-After").has_value());
  EXPECT_EQ(ask_code("donuk@example.test").status, 503);
  Call page;
  page.path = "/giris";
  EXPECT_EQ(send(page).status, 200);
  relay_->thaw();
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  Reply again;
  while ((again = rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit), owner)).status != 200 &&
         std::chrono::steady_clock::now() < give_up) {
    EXPECT_EQ(again.status, 503) << again.body;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(again.status, 200) << again.body;
}

class AccountShareBehindNginxTest : public NginxFixture {
 protected:
  void configure(Settings& s) override {
    NginxFixture::configure(s);
    s.workers = 4;
    s.http.workers_per_client = 2;
    s.lock_timeout = s.statement_timeout = 20s;
    s.database_deadline = 25s;
  }
};

TEST_F(AccountShareBehindNginxTest, OneAccountReadingFromManyAddressesHoldsOnlyItsShareOfTheWorkers) {
  HeldLock lock(*this);
  std::vector<std::string> addresses;
  for (int i = 1; i <= 8; ++i) addresses.push_back("127.0.13." + std::to_string(i));
  auto readers = reads_from({nginx_->port(), true}, addresses, 16, stranger.access_token);
  EXPECT_EQ(waiting_for_workers(*server_, 14), 14u);
  EXPECT_EQ(rest("GET", "profiller?select=kullanici&kullanici=eq." + owner.user_id, owner).status, 200);
  lock.release();
  expect_pages(readers);
}

}  // namespace
}  // namespace pelko::server::testing
