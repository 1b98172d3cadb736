#include "testhost/loopback_server.h"

#include <chrono>
#include <future>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "assets/resolve_asset.h"
#include "assets/security_policy.h"

namespace pelko::testhost {
namespace {

constexpr const char* kJson = "application/json";

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guessed token was right.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::optional<std::string> header(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

// The path of the request line as the client sent it. The server's own
// `path` is already percent-decoded, and the asset look-up decodes once more:
// a name with a literal "%" followed by hex digits would then miss.
std::string raw_path(const httplib::Request& req) { return req.target.substr(0, req.target.find('?')); }

void refuse(httplib::Response& res) {
  res.status = 403;
  res.set_content("", "text/plain");
}

}  // namespace

LoopbackServer::LoopbackServer(commands::CommandDispatcher& commands, std::string token,
                               const assets::AssetTable* page, const std::optional<BackendAddress>& backend)
    : commands_(commands), token_(std::move(token)), server_(std::make_unique<httplib::Server>()) {
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (from_own_origin(req.get_header_value("Host"), header(req, "Origin"))) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    refuse(res);
    return httplib::Server::HandlerResponse::Handled;
  });

  server_->Post("/ipc", [this](const httplib::Request& req, httplib::Response& res) {
    if (!same_secret(req.get_header_value("X-Pelko-Token"), token_)) return refuse(res);
    auto body = nlohmann::json::parse(req.body, nullptr, /*allow_exceptions=*/false);
    if (!body.is_object() || !body.contains("cmd") || !body["cmd"].is_string()) {
      res.status = 400;
      res.set_content(
          commands::envelope_json(commands::Reply::error(R"("the body must be {\"cmd\": <name>, \"args\": {…}}")")),
          kJson);
      return;
    }
    const std::string args = body.contains("args") ? body["args"].dump() : "{}";
    auto reply = std::make_shared<std::promise<commands::Reply>>();
    auto answer = reply->get_future();
    commands::Caller caller;
    caller.origin = "http://127.0.0.1:" + std::to_string(port_);
    commands_.dispatch(caller, body["cmd"].get<std::string>(), args,
                       [reply](commands::Reply r) { reply->set_value(std::move(r)); });
    res.set_content(commands::envelope_json(answer.get()), kJson);
  });

  if (backend) add_backend_relay(*server_, *backend);
  if (page == nullptr) return;
  server_->Get(R"(/.*)", [page](const httplib::Request& req, httplib::Response& res) {
    auto answer = assets::serve_asset(*page, raw_path(req), assets::kContentSecurityPolicy);
    res.status = answer.status;
    std::string type = "application/octet-stream";
    for (auto& [name, value] : answer.headers) {
      if (name == "Content-Type") {
        type = value;
      } else {
        res.set_header(name.c_str(), value);
      }
    }
    res.set_content(std::move(answer.body), type.c_str());
  });
}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::from_own_origin(const std::string& host, const std::optional<std::string>& origin) const {
  const std::string own_host = "127.0.0.1:" + std::to_string(port_);
  return host == own_host && (!origin || *origin == "http://" + own_host);
}

std::optional<int> LoopbackServer::bind(int port) {
  const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                              : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return std::nullopt;
  port_ = bound;
  return bound;
}

std::string LoopbackServer::page_address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void LoopbackServer::serve() {
  serving_ = Serving::starting;
  if (!stop_requested_) server_->listen_after_bind();
  serving_ = Serving::ended;
}

void LoopbackServer::stop() {
  stop_requested_ = true;
  // The server ignores a stop until its loop runs, and a signal may arrive
  // between the address being printed and that moment: wait for the loop.
  while (serving_ == Serving::starting && !server_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server_->stop();
}

}  // namespace pelko::testhost
