// A fixed set of PostgreSQL connections shared by the workers, and the one
// way requests use them: a transaction that is retried when PostgreSQL
// reports a deadlock or a serialization failure, and that turns a lost,
// unreachable or silent database into `DbUnavailable`.
//
// Every use has a deadline, counted from when it asks for a connection and
// kept by the server itself (connection_watch.h), so that a database that
// stops answering costs a request at most that long. Once a connection had
// to be cut off because the database did not even take the cancel request,
// the database is taken to be silent: uses fail at once, except one trial
// a second, until one is answered again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "db/connection_watch.h"

namespace pelko::server {

class DbUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DbPoolLimits {
  std::size_t connections = 16;
  // The longest a use waits for a free connection.
  std::chrono::milliseconds wait{2'000};
  // The longest a use may take, waiting for a connection included; past it
  // its statement is cancelled, and `kCancelGrace` later its connection is
  // cut off.
  std::chrono::milliseconds deadline{3'000};
};

class DbPool {
 public:
  // `conninfo` in key=value form; `password` is added to it when not empty.
  // `on_connect` runs on every new connection (session settings, prepared
  // statements), within the deadline of the use that opened it.
  DbPool(std::string conninfo, const std::string& password, DbPoolLimits limits,
         std::function<void(pqxx::connection_base&)> on_connect);
  ~DbPool();

  // Runs `work` in one transaction and commits when it returns normally;
  // anything it throws rolls back and goes on to the caller.
  template <typename Work>
  auto transact(Work&& work) -> decltype(work(std::declval<pqxx::work&>()));

  // Runs statements outside a transaction (each commits on its own).
  template <typename Work>
  auto autocommit(Work&& work) -> decltype(work(std::declval<pqxx::nontransaction&>()));

  // A cancel request the database has not taken this long after it was sent
  // means the database does not answer at all.
  static constexpr auto kCancelGrace = std::chrono::seconds(1);
  // While the database is silent, one use in this long may try it.
  static constexpr auto kTrialEvery = std::chrono::seconds(1);

 private:
  struct Slot {
    std::unique_ptr<PooledConnection> connection;
    WatchedConnection watch;
  };
  class Lease {
   public:
    Lease(DbPool& pool, Slot* slot, bool trial, SteadyClock::time_point deadline);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pqxx::connection_base& connection();
    // The database answered: it is not silent.
    void answered() { answered_ = true; }
    // The watch cut the connection off: whatever the call threw, the
    // database did not answer in time.
    bool cut_off();
    void discard() { slot_->connection.reset(); }

   private:
    DbPool& pool_;
    Slot* slot_;
    bool trial_;
    bool answered_ = false;
  };

  Lease acquire(SteadyClock::time_point deadline);
  void give_back(Slot* slot, bool trial, bool answered, WatchedConnection::Verdict verdict);
  template <typename Tx, typename Work>
  auto run(Work&& work) -> decltype(work(std::declval<Tx&>()));

  std::string conninfo_;
  std::function<void(pqxx::connection_base&)> on_connect_;
  DbPoolLimits limits_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Slot> slots_;
  std::vector<Slot*> idle_;
  bool silent_ = false;
  bool trial_running_ = false;
  SteadyClock::time_point next_trial_{};
  std::unique_ptr<ConnectionWatch> watch_;
};

template <typename Tx, typename Work>
auto DbPool::run(Work&& work) -> decltype(work(std::declval<Tx&>())) {
  constexpr int kAttempts = 4;
  const auto deadline = SteadyClock::now() + limits_.deadline;
  for (int attempt = 1;; ++attempt) {
    Lease lease = acquire(deadline);
    try {
      Tx tx(lease.connection());
      if constexpr (std::is_void_v<decltype(work(tx))>) {
        work(tx);
        tx.commit();
        lease.answered();
        return;
      } else {
        auto result = work(tx);
        tx.commit();
        lease.answered();
        return result;
      }
    } catch (const pqxx::transaction_rollback&) {
      // Deadlock or serialization failure: nothing was committed; try again.
      if (lease.cut_off()) throw DbUnavailable("the database did not answer in time");
      lease.answered();
      if (attempt >= kAttempts) throw;
    } catch (const pqxx::broken_connection&) {
      lease.discard();
      throw DbUnavailable(lease.cut_off() ? "the database did not answer in time" : "the database connection was lost");
    } catch (const pqxx::in_doubt_error&) {
      lease.discard();
      throw DbUnavailable("the database connection was lost during a commit");
    } catch (const pqxx::sql_error&) {
      if (lease.cut_off()) throw DbUnavailable("the database did not answer in time");
      lease.answered();
      throw;
    } catch (const DbUnavailable&) {
      throw;
    } catch (...) {
      if (lease.cut_off()) throw DbUnavailable("the database did not answer in time");
      throw;
    }
  }
}

template <typename Work>
auto DbPool::transact(Work&& work) -> decltype(work(std::declval<pqxx::work&>())) {
  return run<pqxx::work>(std::forward<Work>(work));
}

template <typename Work>
auto DbPool::autocommit(Work&& work) -> decltype(work(std::declval<pqxx::nontransaction&>())) {
  return run<pqxx::nontransaction>(std::forward<Work>(work));
}

// libpq's quoting of one value in a key=value connection string.
std::string conninfo_value(const std::string& value);

// The libpq settings that give a connection's own waits a deadline (the
// connection attempt, a peer gone from the network), before `conninfo`,
// whose own settings then win.
std::string with_client_deadlines(const std::string& conninfo, std::chrono::milliseconds deadline);

}  // namespace pelko::server
