#include "vault/store/vault_backups.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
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

std::string_view prefix_of(BackupKind kind) {
  switch (kind) {
    case BackupKind::daily:
      return kAutoBackupPrefix;
    case BackupKind::interim:
      return kInterimBackupPrefix;
    case BackupKind::close:
      break;
  }
  return kCloseBackupPrefix;
}

bool has_unbacked_writes(const VaultStore& store) { return store.writes != store.writes_backed_up; }

// Whether a backup of `kind` is due on the open vault, on the UTC date `day`.
bool is_due(const VaultStore& store, BackupKind kind, const std::string& day) {
  switch (kind) {
    case BackupKind::daily:
      return store.auto_backup_failed_day != day &&
             !has_entry_starting_with(store.paths().backups(), std::string(kAutoBackupPrefix) + day);
    case BackupKind::interim: {
      const auto wait = interim_backup_wait(store);
      return wait && wait->count() == 0;
    }
    case BackupKind::close:
      break;
  }
  return has_unbacked_writes(store);
}

// A backup that holds the first `writes` writes, copied at `copied_at`.
void note_backed_up(VaultStore& store, std::uint64_t writes, UtcTime copied_at) {
  store.writes_backed_up = std::max(store.writes_backed_up, writes);
  if (!has_unbacked_writes(store)) {
    store.unbacked_since.reset();
  } else {
    // The writes made since came after the copy.
    store.unbacked_since = std::max(store.unbacked_since.value_or(copied_at), copied_at);
  }
}

}  // namespace

std::optional<std::chrono::milliseconds> interim_backup_wait(const VaultStore& store) {
  if (!store.unlocked || !has_unbacked_writes(store) || !store.unbacked_since) return std::nullopt;
  // A failing one is tried again only after as long a stretch.
  const UtcTime since = std::max(*store.unbacked_since, store.interim_begun_at.value_or(UtcTime{}));
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(since + store.interim_backup_after - utc_now());
  return std::max(left, std::chrono::milliseconds{0});
}

Status make_backup(VaultStore& store, std::string_view prefix) {
  const VaultPaths paths = store.paths();
  PELKO_TRY(create_private_dirs(paths.backups()));
  const std::filesystem::path target = free_backup_path(paths.backups(), prefix);
  if (!store.unlocked) return VaultError::locked;
  const UnlockedVault& open = *store.unlocked;
  PELKO_TRY(export_backup(open.conn, open.amk, open.keys, paths.staging(), target));
  return prune_backups(paths.backups(), prefix, backups_to_keep(prefix), target);
}

std::optional<SteppedBackup> SteppedBackup::begin(VaultStore& store, BackupKind kind) {
  if (!store.unlocked) return std::nullopt;
  // The day is the UTC date: the first eight characters of the stamp.
  std::string day = utc_timestamp_compact().substr(0, 8);
  const VaultPaths paths = store.paths();
  if (!is_due(store, kind, day)) return std::nullopt;
  if (kind == BackupKind::interim) store.interim_begun_at = utc_now();
  SteppedBackup backup(kind, store.generation, std::move(day), paths.backups());
  UnlockedVault& open = *store.unlocked;
  const Status folder = create_private_dirs(paths.backups());
  auto writer = folder.ok() ? BackupWriter::start(open.conn, open.amk, open.keys, paths.staging())
                            : Result<BackupWriter>(folder.error());
  if (!writer) {
    backup.fail(writer.error());
    backup.finish(store);
    return std::nullopt;
  }
  open.backup_copy = std::make_unique<BackupWriter>(std::move(*writer));
  return backup;
}

bool SteppedBackup::current(const VaultStore& store) const {
  return store.unlocked && store.generation == generation_;
}

bool SteppedBackup::copy(VaultStore& store, int pages) {
  if (failure_ || dropped_ || writer_) return true;
  if (!current(store) || !store.unlocked->backup_copy) {
    dropped_ = true;
    return true;
  }
  UnlockedVault& open = *store.unlocked;
  const auto whole = open.backup_copy->copy(pages);
  if (!whole) {
    fail(explain_backup_failure(open.conn, whole.error(), store.paths().staging(), folder_));
    open.backup_copy.reset();
    return true;
  }
  if (!*whole) return false;
  writer_ = std::move(open.backup_copy);
  writes_copied_ = store.writes;
  copied_at_ = utc_now();
  return true;
}

void SteppedBackup::seal() {
  if (!writer_ || failure_ || dropped_) return;
  if (const Status sealed = writer_->seal(); !sealed.ok()) {
    fail(sealed.error());
    return;
  }
  if (const Status written = writer_->write_pending(folder_); !written.ok()) fail(written.error());
}

void SteppedBackup::finish(VaultStore& store) {
  // The next unlock or write asks again.
  if (dropped_ || !current(store) || (!failure_ && !writer_)) return;
  if (!failure_) {
    const std::string_view prefix = prefix_of(kind_);
    const std::filesystem::path target = free_backup_path(folder_, prefix);
    const Status placed = writer_->put_in_place(target);
    if (placed.ok()) {
      // A failed rotation leaves one backup too many, never one too few.
      (void)prune_backups(folder_, prefix, backups_to_keep(prefix), target);
      store.auto_backup_failure.reset();
      note_backed_up(store, writes_copied_, copied_at_);
      return;
    }
    fail(placed.error());
  }
  VaultError why = *failure_;
  if (why == VaultError::io || why == VaultError::db) {
    why = explain_backup_failure(store.unlocked->conn, why, store.paths().staging(), folder_);
  }
  store.auto_backup_failure = why;
  if (kind_ == BackupKind::daily) store.auto_backup_failed_day = day_;
  log_warning(kStoreLogTarget, std::string(kWarnAutoBackupFailed) + std::string(error_code_name(why)));
}

namespace {

// Takes a backup of `kind`, if one is due, through all its steps at once.
void take_at_once(VaultStore& store, BackupKind kind) {
  auto backup = SteppedBackup::begin(store, kind);
  if (!backup) return;
  while (!backup->copy(store, DatabaseCopy::kAllPages)) {
  }
  backup->seal();
  backup->finish(store);
}

}  // namespace

void auto_backup(VaultStore& store) {
  take_at_once(store, BackupKind::daily);
  take_at_once(store, BackupKind::interim);
}

void close_backup(VaultStore& store) { take_at_once(store, BackupKind::close); }

void connect_backups(VaultStore& store) {
  store.backups.auto_backup = [](VaultStore& s) { auto_backup(s); };
  store.backups.make_backup = [](VaultStore& s, std::string_view prefix) { return make_backup(s, prefix); };
}

}  // namespace pelko::vault
