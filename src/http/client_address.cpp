#include "http/client_address.h"

#include <vector>

namespace pelko::http {
namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string client_address(const Request& request, const std::set<std::string>& trusted_proxies) {
  if (!trusted_proxies.contains(request.peer_address)) return request.peer_address;
  std::vector<std::string> hops;
  for (const auto& h : request.headers.all()) {
    if (h.name != "x-forwarded-for") continue;
    std::size_t start = 0;
    for (;;) {
      const auto comma = h.value.find(',', start);
      hops.push_back(trim(h.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    if (it->empty()) break;
    if (!trusted_proxies.contains(*it)) return it->substr(0, 64);
  }
  return request.peer_address;
}

}  // namespace pelko::http
