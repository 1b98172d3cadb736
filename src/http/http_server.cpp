/*
 * Passes each call straight on to the ServerLoop it owns, so that users of the server's header
 * need only a forward declaration of the loop.
 */
#include "http/http_server.h"

#include "http/server_loop.h"

namespace pelko::http {

HttpServer::HttpServer(Application& app, ServerLimits limits, std::shared_ptr<const TlsContext> tls,
                       std::set<std::string> trusted_proxies)
    : loop_(std::make_unique<ServerLoop>(app, limits, std::move(tls), std::move(trusted_proxies))) {}

// Runs while loop_ still exists; the loop itself is destroyed after this body.
HttpServer::~HttpServer() { stop(); }

std::optional<int> HttpServer::bind(const std::string& address, int port, std::string& error) {
  return loop_->bind(address, port, error);
}

void HttpServer::serve() { loop_->serve(); }

void HttpServer::stop() { loop_->stop(); }

ServerUsage HttpServer::usage() const { return loop_->usage(); }

}  // namespace pelko::http
