#include "updater/support/loopback_servers.h"

#include <chrono>
#include <stdexcept>

namespace pelko::updater::testing {

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme)) {
  // Runs before routing, so requests for unknown paths count too; Unhandled lets the normal
  // routing go on.
  server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
    ++requests_;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("no loopback port");
}

std::unique_ptr<LoopbackServer> LoopbackServer::https(const TestTls& tls) {
  auto server = std::make_unique<httplib::SSLServer>(tls.server_cert.c_str(), tls.server_key.c_str());
  if (!server->is_valid()) throw std::runtime_error("test certificate not accepted by the server");
  // The constructor is private and out of reach for make_unique, hence the plain new.
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(server), "https"));
}

std::unique_ptr<LoopbackServer> LoopbackServer::http() {
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::make_unique<httplib::Server>(), "http"));
}

void LoopbackServer::start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only reaches a server that is already listening.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  server_->stop();
  // Without start() there is no thread to join. A thread still joinable when destroyed would end
  // the program.
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::base_url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

}  // namespace pelko::updater::testing
