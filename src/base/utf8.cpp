/*
 * Decodes UTF-8 strictly, one sequence at a time, and builds the whole-text check on that decoder.
 * The lead byte sets the length, the continuation bytes add six bits each, and the range test
 * comes last.
 */
#include "base/utf8.h"

namespace pelko {

std::optional<char32_t> next_scalar(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t len;
  char32_t value;
  char32_t min;
  if ((lead & 0xe0) == 0xc0) {
    // The minimum is the smallest value that needs this length. It exposes overlong forms: C0 80
    // decodes to 0, below 0x80, and is refused.
    len = 2, value = lead & 0x1f, min = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    len = 3, value = lead & 0x0f, min = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    len = 4, value = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < len) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char c = byte(pos + i);
    if ((c & 0xc0) != 0x80) return std::nullopt;
    // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
    value = value << 6 | (c & 0x3f);
  }
  if (value < min || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return std::nullopt;
  pos += len;
  return value;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Each success advances by at least one byte, so the loop ends.
    if (!next_scalar(text, pos)) return false;
  }
  return true;
}

}  // namespace pelko
