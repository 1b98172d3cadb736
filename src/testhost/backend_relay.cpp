#include "testhost/backend_relay.h"

#include <charconv>

#include <httplib.h>

namespace pelko::testhost {
namespace {

constexpr const char* kRelayedPaths = R"(/(auth|rest)/v1/.*)";
constexpr const char* kForwardedHeaders[] = {"apikey", "Authorization", "Content-Type", "Prefer"};
constexpr time_t kBackendTimeoutSeconds = 60;

httplib::Result forward(httplib::Client& client, const httplib::Request& req, const httplib::Headers& headers) {
  const std::string type = req.get_header_value("Content-Type");
  // The target as sent: the server's own `path` is already percent-decoded.
  const std::string& target = req.target;
  if (req.method == "GET") return client.Get(target, headers);
  if (req.method == "POST") return client.Post(target, headers, req.body, type);
  if (req.method == "PATCH") return client.Patch(target, headers, req.body, type);
  return client.Delete(target, headers, req.body, type);
}

}  // namespace

std::optional<BackendAddress> parse_backend_address(std::string_view url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return std::nullopt;
  url.remove_prefix(scheme.size());
  if (url.ends_with('/')) url.remove_suffix(1);
  const auto colon = url.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  BackendAddress out;
  out.host = std::string(url.substr(0, colon));
  if (out.host != "127.0.0.1" && out.host != "localhost") return std::nullopt;
  const auto port = url.substr(colon + 1);
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), out.port);
  if (ec != std::errc() || end != port.data() + port.size() || out.port <= 0 || out.port > 65535) return std::nullopt;
  return out;
}

void add_backend_relay(httplib::Server& server, const BackendAddress& backend) {
  const auto relay = [backend](const httplib::Request& req, httplib::Response& res) {
    httplib::Headers headers;
    for (const char* name : kForwardedHeaders) {
      // Content-Type goes with the body below; httplib would send it twice.
      if (req.has_header(name) && std::string_view(name) != "Content-Type") {
        headers.emplace(name, req.get_header_value(name));
      }
    }
    httplib::Client client(backend.host, backend.port);
    client.set_url_encode(false);
    client.set_read_timeout(kBackendTimeoutSeconds, 0);
    client.set_write_timeout(kBackendTimeoutSeconds, 0);
    const auto answer = forward(client, req, headers);
    if (!answer) {
      res.status = 502;
      res.set_content("", "text/plain");
      return;
    }
    res.status = answer->status;
    const std::string type = answer->get_header_value("Content-Type");
    res.set_content(answer->body, type.empty() ? "text/plain" : type.c_str());
  };
  server.Get(kRelayedPaths, relay);
  server.Post(kRelayedPaths, relay);
  server.Patch(kRelayedPaths, relay);
  server.Delete(kRelayedPaths, relay);
}

}  // namespace pelko::testhost
