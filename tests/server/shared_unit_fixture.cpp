/*
 * Builds the shared unit through the server's own REST calls, so the tests start from rows the
 * server itself accepted. The owner signs in, publishes an identity, creates the unit and its
 * first membership, and then invites three addresses. Those addresses sign in only after that,
 * because the first sign-in turns an invitation into a membership. The sessions stay in the
 * fixture, so that a test can act as any of these users.
 */
#include "shared_unit_fixture.h"

namespace pelko::server::testing {

// Nothing is encrypted: sealed("anahtar") ends in ".anahtar-xyz_0123", so a test can build the
// same text again and compare it.
std::string sealed(const std::string& tag) { return "v1.AAAAAAAAAAAAAAAAAAAAAA." + tag + "-xyz_0123"; }

nlohmann::json record_row(const std::string& unit, const std::string& entity, const std::string& id, int key_version,
                          const std::string& content) {
  return {{"birim", unit},         {"varlik", entity}, {"id", id}, {"sifreli", sealed(content)},
          {"anahtar_surumu", key_version}, {"silindi", false}};
}

void SharedUnitFixture::publish_identity(const Session& s) {
  const auto recovery = rest("POST", "profil_kurtarma?on_conflict=kullanici", s,
                             nlohmann::json{{"kullanici", s.user_id}, {"paket", sealed("kurtarma")}},
                             "resolution=merge-duplicates,return=representation");
  ASSERT_EQ(recovery.status, 201) << recovery.body;
  const auto profile = rest("POST", "profiller", s,
                            nlohmann::json{{"kullanici", s.user_id}, {"eposta", s.email}, {"acik_anahtar", "MFkwEwYH-acik"}},
                            "return=minimal");
  ASSERT_EQ(profile.status, 201) << profile.body;
}

// A row with the same birim, varlik and id is merged into the stored one. The reply is returned
// unchecked, so callers can also expect a refusal.
Reply SharedUnitFixture::upsert_records(const Session& as, const nlohmann::json& rows, const std::string& ret) {
  return rest("POST", "kayitlar?on_conflict=birim,varlik,id", as, rows, "resolution=merge-duplicates,return=" + ret);
}

void SharedUnitFixture::SetUp() {
  BackendFixture::SetUp();
  // A skip or fatal failure in the base SetUp returns from that function alone, so it is checked
  // here before any call is sent.
  if (IsSkipped() || HasFatalFailure()) return;
  owner = sign_in("sahip@example.test");
  publish_identity(owner);
  ASSERT_EQ(rest("POST", "birimler", owner, nlohmann::json{{"id", kUnit}, {"olusturan", owner.user_id}}).status, 201);
  const auto first = rest("POST", "uyelikler", owner,
                          nlohmann::json{{"birim", kUnit},
                                         {"eposta", owner.email},
                                         {"kullanici", owner.user_id},
                                         {"rol", "sahip"},
                                         {"sarili_anahtar", sealed("anahtar")},
                                         {"anahtar_surumu", 1},
                                         {"davet_eden", owner.user_id}});
  ASSERT_EQ(first.status, 201) << first.body;
  // Invited before they ever signed in: their first sign-in joins them.
  for (const auto& [email, role] : {std::pair{"duzenleyici@example.test", "duzenleyici"},
                                    std::pair{"muhasebeci@example.test", "muhasebeci"},
                                    std::pair{"goruntuleyici@example.test", "goruntuleyici"}}) {
    // Unlike the owner's row, an invitation carries no kullanici and no sarili_anahtar.
    const auto invited = rest("POST", "uyelikler", owner,
                              nlohmann::json{{"birim", kUnit}, {"eposta", email}, {"rol", role}, {"davet_eden", owner.user_id}});
    ASSERT_EQ(invited.status, 201) << invited.body;
  }
  editor = sign_in("duzenleyici@example.test");
  bookkeeper = sign_in("muhasebeci@example.test");
  viewer = sign_in("goruntuleyici@example.test");
  stranger = sign_in("yabanci@example.test");
  creator = sign_in("kurucu@example.test");
  for (const auto* s : {&editor, &bookkeeper, &viewer, &stranger, &creator}) publish_identity(*s);
  ASSERT_EQ(rest("POST", "birimler", creator, nlohmann::json{{"id", kEmptyUnit}}).status, 201);
}

}  // namespace pelko::server::testing
