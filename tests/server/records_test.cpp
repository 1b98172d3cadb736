// Record versions, write-once payments, and what a reader sees when the
// database is gone.
#include <atomic>
#include <map>
#include <optional>
#include <string_view>
#include <vector>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "shared_unit_fixture.h"

namespace pelko::server::testing {
namespace {

using nlohmann::json;

// The tests write records through the REST API under sessions with different rights, then compare
// the answers with what is stored. Record writes go out as an upsert, and stored() reads the
// result back as the viewer, so a write that is answered 201 but ignored shows up as unchanged
// content and an unchanged surum. Tests with a table of steps depend on its order, as each step
// starts from what the earlier ones left.
class RecordsTest : public SharedUnitFixture {
 protected:
  // Gives the stored columns of one record, or a null json where there is no such row, which
  // callers use to prove that nothing was written. The id goes into the query as it stands, so one
  // with "&" or "%" would have to be encoded first.
  json stored(const std::string& entity, const std::string& id) {
    const auto r = rest("GET", "kayitlar?select=sifreli,anahtar_surumu,silindi,surum&birim=eq." + std::string(kUnit) +
                                   "&varlik=eq." + entity + "&id=eq." + id,
                        viewer);
    EXPECT_EQ(r.status, 200);
    const auto rows = r.json();
    return rows.empty() ? json() : rows[0];
  }
};

// The reader only asks for versions above the last it saw. If a row became visible with a lower
// surum than one already read, no later page would return it, and the comparison with the table at
// the end would fail. Parallel writers make that order likely to be tested.
TEST_F(RecordsTest, AReaderPagingPastItsLastVersionEndsWithEveryCommittedRow) {
  constexpr int kWriters = 4;
  constexpr int kBatches = 12;
  constexpr int kBatchSize = 40;
  const Session* writers[kWriters] = {&owner, &editor, &owner, &editor};
  std::atomic<bool> writing{true};
  // Writer threads only count their failures; the assertion comes after they are joined.
  std::atomic<int> failed_writes{0};

  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      // Each writer has its own client, so the calls overlap instead of queueing on one
      // connection.
      httplib::Client client("127.0.0.1", port_);
      for (int b = 0; b < kBatches; ++b) {
        json rows = json::array();
        // Ids overlap between writers, so rows are rewritten under newer versions.
        for (int i = 0; i < kBatchSize; ++i) {
          // Within a batch i * 7 runs from 0 to 273, below 300, so no id comes twice in one call,
          // which would be refused. Between batches ids do meet: s42 is written by writer 0 in
          // batch 0 (i = 6) and by writer 2 in batch 1 (i = 0).
          rows.push_back(record_row(kUnit, "statements", "s" + std::to_string((b * kBatchSize + i * 7 + w) % 300), 1,
                                    "w" + std::to_string(w) + "b" + std::to_string(b)));
        }
        const auto res = client.Post("/rest/v1/kayitlar?on_conflict=birim,varlik,id",
                                     {{"apikey", kPublishableKey},
                                      {"Authorization", "Bearer " + writers[w]->access_token},
                                      {"Prefer", "resolution=merge-duplicates,return=minimal"}},
                                     rows.dump(), "application/json");
        if (!res || res->status != 201) ++failed_writes;
      }
    });
  }

  // The reader keeps, per record, the newest row it has been given.
  std::map<std::string, std::pair<long long, std::string>> seen;
  // The cursor lives outside page_through, so every pass goes on where the previous one ended. The
  // reader thread and later the main thread use it and `seen` without a lock, which holds because
  // the reader is joined before the last pass.
  long long last = 0;
  auto page_through = [&] {
    for (;;) {
      const auto r = rest("GET",
                          "kayitlar?select=varlik,id,sifreli,anahtar_surumu,silindi,surum&birim=eq." + std::string(kUnit) +
                              "&surum=gt." + std::to_string(last) + "&order=surum.asc&limit=25",
                          viewer);
      ASSERT_EQ(r.status, 200);
      const auto page = r.json();
      for (const auto& row : page) {
        const long long surum = row["surum"];
        EXPECT_GT(surum, last) << "a page went backwards";
        // Taking the larger value keeps the cursor from moving back even when the check above
        // fails.
        last = std::max(last, surum);
        // A record rewritten meanwhile comes again under a newer version and replaces the earlier
        // entry.
        seen[row["id"]] = {surum, row["sifreli"]};
      }
      // A short page means the end for now. A full one may have more behind it, so an exact
      // multiple of 25 rows costs one more, empty, page.
      if (page.size() < 25) return;
    }
  };
  std::thread reader([&] {
    while (writing) page_through();
  });
  // The order matters: writers finish, then the flag stops the reader, then one more pass runs.
  // The reader's own last pass may have ended before the final commit, so only a pass begun after
  // all commits must find everything.
  for (auto& t : threads) t.join();
  writing = false;
  reader.join();
  page_through();
  // Asserted after the joins, since returning while a std::thread is still joinable would
  // terminate the process.
  ASSERT_EQ(failed_writes, 0);

  // The table is read directly by SQL, past the API. Equal sizes rule out missing rows, and equal
  // surum and content show that the reader holds the newest version of each, not an overwritten
  // one.
  const auto db = database();
  pqxx::nontransaction t(*db);
  const auto actual = t.exec("SELECT id, surum, sifreli FROM kayitlar WHERE varlik = 'statements'");
  ASSERT_EQ(seen.size(), actual.size());
  for (const auto& row : actual) {
    const auto it = seen.find(row[0].c_str());
    ASSERT_NE(it, seen.end()) << row[0].c_str();
    EXPECT_EQ(it->second.first, row[1].as<long long>()) << row[0].c_str();
    EXPECT_EQ(it->second.second, row[2].c_str()) << row[0].c_str();
  }
}

