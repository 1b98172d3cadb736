// Crashes in the middle of the vault's operations: the process ends abruptly
// at a chosen file-system step or database write (crash_harness.h), and a
// fresh store must then open the vault, or restore it again, with every
// record that was committed before the crash.
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "backup_store_support.h"
#include "backup_test_support.h"
#include "base/clock.h"
#include "crash_harness.h"
#include "store_test_support.h"
#include "vault/backup/backup_export.h"
#include "vault/backup/backup_open.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/vault_backups.h"
#include "vault/store/vault_restore.h"

namespace pelko::vault {
namespace {

using namespace testing;

// Where a child is made to crash: at file-system steps of one kind (any kind
// when none is given), or at the database engine's writes.
struct CrashPoints {
  bool database = false;
  std::optional<FsStep> only;
};

constexpr CrashPoints kEveryFsStep{};
constexpr CrashPoints kEveryDbWrite{true, std::nullopt};

class CrashTest : public ::testing::Test {
 protected:
  CrashTest() { DbWriteFault::install_db_write_counter(); }

  std::filesystem::path data() const { return dir_ / "data"; }

  // For every crash point in turn: `prepare` sets the data folder up, a child
  // runs `work` and dies at the point, `check` looks at what is left. Ends
  // when the work runs to its end without reaching the point.
  void at_every_crash_point(CrashPoints points, const std::function<void()>& prepare,
                            const std::function<bool()>& work, const std::function<void(std::size_t)>& check) {
    for (std::size_t n = 1; n < 10000; ++n) {
      prepare();
      const int end = run_in_child([&] {
        std::optional<CrashAtFsStep> fs_crash;
        std::optional<DbWriteFault> db_crash;
        if (points.database) {
          db_crash.emplace(n, DbWriteFault::Action::crash);
        } else {
          fs_crash.emplace(n, points.only);
        }
        if (!work()) ::_exit(3);
      });
      ASSERT_TRUE(end == kCrashedExit || end == kFinishedExit) << "exit " << end << " at point " << n;
      check(n);
      if (end == kFinishedExit) return;
    }
    FAIL() << "the work never finished";
  }

  void fresh_sample_vault() {
    std::filesystem::remove_all(data());
    copy_sample_vault(data());
  }

  // The records after opening the data folder with a fresh store.
  std::vector<std::string> reopened_records(std::size_t n) {
    VaultStore store(data());
    const Status opened = open_with_device_key(store);
    EXPECT_TRUE(opened.ok()) << "point " << n << ": " << (opened.ok() ? "" : error_code_name(opened.error()));
    return opened.ok() ? record_lines(store.unlocked->conn) : std::vector<std::string>{};
  }

