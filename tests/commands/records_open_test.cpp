// records_open (the vault opened, the records' version and the local values
// in one answer) and records_version: a version that follows every change of
// a record, by whatever program, and no local value.
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/vault_error.h"
#include "call_helpers.h"
#include "commands/app_commands.h"
#include "commands/vault_state.h"
#include "support/temp_dir.h"
#include "vault/crypto/device_protection.h"

namespace pelko::commands {
namespace {

using nlohmann::json;
using testing::call;
using testing::error_code;

// An ordinary record, so it must move the version and stay out of the "local" list.
const json kOwner = {{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe"}}}};
// The entity "yerel" marks a local value: such a row appears under "local" in the answer of
// records_open and must leave the version alone.
const json kLocal = {{"entity", "yerel"}, {"id", "esitleme.durum"}, {"data", {{"v", 1}}}};

json write(const std::vector<json>& upserts, const std::vector<json>& deletes = {}) {
  return {{"upserts", upserts}, {"deletes", deletes}};
}

class RecordsOpen : public ::testing::Test {
 protected:
  // Only creates the vault. Each test sends records_open first, because version() is answered with
  // "locked" on a closed vault and sql() reaches through the open connection.
  void SetUp() override { ASSERT_EQ(call(*commands_, "vault_create").json, "null"); }

  std::string version() {
    const Reply r = call(*commands_, "records_version");
    EXPECT_TRUE(r.ok) << r.json;
    return json::parse(r.json).get<std::string>();
  }

  // SQL run behind the commands' back, as another program would write.
  void sql(const std::string& text) {
    // The commands use this same connection, so it is touched under the vault mutex. The lock ends
    // with this helper, which leaves the mutex free for the next command.
    std::lock_guard hold(commands_->vault().mutex);
    sqlite3* db = commands_->vault().store.unlocked->conn.get();
    ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
  }

  pelko::testing::TempDir dir_;
  // Members are destroyed in reverse order: the commands go first, then the secret's path, and
  // last the folder that holds the files of both.
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::unique_ptr<AppCommands> commands_ = AppCommands::create(dir_.path() / "data", 2);
};

TEST_F(RecordsOpen, OpensAndAnswersTheVersionAndTheLocalValues) {
  const Reply first = call(*commands_, "records_open");
  ASSERT_TRUE(first.ok) << first.json;
  const json opened = json::parse(first.json);
  EXPECT_EQ(opened["local"], json::array());
  EXPECT_EQ(opened["version"].get<std::string>().size(), 32u);
  EXPECT_EQ(opened["version"], version());

  ASSERT_EQ(call(*commands_, "records_write", write({kOwner, kLocal})).json, "null");
  // The data 'x' is not JSON, so this local row cannot be read. It must still be answered, in the
  // form records_list gives it.
  sql("INSERT INTO records VALUES ('yerel', 'bozuk', 'x', 'z')");
  const Reply again = call(*commands_, "records_open");  // already open: answers again
  ASSERT_TRUE(again.ok) << again.json;
  const json listed = json::parse(call(*commands_, "records_list").json);
  // The listing is sorted by entity and then id: owners/o1 is element 0, yerel/bozuk is 1 and
  // yerel/esitleme.durum is 2, so the local values are the last two.
  EXPECT_EQ(json::parse(again.json)["local"], json({listed[1], listed[2]})) << "as records_list lists them";
  EXPECT_EQ(json::parse(again.json)["version"], version());

  ASSERT_EQ(call(*commands_, "vault_lock").json, "null");
  EXPECT_EQ(error_code(call(*commands_, "records_version")), "locked");
  const Reply reopened = call(*commands_, "records_open");
  ASSERT_TRUE(reopened.ok) << reopened.json;
  EXPECT_EQ(json::parse(reopened.json)["local"].size(), 2u);
  EXPECT_EQ(json::parse(call(*commands_, "records_list").json).size(), 3u);
}

TEST(RecordsOpenFresh, AVaultNotMadeYetIsNotInitialized) {
  pelko::testing::TempDir dir;
  vault::ScopedDeviceSecretPath device_secret{dir.path() / "config" / "device.key"};
  auto commands = AppCommands::create(dir.path() / "data", 2);
  // No vault_create was sent here. Opening tells a vault that does not exist from a closed one,
  // while records_version answers "locked" in both cases.
  EXPECT_EQ(error_code(call(*commands, "records_open")), "not_initialized");
  EXPECT_EQ(error_code(call(*commands, "records_version")), "locked");
}

TEST_F(RecordsOpen, VersionFollowsRecordsAndNotLocalValues) {
  ASSERT_TRUE(call(*commands_, "records_open").ok);
  const std::string empty = version();
  ASSERT_EQ(call(*commands_, "records_write", write({kLocal})).json, "null");
  EXPECT_EQ(version(), empty) << "a local value";

  ASSERT_EQ(call(*commands_, "records_write", write({kOwner})).json, "null");
  const std::string one = version();
  EXPECT_NE(one, empty);

  struct Change {
    const char* name;
    std::string sql;
  };
  // Each statement starts from the single row owners/o1. In the last case "owners" + "o1" and
  // "owner" + "so1" both join to "ownerso1", so a version taken over the joined bytes alone would
  // not change.
  const std::vector<Change> changes = {
      {"data changed", "UPDATE records SET data = '{\"ad\":\"Ayse\"}' WHERE id = 'o1'"},
      {"the same text stored as a BLOB", "UPDATE records SET data = CAST(data AS BLOB) WHERE id = 'o1'"},
      {"id changed", "UPDATE records SET id = 'o2' WHERE id = 'o1'"},
      {"entity changed", "UPDATE records SET entity = 'sources' WHERE id = 'o1'"},
      {"a row added", "INSERT INTO records VALUES ('owners', 'o2', '{}', 'z')"},
      {"an unreadable row added", "INSERT INTO records VALUES ('owners', 'o2', 'x', 'z')"},
      {"the row removed", "DELETE FROM records WHERE id = 'o1'"},
      // Bytes moved from one column to the next: each column counts with its length.
      {"a column's bytes moved to its neighbour", "UPDATE records SET entity = 'owner', id = 'so1' WHERE id = 'o1'"},
  };
  // The change runs inside a savepoint on the vault's own connection, where it can be read before
  // it is committed. ROLLBACK TO undoes it but keeps the savepoint, so RELEASE is needed to end it
  // before the next case.
  for (const auto& change : changes) {
    sql("SAVEPOINT change");
    sql(change.sql);
    EXPECT_NE(version(), one) << change.name;
    sql("ROLLBACK TO change");
    sql("RELEASE change");
    // Undoing a change must bring the old version back, so the version has to depend on what is
    // stored and not on how many writes were made.
    EXPECT_EQ(version(), one) << change.name << ", undone";
  }
  sql("UPDATE records SET updated_at = 'later' WHERE id = 'o1'");
  EXPECT_EQ(version(), one) << "only the time stamp";
}

}  // namespace
}  // namespace pelko::commands