TEST_F(RecordsTest, PaymentsAreWrittenOnceAndNeverDeleted) {
  struct Step {
    const char* what;
    const Session* as;
    bool unit_key_moves_first;  // the unit goes to key version 2 before this write, as a member removal does
    int key_version;
    bool tombstone;
    const char* content;
    int status;
    const char* stored_content;  // afterwards
    bool new_version;            // `surum` moved
  };
  // All steps write the same payment. An ignored resend is answered 201 just like a stored one, so
  // the status alone proves nothing: the expected content and whether surum moved tell the two
  // apart.
  const Step steps[] = {
      {"first write", &bookkeeper, false, 1, false, "ilk", 201, "ilk", true},
      {"a resend with other content is ignored", &bookkeeper, false, 1, false, "degisik", 201, "ilk", false},
      {"an editor's resend is ignored", &editor, false, 1, false, "duzenleme", 201, "ilk", false},
      {"a tombstone is refused", &owner, false, 1, true, "-", 403, "ilk", false},
      {"an owner's re-encryption under the next key replaces it", &owner, false, 2, false, "yeni", 201, "yeni", true},
      {"a resend under the old key after the unit moved on", &bookkeeper, true, 1, false, "eski", 409, "yeni", false},
      {"a resend under the current key is ignored", &bookkeeper, false, 2, false, "tekrar", 201, "yeni", false},
  };
  // Starts at 0 so that the first write counts as a new version.
  long long surum = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // Until here the unit is still at key version 1, yet the owner's row under version 2 was taken
    // in the step before. Once the unit has moved, a row under version 1 gets 409 instead of being
    // ignored.
    if (s.unit_key_moves_first) {
      ASSERT_EQ(rest("PATCH", "birimler?id=eq." + std::string(kUnit), owner, json{{"anahtar_surumu", 2}}).status, 204);
    }
    auto row = record_row(kUnit, "payments", "odeme-1", s.key_version, s.content);
    // Both fields have to change: a tombstone that carries content is refused with 400 for its
    // form, and the 403 for payments would not be reached.
    if (s.tombstone) {
      row["silindi"] = true;
      row["sifreli"] = "-";
    }
    const auto r = upsert_records(*s.as, json::array({row}), "representation");
    EXPECT_EQ(r.status, s.status) << r.body;
    const auto now = stored("payments", "odeme-1");
    EXPECT_EQ(now["sifreli"], sealed(s.stored_content));
    EXPECT_EQ(now["silindi"], false);
    EXPECT_EQ(now["surum"].get<long long>() != surum, s.new_version);
    surum = now["surum"];
  }
}

