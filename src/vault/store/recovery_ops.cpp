#include "vault/store/recovery_ops.h"

#include <string>

#include "base/disk_space.h"
#include "base/file_io.h"
#include "base/log.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/crypto/recovery_key.h"
#include "vault/db/rekey_export.h"
#include "vault/store/store_warnings.h"
#include "vault/store/vault_files.h"
#include "vault/store/vault_open.h"

namespace pelko::vault {

Status open_with_recovery_key(VaultStore& store, std::string_view typed_key) {
  end_unlocked(store);
  const auto undone = prepare_open(store);
  if (!undone.ok()) return undone.error();
  auto keys = load_keys_file(store);
  if (!keys.ok()) return keys.error();
  auto amk = unwrap_amk_recovery(*keys, typed_key);
  if (!amk.ok()) return amk.error();
  auto conn = open_database(store, *keys, *amk);
  if (!conn.ok()) return conn.error();

  KeysFile rewrapped = *keys;
  if (wrap_amk_device(rewrapped, *amk).ok()) {
    PELKO_TRY(write_keys_file(rewrapped, store.paths().keys()));
    *keys = std::move(rewrapped);
  } else {
    // The recovery key proved itself and the database is open: refusing now
    // would only send the user back to the same key.
    log_warning(kStoreLogTarget, kWarnDeviceWrapKept);
  }
  unlock_after_open(store, std::move(*amk), std::move(*keys), std::move(*conn), *undone);
  return Status::Ok();
}

Result<SecretBytes> reveal_recovery(const VaultStore& store) {
  if (!store.unlocked) return VaultError::locked;
  auto canonical = unwrap_recovery_text(store.unlocked->keys, store.unlocked->amk);
  if (!canonical.ok()) return canonical.error();
  return format_recovery_key(canonical->text());
}

Status confirm_recovery_saved(VaultStore& store) {
  if (!store.unlocked) return VaultError::locked;
  KeysFile confirmed = store.unlocked->keys;
  confirmed.recovery.rk_text_wrapped.reset();
  PELKO_TRY(write_keys_file(confirmed, store.paths().keys()));
  store.unlocked->keys = std::move(confirmed);
  // The renewal, if one waited for this, is final: keys.json no longer
  // holds a key to show, which tells the next open so even if this removal
  // fails.
  (void)remove_file_if_exists(store.paths().renewal_undo());
  return Status::Ok();
}

namespace {

// After a rekey that did not complete: the key set the vault was opened with
// (kept in keys.json.onceki, holding the new database key as the previous
// one in case the file did take it after all) goes back in keys.json's
// place, and the database is opened afresh under it. The old recovery key,
// the only one the user has seen, keeps opening the vault. False when either
// step fails: the vault is locked then, and the next open puts the file back.
bool undo_renewal(VaultStore& store, KeysFile restored) {
  UnlockedVault& open = *store.unlocked;
  auto reopened = [&]() -> Result<DbConnection> {
    PELKO_TRY(rename_file(store.paths().renewal_undo(), store.paths().keys()));
    open.conn.close();
    return open_database(store, restored, open.amk);
  }();
  if (!reopened.ok()) {
    lock_vault(store);
    return false;
  }
  open.conn = std::move(*reopened);
  open.keys = std::move(restored);
  return true;
}

}  // namespace

Result<RenewResult> renew_recovery(VaultStore& store) {
  if (!store.unlocked) return VaultError::locked;
  UnlockedVault& open = *store.unlocked;
  const VaultPaths paths = store.paths();
  const std::uint64_t room_needed = rekey_room_needed(paths.db());
  PELKO_TRY(require_free_space(store.data_dir, room_needed));

  auto current_dbk = unwrap_dbk(open.keys, open.amk);
  if (!current_dbk.ok()) return current_dbk.error();
  auto renewed = renew_key_material(*current_dbk);
  if (!renewed.ok()) return renewed.error();
  // The rekey keeps the file's salt.
  renewed->keys.db_salt = open.keys.db_salt;
  // The way back, written before anything changes: the present key set, with
  // the new database key as the previous one, so it opens the database
  // whichever key the database is under.
  KeysFile undo = open.keys;
  PELKO_TRY(set_prev_dbk(undo, open.amk, renewed->dbk));
  PELKO_TRY(write_keys_file(undo, paths.renewal_undo()));
  if (const Status written = write_keys_file(renewed->keys, paths.keys()); !written.ok()) {
    (void)remove_file_if_exists(paths.renewal_undo());
    return written.error();
  }
  // A day's backup still copying would be sealed under the old master key.
  open.backup_copy.reset();
  ++store.generation;

  if (const Status rekeyed = rekey_database(open.conn, renewed->dbk.span()); !rekeyed.ok()) {
    // Judged before the undo, which may give some room back.
    const VaultError why = explain_by_free_space(rekeyed.error(), store.data_dir, room_needed);
    // Undone, nothing has changed and the reason stands; otherwise the vault
    // is locked until the next open puts the old key set back.
    return undo_renewal(store, std::move(undo)) ? why : VaultError::locked;
  }

  KeysFile settled = std::move(renewed->keys);
  settled.dbk_prev_wrapped.reset();
  if (!write_keys_file(settled, paths.keys()).ok()) log_warning(kStoreLogTarget, kWarnPrevKeyNotDropped);
  open.amk = std::move(renewed->amk);
  open.keys = std::move(settled);

  bool backup_saved = false;
  if (store.backups.make_backup) {
    const Status backup = store.backups.make_backup(store, kRenewalBackupPrefix);
    backup_saved = backup.ok();
    if (!backup_saved) {
      log_warning(kStoreLogTarget,
                  std::string(kWarnRenewalBackupFailed) + std::string(error_code_name(backup.error())));
    }
  }
  const SecretBytes display = format_recovery_key(renewed->recovery_key.text());
  return RenewResult{std::string(display.text()), backup_saved};
}

}  // namespace pelko::vault
