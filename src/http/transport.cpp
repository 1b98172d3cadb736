/*
 * Moves bytes over a non-blocking descriptor, either straight through the socket or through
 * OpenSSL in the server role. TlsContext::load() builds one SSL_CTX from the certificate and key,
 * and transport() makes a session from it for a connection. Both transports turn their results
 * into the same Io statuses, which tell the caller what to wait for before calling again. For TLS,
 * handshake() comes first, as it reports a session that could not be made.
 */
#include "http/transport.h"

#include <cerrno>
#include <climits>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

namespace pelko::http {
namespace {

class PlainTransport : public Transport {
 public:
  explicit PlainTransport(int fd) : fd_(fd) {}
  Io read(char* into, std::size_t size) override {
    for (;;) {
      const auto n = ::recv(fd_, into, size, 0);
      if (n > 0) return {IoStatus::ok, static_cast<std::size_t>(n)};
      // recv() also gives 0 for a size of 0, so callers must offer at least one byte of room.
      if (n == 0) return {IoStatus::closed, 0};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::want_read, 0};
      return {IoStatus::failed, 0};
    }
  }
  Io write(const char* from, std::size_t size) override {
    for (;;) {
      // With MSG_NOSIGNAL a write to a connection the peer has closed fails with EPIPE; SIGPIPE
      // would by default end the process.
      const auto n = ::send(fd_, from, size, MSG_NOSIGNAL);
      if (n >= 0) return {IoStatus::ok, static_cast<std::size_t>(n)};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::want_write, 0};
      return {IoStatus::failed, 0};
    }
  }

 private:
  int fd_;
};

class TlsTransport : public Transport {
 public:
  TlsTransport(SSL_CTX* ctx, int fd) : ssl_(SSL_new(ctx)) {
    if (ssl_ != nullptr) {
      SSL_set_fd(ssl_, fd);
      SSL_set_accept_state(ssl_);
    }
  }
  ~TlsTransport() override {
    if (ssl_ != nullptr) SSL_free(ssl_);
  }
  Io handshake() override {
    if (ssl_ == nullptr) return {IoStatus::failed, 0};
    // SSL_get_error() also looks at this thread's error queue, so an entry left by another
    // connection could turn a plain want_read into a failure. read() and write() clear it for the
    // same reason.
    ERR_clear_error();
    const int r = SSL_do_handshake(ssl_);
    return r == 1 ? Io{} : status_of(r);
  }
  Io read(char* into, std::size_t size) override {
    ERR_clear_error();
    const int r = SSL_read(ssl_, into, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    if (r > 0) return {IoStatus::ok, static_cast<std::size_t>(r)};
    return status_of(r);
  }
  Io write(const char* from, std::size_t size) override {
    ERR_clear_error();
    const int r = SSL_write(ssl_, from, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    if (r > 0) return {IoStatus::ok, static_cast<std::size_t>(r)};
    return status_of(r);
  }

 private:
  // The wait may be the opposite of the call: a read gives want_write when TLS itself has
  // something to send.
  Io status_of(int r) {
    switch (SSL_get_error(ssl_, r)) {
      case SSL_ERROR_WANT_READ: return {IoStatus::want_read, 0};
      case SSL_ERROR_WANT_WRITE: return {IoStatus::want_write, 0};
      case SSL_ERROR_ZERO_RETURN: return {IoStatus::closed, 0};
      default: ERR_clear_error(); return {IoStatus::failed, 0};
    }
  }
  SSL* ssl_;
};

}  // namespace

std::unique_ptr<Transport> plain_transport(int fd) { return std::make_unique<PlainTransport>(fd); }

std::unique_ptr<TlsContext> TlsContext::load(const std::string& certificate_file, const std::string& key_file,
                                             std::string& error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) {
    error = "TLS context could not be made";
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Partial writes let SSL_write() return after some of the data has gone. The moving buffer mode
  // lets a retry after want_write pass the same bytes from another address, which OpenSSL
  // otherwise refuses.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  if (SSL_CTX_use_certificate_chain_file(ctx, certificate_file.c_str()) != 1) {
    error = "the TLS certificate file could not be read: " + certificate_file;
  } else if (SSL_CTX_use_PrivateKey_file(ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "the TLS key file could not be read: " + key_file;
  } else if (SSL_CTX_check_private_key(ctx) != 1) {
    error = "the TLS key does not match the certificate";
  } else {
    return std::unique_ptr<TlsContext>(new TlsContext(ctx));
  }
  ERR_clear_error();
  SSL_CTX_free(ctx);
  return nullptr;
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

// SSL_new() takes its own reference to the SSL_CTX, so a transport may outlive this TlsContext.
std::unique_ptr<Transport> TlsContext::transport(int fd) const { return std::make_unique<TlsTransport>(ctx_, fd); }

}  // namespace pelko::http