// A deletion is an ordinary write: the row stays, marked and emptied, under a higher surum, so a
// reader that pages by version learns of it.
TEST_F(RecordsTest, RecordsAndTheirTombstones) {
  ASSERT_EQ(upsert_records(editor, json::array({record_row(kUnit, "sources", "kart|1", 1, "kart")})).status, 201);
  const long long written = stored("sources", "kart|1")["surum"];
  auto tombstone = record_row(kUnit, "sources", "kart|1", 1);
  tombstone["silindi"] = true;
  tombstone["sifreli"] = "-";
  ASSERT_EQ(upsert_records(editor, json::array({tombstone})).status, 201);
  const auto after = stored("sources", "kart|1");
  EXPECT_EQ(after["silindi"], true);
  EXPECT_EQ(after["sifreli"], "-");
  EXPECT_GT(after["surum"].get<long long>(), written);

  struct Bad {
    const char* what;
    json row;
  };
  // Takes the row by value, so `base` stays valid and calls can be nested to change two fields.
  auto with = [](json row, const char* key, json value) {
    row[key] = std::move(value);
    return row;
  };
  const auto base = record_row(kUnit, "sources", "kart|2", 1);
  // Every row departs from a valid one only in the point named, so the 400 can be put down to it.
  // The literals with control characters are split before "b" because a \x escape would otherwise
  // take that letter as another hex digit; C2 85 is U+0085 in UTF-8.
  const Bad bad[] = {
      {"a tombstone with content", with(with(base, "silindi", true), "sifreli", sealed("x"))},
      {"content without the v1 form", with(base, "sifreli", "duz metin")},
      {"content over the size cap", with(base, "sifreli", "v1." + std::string(20000, 'a'))},
      {"an empty id", with(base, "id", "")},
      {"an id over 200 bytes", with(base, "id", std::string(201, 'i'))},
      {"an id with a control character", with(base, "id", "a\x01" "b")},
      {"an id with a C1 control character", with(base, "id", "a\xc2\x85" "b")},
      {"a key version that is not an integer", with(base, "anahtar_surumu", 1.5)},
      {"a version set by the client", with(base, "surum", 5)},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(upsert_records(editor, json::array({b.row})).status, 400);
  }
  // Refused even though both rows are identical.
  const auto twice = upsert_records(editor, json::array({base, base}));
  EXPECT_EQ(twice.status, 400) << "one record twice in one call";
}

