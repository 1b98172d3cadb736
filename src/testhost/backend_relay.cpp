/*
 * Turns a loopback URL into a host and port, decides which requests may go there, and carries each
 * one over with a fresh blocking HTTP client. No state is kept between requests. A caller asks
 * is_relayed first, because forward sends a method it does not recognise as a DELETE.
 */
#include "testhost/backend_relay.h"

#include <charconv>

#include <httplib.h>

namespace pelko::testhost {
namespace {

constexpr const char* kForwardedHeaders[] = {"apikey", "authorization", "prefer"};
constexpr time_t kBackendTimeoutSeconds = 60;

httplib::Result forward(httplib::Client& client, const http::Request& req, const httplib::Headers& headers) {
  const std::string* found = req.headers.find("content-type");
  const std::string type = found == nullptr ? std::string() : *found;
  // The target as sent, percent escapes and all.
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
  // The number must reach the end of the text, so "80/x" or a second trailing slash fails here.
  if (ec != std::errc() || end != port.data() + port.size() || out.port <= 0 || out.port > 65535) return std::nullopt;
  return out;
}

bool is_relayed(const http::Request& head) {
  const bool method = head.method == "GET" || head.method == "POST" || head.method == "PATCH" || head.method == "DELETE";
  // The closing slash in each prefix keeps out neighbours such as "/rest/v10/".
  return method && (head.path.starts_with("/auth/v1/") || head.path.starts_with("/rest/v1/"));
}

http::Response relay_to_backend(const BackendAddress& backend, const http::Request& request) {
  httplib::Headers headers;
  // Content-Type goes with the body; the client would send it twice.
  for (const char* name : kForwardedHeaders) {
    if (const std::string* value = request.headers.find(name)) headers.emplace(name, *value);
  }
  httplib::Client client(backend.host, backend.port);
  // The target already carries its escapes; the client's own encoding could alter it.
  client.set_url_encode(false);
  client.set_read_timeout(kBackendTimeoutSeconds, 0);
  client.set_write_timeout(kBackendTimeoutSeconds, 0);
  const auto answer = forward(client, request, headers);
  http::Response res;
  // Only a failed exchange, such as a refused connection or a timeout, ends here; an error status
  // from the backend is an answer and passes through.
  if (!answer) {
    res.status = 502;
    res.content_type = "text/plain";
    return res;
  }
  res.status = answer->status;
  const std::string type = answer->get_header_value("Content-Type");
  res.content_type = type.empty() ? "text/plain" : type;
  res.body = answer->body;
  return res;
}

}  // namespace pelko::testhost
