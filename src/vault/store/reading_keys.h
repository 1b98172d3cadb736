// The keys that read the vault's files without opening the vault: for a
// salvage of a database that no longer opens, and for the record counts of
// the backups offered for a restore.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/secret.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

struct ReadingKeys {
  SecretKey amk;
  // The database key, then the previous one of a renewal that did not end.
  std::vector<SecretKey> db_keys;
  // The database file's salt as the key file keeps it (empty when it does
  // not), for a file whose first 16 bytes are damaged.
  std::vector<std::uint8_t> db_salt;
};

// The open vault's keys; or, once the instance lock is taken, those of
// keys.json under this user account's device wrap, and when that does not
// open it, under `recovery_key` through the key file's recovery wrap. The
// codes of the lock and of the key file (`not_initialized`, `keys_missing`,
// `keys_corrupt`, `io`), and of the wrap that was tried last
// (`device_key_failed` without a recovery key, `recovery_key_invalid`,
// `recovery_key_wrong`).
Result<ReadingKeys> reading_keys(VaultStore& store, std::optional<std::string_view> recovery_key);

}  // namespace pelko::vault
