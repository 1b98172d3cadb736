// The one value every command works on: the vault's in-memory state behind
// the vault mutex. Made once at start-up, locked, touching no file; the first
// command that needs the vault files creates the data folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <utility>

#include "commands/background_backup.h"
#include "vault/store/vault_backups.h"
#include "vault/store/vault_store.h"

namespace pelko::commands {

struct SharedVault {
  explicit SharedVault(std::filesystem::path dir) : data_dir(std::move(dir)), store(data_dir) {
    vault::connect_backups(store);
    // The backups an unlock or a write makes due wait until that command
    // has answered.
    store.backups.auto_backup = [this](vault::VaultStore&) { background_backup.request(); };
  }

  // Held by every command for its whole run (VaultLock), so vault
  // operations never overlap. A command that fails abnormally releases it
  // through its scoped guard; the state is then taken as it was left.
  std::mutex mutex;
  // The commands waiting for `mutex`: a backup, which takes it a step at a
  // time, lets them go first.
  std::atomic<int> waiting{0};

  // The data folder, fixed at start-up.
  const std::filesystem::path data_dir;

  // The vault itself: locked, without the instance lock, until a command
  // opens it; it takes its own backups. Used only while `mutex` is held.
  vault::VaultStore store;

  // Takes the automatic backups after the commands that make them due, and
  // the backup at close.
  BackgroundBackup background_backup{mutex, store, waiting};
};

// The vault mutex, held by a command: counted while it waits, so a backup
// between its steps lets the command go first.
class VaultLock {
 public:
  explicit VaultLock(SharedVault& vault) : vault_(vault) {
    vault_.waiting.fetch_add(1);
    vault_.mutex.lock();
    vault_.waiting.fetch_sub(1);
    vault_.waiting.notify_all();
  }
  ~VaultLock() { vault_.mutex.unlock(); }
  VaultLock(const VaultLock&) = delete;
  VaultLock& operator=(const VaultLock&) = delete;

 private:
  SharedVault& vault_;
};

}  // namespace pelko::commands
