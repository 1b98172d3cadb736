// One client trickling bodies cannot make other users' writes and sign-ins
// fail: a call that needs a sign-in is refused before its body without one,
// and the bodies one address may hold are a small share of the budget.
#include <chrono>
#include <memory>
#include <optional>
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

// Opens the attack's connections from `from`, each announcing a large write
// and sending one byte of it, and waits for the `refusals` the server answers
// at once; the rest hold their place.
std::vector<std::unique_ptr<RawSocket>> trickle(int port, const char* from, const std::optional<std::string>& bearer,
                                                int refusals, int refusal_status) {
  std::string head = "POST /rest/v1/kayitlar HTTP/1.1\r\nHost: x\r\napikey: " + std::string(kPublishableKey) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n";
  if (bearer) head += "Authorization: Bearer " + *bearer + "\r\n";
  head += "\r\n[";
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int i = 0; i < kAttackConnections; ++i) {
    held.push_back(std::make_unique<RawSocket>(port, from));
    EXPECT_TRUE(held.back()->send(head));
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
  return held;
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
    const auto held = trickle(port_, attack.from, attack.bearer, attack.refusals, attack.status);
    for (int i = 0; i < 3; ++i) {
      const std::string id = "s" + std::to_string(round) + "-" + std::to_string(i);
      EXPECT_EQ(upsert_records(owner, nlohmann::json::array({record_row(kUnit, "statements", id, 1)})).status, 201);
      EXPECT_EQ(rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit) + "&id=eq." + id, owner).json().size(),
                1u);
    }
    const Session newcomer = sign_in("yeni" + std::to_string(round) + "@example.test");
    EXPECT_FALSE(newcomer.access_token.empty());
    ++round;
  }
}

}  // namespace
}  // namespace pelko::server::testing
