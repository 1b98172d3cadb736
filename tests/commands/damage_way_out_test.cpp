// Damage after a normal close, followed the way the page leads the user out:
// the start fails, what the damaged file still holds is salvaged and counted
// beside the newest backup, and the restore takes the newer of each record.
// Every record acknowledged before the close comes back, and so does every
// later one the damaged file still holds; rows no reader accepts come back
// byte for byte.
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_helpers.h"
#include "commands/app_commands.h"
#include "support/temp_dir.h"
#include "vault/crash_harness.h"
#include "vault/crypto/device_protection.h"
#include "vault/db/records.h"
#include "vault/store/vault_open.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using pelko::testing::read_text;
using pelko::testing::write_text;
using testing::call;
using testing::error_code;

constexpr int kWrites = 6;
constexpr int kRecordsPerWrite = 50;

json record(const std::string& entity, const std::string& id, const json& data) {
  return {{"entity", entity}, {"id", id}, {"data", data}};
}

// The records of the n-th of the six writes, over the entities of a portfolio.
json written_records(int n) {
  static const char* const entities[] = {"sources", "obligations", "card_terms", "statements", "payments", "labels"};
  json upserts = json::array();
  for (int i = 0; i < kRecordsPerWrite; ++i) {
    const std::string id = "r" + std::to_string(n) + "-" + std::to_string(i);
    upserts.push_back(record(entities[n], id, {{"ad", "Kayıt " + id}, {"not", std::string(150, static_cast<char>('a' + n))}}));
  }
  return upserts;
}

// A row a newer program stored that no reader of this one accepts.
constexpr const char* kNewerRow =
    "INSERT INTO records VALUES ('gelecek_tur', 'g1', x'7b2276223a317d', '2024-01-01T00:00:00.000Z')";

class DamageWayOut : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path as_closed() const { return dir_.path() / "closed"; }
  fs::path db() const { return data() / "tesmaron.db"; }
  fs::path journal() const { return data() / "tesmaron.db-journal"; }

  // A vault whose recovery key the user confirmed takes 300 records in six
  // acknowledged writes, and a row a newer program stored; the program is
  // then closed normally.
  void SetUp() override {
    vault::testing::DbWriteFault::install_db_write_counter();
    auto c = AppCommands::create(data(), 2);
    ASSERT_EQ(call(*c, "vault_create").json, "null");
    ASSERT_EQ(call(*c, "vault_open").json, "null");
    key_ = json::parse(call(*c, "recovery_reveal").json).get<std::string>();
    ASSERT_EQ(call(*c, "recovery_confirm_saved").json, "null");
    for (int n = 0; n < kWrites; ++n) {
      ASSERT_EQ(call(*c, "records_write", {{"upserts", written_records(n)}, {"deletes", json::array()}}).json, "null");
    }
    {
      std::lock_guard hold(c->vault().mutex);
      ASSERT_EQ(sqlite3_exec(c->vault().store.unlocked->conn.get(), kNewerRow, nullptr, nullptr, nullptr), SQLITE_OK);
      vault::note_write(c->vault().store);
    }
    listed_ = call(*c, "records_list").json;
    ASSERT_EQ(json::parse(listed_).size(), kWrites * kRecordsPerWrite + 1u);
    c->shutdown();
    fs::copy(data(), as_closed(), fs::copy_options::recursive);
  }

  // The data folder as the close left it.
  void back_to_the_close() {
    fs::remove_all(data());
    fs::copy(as_closed(), data(), fs::copy_options::recursive);
    closed_ = read_text(db());
  }

  // Writes made after the close, in a run the program did not close: ended
  // abruptly once they were acknowledged.
  void later_writes_then_killed(const json& upserts) {
    const int end = vault::testing::run_in_child([&] {
      auto c = AppCommands::create(data(), 2);
      if (call(*c, "vault_open").json != "null") ::_exit(3);
      if (call(*c, "records_write", {{"upserts", upserts}, {"deletes", json::array()}}).json != "null") ::_exit(3);
      ::_exit(vault::testing::kCrashedExit);
    });
    ASSERT_EQ(end, vault::testing::kCrashedExit);
  }

  // A write cut off mid-commit, its rollback journal then cut mid-record:
  // the first engine write at which the database file itself has changed,
  // and a few more.
  void interrupted_write_with_its_journal_cut() {
    json rewrite = json::array();
    for (int i = 0; i < kRecordsPerWrite; i += 2) {
      rewrite.push_back(record("obligations", "r1-" + std::to_string(i), {{"not", std::string(900, 'z')}}));
    }
    int changed_at = 0;
    for (std::size_t n = 1; n < 400; ++n) {
      write_text(db(), closed_);
      fs::remove(journal());
      const int end = vault::testing::run_in_child([&] {
        vault::VaultStore store(data());
        if (!vault::open_with_device_key(store).ok()) ::_exit(3);
        // A small page cache makes the engine write pages before the commit.
        sqlite3_exec(store.unlocked->conn.get(), "PRAGMA cache_size = 2", nullptr, nullptr, nullptr);
        vault::testing::DbWriteFault crash(n, vault::testing::DbWriteFault::Action::crash);
        std::vector<vault::StoredRecord> upserts;
        for (const auto& r : rewrite) upserts.push_back({r["entity"], r["id"], r["data"]});
        if (!vault::write_records(store.unlocked->conn, upserts, {}).ok()) ::_exit(3);
      });
      ASSERT_EQ(end, vault::testing::kCrashedExit) << "the write ended at point " << n;
      if (!fs::exists(journal()) || read_text(db()) == closed_ || ++changed_at < 3) continue;
      const std::string whole = read_text(journal());
      ASSERT_GT(whole.size(), 3 * 4096u);
      write_text(journal(), whole.substr(0, whole.size() - 2000));
      return;
    }
    FAIL() << "no point left the database changed";
  }

  pelko::testing::TempDir dir_;
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::string key_;
  std::string listed_;
  std::string closed_;
};

