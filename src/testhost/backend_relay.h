// Relays the page's calls to the hosted backend when the test host is started
// with --backend: the page served by the test host uses its own origin as the
// backend's address, so its calls pass the same connect-src rule as in the
// window and need no cross-origin permission from the backend.
//
// Only GET, POST, PATCH and DELETE of /auth/v1/… and /rest/v1/… are relayed,
// with the request target exactly as the page sent it (query and percent
// escapes untouched) and only the headers the backend reads: apikey,
// authorization, content-type, prefer. The backend's status and body come
// back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/http_message.h"

namespace pelko::testhost {

struct BackendAddress {
  std::string host;  // a loopback name: the relay is for tests on this machine
  int port = 0;
};

// "http://127.0.0.1:8080" (or localhost, an optional trailing "/"), or nothing.
std::optional<BackendAddress> parse_backend_address(std::string_view url);

// Whether the relay passes this request on (its method and path alone).
bool is_relayed(const http::Request& head);

// The backend's answer to the request; 502 when the backend cannot be reached.
http::Response relay_to_backend(const BackendAddress& backend, const http::Request& request);

}  // namespace pelko::testhost
