// The listening socket: bound to one address, accepting without blocking,
// and paused while the process has no descriptor left for a new connection
// (the loop resumes it at its next sweep) rather than woken again and again
// for a connection it cannot take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "http/poller.h"

namespace pelko::http {

// The process's descriptor limit, its soft limit raised to the hard limit
// where it is lower.
std::size_t raise_descriptor_limit();

class Listener {
 public:
  explicit Listener(Poller& poller) : poller_(poller) {}
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Listens on an IPv4 or IPv6 address; port 0 takes a free one. The bound
  // port, or nothing with `error` filled.
  std::optional<int> bind(const std::string& address, int port, std::string& error);
  int fd() const { return fd_; }
  // Has the poller watch for connections.
  void start();
  void pause(bool pause);
  bool paused() const { return paused_; }

  struct Accepted {
    enum Outcome { connection, none_waiting, retry, out_of_descriptors } outcome = none_waiting;
    int fd = -1;       // non-blocking, close-on-exec
    std::string peer;  // its IP address as text (an IPv4-mapped one as IPv4)
  };
  Accepted accept();

 private:
  Poller& poller_;
  int fd_ = -1;
  bool paused_ = false;
};

}  // namespace pelko::http
