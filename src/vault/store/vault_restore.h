// Restoring a backup file the user picked: into the open vault, into a vault
// this machine can still open, or, when the vault cannot be opened or does
// not exist, by rebuilding the vault from the backup.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/backup/backup_file.h"
#include "vault/db/page_salvage.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

// backup_restore, with the file's checked path and the recovery key as typed
// (or none). A given recovery key is always tried on the backup's header,
// never on the vault's own key file, so a backup from before a renewal opens
// with the key of its time.
//
//   1. The file is read and checked; its code is returned, nothing changes.
//   2. A locked vault is reached first:
//      - no key file and no database: the instance lock is taken and the
//        vault rebuilt from the backup (no quarantine);
//      - otherwise the instance lock is taken and the vault opened through
//        this user account; failing that, with the recovery key. A vault
//        from a newer program (`db_too_new`) is never touched. When neither
//        open works, the vault is rebuilt with its files quarantined.
//   3. Into the open vault: the backup is decrypted and its database copy
//      checked (verify_backup_payload), with the recovery key when given,
//      else with the vault's own master key (`backup_needs_recovery_key`
//      when that does not open it); then a safety backup
//      ("geri-yukleme-oncesi-") is made, and only then are all rows replaced
//      by the backup's, exactly as stored there. When the safety backup
//      cannot be made for what is wrong with the vault (damage, a database
//      emptied under the program, a backup folder that takes no file), the
//      vault's files are moved aside instead (quarantine.h) and the vault
//      made anew with its own keys and the backup's rows; only a full disk
//      (`disk_full`) leaves the records as they were.
// After success the vault is open. A vault opened on the way stays open even
// when a later step fails.
//
// `with_salvage`, on a vault that is not open: before anything else, what
// its database file still holds is salvaged (vault_salvage.h; its codes end
// the restore) and taken into the backup's rows, the newer of each record
// by the time it was written, so the day's work the file kept is not lost
// to the backup. The salvaged rows go in exactly as they were stored.
Status restore_backup(VaultStore& store, const std::filesystem::path& path,
                      std::optional<std::string_view> recovery_key, bool with_salvage = false);

// Makes a new vault from a checked backup and the recovery key of its time
// (`backup_needs_recovery_key` without one): the backup's master key and
// records, a recovery wrap that the same recovery key opens (with the
// backup's salt and parameters), a new database key and a new device wrap.
// Nothing in the data folder changes until the backup has been decrypted
// and its copy checked. With `quarantine`, the present vault files are first
// moved aside (quarantine.h). Ends by opening the new vault through this
// user account, which takes the day's automatic backup. `salvaged` rows are
// taken into the backup's, the newer of each record.
Status rebuild_from_backup(VaultStore& store, const BackupFile& file,
                           std::optional<std::string_view> recovery_key, bool quarantine,
                           const std::vector<SalvagedRow>* salvaged = nullptr);

}  // namespace pelko::vault