// Writes made from a version: each step writes one or two rows (content,
// the version named, or none) and expects the status, the versions of the
// conflicting rows the answer names, and what is stored afterwards. The
// versions are those the earlier steps left (s[n]: after step n).
TEST_F(RecordsTest, AWriteMadeFromAVersionIsStoredOnlyWhileThatIsTheRecordsVersion) {
  struct Send {
    const char* id;
    const char* content;  // "-": a tombstone
    std::optional<int> from_step;  // the version the row names: the one step n left; -1: 0 (a new record)
  };
  struct Step {
    const char* what;
    std::vector<Send> rows;
    int status;
    std::vector<std::string> conflicting;  // ids the 409 names with their current rows
    const char* stored;                    // content of "k" afterwards
  };
  // Versions are named by step index. "made from the version before" names step 0 while step 2 has
  // already replaced it, hence the 409. In the two-row call "baska" would be fine alone, but falls
  // with "k". The key "yok" has no current row, so its 409 names none.
  const Step steps[] = {
      {"a new record", {{"k", "ilk", -1}}, 201, {}, "ilk"},
      {"a second new record of that key", {{"k", "ikinci", -1}}, 409, {"k"}, "ilk"},
      {"made from its version", {{"k", "uc", 0}}, 201, {}, "uc"},
      {"made from the version before", {{"k", "dort", 0}}, 409, {"k"}, "uc"},
      {"one row of a call conflicts: nothing of it is written",
       {{"k", "bes", 0}, {"baska", "yeni", -1}},
       409,
       {"k"},
       "uc"},
      {"a deletion made from its version", {{"k", "-", 2}}, 201, {}, "-"},
      {"a new record over the tombstone", {{"k", "alti", -1}}, 409, {"k"}, "-"},
      {"made from the tombstone: it comes back", {{"k", "yedi", 5}}, 201, {}, "yedi"},
      {"a version the key never had", {{"yok", "x", 3}}, 409, {}, "yedi"},
      {"naming no version, as an earlier client writes", {{"k", "sekiz", std::nullopt}}, 201, {}, "sekiz"},
  };
  std::vector<long long> versions;  // of "k" after each step
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    json rows = json::array();
    for (const auto& send : step.rows) {
      auto row = record_row(kUnit, "sources", send.id, 1, send.content);
      if (std::string_view(send.content) == "-") {
        row["silindi"] = true;
        row["sifreli"] = "-";
      }
      // Without a version the field is left out altogether, and the write then overwrites whatever
      // is there. at() throws if a step names one that has not run yet.
      if (send.from_step) row["temel_surum"] = *send.from_step < 0 ? 0 : versions.at(*send.from_step);
      rows.push_back(row);
    }
    // Taken before the call so that a refused write can be shown to leave the whole row, version
    // included, as it was.
    const auto before = stored("sources", "k");
    const auto r = upsert_records(editor, rows, "representation");
    EXPECT_EQ(r.status, step.status) << r.body;
    const auto now = stored("sources", "k");
    if (step.status == 409) {
      const json answer = r.json();
      EXPECT_EQ(answer["code"], "surum_cakismasi") << r.body;
      std::vector<std::string> named;
      // Comparing each named row with "k" works because no step expects another id among the
      // conflicting ones.
      for (const auto& current : answer["kayitlar"]) {
        named.push_back(current["id"]);
        EXPECT_EQ(current["surum"], now["surum"]);
        EXPECT_EQ(current["sifreli"], now["sifreli"]);
      }
      EXPECT_EQ(named, step.conflicting);
      EXPECT_EQ(now, before);
      // Holds after every 409, since the one step that sends "baska" is refused as a whole.
      EXPECT_TRUE(stored("sources", "baska").is_null());
    } else if (!step.rows.empty() && std::string_view(step.rows[0].id) == "k") {
      // The answer gives the row as stored, with its new version.
      EXPECT_EQ(r.json()[0]["surum"], now["surum"]);
    }
    // A tombstone's "-" is stored bare, while other content is compared in its sealed form.
    EXPECT_EQ(now["sifreli"], std::string_view(step.stored) == "-" ? json("-") : json(sealed(step.stored)));
    // Refused steps add an entry too, repeating the earlier version, so that index n stays the
    // version after step n.
    versions.push_back(now["surum"]);
  }

  // A payment is written once: sent again as new, it is taken and left as it was.
  auto payment = record_row(kUnit, "payments", "odeme", 1, "odeme");
  // For a source, naming 0 over an existing record is a conflict. A payment sent that way again
  // gets 201, and its first content stays.
  payment["temel_surum"] = 0;
  ASSERT_EQ(upsert_records(bookkeeper, json::array({payment})).status, 201);
  payment["sifreli"] = sealed("tekrar");
  EXPECT_EQ(upsert_records(bookkeeper, json::array({payment})).status, 201);
  EXPECT_EQ(stored("payments", "odeme")["sifreli"], sealed("odeme"));

  // Malformed versions get 400, not the 409 of a well-formed version that does not match.
  for (const json& bad : {json(-1), json("3"), json(1.5), json(true)}) {
    auto row = record_row(kUnit, "sources", "k", 1, "bozuk");
    row["temel_surum"] = bad;
    EXPECT_EQ(upsert_records(editor, json::array({row})).status, 400) << bad.dump();
  }
}

TEST_F(RecordsTest, ReadRowsComeBackAsWrittenWhateverTheirCharacters) {
  // The quote and backslash need escaping in JSON, and the slash, pipe and non-ASCII characters
  // are percent-encoded in the query below, so a slip in either direction would change the id.
  const std::string id = "a\"b\\c/\u00e7\U0001F4B3|x";
  ASSERT_EQ(upsert_records(owner, json::array({record_row(kUnit, "statements", id, 1)})).status, 201);
  // The second write replaces the first, so the returned row must show the new content "b" and not
  // what was there before.
  const auto written = upsert_records(owner, json::array({record_row(kUnit, "statements", id, 1, "b")}), "representation");
  ASSERT_EQ(written.status, 201);
  const auto read = rest("GET", "kayitlar?birim=eq." + std::string(kUnit) + "&id=eq.a%22b%5Cc%2F%C3%A7%F0%9F%92%B3%7Cx", owner);
  ASSERT_EQ(read.status, 200);
  // The answer to the write and the separate read must both give the same single row, with the
  // same types.
  for (const auto& rows : {written.json(), read.json()}) {
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["id"], id);
    EXPECT_EQ(rows[0]["birim"], kUnit);
    EXPECT_EQ(rows[0]["anahtar_surumu"], 1);
    EXPECT_EQ(rows[0]["silindi"], false);
    EXPECT_TRUE(rows[0]["surum"].is_number_integer());
    EXPECT_EQ(rows[0]["sifreli"], sealed("b"));
  }
}

