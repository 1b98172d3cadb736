// The backup folder: names of new backups, the day's automatic backup and
// the rotation of each kind.
#include <gtest/gtest.h>

#include "backup_store_support.h"
#include "base/fs_faults.h"
#include "base/log.h"
#include "vault/backup/backup_file.h"
#include "vault/backup/backup_open.h"
#include "vault/store/backup_rotation.h"

namespace pelko::vault {
namespace {

using namespace testing;
using namespace std::chrono;

// Checks which files appear in the backup folder and which ones rotation removes. The
// BackupStoreTest cases drive a store under a clock set by hand: unlocking makes the day's backup,
// note_write marks data as not yet backed up, and auto_backup and close_backup decide from that
// mark and the time whether to write another. The Rotation cases skip the store and call
// prune_backups on empty files, where last-write times, not names, decide what is old.
constexpr sys_days kLeapDay{year{2024} / 2 / 29};

TEST_F(BackupStoreTest, NamesCarryKindAndStampAndCountOnAClash) {
  // The last second of the day, in UTC. The clock does not move during the test, so the three
  // automatic backups get the same stamp and must be told apart by a counter.
  clock_.set(utc(kLeapDay, hours{23} + minutes{59} + seconds{59}));
  open_sample_vault();  // the day's automatic backup
  ASSERT_TRUE(make_backup(store_, "otomatik-").ok());
  ASSERT_TRUE(make_backup(store_, "otomatik-").ok());
  ASSERT_TRUE(make_backup(store_, "geri-yukleme-oncesi-").ok());
  // The counter starts at 2 and applies per full name, so the other kind needs none. The list is
  // in byte order, where '-' comes before '.', which puts -2 and -3 ahead of the plain name.
  EXPECT_EQ(backup_names(), (std::vector<std::string>{
                                "geri-yukleme-oncesi-20240229-235959.tmb",
                                "otomatik-20240229-235959-2.tmb",
                                "otomatik-20240229-235959-3.tmb",
                                "otomatik-20240229-235959.tmb",
                            }));
  // Each is a whole backup of the vault.
  EXPECT_TRUE(read_backup_file(backups() / "otomatik-20240229-235959-3.tmb").ok());
}

TEST_F(BackupStoreTest, MakingABackupOfALockedVaultIsRefused) {
  use_sample_vault();
  EXPECT_EQ(make_backup(store_, "otomatik-").error(), VaultError::locked);
  EXPECT_TRUE(std::filesystem::is_directory(backups()));
  EXPECT_TRUE(backup_names().empty());
}

TEST_F(BackupStoreTest, OneAutomaticBackupPerUtcDay) {
  open_sample_vault();
  lock_vault(store_);
  ASSERT_TRUE(open_with_device_key(store_).ok());
  // Unlocking again and asking directly are both tried, and neither may add a second backup for
  // the same date.
  auto_backup(store_);
  EXPECT_EQ(backup_names(), (std::vector<std::string>{"otomatik-20240229-230000.tmb"}));

  // Five past midnight UTC starts a new day, whatever the local date is.
  clock_.set(utc(kLeapDay + days{1}, minutes{5}));
  // Only 65 minutes have passed since the first backup at 23:00, so it is the change of date that
  // counts and not the time elapsed. Unlocking alone makes the new backup.
  lock_vault(store_);
  ASSERT_TRUE(open_with_device_key(store_).ok());
  EXPECT_EQ(backup_names(), (std::vector<std::string>{"otomatik-20240229-230000.tmb", "otomatik-20240301-000500.tmb"}));
}

TEST_F(BackupStoreTest, AnyEntryNamedForTodayStopsTheAutomaticBackup) {
  use_sample_vault();
  ASSERT_TRUE(open_with_device_key(store_).ok());
  for (const char* entry : {"otomatik-20240229-folder", "otomatik-20240229.txt"}) {
    // Unlocking has already made a real backup for today. It has to go, so that the entry under
    // test is the only thing that can stop the next one.
    std::filesystem::remove_all(backups());
    std::filesystem::create_directories(backups());
    if (std::string_view(entry).ends_with(".txt")) {
      write_text(backups() / entry, "x");
    } else {
      std::filesystem::create_directory(backups() / entry);
    }
    auto_backup(store_);
    EXPECT_EQ(backup_names(), std::vector<std::string>{entry});
  }
}

TEST_F(BackupStoreTest, AFailedAutomaticBackupIsOnlyAWarning) {
  use_sample_vault();
  std::filesystem::create_directories(data());
  // A plain file at this path keeps the backup folder from being created, so the backup fails
  // while the vault itself can still be opened.
  write_text(backups(), "a file where the folder belongs");
  ScopedLogCapture log;
  ASSERT_TRUE(open_with_device_key(store_).ok());
  EXPECT_TRUE(store_.unlocked.has_value());
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, "warning");
  EXPECT_EQ(records[0].target, "tesmaron_desktop_lib::vault::store");
  EXPECT_EQ(records[0].message, "otomatik yedek alinamadi: io");
}

// Writes that no backup holds: one at close, and one once they have waited
// a long stretch while the program runs; none while every write is held.
TEST_F(BackupStoreTest, CloseAndIntervalBackupsFollowWritesNoBackupHolds) {
  const sys_days day{year{2024} / 3 / 1};
  clock_.set(utc(day, hours{9}));
  open_sample_vault();  // the day's automatic backup
  const std::vector<std::string> daily = backup_names();
  ASSERT_EQ(daily.size(), 1u);
  close_backup(store_);
  EXPECT_EQ(backup_names(), daily) << "nothing was written";

  // The write is noted before auto_backup runs, so a backup made in that call counts as holding
  // it.
  auto write = [&](const std::string& id) {
    ASSERT_TRUE(write_records(store_.unlocked->conn, {rec("owners", id, {{"ad", id}})}, {}).ok());
    note_write(store_);
    auto_backup(store_);
  };
  write("o2");
  clock_.set(utc(day, hours{9} + minutes{29}));
  auto_backup(store_);
  EXPECT_EQ(backup_names(), daily) << "no stretch yet";
  // The write of 09:00 has now waited 30 minutes, where 29 were too few. One interval backup
  // covers both o2 and o3, which is why nothing is due at 11:00.
  clock_.set(utc(day, hours{9} + minutes{30}));
  write("o3");
  const std::vector<std::string> interim = {"ara-20240301-093000.tmb", daily[0]};
  EXPECT_EQ(backup_names(), interim);
  // Held by that backup: no more at close or later.
  clock_.set(utc(day, hours{11}));
  auto_backup(store_);
  close_backup(store_);
  EXPECT_EQ(backup_names(), interim);

  // The last backup is 90 minutes old, yet the auto_backup inside write makes no new one: the wait
  // is measured from the write not yet backed up, and o4 was written just now. That leaves it for
  // close_backup.
  write("o4");
  close_backup(store_);
  const auto names = backup_names();
  EXPECT_EQ(names, (std::vector<std::string>{interim[0], "kapanis-20240301-110000.tmb", daily[0]}));
  const auto file = read_backup_file(backups() / "kapanis-20240301-110000.tmb");
  ASSERT_TRUE(file.ok());
  const auto copy = verify_backup_payload(*file, store_.unlocked->amk, data() / "tmp", VaultError::backup_corrupt);
  ASSERT_TRUE(copy.ok());
  // Opens the closing backup and compares its records with the store's, so o4 is shown to be in it
  // and not just a file of the right name.
  EXPECT_EQ(record_lines(copy->connection()), records());
  close_backup(store_);
  EXPECT_EQ(backup_names(), names);
}

TEST_F(BackupStoreTest, ARotationThatCannotListStillLeavesTheNewBackup) {
  open_sample_vault();
  // Set after the vault is open, so the failed listing is the one in make_backup. The backup is
  // already written by then: the error is reported, but both the day's backup and the new one
  // remain.
  ScopedFsFault fault(1, FsStep::list);
  EXPECT_EQ(make_backup(store_, "rk-yenileme-sonrasi-").error(), VaultError::io);
  EXPECT_EQ(backup_names().size(), 2u);
}

// Rotation over a folder of empty files with chosen last-write times, some
// weeks back unless said otherwise.
class Rotation : public ::testing::Test {
 protected:
  using FileTime = std::filesystem::file_time_type;
  void add(const std::string& name, int minute) { add_at(name, base_ + minutes{minute}); }
  void add_at(const std::string& name, FileTime when) {
    write_text(dir / name, "");
    // Has to follow the write, which would otherwise set the time to now.
    std::filesystem::last_write_time(dir / name, when);
  }
  TempDir dir;

