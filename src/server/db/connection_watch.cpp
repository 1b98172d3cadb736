#include "db/connection_watch.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <system_error>

namespace pelko::server {
namespace {

// How often the watch looks at the calls: the deadlines are kept to this.
constexpr auto kCheckEvery = std::chrono::milliseconds(50);

// The watch a connection being opened on this thread reports to (its
// policy object is made inside the connection's constructor).
thread_local WatchedConnection* opening_for = nullptr;

}  // namespace

void WatchedConnection::opened(pqxx::internal::pq::PGconn* connection) {
  PGcancel* cancel = PQgetCancel(connection);
  std::lock_guard lock(mutex_);
  socket_ = PQsocket(connection);
  cancel_ = cancel == nullptr ? nullptr : std::shared_ptr<PGcancel>(cancel, PQfreeCancel);
}

void WatchedConnection::closing() {
  std::lock_guard lock(mutex_);
  socket_ = -1;
  cancel_.reset();
}

void WatchedConnection::watch(SteadyClock::time_point deadline) {
  std::lock_guard lock(mutex_);
  deadline_ = deadline;
  cancel_sent_ = false;
  cancel_taken_ = std::make_shared<std::atomic<bool>>(false);
  cut_off_ = false;
}

WatchedConnection::Verdict WatchedConnection::unwatch() {
  std::lock_guard lock(mutex_);
  deadline_.reset();
  return {cut_off_, cancel_sent_ && cancel_taken_->load()};
}

void WatchedConnection::check(SteadyClock::time_point now, SteadyClock::duration grace) {
  std::lock_guard lock(mutex_);
  if (!deadline_ || now < *deadline_ || cut_off_) return;
  if (!cancel_sent_) {
    cancel_sent_ = true;
    // PQcancel waits until the database has taken the request, which a
    // stopped database never does: not on this thread, which watches the
    // others. The thread holds what it needs and nothing of the pool's.
    // While this place's last cancel request is still waiting, the database
    // has not taken it and would not take another: none is sent, so that a
    // long stop holds one such thread per connection of the pool at most.
    if (cancel_ && !cancelling_->exchange(true)) {
      try {
        std::thread([cancel = cancel_, taken = cancel_taken_, cancelling = cancelling_] {
          char error[256];
          if (PQcancel(cancel.get(), error, sizeof error) == 1) taken->store(true);
          cancelling->store(false);
        }).detach();
      } catch (const std::system_error&) {
        cancelling_->store(false);  // no thread to spare: the connection is cut off after `grace` all the same
      }
    }
  }
  if (now >= *deadline_ + grace && socket_ >= 0) {
    // The call fails at once; the pool then drops the connection.
    ::shutdown(socket_, SHUT_RDWR);
    cut_off_ = true;
  }
}

ConnectionWatch::ConnectionWatch(std::vector<WatchedConnection*> watched, std::chrono::milliseconds grace)
    : watched_(std::move(watched)), grace_(grace), thread_([this] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, kCheckEvery, [this] { return stop_; })) {
          const auto now = SteadyClock::now();
          for (auto* w : watched_) w->check(now, grace_);
        }
      }) {}

ConnectionWatch::~ConnectionWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

WatchedConnect::WatchedConnect(const std::string& options) : connect_direct(options), watch_(opening_for) {}

WatchedConnect::handle WatchedConnect::do_startconnect(handle orig) {
  if (orig == nullptr && opened_) throw pqxx::broken_connection("the database connection was lost");
  const handle opened = connect_direct::do_startconnect(orig);
  if (opened != orig && opened != nullptr) {
    opened_ = true;
    if (watch_ != nullptr) watch_->opened(opened);
  }
  return opened;
}

WatchedConnect::handle WatchedConnect::do_disconnect(handle orig) noexcept {
  if (watch_ != nullptr) watch_->closing();
  return connect_direct::do_disconnect(orig);
}

std::unique_ptr<PooledConnection> open_watched(const std::string& conninfo, WatchedConnection& watch) {
  opening_for = &watch;
  struct Reset {
    ~Reset() { opening_for = nullptr; }
  } reset;
  return std::make_unique<PooledConnection>(conninfo);
}

}  // namespace pelko::server
