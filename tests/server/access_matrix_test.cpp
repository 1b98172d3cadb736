// Who may do what on the REST tables: every row a real HTTP call, run in
// order (some rows change what later rows meet).
#include <gtest/gtest.h>

#include "shared_unit_fixture.h"

namespace pelko::server::testing {
namespace {

using nlohmann::json;

// Sent as the Prefer header by the rows that write through on_conflict: merge-duplicates asks for
// a key collision to update the row already there. The same k1 record sent to plain kayitlar under
// the default Prefer gets 409 instead.
constexpr const char* kUpsert = "resolution=merge-duplicates,return=minimal";
// An id that no row manages to create. The one row using it names another user as creator, so its
// 403 cannot come from the id being taken.
constexpr const char* kNewUnit = "0f1c2a9e-0000-4000-8000-0000000000ff";

// Filled by position, so the two trailing fields can be left out, but a row that sets prefer has
// to spell out rows first. That is why the upsert rows carry a -1, which also switches the row
// count check off.
struct Row {
  const char* what;
  const Session* as;  // null: the publishable key alone
  const char* method;
  std::string path;
  // nullptr in the table becomes a JSON null here and stands for a call without a body.
  json body;
  int status;
  int rows = -1;  // for a GET: how many rows come back
  std::string prefer = "return=minimal";
};

class AccessMatrixTest : public SharedUnitFixture {};

// Builds the whole table from the fixture's sessions, then sends it through one loop. A new row
// has to fit the state left by the rows above it, and one that succeeds in writing may shift the
// counts expected further down.
TEST_F(AccessMatrixTest, EachActorMayDoExactlyWhatItsPlaceAllows) {
  const std::string U = kUnit;
  // Starts without members. In the table its creator is refused records there (403) until it has
  // taken the first membership as sahip (201). The stranger sends the same membership request
  // before and after that and gets 403 both times, so the refusal holds whether or not the unit
  // has a member.
  const std::string E = kEmptyUnit;
  const std::string member_of_U = "uyelikler?birim=eq." + U + "&eposta=eq.";
  auto records = [&](const std::string& unit, const char* entity, const char* id, int version) {
    return json::array({record_row(unit, entity, id, version)});
  };
  // These three columns decide what counts as the same record. The version is not among them, so
  // k5 at version 2 and k5 at version 0 would be one record.
  const std::string upsert = "kayitlar?on_conflict=birim,varlik,id";
  // The viewer gets 4 rows from this: k1 from the owner, k2 from the editor, o1 from the
  // bookkeeper and k5 from the owner at version 2. A refused write that left something behind
  // would raise the count. Once the viewer's membership is deleted the same path gives 0 rows, so
  // that deletion has to stay behind the viewer's other rows.
  const std::string read_U = "kayitlar?select=varlik,id,surum&birim=eq." + U;

  // No row succeeds in moving the unit's key version, so record versions meet the same value
  // throughout: 0 gets 409, 1 is accepted, 2 gets 201 from an owner but 403 from an editor, and 3
  // gets 409. A 204 to a stranger does not prove that nothing changed, so a later row does. After
  // the stranger's PATCH to 2, the owner's PATCH to 3 still gets 409, though it would be a single
  // step had the first one worked. After the stranger's role change and deletion, the owner still
  // finds the viewer under the old role.
  const std::vector<Row> rows = {
      // profiller
      {"publishable key alone reads profiles", nullptr, "GET", "profiller?select=kullanici", nullptr, 401},
      {"a stranger reads the owner's profile", &stranger, "GET", "profiller?kullanici=eq." + owner.user_id, nullptr, 200, 0},
      {"a viewer reads a co-member's profile", &viewer, "GET", "profiller?kullanici=eq." + owner.user_id, nullptr, 200, 1},
      {"the owner reads every co-member", &owner, "GET", "profiller?select=kullanici", nullptr, 200, 4},
      {"a stranger writes the owner's profile", &stranger, "POST", "profiller",
       {{"kullanici", owner.user_id}, {"eposta", owner.email}, {"acik_anahtar", "x"}}, 403},
      {"a second own profile", &owner, "POST", "profiller",
       {{"kullanici", owner.user_id}, {"eposta", owner.email}, {"acik_anahtar", "x"}}, 409},
      {"a profile is never changed", &owner, "PATCH", "profiller?kullanici=eq." + owner.user_id, {{"acik_anahtar", "y"}}, 403},
      {"a profile is never deleted here", &owner, "DELETE", "profiller?kullanici=eq." + owner.user_id, nullptr, 403},
      // profil_kurtarma
      {"one's own recovery copy", &owner, "GET", "profil_kurtarma?select=paket&kullanici=eq." + owner.user_id, nullptr, 200, 1},
      {"another's recovery copy", &editor, "GET", "profil_kurtarma?select=paket&kullanici=eq." + owner.user_id, nullptr, 200, 0},
      {"overwriting the copy once a profile exists", &owner, "POST", "profil_kurtarma?on_conflict=kullanici",
       {{"kullanici", owner.user_id}, {"paket", sealed("yeni")}}, 409, -1, kUpsert},
      {"writing another's copy", &stranger, "POST", "profil_kurtarma?on_conflict=kullanici",
       {{"kullanici", owner.user_id}, {"paket", sealed("yeni")}}, 403, -1, kUpsert},
      // birimler
      {"anyone learns whether an id is taken", &stranger, "GET", "birimler?select=id&id=eq." + U, nullptr, 200, 1},
      {"but no other column", &stranger, "GET", "birimler?select=id,olusturan&id=eq." + U, nullptr, 200, 0},
      {"the creator reads its empty unit", &creator, "GET", "birimler?select=id,anahtar_surumu&id=eq." + E, nullptr, 200, 1},
      {"a taken id", &stranger, "POST", "birimler", {{"id", U}}, 409},
      {"a unit in another's name", &stranger, "POST", "birimler", {{"id", kNewUnit}, {"olusturan", owner.user_id}}, 403},
      {"an editor moves the key version", &editor, "PATCH", "birimler?id=eq." + U, {{"anahtar_surumu", 2}}, 403},
      // A unit the caller cannot see is not there: nothing to change, no refusal that tells it exists.
      {"a stranger moves the key version", &stranger, "PATCH", "birimler?id=eq." + U, {{"anahtar_surumu", 2}}, 204},
      {"the key version moves one step only", &owner, "PATCH", "birimler?id=eq." + U, {{"anahtar_surumu", 3}}, 409},
      {"a unit is never deleted here", &owner, "DELETE", "birimler?id=eq." + U, nullptr, 403},
      // uyelikler
      {"a stranger reads a unit's members", &stranger, "GET", "uyelikler?select=eposta&birim=eq." + U, nullptr, 200, 0},
      {"a viewer reads them", &viewer, "GET", "uyelikler?select=eposta&birim=eq." + U, nullptr, 200, 4},
      {"records of a unit without members", &creator, "POST", upsert, records(E, "sources", "k0", 1), 403, -1, kUpsert},
      {"a stranger's first membership in another's unit", &stranger, "POST", "uyelikler",
       {{"birim", E}, {"eposta", stranger.email}, {"kullanici", stranger.user_id}, {"rol", "sahip"}}, 403},
      {"a first membership in a role other than sahip", &creator, "POST", "uyelikler",
       {{"birim", E}, {"eposta", creator.email}, {"kullanici", creator.user_id}, {"rol", "duzenleyici"}}, 403},
      {"the creator's first membership", &creator, "POST", "uyelikler",
       {{"birim", E}, {"eposta", creator.email}, {"kullanici", creator.user_id}, {"rol", "sahip"},
        {"sarili_anahtar", sealed("k")}, {"anahtar_surumu", 1}, {"davet_eden", creator.user_id}}, 201},
      {"a first membership once the unit has one", &stranger, "POST", "uyelikler",
       {{"birim", E}, {"eposta", stranger.email}, {"kullanici", stranger.user_id}, {"rol", "sahip"}}, 403},
      {"an editor invites", &editor, "POST", "uyelikler", {{"birim", U}, {"eposta", "yeni@example.test"}, {"rol", "muhasebeci"}}, 403},
      {"an owner invites (address trimmed, lower-cased)", &owner, "POST", "uyelikler",
       {{"birim", U}, {"eposta", " Yeni@Example.TEST "}, {"rol", "muhasebeci"}}, 201},
      {"the same address again", &owner, "POST", "uyelikler", {{"birim", U}, {"eposta", "yeni@example.test"}, {"rol", "sahip"}}, 409},
      {"an invitation naming a user", &owner, "POST", "uyelikler",
       {{"birim", U}, {"eposta", "baska@example.test"}, {"kullanici", stranger.user_id}, {"rol", "muhasebeci"}}, 403},
      {"an invitation to an invalid address", &owner, "POST", "uyelikler", {{"birim", U}, {"eposta", "adres yok"}, {"rol", "muhasebeci"}}, 400},
      {"a key for an invitee who has not joined", &owner, "PATCH", member_of_U + "yeni@example.test",
       {{"sarili_anahtar", sealed("k")}, {"anahtar_surumu", 1}}, 403},
      {"a key two versions ahead", &owner, "PATCH", member_of_U + editor.email,
       {{"sarili_anahtar", sealed("k")}, {"anahtar_surumu", 3}}, 409},
      {"a key for a joined member", &owner, "PATCH", member_of_U + editor.email,
       {{"sarili_anahtar", sealed("k")}, {"anahtar_surumu", 1}}, 204},
      {"a bookkeeper changes a role", &bookkeeper, "PATCH", member_of_U + viewer.email, {{"rol", "sahip"}}, 403},
      // Memberships the caller cannot see answer like addresses that are members nowhere.
      {"a stranger changes a role", &stranger, "PATCH", member_of_U + viewer.email, {{"rol", "sahip"}}, 204},
      {"a stranger deletes a member's address", &stranger, "DELETE", "uyelikler?eposta=eq." + viewer.email, nullptr, 204},
      {"a stranger deletes an address that is a member nowhere", &stranger, "DELETE", "uyelikler?eposta=eq.yok@example.test",
       nullptr, 204},
      {"and the member is still there, in their role", &owner, "GET", member_of_U + viewer.email + "&rol=eq.goruntuleyici",
       nullptr, 200, 1},
      {"a server-set column", &owner, "PATCH", member_of_U + viewer.email, {{"davet_eden", owner.user_id}}, 400},
      {"the last owner steps down", &owner, "PATCH", member_of_U + owner.email, {{"rol", "duzenleyici"}}, 409},
      {"the last owner leaves", &owner, "DELETE", member_of_U + owner.email, nullptr, 409},
      {"an owner changes a role", &owner, "PATCH", member_of_U + bookkeeper.email, {{"rol", "muhasebeci"}}, 204},
      // kayitlar
      {"publishable key alone writes records", nullptr, "POST", upsert, records(U, "sources", "k1", 1), 401, -1, kUpsert},
      {"an owner writes a card", &owner, "POST", upsert, records(U, "sources", "k1", 1), 201, -1, kUpsert},
      {"an editor writes a card", &editor, "POST", upsert, records(U, "sources", "k2", 1), 201, -1, kUpsert},
      {"a bookkeeper writes a card", &bookkeeper, "POST", upsert, records(U, "sources", "k3", 1), 403, -1, kUpsert},
      {"a bookkeeper records a payment", &bookkeeper, "POST", upsert, records(U, "payments", "o1", 1), 201, -1, kUpsert},
      {"a viewer records a payment", &viewer, "POST", upsert, records(U, "payments", "o2", 1), 403, -1, kUpsert},
      {"a stranger writes", &stranger, "POST", upsert, records(U, "sources", "k4", 1), 403, -1, kUpsert},
      {"a local-only value", &owner, "POST", upsert, records(U, "yerel", "esitleme.oturum", 1), 403, -1, kUpsert},
      {"an unknown entity", &owner, "POST", upsert, records(U, "sifreler", "s1", 1), 403, -1, kUpsert},
      {"an old key version", &editor, "POST", upsert, records(U, "sources", "k5", 0), 409, -1, kUpsert},
      {"the next key version from an editor", &editor, "POST", upsert, records(U, "sources", "k5", 2), 403, -1, kUpsert},
      {"the next key version from an owner", &owner, "POST", upsert, records(U, "sources", "k5", 2), 201, -1, kUpsert},
      {"two key versions ahead", &owner, "POST", upsert, records(U, "sources", "k6", 3), 409, -1, kUpsert},
      {"a record written again without upsert", &owner, "POST", "kayitlar", records(U, "sources", "k1", 1), 409},
      {"a stranger reads records", &stranger, "GET", read_U, nullptr, 200, 0},
      {"a viewer reads records", &viewer, "GET", read_U, nullptr, 200, 4},
      {"records are never patched", &owner, "PATCH", "kayitlar?birim=eq." + U, {{"silindi", true}}, 403},
      {"records are never deleted here", &owner, "DELETE", "kayitlar?birim=eq." + U, nullptr, 403},
      {"an owner removes a member", &owner, "DELETE", member_of_U + viewer.email, nullptr, 204},
      {"the removed member reads nothing", &viewer, "GET", read_U, nullptr, 200, 0},
  };
  // The checks are EXPECTs, so a failing row does not stop the table. Rows after it may then fail
  // only because the state they rely on is missing.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Call c;
    c.method = r.method;
    c.path = "/rest/v1/" + r.path;
    if (!r.body.is_null()) c.body = r.body;
    // Without a session the bearer is left untouched, and the two such rows expect 401.
    if (r.as != nullptr) c.bearer = r.as->access_token;
    c.headers = {{"Prefer", r.prefer}};
    const auto reply = send(c);
    EXPECT_EQ(reply.status, r.status) << reply.body;
    // The size means rows only when the call succeeded: an error body is an object, and its size
    // would be the number of its fields.
    if (r.rows >= 0 && reply.status == 200) {
      EXPECT_EQ(reply.json().size(), static_cast<std::size_t>(r.rows)) << reply.body;
    }
    if (reply.status >= 400) {
      const auto j = reply.json();
      EXPECT_TRUE(j["code"].is_string() && j["message"].is_string()) << reply.body;
    }
  }
}

// An invitation holds just an address at first. The stranger already has a session, so it is the
// refresh, not a new sign-in, that links the two: the same query before and after it shows
// kullanici go from null to the user's id.
TEST_F(AccessMatrixTest, AnInviteeAlreadySignedInJoinsAtTheNextRefresh) {
  const std::string path = "uyelikler?select=eposta,kullanici&birim=eq." + std::string(kUnit) + "&eposta=eq." + stranger.email;
  // An ASSERT, since without the invitation the filtered reads below would return no rows and
  // there would be no element 0 to look at.
  ASSERT_EQ(rest("POST", "uyelikler", owner, json{{"birim", kUnit}, {"eposta", stranger.email}, {"rol", "goruntuleyici"}}).status,
            201);
  EXPECT_TRUE(rest("GET", path, owner).json()[0]["kullanici"].is_null());
  ASSERT_EQ(refresh(stranger.refresh_token).status, 200);
  EXPECT_EQ(rest("GET", path, owner).json()[0]["kullanici"], stranger.user_id);
}

TEST_F(AccessMatrixTest, MembersComeInCreationOrderWithServerSetColumns) {
  const auto r = rest("GET", "uyelikler?select=eposta,davet_eden,olusturma&birim=eq." + std::string(kUnit) + "&order=olusturma.asc",
                      viewer);
  ASSERT_EQ(r.status, 200);
  const auto members = r.json();
  // Stops here on any other count, since members[0] is read next.
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0]["eposta"], owner.email);
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i]["davet_eden"], owner.user_id);
    // The guard keeps the unsigned i - 1 from wrapping at 0. Equal timestamps pass, and the values
    // are compared as text, which follows time as long as they share one format and offset.
    if (i > 0) {
      EXPECT_LE(members[i - 1]["olusturma"].get<std::string>(), members[i]["olusturma"].get<std::string>());
    }
  }
}

