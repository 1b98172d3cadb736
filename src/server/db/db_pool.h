// A fixed set of PostgreSQL connections shared by the workers, and the one
// way requests use them: a transaction that is retried when PostgreSQL
// reports a deadlock or a serialization failure, and that turns a lost or
// unreachable database into `DbUnavailable`.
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

namespace pelko::server {

class DbUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DbPool {
 public:
  // `conninfo` in key=value form; `password` is added to it when not empty.
  // `on_connect` runs on every new connection (session settings, prepared
  // statements). A caller that waits longer than `wait` for a connection
  // gets `DbUnavailable`.
  DbPool(std::string conninfo, const std::string& password, std::size_t size,
         std::function<void(pqxx::connection&)> on_connect,
         std::chrono::milliseconds wait = std::chrono::seconds(10));
  ~DbPool();

  // Runs `work` in one transaction and commits when it returns normally;
  // anything it throws rolls back and goes on to the caller.
  template <typename Work>
  auto transact(Work&& work) -> decltype(work(std::declval<pqxx::work&>()));

  // Runs statements outside a transaction (each commits on its own).
  template <typename Work>
  auto autocommit(Work&& work) -> decltype(work(std::declval<pqxx::nontransaction&>()));

 private:
  struct Slot {
    std::unique_ptr<pqxx::connection> connection;
  };
  class Lease {
   public:
    Lease(DbPool& pool, Slot* slot) : pool_(pool), slot_(slot) {}
    ~Lease() { pool_.give_back(slot_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pqxx::connection& connection();
    void discard() { slot_->connection.reset(); }

   private:
    DbPool& pool_;
    Slot* slot_;
  };

  Lease acquire();
  void give_back(Slot* slot);
  template <typename Tx, typename Work>
  auto run(Work&& work) -> decltype(work(std::declval<Tx&>()));

  std::string conninfo_;
  std::function<void(pqxx::connection&)> on_connect_;
  std::chrono::milliseconds wait_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Slot> slots_;
  std::vector<Slot*> idle_;
};

template <typename Tx, typename Work>
auto DbPool::run(Work&& work) -> decltype(work(std::declval<Tx&>())) {
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    Lease lease = acquire();
    try {
      Tx tx(lease.connection());
      if constexpr (std::is_void_v<decltype(work(tx))>) {
        work(tx);
        tx.commit();
        return;
      } else {
        auto result = work(tx);
        tx.commit();
        return result;
      }
    } catch (const pqxx::transaction_rollback&) {
      // Deadlock or serialization failure: nothing was committed; try again.
      if (attempt >= kAttempts) throw;
    } catch (const pqxx::broken_connection&) {
      lease.discard();
      throw DbUnavailable("the database connection was lost");
    } catch (const pqxx::in_doubt_error&) {
      lease.discard();
      throw DbUnavailable("the database connection was lost during a commit");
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

}  // namespace pelko::server
