/*
 * Deletes a vault's files from its data folder and stops at the first step that fails. wipe_vault
 * holds the instance lock and has ended the unlocked state before it removes anything, so the
 * files go while the vault is closed. Paths with fixed names are removed one by one;
 * remove_leftovers finds the others by listing the folder and matching their names.
 */
#include "vault/store/vault_wipe.h"

#include <string>
#include <system_error>

#include "base/atomic_write.h"
#include "base/fs_faults.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;

// Quarantine folders and temporary siblings left in the data folder.
Status remove_leftovers(const fs::path& dir) {
  if (fs_fault(FsStep::list)) return VaultError::io;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return VaultError::io;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return VaultError::io;
    const std::string name = it->path().filename().string();
    if (name.starts_with(kQuarantinePrefix)) {
      PELKO_TRY(remove_dir_if_exists(it->path()));
    } else if (is_temp_sibling_name(name)) {
      PELKO_TRY(remove_file_if_exists(it->path()));
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop just stops; only ec
  // tells that from a finished listing.
  return ec ? Status(VaultError::io) : Status::Ok();
}

}  // namespace

Status wipe_vault(VaultStore& store, bool remove_backups) {
  PELKO_TRY(acquire_instance_lock(store));
  end_unlocked(store);
  const VaultPaths paths = store.paths();
  PELKO_TRY(remove_file_if_exists(paths.db()));
  for (std::string_view suffix : kDbSideSuffixes) {
    PELKO_TRY(remove_file_if_exists(paths.db_side(suffix)));
  }
  PELKO_TRY(remove_dir_if_exists(paths.staging()));
  PELKO_TRY(remove_leftovers(paths.dir));
  if (remove_backups) PELKO_TRY(remove_dir_if_exists(paths.backups()));
  PELKO_TRY(remove_file_if_exists(paths.pending_keys()));
  PELKO_TRY(remove_file_if_exists(paths.renewal_undo()));
  return remove_file_if_exists(paths.keys());
}

}  // namespace pelko::vault
