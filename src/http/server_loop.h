// The server behind HttpServer: one event-loop thread that owns every
// connection, and the workers it hands whole requests to. Its parts, each in
// a file of its own:
//   server_loop.cpp    the loop: events, accepting, the sweep of deadlines,
//                      answers coming back from the workers, closing
//   connection_io.cpp  a connection's bytes: the TLS handshake, reading the
//                      head and the body, writing answers, dropping a body
//                      already answered, lingering after a last answer
//   request_flow.cpp   what a request meets: the checks of its head, its
//                      shares of the budgets, the hand-off to a worker, and
//                      the answer it is given
// and what they use: listener.h (the listening socket), poller.h (epoll and
// the wake-up), budgets.h (what clients hold, and who gives way),
// round_share.h and fair_queue.h (the loop's time and the workers shared
// among clients), worker_pool.h (the hand-off, the only state shared between
// threads, under its one lock), request_head.h (reading a head).
//
// Everything here but `stop`, `usage` and the worker pool's own lock belongs
// to the loop thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "http/budgets.h"
#include "http/http_server.h"
#include "http/listener.h"
#include "http/poller.h"
#include "http/round_share.h"
#include "http/server_connection.h"
#include "http/worker_pool.h"

namespace pelko::http {

class ServerLoop {
 public:
  ServerLoop(Application& app, ServerLimits limits, std::shared_ptr<const TlsContext> tls,
             std::set<std::string> trusted_proxies);
  ~ServerLoop();

  std::optional<int> bind(const std::string& address, int port, std::string& error) {
    return listener_.bind(address, port, error);
  }
  void serve();
  void stop();                // any thread
  ServerUsage usage() const;  // any thread

 private:
  // ---- the loop (server_loop.cpp)
  void accept_all();
  void on_event(const epoll_event& event);
  void drain_done();
  void sweep();
  bool body_too_slow(const Connection& c, ServerClock::time_point now) const;
  void publish_usage();
  // Closes up to `count` connections that hold what runs short (budgets.h);
  // gives how many were closed.
  std::size_t reclaim(Short what, std::size_t count);
  // Closes the slowest holders of the body or answer budget until `more`
  // bytes fit in it.
  bool make_room(Short what, std::size_t more);
  void close_connection(Connection& c);
  void set_events(Connection& c, std::uint32_t events);
  void wait_for(Connection& c, IoStatus status);
  void enter(Connection& c, Phase phase, ServerClock::time_point now);

  // ---- a connection's bytes (connection_io.cpp)
  // Runs the connection's state machine until it waits for the socket, for
  // a worker, or is closed.
  void advance(Connection& c);
  // Each step of `advance`: true to go on at once, false when the
  // connection now waits (or was closed).
  bool read_head(Connection& c);
  bool read_body(Connection& c);
  bool drop_body(Connection& c);
  bool drop_lingering(Connection& c);
  bool write_answer(Connection& c);
  bool read_more(Connection& c, std::size_t room);
  // The connection's client has moved its share of this round: it waits for
  // `events` and goes on in the next round.
  bool wait_next_round(Connection& c, std::uint32_t events);
  void linger(Connection& c);
  void await_request(Connection& c);

  // ---- requests (request_flow.cpp)
  void on_head(Connection& c, Request&& req);
  void start_body(Connection& c, Request&& req, std::string account);
  void dispatch(Connection& c);
  void queue(Connection& c, Job&& job);
  void unrun(Job& job);
  void unrun(Connection& c, Job& job);
  void finish(Connection& c, Response&& response);
  void respond(Connection& c, Response&& response, bool close);
  void refuse(Connection& c, int status, const Request* head);
  void answer_before_body(Connection& c, Response&& response);
  void refuse_before_body(Connection& c, int status, const Request& head);
  Response own_refusal(int status, const Request* head);
  // On a worker thread.
  Done run(Job& job);

  Application& app_;
  const ServerLimits limits_;
  const std::shared_ptr<const TlsContext> tls_;
  const std::set<std::string> trusted_proxies_;

  Poller poller_;
  Listener listener_;
  std::atomic<bool> stopping_{false};
  std::size_t connection_cap_ = 0;      // max_connections, as the descriptor limit leaves it
  std::size_t connection_reserve_ = 0;  // at most half of that
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::uint64_t next_id_ = 1;
  Budgets budgets_;
  RoundShare round_;
  WorkerPool workers_;

  // What `usage()` gives, as the loop last published it.
  std::atomic<std::size_t> usage_connections_{0};
  std::atomic<std::size_t> usage_body_{0};
  std::atomic<std::size_t> usage_answer_{0};
  std::atomic<std::size_t> usage_cap_{0};
};

}  // namespace pelko::http
