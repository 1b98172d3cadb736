#include "http/http_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/client_address.h"
#include "http/request_head.h"

namespace pelko::http {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);

std::string address_text(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    return text;
  }
  const auto& a6 = reinterpret_cast<const sockaddr_in6&>(addr);
  if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr)) {
    in_addr v4;
    std::memcpy(&v4, &a6.sin6_addr.s6_addr[12], 4);
    inet_ntop(AF_INET, &v4, text, sizeof text);
    return text;
  }
  inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
  return text;
}

// `authorizing` and `working` wait for a worker and have no deadline of their
// own; `discarding` reads and drops the body of a request already answered.
enum class Phase { handshake, head, authorizing, body, working, writing, discarding };

struct Connection {
  int fd = -1;
  std::uint64_t id = 0;
  std::string peer;
  // The address this connection is counted under for the connection cap
  // (empty until a proxied connection's first head names its client).
  std::string client;
  std::unique_ptr<Transport> io;
  Phase phase = Phase::head;
  std::string in;
  Request request;
  std::size_t body_length = 0;
  std::size_t body_reserved = 0;
  std::string body_client;  // whose share `body_reserved` is taken from
  Clock::time_point body_started;
  bool expect_continue = false;
  bool keep_alive = true;
  bool head_started = false;
  std::string out;
  std::size_t out_sent = 0;
  bool close_after_write = false;
  bool interim = false;  // `out` holds "100 Continue"; the body follows
  std::size_t discard = 0;  // body bytes to drop once `out` is written
  std::size_t served = 0;
  Clock::time_point deadline;
  std::uint32_t events = 0;
};

struct Job {
  int fd;
  std::uint64_t id;
  Request request;
  bool head_only = false;  // authorize the head; the body is still unread
};

struct Done {
  int fd;
  std::uint64_t id;
  Response response;
  bool head_only = false;
  bool refused = false;  // head_only: `response` is the refusal
  Request head;          // head_only: handed back to read its body
};

}  // namespace

struct HttpServer::Impl {
  Application& app;
  ServerLimits limits;
  std::shared_ptr<const TlsContext> tls;
  std::set<std::string> trusted_proxies;

  int listen_fd = -1;
  int epoll_fd = -1;
  int wake_fd = -1;
  std::atomic<bool> stopping{false};

  std::unordered_map<int, std::unique_ptr<Connection>> connections;
  std::unordered_map<std::string, std::size_t> per_address;      // open connections
  std::unordered_map<std::string, std::size_t> body_per_client;  // body bytes reserved
  std::uint64_t next_id = 1;
  std::size_t body_in_flight = 0;

  std::mutex mutex;
  std::condition_variable work_ready;
  std::deque<Job> jobs;
  std::vector<Done> done;
  bool workers_stop = false;
  std::vector<std::thread> workers;

  Impl(Application& a, ServerLimits l, std::shared_ptr<const TlsContext> t, std::set<std::string> u)
      : app(a), limits(l), tls(std::move(t)), trusted_proxies(std::move(u)) {
    epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }

  ~Impl() {
    for (auto& [fd, c] : connections) ::close(fd);
    if (listen_fd >= 0) ::close(listen_fd);
    if (wake_fd >= 0) ::close(wake_fd);
    if (epoll_fd >= 0) ::close(epoll_fd);
  }

  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
  }

  // ---- connections -------------------------------------------------------

  void set_events(Connection& c, std::uint32_t events) {
    if (c.events == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = c.fd;
    epoll_ctl(epoll_fd, EPOLL_CTL_MOD, c.fd, &ev);
    c.events = events;
  }

  void wait_for(Connection& c, IoStatus status) { set_events(c, status == IoStatus::want_write ? EPOLLOUT : EPOLLIN); }

  void uncount(Connection& c) {
    if (c.client.empty()) return;
    if (auto it = per_address.find(c.client); it != per_address.end() && --it->second == 0) per_address.erase(it);
    c.client.clear();
  }

  // Counts the connection under `client`; false when that client already
  // holds as many connections as it may.
  bool count_under(Connection& c, const std::string& client) {
    if (c.client == client) return true;
    if (const auto it = per_address.find(client);
        it != per_address.end() && it->second >= limits.max_connections_per_address) {
      return false;
    }
    uncount(c);
    ++per_address[client];
    c.client = client;
    return true;
  }

  void release_body(Connection& c) {
    if (c.body_reserved == 0) return;
    body_in_flight -= c.body_reserved;
    if (auto it = body_per_client.find(c.body_client); it != body_per_client.end()) {
      it->second -= c.body_reserved;
      if (it->second == 0) body_per_client.erase(it);
    }
    c.body_reserved = 0;
  }

  void close_connection(Connection& c) {
    release_body(c);
    uncount(c);
    epoll_ctl(epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
    const int fd = c.fd;
    ::close(fd);
    connections.erase(fd);  // destroys c
  }

  void accept_all() {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      const int fd = accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN, or out of descriptors: try again at the next event
      }
      std::string peer = address_text(addr);
      // A proxy's connection is counted once its first head names the client.
      const bool counted = !trusted_proxies.contains(peer);
      const auto held = per_address.find(peer);
      if (connections.size() >= limits.max_connections ||
          (counted && held != per_address.end() && held->second >= limits.max_connections_per_address)) {
        ::close(fd);
        continue;
      }
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->id = next_id++;
      c->peer = std::move(peer);
      if (counted) {
        c->client = c->peer;
        ++per_address[c->client];
      }
      c->io = tls ? tls->transport(fd) : plain_transport(fd);
      c->phase = tls ? Phase::handshake : Phase::head;
      // The handshake must finish within the head deadline; a plain
      // connection that never sends a byte is dropped as idle.
      c->head_started = static_cast<bool>(tls);
      c->deadline = Clock::now() + (tls ? limits.head_timeout : limits.idle_timeout);
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = fd;
      c->events = EPOLLIN;
      epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev);
      Connection& ref = *c;
      connections.emplace(fd, std::move(c));
      advance(ref);
    }
  }

  // Reads at most `room` more bytes into `c.in`. False when the connection
  // now waits for the socket or was closed.
  bool read_more(Connection& c, std::size_t room) {
    char buffer[kReadChunk];
    const auto r = c.io->read(buffer, std::min(room, sizeof buffer));
    if (r.status == IoStatus::ok) {
      c.in.append(buffer, r.bytes);
      return true;
    }
    if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) {
      wait_for(c, r.status);
      return false;
    }
    close_connection(c);
    return false;
  }

  void respond(Connection& c, const Response& response, bool close) {
    c.out = serialize(response, close);
    c.out_sent = 0;
    c.close_after_write = close;
    c.interim = false;
    c.phase = Phase::writing;
    c.deadline = Clock::now() + limits.write_timeout;
  }

  // A refusal read before the body: the body is never read, so the
  // connection cannot carry another request.
  void refuse(Connection& c, int status, const Request* head) { respond(c, app.refusal(status, head), true); }

  void on_head(Connection& c, Request&& req) {
    const auto framing = body_framing(req);
    if (framing.status != 0) return refuse(c, framing.status, &req);
    req.peer_address = c.peer;
    req.client_address = client_address(req, trusted_proxies);
    if (!count_under(c, req.client_address)) return refuse(c, 429, &req);
    c.keep_alive = wants_keep_alive(req) && c.served + 1 < limits.max_requests_per_connection;
    // A HEAD answer would carry a body the client does not read; no route serves HEAD.
    if (req.method == "HEAD") return refuse(c, 405, &req);
    const auto expect = expects_continue(req);
    if (expect && !*expect) return refuse(c, 417, &req);
    auto verdict = app.check_head(req);
    // A route that answers from the head alone (a preflight, say) still does
    // not take a body larger than any route accepts; a refusal stands as it is.
    if (verdict.refusal && verdict.refusal->status < 400 && framing.length > limits.max_body_bytes) {
      return refuse(c, 413, &req);
    }
    if (verdict.refusal) {
      // With no body to skip, the connection can carry the next request.
      ++c.served;
      return respond(c, *verdict.refusal, framing.length > 0 || !c.keep_alive || verdict.refusal->close);
    }
    if (framing.length > std::min(verdict.body_limit, limits.max_body_bytes)) return refuse(c, 413, &req);
    c.body_length = framing.length;
    c.expect_continue = expect.has_value();
    if (verdict.authorize_before_body && framing.length > 0) {
      c.phase = Phase::authorizing;
      set_events(c, 0);
      Job job{c.fd, c.id, std::move(req), true};
      if (!queue(std::move(job))) refuse(c, 503, &job.request);
      return;
    }
    start_body(c, std::move(req));
  }

  // Takes the body's share of the budget and reads it.
  void start_body(Connection& c, Request&& req) {
    const std::size_t length = c.body_length;
    if (body_in_flight + length > limits.body_budget_bytes) return refuse(c, 503, &req);
    if (length > 0) {
      const auto held = body_per_client.find(req.client_address);
      if ((held == body_per_client.end() ? 0 : held->second) + length > limits.body_budget_per_client_bytes) {
        return refuse(c, 429, &req);
      }
      body_per_client[req.client_address] += length;
      body_in_flight += length;
      c.body_reserved = length;
      c.body_client = req.client_address;
    }
    c.request = std::move(req);
    c.body_started = Clock::now();
    c.deadline = c.body_started + limits.body_timeout;
    if (c.expect_continue && length > c.in.size()) {
      c.out = "HTTP/1.1 100 Continue\r\n\r\n";
      c.out_sent = 0;
      c.interim = true;
      c.close_after_write = false;
      c.phase = Phase::writing;
      return;
    }
    c.phase = Phase::body;
  }

  // An answer before a body that is then read and dropped, holding none of
  // the body budget, so that the client reads the answer rather than a
  // reset; the connection then serves the next request. A client waiting
  // for "100 Continue" sends no body: its connection is closed instead.
  void refuse_unread_body(Connection& c, const Response& response) {
    ++c.served;
    const bool close = c.expect_continue || !c.keep_alive || response.close;
    respond(c, response, close);
    if (!close) c.discard = c.body_length;
  }

  // False when too many requests already wait for a worker; the job's
  // request is then left in place.
  bool queue(Job&& job) {
    std::lock_guard lock(mutex);
    if (jobs.size() >= limits.max_waiting_requests) return false;
    jobs.push_back(std::move(job));
    work_ready.notify_one();
    return true;
  }

  void dispatch(Connection& c) {
    c.request.body = c.in.substr(0, c.body_length);
    c.in.erase(0, c.body_length);
    c.phase = Phase::working;
    set_events(c, 0);
    Job job{c.fd, c.id, std::move(c.request), false};
    if (queue(std::move(job))) return;
    finish(c, app.refusal(503, &job.request));
  }

  void finish(Connection& c, const Response& response) {
    release_body(c);
    ++c.served;
    respond(c, response, !c.keep_alive || response.close);
  }

  // Runs the connection's state machine until it waits for the socket, for
  // a worker, or is closed.
  void advance(Connection& c) {
    for (;;) {
      switch (c.phase) {
        case Phase::handshake: {
          const auto r = c.io->handshake();
          if (r.status == IoStatus::ok) {
            c.phase = Phase::head;
            c.head_started = false;
            c.deadline = Clock::now() + limits.idle_timeout;
            continue;
          }
          if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) return wait_for(c, r.status);
          return close_connection(c);
        }
        case Phase::head: {
          if (!c.in.empty()) {
            if (!c.head_started) {
              c.head_started = true;
              c.deadline = Clock::now() + limits.head_timeout;
            }
            Request req;
            const auto h = parse_request_head(c.in, req);
            if (h.kind == HeadResult::bad) {
              refuse(c, h.status, nullptr);
              continue;
            }
            if (h.kind == HeadResult::complete) {
              c.in.erase(0, h.consumed);
              on_head(c, std::move(req));
              continue;
            }
            if (c.in.size() > limits.max_head_bytes) {
              refuse(c, 431, nullptr);
              continue;
            }
          }
          if (!read_more(c, limits.max_head_bytes + 1 - c.in.size())) return;
          continue;
        }
        case Phase::body: {
          if (c.in.size() >= c.body_length) return dispatch(c);
          if (!read_more(c, c.body_length - c.in.size())) return;
          continue;
        }
        case Phase::authorizing:
        case Phase::working:
          return set_events(c, 0);
        case Phase::discarding: {
          const std::size_t dropped = std::min(c.discard, c.in.size());
          c.in.erase(0, dropped);
          c.discard -= dropped;
          if (c.discard == 0) {
            c.phase = Phase::head;
            c.head_started = false;
            c.deadline = Clock::now() + limits.idle_timeout;
            continue;
          }
          if (!read_more(c, c.discard)) return;
          continue;
        }
        case Phase::writing: {
          while (c.out_sent < c.out.size()) {
            const auto r = c.io->write(c.out.data() + c.out_sent, c.out.size() - c.out_sent);
            if (r.status == IoStatus::ok) {
              c.out_sent += r.bytes;
              continue;
            }
            if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) return wait_for(c, r.status);
            return close_connection(c);
          }
          if (c.interim) {
            c.interim = false;
            c.out.clear();
            c.phase = Phase::body;
            continue;
          }
          if (c.close_after_write) return close_connection(c);
          if (c.discard > 0) {
            c.out.clear();
            c.phase = Phase::discarding;
            c.body_started = Clock::now();
            c.deadline = c.body_started + limits.body_timeout;
            continue;
          }
          c.out.clear();
          c.out.shrink_to_fit();
          c.request = Request{};
          c.phase = Phase::head;
          c.head_started = false;
          c.deadline = Clock::now() + limits.idle_timeout;
          continue;
        }
      }
    }
  }

  void drain_done() {
    std::uint64_t count;
    [[maybe_unused]] auto n = ::read(wake_fd, &count, sizeof count);
    std::vector<Done> finished;
    {
      std::lock_guard lock(mutex);
      finished.swap(done);
    }
    for (auto& d : finished) {
      auto it = connections.find(d.fd);
      if (it == connections.end() || it->second->id != d.id) continue;
      Connection& c = *it->second;
      if (!d.head_only) {
        finish(c, d.response);
      } else if (d.refused) {
        refuse_unread_body(c, d.response);
      } else {
        start_body(c, std::move(d.head));
      }
      advance(c);
    }
  }

  // A body that has not come at the floor rate since its head (or since its
  // answer, when it is dropped), once the grace has passed.
  bool body_too_slow(const Connection& c, Clock::time_point now) const {
    const auto elapsed = now - c.body_started;
    if ((c.phase != Phase::body && c.phase != Phase::discarding) || elapsed <= limits.body_rate_grace) return false;
    const double due = std::chrono::duration<double>(elapsed).count() * static_cast<double>(limits.min_body_bytes_per_second);
    const std::size_t arrived = c.phase == Phase::body ? std::min(c.in.size(), c.body_length) : c.body_length - c.discard;
    return static_cast<double>(arrived) < due;
  }

  void sweep() {
    const auto now = Clock::now();
    std::vector<int> late;
    for (auto& [fd, c] : connections) {
      const bool waits_for_worker = c->phase == Phase::working || c->phase == Phase::authorizing;
      if ((!waits_for_worker && c->deadline <= now) || body_too_slow(*c, now)) late.push_back(fd);
    }
    for (int fd : late) close_connection(*connections.at(fd));
  }

  // ---- workers -----------------------------------------------------------

  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        work_ready.wait(lock, [&] { return workers_stop || !jobs.empty(); });
        if (workers_stop) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Done d{job.fd, job.id, {}, job.head_only, false, {}};
      try {
        if (job.head_only) {
          if (auto refusal = app.authorize(job.request)) {
            d.refused = true;
            d.response = std::move(*refusal);
          }
        } else {
          d.response = app.handle(job.request);
        }
      } catch (...) {
        d.refused = job.head_only;
        d.response = app.refusal(500, &job.request);
      }
      if (job.head_only) d.head = std::move(job.request);
      {
        std::lock_guard lock(mutex);
        done.push_back(std::move(d));
      }
      wake();
    }
  }
};