  TempDir dir_;
};

TEST_F(CrashTest, CreationLeavesNoVaultOrAWholeOne) {
  const SecretKey amk = SecretKey::random();
  const std::vector<std::uint8_t> salt(16, 3);
  const RecoveryWrap wrap = *build_recovery_wrap(amk, kBackupRecoveryKey, salt, kCheapKdf);
  auto create = [&] {
    VaultStore store(data());
    return create_database(store, amk, wrap, sample_records()).ok();
  };
  for (CrashPoints points : {kEveryFsStep, kEveryDbWrite}) {
    at_every_crash_point(points, [&] { std::filesystem::remove_all(data()); }, create, [&](std::size_t n) {
      const auto exists = vault_paths_status(data());
      ASSERT_TRUE(exists.ok()) << "point " << n;
      if (!*exists) {
        ASSERT_TRUE(create()) << "point " << n;
      }
      EXPECT_EQ(reopened_records(n), sample_vault().records);
    });
  }
}

TEST_F(CrashTest, KeyFileRewriteKeepsTheOldOrTheNewFile) {
  auto confirm = [&] {
    VaultStore store(data());
    return open_with_device_key(store).ok() && confirm_recovery_saved(store).ok();
  };
  at_every_crash_point(kEveryFsStep, [&] { fresh_sample_vault(); }, confirm, [&](std::size_t n) {
    EXPECT_TRUE(read_keys_file(data() / "keys.json").ok()) << "point " << n;
    EXPECT_EQ(reopened_records(n), sample_vault().records);
  });
}

TEST_F(CrashTest, ARecordWriteIsAllOrNothing) {
  std::vector<StoredRecord> upserts = {{"owners", "o1", {{"ad", "Ayşe Yılmaz"}}}};
  for (int i = 0; i < 200; ++i) upserts.push_back({"obligations", "b" + std::to_string(i), {{"amount", i * 1000}}});
  const std::vector<RecordKey> deletes = {{"sources", "kart-1"}};
  std::vector<std::string> written;
  {
    fresh_sample_vault();
    VaultStore store(data());
    ASSERT_TRUE(open_with_device_key(store).ok());
    ASSERT_TRUE(write_records(store.unlocked->conn, upserts, deletes).ok());
    written = record_lines(store.unlocked->conn);
  }
  at_every_crash_point(kEveryDbWrite, [&] { fresh_sample_vault(); },
                       [&] {
                         VaultStore store(data());
                         return open_with_device_key(store).ok() &&
                                write_records(store.unlocked->conn, upserts, deletes).ok();
                       },
                       [&](std::size_t n) {
                         const auto now = reopened_records(n);
                         EXPECT_TRUE(now == sample_vault().records || now == written) << "point " << n;
                       });
}

class CrashWithBackups : public CrashTest {
 protected:
  // A backup of the sample vault, and one of another vault with its key.
  void SetUp() override {
    copy_sample_vault(dir_ / "sample");
    export_from(dir_ / "sample", sample_backup());
    other_key_ = make_vault(dir_ / "other", other_records());
    export_from(dir_ / "other", other_backup());
  }

  static const std::vector<StoredRecord>& other_records() {
    static const std::vector<StoredRecord> records = {{"owners", "o9", {{"ad", "Mehmet"}}}};
    return records;
  }
  static std::vector<std::string> other_lines() { return {R"(owners/o9={"ad":"Mehmet"})"}; }

  std::filesystem::path sample_backup() const { return dir_ / "sample.tmb"; }
  std::filesystem::path other_backup() const { return dir_ / "other.tmb"; }

  static void export_from(const std::filesystem::path& vault_dir, const std::filesystem::path& target) {
    VaultStore store(vault_dir);
    ASSERT_TRUE(open_with_device_key(store).ok());
    ASSERT_TRUE(export_backup(store.unlocked->conn, store.unlocked->amk, store.unlocked->keys, vault_dir / "tmp",
                              target).ok());
  }

