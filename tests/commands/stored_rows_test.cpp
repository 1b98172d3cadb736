// Rows written straight into the database, as another program, a newer
// version or an old fault could leave them: records_list lists every row it
// can read and names each one it cannot, and writes leave those rows exactly
// as they were stored.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_helpers.h"
#include "commands/app_commands.h"
#include "commands/vault_state.h"
#include "support/temp_dir.h"
#include "vault/crypto/device_protection.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;

const json kReadable = {{"entity", "owners"}, {"id", "o1"}, {"data", {{"name", "Ayşe"}}}};

struct OddRow {
  const char* name;
  std::string entity_sql;  // SQL expressions of the three columns
  std::string id_sql;
  std::string data_sql;
  json entity;  // the key as the listing names it
  json id;
  const char* reason;
};

const std::vector<OddRow>& odd_rows() {
  static const std::vector<OddRow> rows = {
      {"text that is not JSON", "'obligations'", "'a'", "'merhaba'", "obligations", "a", "not_json"},
      {"JSON with trailing garbage", "'obligations'", "'b'", R"('{"kind":"loan"}x')", "obligations", "b", "not_json"},
      {"an invalid UTF-8 sequence", "'obligations'", "'c'", "CAST(x'7b2261223a22ff227d' AS TEXT)", "obligations", "c",
       "not_json"},
      {"a lone surrogate escape", "'obligations'", "'d'", R"('{"a":"\ud800"}')", "obligations", "d", "not_json"},
      {"NaN", "'obligations'", "'e'", R"('{"a":NaN}')", "obligations", "e", "not_json"},
      // JSON to a reader that skips a byte-order mark or stops at a NUL byte,
      // but either one would make the whole listing unreadable.
      {"a byte-order mark before the value", "'obligations'", "'k'", "CAST(x'efbbbf7b7d' AS TEXT)", "obligations", "k",
       "not_json"},
      {"a NUL byte after the value", "'obligations'", "'l'", "CAST(x'7b7d007b' AS TEXT)", "obligations", "l",
       "not_json"},
      {"a BLOB instead of text", "'obligations'", "'f'", "x'7b7d'", "obligations", "f", "not_text"},
      {"a tab in the id", "'obligations'", "'g' || char(9)", "'{}'", "obligations", "g\t", "key"},
      {"an id of 1,000 bytes", "'obligations'", "'" + std::string(1000, 'h') + "'", "'{}'", "obligations",
       std::string(1000, 'h'), "key"},
      {"an entity that is not UTF-8", "CAST(x'ff' AS TEXT)", "'i'", "'{}'", "\xEF\xBF\xBD", "i", "key"},
      {"an entity stored as a BLOB", "x'736f7572636573'", "'j'", "'{}'", "sources", "j", "key"},
  };
  return rows;
}

class StoredRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(call(*commands_, "vault_create").json, "null");
    ASSERT_EQ(call(*commands_, "vault_open").json, "null");
    ASSERT_EQ(call(*commands_, "records_write", {{"upserts", {kReadable}}, {"deletes", json::array()}}).json, "null");
  }

  // SQL run behind the commands' back, under the vault mutex.
  void sql(const std::string& text) {
    std::lock_guard hold(commands_->vault().mutex);
    sqlite3* db = commands_->vault().store.unlocked->conn.get();
    ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
  }

  void insert(const OddRow& row) {
    sql("INSERT INTO records (entity, id, data, updated_at) VALUES (" + row.entity_sql + ", " + row.id_sql + ", " +
        row.data_sql + ", '2020-01-01T00:00:00.000Z')");
  }

  // Every stored byte of every row, types included.
  std::vector<std::string> stored_rows() {
    std::vector<std::string> out;
    std::lock_guard hold(commands_->vault().mutex);
    sqlite3* db = commands_->vault().store.unlocked->conn.get();
    sqlite3_exec(
        db,
        "SELECT typeof(entity) || hex(entity) || '/' || hex(id) || '/' || typeof(data) || hex(data) || '@' || "
        "updated_at FROM records ORDER BY entity, id",
        [](void* rows, int, char** vals, char**) {
          static_cast<std::vector<std::string>*>(rows)->push_back(vals[0]);
          return 0;
        },
        &out, nullptr);
    return out;
  }

  pelko::testing::TempDir dir_;
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::unique_ptr<AppCommands> commands_ = AppCommands::create(dir_.path() / "data", 2);
};

TEST_F(StoredRows, ListingNamesEachUnreadableRowAndKeepsTheRest) {
  for (const auto& row : odd_rows()) {
    insert(row);
    const Reply listed = call(*commands_, "records_list");
    ASSERT_TRUE(listed.ok) << row.name << ": " << listed.json;
    const json list = json::parse(listed.json);
    const json named = {{"entity", row.entity}, {"id", row.id}, {"unreadable", row.reason}};
    EXPECT_EQ(list.size(), 2u) << row.name;
    EXPECT_NE(std::find(list.begin(), list.end(), kReadable), list.end()) << row.name << ": " << listed.json;
    EXPECT_NE(std::find(list.begin(), list.end(), named), list.end()) << row.name << ": " << listed.json;
    sql("DELETE FROM records WHERE NOT (entity = 'owners' AND id = 'o1')");
  }
}

TEST_F(StoredRows, AnyJsonValueIsListedAsData) {
  sql(R"(INSERT INTO records VALUES ('labels', 'x', '[1, "a"]', 'z'), ('labels', 'y', '5', 'z'))");
  EXPECT_EQ(json::parse(call(*commands_, "records_list").json),
            json::parse(R"([{"entity":"labels","id":"x","data":[1,"a"]},{"entity":"labels","id":"y","data":5},)"
                        R"({"entity":"owners","id":"o1","data":{"name":"Ayşe"}}])"));
}

TEST_F(StoredRows, WritesAndReopeningLeaveUnreadableRowsAsStored) {
  for (const auto& row : odd_rows()) insert(row);
  const auto before = stored_rows();
  const json other = {{"entity", "owners"}, {"id", "o2"}, {"data", {{"name", "Can"}}}};
  ASSERT_EQ(call(*commands_, "records_write",
                 {{"upserts", {other}}, {"deletes", {{{"entity", "owners"}, {"id", "o1"}}}}})
                .json,
            "null");
  ASSERT_EQ(call(*commands_, "vault_lock").json, "null");
  ASSERT_EQ(call(*commands_, "vault_open").json, "null");
  auto after = stored_rows();
  ASSERT_EQ(after.size(), before.size());
  // Only the two written rows differ.
  std::vector<std::string> odd_before, odd_after;
  for (const auto& r : before) if (r.find("/6F31/") == std::string::npos) odd_before.push_back(r);
  for (const auto& r : after) if (r.find("/6F32/") == std::string::npos) odd_after.push_back(r);
  EXPECT_EQ(odd_after, odd_before);
  EXPECT_EQ(json::parse(call(*commands_, "records_list").json).size(), odd_rows().size() + 1);
}

}  // namespace
}  // namespace pelko::commands
