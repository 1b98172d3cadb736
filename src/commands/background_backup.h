// The day's automatic backup, taken on a thread of its own once the command
// that made it due (the first unlock or write of a UTC day) has answered, so
// that the page is not held while a whole backup is written.
//
// The database is copied a step at a time (vault::DailyBackup), each step
// under the vault mutex, so it never overlaps another vault operation; before
// each step the thread lets every command that waits for the mutex go first.
// Sealing and checking the copy and writing the file need no mutex. At most
// one backup runs at a time; the store's own checks keep it to one a day.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vault/store/vault_store.h"

namespace pelko::commands {

class BackgroundBackup {
 public:
  // `vault_mutex` guards `store`; `waiting` counts the commands waiting for
  // it (VaultLock); all three outlive this object.
  BackgroundBackup(std::mutex& vault_mutex, vault::VaultStore& store, std::atomic<int>& waiting);
  // Drops a backup that is running or waiting, and joins.
  ~BackgroundBackup();
  BackgroundBackup(const BackgroundBackup&) = delete;
  BackgroundBackup& operator=(const BackgroundBackup&) = delete;

  // Marks the backup due; called with the vault mutex held.
  void request();

  // Returns once no backup is due or running.
  void wait_until_idle();

 private:
  void run();
  // Takes one backup through its steps.
  void take_backup();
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
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pelko::commands
