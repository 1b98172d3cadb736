#include "http/http_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <tuple>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "http/client_address.h"
#include "http/fair_queue.h"
#include "http/request_head.h"

namespace pelko::http {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// How long a connection closed with bytes still coming reads and drops them
// after its answer, so that the client reads the answer before any reset.
constexpr auto kLingerTime = std::chrono::seconds(5);
// The loop's own time is shared among clients too: in one round of the loop
// (one wait for events), the connections of one client move at most this
// many bytes of answers and bodies, written in pieces of `kWriteChunk`; the
// rest waits for the next round. A client reading large pages on many
// connections would otherwise keep the loop copying its bytes for seconds
// while everyone else's requests and answers wait.
constexpr std::size_t kRoundShare = 256 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;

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
// own; `discarding` reads and drops the body of a request already answered;
// `lingering` reads and drops what still comes after a last answer, with the
// write side closed, until the client closes.
enum class Phase { handshake, head, authorizing, body, working, writing, discarding, lingering };

// Memory is given back to the system, when the server is quiet, once this much
// was freed since the last time.
constexpr std::size_t kTrimAfterBytes = 64 * 1024 * 1024;

struct Connection {
  int fd = -1;
  std::uint64_t id = 0;
  std::string peer;
  // The client network this connection is counted under for the connection
  // cap (empty until a proxied connection's first head names its client).
  std::string client;
  // The client network of its latest request, whose share its answer takes.
  std::string network;
  // Whom its latest request waits for a worker under: an account or a network.
  std::string queue_client;
  std::unique_ptr<Transport> io;
  Phase phase = Phase::head;
  Clock::time_point phase_started;  // when the current phase (or the wait for a request) began
  std::string in;
  Request request;
  bool head_request = false;  // a HEAD: its answer's body is left out
  std::size_t body_length = 0;
  std::size_t body_reserved = 0;
  std::string body_client;   // whose shares `body_reserved` is taken from
  std::string body_account;
  bool expect_continue = false;
  bool keep_alive = true;
  bool head_started = false;
  std::string out;       // the answer's head (or an interim answer)
  std::string out_body;  // and its body
  std::size_t out_sent = 0;  // of the two together
  std::size_t answer_reserved = 0;
  std::string answer_client;
  std::string answer_account;
  // The account its latest request is counted under (empty: none known).
  std::string account;
  bool close_after_write = false;
  bool linger = false;  // after that last answer, read and drop what still comes
  bool interim = false;  // `out` holds "100 Continue"; the body follows
  std::size_t discard = 0;  // body bytes to drop once `out` is written
  std::size_t served = 0;
  Clock::time_point deadline;
  std::uint32_t events = 0;

  bool idle() const { return (phase == Phase::head && !head_started && in.empty()) || phase == Phase::lingering; }
  std::size_t out_size() const { return out.size() + out_body.size(); }
  // Bytes moved in the current phase.
  std::size_t progress() const {
    switch (phase) {
      case Phase::head: return in.size();
      case Phase::body: return std::min(in.size(), body_length);
      case Phase::discarding: return body_length - discard;
      case Phase::writing: return out_sent;
      default: return 0;
    }
  }
  double rate(Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - phase_started).count();
    return seconds > 0 ? static_cast<double>(progress()) / seconds : 0;
  }
};

// Bytes (or connections) held per client network or account, and in all.
class Shares {
 public:
  std::size_t total() const { return total_; }
  std::size_t of(const std::string& key) const {
    const auto it = held_.find(key);
    return it == held_.end() ? 0 : it->second;
  }
  void add(const std::string& key, std::size_t n) {
    held_[key] += n;
    total_ += n;
  }
  void remove(const std::string& key, std::size_t n) {
    total_ -= n;
    if (auto it = held_.find(key); it != held_.end() && (it->second -= n) == 0) held_.erase(it);
  }

 private:
  std::unordered_map<std::string, std::size_t> held_;
  std::size_t total_ = 0;
};

