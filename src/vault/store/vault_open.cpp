#include "vault/store/vault_open.h"

#include "base/disk_space.h"
#include "base/file_io.h"
#include "base/hex.h"
#include "base/log.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/db/open_db.h"
#include "vault/db/page_salvage.h"
#include "vault/db/rekey_export.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/store_warnings.h"

namespace pelko::vault {

Status settle_pending_keys(VaultStore& store) {
  const VaultPaths paths = store.paths();
  if (!path_exists(paths.pending_keys())) return Status::Ok();
  if (path_exists(paths.keys())) return Status::Ok();
  if (!path_exists(paths.db())) return remove_file_if_exists(paths.pending_keys());
  // A key file that appeared meanwhile is never replaced: the pending one
  // then stays beside it, as above.
  const Status moved = rename_file_no_replace(paths.pending_keys(), paths.keys());
  if (!moved.ok() && moved.error() == VaultError::already_exists) return Status::Ok();
  return moved;
}

Result<bool> settle_renewal(VaultStore& store) {
  const VaultPaths paths = store.paths();
  if (!path_exists(paths.renewal_undo())) return false;
  const auto undo = read_keys_file(paths.renewal_undo());
  if (!undo.ok()) {
    log_warning(kStoreLogTarget, kWarnRenewalUndoUnreadable);
    return false;
  }
  const auto current = read_keys_file(paths.keys());
  if (current.ok()) {
    const bool still_earlier = current->recovery.amk_wrapped == undo->recovery.amk_wrapped;
    // A renewed key set always holds its new key until the user confirms it.
    const bool confirmed = !current->recovery.rk_text_wrapped;
    if (still_earlier || confirmed) {
      PELKO_TRY(remove_file_if_exists(paths.renewal_undo()));
      return false;
    }
  }
  // A rename needs no room: it works on a full disk too.
  PELKO_TRY(rename_file(paths.renewal_undo(), paths.keys()));
  return true;
}

Result<KeysFile> load_keys_file(const VaultStore& store) {
  auto keys = read_keys_file(store.paths().keys());
  if (!keys.ok() && keys.error() == VaultError::not_initialized && path_exists(store.paths().db())) {
    return VaultError::keys_missing;
  }
  return keys;
}

namespace {

// The database under the previous key, rekeyed to `dbk`.
Result<DbConnection> finish_interrupted_renewal(const VaultStore& store, const KeysFile& keys,
                                                const SecretKey& amk, const SecretKey& dbk) {
  auto previous = unwrap_prev_dbk(keys, amk);
  if (!previous.ok()) return previous.error();
  if (!*previous) return VaultError::db_key_wrong;
  auto conn = open_encrypted_db(store.paths().db(), (*previous)->span(), false);
  if (!conn.ok()) return conn.error();
  // Refused before the rewrite starts, so nothing changes until there is room.
  const std::uint64_t room_needed = rekey_room_needed(store.paths().db());
  PELKO_TRY(require_free_space(store.data_dir, room_needed));
  if (const Status rekeyed = rekey_database(*conn, dbk.span()); !rekeyed.ok()) {
    return explain_by_free_space(rekeyed.error(), store.data_dir, room_needed);
  }
  return conn;
}

// A file that opens under neither key may only have lost its salt, which
// the engine reads from its first 16 bytes: damaged, not under another key,
// when its pages open with the salt the key file keeps.
VaultError judge_by_kept_salt(const VaultStore& store, const KeysFile& keys, const SecretKey& amk,
                              const SecretKey& dbk, VaultError failure) {
  if (failure != VaultError::db_key_wrong) return failure;
  const auto salt = db_salt_of(keys);
  if (!salt) return failure;
  std::vector<DbKey> db_keys{dbk.span()};
  const auto previous = unwrap_prev_dbk(keys, amk);
  if (previous.ok() && *previous) db_keys.push_back((*previous)->span());
  const auto opens = pages_open_with_salt(store.paths().db(), db_keys, *salt);
  return opens.ok() && *opens ? VaultError::db_damaged : failure;
}

// `keys` as the open database settles them: without a previous key, and
// with the salt of the file the database key opened.
KeysFile settled_keys(const KeysFile& keys, const DbConnection& conn) {
  KeysFile settled = keys;
  settled.dbk_prev_wrapped.reset();
  if (const auto salt = database_salt(conn); salt.ok()) settled.db_salt = hex_encode(*salt);
  return settled;
}

}  // namespace

Result<DbConnection> open_database(const VaultStore& store, KeysFile& keys, const SecretKey& amk) {
  auto dbk = unwrap_dbk(keys, amk);
  if (!dbk.ok()) return dbk.error();
  auto conn = open_encrypted_db(store.paths().db(), dbk->span(), false);
  if (!conn.ok() && conn.error() == VaultError::db_key_wrong) {
    conn = finish_interrupted_renewal(store, keys, amk, *dbk);
  }
  if (!conn.ok()) return judge_by_kept_salt(store, keys, amk, *dbk, conn.error());

  KeysFile settled = settled_keys(keys, *conn);
  if (settled != keys) {
    if (!write_keys_file(settled, store.paths().keys()).ok()) {
      log_warning(kStoreLogTarget, keys.dbk_prev_wrapped ? kWarnPrevKeyNotDropped : kWarnDbSaltNotKept);
    }
    // The database is under the current key either way: the previous key
    // has no use left in memory, and the salt is the file's.
    keys = std::move(settled);
  }
  return conn;
}

Result<bool> prepare_open(VaultStore& store) {
  PELKO_TRY(acquire_instance_lock(store));
  PELKO_TRY(check_data_folder_access(store.data_dir));
  PELKO_TRY(settle_pending_keys(store));
  return settle_renewal(store);
}

void unlock_after_open(VaultStore& store, SecretKey amk, KeysFile keys, DbConnection conn, bool renewal_undone) {
  set_unlocked(store, std::move(amk), std::move(keys), std::move(conn));
  if (!renewal_undone || !store.backups.make_backup) return;
  const Status backup = store.backups.make_backup(store, kRenewalBackupPrefix);
  if (!backup.ok()) {
    log_warning(kStoreLogTarget, std::string(kWarnRenewalBackupFailed) + std::string(error_code_name(backup.error())));
  }
}

Status open_with_device_key(VaultStore& store) {
  if (store.unlocked) return Status::Ok();
  const auto undone = prepare_open(store);
  if (!undone.ok()) return undone.error();
  auto keys = load_keys_file(store);
  if (!keys.ok()) return keys.error();
  auto amk = unwrap_amk_device(*keys);
  if (!amk.ok()) return amk.error();
  auto conn = open_database(store, *keys, *amk);
  if (!conn.ok()) return conn.error();
  unlock_after_open(store, std::move(*amk), std::move(*keys), std::move(*conn), *undone);
  return Status::Ok();
}

}  // namespace pelko::vault
