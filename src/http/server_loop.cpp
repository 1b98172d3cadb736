#include "http/server_loop.h"

#include <algorithm>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "http/client_address.h"

namespace pelko::http {
namespace {

constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// Memory is given back to the system, when the server is quiet, once this much
// was freed since the last time.
constexpr std::size_t kTrimAfterBytes = 64 * 1024 * 1024;

}  // namespace

ServerLoop::ServerLoop(Application& app, ServerLimits limits, std::shared_ptr<const TlsContext> tls,
                       std::set<std::string> trusted_proxies)
    : app_(app),
      limits_(limits),
      tls_(std::move(tls)),
      trusted_proxies_(std::move(trusted_proxies)),
      listener_(poller_),
      budgets_(limits_),
      workers_(limits_.workers_per_client, limits_.max_waiting_requests) {}

ServerLoop::~ServerLoop() {
  for (auto& [fd, c] : connections_) ::close(fd);
}

void ServerLoop::serve() {
  const std::size_t descriptors = raise_descriptor_limit();
  const std::size_t usable =
      descriptors > limits_.descriptors_kept_free + 1 ? descriptors - limits_.descriptors_kept_free : 1;
  connection_cap_ = std::min(limits_.max_connections, usable);
  connection_reserve_ = std::min(limits_.connection_reserve, connection_cap_ / 2);
  usage_cap_ = connection_cap_;
  listener_.start();
  poller_.add(poller_.wake_fd(), EPOLLIN);
  workers_.start(
      limits_.workers, [this](Job& job) { return run(job); }, [this] { poller_.wake(); });

  auto next_sweep = ServerClock::now() + kSweepEvery;
  std::vector<epoll_event> events(256);
  while (!stopping_) {
    const int n = poller_.wait(events, static_cast<int>(kSweepEvery.count()));
    round_.begin_round();
    for (int i = 0; i < n && !stopping_; ++i) on_event(events[static_cast<std::size_t>(i)]);
    if (ServerClock::now() >= next_sweep) {
      sweep();
      next_sweep = ServerClock::now() + kSweepEvery;
    }
    publish_usage();
  }
  workers_.stop();
}

void ServerLoop::stop() {
  stopping_ = true;
  poller_.wake();
}

ServerUsage ServerLoop::usage() const {
  return {usage_connections_.load(std::memory_order_relaxed), usage_body_.load(std::memory_order_relaxed),
          usage_answer_.load(std::memory_order_relaxed), workers_.waiting(),
          usage_cap_.load(std::memory_order_relaxed)};
}

void ServerLoop::publish_usage() {
  usage_connections_.store(connections_.size(), std::memory_order_relaxed);
  usage_body_.store(budgets_.bodies_held(), std::memory_order_relaxed);
  usage_answer_.store(budgets_.answers_held(), std::memory_order_relaxed);
}

void ServerLoop::on_event(const epoll_event& event) {
  const int fd = event.data.fd;
  if (fd == listener_.fd()) return accept_all();
  if (fd == poller_.wake_fd()) return drain_done();
  const auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  // A connection whose peer is gone is closed, unless an answer is still
  // being written or bytes are still there to be read.
  if (event.events & (EPOLLERR | EPOLLHUP) && it->second->phase != Phase::writing && !(event.events & EPOLLIN)) {
    return close_connection(*it->second);
  }
  advance(*it->second);
}

void ServerLoop::accept_all() {
  const std::size_t batch = std::max<std::size_t>(1, connection_reserve_ / 4);
  while (!listener_.paused()) {
    auto accepted = listener_.accept();
    if (accepted.outcome == Listener::Accepted::retry) continue;
    if (accepted.outcome == Listener::Accepted::out_of_descriptors) {
      // Free some, or stop listening until the next sweep rather than be
      // woken for the same connection at once.
      if (reclaim(Short::connections, batch) > 0) continue;
      listener_.pause(true);
    }
    if (accepted.outcome != Listener::Accepted::connection) return;
    const int fd = accepted.fd;
    std::string network = client_network(accepted.peer);
    // A proxy's connection is counted once its first head names the client.
    const bool counted = !trusted_proxies_.contains(accepted.peer);
    if (counted && budgets_.network_full(network)) {
      ::close(fd);
      continue;
    }
    if (connections_.size() + connection_reserve_ >= connection_cap_) reclaim(Short::connections, batch);
    if (connections_.size() >= connection_cap_) {
      ::close(fd);
      continue;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->id = next_id_++;
    c->peer = std::move(accepted.peer);
    c->network = network;
    if (counted) budgets_.count_under(*c, network);
    c->io = tls_ ? tls_->transport(fd) : plain_transport(fd);
    const auto now = ServerClock::now();
    enter(*c, tls_ ? Phase::handshake : Phase::head, now);
    // The handshake must finish within the head deadline; a plain
    // connection that never sends a byte is dropped as idle.
    c->head_started = static_cast<bool>(tls_);
    c->deadline = now + (tls_ ? limits_.head_timeout : limits_.idle_timeout);
    c->events = EPOLLIN;
    poller_.add(fd, EPOLLIN);
    Connection& ref = *c;
    connections_.emplace(fd, std::move(c));
    advance(ref);
  }
}

void ServerLoop::drain_done() {
  poller_.clear_wake();
  for (auto& d : workers_.take_done()) {
    const auto it = connections_.find(d.fd);
    if (it == connections_.end() || it->second->id != d.id) continue;
    Connection& c = *it->second;
    if (!d.head_only) {
      finish(c, std::move(d.response));
    } else if (d.refused) {
      answer_before_body(c, std::move(d.response));
    } else {
      start_body(c, std::move(d.head), std::move(d.account));
    }
    advance(c);
  }
}

// A body that, once the grace has passed, has not come since its head (or
// since its answer, when it is dropped) at the floor rate, or at the rate
// that would bring it whole within its deadline.
bool ServerLoop::body_too_slow(const Connection& c, ServerClock::time_point now) const {
  const auto elapsed = now - c.phase_started;
  if ((c.phase != Phase::body && c.phase != Phase::discarding) || elapsed <= limits_.body_rate_grace) return false;
  const double timely =
      static_cast<double>(c.body_length) /
      std::chrono::duration<double>(std::max(limits_.body_timeout, std::chrono::milliseconds(1))).count();
  const double floor = std::max(static_cast<double>(limits_.min_body_bytes_per_second), timely);
  return static_cast<double>(c.progress()) < std::chrono::duration<double>(elapsed).count() * floor;
}

void ServerLoop::sweep() {
  const auto now = ServerClock::now();
  std::vector<int> late;
  bool quiet = true;  // no request being received, run or answered
  for (auto& [fd, c] : connections_) {
    if ((!c->waits_for_worker() && c->deadline <= now) || body_too_slow(*c, now)) {
      late.push_back(fd);
    } else if (c->phase != Phase::handshake && c->phase != Phase::head && c->phase != Phase::lingering) {
      quiet = false;
    }
  }
  for (int fd : late) close_connection(*connections_.at(fd));
  // Requests that have waited for a worker as long as they may are told to
  // come back now, not when a worker is free to say so (with every worker
  // held by a stalled database, that could be much later).
  for (auto& job : workers_.take_expired(now, limits_.max_queue_wait)) unrun(job);
  listener_.pause(false);
#ifdef __GLIBC__
  if (quiet && budgets_.take_freed(kTrimAfterBytes)) {
    // Large answers and bodies leave free pages in the allocator's arenas:
    // hand them back rather than hold the peak for good. Only once the
    // server is quiet: the trim walks every arena and has each page it
    // gives back unmapped on every processor that runs a thread of ours,
    // which under load held this loop (and so every connection) for most
    // of its time, and memory freed under load is soon taken again.
    malloc_trim(0);
  }
#endif
}

std::size_t ServerLoop::reclaim(Short what, std::size_t count) {
  const auto fds = least_worth_keeping(connections_, what, count, ServerClock::now(), limits_.body_rate_grace);
  for (int fd : fds) close_connection(*connections_.at(fd));
  return fds.size();
}

bool ServerLoop::make_room(Short what, std::size_t more) {
  const bool bodies = what == Short::bodies;
  const std::size_t budget = bodies ? limits_.body_budget_bytes : limits_.answer_budget_bytes;
  while ((bodies ? budgets_.bodies_held() : budgets_.answers_held()) + more > budget) {
    if (reclaim(what, 1) == 0) return false;
  }
  return true;
}

void ServerLoop::close_connection(Connection& c) {
  budgets_.release_all(c);
  poller_.remove(c.fd);
  const int fd = c.fd;
  ::close(fd);
  connections_.erase(fd);  // destroys c
}

void ServerLoop::set_events(Connection& c, std::uint32_t events) {
  if (c.events == events) return;
  poller_.modify(c.fd, events);
  c.events = events;
}

void ServerLoop::wait_for(Connection& c, IoStatus status) {
  set_events(c, status == IoStatus::want_write ? EPOLLOUT : EPOLLIN);
}

void ServerLoop::enter(Connection& c, Phase phase, ServerClock::time_point now) {
  c.phase = phase;
  c.phase_started = now;
}

}  // namespace pelko::http
