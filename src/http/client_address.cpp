/*
 * Finds the address a request is counted under, then the key for its network. Hops from every
 * matching header join one list in header order, which is walked from the end, where the nearest
 * proxy adds its entry; the first hop that is no configured proxy is the answer.
 */
#include "http/client_address.h"

#include <cstring>
#include <vector>

#include <arpa/inet.h>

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
    // An empty hop ends the walk: nothing to its left is used, and the peer's address stands.
    if (it->empty()) break;
    // The hop is not checked to be an address, so the cut bounds the key's length.
    if (!trusted_proxies.contains(*it)) return it->substr(0, 64);
  }
  return request.peer_address;
}

std::string client_network(const std::string& address) {
  in6_addr a6{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &a6) != 1) return address;
  std::memset(&a6.s6_addr[8], 0, 8);
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &a6, text, sizeof text);
  return std::string(text) + "/64";
}

}  // namespace pelko::http
