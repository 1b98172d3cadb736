// Deleting an account: the person's own data goes, units shared with others
// stay for them.
#include <gtest/gtest.h>

#include "shared_unit_fixture.h"
#include "util/crypto.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kOwnUnit = "0f1c2a9e-0000-4000-8000-0000000000a1";
constexpr const char* kOthersUnit = "0f1c2a9e-0000-4000-8000-0000000000b2";

class AccountDeletionTest : public SharedUnitFixture {
 protected:
  Reply delete_account(const Session& s) {
    Call c;
    c.method = "POST";
    c.path = "/rest/v1/rpc/hesabimi_sil";
    c.body = json::object();
    c.bearer = s.access_token;
    return send(c);
  }
  long long count(const std::string& sql) {
    const auto db = database();
    pqxx::nontransaction t(*db);
    return t.exec1(sql)[0].as<long long>();
  }
};

TEST_F(AccountDeletionTest, OwnDataGoesSharedUnitsStay) {
  // The owner also has a unit of its own, a pairing row, and an invitation
  // into a unit of the editor's.
  ASSERT_EQ(rest("POST", "birimler", owner, json{{"id", kOwnUnit}}).status, 201);
  ASSERT_EQ(rest("POST", "uyelikler", owner,
                 json{{"birim", kOwnUnit}, {"eposta", owner.email}, {"kullanici", owner.user_id}, {"rol", "sahip"},
                      {"sarili_anahtar", sealed("k")}, {"anahtar_surumu", 1}})
                .status,
            201);
  ASSERT_EQ(upsert_records(owner, json::array({record_row(kOwnUnit, "sources", "yalniz", 1)})).status, 201);
  ASSERT_EQ(upsert_records(owner, json::array({record_row(kUnit, "sources", "ortak", 1)})).status, 201);
  ASSERT_EQ(rest("POST", "eslestirmeler", owner, json{{"id", random_uuid()}}).status, 201);
  ASSERT_EQ(rest("POST", "birimler", editor, json{{"id", kOthersUnit}}).status, 201);
  ASSERT_EQ(rest("POST", "uyelikler", editor,
                 json{{"birim", kOthersUnit}, {"eposta", editor.email}, {"kullanici", editor.user_id}, {"rol", "sahip"}})
                .status,
            201);
  ASSERT_EQ(rest("POST", "uyelikler", editor, json{{"birim", kOthersUnit}, {"eposta", owner.email}, {"rol", "muhasebeci"}}).status,
            201);

  EXPECT_EQ(delete_account(owner).status, 204);

  // The unit only the owner was in is gone with its records.
  EXPECT_EQ(count("SELECT count(*) FROM birimler WHERE id = '" + std::string(kOwnUnit) + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM kayitlar WHERE birim = '" + std::string(kOwnUnit) + "'"), 0);
  // Profile, recovery copy, memberships, invitation, pairing rows, sign-ins and the account itself are gone.
  const std::string me = "'" + owner.user_id + "'";
  for (const std::string& sql :
       {"SELECT count(*) FROM profiller WHERE kullanici = " + me, "SELECT count(*) FROM profil_kurtarma WHERE kullanici = " + me,
        "SELECT count(*) FROM uyelikler WHERE kullanici = " + me + " OR eposta = '" + owner.email + "'",
        "SELECT count(*) FROM eslestirmeler WHERE olusturan = " + me, "SELECT count(*) FROM auth.sign_ins WHERE user_id = " + me,
        "SELECT count(*) FROM auth.users WHERE id = " + me}) {
    EXPECT_EQ(count(sql), 0) << sql;
  }

  // The shared unit stays, and its members still read and write.
  const auto read = rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit), editor);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.json().size(), 1u);
  EXPECT_EQ(upsert_records(editor, json::array({record_row(kUnit, "sources", "sonra", 1)})).status, 201);
  EXPECT_EQ(rest("GET", "uyelikler?select=eposta&birim=eq." + std::string(kUnit), viewer).json().size(), 3u);

  // The old tokens are refused.
  EXPECT_EQ(rest("GET", "profiller?select=kullanici", owner).status, 401);
  EXPECT_EQ(refresh(owner.refresh_token).status, 400);
  EXPECT_EQ(delete_account(owner).status, 401);

  // Signing in again with the same address is a new account.
  clock_.advance(61s);
  const auto again = sign_in(owner.email);
  EXPECT_NE(again.user_id, owner.user_id);
  EXPECT_EQ(rest("GET", "uyelikler?select=birim", again).json().size(), 0u);
}

TEST_F(AccountDeletionTest, NeedsASignedInUser) {
  Call c;
  c.method = "POST";
  c.path = "/rest/v1/rpc/hesabimi_sil";
  c.body = json::object();
  c.bearer = kPublishableKey;
  EXPECT_EQ(send(c).status, 401);
  EXPECT_EQ(count("SELECT count(*) FROM auth.users"), 6);
}

}  // namespace
}  // namespace pelko::server::testing