TEST_F(RecordsTest, AFilterThatIsNotUtf8IsRefusedNotFailed) {
  // FF and FE occur in no valid UTF-8 text. The call has to end as a bad request with its own
  // code, not as a server error.
  const auto r = rest("GET", "kayitlar?select=id&varlik=eq.%FF%FE", owner);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.json()["code"], "gecersiz_istek");
}

TEST_F(RecordsTest, AStoppedDatabaseIsAServerErrorNeverAnEmptyList) {
  // Shows that the viewer does have a membership to read. Without it, an empty list later on could
  // be a correct answer.
  ASSERT_EQ(rest("GET", "uyelikler?select=birim&kullanici=eq." + viewer.user_id, viewer).json().size(), 1u);
  db_->cut_off();
  for (int i = 0; i < 3; ++i) {  // the pooled connection breaks first, then new ones are refused
    const auto r = rest("GET", "uyelikler?select=birim&kullanici=eq." + viewer.user_id, viewer);
    EXPECT_GE(r.status, 500) << r.body;
    EXPECT_EQ(r.json()["code"], "sunucu_mesgul");
  }
}

class IdentityRaceTest : public BackendFixture {};

// Two devices each make a key for one account. Publishing succeeds only for the session whose
// recovery copy is the stored one; otherwise the account would have a public key that its recovery
// copy does not match.
TEST_F(IdentityRaceTest, OnlyTheSignInThatLastWroteTheRecoveryCopyPublishesTheKey) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    bool a_publishes_before_b_writes;
  };
  int n = 0;
  for (const auto& c : {Case{"both write the copy, then both publish", false}, Case{"a publishes before b writes", true}}) {
    SCOPED_TRACE(c.what);
    // The counter gives each case its own account, so the second starts without a copy or a
    // published key.
    const std::string email = "yaris" + std::to_string(n++) + "@example.test";
    const auto a = sign_in(email);  // two first sign-ins of one account, on two devices
    // An address gets one code a minute, so the test clock moves past that before the second
    // sign-in.
    clock_.advance(61s);
    const auto b = sign_in(email);
    // Merging lets a later copy replace an earlier one as long as no key is published. After that
    // it is refused.
    auto write_copy = [&](const Session& s, const char* key) {
      return rest("POST", "profil_kurtarma?on_conflict=kullanici", s,
                  json{{"kullanici", s.user_id}, {"paket", sealed(key)}}, "resolution=merge-duplicates,return=representation")
          .status;
    };
    // Sent without a merge preference. In the first case b's copy has replaced a's, so a gets 409
    // and b 201.
    auto publish = [&](const Session& s, const char* key) {
      return rest("POST", "profiller", s, json{{"kullanici", s.user_id}, {"eposta", s.email}, {"acik_anahtar", key}}).status;
    };
    EXPECT_EQ(write_copy(a, "A"), 201);
    if (c.a_publishes_before_b_writes) {
      EXPECT_EQ(publish(a, "A"), 201);
      EXPECT_EQ(write_copy(b, "B"), 409);  // b will be asked for the recovery code
      EXPECT_EQ(publish(b, "B"), 409);
    } else {
      EXPECT_EQ(write_copy(b, "B"), 201);
      EXPECT_EQ(publish(a, "A"), 409);
      EXPECT_EQ(publish(b, "B"), 201);
    }
    // Whatever the order, the published key and the recovery copy belong together.
    const auto profile = rest("GET", "profiller?select=acik_anahtar&kullanici=eq." + a.user_id, a).json();
    const auto copy = rest("GET", "profil_kurtarma?select=paket&kullanici=eq." + a.user_id, a).json();
    ASSERT_EQ(profile.size(), 1u);
    ASSERT_EQ(copy.size(), 1u);
    // Ends with key B in the first case and A in the second; the copy must be the sealed form of
    // the same key.
    EXPECT_EQ(copy[0]["paket"], sealed(profile[0]["acik_anahtar"].get<std::string>()));
  }
}

}  // namespace
}  // namespace pelko::server::testing
