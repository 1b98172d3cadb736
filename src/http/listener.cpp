/*
 * Opens the listening socket, takes connections from it without blocking, and raises the
 * descriptor limit those connections count against. bind must succeed before start, since it sets
 * the descriptor that start hands to the poller. accept takes one connection per call and sorts
 * failures into outcomes, so the caller can tell when to go on, stop or pause.
 */
#include "http/listener.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelko::http {
namespace {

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

}  // namespace

std::size_t raise_descriptor_limit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
  if (r.rlim_cur < r.rlim_max) {
    rlimit raised = r;
    // An unlimited hard limit is asked for as 1048576, a finite number. If the call fails, r keeps
    // the old soft limit and that is returned.
    raised.rlim_cur = r.rlim_max == RLIM_INFINITY ? 1 << 20 : r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  return r.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20 : static_cast<std::size_t>(r.rlim_cur);
}

Listener::~Listener() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<int> Listener::bind(const std::string& address, int port, std::string& error) {
  addrinfo hints{};
  // Numeric only, so no name lookup can block here.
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
  // Asks the socket for its port, because with port 0 the system chose it during the bind.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  fd_ = fd;
  return bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port)
                                    : ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
}

void Listener::start() { poller_.add(fd_, EPOLLIN); }

void Listener::pause(bool pause) {
  if (paused_ == pause) return;
  // With no events asked for, the socket stays registered and pending connections wait in the
  // kernel's backlog until EPOLLIN is set again.
  poller_.modify(fd_, pause ? 0u : static_cast<std::uint32_t>(EPOLLIN));
  paused_ = pause;
}

Listener::Accepted Listener::accept() {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) return {Accepted::connection, fd, address_text(addr)};
  // Only this one attempt failed, by a signal or a client that left early; others may still be
  // waiting.
  if (errno == EINTR || errno == ECONNABORTED) return {Accepted::retry, -1, {}};
  if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
    return {Accepted::out_of_descriptors, -1, {}};
  return {};  // EAGAIN: all taken
}

}  // namespace pelko::http
