#include "commands/background_backup.h"

#include <optional>

namespace pelko::commands {

BackgroundBackup::BackgroundBackup(std::mutex& vault_mutex, vault::VaultStore& store, std::atomic<int>& waiting)
    : vault_mutex_(vault_mutex), store_(store), waiting_(waiting), thread_([this] { run(); }) {}

BackgroundBackup::~BackgroundBackup() {
  {
    std::lock_guard hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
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
  changed_.wait(hold, [this] { return (!due_ && !busy_) || stopping_ || closing_; });
}

void BackgroundBackup::wait_until_writes_backed_up() {
  std::unique_lock hold(mutex_);
  changed_.wait(hold, [this] { return (!due_ && !busy_ && !wake_at_) || stopping_ || closing_; });
}

void BackgroundBackup::close() {
  {
    std::lock_guard hold(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool BackgroundBackup::stopping() {
  std::lock_guard hold(mutex_);
  return stopping_;
}

void BackgroundBackup::let_commands_go_first() {
  for (int waiting = waiting_.load(); waiting != 0; waiting = waiting_.load()) waiting_.wait(waiting);
}

void BackgroundBackup::take_backup(vault::BackupKind kind) {
  std::optional<vault::SteppedBackup> backup;
  {
    let_commands_go_first();
    std::lock_guard vault(vault_mutex_);
    // The vault may have been locked meanwhile; the next unlock asks again.
    backup = vault::SteppedBackup::begin(store_, kind);
  }
  if (!backup) return;
  for (bool whole = false; !whole;) {
    // A backup cut short is dropped with its copy when the vault closes.
    if (stopping()) return;
    let_commands_go_first();
    std::lock_guard vault(vault_mutex_);
    whole = backup->copy(store_, vault::SteppedBackup::kPagesPerStep);
  }
  backup->seal();
  let_commands_go_first();
  std::lock_guard vault(vault_mutex_);
  backup->finish(store_);
}

std::optional<std::chrono::steady_clock::time_point> BackgroundBackup::interim_wake_time() {
  let_commands_go_first();
  std::lock_guard vault(vault_mutex_);
  const auto wait = vault::interim_backup_wait(store_);
  if (!wait) return std::nullopt;
  return std::chrono::steady_clock::now() + *wait;
}

void BackgroundBackup::run() {
  std::unique_lock hold(mutex_);
  for (;;) {
    const auto asked = [this] { return due_ || closing_ || stopping_; };
    if (wake_at_) {
      // Writes wait in no backup: the backup after a stretch of writing is
      // taken when it falls due, even if no further write comes to ask.
      if (!changed_.wait_until(hold, *wake_at_, asked)) due_ = true;
    } else {
      changed_.wait(hold, asked);
    }
    if (stopping_) return;
    const bool closing = closing_;
    due_ = false;
    busy_ = true;
    // Never holds its own mutex while waiting for the vault's: request() is
    // called with the vault mutex held.
    hold.unlock();
    std::optional<std::chrono::steady_clock::time_point> wake_at;
    if (closing) {
      take_backup(vault::BackupKind::close);
    } else {
      take_backup(vault::BackupKind::daily);
      take_backup(vault::BackupKind::interim);
      if (!stopping()) wake_at = interim_wake_time();
    }
    hold.lock();
    wake_at_ = wake_at;
    busy_ = false;
    changed_.notify_all();
    if (closing) return;
  }
}

}  // namespace pelko::commands
