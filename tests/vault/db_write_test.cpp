/*
 * Writes, lists and replaces records in a real database and checks what the table then holds. The
 * DbWrite fixture starts from one payment and one owner with their stamps set to an old value, so
 * a row touched later gives itself away by a new updated_at. Results are mostly read back by
 * direct SQL rather than through the interface under test, and refused calls are judged by equal
 * snapshots before and after. Two rules run through the tests: a call takes effect whole or not at
 * all, and a stored payment resists change by write_records but not by replace_all_records.
 */
#include "base/clock.h"
#include "db_test_support.h"

namespace pelko::vault {
namespace {

using nlohmann::json;
using testing::create_db;
using testing::query;
using testing::rec;
using testing::TempDir;
using testing::snapshot;
using testing::test_key;

// The same stamp stands as a literal in the SQL of ReplaceAllSwapsEveryRecordIncludingPayments, so
// the two must change together.
constexpr char kOldStamp[] = "2000-01-01T00:00:00.000Z";

// Pins every stored row's updated_at to a known old value, so that a row the
// next write touches shows a new stamp.
void age_rows(const DbConnection& conn) {
  // Direct SQL reaches the payment too, which write_records would refuse to change. An UPDATE
  // yields no rows, so the result is dropped; query itself turns an SQL error into a test failure.
  query(conn, std::string("UPDATE records SET updated_at = '") + kOldStamp + "'");
}

std::string updated_at(const DbConnection& conn, const std::string& entity, const std::string& id) {
  const auto rows = query(conn, "SELECT updated_at FROM records WHERE entity = '" + entity + "' AND id = '" + id + "'");
  return rows.empty() ? "<none>" : rows[0];
}

// Gives the stored text unparsed, so a comparison also sees member order and the way numbers are
// written. The same limit on quotes holds as for updated_at.
std::string stored_data(const DbConnection& conn, const std::string& entity, const std::string& id) {
  const auto rows = query(conn, "SELECT data FROM records WHERE entity = '" + entity + "' AND id = '" + id + "'");
  return rows.empty() ? "<none>" : rows[0];
}

class DbWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = create_db(dir_ / "tesmaron.db", test_key(1));
    ASSERT_TRUE(write_records(conn_,
                              {rec("payments", "p1", json::parse(R"({"amount":1,"date":"2024-01-05","meta":{"a":1,"b":[2]}})")),
                               rec("owners", "o1", {{"name", "Ayşe"}})},
                              {})
                    .ok());
    age_rows(conn_);
  }

  // Declared before the connection, and so destroyed after it: the database is released before its
  // directory goes.
  TempDir dir_;
  DbConnection conn_;
};

TEST_F(DbWrite, ChecksRunInOrderAndARefusedCallChangesNothing) {
  const std::vector<RecordKey> payments_delete = {{"payments", "p1"}};
  struct Case {
    const char* name;
    std::vector<StoredRecord> upserts;
    std::vector<RecordKey> deletes;
    VaultError want;
  };
  // The cases fix the order of the checks: a payments delete is refused first, even beside invalid
  // upserts, then invalid input, then a changed payment. The last two put a good upsert ahead of
  // the offending item, so a write that applied items as it went would leave owners/o2 behind.
  const std::vector<Case> cases = {
      {"payments delete beats an invalid upsert", {rec(std::string(201, 'e'), "x", json::object())},
       payments_delete, VaultError::payments_delete_forbidden},
      {"payments delete beats non-object data", {rec("owners", "o2", json::array())}, payments_delete,
       VaultError::payments_delete_forbidden},
      {"entity of 201 bytes", {rec(std::string(201, 'e'), "x", json::object())}, {}, VaultError::invalid_input},
      {"id with a line feed", {rec("owners", "o\n2", json::object())}, {}, VaultError::invalid_input},
      {"id with C1 U+0085", {rec("owners", "o\u00852", json::object())}, {}, VaultError::invalid_input},
      {"empty id", {rec("owners", "", json::object())}, {}, VaultError::invalid_input},
      {"array data", {rec("owners", "o2", json::array())}, {}, VaultError::invalid_input},
      {"text data", {rec("owners", "o2", "x")}, {}, VaultError::invalid_input},
      {"number data", {rec("owners", "o2", 5)}, {}, VaultError::invalid_input},
      {"null data", {rec("owners", "o2", nullptr)}, {}, VaultError::invalid_input},
      {"text that is not UTF-8", {rec("owners", "o2", {{"name", "\xFF"}})}, {}, VaultError::invalid_input},
      {"invalid delete after a good upsert", {rec("owners", "o2", json::object())}, {{"owners", "o\x7F"}},
       VaultError::invalid_input},
      {"changed payment after a good upsert", {rec("owners", "o2", json::object()), rec("payments", "p1", json::object())},
       {{"owners", "o1"}}, VaultError::payments_modify_forbidden},
  };
  // One snapshot serves all the cases, since each must leave the rows as it found them.
  const auto before = snapshot(conn_);
  for (const auto& c : cases) {
    const Status got = write_records(conn_, c.upserts, c.deletes);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error(), c.want) << c.name;
    EXPECT_EQ(snapshot(conn_), before) << c.name;
  }
}

