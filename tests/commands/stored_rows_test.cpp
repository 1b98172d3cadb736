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

// Rows that the listing reads but a stricter reader would refuse, besides
// the table above: each once kept every backup from being made or restored.
const std::vector<OddRow>& more_rows_for_backups() {
  static const std::vector<OddRow> rows = {
      {"data nested deeper than the JSON bound", "'obligations'", "'m'",
       "'{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}'", "obligations", "m", ""},
      {"an empty id", "'obligations'", "''", "'{}'", "obligations", "", "key"},
      {"a control character in the entity", "'obli' || char(1) || 'gations'", "'n'", "'{}'", "", "n", "key"},
      {"an id of 300 bytes", "'obligations'", "'" + std::string(300, 'o') + "'", "'{}'", "obligations",
       std::string(300, 'o'), "key"},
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

  // Every stored byte of every row, types included, without the time of the
  // write that stored it.
  std::vector<std::string> stored_row_bytes() {
    std::vector<std::string> rows = stored_rows();
    for (auto& row : rows) row.erase(row.rfind('@'));
    return rows;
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

// Every kind of backup carries every stored row byte for byte, whether or
// not any reader of records can read it, and restores it so: the user's
// export, the day's automatic backup, and the safety backup that a restore
// of a good backup over such a vault takes first.
TEST_F(StoredRows, EveryBackupCarriesEveryRowByteForByte) {
  const fs::path out = dir_.path() / "out";
  fs::create_directories(out);
  auto restore = [&](const fs::path& backup) {
    return call(*commands_, "backup_restore", {{"path", backup.string()}}).json;
  };
  auto only = [](const fs::path& folder, std::string_view prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
    }
    EXPECT_EQ(found.size(), 1u) << prefix;
    return found.empty() ? fs::path() : found[0];
  };
  ASSERT_EQ(call(*commands_, "backup_export", {{"path", (out / "iyi.tmb").string()}}).json, "null");
  const auto good = stored_row_bytes();

  for (const auto& row : odd_rows()) insert(row);
  for (const auto& row : more_rows_for_backups()) insert(row);
  const auto odd = stored_row_bytes();
  ASSERT_EQ(odd.size(), 1 + odd_rows().size() + more_rows_for_backups().size());

  ASSERT_EQ(call(*commands_, "backup_export", {{"path", (out / "tek.tmb").string()}}).json, "null");
  // The day's backup, taken again for this vault.
  fs::remove_all(dir_.path() / "data" / "yedekler");
  ASSERT_EQ(call(*commands_, "vault_lock").json, "null");
  ASSERT_EQ(call(*commands_, "vault_open").json, "null");
  commands_->vault().background_backup.wait_until_idle();
  ASSERT_EQ(call(*commands_, "backup_auto_status").json, "null");
  const fs::path daily = only(dir_.path() / "data" / "yedekler", "otomatik-");

  // A good backup restored over the odd rows; its safety backup holds them.
  ASSERT_EQ(restore(out / "iyi.tmb"), "null");
  EXPECT_EQ(stored_row_bytes(), good);
  const fs::path safety = only(dir_.path() / "data" / "yedekler", "geri-yukleme-oncesi-");

  for (const fs::path& backup : {out / "tek.tmb", daily, safety}) {
    SCOPED_TRACE(backup.filename().string());
    ASSERT_EQ(restore(out / "iyi.tmb"), "null");
    ASSERT_EQ(restore(backup), "null");
    EXPECT_EQ(stored_row_bytes(), odd);
    EXPECT_EQ(json::parse(call(*commands_, "records_list").json).size(), odd.size());
  }
}

// A new recovery key re-encrypts the database as it stands: every stored row,
// read or not, keeps its bytes and the time it was written, under the new key
// as when the vault is next opened with it.
TEST_F(StoredRows, RecoveryKeyRenewalKeepsEveryRowAsStored) {
  for (const auto& row : odd_rows()) insert(row);
  for (const auto& row : more_rows_for_backups()) insert(row);
  const auto before = stored_rows();
  commands_->vault().background_backup.wait_until_idle();

  const auto renewed = call(*commands_, "recovery_renew");
  ASSERT_TRUE(renewed.ok) << renewed.json;
  const std::string key = json::parse(renewed.json)["recoveryKey"];
  EXPECT_EQ(stored_rows(), before);
  // The renewal is final once the new key is confirmed as saved.
  ASSERT_EQ(call(*commands_, "recovery_confirm_saved").json, "null");
  ASSERT_EQ(call(*commands_, "vault_lock").json, "null");
  ASSERT_EQ(call(*commands_, "recovery_open", {{"recoveryKey", key}}).json, "null");
  EXPECT_EQ(stored_rows(), before);
}

}  // namespace
}  // namespace pelko::commands
