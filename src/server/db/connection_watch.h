// Deadlines for database calls, kept by the server itself.
//
// The database's own time limits (statement_timeout, lock_timeout) are
// enforced by the database, so they never fire when it cannot run at all
// (its processes stopped, its host gone): a call would wait for as long as
// the operating system keeps the connection, and so would every request
// behind it. Here a thread of the server's own watches every call that has
// a deadline. Past it, the call's statement is cancelled (by a cancel
// request, sent from a thread of its own, as libpq waits for the database
// to take it); a call still not back `grace` later has its connection cut
// off (its socket shut down), so that it fails at once and the connection
// is dropped. Whether the database took the cancel request tells a stalled
// connection (the database answers: only that one is dropped) from a
// database that does not answer at all.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <pqxx/pqxx>

typedef struct pg_cancel PGcancel;

namespace pelko::server {

using SteadyClock = std::chrono::steady_clock;

// What the watch knows of one pooled connection. The connection reports
// when it opens and closes; the caller marks each call it makes.
class WatchedConnection {
 public:
  // The connection's libpq handle is open, or about to be closed: after
  // `closing` returns the watch no longer touches its socket.
  void opened(pqxx::internal::pq::PGconn* connection);
  void closing();

  // Until `unwatch`, the connection must be done by `deadline`.
  void watch(SteadyClock::time_point deadline);
  struct Verdict {
    bool cut_off = false;       // the watch shut the connection's socket
    bool cancel_taken = false;  // the database took the cancel request sent before that
  };
  Verdict unwatch();

  // For the watching thread: cancels or cuts off a call past its deadline.
  void check(SteadyClock::time_point now, SteadyClock::duration grace);

 private:
  std::mutex mutex_;
  int socket_ = -1;
  std::shared_ptr<PGcancel> cancel_;
  std::optional<SteadyClock::time_point> deadline_;
  bool cancel_sent_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_taken_;
  // A cancel request sent from here is still waiting for the database.
  std::shared_ptr<std::atomic<bool>> cancelling_ = std::make_shared<std::atomic<bool>>(false);
  bool cut_off_ = false;
};

// The thread that watches a fixed set of connections.
class ConnectionWatch {
 public:
  ConnectionWatch(std::vector<WatchedConnection*> watched, std::chrono::milliseconds grace);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

 private:
  std::vector<WatchedConnection*> watched_;
  std::chrono::milliseconds grace_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// A pqxx connection that tells its WatchedConnection when libpq opens and
// closes it, and that never reconnects on its own (libpqxx would otherwise
// reopen a lost connection behind the watch's back, even to roll back a
// transaction on it): a lost connection is dropped and the pool opens a new
// one.
class WatchedConnect : public pqxx::connect_direct {
 public:
  explicit WatchedConnect(const std::string& options);
  handle do_startconnect(handle orig) override;
  handle do_disconnect(handle orig) noexcept override;

 private:
  WatchedConnection* watch_;
  bool opened_ = false;
};
using PooledConnection = pqxx::basic_connection_base<WatchedConnect>;

// Opens a connection that reports to `watch`.
std::unique_ptr<PooledConnection> open_watched(const std::string& conninfo, WatchedConnection& watch);

}  // namespace pelko::server
