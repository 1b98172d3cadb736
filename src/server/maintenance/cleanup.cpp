/*
 * Deletes expired rows from the sign-in, pairing and rate-limit tables, once per cleanup_interval
 * on a thread of its own. Each pass takes the time once and measures every table against it,
 * deleting in batches. A failed pass is logged and the thread goes on to the next; the destructor
 * stops and joins it.
 */
#include "maintenance/cleanup.h"

#include <cstdio>

namespace pelko::server {
namespace {

constexpr long long kBatch = 10000;

// `sql` deletes at most $2 rows expired at $1; $3… are `extra`.
template <typename... Extra>
long long delete_in_batches(DbPool& db, const std::string& sql, const std::string& now, const Extra&... extra) {
  long long total = 0;
  for (;;) {
    // Each batch is a statement that commits by itself, so locks are held briefly and a later
    // failure keeps what was already deleted.
    const long long n = db.autocommit([&](pqxx::nontransaction& t) {
      return static_cast<long long>(t.exec_params(sql, now, kBatch, extra...).affected_rows());
    });
    total += n;
    // A batch that is not full means nothing more was found: 25000 rows take 10000, 10000 and
    // 5000. With exactly 20000, a third round deletes 0 and ends the loop.
    if (n < kBatch) return total;
  }
}

}  // namespace

CleanupCounts clean_up_expired(DbPool& db, const Clock& clock, const Settings& settings) {
  const std::string now = iso_utc(clock.now());
  CleanupCounts c;
  c.codes = delete_in_batches(
      db,
      "DELETE FROM auth.codes WHERE id IN (SELECT id FROM auth.codes WHERE expires_at <= $1::timestamptz LIMIT $2)",
      now);
  // The foreign key cascades, so a sign-in's token pairs go with it and are not counted in
  // token_pairs.
  c.sign_ins = delete_in_batches(
      db,
      "DELETE FROM auth.sign_ins WHERE id IN (SELECT id FROM auth.sign_ins WHERE revoked_at IS NOT NULL "
      "OR refreshed_at <= $1::timestamptz - make_interval(secs => $3::double precision) LIMIT $2)",
      now, std::to_string(settings.refresh_lifetime.count()));
  // A replaced or revoked pair is of no use once its access token expired.
  c.token_pairs = delete_in_batches(
      db,
      "DELETE FROM auth.token_pairs WHERE (sign_in, generation) IN (SELECT sign_in, generation FROM auth.token_pairs "
      "WHERE access_expires <= $1::timestamptz AND (replaced_at IS NOT NULL OR revoked) LIMIT $2)",
      now);
  c.pairings = delete_in_batches(
      db,
      "DELETE FROM eslestirmeler WHERE id IN (SELECT id FROM eslestirmeler "
      "WHERE olusturma <= $1::timestamptz - interval '10 minutes' LIMIT $2)",
      now);
  c.rate_counters = delete_in_batches(
      db,
      "DELETE FROM auth.rate_counters WHERE (bucket, window_start) IN (SELECT bucket, window_start "
      "FROM auth.rate_counters WHERE window_end <= $1::timestamptz LIMIT $2)",
      now);
  return c;
}

// The thread starts during construction, so mutex_, wake_ and stop_ must be initialised before
// thread_. The three arguments are held by reference and must outlive the task.
CleanupTask::CleanupTask(DbPool& db, const Clock& clock, const Settings& settings)
    : thread_([this, &db, &clock, &settings] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, settings.cleanup_interval, [this] { return stop_; })) {
          // Released during the pass so that the destructor can set stop_ meanwhile; it still
          // waits for the pass to finish.
          lock.unlock();
          try {
            clean_up_expired(db, clock, settings);
          } catch (const std::exception&) {
            std::fputs("pelko-server: the clean-up pass failed; it runs again later\n", stderr);
          }
          lock.lock();
        }
      }) {}

CleanupTask::~CleanupTask() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace pelko::server