TEST_F(DbWrite, AcceptsEdgeKeysAndEmptyObjects) {
  // The longest entity accepted; the test above has one byte more refused.
  const std::string entity_200(200, 'e');
  const std::string id_with_nbsp = "o\u00A0 2";
  ASSERT_TRUE(write_records(conn_,
                            {rec(entity_200, "x", json::object()), rec("owners", id_with_nbsp, json::object()),
                             rec("Payments", "p1", {{"v", 1}}), rec("payments ", "p1", {{"v", 1}})},
                            {})
                  .ok());
  EXPECT_EQ(stored_data(conn_, entity_200, "x"), "{}");
  EXPECT_EQ(stored_data(conn_, "owners", id_with_nbsp), "{}");
  // Entities that only look like payments are ordinary records.
  ASSERT_TRUE(write_records(conn_, {rec("Payments", "p1", {{"v", 2}})}, {{"payments ", "p1"}}).ok());
  EXPECT_EQ(stored_data(conn_, "Payments", "p1"), R"({"v":2})");
  EXPECT_EQ(stored_data(conn_, "payments ", "p1"), "<none>");
}

TEST_F(DbWrite, ResentEqualPaymentIsLeftUntouched) {
  // Members in another order, written as text the way the page sends them.
  const auto same = json::parse(R"({"meta":{"b":[2],"a":1},"date":"2024-01-05","amount":1})");
  // The owner changes in the same call, so its new stamp shows that the write really ran while the
  // equal payment kept its old stamp and text.
  ASSERT_TRUE(write_records(conn_, {rec("payments", "p1", same), rec("owners", "o1", {{"name", "Ali"}})}, {}).ok());
  EXPECT_EQ(updated_at(conn_, "payments", "p1"), kOldStamp);
  EXPECT_EQ(stored_data(conn_, "payments", "p1"), R"({"amount":1,"date":"2024-01-05","meta":{"a":1,"b":[2]}})");
  EXPECT_NE(updated_at(conn_, "owners", "o1"), kOldStamp);
}

TEST_F(DbWrite, ChangedPaymentRefusesTheWholeCall) {
  // Each text differs from the stored payment in one respect: 1.0 for 1, a nested 2.0 for 2, an
  // added null member, a missing member. A comparison by numeric value would let the first two
  // pass.
  const char* changed[] = {
      R"({"amount":1.0,"date":"2024-01-05","meta":{"a":1,"b":[2]}})",
      R"({"amount":1,"date":"2024-01-05","meta":{"a":1,"b":[2.0]}})",
      R"({"amount":1,"date":"2024-01-05","meta":{"a":1,"b":[2]},"note":null})",
      R"({"amount":1,"date":"2024-01-05"})",
  };
  const auto before = snapshot(conn_);
  for (const char* data : changed) {
    // The changed payment stands between two good upserts, with a delete of a stored owner after
    // them, so an equal snapshot shows that nothing on either side of it was applied.
    const Status got = write_records(
        conn_, {rec("owners", "o9", json::object()), rec("payments", "p1", json::parse(data)), rec("payments", "p2", json::object())},
        {{"owners", "o1"}});
    ASSERT_FALSE(got.ok()) << data;
    EXPECT_EQ(got.error(), VaultError::payments_modify_forbidden) << data;
    EXPECT_EQ(snapshot(conn_), before) << data;
  }
}

