// One client connection as the server's event loop holds it: where it stands
// in its request (its phase and that phase's deadline), the bytes read and
// not yet handled, the answer being written, and what it holds of the
// server's budgets (budgets.h). Only the loop thread touches a connection;
// a worker is handed a copy of its request (worker_pool.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "http/http_message.h"
#include "http/transport.h"

namespace pelko::http {

using ServerClock = std::chrono::steady_clock;

// `handshake`: TLS is being set up. `head` and `body`: the request is read.
// `authorizing` and `working` wait for a worker and have no deadline of
// their own. `writing`: an answer (or "100 Continue") goes out.
// `discarding` reads and drops the body of a request already answered;
// `lingering` reads and drops what still comes after a last answer, with the
// write side closed, until the client closes.
enum class Phase { handshake, head, authorizing, body, working, writing, discarding, lingering };

struct Connection {
  int fd = -1;
  // Tells this connection from a later one given the same descriptor, for
  // a worker's answer that comes back after this one was closed.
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
  ServerClock::time_point phase_started;  // when the current phase (or the wait for a request) began
  std::string in;
  Request request;
  bool head_request = false;  // a HEAD: its answer's body is left out
  std::size_t body_length = 0;
  std::size_t body_reserved = 0;
  std::string body_client;  // whose shares `body_reserved` is taken from
  std::string body_account;
  bool expect_continue = false;
  bool keep_alive = true;
  bool head_started = false;
  std::string out;           // the answer's head (or an interim answer)
  std::string out_body;      // and its body
  std::size_t out_sent = 0;  // of the two together
  std::size_t answer_reserved = 0;
  std::string answer_client;
  std::string answer_account;
  // The account its latest request is counted under (empty: none known).
  std::string account;
  bool close_after_write = false;
  bool linger = false;      // after that last answer, read and drop what still comes
  bool interim = false;     // `out` holds "100 Continue"; the body follows
  std::size_t discard = 0;  // body bytes to drop once `out` is written
  std::size_t served = 0;
  ServerClock::time_point deadline;
  std::uint32_t events = 0;  // what the poller waits for on it

  bool idle() const { return (phase == Phase::head && !head_started && in.empty()) || phase == Phase::lingering; }
  bool waits_for_worker() const { return phase == Phase::working || phase == Phase::authorizing; }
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
  double rate(ServerClock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - phase_started).count();
    return seconds > 0 ? static_cast<double>(progress()) / seconds : 0;
  }
};

}  // namespace pelko::http
