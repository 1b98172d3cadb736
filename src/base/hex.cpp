/*
 * Writes bytes as hex through one template shared by the plain and the secret output, and reads
 * digit pairs back, all or nothing.
 */
#include "base/hex.h"

namespace pelko {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

template <class Out>
void encode_into(std::span<const std::uint8_t> bytes, Out& out) {
  for (std::uint8_t b : bytes) {
    // For 0x3a the indexes are 3 and 10, giving "3a".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string hex_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  encode_into(bytes, out);
  return out;
}

SecretBytes hex_encode_secret(std::span<const std::uint8_t> bytes) {
  SecretBytes out;
  encode_into(bytes, out);
  return out;
}

std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text) {
  // Tested first so that text[i + 1] stays in range below; empty text passes and gives an empty
  // vector, not nullopt.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit_value(text[i]);
    const int lo = digit_value(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "3A", hi is 3 and lo is 10: 48 | 10 is 58, or 0x3a.
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

}  // namespace pelko
