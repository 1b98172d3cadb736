// The one value every command works on: the vault's in-memory state behind
// the vault mutex. Made once at start-up, locked, touching no file; the first
// command that needs the vault files creates the data folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <utility>

#include "vault/store/vault_backups.h"
#include "vault/store/vault_store.h"

namespace pelko::commands {

struct SharedVault {
  explicit SharedVault(std::filesystem::path dir) : data_dir(std::move(dir)), store(data_dir) {
    vault::connect_backups(store);
  }

  // Held by every command for its whole run, so vault operations never
  // overlap. A command that fails abnormally releases it through its scoped
  // guard; the state is then taken as it was left.
  std::mutex mutex;

  // The data folder, fixed at start-up.
  const std::filesystem::path data_dir;

  // The vault itself: locked, without the instance lock, until a command
  // opens it; it takes its own backups. Used only while `mutex` is held.
  vault::VaultStore store;
};

}  // namespace pelko::commands
