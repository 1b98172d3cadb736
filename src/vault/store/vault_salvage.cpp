/*
 * Gathers the vault's database keys, then reads rows from the database file and its journal with
 * them.
 */
#include "vault/store/vault_salvage.h"

#include "vault/store/reading_keys.h"
#include "vault/store/vault_files.h"

namespace pelko::vault {

Result<std::vector<SalvagedRow>> salvage_vault(VaultStore& store, std::optional<std::string_view> recovery_key) {
  const auto keys = reading_keys(store, recovery_key);
  if (!keys) return keys.error();
  std::vector<DbKey> db_keys;
  for (const SecretKey& key : keys->db_keys) db_keys.push_back(key.span());
  const VaultPaths paths = store.paths();
  // The kept salt goes along because damage to the file's first 16 bytes loses its own.
  return salvage_rows(paths.db(), paths.db_side("-journal"), db_keys, keys->db_salt);
}

}  // namespace pelko::vault
