/*
 * Walks UTF-8 text one code point at a time; the whole-text check repeats the single step until
 * pos reaches the end or a sequence is refused.
 */
#include "vault/db/utf8.h"

namespace pelko::vault {

bool next_code_point(std::string_view text, std::size_t& pos, std::uint32_t& cp) {
  // Read without a bounds check, so the caller must keep pos below text.size().
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  std::size_t len = 0;
  std::uint32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    ++pos;
    return true;
  }
  if ((lead & 0xE0) == 0xC0) {
    len = 2, cp = lead & 0x1Fu, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, cp = lead & 0x0Fu, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, cp = lead & 0x07u, min = 0x10000;
  } else {
    return false;
  }
  if (pos + len > text.size()) return false;
  for (std::size_t k = 1; k < len; ++k) {
    const auto next = static_cast<std::uint8_t>(text[pos + k]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // min catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach. On
  // failure pos stays put, but cp may already be overwritten.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += len;
  return true;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  std::uint32_t cp = 0;
  while (pos < text.size()) {
    if (!next_code_point(text, pos, cp)) return false;
  }
  return true;
}

}  // namespace pelko::vault
