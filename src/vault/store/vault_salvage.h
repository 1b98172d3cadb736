// Salvaging what the vault's database file still holds when it no longer
// opens, so that a restore of a backup loses nothing the file kept: the rows
// on every page that still authenticates (page_salvage.h), from the file and
// from the rollback journal of a write that never ended. The files are only
// read; a restore moves them aside afterwards, whole.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/db/page_salvage.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

// The rows of "tesmaron.db" and "tesmaron.db-journal", read under the
// vault's database keys (reading_keys.h: the device wrap, else
// `recovery_key`) with the file's own salt and the one the key file keeps,
// one per key, the newest. A missing or empty file holds
// none. The codes of reading_keys, and `io`.
Result<std::vector<SalvagedRow>> salvage_vault(VaultStore& store, std::optional<std::string_view> recovery_key);

}  // namespace pelko::vault
