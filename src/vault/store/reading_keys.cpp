/*
 * Gathers keys from the open vault's memory or, when it is locked, from the key file: the master
 * key first, then the database keys it unwraps.
 */
#include "vault/store/reading_keys.h"

#include "vault/crypto/key_hierarchy.h"
#include "vault/store/vault_open.h"

namespace pelko::vault {

Result<ReadingKeys> reading_keys(VaultStore& store, std::optional<std::string_view> recovery_key) {
  // Owns the keys read from the file, because the reference taken below must stay valid to the
  // end.
  std::optional<KeysFile> loaded;
  if (!store.unlocked) {
    PELKO_TRY(acquire_instance_lock(store));
    auto keys = load_keys_file(store);
    if (!keys) return keys.error();
    loaded = std::move(*keys);
  }
  const KeysFile& keys = store.unlocked ? store.unlocked->keys : *loaded;
  // Cloned, so the open vault keeps its own master key.
  auto amk = store.unlocked ? Result<SecretKey>(store.unlocked->amk.clone()) : unwrap_amk_device(keys);
  if (!amk && recovery_key) amk = unwrap_amk_recovery(keys, *recovery_key);
  if (!amk) return amk.error();

  ReadingKeys reading{std::move(*amk), {}, db_salt_of(keys).value_or(std::vector<std::uint8_t>{})};
  auto dbk = unwrap_dbk(keys, reading.amk);
  if (!dbk) return dbk.error();
  reading.db_keys.push_back(std::move(*dbk));
  // A previous key that is missing or fails to unwrap is no error; db_keys then holds just the
  // current one.
  auto previous = unwrap_prev_dbk(keys, reading.amk);
  if (previous && *previous) reading.db_keys.push_back(std::move(**previous));
  return reading;
}

}  // namespace pelko::vault
