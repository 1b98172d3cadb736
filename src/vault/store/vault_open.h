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
// the member again.
Result<DbConnection> open_database(const VaultStore& store, KeysFile& keys, const SecretKey& amk);

// vault_open: nothing to do when the vault is open. Otherwise takes the
// instance lock, settles a pending key file, loads the key set, unwraps the
// master key through the device wrap, opens the database and unlocks (which
// takes the day's automatic backup). On failure the vault stays locked and
// the instance lock, once taken, stays held.
Status open_with_device_key(VaultStore& store);

}  // namespace pelko::vault