  std::string other_key_;
};

TEST_F(CrashWithBackups, AnInterruptedExportLeavesOnlyWholeBackups) {
  auto back_up = [&] {
    VaultStore store(data());
    return open_with_device_key(store).ok() && make_backup(store, kAutoBackupPrefix).ok();
  };
  for (CrashPoints points : {kEveryFsStep, kEveryDbWrite}) {
    at_every_crash_point(points, [&] { fresh_sample_vault(); }, back_up, [&](std::size_t n) {
      VaultStore store(data());
      ASSERT_TRUE(open_with_device_key(store).ok()) << "point " << n;
      EXPECT_EQ(record_lines(store.unlocked->conn), sample_vault().records);
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(data() / "yedekler", ec)) {
        if (e.path().extension() != ".tmb") continue;
        const auto file = read_backup_file(e.path());
        ASSERT_TRUE(file.ok()) << e.path() << " at point " << n;
        EXPECT_TRUE(verify_backup_payload(*file, store.unlocked->amk, data() / "tmp", VaultError::backup_corrupt).ok());
      }
    });
  }
}

// The backup at close, after writes no backup holds, with earlier backups of
// every kind in the folder and one close backup short of rotating. Cut at
// any point, each backup left is whole and holds what it held, the vault
// opens with every write, and the close backup is either not there or holds
// them all; only its own kind's oldest may go, and only after it is in place.
TEST_F(CrashWithBackups, AnInterruptedCloseBackupLeavesEveryEarlierBackupWhole) {
  std::vector<StoredRecord> written;
  for (int i = 0; i < 60; ++i) {
    written.push_back({"obligations", "b" + std::to_string(i), {{"n", std::string(200, 'x')}}});
  }
  // One UTC day throughout: the child's open finds the day's backup made.
  ScopedFixedClock clock(std::chrono::sys_days{std::chrono::year{2024} / 5 / 22} + std::chrono::hours{12});
  std::vector<std::string> after;
  std::map<std::string, std::vector<std::string>> earlier;  // name: the records it holds
  const auto folder = data() / "yedekler";
  const auto prepare = [&] {
    fresh_sample_vault();
    VaultStore store(data());
    connect_backups(store);
    ASSERT_TRUE(open_with_device_key(store).ok());  // the day's backup
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(make_backup(store, kCloseBackupPrefix).ok());
    ASSERT_TRUE(make_backup(store, kInterimBackupPrefix).ok());
    ASSERT_TRUE(write_records(store.unlocked->conn, written, {}).ok());
    after = record_lines(store.unlocked->conn);
    earlier.clear();
    for (const auto& e : std::filesystem::directory_iterator(folder)) earlier[e.path().filename()] = sample_vault().records;
  };
  auto close = [&] {
    VaultStore store(data());
    connect_backups(store);
    if (!open_with_device_key(store).ok()) return false;
    note_write(store);
    close_backup(store);
    return true;
  };
  for (CrashPoints points : {kEveryFsStep, kEveryDbWrite}) {
    std::size_t cut_before = 0;
    std::size_t cut_after = 0;
    at_every_crash_point(points, prepare, close, [&](std::size_t n) {
      VaultStore store(data());
      ASSERT_TRUE(open_with_device_key(store).ok()) << "point " << n;
      EXPECT_EQ(record_lines(store.unlocked->conn), after) << "point " << n;
      std::size_t close_backups = 0;
      bool new_one = false;
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (e.path().extension() != ".tmb") continue;
        const auto file = read_backup_file(e.path());
        ASSERT_TRUE(file.ok()) << name << " at point " << n;
        const auto copy = verify_backup_payload(*file, store.unlocked->amk, data() / "tmp", VaultError::backup_corrupt);
        ASSERT_TRUE(copy.ok()) << name << " at point " << n;
        const auto held = earlier.find(name);
        if (held == earlier.end()) {
          new_one = true;
          EXPECT_EQ(record_lines(copy->connection()), after) << name << " at point " << n;
        } else {
          EXPECT_EQ(record_lines(copy->connection()), held->second) << name << " at point " << n;
        }
        if (name.starts_with(kCloseBackupPrefix)) ++close_backups;
      }
      ++(new_one ? cut_after : cut_before);
      // The oldest close backup goes only once the new one is in place.
      EXPECT_TRUE(close_backups == 3 || (new_one && close_backups == 4)) << close_backups << " at point " << n;
      for (const auto& [name, records] : earlier) {
        if (!name.starts_with(kCloseBackupPrefix) || !new_one) {
          EXPECT_TRUE(std::filesystem::exists(folder / name)) << name << " at point " << n;
        }
      }
    });
    EXPECT_GT(cut_before, 1u);
    EXPECT_GT(cut_after, 0u);
  }
}

TEST_F(CrashWithBackups, AnInterruptedRestoreIntoTheOpenVaultCanBeRepeated) {
  auto restore = [&] {
    VaultStore store(data());
    connect_backups(store);
    return open_with_device_key(store).ok() && restore_backup(store, other_backup(), other_key_).ok();
  };
  // The file steps before the records change are those of an export (above).
  at_every_crash_point(kEveryDbWrite, [&] { fresh_sample_vault(); }, restore, [&](std::size_t n) {
    const auto now = reopened_records(n);
    EXPECT_TRUE(now == sample_vault().records || now == other_lines()) << "point " << n;
    VaultStore store(data());
    ASSERT_TRUE(restore_backup(store, other_backup(), other_key_).ok()) << "point " << n;
    EXPECT_EQ(record_lines(store.unlocked->conn), other_lines());
  });
}

