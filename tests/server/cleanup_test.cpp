// The clean-up pass removes what expired and nothing that still works.
#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "maintenance/cleanup.h"
#include "util/crypto.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class CleanupTest : public BackendFixture {};

TEST_F(CleanupTest, RemovesExpiredRowsAndKeepsLiveOnes) {
  // Made before the clock moves: expired afterwards.
  ask_code("eski@example.test");
  const auto signed_out = sign_in("cikan@example.test");
  ASSERT_EQ(logout(signed_out).status, 204);
  const auto pairing_owner = sign_in("eslesen@example.test");
  ASSERT_EQ(rest("POST", "eslestirmeler", pairing_owner, json{{"id", random_uuid()}}).status, 201);

  clock_.advance(11min);
  // Made after: live.
  ask_code("yeni@example.test");
  const auto live = sign_in("kalan@example.test");
  const std::string live_pairing = random_uuid();
  ASSERT_EQ(rest("POST", "eslestirmeler", live, json{{"id", live_pairing}}).status, 201);
  ask_code("bekleyen@example.test");

  const auto removed = clean_up_expired(server_->db(), clock_, settings_);
  EXPECT_EQ(removed.codes, 1);
  EXPECT_EQ(removed.sign_ins, 1);
  EXPECT_EQ(removed.pairings, 1);
  EXPECT_GT(removed.rate_counters, 0);  // the per-minute windows of the first hour's codes

  EXPECT_EQ(verify_code("bekleyen@example.test", last_mail_to("bekleyen@example.test").code).status, 200);
  EXPECT_EQ(rest("GET", "eslestirmeler?select=id&id=eq." + live_pairing, live).json().size(), 1u);
  EXPECT_EQ(clean_up_expired(server_->db(), clock_, settings_).total(), 0);
}

}  // namespace
}  // namespace pelko::server::testing
