// The vault's backups of itself in the backup folder "yedekler": the day's
// automatic backup, the safety backup before a restore, and the backup after
// a recovery-key renewal. File names are the kind's prefix, the compact UTC
// time stamp and ".tmb"; a name already taken gets "-2", "-3", ... after a
// fresh stamp.
#pragma once

#include <string_view>

#include "base/result.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

inline constexpr std::string_view kAutoBackupPrefix = "otomatik-";
inline constexpr std::string_view kRestoreSafetyPrefix = "geri-yukleme-oncesi-";

// Logged, followed by the code's name, when the day's backup fails.
inline constexpr std::string_view kWarnAutoBackupFailed = "otomatik yedek alinamadi: ";

// Writes a backup of the open vault named after `prefix`, then rotates that
// kind. `io` (the folder cannot be made, or listed for rotation: the new file
// is then in place), `locked`, and the codes of export_backup (nothing is
// rotated then).
Status make_backup(VaultStore& store, std::string_view prefix);

// The day's automatic backup, at most one per UTC date: skipped when any
// entry of the backup folder (of whatever kind or extension) is named
// "otomatik-" followed by today's UTC date. A failure is logged as a warning
// and kept in the store's auto_backup_failure until a later one is written
// (the next unlock or write tries again); the unlock or write that triggered
// it goes on.
void auto_backup(VaultStore& store);

// Hands the two operations above to the store's lifecycle: the day's backup
// after every unlock and every successful write, and the backup after a
// recovery-key renewal. The program does this for its one store.
void connect_backups(VaultStore& store);

}  // namespace pelko::vault
