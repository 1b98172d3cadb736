// Restoring a backup: into the open vault, into a vault this account can
// still open, and by rebuilding the vault when it cannot be opened.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "backup_store_support.h"
#include "backup_test_support.h"
#include "vault/backup/backup_export.h"
#include "vault/backup/backup_open.h"
#include "vault/crypto/device_protection.h"
#include "vault/db/sqlite_support.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/vault_restore.h"

namespace pelko::vault {
namespace {

using namespace testing;

// Every file below `dir` with its content, to tell "nothing changed".
std::map<std::string, std::string> files_below(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const auto name = std::filesystem::relative(e.path(), dir).string();
    files[name] = e.is_regular_file() ? read_text(e.path()) : "<folder>";
  }
  return files;
}

const std::vector<StoredRecord>& other_records() {
  static const std::vector<StoredRecord> records = {{"owners", "o9", {{"ad", "Mehmet"}}}};
  return records;
}

class Restore : public BackupStoreTest {
 protected:
  // A backup of the vault in `vault_dir`, written to `target`.
  static void back_up(const std::filesystem::path& vault_dir, const std::filesystem::path& target) {
    VaultStore store(vault_dir);
    ASSERT_TRUE(open_with_device_key(store).ok());
    ASSERT_TRUE(export_backup(store.unlocked->conn, store.unlocked->amk, store.unlocked->keys,
                              vault_dir / "tmp", target).ok());
  }

  // A backup of the sample vault (recovery key: sample_vault().recovery_key).
  std::filesystem::path sample_backup() {
    const auto path = dir_ / "sample.tmb";
    if (!std::filesystem::exists(path)) {
      copy_sample_vault(dir_ / "scratch");
      back_up(dir_ / "scratch", path);
    }
    return path;
  }

  // A backup of another vault, and that vault's recovery key.
  std::pair<std::filesystem::path, std::string> other_backup() {
    const std::string key = make_vault(dir_ / "other", other_records());
    back_up(dir_ / "other", dir_ / "other.tmb");
    return {dir_ / "other.tmb", key};
  }

  std::vector<std::string> lines(const std::vector<StoredRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.entity + "/" + r.id + "=" + r.data.dump());
    return out;
  }

  void change_a_record() {
    ASSERT_TRUE(write_records(store_.unlocked->conn, {{"owners", "o2", {{"ad", "Can"}}}}, {}).ok());
  }

  // Damages keys.json so that no open works.
  void damage_key_file() { write_text(data() / "keys.json", "{"); }
};

TEST_F(Restore, IntoTheOpenVaultAfterASafetyBackup) {
  const auto backup = sample_backup();
  open_sample_vault();
  change_a_record();
  const auto before = records();

  ASSERT_TRUE(restore_backup(store_, backup, std::nullopt).ok());
  EXPECT_EQ(records(), sample_vault().records);

  // The safety backup holds the records as they were just before.
  std::filesystem::path safety;
  for (const auto& name : backup_names()) {
    if (name.starts_with("geri-yukleme-oncesi-")) safety = backups() / name;
  }
  ASSERT_FALSE(safety.empty());
  const auto file = read_backup_file(safety);
  const auto saved = verify_backup_payload(*file, store_.unlocked->amk, data() / "tmp", VaultError::backup_corrupt);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(record_texts(*saved), before);

  lock_vault(store_);
  EXPECT_EQ(records_after_reopen(), sample_vault().records);
}

TEST_F(Restore, AnotherVaultsBackupNeedsItsRecoveryKey) {
  const auto [backup, key] = other_backup();
  open_sample_vault();
  const auto names = backup_names();
  EXPECT_EQ(restore_backup(store_, backup, std::nullopt).error(), VaultError::backup_needs_recovery_key);
  EXPECT_EQ(records(), sample_vault().records);
  EXPECT_EQ(backup_names(), names);

  EXPECT_EQ(restore_backup(store_, backup, kWrongRecoveryKey).error(), VaultError::recovery_key_wrong);
  ASSERT_TRUE(restore_backup(store_, backup, key).ok());
  EXPECT_EQ(records(), lines(other_records()));
}

// Whatever keeps the safety backup from being made (a full disk aside, which
// refuses the restore: disk_full_test.cpp) never keeps a good backup out:
// the vault's files are kept aside in its place, and the vault made anew
// with its own keys and the backup's records.
TEST_F(Restore, WhenNoSafetyBackupCanBeMadeTheOldFilesAreKeptAside) {
  const auto backup = sample_backup();
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"the backup folder is a file",
       [&] {
         std::filesystem::remove_all(backups());
         write_text(backups(), "a file where the folder belongs");
       }},
      {"the database was emptied under the program", [&] { std::filesystem::resize_file(data() / "tesmaron.db", 0); }},
      {"a page of the database was zeroed under the program",
       [&] {
         std::vector<StoredRecord> more;
         for (int i = 0; i < 20; ++i) more.push_back({"notes", std::to_string(i), {{"t", std::string(500, 'x')}}});
         ASSERT_TRUE(write_records(store_.unlocked->conn, more, {}).ok());
         // Nothing of the database kept in memory: the next read goes to the file.
         query(store_.unlocked->conn, "PRAGMA shrink_memory");
         const std::string bytes = read_text(data() / "tesmaron.db");
         ASSERT_GE(bytes.size(), 3 * 4096u);
         write_text(data() / "tesmaron.db", bytes.substr(0, 4096) + std::string(4096, '\0') + bytes.substr(8192));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lock_vault(store_);
    std::filesystem::remove_all(data());
    open_sample_vault();
    change_a_record();
    const std::string keys_before = read_text(data() / "keys.json");
    c.spoil();
    const Status restored = restore_backup(store_, backup, std::nullopt);
    ASSERT_TRUE(restored.ok()) << error_code_name(restored.error());
    EXPECT_EQ(records(), sample_vault().records);
    // The same keys: the recovery key the user holds opens the new vault.
    EXPECT_EQ(keys_on_disk(data()).recovery, parse_keys_file(bytes_of(keys_before))->recovery);
    lock_vault(store_);
    ASSERT_TRUE(open_with_recovery_key(store_, sample_vault().recovery_key).ok());
    EXPECT_EQ(records(), sample_vault().records);
    // The old files, kept aside.
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(data())) {
      if (e.path().filename().string().starts_with("bozuk-")) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_text(aside[0] / "keys.json"), keys_before);
    EXPECT_TRUE(std::filesystem::exists(aside[0] / "tesmaron.db"));
  }
}

