#include "vault/store/vault_create.h"

#include <functional>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/hex.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"
#include "vault/store/vault_open.h"

namespace pelko::vault {
namespace {

// Metadata that cannot be read might hide a vault: refused as `io` rather
// than taken for an empty folder.
Status check_no_vault(const VaultStore& store) {
  auto exists = vault_paths_status(store.data_dir, UnreadablePath::io);
  if (!exists.ok()) return exists.error();
  if (*exists) return VaultError::already_exists;
  return Status::Ok();
}

// Side files of a database that is no longer there (removed by hand, or by
// a wipe cut short) would be taken for the new database's own: the engine
// rolls an old journal, or applies an old log, onto whatever database next
// takes the name, and the new vault would not open. They are removed only
// when no database is there; beside an existing one they stay, and the
// rename that follows refuses to replace it.
Status remove_orphan_side_files(const VaultPaths& paths) {
  switch (probe_path(paths.db())) {
    case Presence::present:
      return Status::Ok();
    case Presence::denied:
      return VaultError::no_access;
    case Presence::unknown:
      return VaultError::io;
    case Presence::absent:
      break;
  }
  for (std::string_view suffix : kDbSideSuffixes) PELKO_TRY(remove_file_if_exists(paths.db_side(suffix)));
  return Status::Ok();
}

}  // namespace

Status create_vault(VaultStore& store) {
  PELKO_TRY(check_no_vault(store));
  PELKO_TRY(acquire_instance_lock(store));
  // Another instance may have created a vault before this one got the lock.
  PELKO_TRY(check_no_vault(store));
  // A vault still open here has lost its files: its connection must not
  // outlive them, and the new vault starts locked.
  end_unlocked(store);
  PELKO_TRY(settle_pending_keys(store));
  const SecretKey amk = SecretKey::random();
  auto material = new_key_material(amk);
  if (!material.ok()) return material.error();
  return create_database(store, amk, std::move(material->wrap), {});
}

namespace {

// create_database with what fills the new database's records.
Status create_filled_database(VaultStore& store, const SecretKey& amk, RecoveryWrap recovery,
                              const std::function<Status(const DbConnection&)>& fill) {
  const VaultPaths paths = store.paths();
  PELKO_TRY(create_private_dirs(paths.dir));
  const SecretKey dbk = SecretKey::random();
  auto keys = wrap_dbk(amk, dbk, std::move(recovery));
  if (!keys.ok()) return keys.error();

  // Removes the temporary database on every path; once renamed into place it
  // is no longer under that name and the removal finds nothing.
  TempFileGuard temp(temp_sibling_path(paths.db()));
  bool db_in_place = false;
  auto build = [&]() -> Status {
    // Made here, owner-only, rather than by the engine with its wider default.
    PELKO_TRY(create_empty_file(temp.path()));
    auto conn = open_encrypted_db(temp.path(), dbk.span(), true);
    if (!conn.ok()) return conn.error();
    PELKO_TRY(fill(*conn));
    // The salt beside the keys, for a file whose first 16 bytes are damaged
    // later; the first open writes it when this fails.
    if (const auto salt = database_salt(*conn); salt.ok()) keys->db_salt = hex_encode(*salt);
    conn->close();
    PELKO_TRY(write_keys_file(*keys, paths.pending_keys()));
    PELKO_TRY(remove_orphan_side_files(paths));
    PELKO_TRY(rename_file_no_replace(temp.path(), paths.db()));
    db_in_place = true;
    return rename_file_no_replace(paths.pending_keys(), paths.keys());
  };
  const Status built = build();
  // A pending key file beside the new database stays, so that the next settle
  // completes the creation; without it the file would pair with nothing (or
  // with a database that is not its own).
  if (!built.ok() && !db_in_place) (void)remove_file_if_exists(paths.pending_keys());
  return built;
}

}  // namespace

Status create_database(VaultStore& store, const SecretKey& amk, RecoveryWrap recovery,
                       const std::vector<StoredRecord>& records) {
  return create_filled_database(store, amk, std::move(recovery), [&](const DbConnection& conn) {
    return records.empty() ? Status() : replace_all_records(conn, records);
  });
}

Status create_database(VaultStore& store, const SecretKey& amk, RecoveryWrap recovery, const BackupCopy& rows) {
  return create_filled_database(store, amk, std::move(recovery),
                                [&](const DbConnection& conn) { return copy_all_rows(conn, rows.connection()); });
}

}  // namespace pelko::vault
