#include "vault/store/recovery_ops.h"

#include <string>

#include "base/disk_space.h"
#include "base/log.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/crypto/recovery_key.h"
#include "vault/db/rekey_export.h"
#include "vault/store/store_warnings.h"
#include "vault/store/vault_open.h"

namespace pelko::vault {

Status open_with_recovery_key(VaultStore& store, std::string_view typed_key) {
  end_unlocked(store);
  PELKO_TRY(acquire_instance_lock(store));
  PELKO_TRY(settle_pending_keys(store));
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
  set_unlocked(store, std::move(*amk), std::move(*keys), std::move(*conn));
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
  return Status::Ok();
}

namespace {

// After a rekey that did not complete: keys.json goes back to the key set the
// vault was opened with, holding the new database key as the previous one in
// case the file did take it after all, and the database is opened afresh
// under it. The old recovery key, the only one the user has seen, keeps
// opening the vault. When either step fails the vault is locked: keys.json
// then still holds the renewed set, which opens the database under either
// key, and the next open completes the renewal.
void undo_renewal(VaultStore& store, const SecretKey& new_dbk) {
  UnlockedVault& open = *store.unlocked;
  KeysFile restored = open.keys;
  auto reopened = [&]() -> Result<DbConnection> {
    PELKO_TRY(set_prev_dbk(restored, open.amk, new_dbk));
    PELKO_TRY(write_keys_file(restored, store.paths().keys()));
    open.conn.close();
    return open_database(store, restored, open.amk);
  }();
  if (!reopened.ok()) {
    lock_vault(store);
    return;
  }
  open.conn = std::move(*reopened);
  open.keys = std::move(restored);
}

}  // namespace

Result<RenewResult> renew_recovery(VaultStore& store) {
  if (!store.unlocked) return VaultError::locked;
  UnlockedVault& open = *store.unlocked;
  const auto keys_path = store.paths().keys();
  const std::uint64_t room_needed = rekey_room_needed(store.paths().db());
  PELKO_TRY(require_free_space(store.data_dir, room_needed));

  auto current_dbk = unwrap_dbk(open.keys, open.amk);
  if (!current_dbk.ok()) return current_dbk.error();
  auto renewed = renew_key_material(*current_dbk);
  if (!renewed.ok()) return renewed.error();
  PELKO_TRY(write_keys_file(renewed->keys, keys_path));

  if (const Status rekeyed = rekey_database(open.conn, renewed->dbk.span()); !rekeyed.ok()) {
    // Judged before the undo, which may give some room back.
    const VaultError why = explain_by_free_space(rekeyed.error(), store.data_dir, room_needed);
    undo_renewal(store, renewed->dbk);
    return why;
  }

  KeysFile settled = std::move(renewed->keys);
  settled.dbk_prev_wrapped.reset();
  if (!write_keys_file(settled, keys_path).ok()) log_warning(kStoreLogTarget, kWarnPrevKeyNotDropped);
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
