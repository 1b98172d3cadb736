// Cross-origin access for the application's own pages only. The desktop
// window's page runs on the custom scheme and sends "Origin:
// pelko://localhost" (seen from WebKitGTK 2.50); only configured origins get
// an allow header, and preflights need no apikey.
#pragma once

#include <string>
#include <vector>

#include "http/http_message.h"

namespace pelko::server {

class Cors {
 public:
  explicit Cors(std::vector<std::string> origins) : origins_(std::move(origins)) {}
  // Adds the allow headers to an answer when the request's origin is allowed.
  void decorate(const http::Request& request, http::Response& response) const;
  // The answer to an OPTIONS request.
  http::Response preflight(const http::Request& request) const;

 private:
  bool allowed(const std::string* origin) const;
  std::vector<std::string> origins_;
};

}  // namespace pelko::server
