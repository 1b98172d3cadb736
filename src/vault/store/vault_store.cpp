#include "vault/store/vault_store.h"

#include "base/file_io.h"

namespace pelko::vault {

VaultState vault_state(const VaultStore& store) {
  if (store.unlocked) return VaultState::open;
  return store.lock_file ? VaultState::held : VaultState::idle;
}

Status acquire_instance_lock(VaultStore& store) {
  if (store.lock_file) return Status::Ok();
  PELKO_TRY(create_private_dirs(store.data_dir));
  auto lock = InstanceLock::take(store.paths().lock());
  if (!lock.ok()) return lock.error();
  store.lock_file.emplace(std::move(*lock));
  // The lock is the moment the data folder is known to be this process's
  // alone: nothing else writes a staging file now.
  tighten_data_folder(store.data_dir);
  remove_stale_staging(store.paths().staging());
  remove_stale_vault_copies(store.data_dir);
  return Status::Ok();
}

void end_unlocked(VaultStore& store) {
  store.unlocked.reset();
  ++store.generation;
}

void set_unlocked(VaultStore& store, SecretKey amk, KeysFile keys, DbConnection conn) {
  end_unlocked(store);
  store.unlocked.emplace(UnlockedVault{std::move(keys), std::move(conn), std::move(amk), nullptr});
  store.writes = 0;
  store.writes_backed_up = 0;
  store.unbacked_since.reset();
  store.interim_begun_at.reset();
  run_auto_backup(store);
}

void run_auto_backup(VaultStore& store) {
  if (store.backups.auto_backup) store.backups.auto_backup(store);
}

void note_write(VaultStore& store) {
  ++store.writes;
  if (!store.unbacked_since) store.unbacked_since = utc_now();
}

void lock_vault(VaultStore& store) {
  end_unlocked(store);
  store.lock_file.reset();  // closing the file releases the lock
}

}  // namespace pelko::vault
