// Creating a vault: a new master key, recovery key and database key, an
// empty encrypted database and its key file.
#pragma once

#include <vector>

#include "base/result.h"
#include "base/secret.h"
#include "vault/backup/backup_open.h"
#include "vault/crypto/keys_file.h"
#include "vault/db/stored_record.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

// vault_create: `already_exists` when a vault is there (also when one
// appeared while the instance lock was being taken), `keys_missing` for a
// database without a key file, `io` when the vault files cannot be looked at;
// the instance lock's codes; then the codes of the key material and of
// create_database. The vault is locked afterwards (also one that was open
// but whose files are gone); its recovery key can be shown until the user
// confirms having saved it.
Status create_vault(VaultStore& store);

// Puts a new vault in place: a new database key wrapped under `amk` with
// `recovery` and a new device wrap, a new database holding `records`, and its
// key file. Built in an order that leaves, at every moment, either no new
// vault, or the complete new database with "keys.json.pending" (which the
// next settle completes), or the complete vault:
//   1. the database under a temporary name, 2. "keys.json.pending",
//   3. the database renamed to "tesmaron.db", 4. the key file renamed to
//   "keys.json".
// Neither rename ever replaces what is there (`already_exists`), so an
// existing vault is never overwritten. Side files ("-journal", "-wal",
// "-shm") of a database that is no longer there are removed before the new
// database takes its name, so the engine cannot apply them to it. On failure the temporary database is
// removed, and so is the pending key file unless the new database is already
// in place. A record with an invalid key is `backup_corrupt`.
Status create_database(VaultStore& store, const SecretKey& amk, RecoveryWrap recovery,
                       const std::vector<StoredRecord>& records);

// The same, the new database holding the rows of a backup's checked copy
// exactly as they are stored there (copy_all_rows).
Status create_database(VaultStore& store, const SecretKey& amk, RecoveryWrap recovery, const BackupCopy& rows);

}  // namespace pelko::vault
