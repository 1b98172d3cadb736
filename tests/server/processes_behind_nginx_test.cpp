// Two backend processes on one database behind one nginx, with small
// limits, as a deployment of several processes runs: they serve as one
// (sign-in on one and refresh on the other, writes read back at once, code
// limits counted together), nginx passes a stopped process over without a
// single failed call, and a legitimate client is served while backends of
// PostgreSQL's are stopped.
#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attacks.h"
#include "nginx_fixture.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;

class TwoProcessesBehindNginxTest : public NginxFixture {
 protected:
  TwoProcessesBehindNginxTest() { more_processes_ = 1; }
  void configure(Settings& s) override {
    NginxFixture::configure(s);
    s.workers = 4;
    s.database_connections = 4;
    s.database_deadline = 1s;
  }
  Reply write(const std::string& id) { return upsert_records(owner, nlohmann::json::array({record_row(kUnit, "statements", id, 1)})); }
  Reply read_back(const std::string& id) {
    return rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit) + "&id=eq." + id, owner);
  }
};

TEST_F(TwoProcessesBehindNginxTest, TheyServeAsOneAndAStoppedProcessIsPassedOverWithoutAFailedCall) {
  // nginx sends calls to one process and the next: each step below may be
  // taken by either.
  for (int i = 0; i < 3; ++i) {
    const Session s = sign_in("iki" + std::to_string(i) + "@example.test");
    const auto refreshed = refresh(s.refresh_token);
    EXPECT_EQ(refreshed.status, 200) << refreshed.body;
    EXPECT_EQ(rest("GET", "profiller?select=kullanici", session_from(refreshed)).status, 200);
  }
  for (int i = 0; i < 4; ++i) {
    const std::string id = "iki-" + std::to_string(i);
    EXPECT_EQ(write(id).status, 201);
    EXPECT_EQ(read_back(id).json().size(), 1u);
  }
  // One code a minute for an address, whichever process is asked.
  EXPECT_EQ(ask_code("birlikte@example.test").status, 200);
  EXPECT_EQ(ask_code("birlikte@example.test").status, 429);

  // One process goes away: every call goes to the other, writes included,
  // as none of them reached the process that is gone.
  stop_process(0);
  for (int i = 0; i < 6; ++i) {
    const std::string id = "tek-" + std::to_string(i);
    const auto written = write(id);
    EXPECT_EQ(written.status, 201) << written.body;
    EXPECT_EQ(read_back(id).status, 200);
  }
}

// Stops (SIGSTOP) every backend PostgreSQL runs for the test database's
// clients, but those that hold a server process's registration, and starts
// them again when it goes.
class PausedBackends {
 public:
  explicit PausedBackends(const BackendFixture& f) {
    const auto db = f.database();
    pqxx::nontransaction t(*db);
    for (const auto& row : t.exec("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND backend_type = 'client backend' AND pid <> pg_backend_pid() "
                                  "AND pid NOT IN (SELECT backend_pid FROM auth.server_processes)")) {
      const int pid = row[0].as<int>();
      if (::kill(pid, SIGSTOP) != 0) {
        permitted_ = errno != EPERM;
        break;
      }
      paused_.push_back(pid);
    }
  }
  ~PausedBackends() {
    for (const int pid : paused_) ::kill(pid, SIGCONT);
  }
  bool permitted() const { return permitted_; }
  std::size_t count() const { return paused_.size(); }

 private:
  std::vector<int> paused_;
  bool permitted_ = true;
};

TEST_F(TwoProcessesBehindNginxTest, WithBackendsOfPostgresqlStoppedALegitimateClientIsServed) {
  // Both processes have connections open, each served by a backend of PostgreSQL's.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read_back("yok").status, 200);
  PausedBackends paused(*this);
  if (!paused.permitted()) GTEST_SKIP() << "stopping PostgreSQL's processes needs its user or root";
  ASSERT_GT(paused.count(), 0u);
  // Each call is answered: at worst 503, by a process whose connection
  // stalled (and which drops it); then the calls go through on new ones.
  std::vector<int> statuses;
  for (int i = 0; i < 8; ++i) {
    const std::string id = "durgun-" + std::to_string(i);
    const auto written = write(id);
    statuses.push_back(written.status);
    if (written.status == 503) {
      EXPECT_TRUE(written.header("Retry-After").has_value());
      continue;
    }
    EXPECT_EQ(written.status, 201) << written.body;
    EXPECT_EQ(read_back(id).json().size(), 1u);
  }
  // A process loses at most each stalled connection it takes, once.
  EXPECT_LE(std::count(statuses.begin(), statuses.end(), 503), static_cast<long>(paused.count()));
  EXPECT_EQ(statuses.back(), 201);
  // A newcomer signs in meanwhile.
  EXPECT_EQ(sign_in("durgunken@example.test").access_token.size(), 43u);
}

}  // namespace
}  // namespace pelko::server::testing
