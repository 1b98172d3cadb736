// Decoding one stored Brotli stream.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace pelko::assets {

// The decoded bytes, or nothing when the stream is corrupt, truncated or
// followed by stray bytes.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream);

}  // namespace pelko::assets
