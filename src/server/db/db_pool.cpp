#include "db/db_pool.h"

#include <algorithm>
#include <cstdio>

namespace pelko::server {

std::string conninfo_value(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string with_client_deadlines(const std::string& conninfo, std::chrono::milliseconds deadline) {
  // libpq counts the connection attempt in whole seconds, at least 2.
  const auto connect_seconds = std::max<long long>(2, (deadline.count() + 999) / 1000);
  // Over TCP: data the peer has not acknowledged within the deadline, or an
  // idle connection whose peer stopped answering keepalives, ends the
  // connection (a host gone from the network sends no reset).
  return "connect_timeout=" + std::to_string(connect_seconds) +
         " keepalives=1 keepalives_idle=10 keepalives_interval=2 keepalives_count=3 tcp_user_timeout=" +
         std::to_string(deadline.count()) + " " + conninfo;
}

DbPool::DbPool(std::string conninfo, const std::string& password, DbPoolLimits limits,
               std::function<void(pqxx::connection_base&)> on_connect)
    : conninfo_(with_client_deadlines(conninfo, limits.deadline)),
      on_connect_(std::move(on_connect)),
      limits_(limits),
      slots_(limits.connections) {
  if (!password.empty()) conninfo_ += " password=" + conninfo_value(password);
  std::vector<WatchedConnection*> watched;
  for (auto& s : slots_) {
    idle_.push_back(&s);
    watched.push_back(&s.watch);
  }
  watch_ = std::make_unique<ConnectionWatch>(std::move(watched), kCancelGrace);
}

DbPool::~DbPool() {
  // The connections report to their watches as they close: close them first.
  for (auto& s : slots_) s.connection.reset();
  watch_.reset();
}

DbPool::Lease::Lease(DbPool& pool, Slot* slot, bool trial, SteadyClock::time_point deadline)
    : pool_(pool), slot_(slot), trial_(trial) {
  slot_->watch.watch(deadline);
}

DbPool::Lease::~Lease() {
  const auto verdict = slot_->watch.unwatch();
  if (verdict.cut_off) slot_->connection.reset();
  pool_.give_back(slot_, trial_, answered_, verdict);
}

bool DbPool::Lease::cut_off() {
  // The call is over: the watch stops here, and gives the same verdict again
  // when the lease ends.
  return slot_->watch.unwatch().cut_off;
}

pqxx::connection_base& DbPool::Lease::connection() {
  if (!slot_->connection || !slot_->connection->is_open()) {
    slot_->connection.reset();
    try {
      auto c = open_watched(pool_.conninfo_, slot_->watch);
      if (pool_.on_connect_) pool_.on_connect_(*c);
      slot_->connection = std::move(c);
    } catch (const pqxx::broken_connection& e) {
      throw DbUnavailable(std::string("the database cannot be reached: ") + e.what());
    }
  }
  return *slot_->connection;
}

DbPool::Lease DbPool::acquire(SteadyClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  bool trial = false;
  if (silent_) {
    const auto now = SteadyClock::now();
    if (trial_running_ || now < next_trial_) throw DbUnavailable("the database is not answering");
    trial = trial_running_ = true;
    next_trial_ = now + kTrialEvery;
  }
  const auto until = std::min(deadline, SteadyClock::now() + limits_.wait);
  // Those waiting give up at once when the database is found silent meanwhile.
  if (!freed_.wait_until(lock, until, [&] { return !idle_.empty() || (silent_ && !trial); }) || idle_.empty()) {
    if (trial) trial_running_ = false;
    throw DbUnavailable(silent_ ? "the database is not answering" : "every database connection stayed busy");
  }
  Slot* slot = idle_.back();
  idle_.pop_back();
  lock.unlock();
  return Lease(*this, slot, trial, deadline);
}

void DbPool::give_back(Slot* slot, bool trial, bool answered, WatchedConnection::Verdict verdict) {
  {
    std::lock_guard lock(mutex_);
    if (verdict.cut_off && !verdict.cancel_taken) {
      if (!silent_) {
        std::fputs("pelko-server: the database did not answer in time; calls that need it are answered 503 until it does\n",
                   stderr);
      }
      silent_ = true;
      next_trial_ = SteadyClock::now() + kTrialEvery;
    } else if (answered && silent_) {
      std::fputs("pelko-server: the database answers again\n", stderr);
      silent_ = false;
    }
    if (trial) trial_running_ = false;
    idle_.push_back(slot);
  }
  freed_.notify_all();
}

}  // namespace pelko::server
