// The backups the vault takes by itself while the program runs, each on a
// thread of its own once the command that made it due has answered, so that
// the page is not held while a whole backup is written: the day's automatic
// backup (the first unlock or write of a UTC day), the backup after a long
// stretch of writing (taken when it falls due, whether or not a later write
// asks), and, when the program closes after writes that no backup holds,
// the backup at close.
//
// The database is copied a step at a time (vault::SteppedBackup), each step
// under the vault mutex, so it never overlaps another vault operation; before
// each step the thread lets every command that waits for the mutex go first.
// Sealing and checking the copy and writing the file need no mutex. At most
// one backup runs at a time; the store's own checks decide which are due.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "vault/store/vault_backups.h"
#include "vault/store/vault_store.h"

namespace pelko::commands {

class BackgroundBackup {
 public:
  // `vault_mutex` guards `store`; `waiting` counts the commands waiting for
  // it (VaultLock); all three outlive this object.
  BackgroundBackup(std::mutex& vault_mutex, vault::VaultStore& store, std::atomic<int>& waiting);
  // Drops a backup that is running or waiting, and joins (unless close()
  // has already ended the thread).
  ~BackgroundBackup();
  BackgroundBackup(const BackgroundBackup&) = delete;
  BackgroundBackup& operator=(const BackgroundBackup&) = delete;

  // Asks for the backups that may be due after an unlock or a write (the
  // day's, then the one after a stretch of writing); called with the vault
  // mutex held.
  void request();

  // Returns once no backup is due or running.
  void wait_until_idle();

  // Returns once no backup is due, running, or waiting for a stretch of
  // writing to end: every write is then in a backup (or the vault locked).
  void wait_until_writes_backed_up();

  // At the program's close, once no command runs any more: finishes a
  // backup that is running (it then holds every write), takes the backup at
  // close when writes are still in none, and ends the thread. Returns when
  // that is done; a kill meanwhile leaves every earlier backup as it was.
  void close();

 private:
  void run();
  // Takes one backup of `kind`, if due, through its steps.
  void take_backup(vault::BackupKind kind);
  // When the backup after a stretch of writing falls due, by this
  // process's steady clock; nothing while every write is in a backup.
  std::optional<std::chrono::steady_clock::time_point> interim_wake_time();
  // Returns once no command waits for the vault mutex.
  void let_commands_go_first();
  bool stopping();

  std::mutex& vault_mutex_;
  vault::VaultStore& store_;
  std::atomic<int>& waiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool due_ = false;
  bool busy_ = false;
  // When to take the backup after a stretch of writing if no write asks
  // before.
  std::optional<std::chrono::steady_clock::time_point> wake_at_;
  bool closing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pelko::commands
