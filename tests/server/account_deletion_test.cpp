// Deleting an account: the person's own data goes, units shared with others
// stay for them.
#include <map>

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

// A shared unit whose only owner deletes the account keeps an owner: the
// member who joined first. Invitations nobody took up do not count, and a
// unit with another owner left keeps its roles.
TEST_F(AccountDeletionTest, AnOnlyOwnerLeavingHandsTheUnitToTheFirstMember) {
  {
    const auto db = database();
    pqxx::work t(*db);
    // The viewer's membership is older than the editor's and the bookkeeper's;
    // an invitation older still was never taken up.
    t.exec_params("UPDATE uyelikler SET olusturma = now() - interval '10 days' WHERE birim = $1::uuid AND eposta = $2",
                  kUnit, viewer.email);
    t.exec_params("INSERT INTO uyelikler (birim, eposta, rol, davet_eden, olusturma) "
                  "VALUES ($1::uuid, 'bekleyen@example.test', 'duzenleyici', $2::uuid, now() - interval '20 days')",
                  kUnit, owner.user_id);
    // The editor's unit, where the leaving owner is a second owner and the
    // bookkeeper the oldest member.
    t.exec_params("INSERT INTO birimler (id, olusturan, anahtar_surumu, olusturma) VALUES ($1::uuid, $2::uuid, 1, now())",
                  kOthersUnit, editor.user_id);
    for (const auto* s : {&editor, &owner, &bookkeeper}) {
      t.exec_params("INSERT INTO uyelikler (birim, eposta, kullanici, rol, davet_eden, olusturma) "
                    "VALUES ($1::uuid, $2, $3::uuid, $4, $5::uuid, now() - $6 * interval '1 day')",
                    kOthersUnit, s->email, s->user_id, s == &bookkeeper ? "muhasebeci" : "sahip", editor.user_id,
                    s == &bookkeeper ? 30 : 1);
    }
    t.commit();
  }
  // Before: the viewer may not change a role.
  const std::string viewer_in_unit = "uyelikler?birim=eq." + std::string(kUnit) + "&eposta=eq.";
  ASSERT_EQ(rest("PATCH", viewer_in_unit + bookkeeper.email, viewer, json{{"rol", "goruntuleyici"}}).status, 403);

  ASSERT_EQ(delete_account(owner).status, 204);

  const auto roles = [&](const char* unit) {
    const auto db = database();
    pqxx::nontransaction t(*db);
    std::map<std::string, std::string> out;
    for (const auto& row : t.exec_params("SELECT eposta, rol FROM uyelikler WHERE birim = $1::uuid", unit)) {
      out[row[0].c_str()] = row[1].c_str();
    }
    return out;
  };
  EXPECT_EQ(roles(kUnit), (std::map<std::string, std::string>{{editor.email, "duzenleyici"},
                                                               {bookkeeper.email, "muhasebeci"},
                                                               {viewer.email, "sahip"},
                                                               {"bekleyen@example.test", "duzenleyici"}}));
  EXPECT_EQ(roles(kOthersUnit),
            (std::map<std::string, std::string>{{editor.email, "sahip"}, {bookkeeper.email, "muhasebeci"}}));
  // The new owner acts as one.
  EXPECT_EQ(rest("PATCH", viewer_in_unit + bookkeeper.email, viewer, json{{"rol", "goruntuleyici"}}).status, 204);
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
