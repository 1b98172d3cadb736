// A TCP client, plain or over TLS, for tests that must control every byte on
// the wire: partial heads, pipelined requests, bodies that never come.
#pragma once

#include <chrono>
#include <optional>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace pelko::testing {

class RawSocket {
 public:
  // Connects to 127.0.0.1:`port` from `from` (any address of 127.0.0.0/8).
  // `receive_buffer` (bytes, 0: the system's) bounds what the system takes
  // in for a client that does not read. `tls`: the handshake (trusting any
  // certificate) is made before the constructor returns.
  explicit RawSocket(int port, const char* from = "127.0.0.1", int receive_buffer = 0, bool tls = false);
  ~RawSocket();
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes);
  // One response (head and Content-Length body), or nothing when the
  // connection closed or `wait` passed first. `bodyless`: the answer to a
  // HEAD, whose Content-Length tells of a body that does not follow.
  std::optional<std::string> read_response(std::chrono::milliseconds wait = std::chrono::seconds(10),
                                           bool bodyless = false);
  // True when the server closed the connection within `wait` (0: already).
  bool closed_by_server(std::chrono::milliseconds wait);
  // What came after the responses read, up to the server's close; nothing
  // when it did not close within `wait`.
  std::optional<std::string> rest_until_closed(std::chrono::milliseconds wait);

 private:
  bool fill(std::chrono::milliseconds wait);
  bool readable(std::chrono::milliseconds wait);
  // Like recv and send, over TLS when there is one.
  long read_some(char* into, std::size_t size);
  long write_some(const char* from, std::size_t size);
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string buffer_;
};

// The status code of a response text.
int status_of(const std::string& response);
// The body of a response text.
std::string body_of(const std::string& response);

}  // namespace pelko::testing
