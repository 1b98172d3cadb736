// One client trickling bodies cannot make other users' writes and sign-ins
// fail: a call that needs a sign-in is refused before its body without one,
// the bodies one address or one account may hold are a small share of the
// budget, and a body that cannot arrive in time loses its place. Nor can
// one account reading from many addresses take the workers: it holds only
// its share of them.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attacks.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;

class FairShareTest : public SharedUnitFixture {};

constexpr int kAttackConnections = 64;  // the per-address connection cap

TEST_F(FairShareTest, BodiesTrickledFromOneAddressLeaveOtherUsersWritingAndSigningIn) {
  // Each attack from an address of its own (the user is on 127.0.0.1), so
  // that one's connections need not be gone before the next begins.
  struct Attack {
    const char* what;
    const char* from;
    std::optional<std::string> bearer;
    int refusals;  // answered at once; the others wait for their body
    int status;
  };
  const Attack attacks[] = {
      {"the public key alone", "127.0.0.2", std::nullopt, kAttackConnections, 401},
      {"a forged sign-in", "127.0.0.3", std::string(43, 'A'), kAttackConnections, 401},
      // Four 4 MiB bodies fill one address's share.
      {"the attacker's own sign-in", "127.0.0.4", stranger.access_token, kAttackConnections - 4, 429},
  };
  int round = 0;
  for (const auto& attack : attacks) {
    SCOPED_TRACE(attack.what);
    const auto held = trickle({port_}, {attack.from}, kAttackConnections, attack.bearer, attack.refusals, attack.status);
    others_go_on(*this, std::to_string(round++));
  }
}

class AccountShareTest : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override { s.http.body_budget_per_account_bytes = 2 * kAnnounced; }
};

TEST_F(AccountShareTest, OneAccountOnManyAddressesHoldsOnlyItsShareAndSlowSendersLoseTheirPlace) {
  // One signed-in account from 16 addresses, four writes from each: two of
  // its bodies fill the account's share, wherever they come from.
  std::vector<std::string> addresses;
  for (int i = 1; i <= 16; ++i) addresses.push_back("127.0.5." + std::to_string(i));
  const auto held = trickle({port_}, addresses, 4, stranger.access_token, 16 * 4 - 2, 429);
  EXPECT_EQ(held.size(), 2u);
  others_go_on(*this, "hesap");
  // Neither body can come in time at the rate it comes: both are cut off.
  for (const auto& s : held) EXPECT_TRUE(s->closed_by_server(60s));
}

class AccountWorkerShareTest : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override {
    s.workers = 4;
    s.http.workers_per_client = 2;
    // The attacker's reads wait for a lock the test holds, for as long as it does.
    s.lock_timeout = s.statement_timeout = 60s;
    s.database_deadline = 120s;
  }
};

TEST_F(AccountWorkerShareTest, OneAccountReadingFromManyAddressesHoldsOnlyItsShareOfTheWorkers) {
  HeldLock lock(*this);
  std::vector<std::string> addresses;
  for (int i = 1; i <= 16; ++i) addresses.push_back("127.0.11." + std::to_string(i));
  auto readers = reads_from({port_}, addresses, 32, stranger.access_token);
  // Two of its reads hold workers (waiting for the lock), the other thirty
  // wait for the account's turn, from whichever address they came…
  EXPECT_EQ(waiting_for_workers(*server_, 30), 30u);
  // …and everyone else is served by the workers left.
  EXPECT_EQ(rest("GET", "profiller?select=kullanici&kullanici=eq." + owner.user_id, owner).status, 200);
  EXPECT_EQ(sign_in("okuyan@example.test").access_token.size(), 43u);
  lock.release();
  expect_pages(readers);
}

}  // namespace
}  // namespace pelko::server::testing
