// One client trickling bodies cannot make other users' writes and sign-ins
// fail: a call that needs a sign-in is refused before its body without one,
// the bodies one address or one account may hold are a small share of the
// budget, and a body that cannot arrive in time loses its place.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared_unit_fixture.h"
#include "support/raw_socket.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using ::pelko::testing::RawSocket;
using ::pelko::testing::status_of;

class FairShareTest : public SharedUnitFixture {};

constexpr int kAttackConnections = 64;       // the per-address connection cap
constexpr int kAnnounced = 4 * 1024 * 1024;  // the largest body a write may have

// Opens the attack's connections, `per_address` from each of `from`, each
// announcing a large write and sending one byte of it, and waits for the
// `refusals` the server answers at once; gives the rest, which hold their
// place.
std::vector<std::unique_ptr<RawSocket>> trickle(int port, const std::vector<std::string>& from, int per_address,
                                                const std::optional<std::string>& bearer, int refusals,
                                                int refusal_status) {
  std::string head = "POST /rest/v1/kayitlar HTTP/1.1\r\nHost: x\r\napikey: " + std::string(kPublishableKey) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n";
  if (bearer) head += "Authorization: Bearer " + *bearer + "\r\n";
  head += "\r\n[";
  std::vector<std::unique_ptr<RawSocket>> held;
  for (const auto& address : from) {
    for (int i = 0; i < per_address; ++i) {
      held.push_back(std::make_unique<RawSocket>(port, address.c_str()));
      EXPECT_TRUE(held.back()->send(head));
    }
  }
  std::vector<bool> answered(held.size(), false);
  int refused = 0;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (refused < refusals && std::chrono::steady_clock::now() < give_up) {
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (answered[i]) continue;
      if (const auto answer = held[i]->read_response(1ms)) {
        answered[i] = true;
        EXPECT_EQ(status_of(*answer), refusal_status);
        ++refused;
      }
    }
  }
  EXPECT_EQ(refused, refusals);
  std::vector<std::unique_ptr<RawSocket>> waiting;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!answered[i]) waiting.push_back(std::move(held[i]));
  }
  return waiting;
}

// What others do meanwhile: the owner writes and reads back, a newcomer signs in.
void others_go_on(SharedUnitFixture& f, const std::string& round) {
  for (int i = 0; i < 3; ++i) {
    const std::string id = "s" + round + "-" + std::to_string(i);
    EXPECT_EQ(f.upsert_records(f.owner, nlohmann::json::array({record_row(kUnit, "statements", id, 1)})).status, 201);
    EXPECT_EQ(f.rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit) + "&id=eq." + id, f.owner).json().size(),
              1u);
  }
  const Session newcomer = f.sign_in("yeni" + round + "@example.test");
  EXPECT_FALSE(newcomer.access_token.empty());
}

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
    const auto held = trickle(port_, {attack.from}, kAttackConnections, attack.bearer, attack.refusals, attack.status);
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
  const auto held = trickle(port_, addresses, 4, stranger.access_token, 16 * 4 - 2, 429);
  EXPECT_EQ(held.size(), 2u);
  others_go_on(*this, "hesap");
  // Neither body can come in time at the rate it comes: both are cut off.
  for (const auto& s : held) EXPECT_TRUE(s->closed_by_server(60s));
}

}  // namespace
}  // namespace pelko::server::testing