// A rebuild moves the unreadable files aside and creates the vault anew;
// cut anywhere, restoring the same backup again completes it.
TEST_F(CrashWithBackups, AnInterruptedRebuildCanBeRepeated) {
  const std::string key = sample_vault().recovery_key;
  auto rebuild = [&] {
    VaultStore store(data());
    return restore_backup(store, sample_backup(), key).ok();
  };
  const std::function<void()> broken_vault = [&] {
    fresh_sample_vault();
    write_text(data() / "keys.json", "{");
  };
  const std::function<void()> no_vault = [&] { std::filesystem::remove_all(data()); };
  // The engine's writes here are those of a creation (above).
  for (const auto& prepare : {broken_vault, no_vault}) {
    at_every_crash_point(kEveryFsStep, prepare, rebuild, [&](std::size_t n) {
      VaultStore store(data());
      const Status again = restore_backup(store, sample_backup(), key);
      ASSERT_TRUE(again.ok()) << "point " << n << ": " << error_code_name(again.error());
      EXPECT_EQ(record_lines(store.unlocked->conn), sample_vault().records);
    });
  }
}

// A write cut off mid-commit leaves a rollback journal beside the database.
// When that vault is then rebuilt, the journal must leave with the old
// database: left behind, it belongs to no database the vault can open, and
// the engine could roll it back into the new one.
TEST_F(CrashWithBackups, ARebuildTakesALeftoverJournalAlong) {
  std::vector<StoredRecord> upserts;
  for (int i = 0; i < 100; ++i) upserts.push_back({"obligations", "b" + std::to_string(i), {{"n", std::string(300, 'x')}}});
  auto write = [&] {
    VaultStore store(data());
    return open_with_device_key(store).ok() && write_records(store.unlocked->conn, upserts, {}).ok();
  };
  std::size_t journals = 0;
  at_every_crash_point(kEveryDbWrite, [&] { fresh_sample_vault(); }, write, [&](std::size_t n) {
    if (!std::filesystem::exists(data() / "tesmaron.db-journal")) return;
    ++journals;
    write_text(data() / "keys.json", "{");
    VaultStore store(data());
    ASSERT_TRUE(restore_backup(store, other_backup(), other_key_).ok()) << "point " << n;
    lock_vault(store);
    EXPECT_FALSE(std::filesystem::exists(data() / "tesmaron.db-journal"));
    EXPECT_EQ(reopened_records(n), other_lines()) << "point " << n;
  });
  EXPECT_GT(journals, 0u);
}

// The newest backup file in `folder` (by last-write time, then name).
std::filesystem::path newest_backup(const std::filesystem::path& folder) {
  std::filesystem::path newest;
  std::filesystem::file_time_type newest_time{};
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".tmb") continue;
    const auto time = e.last_write_time();
    if (newest.empty() || time > newest_time || (time == newest_time && e.path() > newest)) {
      newest = e.path();
      newest_time = time;
    }
  }
  return newest;
}

