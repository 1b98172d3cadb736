// Opening the vault: settling a key file left pending by an interrupted
// creation, loading the key set, opening the database under it, and the open
// through this Linux user account's device wrap.
#pragma once

#include "base/result.h"
#include "base/secret.h"
#include "vault/crypto/keys_file.h"
#include "vault/db/db_connection.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

// Finishes or undoes an interrupted creation. With "keys.json.pending" and
// no "keys.json": renamed into place when "tesmaron.db" exists, removed
// otherwise. Beside an existing "keys.json" the pending file stays. `io`.
Status settle_pending_keys(VaultStore& store);

// Ends a recovery-key renewal the user has not confirmed (recovery_ops.h):
// with "keys.json.onceki" beside a keys.json that holds the renewed key set
// and still the new recovery key to show, that file is put back in
// keys.json's place, so the key the user holds opens the vault again (the
// database, whichever of the two keys it is under, follows at the open).
// With a keys.json that is still the earlier set, or whose new key the user
// confirmed, the file is only removed. True when keys.json was put back.
// `io`; a file that does not read as a key set is left alone (logged).
Result<bool> settle_renewal(VaultStore& store);

// The key set in "keys.json": `keys_missing` when the file does not exist but
// the database does, `not_initialized` when neither exists; `io` and
// `keys_corrupt` from reading it.
Result<KeysFile> load_keys_file(const VaultStore& store);

// Opens "tesmaron.db" with the database key of `keys` under `amk`.
//
// If that key does not open it and the key set holds a previous database key,
// a renewal was interrupted before the database was rekeyed: the database is
// opened with the previous key and rekeyed to the current one (`disk_full`,
// with nothing changed, when the file system lacks the room). Once the
// database is under the current key, a previous key is dropped from `keys`
// and keys.json rewritten without it; a failure of that rewrite is only
// logged, since the file still opens the database and the next open drops
// the member again. The same rewrite keeps the database's salt in `keys`
// when keys.json lacks it or holds another (an older key file, a file
// rewritten by an older program).
//
// A file that opens under neither key is `db_damaged` rather than
// `db_key_wrong` when its pages open with the salt keys.json keeps: only
// its first 16 bytes, the salt, are damaged, and a salvage reads it.
Result<DbConnection> open_database(const VaultStore& store, KeysFile& keys, const SecretKey& amk);

// What every open does before it reads the key set: takes the instance
// lock, checks the data folder's access, settles a pending key file and an
// unconfirmed renewal. True when a renewal was undone.
Result<bool> prepare_open(VaultStore& store);

// Enters the unlocked state after an open (set_unlocked); after an undone
// renewal also takes a backup under the keys put back (its failure logged).
void unlock_after_open(VaultStore& store, SecretKey amk, KeysFile keys, DbConnection conn, bool renewal_undone);

// vault_open: nothing to do when the vault is open. Otherwise takes the
// instance lock, checks the data folder's access, settles a pending key file
// and an unconfirmed renewal, loads the key set, unwraps the master key
// through the device wrap, opens the database and unlocks (which takes the
// day's automatic backup; after a renewal was undone, a backup under the
// restored keys is taken as well, so the newest backup opens with the key
// the user holds). On failure the vault stays locked and the instance lock,
// once taken, stays held.
Status open_with_device_key(VaultStore& store);

}  // namespace pelko::vault