TEST_F(DbWrite, NewPaymentSentTwiceKeepsTheLaterOne) {
  // p2 is not stored when the call begins, so its second appearance replaces the first instead of
  // counting as a forbidden change: 5, then 6, leaves 6.
  ASSERT_TRUE(write_records(conn_, {rec("payments", "p2", {{"amount", 5}}), rec("payments", "p2", {{"amount", 6}})}, {}).ok());
  EXPECT_EQ(stored_data(conn_, "payments", "p2"), R"({"amount":6})");
  // Once stored, the same payment can no longer change.
  const Status again = write_records(conn_, {rec("payments", "p2", {{"amount", 7}})}, {});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), VaultError::payments_modify_forbidden);
}

TEST_F(DbWrite, OneCallOneStampUpsertsBeforeDeletes) {
  // Holds the clock still for this scope so that the stamp can be compared exactly. The moment is
  // the last millisecond of a leap day, where a rounding or calendar slip would show.
  ScopedFixedClock clock(UtcTime{std::chrono::milliseconds(1709251199999)});  // 2024-02-29T23:59:59.999Z
  // The key "gone" is upserted and deleted in one call, so its absence afterwards shows that
  // deletes run last. Deleting a key that was never stored is no error.
  ASSERT_TRUE(write_records(conn_, {rec("owners", "o2", {{"b", 1}, {"a", 1.5}}), rec("owners", "o3", json::object()),
                                    rec("owners", "gone", json::object())},
                            {{"owners", "gone"}, {"owners", "never-stored"}})
                  .ok());
  // DISTINCT folds equal stamps together, so a single result means both rows carry the same one.
  EXPECT_EQ(query(conn_, "SELECT DISTINCT updated_at FROM records WHERE id IN ('o2', 'o3')"),
            std::vector<std::string>{"2024-02-29T23:59:59.999Z"});
  EXPECT_EQ(stored_data(conn_, "owners", "o2"), R"({"a":1.5,"b":1})");
  EXPECT_EQ(stored_data(conn_, "owners", "gone"), "<none>");

  const auto before = snapshot(conn_);
  // An empty call succeeds and touches nothing; the snapshots include updated_at, so even a fresh
  // stamp would show.
  ASSERT_TRUE(write_records(conn_, {}, {}).ok());
  EXPECT_EQ(snapshot(conn_), before);
}

// The records together stay inside what a backup holds: the write that
// would pass the limit is refused whole, and a vault at the limit can still
// shrink.
TEST_F(DbWrite, TheWriteThatPassesTheVaultLimitIsRefusedWhole) {
  // A small limit handed to the call keeps the test quick. Thirteen notes hold 260,000 characters
  // of text, and a fourteenth would pass 262,144; the bounds of 5 and 100 leave room for how the
  // size is counted.
  constexpr std::uint64_t kLimit = 256 * 1024;
  const json text = {{"t", std::string(20000, 'x')}};
  Status status;
  int accepted = 0;
  // The cap ends the loop if no write is ever refused, and the assertion after it then fails.
  while (accepted < 100) {
    status = write_records(conn_, {rec("notes", std::to_string(accepted), text), rec("owners", "o1", {{"name", "Ali"}})},
                           {}, kLimit);
    if (!status.ok()) break;
    ++accepted;
  }
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), VaultError::vault_too_large);
  EXPECT_GT(accepted, 5);
  const auto before = snapshot(conn_);
  EXPECT_EQ(write_records(conn_, {rec("notes", "more", text)}, {}, kLimit).error(), VaultError::vault_too_large);
  EXPECT_EQ(snapshot(conn_), before);
  // A short text replaces note 0 and note 1 is deleted, so the total falls. Both notes exist,
  // because more than five writes were accepted.
  EXPECT_TRUE(write_records(conn_, {rec("notes", "0", {{"t", "short"}})}, {{"notes", "1"}}, kLimit).ok());
}

