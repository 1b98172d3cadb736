// Shared pieces of the vault store tests: a small sample vault made once per
// test program (with cheap key-derivation parameters, so opening it with the
// recovery key is quick) and copied into each test's data folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "support/temp_dir.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/crypto/keys_file.h"
#include "vault/crypto/recovery_key.h"
#include "vault/db/records.h"
#include "vault/store/vault_create.h"
#include "vault/store/vault_files.h"
#include "vault/store/vault_open.h"
#include "vault/store/vault_store.h"

namespace pelko::vault::testing {

// Fast enough for tests; real wraps use the defaults.
inline constexpr KdfParams kCheapKdf{8, 1, 1};

// "entity/id=data" of every record, in listing order.
inline std::vector<std::string> record_lines(const DbConnection& conn) {
  auto records = list_records(conn);
  EXPECT_TRUE(records.ok());
  std::vector<std::string> lines;
  if (records.ok()) {
    for (const auto& r : *records) lines.push_back(r.entity + "/" + r.id + "=" + r.data.dump());
  }
  return lines;
}

// A new vault in `dir` holding `records`, made directly with create_database;
// returns its recovery key in canonical form.
inline std::string make_vault(const std::filesystem::path& dir, const std::vector<StoredRecord>& records) {
  const SecretKey amk = SecretKey::random();
  const SecretBytes key = generate_recovery_key();
  const auto salt = random_salt();
  auto wrap = build_recovery_wrap(amk, key.text(), salt, kCheapKdf);
  EXPECT_TRUE(wrap.ok());
  VaultStore store(dir);
  EXPECT_TRUE(create_database(store, amk, std::move(*wrap), records).ok());
  return std::string(key.text());
}

struct SampleVault {
  TempDir folder;
  std::string recovery_key;  // canonical
  std::vector<std::string> records;
};

inline const std::vector<StoredRecord>& sample_records() {
  static const std::vector<StoredRecord> records = {
      {"owners", "o1", {{"ad", "Ayşe"}}},
      {"payments", "p1", {{"amount", 125050}, {"paid_on", "2024-02-29"}}},
      {"sources", "kart-1", {{"limit", 5000000}, {"name", "Bonus"}}},
  };
  return records;
}

inline const SampleVault& sample_vault() {
  static SampleVault* sample = [] {
    auto* s = new SampleVault;
    s->recovery_key = make_vault(s->folder.path(), sample_records());
    VaultStore store(s->folder.path());
    EXPECT_TRUE(open_with_device_key(store).ok());
    s->records = record_lines(store.unlocked->conn);
    lock_vault(store);
    return s;
  }();
  return *sample;
}

// The sample vault's files copied into `dir` (made when missing).
inline void copy_sample_vault(const std::filesystem::path& dir) {
  const auto& sample = sample_vault();
  std::filesystem::create_directories(dir);
  for (auto name : {kDbFileName, kKeysFileName}) {
    std::filesystem::copy_file(sample.folder.path() / name, dir / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Leaves in `dir` what a database removed by hand, or by a wipe cut short,
// leaves behind: "tesmaron.db-journal", the rollback journal of a write that
// had begun to change the database, or with `wal` "tesmaron.db-wal", the log
// of a database in write-ahead mode. The engine would apply either to the
// next database named "tesmaron.db".
inline void leave_side_file_of_a_removed_database(const std::filesystem::path& dir, bool wal) {
  std::filesystem::create_directories(dir);
  const auto old_db = dir / "removed.db";
  const std::string suffix = wal ? "-wal" : "-journal";
  {
    DbConnection conn = create_db(old_db, test_key(9));
    // A tiny page cache makes the engine sync the journal and write to the
    // database itself while the transaction is still open.
    query(conn, wal ? "PRAGMA journal_mode = WAL" : "PRAGMA cache_size = 1");
    if (!wal) query(conn, "BEGIN");
    for (int i = 0; i < 100; ++i) {
      query(conn, "INSERT INTO records VALUES ('owners', 'o" + std::to_string(i) + "', '{\"ad\":\"" +
                      std::string(300, 'x') + "\"}', '2024-02-29T00:00:00.000Z')");
    }
    std::filesystem::copy_file(old_db.string() + suffix, dir / (std::string(kDbFileName) + suffix));
    if (!wal) query(conn, "ROLLBACK");
  }
  std::filesystem::remove(old_db);
}

inline KeysFile keys_on_disk(const std::filesystem::path& dir) {
  auto keys = read_keys_file(dir / kKeysFileName);
  EXPECT_TRUE(keys.ok());
  return keys.ok() ? std::move(*keys) : KeysFile{};
}

// A test with its own data folder and a store on it.
class StoreTest : public ::testing::Test {
 protected:
  std::filesystem::path data() const { return dir_.path() / "data"; }
  void use_sample_vault() { copy_sample_vault(data()); }

  // The records of the open vault.
  std::vector<std::string> records() {
    EXPECT_TRUE(store_.unlocked.has_value());
    return store_.unlocked ? record_lines(store_.unlocked->conn) : std::vector<std::string>{};
  }

  // Opens the data folder with a fresh store and returns its records; the
  // store is locked again afterwards.
  std::vector<std::string> records_after_reopen() {
    VaultStore other(data());
    const Status opened = open_with_device_key(other);
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : error_code_name(opened.error()));
    return other.unlocked ? record_lines(other.unlocked->conn) : std::vector<std::string>{};
  }

  TempDir dir_;
  VaultStore store_{dir_.path() / "data"};
};

}  // namespace pelko::vault::testing
