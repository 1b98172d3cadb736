#include "commands/background_backup.h"

#include "vault/store/vault_backups.h"

namespace pelko::commands {

BackgroundBackup::BackgroundBackup(std::mutex& vault_mutex, vault::VaultStore& store)
    : vault_mutex_(vault_mutex), store_(store), thread_([this] { run(); }) {}

BackgroundBackup::~BackgroundBackup() {
  {
    std::lock_guard hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundBackup::request() {
  {
    std::lock_guard hold(mutex_);
    due_ = true;
  }
  changed_.notify_all();
}

void BackgroundBackup::wait_until_idle() {
  std::unique_lock hold(mutex_);
  changed_.wait(hold, [this] { return (!due_ && !busy_) || stopping_; });
}

void BackgroundBackup::run() {
  std::unique_lock hold(mutex_);
  for (;;) {
    changed_.wait(hold, [this] { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    busy_ = true;
    hold.unlock();
    {
      // Never holds its own mutex while waiting for the vault's: request()
      // is called with the vault mutex held.
      std::lock_guard vault(vault_mutex_);
      // The vault may have been locked meanwhile; a backup of a locked vault
      // is only a warning, and the next unlock asks again.
      if (store_.unlocked) vault::auto_backup(store_);
    }
    hold.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace pelko::commands
