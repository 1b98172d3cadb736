// Wiping the vault: removing its files from the data folder.
#pragma once

#include "base/result.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

// vault_wipe. Takes the instance lock first (its failure comes before
// anything is removed) and keeps it; locks an open vault; then removes, in
// this order: the database and its side files, the staging folder "tmp",
// every quarantine folder ("bozuk-…") and temporary sibling (".….tmp") in the
// data folder, the backup folder "yedekler" when `remove_backups`, and last
// the key files ("keys.json.pending", "keys.json.onceki", then "keys.json").
// "tesmaron.lock", the data folder and anything else stay. The first failure (`io`) ends the wipe;
// what was removed before stays removed, and the key file, removed last,
// still marks the vault as existing.
Status wipe_vault(VaultStore& store, bool remove_backups);

}  // namespace pelko::vault