// A renewal of the recovery key, and the user's confirmation of the new key,
// cut at every step on the vault's files and at every write of the database
// engine (the rekey page by page, the journal, the backup's copies). The
// next open finds every record, under the key the user confirmed: the old
// one until the user asked to confirm the new one, the new one once that
// was answered, and in between either (the user holds both). That key opens
// the vault and its newest backup, and the other key opens nothing.
class CrashedRenewal : public CrashWithBackups {
 protected:
  void walk(CrashPoints points) {
    const std::string old_key = sample_vault().recovery_key;
    const auto said = dir_ / "said";  // what the child got back, written past the crash points
    auto say = [&](const std::string& text) {
      const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      const bool whole = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      if (!whole) ::_exit(4);
    };
    const auto prepare = [&] {
      fresh_sample_vault();
      std::filesystem::remove(said);
      VaultStore store(data());
      connect_backups(store);
      ASSERT_TRUE(open_with_device_key(store).ok());
      ASSERT_TRUE(confirm_recovery_saved(store).ok());
    };
    for (std::size_t n = 1;; ++n) {
      SCOPED_TRACE((points.database ? "engine write " : "file step ") + std::to_string(n));
      prepare();
      const int end = run_in_child([&] {
        VaultStore store(data());
        connect_backups(store);
        if (!open_with_device_key(store).ok()) ::_exit(2);
        // Only from here on may the child die.
        std::optional<CrashAtFsStep> fs_crash;
        std::optional<DbWriteFault> db_crash;
        if (points.database) {
          db_crash.emplace(n, DbWriteFault::Action::crash);
        } else {
          fs_crash.emplace(n);
        }
        const auto renewed = renew_recovery(store);
        if (!renewed.ok()) ::_exit(3);
        say("renewed " + renewed->recovery_key + "\nconfirming\n");
        if (!confirm_recovery_saved(store).ok()) ::_exit(3);
        say("confirmed\n");
      });
      ASSERT_TRUE(end == kCrashedExit || end == kFinishedExit) << "exit " << end;

      const std::string heard = std::filesystem::exists(said) ? read_text(said) : "";
      SCOPED_TRACE("the child heard: " + heard);
      const std::string new_key = heard.starts_with("renewed ") ? heard.substr(8, 29) : "";
      const bool confirming = heard.find("confirming\n") != std::string::npos;
      const bool confirmed = heard.find("confirmed\n") != std::string::npos;

      VaultStore store(data());
      connect_backups(store);
      ASSERT_TRUE(open_with_device_key(store).ok());
      EXPECT_EQ(record_lines(store.unlocked->conn), sample_vault().records);
      EXPECT_FALSE(keys_on_disk(data()).dbk_prev_wrapped);
      lock_vault(store);
      std::string key = confirmed ? new_key : old_key;
      if (confirming && !confirmed) {
        // Cut while confirming: the confirmation stands or it does not.
        const Status with_old = open_with_recovery_key(store, old_key);
        if (!with_old.ok() && with_old.error() == VaultError::recovery_key_wrong) key = new_key;
        lock_vault(store);
      }
      const Status with_key = open_with_recovery_key(store, key);
      ASSERT_TRUE(with_key.ok()) << error_code_name(with_key.error());
      EXPECT_EQ(record_lines(store.unlocked->conn), sample_vault().records);
      if (!new_key.empty()) {
        const Status with_other = open_with_recovery_key(store, key == old_key ? new_key : old_key);
        ASSERT_FALSE(with_other.ok()) << "both keys open the vault";
        EXPECT_EQ(with_other.error(), VaultError::recovery_key_wrong);
      }
      const auto newest = newest_backup(data() / "yedekler");
      ASSERT_FALSE(newest.empty());
      const auto file = read_backup_file(newest);
      ASSERT_TRUE(file.ok()) << newest;
      const auto amk = open_amk_with_recovery_key(file->header(), key);
      ASSERT_TRUE(amk.ok()) << newest << ": " << error_code_name(amk.error());
      const auto copy = verify_backup_payload(*file, *amk, data() / "tmp", VaultError::backup_corrupt);
      ASSERT_TRUE(copy.ok()) << newest;
      if (end == kFinishedExit) break;
      ASSERT_LT(n, 400u);
    }
  }
};

TEST_F(CrashedRenewal, EndsWithTheConfirmedKeyWhateverFileStepItDiedAt) { walk(kEveryFsStep); }

TEST_F(CrashedRenewal, EndsWithTheConfirmedKeyWhateverEngineWriteItDiedAt) { walk(kEveryDbWrite); }

}  // namespace
}  // namespace pelko::vault
