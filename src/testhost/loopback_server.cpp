#include "testhost/loopback_server.h"

#include <chrono>
#include <future>

#include "assets/resolve_asset.h"
#include "assets/security_policy.h"
#include "base/json_text.h"
#include "base/secret.h"
#include "commands/call_limits.h"
#include "commands/command_message.h"
#include "host/permissions.h"
#include "http/http_server.h"

namespace pelko::testhost {
namespace {

using namespace std::chrono_literals;

constexpr const char* kJson = "application/json";

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guessed token was right.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

http::Response envelope_response(int status, commands::Reply reply) {
  http::Response r;
  r.status = status;
  r.content_type = kJson;
  r.body = commands::envelope_json(std::move(reply));
  return r;
}

http::Response empty_response(int status) {
  http::Response r;
  r.status = status;
  r.content_type = "text/plain";
  return r;
}

// A test host serves one browser and a test driver: a handful of workers is
// plenty, since waiting clients hold none. Deadlines are short, so a client
// that stalls is cut off long before a test would notice.
http::ServerLimits loopback_limits() {
  http::ServerLimits limits;
  limits.max_body_bytes = commands::kMaxCallMessageBytes;
  limits.body_budget_bytes = 4 * commands::kMaxCallMessageBytes;
  limits.head_timeout = 5s;
  limits.body_timeout = 30s;
  limits.idle_timeout = 10s;
  limits.write_timeout = 30s;
  limits.max_connections = 512;
  limits.max_connections_per_address = 512;
  limits.workers = 8;
  // Its one browser and driver come from one address: theirs are all the workers.
  limits.workers_per_client = limits.workers;
  return limits;
}

}  // namespace

class LoopbackApplication final : public http::Application {
 public:
  LoopbackApplication(commands::CommandDispatcher& commands, std::string token, const assets::AssetTable* page,
                      std::optional<BackendAddress> backend)
      : commands_(commands), token_(std::move(token)), page_(page), backend_(std::move(backend)) {}

  void set_port(int port) { port_ = port; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }

  http::HeadVerdict check_head(const http::Request& head) override {
    http::HeadVerdict v;
    if (!from_own_origin(head)) {
      v.refusal = empty_response(403);
    } else if (is_call(head)) {
      const std::string* token = head.headers.find("x-pelko-token");
      if (token == nullptr || !same_secret(*token, token_)) v.refusal = empty_response(403);
      v.body_limit = commands::kMaxCallMessageBytes;
    } else if (backend_ && is_relayed(head)) {
      v.body_limit = commands::kMaxCallMessageBytes;
    } else if (!(page_ != nullptr && head.method == "GET")) {
      v.refusal = empty_response(404);
    }
    return v;
  }

  http::Response handle(http::Request& request) override {
    if (backend_ && is_relayed(request)) return relay_to_backend(*backend_, request);
    if (!is_call(request)) return serve_page_file(request);
    auto reply = std::make_shared<std::promise<commands::Reply>>();
    auto answer = reply->get_future();
    // The token and the origin were checked on the head: the call is the app's
    // page, and the dispatcher's permission check treats it as the window's.
    const bool dispatched = commands::dispatch_message(commands_, host::app_page_caller(), request.body,
                                                       [reply](commands::Reply r) { reply->set_value(std::move(r)); });
    // The body may carry a recovery key: read once, it is needed no more.
    secure_zero(request.body);
    return envelope_response(dispatched ? 200 : 400, answer.get());
  }

  http::Response refusal(int status, const http::Request* head) override {
    if (head == nullptr || !is_call(*head)) return empty_response(status);
    const std::string text = status == 413 ? "the call is larger than any command takes"
                                           : "the call was refused (HTTP " + std::to_string(status) + ")";
    return envelope_response(status, commands::Reply::error(json_text(text)));
  }

 private:
  static bool is_call(const http::Request& head) { return head.method == "POST" && head.path == "/ipc"; }

  std::string own_host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string own_origin() const { return "http://" + own_host(); }

  bool from_own_origin(const http::Request& head) const {
    const std::string* host = head.headers.find("host");
    const std::string* origin = head.headers.find("origin");
    return head.headers.count("host") == 1 && *host == own_host() && head.headers.count("origin") <= 1 &&
           (origin == nullptr || *origin == own_origin());
  }

  // The path as the client sent it: the asset look-up decodes it once.
  http::Response serve_page_file(const http::Request& request) const {
    auto answer = assets::serve_asset(*page_, request.path, assets::kContentSecurityPolicy);
    http::Response r;
    r.status = answer.status;
    r.content_type = "application/octet-stream";
    for (auto& [name, value] : answer.headers) {
      if (name == "Content-Type") {
        r.content_type = value;
      } else {
        r.set_header(name, value);
      }
    }
    r.body = std::move(answer.body);
    return r;
  }

  commands::CommandDispatcher& commands_;
  std::string token_;
  const assets::AssetTable* page_;
  std::optional<BackendAddress> backend_;
  int port_ = 0;
};

LoopbackServer::LoopbackServer(commands::CommandDispatcher& commands, std::string token,
                               const assets::AssetTable* page, const std::optional<BackendAddress>& backend)
    : app_(std::make_unique<LoopbackApplication>(commands, std::move(token), page, backend)),
      server_(std::make_unique<http::HttpServer>(*app_, loopback_limits())) {}

LoopbackServer::~LoopbackServer() { stop(); }

std::optional<int> LoopbackServer::bind(int port) {
  std::string error;
  const auto bound = server_->bind("127.0.0.1", port, error);
  if (!bound) return std::nullopt;
  app_->set_port(*bound);
  return bound;
}

std::string LoopbackServer::page_address() const {
  return "http://127.0.0.1:" + std::to_string(app_->port()) + "/?token=" + app_->token();
}

void LoopbackServer::serve() { server_->serve(); }

void LoopbackServer::stop() { server_->stop(); }

}  // namespace pelko::testhost
