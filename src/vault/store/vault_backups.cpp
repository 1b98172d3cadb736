#include "vault/store/vault_backups.h"

#include <string>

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

}  // namespace

Status make_backup(VaultStore& store, std::string_view prefix) {
  const VaultPaths paths = store.paths();
  PELKO_TRY(create_private_dirs(paths.backups()));
  const std::filesystem::path target = free_backup_path(paths.backups(), prefix);
  if (!store.unlocked) return VaultError::locked;
  const UnlockedVault& open = *store.unlocked;
  PELKO_TRY(export_backup(open.conn, open.amk, open.keys, paths.staging(), target));
  return prune_backups(paths.backups(), prefix, backups_to_keep(prefix), target);
}

void auto_backup(VaultStore& store) {
  // The day is the UTC date: the first eight characters of the stamp.
  const std::string mark = std::string(kAutoBackupPrefix) + utc_timestamp_compact().substr(0, 8);
  if (has_entry_starting_with(store.paths().backups(), mark)) return;
  const Status made = make_backup(store, kAutoBackupPrefix);
  if (made.ok()) {
    store.auto_backup_failure.reset();
    return;
  }
  store.auto_backup_failure = made.error();
  log_warning(kStoreLogTarget, std::string(kWarnAutoBackupFailed) + std::string(error_code_name(made.error())));
}

void connect_backups(VaultStore& store) {
  store.backups.auto_backup = [](VaultStore& s) { auto_backup(s); };
  store.backups.make_backup = [](VaultStore& s, std::string_view prefix) { return make_backup(s, prefix); };
}

}  // namespace pelko::vault