 private:
  // The offsets passed to add reach 100 minutes at most, so these files stay well in the past and
  // are not treated as dated ahead.
  FileTime base_ = FileTime::clock::now() - hours{24 * 40};
};

TEST_F(Rotation, KeepsTheNewestOfEachKind) {
  // Numbers 100 to 114 get minutes 100 down to 86, so 114 is the oldest. Rotation by name would
  // drop 100 instead.
  for (int i = 0; i < 15; ++i) add("otomatik-" + std::to_string(100 + i) + ".tmb", 100 - i);  // newest name, oldest time
  for (const std::string prefix : {"rk-yenileme-sonrasi-", "kapanis-", "ara-"}) {
    for (int i = 0; i < 4; ++i) add(prefix + std::to_string(i) + ".tmb", i);
  }
  add("geri-yukleme-oncesi-1.tmb", 0);
  // This file and the .txt one are as old as the oldest here and would be among the first to go if
  // rotation counted them; only names ending in lower-case .tmb count.
  add("otomatik-upper.TMB", 0);
  add("otomatik-note.txt", 0);

  // geri-yukleme-oncesi- is left out on purpose: pruning one kind must not touch the files of
  // another.
  for (const char* prefix : {"otomatik-", "rk-yenileme-sonrasi-", "kapanis-", "ara-"}) {
    ASSERT_TRUE(prune_backups(dir.path(), prefix, backups_to_keep(prefix)).ok());
  }
  const auto names = dir.entries();
  // The oldest automatic one is the one with the highest number.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](auto& n) { return n.ends_with(".tmb") && n.starts_with("otomatik-"); }), 14);
  EXPECT_EQ(std::count(names.begin(), names.end(), "otomatik-114.tmb"), 0);
  for (const char* gone : {"rk-yenileme-sonrasi-0.tmb", "kapanis-0.tmb", "ara-0.tmb"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
  }
  for (const char* kept : {"rk-yenileme-sonrasi-1.tmb", "kapanis-1.tmb", "ara-1.tmb", "geri-yukleme-oncesi-1.tmb",
                           "otomatik-upper.TMB", "otomatik-note.txt"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
  }
}

TEST_F(Rotation, EqualTimesGoInByteOrderOfTheirNames) {
  // In byte order 'B' comes before the lower-case letters, so B and a go first and b and c are
  // kept.
  for (const char* name : {"otomatik-b.tmb", "otomatik-B.tmb", "otomatik-a.tmb", "otomatik-c.tmb"}) add(name, 0);
  ASSERT_TRUE(prune_backups(dir.path(), "otomatik-", 2).ok());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"otomatik-b.tmb", "otomatik-c.tmb"}));
}

