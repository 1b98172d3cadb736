// The day's automatic backup, taken on a thread of its own once the command
// that made it due (the first unlock or write of a UTC day) has answered, so
// that the page is not held while a whole backup is written.
//
// The backup still runs under the vault mutex, so it never overlaps another
// vault operation or its staging files, and at most one runs at a time; the
// store's own check keeps it to one a day.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "vault/store/vault_store.h"

namespace pelko::commands {

class BackgroundBackup {
 public:
  // `vault_mutex` guards `store`; both outlive this object.
  BackgroundBackup(std::mutex& vault_mutex, vault::VaultStore& store);
  // Lets a backup that is running end, drops one still waiting, and joins.
  ~BackgroundBackup();
  BackgroundBackup(const BackgroundBackup&) = delete;
  BackgroundBackup& operator=(const BackgroundBackup&) = delete;

  // Marks the backup due; called with the vault mutex held.
  void request();

  // Returns once no backup is due or running.
  void wait_until_idle();

 private:
  void run();

  std::mutex& vault_mutex_;
  vault::VaultStore& store_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool due_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pelko::commands
