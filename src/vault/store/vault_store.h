// The vault's one in-memory state and its lifecycle.
//
// The program keeps exactly one VaultStore behind the vault mutex; every
// operation here is called with that mutex held. The store is made locked,
// without the instance lock, and touches no file until an operation needs the
// vault files. Whether a vault exists on disk is read from the data folder
// each time (vault_files.h), never cached.
//
//   state  instance lock  unlocked
//   Idle   no             no        at start-up, and after lock_vault
//   Held   yes            no        after create, wipe, or a failed open
//   Open   yes            yes       after a successful open
//
// The instance lock, once taken, is kept until lock_vault or the end of the
// process; a wipe keeps it, so the same window can create a new vault at once
// while another instance still gets `in_use`.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "base/secret.h"
#include "vault/backup/backup_export.h"
#include "vault/crypto/keys_file.h"
#include "vault/db/db_connection.h"
#include "vault/store/instance_lock.h"
#include "vault/store/vault_files.h"

namespace pelko::vault {

// The open vault. `conn` was opened with the database key that `keys` yields
// under `amk`; that key itself is never kept. The master key zeroes itself
// when the unlocked state is released.
struct UnlockedVault {
  KeysFile keys;  // as loaded, and as last written
  DbConnection conn;
  SecretKey amk;
  // A backup while its database copy is made from `conn` between other
  // commands (SteppedBackup); released before the connection closes.
  std::unique_ptr<BackupWriter> backup_copy;
};

struct VaultStore;

// The backups that hang off the lifecycle. Both are optional: a store without
// them takes no backups (and reports a renewal's backup as not saved).
struct BackupHooks {
  // The day's automatic backup: after every unlock and every successful
  // record write. It logs its own failure and never reports it.
  std::function<void(VaultStore&)> auto_backup;
  // One backup of the open vault under the given name prefix.
  std::function<Status(VaultStore&, std::string_view prefix)> make_backup;
};

struct VaultStore {
  explicit VaultStore(std::filesystem::path dir) : data_dir(std::move(dir)) {}

  VaultPaths paths() const { return VaultPaths(data_dir); }

  // The data folder, fixed at start-up.
  std::filesystem::path data_dir;
  // Held while this process has the instance lock.
  std::optional<InstanceLock> lock_file;
  // Present while the vault is open; implies `lock_file`.
  std::optional<UnlockedVault> unlocked;
  BackupHooks backups;
  // Why the last automatic backup failed; cleared by the next one that is
  // written. Shown to the user, so a failing backup is never silent.
  std::optional<VaultError> auto_backup_failure;
  // The UTC date (eight digits) on which the day's backup last failed: it is
  // not tried again that day, so a failing backup never costs every write.
  std::string auto_backup_failed_day;
  // Changes whenever the open vault ends, is replaced or gets new keys: work
  // begun on the open vault between commands (the day's backup) is dropped
  // when it finds another generation.
  std::uint64_t generation = 0;
  // The writes made to the open vault (note_write), and how many of them
  // the newest backup holds: the backups at close and after a long stretch
  // of writing are due only while these differ.
  std::uint64_t writes = 0;
  std::uint64_t writes_backed_up = 0;
  // When the oldest write that no backup holds was made, and when the last
  // backup after a stretch of writing was begun.
  std::optional<UtcTime> unbacked_since;
  std::optional<UtcTime> interim_begun_at;
  // How long writes may stay in no backup while the program runs, before
  // the backup after a stretch of writing is due.
  std::chrono::milliseconds interim_backup_after = std::chrono::minutes{30};
};

enum class VaultState { idle, held, open };
VaultState vault_state(const VaultStore& store);

// Takes the instance lock once and keeps it: creates the data folder (with
// its parents) and "tesmaron.lock" when missing. `in_use` when another
// process holds it, `no_access` when the data folder denies this user, `io`
// for any other failure. Once it holds the lock it
// narrows the data folder to owner-only access and clears stale staging
// files and copies of the vault's files (vault_files.h); neither can fail the call.
Status acquire_instance_lock(VaultStore& store);

// Ends the unlocked state, if any: the master key is zeroed, the key set
// dropped, a day's backup still copying dropped, the database closed. The
// instance lock stays; the generation changes.
void end_unlocked(VaultStore& store);

// Enters the unlocked state with the given keys and connection (ending a
// previous one first; the vault then counts no write yet), then runs the
// day's automatic backup. Never fails.
void set_unlocked(VaultStore& store, SecretKey amk, KeysFile keys, DbConnection conn);

// The day's automatic backup through the store's hook, if it has one: after
// an unlock and after every successful record write.
void run_auto_backup(VaultStore& store);

// Counts a change to the open vault's records (a record write, a restore):
// a backup that holds it is due at close, and once no backup has held it
// for a long stretch of use.
void note_write(VaultStore& store);

// Ends the unlocked state and releases the instance lock. Never fails; on an
// idle store it does nothing.
void lock_vault(VaultStore& store);

}  // namespace pelko::vault
