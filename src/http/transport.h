// The byte stream under one connection: the plain socket, or TLS over it.
// Every call is non-blocking and says what it waits for.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace pelko::http {

enum class IoStatus { ok, want_read, want_write, closed, failed };

struct Io {
  IoStatus status = IoStatus::ok;
  std::size_t bytes = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Finishes the TLS handshake; a plain socket is ready at once.
  virtual Io handshake() { return {}; }
  virtual Io read(char* into, std::size_t size) = 0;
  virtual Io write(const char* from, std::size_t size) = 0;
};

std::unique_ptr<Transport> plain_transport(int fd);

// A server-side TLS context from a PEM certificate chain and key.
class TlsContext {
 public:
  // Null with `error` filled when the files cannot be used.
  static std::unique_ptr<TlsContext> load(const std::string& certificate_file, const std::string& key_file,
                                          std::string& error);
  ~TlsContext();
  std::unique_ptr<Transport> transport(int fd) const;

 private:
  explicit TlsContext(SSL_CTX* ctx) : ctx_(ctx) {}
  SSL_CTX* ctx_;
};

}  // namespace pelko::http
