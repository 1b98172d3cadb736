// The vault's operations with the recovery key: opening with it instead of
// this Linux user account, showing it until the user confirms having saved
// it, and renewing it (a whole new key set, the database rekeyed).
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "base/secret.h"
#include "base/vault_error.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

// The name prefix of the backup taken after a renewal.
inline constexpr std::string_view kRenewalBackupPrefix = "rk-yenileme-sonrasi-";

// recovery_open, with the key as the user typed it. An open vault is locked
// first, so after any failure the vault is locked (the instance lock stays
// held once taken). Takes the lock, settles a pending key file, loads the key
// set, opens the master key with the recovery key (`recovery_key_invalid`
// before any key derivation, `recovery_key_wrong`), opens the database, then
// wraps the master key anew for this Linux user account and writes keys.json,
// so that the next open needs no recovery key. If the account cannot wrap it,
// the vault opens anyway and the previous device wrap stays (a warning is
// logged). Unlocking takes the day's automatic backup.
Status open_with_recovery_key(VaultStore& store, std::string_view typed_key);

// recovery_reveal: the recovery key in display form ("XXXX-XXXX-…", 29
// characters). `locked`; `recovery_key_hidden` once the user confirmed
// having saved it; `keys_corrupt`.
Result<SecretBytes> reveal_recovery(const VaultStore& store);

// recovery_confirm_saved: rewrites keys.json without the stored copy of the
// recovery key, also when it is already gone. `locked`; the writer's code,
// with the key set left unchanged. A renewal waiting for this becomes final:
// its way back (keys.json.onceki) is removed.
Status confirm_recovery_saved(VaultStore& store);

// The outcome of a renewal.
struct RenewResult {
  std::string recovery_key;  // display form; the holder zeroes it
  bool backup_saved = false;
};

// recovery_renew: a new master key, database key and recovery key.
//   0. `disk_full` when the file system lacks the room the rekey needs;
//      nothing has changed;
//   1. the way back is written to keys.json.onceki: the present key set,
//      holding the new database key as the previous one; then the new key
//      set, holding the current database key as the previous one, to
//      keys.json. On failure nothing has changed;
//   2. the database is rekeyed to the new key; on failure the code is
//      returned and keys.json.onceki is put back as keys.json, so the old
//      recovery key still opens the vault, which stays open. If that cannot
//      be done the vault is locked (instance lock released) and the answer
//      is `locked`: the next open puts the old key set back;
//   3. keys.json is rewritten without the previous key (a failure is only
//      logged; the next open drops it);
//   4. the vault continues under the new keys and a backup is taken under
//      kRenewalBackupPrefix; its failure is logged and reported as
//      backup_saved false.
// The renewal stays undoable until the user confirms having saved the new
// key (confirm_recovery_saved): a process that ends before that, at any
// point of the renewal or after it, comes back at the next open under the
// key set from before the renewal (settle_renewal), so the key the user
// holds keeps opening the vault, never a key only this answer carried.
// `locked`, `disk_full`, `keys_corrupt`, `crypto`, `device_key_failed`,
// `io`, and the database's codes.
Result<RenewResult> renew_recovery(VaultStore& store);

}  // namespace pelko::vault