HttpServer::HttpServer(Application& app, ServerLimits limits, std::shared_ptr<const TlsContext> tls,
                       std::set<std::string> trusted_proxies)
    : impl_(std::make_unique<Impl>(app, limits, std::move(tls), std::move(trusted_proxies))) {}

HttpServer::~HttpServer() { stop(); }

std::optional<int> HttpServer::bind(const std::string& address, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    error = "not a numeric IP address: " + address;
    return std::nullopt;
  }
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool ok = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 1024) == 0;
  freeaddrinfo(found);
  if (!ok) {
    error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  impl_->listen_fd = fd;
  return bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port)
                                    : ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
}

void HttpServer::serve() {
  Impl& s = *impl_;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = s.listen_fd;
  epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.listen_fd, &ev);
  ev.data.fd = s.wake_fd;
  epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.wake_fd, &ev);
  for (std::size_t i = 0; i < std::max<std::size_t>(1, s.limits.workers); ++i) s.workers.emplace_back([&s] { s.work(); });

  auto next_sweep = Clock::now() + kSweepEvery;
  std::vector<epoll_event> events(256);
  while (!s.stopping) {
    const int n = epoll_wait(s.epoll_fd, events.data(), static_cast<int>(events.size()),
                             static_cast<int>(kSweepEvery.count()));
    for (int i = 0; i < n && !s.stopping; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      if (fd == s.listen_fd) {
        s.accept_all();
      } else if (fd == s.wake_fd) {
        s.drain_done();
      } else if (auto it = s.connections.find(fd); it != s.connections.end()) {
        if (events[static_cast<std::size_t>(i)].events & (EPOLLERR | EPOLLHUP) && it->second->phase != Phase::writing &&
            !(events[static_cast<std::size_t>(i)].events & EPOLLIN)) {
          s.close_connection(*it->second);
        } else {
          s.advance(*it->second);
        }
      }
    }
    if (Clock::now() >= next_sweep) {
      s.sweep();
      next_sweep = Clock::now() + kSweepEvery;
    }
  }
  {
    std::lock_guard lock(s.mutex);
    s.workers_stop = true;
  }
  s.work_ready.notify_all();
  for (auto& t : s.workers) t.join();
  s.workers.clear();
}

void HttpServer::stop() {
  impl_->stopping = true;
  impl_->wake();
}

}  // namespace pelko::http