// A clock set wrong once leaves backups dated ahead of the next ones. The
// backup just written, automatic or a restore's safety backup, always stays;
// backups from ahead are kept apart and reported; the limit holds for the
// rest.
TEST_F(Rotation, TheNewBackupSurvivesWhateverTheKeptOnesAreDated) {
  const auto now = FileTime::clock::now();
  struct Dating {
    const char* name;
    FileTime kept_at;
    std::size_t remaining;  // of the kind, the new backup included
    bool warned;
  };
  // Fourteen old backups and the new one make 15. With past dates one old backup is removed,
  // leaving 14; with future dates the fourteen are set apart, nothing is removed and 15 remain.
  const Dating datings[] = {
      {"past", now - hours{24 * 30}, 14, false},
      {"earlier today", now - minutes{30}, 14, false},
      {"future", now + hours{24 * 365 * 4}, 15, true},
  };
  for (const std::string prefix : {"otomatik-", "geri-yukleme-oncesi-"}) {
    for (const auto& d : datings) {
      SCOPED_TRACE(prefix + d.name);
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
      // The names say 2030 while the new backup's says 2026, so going by name would sort the new
      // one as the oldest.
      for (int i = 0; i < 14; ++i) add_at(prefix + "2030010" + std::to_string(i % 10) + "-" + std::to_string(i) + ".tmb", d.kept_at + seconds{i});
      const auto written = dir / (prefix + "20260101T000000Z.tmb");
      write_text(written, "");
      ScopedLogCapture log;
      // Passing written tells the rotation which file it must not remove.
      ASSERT_TRUE(prune_backups(dir.path(), prefix, backups_to_keep(prefix), written).ok());
      EXPECT_TRUE(std::filesystem::exists(written));
      EXPECT_EQ(dir.entries().size(), d.remaining);
      ASSERT_EQ(log.records().size(), d.warned ? 1u : 0u);
      if (d.warned) {
        EXPECT_EQ(log.records()[0].message, "ileri tarihli yedekler dondurmeye katilmadi: 14");
      }
    }
  }
}

TEST_F(Rotation, AFailedRemovalDoesNotStopTheOthers) {
  for (int i = 0; i < 4; ++i) add("otomatik-" + std::to_string(i) + ".tmb", i);
  // Keeping one of four means removing 0, 1 and 2, oldest first. The first removal fails, so 0
  // stays while 1 and 2 still go, and the call reports success all the same.
  ScopedFsFault fault(1, FsStep::remove);
  ASSERT_TRUE(prune_backups(dir.path(), "otomatik-", 1).ok());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"otomatik-0.tmb", "otomatik-3.tmb"}));
  EXPECT_EQ(prune_backups(dir / "missing", "otomatik-", 1).error(), VaultError::io);
}

}  // namespace
}  // namespace pelko::vault