TEST_F(Restore, BadFilesChangeNothing) {
  open_sample_vault();
  const auto before = files_below(data());
  write_text(dir_ / "bad.tmb", "TMBACKUP");
  EXPECT_EQ(restore_backup(store_, dir_ / "bad.tmb", std::nullopt).error(), VaultError::backup_corrupt);
  EXPECT_EQ(restore_backup(store_, dir_ / "missing.tmb", std::nullopt).error(), VaultError::io);
  EXPECT_EQ(files_below(data()), before);
}

TEST_F(Restore, WithoutAVaultBuildsOneFromTheBackup) {
  const auto backup = sample_backup();
  EXPECT_EQ(restore_backup(store_, backup, std::nullopt).error(), VaultError::backup_needs_recovery_key);
  EXPECT_FALSE(std::filesystem::exists(data() / "tesmaron.db"));
  EXPECT_FALSE(std::filesystem::exists(data() / "keys.json"));

  const std::string& key = sample_vault().recovery_key;
  ASSERT_TRUE(restore_backup(store_, backup, key).ok());
  EXPECT_EQ(records(), sample_vault().records);
  // The new vault's recovery key is the backup's, and it can be shown again.
  const auto shown = reveal_recovery(store_);
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(parse_recovery_key(shown->text())->text(), key);
  lock_vault(store_);
  ASSERT_TRUE(open_with_recovery_key(store_, key).ok());
  // And the backup still opens with the new vault's own master key.
  const auto file = read_backup_file(backup);
  EXPECT_TRUE(verify_backup_payload(*file, store_.unlocked->amk, data() / "tmp", VaultError::backup_corrupt).ok());
}

TEST_F(Restore, WithoutAVaultIgnoresSideFilesOfARemovedDatabase) {
  const auto backup = sample_backup();
  leave_side_file_of_a_removed_database(data(), /*wal=*/false);
  ASSERT_TRUE(restore_backup(store_, backup, sample_vault().recovery_key).ok());
  EXPECT_EQ(records(), sample_vault().records);
  lock_vault(store_);
  EXPECT_EQ(records_after_reopen(), sample_vault().records);
}

TEST_F(Restore, AVaultThatCannotBeOpenedIsQuarantinedAndRebuilt) {
  const auto backup = sample_backup();
  use_sample_vault();
  damage_key_file();
  const std::string db_bytes = read_text(data() / "tesmaron.db");
  write_text(data() / "tesmaron.db-journal", "left by a crash");
  std::filesystem::create_directory(data() / "bozuk-20240229-230000");  // a clash within the second

  ASSERT_TRUE(restore_backup(store_, backup, sample_vault().recovery_key).ok());
  EXPECT_EQ(records(), sample_vault().records);
  lock_vault(store_);
  EXPECT_EQ(records_after_reopen(), sample_vault().records);

  const auto moved = data() / "bozuk-20240229-230000-2";
  EXPECT_EQ(read_text(moved / "tesmaron.db"), db_bytes);
  EXPECT_EQ(read_text(moved / "keys.json"), "{");
  EXPECT_EQ(read_text(moved / "tesmaron.db-journal"), "left by a crash");
  EXPECT_EQ(read_text(moved / "BENIOKU.txt"),
            "Pelko bu dosyalari acamadigi icin yedekten geri yuklemeden once buraya tasidi. Silinmedi.\n");
  EXPECT_FALSE(std::filesystem::exists(data() / "tesmaron.db-journal"));
}

TEST_F(Restore, AWrongKeyForABrokenVaultMovesNothing) {
  const auto backup = sample_backup();
  use_sample_vault();
  damage_key_file();
  const auto before = files_below(data());
  EXPECT_EQ(restore_backup(store_, backup, kWrongRecoveryKey).error(), VaultError::recovery_key_wrong);
  EXPECT_EQ(restore_backup(store_, backup, std::nullopt).error(), VaultError::backup_needs_recovery_key);
  auto after = files_below(data());
  after.erase("tesmaron.lock");
  EXPECT_EQ(after, before);
}

// A vault from a newer program is never quarantined, also when only the
// recovery key reaches it.
TEST_F(Restore, AVaultFromANewerProgramIsLeftAlone) {
  const auto backup = sample_backup();
  open_sample_vault();
  ASSERT_TRUE(db_detail::exec(store_.unlocked->conn.get(), "PRAGMA user_version = 2;").ok());
  lock_vault(store_);
  const auto before = files_below(data());
  EXPECT_EQ(restore_backup(store_, backup, sample_vault().recovery_key).error(), VaultError::db_too_new);
  lock_vault(store_);
  {
    ScopedDeviceSecretPath another_account(dir_ / "elsewhere" / "device.key");
    VaultStore fresh(data());
    EXPECT_EQ(restore_backup(fresh, backup, sample_vault().recovery_key).error(), VaultError::db_too_new);
  }
  EXPECT_EQ(files_below(data()), before);
}

}  // namespace
}  // namespace pelko::vault
