// The vault's backups of itself in the backup folder "yedekler": the day's
// automatic backup, the backup when the program closes after writes and
// after a long stretch of writing, the safety backup before a restore, and
// the backup after a recovery-key renewal. File names are the kind's prefix,
// the compact UTC time stamp and ".tmb"; a name already taken gets "-2",
// "-3", ... after a fresh stamp. Each kind is rotated on its own
// (backup_rotation.h), so the close and interim backups never push a day's
// backup out.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "vault/backup/backup_export.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

inline constexpr std::string_view kAutoBackupPrefix = "otomatik-";
inline constexpr std::string_view kRestoreSafetyPrefix = "geri-yukleme-oncesi-";
inline constexpr std::string_view kCloseBackupPrefix = "kapanis-";
inline constexpr std::string_view kInterimBackupPrefix = "ara-";

// Logged, followed by the code's name, when a backup the vault takes by
// itself (the day's, at close, after a stretch of writing) fails.
inline constexpr std::string_view kWarnAutoBackupFailed = "otomatik yedek alinamadi: ";

// The backups the vault takes by itself as it is used.
enum class BackupKind {
  // "otomatik-": the first unlock or write of a UTC day, at most one per
  // UTC date (below).
  daily,
  // "ara-": a write that no backup has held for the store's
  // interim_backup_after, and no such backup begun within that time either.
  interim,
  // "kapanis-": the program closes with writes that no backup holds.
  close,
};

// Writes a backup of the open vault named after `prefix`, then rotates that
// kind. `io` (the folder cannot be made, or listed for rotation: the new file
// is then in place), `locked`, and the codes of export_backup (nothing is
// rotated then).
Status make_backup(VaultStore& store, std::string_view prefix);

// The backups that are due after an unlock or a write, taken at once: the
// day's automatic backup, at most one per UTC date (skipped when any entry
// of the backup folder, of whatever kind or extension, is named "otomatik-"
// followed by today's UTC date, and when one already failed that UTC day in
// this process: a failing backup is tried once a day, never again at every
// write), then the interim one when due. A failure is logged as a warning
// and kept in the store's auto_backup_failure until a later one is written;
// the unlock or write that triggered it goes on.
void auto_backup(VaultStore& store);

// The backup at close, taken at once when writes are in no backup yet; a
// failure is logged.
void close_backup(VaultStore& store);

// How long until the backup after a stretch of writing is due on the open
// vault: nothing while every write is in a backup (or the vault is locked),
// zero once it is due. The program waits this long for it when no further
// write asks.
std::optional<std::chrono::milliseconds> interim_backup_wait(const VaultStore& store);

// A backup the vault takes by itself, in steps, for a caller that holds the
// vault mutex only for the steps that need the database and lets other
// commands run between them (the program's background backup): begin; then
// copy until it answers true; then seal, without the mutex; then finish.
// The copy is a consistent snapshot of the database as of the last copy
// step (DatabaseCopy), so the backup never holds up reads and writes for
// longer than one step, and holds every write made before that step. A
// backup begun on one open vault is dropped when the vault was locked,
// replaced or rekeyed meanwhile (the store's generation changed); nothing
// is recorded then, and the next unlock or write asks again.
class SteppedBackup {
 public:
  // Pages copied per step by the program's background backup.
  static constexpr int kPagesPerStep = 128;

  // With the mutex: a backup of `kind` when one is due, its copy started
  // and held by the open vault; nothing when none is due or the vault is
  // locked. A failure to start is recorded as the backup's failure.
  static std::optional<SteppedBackup> begin(VaultStore& store, BackupKind kind);

  // With the mutex: copies up to `pages` more pages; true once nothing is
  // left to copy (the copy whole, failed, or dropped).
  bool copy(VaultStore& store, int pages);

  // Without the mutex: seals the copy, reads it back as a restore would and
  // writes it into the backup folder under a temporary name.
  void seal();

  // With the mutex: gives the file its name and rotates its kind, and notes
  // the writes it holds; or records (and logs) why the backup failed.
  void finish(VaultStore& store);

 private:
  SteppedBackup(BackupKind kind, std::uint64_t generation, std::string day, std::filesystem::path folder)
      : kind_(kind), generation_(generation), day_(std::move(day)), folder_(std::move(folder)) {}
  bool current(const VaultStore& store) const;
  void fail(VaultError e) {
    if (!failure_) failure_ = e;
  }

  BackupKind kind_;
  std::uint64_t generation_;
  std::string day_;
  std::filesystem::path folder_;
  // Taken over from the open vault once the copy is whole.
  std::unique_ptr<BackupWriter> writer_;
  // The store's write count, and the time, at the last copy step.
  std::uint64_t writes_copied_ = 0;
  UtcTime copied_at_{};
  std::optional<VaultError> failure_;
  bool dropped_ = false;
};

// Hands the backups to the store's lifecycle: the backups due after every
// unlock and every successful write (auto_backup), and the backup after a
// recovery-key renewal. The program does this for its one store.
void connect_backups(VaultStore& store);

}  // namespace pelko::vault
