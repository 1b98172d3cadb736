/*
 * Stands between a client and PostgreSQL on a Unix socket and can stop passing bytes without
 * closing anything, so the database seems to hang. One thread polls the listener and both ends of
 * each Pair, copying what arrives to the other end. The public methods change frozen_ and the
 * pairs under mutex_, then write to the wake pipe so that the thread stops waiting and builds its
 * poll list anew. Clients must connect with conninfo_, which points at the relay's folder.
 */
#include "database_relay.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <pqxx/pqxx>

namespace pelko::server::testing {

// Owns both descriptors: removing a Pair from pairs_ hangs up on the client and the database
// together.
struct DatabaseRelay::Pair {
  int client = -1;    // the backend's side
  int database = -1;  // the database's side
  bool frozen = false;
  ~Pair() {
    if (client >= 0) ::close(client);
    if (database >= 0) ::close(database);
  }
};

namespace {

sockaddr_un unix_address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path as long as the field is refused too, because the terminating zero needs a byte.
  if (path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// A connection to the database as the backend would open it: its socket
// file, or host:port.
int connect_to(const std::string& target) {
  if (target.starts_with("/")) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto addr = unix_address(target);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    ::close(fd);
    return -1;
  }
  // The last colon separates the port, so an IPv6 host keeps its own: "::1:5432" splits into "::1"
  // and "5432".
  const auto colon = target.rfind(':');
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(target.substr(0, colon).c_str(), target.substr(colon + 1).c_str(), &hints, &found) != 0) return -1;
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool ok = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  freeaddrinfo(found);
  if (ok) return fd;
  ::close(fd);
  return -1;
}

// Moves what `from` has to `to`; false when either side is gone.
bool pass(int from, int to) {
  char buffer[65536];
  const auto n = ::recv(from, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  // send may take only part of the data, so it repeats until everything read has gone out.
  for (ssize_t sent = 0; sent < n;) {
    // MSG_NOSIGNAL turns a closed peer into an error return; a SIGPIPE would end the whole test
    // process.
    const auto m = ::send(to, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
    if (m <= 0) return false;
    sent += m;
  }
  return true;
}

}  // namespace

DatabaseRelay::DatabaseRelay(const std::string& conninfo) {
  std::string port;
  {
    // A real connection tells which host and port libpq settled on, including defaults. Host
    // "/run/postgresql" with port 5432 gives the target "/run/postgresql/.s.PGSQL.5432".
    pqxx::connection probe(conninfo);
    const std::string host = probe.hostname() == nullptr ? "" : probe.hostname();
    port = probe.port() == nullptr ? "5432" : probe.port();
    target_ = host.starts_with("/") ? host + "/.s.PGSQL." + port : host + ":" + port;
  }
  // libpq derives the socket file's name from the port, so the relay's file must follow the same
  // pattern to be found.
  const std::string path = (folder_ / (".s.PGSQL." + port)).string();
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const auto addr = unix_address(path);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0) {
    throw std::runtime_error("the relay cannot listen on " + path);
  }
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the relay");
  // In a libpq connection string the later of two equal keywords wins, so these replace the
  // original host and port and keep the rest.
  conninfo_ = conninfo + " host=" + folder_.path().string() + " port=" + port;
  thread_ = std::thread([this] { relay(); });
}

DatabaseRelay::~DatabaseRelay() {
  // Set before the wake-up, so the thread sees it when poll returns. The join comes before the
  // pairs and descriptors it uses are closed.
  stop_ = true;
  [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
  thread_.join();
  pairs_.clear();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// The thread forwards under the same mutex, so once this returns nothing more is passed on. New
// clients wait in the listen queue until thaw.
void DatabaseRelay::freeze() {
  std::lock_guard lock(mutex_);
  frozen_ = true;
  [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
}

// Connections accepted later start unfrozen and work normally.
void DatabaseRelay::freeze_open_connections() {
  std::lock_guard lock(mutex_);
  for (auto& p : pairs_) p->frozen = true;
  [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
}

void DatabaseRelay::thaw() {
  std::lock_guard lock(mutex_);
  frozen_ = false;
  for (auto& p : pairs_) p->frozen = false;
  [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
}

// Runs with mutex_ held by relay. The listener is non-blocking, so the loop ends when no client is
// waiting.
void DatabaseRelay::accept_new() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    auto pair = std::make_unique<Pair>();
    pair->client = client;
    pair->database = connect_to(target_);
    // If the database cannot be reached, the Pair is destroyed here and the client sees its
    // connection closed.
    if (pair->database >= 0) pairs_.push_back(std::move(pair));
  }
}

void DatabaseRelay::relay() {
  while (!stop_) {
    std::vector<pollfd> polled{{wake_[0], POLLIN, 0}};
    // Runs parallel to polled: owners[i] is the pair that polled[i].fd belongs to, or null for the
    // wake pipe and the listener.
    std::vector<Pair*> owners{nullptr};
    {
      std::lock_guard lock(mutex_);
      if (!frozen_) {
        polled.push_back({listener_, POLLIN, 0});
        owners.push_back(nullptr);
      }
      for (auto& p : pairs_) {
        // A frozen pair is not polled, so its data stays in the kernel's buffers, and a side that
        // closes goes unnoticed until thaw.
        if (frozen_ || p->frozen) continue;
        polled.push_back({p->client, POLLIN, 0});
        polled.push_back({p->database, POLLIN, 0});
        owners.push_back(p.get());
        owners.push_back(p.get());
      }
    }
    if (::poll(polled.data(), polled.size(), 1000) <= 0) continue;
    char drained[64];
    // Empties the pipe, or the next poll would return at once for wake-ups already handled.
    while (::read(wake_[0], drained, sizeof drained) > 0) {
    }
    std::lock_guard lock(mutex_);
    std::vector<Pair*> gone;
    for (std::size_t i = 1; i < polled.size(); ++i) {
      if (polled[i].revents == 0) continue;
      if (polled[i].fd == listener_) {
        if (!frozen_) accept_new();
        continue;
      }
      Pair* p = owners[i];
      if (frozen_ || p->frozen) continue;  // frozen since the poll: held back
      const int to = polled[i].fd == p->client ? p->database : p->client;
      if (!pass(polled[i].fd, to)) gone.push_back(p);
    }
    // Erased after the loop because owners may point to the same pair twice, once for each side.
    // Only this thread removes pairs while it runs, so those pointers stay valid across the
    // unlocked poll.
    std::erase_if(pairs_, [&](const auto& p) { return std::find(gone.begin(), gone.end(), p.get()) != gone.end(); });
  }
}

}  // namespace pelko::server::testing
