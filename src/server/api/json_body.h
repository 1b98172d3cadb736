// Request bodies as JSON. Nesting is counted on the text before parsing
// (the parser and the value's destructor recurse, and a few ten thousand
// levels overflow the stack), and strings holding U+0000 are refused since
// no stored text may hold one.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelko::server {

inline constexpr int kMaxJsonDepth = 16;

// Nothing when the text is not JSON, nests deeper than `max_depth` or holds a NUL character.
std::optional<nlohmann::json> parse_json_body(std::string_view text, int max_depth = kMaxJsonDepth);

// The deepest nesting of arrays and objects in a JSON text (strings skipped).
int json_nesting(std::string_view text);

}  // namespace pelko::server
