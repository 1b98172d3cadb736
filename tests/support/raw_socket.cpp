/*
 * Connects once in the constructor, leaving fd_ at -1 on failure, and then moves bytes through
 * read_some and write_some, which hide whether TLS is in use. Incoming bytes collect in buffer_:
 * read_response cuts whole responses off its front, and rest_until_closed hands over what remains.
 * Reads wait in poll against one deadline per public call, so several short reads together cannot
 * outlast the caller's limit.
 */
#include "support/raw_socket.h"

#include <algorithm>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelko::testing {

RawSocket::RawSocket(int port, const char* from, int receive_buffer, bool tls) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before connect, because TCP agrees on its window scaling during the handshake.
  if (fd_ >= 0 && receive_buffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  // The source port stays 0, so the system picks a free one for the given address.
  if (fd_ >= 0 && (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
                   ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)) {
    ::close(fd_);
    fd_ = -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0 && tls) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) {
      ::close(fd_);
      // ssl_ and ctx_ stay set for the destructor to free; -1 keeps it from closing the descriptor
      // twice.
      fd_ = -1;
    } else {
      // Records that carry no data (session tickets) make a blocking read wait.
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
  }
}

RawSocket::~RawSocket() {
  if (ssl_ != nullptr) SSL_free(ssl_);
  if (ctx_ != nullptr) SSL_CTX_free(ctx_);
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Differs from recv's 0 (end) and -1 (error), so callers can tell "try again" from both.
constexpr long kWouldBlock = -2;

long tls_result(SSL* ssl, int n) {
  if (n > 0) return n;
  switch (SSL_get_error(ssl, n)) {
    case SSL_ERROR_ZERO_RETURN: return 0;
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE: return kWouldBlock;
    default: return -1;
  }
}

std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline) {
  // Clamped because poll takes a negative timeout as no limit; after the deadline, 0 still checks
  // once.
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

}  // namespace

long RawSocket::read_some(char* into, std::size_t size) {
  if (ssl_ == nullptr) return ::recv(fd_, into, size, 0);
  return tls_result(ssl_, SSL_read(ssl_, into, static_cast<int>(size)));
}

long RawSocket::write_some(const char* from, std::size_t size) {
  // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
  // process.
  if (ssl_ == nullptr) return ::send(fd_, from, size, MSG_NOSIGNAL);
  return tls_result(ssl_, SSL_write(ssl_, from, static_cast<int>(size)));
}

bool RawSocket::readable(std::chrono::milliseconds wait) {
  // Bytes OpenSSL has already decrypted are invisible to poll: a 16384-byte record read in
  // 4096-byte chunks leaves 12288 here.
  if (ssl_ != nullptr && SSL_pending(ssl_) > 0) return true;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
}

bool RawSocket::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = write_some(bytes.data() + sent, bytes.size() - sent);
    if (n == kWouldBlock) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 10'000) <= 0) return false;
      // sent is unchanged, so the retry repeats the same pointer and length, as SSL_write
      // requires.
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool RawSocket::fill(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (!readable(left_until(deadline))) return false;
    char chunk[65536];
    const auto n = read_some(chunk, sizeof chunk);
    if (n == kWouldBlock) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<std::string> RawSocket::read_response(std::chrono::milliseconds wait, bool bodyless) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Looks in the buffer before reading, as one read may have brought several pipelined
    // responses.
    const auto end = buffer_.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::string head = buffer_.substr(0, end + 4);
      std::size_t length = 0;
      const auto at = head.find("Content-Length: ");
      if (at != std::string::npos && !bodyless) length = std::stoul(head.substr(at + 16));
      // With end at 36 and a Content-Length of 5, the response is whole at 45 bytes.
      if (buffer_.size() >= end + 4 + length) {
        std::string whole = buffer_.substr(0, end + 4 + length);
        buffer_.erase(0, end + 4 + length);
        return whole;
      }
    }
    if (!fill(left_until(deadline))) return std::nullopt;
  }
}

bool RawSocket::closed_by_server(std::chrono::milliseconds wait) { return rest_until_closed(wait).has_value(); }

std::optional<std::string> RawSocket::rest_until_closed(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (!readable(left_until(deadline))) return std::nullopt;
    char chunk[4096];
    const auto n = read_some(chunk, sizeof chunk);
    if (n == kWouldBlock) continue;
    // An orderly close and a read error both count as closed.
    if (n <= 0) return std::exchange(buffer_, std::string());
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

int status_of(const std::string& response) {
  // "HTTP/1.1 " takes nine characters, so the code sits at 9 to 11; shorter texts give 0.
  return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0;
}

std::string body_of(const std::string& response) {
  const auto end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

}  // namespace pelko::testing
