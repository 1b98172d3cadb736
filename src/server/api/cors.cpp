/*
 * Matches a request's Origin header against the configured list by exact text, so scheme, host and
 * port must all agree. Ordinary answers go through `decorate`, while OPTIONS requests get a whole
 * answer from `preflight`; both rest on the same check, where a missing header counts as not
 * allowed.
 */
#include "api/cors.h"

#include <algorithm>

#include "api/api_error.h"

namespace pelko::server {

bool Cors::allowed(const std::string* origin) const {
  return origin != nullptr && std::find(origins_.begin(), origins_.end(), *origin) != origins_.end();
}

void Cors::decorate(const http::Request& request, http::Response& response) const {
  // Set for refused origins too: the answer differs by origin, so a cache must not reuse one
  // origin's copy for another.
  response.set_header("Vary", "Origin");
  const std::string* origin = request.headers.find("origin");
  if (allowed(origin)) {
    response.set_header("Access-Control-Allow-Origin", *origin);
    // The page reads how long to wait after a 429 or 503.
    response.set_header("Access-Control-Expose-Headers", "Retry-After");
  }
}

http::Response Cors::preflight(const http::Request& request) const {
  const std::string* origin = request.headers.find("origin");
  if (!allowed(origin)) {
    auto refused = error_response(403, "kaynak_yok", "Bu kaynaktan erişime izin yok.");
    refused.set_header("Vary", "Origin");
    return refused;
  }
  http::Response r;
  r.status = 204;
  r.set_header("Access-Control-Allow-Origin", *origin);
  r.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE, OPTIONS");
  r.set_header("Access-Control-Allow-Headers", "apikey, authorization, content-type, prefer, x-client-info");
  r.set_header("Access-Control-Max-Age", "600");
  r.set_header("Vary", "Origin");
  return r;
}

}  // namespace pelko::server
