#include "vault/store/vault_backups.h"

#include <memory>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/fs_faults.h"
#include "base/log.h"
#include "base/timestamp.h"
#include "vault/backup/backup_export.h"
#include "vault/backup/backup_header.h"
#include "vault/store/backup_rotation.h"
#include "vault/store/store_warnings.h"
#include "vault/store/vault_files.h"

namespace pelko::vault {
namespace {

// "<prefix><compact stamp>.tmb", or with "-<counter>" before the extension.
// Appended piece by piece: GCC 12 at -O3 inlines chains of std::string
// operator+ and then warns about an overlapping copy that cannot happen (a
// false -Wrestrict).
std::string backup_name(std::string_view prefix, int counter) {
  std::string name(prefix);
  name.append(utc_timestamp_compact());
  if (counter > 1) name.append("-").append(std::to_string(counter));
  name.append(".").append(kBackupExtension);
  return name;
}

// The first free name of the kind in `folder`; every attempt takes a fresh
// stamp, so a clash within one second moves on to the counter.
std::filesystem::path free_backup_path(const std::filesystem::path& folder, std::string_view prefix) {
  std::filesystem::path path = folder / backup_name(prefix, 1);
  for (int counter = 2; path_exists(path); ++counter) path = folder / backup_name(prefix, counter);
  return path;
}

// Whether the folder already holds an entry whose name begins with `mark`.
bool has_entry_starting_with(const std::filesystem::path& folder, const std::string& mark) {
  if (fs_fault(FsStep::list)) return false;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().starts_with(mark)) return true;
  }
  return false;
}

}  // namespace

Status make_backup(VaultStore& store, std::string_view prefix) {
  const VaultPaths paths = store.paths();
  PELKO_TRY(create_private_dirs(paths.backups()));
  const std::filesystem::path target = free_backup_path(paths.backups(), prefix);
  if (!store.unlocked) return VaultError::locked;
  const UnlockedVault& open = *store.unlocked;
  PELKO_TRY(export_backup(open.conn, open.amk, open.keys, paths.staging(), target));
  return prune_backups(paths.backups(), prefix, backups_to_keep(prefix), target);
}

std::optional<DailyBackup> DailyBackup::begin(VaultStore& store) {
  if (!store.unlocked) return std::nullopt;
  // The day is the UTC date: the first eight characters of the stamp.
  std::string day = utc_timestamp_compact().substr(0, 8);
  if (store.auto_backup_failed_day == day) return std::nullopt;
  const VaultPaths paths = store.paths();
  if (has_entry_starting_with(paths.backups(), std::string(kAutoBackupPrefix) + day)) return std::nullopt;
  DailyBackup backup(store.generation, std::move(day), paths.backups());
  UnlockedVault& open = *store.unlocked;
  const Status folder = create_private_dirs(paths.backups());
  auto writer = folder.ok() ? BackupWriter::start(open.conn, open.amk, open.keys, paths.staging())
                            : Result<BackupWriter>(folder.error());
  if (!writer) {
    backup.fail(writer.error());
    backup.finish(store);
    return std::nullopt;
  }
  open.daily_copy = std::make_unique<BackupWriter>(std::move(*writer));
  return backup;
}

bool DailyBackup::current(const VaultStore& store) const {
  return store.unlocked && store.generation == generation_;
}

bool DailyBackup::copy(VaultStore& store, int pages) {
  if (failure_ || dropped_ || writer_) return true;
  if (!current(store) || !store.unlocked->daily_copy) {
    dropped_ = true;
    return true;
  }
  UnlockedVault& open = *store.unlocked;
  const auto whole = open.daily_copy->copy(pages);
  if (!whole) {
    fail(explain_backup_failure(open.conn, whole.error(), store.paths().staging(), folder_));
    open.daily_copy.reset();
    return true;
  }
  if (!*whole) return false;
  writer_ = std::move(open.daily_copy);
  return true;
}

void DailyBackup::seal() {
  if (!writer_ || failure_ || dropped_) return;
  if (const Status sealed = writer_->seal(); !sealed.ok()) {
    fail(sealed.error());
    return;
  }
  if (const Status written = writer_->write_pending(folder_); !written.ok()) fail(written.error());
}

void DailyBackup::finish(VaultStore& store) {
  // The next unlock or write asks again.
  if (dropped_ || !current(store) || (!failure_ && !writer_)) return;
  if (!failure_) {
    const std::filesystem::path target = free_backup_path(folder_, kAutoBackupPrefix);
    const Status placed = writer_->put_in_place(target);
    if (placed.ok()) {
      // A failed rotation leaves one backup too many, never one too few.
      (void)prune_backups(folder_, kAutoBackupPrefix, backups_to_keep(kAutoBackupPrefix), target);
      store.auto_backup_failure.reset();
      return;
    }
    fail(placed.error());
  }
  VaultError why = *failure_;
  if (why == VaultError::io || why == VaultError::db) {
    why = explain_backup_failure(store.unlocked->conn, why, store.paths().staging(), folder_);
  }
  store.auto_backup_failure = why;
  store.auto_backup_failed_day = day_;
  log_warning(kStoreLogTarget, std::string(kWarnAutoBackupFailed) + std::string(error_code_name(why)));
}

void auto_backup(VaultStore& store) {
  auto backup = DailyBackup::begin(store);
  if (!backup) return;
  while (!backup->copy(store, DatabaseCopy::kAllPages)) {
  }
  backup->seal();
  backup->finish(store);
}

void connect_backups(VaultStore& store) {
  store.backups.auto_backup = [](VaultStore& s) { auto_backup(s); };
  store.backups.make_backup = [](VaultStore& s, std::string_view prefix) { return make_backup(s, prefix); };
}

}  // namespace pelko::vault
