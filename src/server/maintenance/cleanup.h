// Removes what has expired: sign-in codes, sign-ins past their refresh
// lifetime or revoked, token pairs that can no longer be used, pairing rows
// and rate-counter windows. Works in batches so that no single statement
// holds locks for long; several servers may run it at once.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "db/db_pool.h"
#include "settings.h"
#include "util/clock.h"

namespace pelko::server {

struct CleanupCounts {
  long long codes = 0;
  long long sign_ins = 0;
  long long token_pairs = 0;
  long long pairings = 0;
  long long rate_counters = 0;
  long long total() const { return codes + sign_ins + token_pairs + pairings + rate_counters; }
};

CleanupCounts clean_up_expired(DbPool& db, const Clock& clock, const Settings& settings);

// Runs clean_up_expired every `settings.cleanup_interval` on a thread of its own.
class CleanupTask {
 public:
  CleanupTask(DbPool& db, const Clock& clock, const Settings& settings);
  ~CleanupTask();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pelko::server