struct Job {
  int fd;
  std::uint64_t id;
  Request request;
  bool head_only = false;  // authorize the head; the body is still unread
  Clock::time_point queued;
};

struct Done {
  int fd;
  std::uint64_t id;
  Response response;
  bool head_only = false;
  bool refused = false;  // head_only: `response` is the refusal
  Request head;          // head_only: handed back to read its body
  std::string account;   // head_only: whose share the body takes
};

// What runs short, for `reclaim`.
enum class Short { connections, bodies, answers };

// The descriptor limit, raised to the hard limit where it is lower.
std::size_t raise_descriptor_limit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
  if (r.rlim_cur < r.rlim_max) {
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max == RLIM_INFINITY ? 1 << 20 : r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  return r.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20 : static_cast<std::size_t>(r.rlim_cur);
}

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
  std::size_t connection_cap = 0;      // max_connections, as the descriptor limit leaves it
  std::size_t connection_reserve = 0;  // at most half of that
  bool accepting_paused = false;

  std::unordered_map<int, std::unique_ptr<Connection>> connections;
  // Bytes each client's connections moved in this round of the loop.
  std::unordered_map<std::string, std::size_t> round_bytes;
  Shares per_address;         // open connections per client network
  Shares body_per_client;     // body bytes reserved
  Shares body_per_account;
  Shares answer_per_client;   // answer bytes not yet taken
  Shares answer_per_account;
  std::size_t freed_since_trim = 0;
  std::uint64_t next_id = 1;

  std::atomic<std::size_t> usage_connections{0};
  std::atomic<std::size_t> usage_body{0};
  std::atomic<std::size_t> usage_answer{0};
  std::atomic<std::size_t> usage_cap{0};
  std::atomic<std::size_t> usage_waiting{0};

  std::mutex mutex;
  std::condition_variable work_ready;
  FairQueue<Job> waiting;
  std::vector<Done> done;
  bool workers_stop = false;
  std::vector<std::thread> workers;

  Impl(Application& a, ServerLimits l, std::shared_ptr<const TlsContext> t, std::set<std::string> u)
      : app(a), limits(l), tls(std::move(t)), trusted_proxies(std::move(u)), waiting(l.workers_per_client) {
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

  void publish_usage() {
    usage_connections.store(connections.size(), std::memory_order_relaxed);
    usage_body.store(body_per_client.total(), std::memory_order_relaxed);
    usage_answer.store(answer_per_client.total(), std::memory_order_relaxed);
  }

  // The application's refusal, with a Retry-After where waiting helps.
  Response own_refusal(int status, const Request* head) {
    Response r = app.refusal(status, head);
    if ((status == 503 || status == 429) && !std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) {
          return h.first == "Retry-After";
        })) {
      r.set_header("Retry-After", std::to_string(limits.retry_after_seconds));
    }
    return r;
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

  void enter(Connection& c, Phase phase, Clock::time_point now) {
    c.phase = phase;
    c.phase_started = now;
  }

  void uncount(Connection& c) {
    if (c.client.empty()) return;
    per_address.remove(c.client, 1);
    c.client.clear();
  }

  // Counts the connection under `client`; false when that client already
  // holds as many connections as it may.
  bool count_under(Connection& c, const std::string& client) {
    if (c.client == client) return true;
    if (per_address.of(client) >= limits.max_connections_per_address) return false;
    uncount(c);
    per_address.add(client, 1);
    c.client = client;
    return true;
  }

  void release_body(Connection& c) {
    if (c.body_reserved == 0) return;
    body_per_client.remove(c.body_client, c.body_reserved);
    if (!c.body_account.empty()) body_per_account.remove(c.body_account, c.body_reserved);
    freed_since_trim += c.body_reserved;
    c.body_reserved = 0;
    c.body_account.clear();
  }

  void release_answer(Connection& c) {
    if (c.answer_reserved == 0) return;
    answer_per_client.remove(c.answer_client, c.answer_reserved);
    if (!c.answer_account.empty()) answer_per_account.remove(c.answer_account, c.answer_reserved);
    freed_since_trim += c.answer_reserved;
    c.answer_reserved = 0;
  }

  void close_connection(Connection& c) {
    release_body(c);
    release_answer(c);
    uncount(c);
    epoll_ctl(epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
    const int fd = c.fd;
    ::close(fd);
    connections.erase(fd);  // destroys c
  }

  // Closes up to `count` connections that hold what runs short, those least
  // worth keeping first: for places, idle connections (the longest idle
  // first), then those slowest in their phase; for the body or answer
  // budget, the slowest senders or takers. Gives how many were closed.
  std::size_t reclaim(Short what, std::size_t count) {
    const auto now = Clock::now();
    struct Candidate {
      int tier;
      double key;
      int fd;
    };
    std::vector<Candidate> found;
    for (const auto& [fd, c] : connections) {
      const auto age = now - c->phase_started;
      switch (what) {
        case Short::connections:
          // A client's head comes in one piece: one that trickles in is slow
          // however young, and the one that crawls most goes first.
          if (c->idle()) {
            found.push_back({0, std::chrono::duration<double>(c->phase_started.time_since_epoch()).count(), fd});
          } else if (c->phase != Phase::working && c->phase != Phase::authorizing) {
            found.push_back({1, c->rate(now), fd});
          }
          break;
        case Short::bodies:
          if (c->phase == Phase::body && c->body_reserved > 0 && age > limits.body_rate_grace) {
            found.push_back({0, c->rate(now), fd});
          }
          break;
        case Short::answers:
          if (c->phase == Phase::writing && c->answer_reserved > 0) {
            found.push_back({0, c->rate(now), fd});
          }
          break;
      }
    }
    const std::size_t n = std::min(count, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(),
                      [](const Candidate& a, const Candidate& b) { return std::tie(a.tier, a.key) < std::tie(b.tier, b.key); });
    for (std::size_t i = 0; i < n; ++i) close_connection(*connections.at(found[i].fd));
    return n;
  }

  // Closes the slowest holders of `shares` until `more` bytes fit in `budget`.
  bool make_room(Short what, const Shares& shares, std::size_t more, std::size_t budget) {
    while (shares.total() + more > budget) {
      if (reclaim(what, 1) == 0) return false;
    }
    return true;
  }

  void pause_accepting(bool pause) {
    if (accepting_paused == pause) return;
    epoll_event ev{};
    ev.events = pause ? 0u : static_cast<std::uint32_t>(EPOLLIN);
    ev.data.fd = listen_fd;
    epoll_ctl(epoll_fd, EPOLL_CTL_MOD, listen_fd, &ev);
    accepting_paused = pause;
  }

  void accept_all() {
    const std::size_t batch = std::max<std::size_t>(1, connection_reserve / 4);
    while (!accepting_paused) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      const int fd = accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: free some, or stop listening until the next
          // sweep rather than be woken for the same connection at once.
          if (reclaim(Short::connections, batch) > 0) continue;
          pause_accepting(true);
        }
        return;  // EAGAIN: all taken
      }
      std::string peer = address_text(addr);
      std::string network = client_network(peer);
      // A proxy's connection is counted once its first head names the client.
      const bool counted = !trusted_proxies.contains(peer);
      if (counted && per_address.of(network) >= limits.max_connections_per_address) {
        ::close(fd);
        continue;
      }
      if (connections.size() + connection_reserve >= connection_cap) reclaim(Short::connections, batch);
      if (connections.size() >= connection_cap) {
        ::close(fd);
        continue;
      }
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->id = next_id++;
      c->peer = std::move(peer);
      c->network = network;
      if (counted) {
        c->client = std::move(network);
        per_address.add(c->client, 1);
      }
      c->io = tls ? tls->transport(fd) : plain_transport(fd);
      const auto now = Clock::now();
      enter(*c, tls ? Phase::handshake : Phase::head, now);
      // The handshake must finish within the head deadline; a plain
      // connection that never sends a byte is dropped as idle.
      c->head_started = static_cast<bool>(tls);
      c->deadline = now + (tls ? limits.head_timeout : limits.idle_timeout);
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

  // Whether the connection's client has moved its share of this round.
  bool round_spent(const Connection& c) const {
    const auto it = round_bytes.find(c.queue_client);
    return it != round_bytes.end() && it->second >= kRoundShare;
  }

  // Reads at most `room` more bytes into `c.in`. False when the connection
  // now waits for the socket or was closed.
  bool read_more(Connection& c, std::size_t room) {
    char buffer[kReadChunk];
    const auto r = c.io->read(buffer, std::min(room, sizeof buffer));
    if (r.status == IoStatus::ok) {
      c.in.append(buffer, r.bytes);
      if (c.phase == Phase::body || c.phase == Phase::discarding || c.phase == Phase::lingering) {
        round_bytes[c.queue_client] += r.bytes;
      }
      return true;
    }
    if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) {
      wait_for(c, r.status);
      return false;
    }
    close_connection(c);
    return false;
  }

  void respond(Connection& c, Response&& response, bool close) {
    release_answer(c);
    c.out = serialize_head(response, close);
    const bool bodyless = c.head_request || response.status == 204 || response.status == 304;
    c.out_body = bodyless ? std::string() : std::move(response.body);
    c.out_sent = 0;
    c.answer_reserved = c.out_size();
    c.answer_client = c.network;
    answer_per_client.add(c.answer_client, c.answer_reserved);
    c.answer_account = c.account;
    if (!c.answer_account.empty()) answer_per_account.add(c.answer_account, c.answer_reserved);
    c.close_after_write = close;
    c.interim = false;
    const auto now = Clock::now();
    enter(c, Phase::writing, now);
    c.deadline = now + limits.write_timeout;
  }

  // A refusal before the head could be read whole, or of a head whose body
  // cannot be told apart from what follows it: the connection ends after it,
  // gently, as more of the request may still be on its way.
  // A head that cannot be read still names its method first: a HEAD's
  // refusal goes without a body there too.
  void refuse(Connection& c, int status, const Request* head) {
    if (head == nullptr) c.head_request = c.in.starts_with("HEAD ");
    respond(c, own_refusal(status, head), true);
    c.linger = true;
  }

  // An answer given before the body was read. A body no larger than any
  // route takes is then read and dropped, holding none of the body budget,
  // so that the client (or a proxy still sending it) reads the answer rather
  // than a reset, and the connection serves the next request. A larger body
  // is not waited for, nor is the body of a client waiting for
  // "100 Continue", which sends none: the connection ends after the answer.
  void answer_before_body(Connection& c, Response&& response) {
    ++c.served;
    const bool droppable = c.body_length <= limits.max_body_bytes && !c.expect_continue;
    const bool close = !droppable || !c.keep_alive || response.close;
    respond(c, std::move(response), close);
    if (close) {
      c.linger = c.body_length > 0 && !c.expect_continue;
    } else {
      c.discard = c.body_length;
    }
  }

  void refuse_before_body(Connection& c, int status, const Request& head) {
    answer_before_body(c, own_refusal(status, &head));
  }

  void on_head(Connection& c, Request&& req) {
    // No answer to a HEAD carries a body, a refusal no more than the rest:
    // its client reads the next answer where that body would begin.
    c.head_request = req.method == "HEAD";
    const auto framing = body_framing(req);
    if (framing.status != 0) return refuse(c, framing.status, &req);
    c.body_length = framing.length;
    const auto expect = expects_continue(req);
    c.expect_continue = expect.has_value();
    c.keep_alive = wants_keep_alive(req) && c.served + 1 < limits.max_requests_per_connection;
    req.peer_address = c.peer;
    req.client_address = client_address(req, trusted_proxies);
    c.network = client_network(req.client_address);
    if (!count_under(c, c.network)) {
      // Not counted under its client, the connection cannot stay.
      auto refusal = own_refusal(429, &req);
      refusal.close = true;
      return answer_before_body(c, std::move(refusal));
    }
    // HEAD is GET whose answer leaves its body out: the application sees a GET.
    if (c.head_request) req.method = "GET";
    if (expect && !*expect) return refuse(c, 417, &req);
    // Answers its clients have not taken: a network that holds its share
    // waits; with the whole budget held, the slowest takers make room.
    if (answer_per_client.of(c.network) >= limits.answer_budget_per_client_bytes) return refuse_before_body(c, 429, req);
    if (!make_room(Short::answers, answer_per_client, 1, limits.answer_budget_bytes)) {
      return refuse_before_body(c, 503, req);
    }
    auto verdict = app.check_head(req);
    // A route that answers from the head alone (a preflight, say) still does
    // not take a body larger than any route accepts; a refusal stands as it is.
    if (verdict.refusal && verdict.refusal->status < 400 && framing.length > limits.max_body_bytes) {
      return refuse_before_body(c, 413, req);
    }
    if (verdict.refusal) return answer_before_body(c, std::move(*verdict.refusal));
    if (framing.length > std::min(verdict.body_limit, limits.max_body_bytes)) return refuse_before_body(c, 413, req);
    c.account = verdict.account;
    c.queue_client = verdict.account.empty() ? "network " + c.network : "account " + verdict.account;
    // An account that has not taken the answers it holds waits, from
    // whichever network it asks.
    if (!c.account.empty() && answer_per_account.of(c.account) >= limits.answer_budget_per_account_bytes) {
      return refuse_before_body(c, 429, req);
    }
    if (verdict.authorize_before_body && framing.length > 0) {
      enter(c, Phase::authorizing, Clock::now());
      set_events(c, 0);
      Job job{c.fd, c.id, std::move(req), true, Clock::now()};
      queue(c, std::move(job));
      return;
    }
    start_body(c, std::move(req), std::move(verdict.account));
  }

  // Takes the body's shares of the budget and reads it.
  void start_body(Connection& c, Request&& req, std::string account) {
    const std::size_t length = c.body_length;
    if (!account.empty()) {
      c.account = account;
      c.queue_client = "account " + account;
    }
    if (length > 0) {
      const std::string network = client_network(req.client_address);
      if (body_per_client.of(network) + length > limits.body_budget_per_client_bytes) {
        return refuse_before_body(c, 429, req);
      }
      if (!account.empty() && body_per_account.of(account) + length > limits.body_budget_per_account_bytes) {
        return refuse_before_body(c, 429, req);
      }
      if (!make_room(Short::bodies, body_per_client, length, limits.body_budget_bytes)) {
        return refuse_before_body(c, 503, req);
      }
      body_per_client.add(network, length);
      if (!account.empty()) body_per_account.add(account, length);
      c.body_reserved = length;
      c.body_client = network;
      c.body_account = std::move(account);
    }
    c.request = std::move(req);
    const auto now = Clock::now();
    c.deadline = now + limits.body_timeout;
    if (c.expect_continue && length > c.in.size()) {
      c.out = "HTTP/1.1 100 Continue\r\n\r\n";
      c.out_body.clear();
      c.out_sent = 0;
      c.interim = true;
      c.close_after_write = false;
      enter(c, Phase::writing, now);
      return;
    }
    enter(c, Phase::body, now);
  }

  // Puts the job in its client's line for a worker. With the waiting line
  // full, the client that holds most of it gives up its newest request, or,
  // when that is this client, this request is refused.
  void queue(Connection& c, Job&& job) {
    std::optional<Job> displaced;
    bool refused = false;
    {
      std::lock_guard lock(mutex);
      if (waiting.size() >= limits.max_waiting_requests) {
        displaced = waiting.make_room_for(c.queue_client);
        refused = !displaced;
      }
      if (!refused) {
        waiting.push(c.queue_client, std::move(job));
        work_ready.notify_one();
      }
      usage_waiting.store(waiting.size(), std::memory_order_relaxed);
    }
    if (refused) return unrun(c, job);
    if (displaced) unrun(*displaced);
  }

  // A job answered 503 without being run (too many waiting, or waited too long).
  void unrun(Job& job) {
    auto it = connections.find(job.fd);
    if (it == connections.end() || it->second->id != job.id) return;
    unrun(*it->second, job);
    advance(*it->second);
  }
  void unrun(Connection& c, Job& job) {
    if (job.head_only) {
      refuse_before_body(c, 503, job.request);
    } else {
      finish(c, own_refusal(503, &c.request));
    }
  }

  void dispatch(Connection& c) {
    // The head stays with the connection, for a refusal in place of the answer.
    Job job{c.fd, c.id, c.request, false, Clock::now()};
    if (c.in.size() == c.body_length) {
      job.request.body = std::move(c.in);
      c.in.clear();
    } else {
      job.request.body = c.in.substr(0, c.body_length);
      c.in.erase(0, c.body_length);
    }
    enter(c, Phase::working, Clock::now());
    set_events(c, 0);
    queue(c, std::move(job));
  }

  void finish(Connection& c, Response&& response) {
    release_body(c);
    ++c.served;
    // Requests that passed the check of their head together may bring more
    // than the budget back: an answer that does not fit is not kept, and its
    // client is told to come back.
    const std::size_t size = c.head_request ? 0 : response.body.size();
    const std::size_t held = answer_per_client.of(c.network);
    const std::size_t held_by_account = c.account.empty() ? 0 : answer_per_account.of(c.account);
    if ((held > 0 && held + size > limits.answer_budget_per_client_bytes) ||
        (held_by_account > 0 && held_by_account + size > limits.answer_budget_per_account_bytes)) {
      response = own_refusal(429, &c.request);
    } else if (!make_room(Short::answers, answer_per_client, size, limits.answer_budget_bytes) &&
               answer_per_client.total() > 0) {
      response = own_refusal(503, &c.request);
    }
    const bool close = !c.keep_alive || response.close;
    respond(c, std::move(response), close);
  }

  // The last answer is out but more of the request may still come: the
  // write side is closed, so the client sees the answer end, and what it
  // still sends is read and dropped, up to a limit, until it closes or
  // `kLingerTime` has passed. Closed at once, the system would answer those
  // bytes with a reset, which can reach the client before it read the answer.
  void linger(Connection& c) {
    ::shutdown(c.fd, SHUT_WR);
    c.linger = false;
    c.discard = limits.max_head_bytes + limits.max_body_bytes;
    const auto now = Clock::now();
    enter(c, Phase::lingering, now);
    c.deadline = now + kLingerTime;
  }

  // Waits for the next request on a kept-alive connection.
  void await_request(Connection& c) {
    c.request = Request{};
    const auto now = Clock::now();
    enter(c, Phase::head, now);
    c.head_started = false;
    c.deadline = now + limits.idle_timeout;
  }

  // Runs the connection's state machine until it waits for the socket, for
  // a worker, or is closed.
  void advance(Connection& c) {
    for (;;) {
      switch (c.phase) {
        case Phase::handshake: {
          const auto r = c.io->handshake();
          if (r.status == IoStatus::ok) {
            await_request(c);
            continue;
          }
          if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) return wait_for(c, r.status);
          return close_connection(c);
        }
        case Phase::head: {
          if (!c.in.empty()) {
            if (!c.head_started) {
              c.head_started = true;
              const auto now = Clock::now();
              c.phase_started = now;
              c.deadline = now + limits.head_timeout;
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
              // A request line that alone overruns the cap is a target too long.
              refuse(c, c.in.find("\r\n") == std::string::npos ? 414 : 431, nullptr);
              continue;
            }
          }
          if (!read_more(c, limits.max_head_bytes + 1 - c.in.size())) return;
          continue;
        }
        case Phase::body: {
          if (c.in.size() >= c.body_length) {
            dispatch(c);
            continue;  // waits for a worker, or was answered at once
          }
          if (round_spent(c)) return set_events(c, EPOLLIN);  // the next round
          if (!read_more(c, c.body_length - c.in.size())) return;
          continue;
        }
        case Phase::authorizing:
        case Phase::working:
          return set_events(c, 0);
        case Phase::lingering: {
          c.discard -= std::min(c.discard, c.in.size());
          c.in.clear();
          if (c.discard == 0) return close_connection(c);
          if (round_spent(c)) return set_events(c, EPOLLIN);
          if (!read_more(c, std::min(c.discard, kReadChunk))) return;
          continue;
        }
        case Phase::discarding: {
          const std::size_t dropped = std::min(c.discard, c.in.size());
          c.in.erase(0, dropped);
          c.discard -= dropped;
          if (c.discard == 0) {
            await_request(c);
            continue;
          }
          if (round_spent(c)) return set_events(c, EPOLLIN);
          if (!read_more(c, c.discard)) return;
          continue;
        }
        case Phase::writing: {
          while (c.out_sent < c.out_size()) {
            if (round_spent(c)) return set_events(c, EPOLLOUT);  // still writable: the next round goes on
            const bool in_head = c.out_sent < c.out.size();
            const char* from = in_head ? c.out.data() + c.out_sent : c.out_body.data() + (c.out_sent - c.out.size());
            // A piece of the same size as before when a write is tried again
            // (TLS asks for that).
            const std::size_t size =
                std::min(kWriteChunk, in_head ? c.out.size() - c.out_sent : c.out_size() - c.out_sent);
            const auto r = c.io->write(from, size);
            if (r.status == IoStatus::ok) {
              c.out_sent += r.bytes;
              round_bytes[c.queue_client] += r.bytes;
              continue;
            }
            if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) return wait_for(c, r.status);
            return close_connection(c);
          }
          release_answer(c);
          if (c.interim) {
            c.interim = false;
            c.out.clear();
            enter(c, Phase::body, c.phase_started);
            continue;
          }
          if (c.close_after_write) {
            if (!c.linger) return close_connection(c);
            linger(c);
            continue;
          }
          c.out.clear();
          std::string().swap(c.out_body);
          if (c.discard > 0) {
            const auto now = Clock::now();
            enter(c, Phase::discarding, now);
            c.deadline = now + limits.body_timeout;
            continue;
          }
          await_request(c);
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
  bool body_too_slow(const Connection& c, Clock::time_point now) const {
    const auto elapsed = now - c.phase_started;
    if ((c.phase != Phase::body && c.phase != Phase::discarding) || elapsed <= limits.body_rate_grace) return false;
    const double timely = static_cast<double>(c.body_length) /
                          std::chrono::duration<double>(std::max(limits.body_timeout, std::chrono::milliseconds(1))).count();
    const double floor = std::max(static_cast<double>(limits.min_body_bytes_per_second), timely);
    return static_cast<double>(c.progress()) < std::chrono::duration<double>(elapsed).count() * floor;
  }

  void sweep() {
    const auto now = Clock::now();
    std::vector<int> late;
    bool quiet = true;  // no request being received, run or answered
    for (auto& [fd, c] : connections) {
      const bool waits_for_worker = c->phase == Phase::working || c->phase == Phase::authorizing;
      if ((!waits_for_worker && c->deadline <= now) || body_too_slow(*c, now)) {
        late.push_back(fd);
      } else if (c->phase != Phase::handshake && c->phase != Phase::head && c->phase != Phase::lingering) {
        quiet = false;
      }
    }
    for (int fd : late) close_connection(*connections.at(fd));
    // Requests that have waited for a worker as long as they may are told to
    // come back now, not when a worker is free to say so (with every worker
    // held by a stalled database, that could be much later).
    std::vector<Job> expired;
    {
      std::lock_guard lock(mutex);
      expired = waiting.take_expired([&](const Job& job) { return now - job.queued > limits.max_queue_wait; });
      usage_waiting.store(waiting.size(), std::memory_order_relaxed);
    }
    for (auto& job : expired) unrun(job);
    pause_accepting(false);
#ifdef __GLIBC__
    if (freed_since_trim >= kTrimAfterBytes && quiet) {
      // Large answers and bodies leave free pages in the allocator's arenas:
      // hand them back rather than hold the peak for good. Only once the
      // server is quiet: the trim walks every arena and has each page it
      // gives back unmapped on every processor that runs a thread of ours,
      // which under load held this loop (and so every connection) for most
      // of its time, and memory freed under load is soon taken again.
      malloc_trim(0);
      freed_since_trim = 0;
    }
#endif
  }

  // ---- workers -----------------------------------------------------------

  void work() {
    for (;;) {
      std::string client;
      Job job;
      {
        std::unique_lock lock(mutex);
        work_ready.wait(lock, [&] { return workers_stop || waiting.runnable(); });
        if (workers_stop) return;
        auto next = waiting.pop();
        client = std::move(next->first);
        job = std::move(next->second);
        usage_waiting.store(waiting.size(), std::memory_order_relaxed);
      }
      const auto started = Clock::now();
      Done d{job.fd, job.id, {}, job.head_only, false, {}, {}};
      try {
        if (Clock::now() - job.queued > limits.max_queue_wait) {
          // Its client has waited long enough: tell it to come back rather
          // than make the requests behind it wait longer still.
          d.refused = job.head_only;
          d.response = own_refusal(503, &job.request);
        } else if (job.head_only) {
          auto authorization = app.authorize(job.request);
          if (authorization.refusal) {
            d.refused = true;
            d.response = std::move(*authorization.refusal);
          }
          d.account = std::move(authorization.account);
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
        waiting.done(client, std::chrono::duration<double>(Clock::now() - started).count());
        done.push_back(std::move(d));
      }
      // The client may take a worker again: one of those that wait may go on.
      work_ready.notify_one();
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
  const std::size_t descriptors = raise_descriptor_limit();
  const std::size_t usable = descriptors > s.limits.descriptors_kept_free + 1 ? descriptors - s.limits.descriptors_kept_free : 1;
  s.connection_cap = std::min(s.limits.max_connections, usable);
  s.connection_reserve = std::min(s.limits.connection_reserve, s.connection_cap / 2);
  s.usage_cap = s.connection_cap;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = s.listen_fd;
  epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.listen_fd, &ev);
  ev.data.fd = s.wake_fd;
  epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.wake_fd, &ev);
  // Named, so that a look at the process's threads (top -H) tells them from
  // the loop (the thread that called serve(), which keeps its name).
  for (std::size_t i = 0; i < std::max<std::size_t>(1, s.limits.workers); ++i) {
    s.workers.emplace_back([&s] {
      pthread_setname_np(pthread_self(), "http-worker");
      s.work();
    });
  }

  auto next_sweep = Clock::now() + kSweepEvery;
  std::vector<epoll_event> events(256);
  while (!s.stopping) {
    const int n = epoll_wait(s.epoll_fd, events.data(), static_cast<int>(events.size()),
                             static_cast<int>(kSweepEvery.count()));
    s.round_bytes.clear();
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
    s.publish_usage();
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

ServerUsage HttpServer::usage() const {
  return {impl_->usage_connections.load(std::memory_order_relaxed), impl_->usage_body.load(std::memory_order_relaxed),
          impl_->usage_answer.load(std::memory_order_relaxed), impl_->usage_waiting.load(std::memory_order_relaxed),
          impl_->usage_cap.load(std::memory_order_relaxed)};
}

}  // namespace pelko::http
