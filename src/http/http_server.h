// An HTTP/1.1 server for the internet-facing backend.
//
// One event-loop thread owns every connection and reads requests without
// blocking; only a complete request (head and body) goes to the worker pool,
// so clients that send slowly or sit idle hold a little memory, never a
// worker. Each phase of a connection has a deadline of its own: the head
// must arrive whole within `head_timeout` of its first byte, the body within
// `body_timeout`, an answer must drain within `write_timeout`, and a
// kept-alive connection is closed after `idle_timeout` without a new request.
// The head is checked before any byte of the body is read, so an oversized
// or unauthorised upload is refused without being received; where the
// check needs more than the head (a sign-in looked up in the database), it
// runs on a worker while the body waits unread.
//
// No client can take more than its share. Bodies share one budget, of which
// one client network (an IPv4 address, an IPv6 /64) and one account (from
// every network together) may each hold only a part; a body that comes
// slower than a floor rate, or too slowly to be whole by its deadline, is
// cut off, and when the budget is spent the slowest bodies go first. Answers
// not yet taken by their clients share a budget of their own in the same
// way. The loop's own time is shared too: in one round of it, one client's
// connections move only so many bytes, so that a client with many large
// answers on their way does not hold everyone else's back. Near the connection cap, idle connections are closed first, then the
// slowest, so that a place stays free for a new one; when the process runs
// out of descriptors, accepting pauses instead of spinning.
//
// Workers are shared the same way (fair_queue.h): each client (a signed-in
// account, else a client network) waits in a line of its own, holds at most
// a few workers at once, and the client that has used the least worker time
// goes first; when the waiting line is full, the client holding most of it
// gives way. A request that has waited too long for a worker is answered 503
// by the loop's own timer, whether or not a worker frees up.
//
// A request refused before its body was read has its body read and dropped
// (up to the largest body a route takes) so that the connection goes on and
// a proxy that is still sending the body reads the refusal instead of a
// reset; a connection closed with bytes still coming (a head too large, a
// body too large to drop) is closed gently: the answer, then the write side,
// then what the client still sends is read and dropped for a short while.
// Requests sent back to back on one connection (pipelined) are answered one
// after another in the order they came; HEAD is answered as GET without the
// body.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "http/http_message.h"
#include "http/transport.h"

namespace pelko::http {

class ServerLoop;  // server_loop.h: the loop and its parts

struct ServerLimits {
  std::size_t max_head_bytes = 16 * 1024;
  std::size_t max_body_bytes = 4 * 1024 * 1024;
  // All bodies being received or handled at once; a request that would go
  // over it (after the slowest bodies past their grace were cut to make
  // room) is answered 503 before its body is read.
  std::size_t body_budget_bytes = 256 * 1024 * 1024;
  // The part of that budget one client network may hold, and the part one
  // account may hold (the account an application's `authorize` names); a
  // request over either is answered 429 before its body is read.
  std::size_t body_budget_per_client_bytes = 16 * 1024 * 1024;
  std::size_t body_budget_per_account_bytes = 16 * 1024 * 1024;
  // After `body_rate_grace`, a body must have arrived at this average rate
  // since its head, and fast enough to be whole within `body_timeout`, or
  // the connection is closed.
  std::size_t min_body_bytes_per_second = 8 * 1024;
  std::chrono::milliseconds body_rate_grace{5'000};
  // Answers written out but not yet taken by their clients. A request from
  // a client network that holds its part is answered 429; with the whole
  // budget held, the slowest takers are cut off, or the request is answered
  // 503.
  std::size_t answer_budget_bytes = 256 * 1024 * 1024;
  std::size_t answer_budget_per_client_bytes = 32 * 1024 * 1024;
  // The part one account may hold, from every network together.
  std::size_t answer_budget_per_account_bytes = 32 * 1024 * 1024;
  std::chrono::milliseconds head_timeout{10'000};
  std::chrono::milliseconds body_timeout{60'000};
  std::chrono::milliseconds idle_timeout{15'000};
  std::chrono::milliseconds write_timeout{30'000};
  // Lowered to what the descriptor limit leaves, less `descriptors_kept_free`
  // for the rest of the program (database connections, files).
  std::size_t max_connections = 4096;
  std::size_t max_connections_per_address = 64;
  // Places kept for new connections: once the others would take them, idle
  // and then the slowest connections are closed.
  std::size_t connection_reserve = 64;
  std::size_t descriptors_kept_free = 64;
  std::size_t max_requests_per_connection = 1000;
  std::size_t max_waiting_requests = 1024;
  // A request that waited this long for a worker is answered 503 unrun.
  std::chrono::milliseconds max_queue_wait{3'000};
  // The workers one client (an account, else a client network) may hold at
  // once, whatever the number of its connections and addresses.
  std::size_t workers_per_client = 2;
  // The Retry-After of the server's own 503 and 429 answers.
  int retry_after_seconds = 2;
  std::size_t workers = 16;
};

struct HeadVerdict {
  // When set, this answer is sent at once, without a worker, and the body is
  // not handed to the application (a refusal, or an answer that needs
  // nothing but the head).
  std::optional<Response> refusal;
  std::size_t body_limit = 0;
  // Run Application::authorize on a worker before the body is read (only
  // for a request that has a body).
  bool authorize_before_body = false;
  // The account the request waits for a worker under, when the head alone
  // tells it (a sign-in seen before); empty: its client network.
  std::string account;
};

struct Authorization {
  // When set, this answer is sent and the body is not read.
  std::optional<Response> refusal;
  // The account the body is counted under for its share of the budget
  // (empty: none).
  std::string account;
};

// What the server holds at a moment, for tests and the operator.
struct ServerUsage {
  std::size_t connections = 0;
  std::size_t body_bytes = 0;    // reserved for bodies being received or handled
  std::size_t answer_bytes = 0;  // answers written out and not yet taken
  std::size_t waiting_requests = 0;  // for a worker
  std::size_t connection_cap = 0;  // `max_connections` as the descriptor limit left it
};

class Application {
 public:
  virtual ~Application() = default;
  // On the event-loop thread, before the body is read: must not block.
  virtual HeadVerdict check_head(const Request& head) = 0;
  // On a worker thread, with the head only, when the head's verdict asked
  // for it: a refusal to send without reading the body, or the account the
  // body is counted under (and the request then waits for a worker under).
  virtual Authorization authorize(const Request&) { return {}; }
  // On a worker thread, with the whole request.
  virtual Response handle(Request& request) = 0;
  // The server's own refusals (a malformed head, a body too large, too busy,
  // a handler that threw); `head` is null when no head could be read.
  virtual Response refusal(int status, const Request* head) = 0;
};

class HttpServer {
 public:
  // Connections from `trusted_proxies` (a TLS proxy in front) are counted,
  // for the per-address caps, under the client address each request
  // forwards. `tls` may be null: plain HTTP.
  HttpServer(Application& app, ServerLimits limits, std::shared_ptr<const TlsContext> tls = nullptr,
             std::set<std::string> trusted_proxies = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on an IPv4 or IPv6 address; port 0 takes a free one. The bound
  // port, or nothing with `error` filled.
  std::optional<int> bind(const std::string& address, int port, std::string& error);
  // Serves until stop(); returns when every worker has ended. Raises the
  // process's soft descriptor limit to its hard limit first.
  void serve();
  // Callable from any thread.
  ServerUsage usage() const;
  // Callable from any thread (and from a signal-handling thread), more than once.
  void stop();

 private:
  std::unique_ptr<ServerLoop> loop_;
};

}  // namespace pelko::http
