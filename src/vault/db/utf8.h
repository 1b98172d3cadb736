// A strict UTF-8 decoder for checking texts that reach the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelko::vault {

// Decodes the code point at `pos` and advances `pos` past it. False on a
// malformed sequence: a stray or missing continuation byte, an overlong
// form, a surrogate or a value above U+10FFFF.
bool next_code_point(std::string_view text, std::size_t& pos, std::uint32_t& cp);

bool is_valid_utf8(std::string_view text);

}  // namespace pelko::vault