TEST(DbList, SortsByEntityThenIdAsBytes) {
  TempDir dir;
  auto conn = create_db(dir / "tesmaron.db", test_key(1));
  // Bytes decide, not the alphabet: B (0x42) comes before a (0x61), and after a shared "a" the
  // order is B, _ (0x5F), b (0x62). The letter ş begins with byte 0xC5 and so comes last, and z
  // precedes the longer zz.
  const std::vector<std::pair<std::string, std::string>> sorted = {
      {"B", "1"}, {"a", "1"}, {"aB", "1"}, {"a_b", "1"}, {"ab", "1"}, {"ab", "Z"}, {"ab", "z"}, {"ab", "zz"}, {"şey", "1"},
  };
  std::vector<StoredRecord> upserts;
  // Written in reverse, so a listing that merely kept the order of writing would fail.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) upserts.push_back(rec(it->first, it->second, {{"n", 1}}));
  ASSERT_TRUE(write_records(conn, upserts, {}).ok());

  auto listed = list_records(conn);
  ASSERT_TRUE(listed.ok());
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& r : *listed) keys.emplace_back(r.entity, r.id);
  EXPECT_EQ(keys, sorted);
  EXPECT_EQ((*listed)[0].data, json({{"n", 1}}));
}

TEST(DbList, StoredDataThatIsNotJsonIsADatabaseFailure) {
  TempDir dir;
  auto conn = create_db(dir / "tesmaron.db", test_key(1));
  // Goes in by direct SQL because write_records takes JSON values and has no way to be handed
  // broken text.
  query(conn, "INSERT INTO records VALUES ('owners', 'o1', '{not json', 'x')");
  auto listed = list_records(conn);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), VaultError::db);
  // A stored payment in that state cannot be compared either.
  query(conn, "INSERT INTO records VALUES ('payments', 'p1', '{not json', 'x')");
  const Status got = write_records(conn, {rec("payments", "p1", json::object())}, {});
  ASSERT_FALSE(got.ok());
  // The answer is a database failure and not payments_modify_forbidden, since no difference
  // between the payments could be established.
  EXPECT_EQ(got.error(), VaultError::db);
}

TEST_F(DbWrite, ReplaceAllSwapsEveryRecordIncludingPayments) {
  // Accepts what write_records refuses: a changed payment, its amount going from 1 to 9, and data
  // that is an array. The old owner o1 is not in the new list and so disappears.
  ASSERT_TRUE(replace_all_records(conn_, {rec("payments", "p1", {{"amount", 9}}), rec("owners", "o5", json::array())}).ok());
  EXPECT_EQ(query(conn_, "SELECT entity || '/' || id || '=' || data FROM records ORDER BY entity, id"),
            (std::vector<std::string>{"owners/o5=[]", R"(payments/p1={"amount":9})"}));
  // Rows still carrying the old stamp are left out of the count, so 1 means that the new rows were
  // freshly stamped, and with one shared value.
  EXPECT_EQ(query(conn_, "SELECT count(DISTINCT updated_at) FROM records WHERE updated_at <> '2000-01-01T00:00:00.000Z'"),
            std::vector<std::string>{"1"});
}

TEST_F(DbWrite, ReplaceAllFailureKeepsTheOldRecords) {
  struct Case {
    const char* name;
    std::vector<StoredRecord> records;
    VaultError want;
  };
  // Each list begins with a good record, so a failure must also undo or prevent that one. A
  // repeated key is an error here, whereas write_records lets the later record win. The text
  // "\xC3" opens a two-byte UTF-8 sequence that never ends, so it cannot be written as JSON.
  const std::vector<Case> cases = {
      {"invalid key", {rec("owners", "o5", json::object()), rec("owners", "", json::object())}, VaultError::backup_corrupt},
      {"one key twice", {rec("owners", "o5", json::object()), rec("owners", "o5", json::object())}, VaultError::db},
      {"data not writable", {rec("owners", "o5", json::object()), rec("owners", "o6", "\xC3")}, VaultError::backup_corrupt},
  };
  const auto before = snapshot(conn_);
  for (const auto& c : cases) {
    const Status got = replace_all_records(conn_, c.records);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error(), c.want) << c.name;
    // The snapshot uses the same connection and would therefore show uncommitted rows as well, so
    // equality means that nothing is left pending.
    EXPECT_EQ(snapshot(conn_), before) << c.name;
  }
  // The failures left no transaction open behind them.
  EXPECT_NE(sqlite3_get_autocommit(conn_.get()), 0);
}

}  // namespace
}  // namespace pelko::vault
