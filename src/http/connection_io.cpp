// A connection's bytes: the TLS handshake, the head and the body read, the
// answer written, a body already answered dropped, and what comes after a
// last answer read and dropped while the connection lingers.
#include <sys/socket.h>

#include "http/request_head.h"
#include "http/server_loop.h"

namespace pelko::http {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
// Answers are written in pieces of this size, so that the round's share
// (round_share.h) is checked between them.
constexpr std::size_t kWriteChunk = 64 * 1024;
// How long a connection closed with bytes still coming reads and drops them
// after its answer, so that the client reads the answer before any reset.
constexpr auto kLingerTime = std::chrono::seconds(5);

}  // namespace

void ServerLoop::advance(Connection& c) {
  for (;;) {
    bool go_on = false;
    switch (c.phase) {
      case Phase::handshake: {
        const auto r = c.io->handshake();
        if (r.status == IoStatus::ok) {
          await_request(c);
          go_on = true;
        } else if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) {
          wait_for(c, r.status);
        } else {
          close_connection(c);
        }
        break;
      }
      case Phase::head: go_on = read_head(c); break;
      case Phase::body: go_on = read_body(c); break;
      case Phase::authorizing:
      case Phase::working: set_events(c, 0); break;
      case Phase::lingering: go_on = drop_lingering(c); break;
      case Phase::discarding: go_on = drop_body(c); break;
      case Phase::writing: go_on = write_answer(c); break;
    }
    if (!go_on) return;
  }
}

bool ServerLoop::read_head(Connection& c) {
  if (!c.in.empty()) {
    if (!c.head_started) {
      c.head_started = true;
      const auto now = ServerClock::now();
      c.phase_started = now;
      c.deadline = now + limits_.head_timeout;
    }
    Request req;
    const auto h = parse_request_head(c.in, req);
    if (h.kind == HeadResult::bad) {
      refuse(c, h.status, nullptr);
      return true;
    }
    if (h.kind == HeadResult::complete) {
      c.in.erase(0, h.consumed);
      on_head(c, std::move(req));
      return true;
    }
    if (c.in.size() > limits_.max_head_bytes) {
      // A request line that alone overruns the cap is a target too long.
      refuse(c, c.in.find("\r\n") == std::string::npos ? 414 : 431, nullptr);
      return true;
    }
  }
  return read_more(c, limits_.max_head_bytes + 1 - c.in.size());
}

bool ServerLoop::read_body(Connection& c) {
  if (c.in.size() >= c.body_length) {
    dispatch(c);
    return true;  // waits for a worker, or was answered at once
  }
  if (wait_next_round(c, EPOLLIN)) return false;
  return read_more(c, c.body_length - c.in.size());
}

bool ServerLoop::drop_body(Connection& c) {
  const std::size_t dropped = std::min(c.discard, c.in.size());
  c.in.erase(0, dropped);
  c.discard -= dropped;
  if (c.discard == 0) {
    await_request(c);
    return true;
  }
  if (wait_next_round(c, EPOLLIN)) return false;
  return read_more(c, c.discard);
}

bool ServerLoop::drop_lingering(Connection& c) {
  c.discard -= std::min(c.discard, c.in.size());
  c.in.clear();
  if (c.discard == 0) {
    close_connection(c);
    return false;
  }
  if (wait_next_round(c, EPOLLIN)) return false;
  return read_more(c, std::min(c.discard, kReadChunk));
}

bool ServerLoop::write_answer(Connection& c) {
  while (c.out_sent < c.out_size()) {
    if (wait_next_round(c, EPOLLOUT)) return false;  // still writable: the next round goes on
    const bool in_head = c.out_sent < c.out.size();
    const char* from = in_head ? c.out.data() + c.out_sent : c.out_body.data() + (c.out_sent - c.out.size());
    // A piece of the same size as before when a write is tried again (TLS
    // asks for that).
    const std::size_t size = std::min(kWriteChunk, in_head ? c.out.size() - c.out_sent : c.out_size() - c.out_sent);
    const auto r = c.io->write(from, size);
    if (r.status == IoStatus::ok) {
      c.out_sent += r.bytes;
      round_.moved(c.queue_client, r.bytes);
      continue;
    }
    if (r.status == IoStatus::want_read || r.status == IoStatus::want_write) {
      wait_for(c, r.status);
    } else {
      close_connection(c);
    }
    return false;
  }
  budgets_.release_answer(c);
  if (c.interim) {
    c.interim = false;
    c.out.clear();
    enter(c, Phase::body, c.phase_started);
    return true;
  }
  if (c.close_after_write) {
    if (!c.linger) {
      close_connection(c);
      return false;
    }
    linger(c);
    return true;
  }
  c.out.clear();
  std::string().swap(c.out_body);
  if (c.discard > 0) {
    const auto now = ServerClock::now();
    enter(c, Phase::discarding, now);
    c.deadline = now + limits_.body_timeout;
    return true;
  }
  await_request(c);
  return true;
}

bool ServerLoop::wait_next_round(Connection& c, std::uint32_t events) {
  if (!round_.spent(c.queue_client)) return false;
  set_events(c, events);
  return true;
}

bool ServerLoop::read_more(Connection& c, std::size_t room) {
  char buffer[kReadChunk];
  const auto r = c.io->read(buffer, std::min(room, sizeof buffer));
  if (r.status == IoStatus::ok) {
    c.in.append(buffer, r.bytes);
    if (c.phase == Phase::body || c.phase == Phase::discarding || c.phase == Phase::lingering) {
      round_.moved(c.queue_client, r.bytes);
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

// The last answer is out but more of the request may still come: the write
// side is closed, so the client sees the answer end, and what it still sends
// is read and dropped, up to a limit, until it closes or `kLingerTime` has
// passed. Closed at once, the system would answer those bytes with a reset,
// which can reach the client before it read the answer.
void ServerLoop::linger(Connection& c) {
  ::shutdown(c.fd, SHUT_WR);
  c.linger = false;
  c.discard = limits_.max_head_bytes + limits_.max_body_bytes;
  const auto now = ServerClock::now();
  enter(c, Phase::lingering, now);
  c.deadline = now + kLingerTime;
}

// Waits for the next request on a kept-alive connection.
void ServerLoop::await_request(Connection& c) {
  c.request = Request{};
  const auto now = ServerClock::now();
  enter(c, Phase::head, now);
  c.head_started = false;
  c.deadline = now + limits_.idle_timeout;
}

}  // namespace pelko::http
