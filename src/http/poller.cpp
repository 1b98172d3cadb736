/*
 * Wraps an epoll instance and an eventfd that lets another thread interrupt a wait. Both are
 * created and closed with the object.
 */
#include "http/poller.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace pelko::http {

Poller::Poller() {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Poller::~Poller() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

void Poller::add(int fd, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
}

void Poller::modify(int fd, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev);
}

void Poller::remove(int fd) { epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr); }

// The vector's size, not its capacity, limits how many events come back, so it must not be empty.
int Poller::wait(std::vector<epoll_event>& events, int timeout_ms) {
  return epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), timeout_ms);
}

void Poller::wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

// One read resets the counter to zero, however many wakes came before: three wakes need one clear.
void Poller::clear_wake() const {
  std::uint64_t count;
  [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
}

}  // namespace pelko::http