struct Damage {
  const char* name;
  std::function<void()> damage;
  // The records the salvage finds (with the row no reader accepts left out
  // of nothing: it counts as a record), or -1 when any number may be found.
  int salvaged;
};

TEST_F(DamageWayOut, BringsBackEveryAcknowledgedRecord) {
  const json later = json::array({record("owners", "o-sonra", {{"ad", "Sonra eklenen"}}),
                                  record("sources", "r0-7", {{"ad", "Sonra değişen"}})});
  const Damage cases[] = {
      {"the journal of an interrupted write cut mid-record",
       [&] { interrupted_write_with_its_journal_cut(); }, -1},
      {"the salt (the first 16 bytes) zeroed",
       [&] { write_text(db(), std::string(16, '\0') + closed_.substr(16)); }, kWrites * kRecordsPerWrite + 1},
      {"header bytes 16-99 zeroed",
       [&] { write_text(db(), closed_.substr(0, 16) + std::string(84, '\0') + closed_.substr(100)); },
       kWrites * kRecordsPerWrite + 1},
      {"100 bytes appended", [&] { write_text(db(), closed_ + std::string(100, '\x7f')); },
       kWrites * kRecordsPerWrite + 1},
      {"the file emptied", [&] { write_text(db(), ""); }, 0},
  };
  for (const bool with_later_writes : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_later_writes ? ", after later writes in a run that was killed" : ""));
      back_to_the_close();
      // The backups as the close left them.
      const std::string backups_before = json::parse(call(*AppCommands::create(data(), 2), "backup_list").json).dump();
      if (with_later_writes) {
        later_writes_then_killed(later);
        closed_ = read_text(db());
      }
      c.damage();

      auto app = AppCommands::create(data(), 2);
      const Reply start = call(*app, "records_open");
      ASSERT_FALSE(start.ok) << start.json;
      // Damage, never a key that does not open the file.
      EXPECT_EQ(error_code(start), "db_damaged");

      // What the restore screen shows side by side.
      const Reply salvage = call(*app, "vault_salvage");
      ASSERT_TRUE(salvage.ok) << salvage.json;
      const json salvaged = json::parse(salvage.json);
      const int expected = c.salvaged < 0 ? -1 : c.salvaged + (with_later_writes && c.salvaged > 0 ? 1 : 0);
      if (expected >= 0) {
        EXPECT_EQ(salvaged["records"], expected);
      }
      const json listed = json::parse(call(*app, "backup_list").json);
      ASSERT_FALSE(listed.empty());
      const std::string newest = listed[0]["path"];
      EXPECT_TRUE(listed[0]["name"].get<std::string>().starts_with("kapanis-")) << listed.dump();
      EXPECT_EQ(listed.dump(), backups_before);
      const json backup = json::parse(call(*app, "backup_summary", {{"path", newest}}).json);
      EXPECT_EQ(backup["records"], kWrites * kRecordsPerWrite + 1);

      ASSERT_EQ(call(*app, "backup_restore", {{"path", newest}, {"recoveryKey", key_}, {"salvage", true}}).json,
                "null");
      // Each record acknowledged before the close comes back as it was then,
      // or as a later write left it: the writes of the run that was killed,
      // which the damaged file still held, or the interrupted one.
      const json after = json::parse(call(*app, "records_list").json);
      for (const auto& acknowledged : json::parse(listed_)) {
        SCOPED_TRACE(acknowledged.dump().substr(0, 120));
        const auto now = std::find_if(after.begin(), after.end(), [&](const json& e) {
          return e["entity"] == acknowledged["entity"] && e["id"] == acknowledged["id"];
        });
        ASSERT_NE(now, after.end());
        if (*now == acknowledged) continue;
        const bool written_later = with_later_writes && std::find(later.begin(), later.end(), *now) != later.end();
        const bool interrupted = c.salvaged < 0 && (*now)["data"] == json{{"not", std::string(900, 'z')}};
        EXPECT_TRUE(written_later || interrupted) << now->dump().substr(0, 120);
      }
      // What the file held of the later writes is kept; an emptied file
      // held none, and no backup holds them.
      if (with_later_writes && c.salvaged > 0) {
        for (const auto& r : later) EXPECT_NE(std::find(after.begin(), after.end(), r), after.end()) << r.dump();
      }
      if (c.salvaged >= 0) {
        EXPECT_EQ(after.size(), json::parse(listed_).size() + (with_later_writes && c.salvaged > 0 ? 1 : 0));
      }
      // The row no reader accepts came back byte for byte, its type too.
      {
        std::lock_guard hold(app->vault().mutex);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(app->vault().store.unlocked->conn.get(),
                                     "SELECT typeof(data) || ':' || hex(data) FROM records WHERE entity = 'gelecek_tur'",
                                     -1, &stmt, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "blob:7B2276223A317D");
        sqlite3_finalize(stmt);
      }
      app->shutdown();

      // The damaged file is kept aside as it was.
      int aside = 0;
      for (const auto& e : fs::directory_iterator(data())) {
        if (e.path().filename().string().starts_with("bozuk-")) ++aside;
      }
      EXPECT_EQ(aside, 1);

      // The restored vault is the vault from now on.
      auto next = AppCommands::create(data(), 2);
      ASSERT_TRUE(call(*next, "records_open").ok);
      EXPECT_EQ(json::parse(call(*next, "records_list").json), after);
      next->shutdown();
    }
  }
}

}  // namespace
}  // namespace pelko::commands
