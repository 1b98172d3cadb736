// Random bytes, hashes and encodings the backend's secrets are made of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelko::server {

// Cryptographically random bytes; aborts the process when the system cannot
// give them (no secret may ever come from a weaker source).
std::string random_bytes(std::size_t count);
// A uniformly random number below `bound`.
std::uint32_t random_below(std::uint32_t bound);
// A random version-4 UUID in lower case.
std::string random_uuid();

std::string base64url(std::string_view bytes);  // no padding
std::string hex(std::string_view bytes);        // lower case
std::string sha256(std::string_view data);      // raw 32 bytes
std::string hmac_sha256(std::string_view key, std::string_view data);  // raw 32 bytes

// Compares without stopping at the first difference.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace pelko::server
