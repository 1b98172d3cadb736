// Reading UTF-8 text one Unicode scalar value at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelko {

// Decodes the scalar value at `pos` and advances `pos` past it. Nothing (and
// `pos` unchanged) for a malformed, overlong or truncated sequence, a
// surrogate or a value above U+10FFFF.
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& pos);

bool is_valid_utf8(std::string_view text);

}  // namespace pelko
