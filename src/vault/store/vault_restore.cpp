#include "vault/store/vault_restore.h"

#include "base/hex.h"
#include "vault/backup/backup_open.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/crypto/recovery_key.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"
#include "vault/db/salvage_merge.h"
#include "vault/store/quarantine.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/vault_backups.h"
#include "vault/store/vault_create.h"
#include "vault/store/vault_files.h"
#include "vault/store/vault_open.h"
#include "vault/store/vault_salvage.h"

namespace pelko::vault {
namespace {

enum class Reached { open, rebuilt };

// Whether this user's device wrap in the key file opens the master key.
bool device_wrap_opens(const VaultStore& store) {
  const auto keys = load_keys_file(store);
  return keys.ok() && unwrap_amk_device(*keys).ok();
}

// Brings a locked vault to the open state for a restore, or rebuilds it from
// the backup when that is all that is left.
Result<Reached> reach_vault(VaultStore& store, const BackupFile& file, std::optional<std::string_view> recovery_key,
                            const std::vector<SalvagedRow>* salvaged) {
  const auto exists = vault_paths_status(store.data_dir);
  PELKO_TRY(acquire_instance_lock(store));
  if (exists.ok() && !*exists) {
    PELKO_TRY(rebuild_from_backup(store, file, recovery_key, /*quarantine=*/false, salvaged));
    return Reached::rebuilt;
  }
  const Status device = open_with_device_key(store);
  if (device.ok()) return Reached::open;
  // A vault written by a newer program is left exactly as it is.
  if (device.error() == VaultError::db_too_new) return VaultError::db_too_new;
  // The recovery key reaches the master key the device wrap holds, and so
  // the same database key: once the device wrap has opened, the database
  // fails under either, and trying the recovery key would only cost a
  // derivation (seconds on a busy machine) before the rebuild.
  if (recovery_key && !device_wrap_opens(store)) {
    const Status recovered = open_with_recovery_key(store, *recovery_key);
    if (recovered.ok()) return Reached::open;
    if (recovered.error() == VaultError::db_too_new) return VaultError::db_too_new;
  }
  PELKO_TRY(rebuild_from_backup(store, file, recovery_key, /*quarantine=*/true, salvaged));
  return Reached::rebuilt;
}

// A checked copy with the salvaged rows taken in, the newer of each record.
Result<BackupCopy> with_salvaged(Result<BackupCopy> copy, const std::vector<SalvagedRow>* salvaged) {
  if (!copy || salvaged == nullptr) return copy;
  PELKO_TRY(merge_newer_rows(copy->connection(), *salvaged));
  return copy;
}

// The backup's checked copy, opened with the recovery key from its header
// when given, else with the open vault's own master key.
Result<BackupCopy> backup_copy(const VaultStore& store, const BackupFile& file,
                               std::optional<std::string_view> recovery_key,
                               const std::vector<SalvagedRow>* salvaged) {
  const auto staging = store.paths().staging();
  if (!recovery_key) {
    return with_salvaged(
        verify_backup_payload(file, store.unlocked->amk, staging, VaultError::backup_needs_recovery_key), salvaged);
  }
  const auto amk = open_amk_with_recovery_key(file.header(), *recovery_key);
  if (!amk) return amk.error();
  return with_salvaged(verify_backup_payload(file, *amk, staging, VaultError::backup_corrupt), salvaged);
}

// Moves the vault's files aside and makes the vault anew under `amk` and
// `recovery`, holding the backup's rows, then opens it.
Status recreate_vault(VaultStore& store, const SecretKey& amk, RecoveryWrap recovery, const BackupCopy& rows,
                      bool quarantine) {
  end_unlocked(store);
  if (quarantine) {
    const auto folder = quarantine_vault_files(store);
    if (!folder) return folder.error();
  }
  PELKO_TRY(create_database(store, amk, std::move(recovery), rows));
  return open_with_device_key(store);
}

}  // namespace

Status restore_backup(VaultStore& store, const std::filesystem::path& path,
                      std::optional<std::string_view> recovery_key, bool with_salvage) {
  const auto file = read_backup_file(path);
  if (!file) return file.error();
  std::optional<std::vector<SalvagedRow>> salvaged;
  if (!store.unlocked && with_salvage) {
    auto rows = salvage_vault(store, recovery_key);
    if (!rows) return rows.error();
    salvaged = std::move(*rows);
  }
  const std::vector<SalvagedRow>* salvaged_rows = salvaged ? &*salvaged : nullptr;
  if (!store.unlocked) {
    const auto reached = reach_vault(store, *file, recovery_key, salvaged_rows);
    if (!reached) return reached.error();
    if (*reached == Reached::rebuilt) return Status::Ok();
  }
  const auto copy = backup_copy(store, *file, recovery_key, salvaged_rows);
  if (!copy) return copy.error();
  const Status safety = make_backup(store, kRestoreSafetyPrefix);
  if (safety.ok()) {
    // A damaged page can pass for zeros in the safety backup and fail only
    // when the rows are replaced: such a vault is made anew as below.
    const Status copied = copy_all_rows(store.unlocked->conn, copy->connection());
    if (copied.ok() || explain_failure(store.unlocked->conn, copied.error()) != VaultError::db_damaged) return copied;
  } else if (safety.error() == VaultError::disk_full) {
    // A full disk holds back every way on, and says so.
    return safety.error();
  }
  // What is wrong with the vault being replaced (damage, a database emptied
  // under the program, a backup folder that takes no file) never keeps a
  // good backup out: its files are kept aside in place of a backup of them,
  // and the vault made anew with its own keys and the backup's rows.
  const SecretKey amk = store.unlocked->amk.clone();
  return recreate_vault(store, amk, store.unlocked->keys.recovery, *copy, /*quarantine=*/true);
}

Status rebuild_from_backup(VaultStore& store, const BackupFile& file,
                           std::optional<std::string_view> recovery_key, bool quarantine,
                           const std::vector<SalvagedRow>* salvaged) {
  if (!recovery_key) return VaultError::backup_needs_recovery_key;
  const auto opened = open_recovery_wrap(file.header(), *recovery_key);
  if (!opened) return opened.error();
  const SecretKey& amk = opened->amk;
  const auto copy =
      with_salvaged(verify_backup_payload(file, amk, store.paths().staging(), VaultError::backup_corrupt), salvaged);
  if (!copy) return copy.error();

  // The same recovery key, salt and parameters give the same key-encryption
  // key, so every backup of this vault keeps opening with the new one's keys;
  // the one that opened the backup seals the new wrap.
  const auto canonical = parse_recovery_key(*recovery_key);
  if (!canonical) return canonical.error();
  const auto salt = hex_decode(file.header().rk_salt);
  if (!salt) return VaultError::backup_corrupt;
  auto wrap = seal_recovery_wrap(amk, opened->kek, canonical->text(), *salt, file.header().kdf);
  if (!wrap) return wrap.error();
  return recreate_vault(store, amk, std::move(*wrap), *copy, quarantine);
}

}  // namespace pelko::vault
