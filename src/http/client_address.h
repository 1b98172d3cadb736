// The address a request came from, for connection caps, body shares and
// rate limits. Behind a TLS proxy the socket peer is the proxy: then, and
// only when the peer is a configured proxy, the address comes from
// X-Forwarded-For, read from the right and skipping the configured proxies,
// so a client cannot name an address of its choosing.
#pragma once

#include <set>
#include <string>

#include "http/http_message.h"

namespace pelko::http {

std::string client_address(const Request& request, const std::set<std::string>& trusted_proxies);

// What one client is counted as for shares and caps: an IPv4 address as it
// is, an IPv6 address by its /64 (one host is given a whole /64 and may
// send from any address in it), anything else as it is.
std::string client_network(const std::string& address);

}  // namespace pelko::http
