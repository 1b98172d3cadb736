// The loop's wait for its sockets (epoll), and a way for other threads to
// wake it (an eventfd). Only `wake` may be called from another thread.
#pragma once

#include <cstdint>
#include <vector>

#include <sys/epoll.h>

namespace pelko::http {

class Poller {
 public:
  Poller();
  ~Poller();
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;

  void add(int fd, std::uint32_t events);
  void modify(int fd, std::uint32_t events);
  void remove(int fd);
  // Waits up to `timeout_ms` for events; the wake descriptor's event is
  // among them as `wake_fd()`.
  int wait(std::vector<epoll_event>& events, int timeout_ms);

  // Callable from any thread.
  void wake() const;
  int wake_fd() const { return wake_fd_; }
  // Takes the wakes counted so far, so that the next wait sleeps again.
  void clear_wake() const;

 private:
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
};

}  // namespace pelko::http
