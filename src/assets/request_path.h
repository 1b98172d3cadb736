// Text helpers for request paths and served pages.
#pragma once

#include <string>
#include <string_view>

namespace pelko::assets {

// Bytes as UTF-8 text: every invalid sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes "%XX" escapes (a "%" not followed by two hex digits stays as it is),
// then reads the result as UTF-8 text with invalid sequences replaced.
std::string percent_decode(std::string_view path);

}  // namespace pelko::assets
