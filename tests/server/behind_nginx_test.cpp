// The backend as it runs in production: brought up by the steps of
// README.Debian (operator_setup.h), with Debian's nginx in front of it on
// loopback, with the site this project ships (packaging/server/nginx) and a
// test certificate. Sign-in, a sync pass, and the attacks of trickled bodies
// and of idle and slow connections go through it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attacks.h"
#include "nginx_fixture.h"
#include "operator_setup.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using ::pelko::testing::RawSocket;
using ::pelko::testing::status_of;

class BehindNginxTest : public NginxFixture {
 protected:
  Settings starting_settings(const std::string& cluster) override {
    operator_setup_.emplace(cluster, folder_.path() / "root", kPublishableKey);
    if (operator_setup_->failure()) ADD_FAILURE() << *operator_setup_->failure();
    return operator_setup_->settings();
  }
  // README.Debian's settings alone: nothing of the fixture's is added to them.
  void configure(Settings&) override {}
  void TearDown() override {
    NginxFixture::TearDown();
    operator_setup_.reset();
  }

  std::optional<OperatorSetup> operator_setup_;
};

TEST_F(BehindNginxTest, SignInAndASyncPassGoThroughIt) {
  const Session me = sign_in("nginx@example.test");
  ASSERT_EQ(me.access_token.size(), 43u);
  publish_identity(me);
  const std::string unit = "0f1c2a9e-0000-4000-8000-0000000000b0";
  ASSERT_EQ(rest("POST", "birimler", me, nlohmann::json{{"id", unit}}).status, 201);
  ASSERT_EQ(rest("POST", "uyelikler", me,
                 nlohmann::json{{"birim", unit}, {"eposta", me.email}, {"kullanici", me.user_id}, {"rol", "sahip"},
                                {"sarili_anahtar", sealed("anahtar")}, {"anahtar_surumu", 1}, {"davet_eden", me.user_id}})
                .status,
            201);
  // A pass: the changes go up 200 a call, then everything comes down 500 a page.
  for (int batch = 0; batch < 3; ++batch) {
    auto rows = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) rows.push_back(record_row(unit, "statements", "k" + std::to_string(batch * 200 + i), 1));
    const auto sent = upsert_records(me, rows);
    ASSERT_EQ(sent.status, 201) << sent.body;
  }
  const auto memberships = rest("GET", "uyelikler?select=birim,rol&kullanici=eq." + me.user_id, me);
  ASSERT_EQ(memberships.status, 200);
  EXPECT_EQ(memberships.json().size(), 1u);
  long long last = 0;
  std::size_t pulled = 0;
  for (;;) {
    const auto page = rest("GET",
                           "kayitlar?select=id,surum&birim=eq." + unit + "&surum=gt." + std::to_string(last) +
                               "&order=surum.asc&limit=500",
                           me);
    ASSERT_EQ(page.status, 200) << page.body;
    const auto rows = page.json();
    pulled += rows.size();
    for (const auto& r : rows) last = std::max(last, r["surum"].get<long long>());
    if (rows.size() < 500) break;
  }
  EXPECT_EQ(pulled, 600u);
}

TEST_F(BehindNginxTest, TheBackendCountsEachCallUnderTheAddressItCameFrom) {
  const auto ask_code_from = [&](const char* from) {
    const std::string body = R"({"email":"vekil@example.test"})";
    RawSocket client(nginx_->port(), from, 0, true);
    EXPECT_TRUE(client.send("POST /auth/v1/otp HTTP/1.1\r\nHost: api.tesmaron.app\r\napikey: " +
                            std::string(kPublishableKey) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body));
    const auto answer = client.read_response();
    return answer ? status_of(*answer) : 0;
  };
  // One code a minute for an address from one client: the second client is
  // another one only if nginx told the backend where each call came from.
  EXPECT_EQ(ask_code_from("127.0.10.1"), 200);
  EXPECT_EQ(ask_code_from("127.0.10.2"), 200);
  EXPECT_EQ(ask_code_from("127.0.10.1"), 429);
}

TEST_F(BehindNginxTest, BodiesTrickledByOneAccountFromManyAddressesReachNeitherTheBackendNorOtherUsers) {
  std::vector<std::string> addresses;
  for (int i = 1; i <= 16; ++i) addresses.push_back("127.0.7." + std::to_string(i));
  // nginx takes the bodies in itself: nothing is answered while they come.
  const auto held = trickle({nginx_->port(), true}, addresses, 4, stranger.access_token, 0, 0);
  EXPECT_EQ(held.size(), 64u);
  others_go_on(*this, "nginx");
  EXPECT_EQ(server_->usage().body_bytes, 0u);
}

TEST_F(BehindNginxTest, IdleAndSlowConnectionsFromManyAddressesLeaveNewVisitorsServed) {
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int i = 0; i < 64 * 4; ++i) {
    const std::string from = "127.0.8." + std::to_string(1 + i % 64);
    held.push_back(std::make_unique<RawSocket>(nginx_->port(), from.c_str(), 0, true));
    if (i % 2 == 1) held.back()->send("GET /rest/v1/kayitlar HTTP/1.1\r\nHo");
  }
  for (int visit = 0; visit < 3; ++visit) {
    RawSocket visitor(nginx_->port(), ("127.0.9." + std::to_string(1 + visit)).c_str(), 0, true);
    ASSERT_TRUE(visitor.send("GET /giris HTTP/1.1\r\nHost: api.tesmaron.app\r\n\r\n"));
    const auto answer = visitor.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), 200);
  }
  const Session visitor = sign_in("ziyaretci@example.test");
  EXPECT_EQ(visitor.access_token.size(), 43u);
}

}  // namespace
}  // namespace pelko::server::testing