// All asked as the owner, who may read the unit's data, so a refusal has to come from the query
// itself and not from a missing right.
TEST_F(AccessMatrixTest, QueriesOutsideTheFixedColumnsOrTypesAreRefused) {
  const std::string U = kUnit;
  // The counter column is refused in a filter as well as in select, because which rows match would
  // give its value away. Other paths hold a malformed value against a typed column: 1e3 is refused
  // although it is a number in other notations, and a date without a time is not enough. The last
  // two put SQL text in the column list and name a table that does not exist.
  const std::vector<std::string> paths = {"birimler?select=id,surum_sayaci&id=eq." + U,  // a hidden column
                                 "birimler?surum_sayaci=gt.0",
                                 "profil_kurtarma?select=yazan_oturum",
                                 "kayitlar?select=varlik&birim=eq.not-a-uuid",
                                 "kayitlar?select=varlik&surum=gt.1e3",
                                 "kayitlar?select=varlik&silindi=eq.maybe",
                                 "uyelikler?olusturma=gt.2024-01-01",
                                 "kayitlar?select=varlik;drop table kayitlar",
                                 "nosuchtable"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    const auto r = rest("GET", path, owner);
    EXPECT_TRUE(r.status == 400 || r.status == 404) << r.status << " " << r.body;
    EXPECT_TRUE(r.json()["message"].is_string());
  }
}

}  // namespace
}  // namespace pelko::server::testing
