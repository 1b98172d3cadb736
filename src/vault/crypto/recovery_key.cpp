/*
 * Turns 15 random bytes into the 24-character recovery key, and typed text back into that
 * canonical form. Parsing drops separators, folds look-alike letters and then accepts only
 * characters of the alphabet, so a key typed with or without its display dashes gives the same
 * bytes the encoder produced.
 */
#include "vault/crypto/recovery_key.h"

#include <array>

#include "base/random.h"
#include "base/utf8.h"

namespace pelko::vault {
namespace {

// Unicode White_Space, plus the two separators people type between groups.
bool is_separator(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
         c == 0x205f || c == 0x3000 || c == '-' || c == '_';
}

// Upper-casing comes first so that the look-alike tests also catch small letters: 'l' becomes 'L',
// then '1'. U has no substitute and is left for the caller to refuse.
char32_t fold(char32_t c) {
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  if (c == 'I' || c == 'L') return '1';
  if (c == 'O') return '0';
  return c;
}

}  // namespace

SecretBytes encode_recovery_key(std::span<const std::uint8_t, kRecoveryKeyBytes> bytes) {
  SecretBytes text;
  // Every 5 bytes (40 bits) are exactly 8 characters.
  for (std::size_t group = 0; group < kRecoveryKeyBytes; group += 5) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 5; ++i) bits = bits << 8 | bytes[group + i];
    // The highest five bits come out first: the group 00 00 00 00 21 (hex) is 33, or 1 * 32 + 1,
    // and gives "00000011".
    for (int shift = 35; shift >= 0; shift -= 5) {
      text.push_back(static_cast<std::uint8_t>(kRecoveryAlphabet[(bits >> shift) & 0x1f]));
    }
    secure_zero(&bits, sizeof bits);
  }
  return text;
}

SecretBytes generate_recovery_key() {
  std::array<std::uint8_t, kRecoveryKeyBytes> bytes{};
  random_bytes(bytes);
  SecretBytes text = encode_recovery_key(bytes);
  secure_zero(bytes.data(), bytes.size());
  return text;
}

SecretBytes format_recovery_key(std::string_view canonical) {
  SecretBytes out;
  for (std::size_t i = 0; i < canonical.size(); ++i) {
    if (i > 0 && i % 4 == 0) out.push_back('-');
    out.push_back(static_cast<std::uint8_t>(canonical[i]));
  }
  return out;
}

Result<SecretBytes> parse_recovery_key(std::string_view typed) {
  SecretBytes canonical;  // zeroed on release, also when the parse fails
  std::size_t pos = 0;
  while (pos < typed.size()) {
    const auto scalar = next_scalar(typed, pos);
    if (!scalar) return VaultError::recovery_key_invalid;
    if (is_separator(*scalar)) continue;
    const char32_t c = fold(*scalar);
    // The range test must come before the cast: U+0130 cut to its low byte would be 0x30 and pass
    // as the digit 0.
    if (c > 0x7f || kRecoveryAlphabet.find(static_cast<char>(c)) == std::string_view::npos) {
      return VaultError::recovery_key_invalid;
    }
    // Only a 25th key character fails here; separators were skipped above, so trailing ones still
    // pass.
    if (canonical.size() == kRecoveryKeyLength) return VaultError::recovery_key_invalid;
    canonical.push_back(static_cast<std::uint8_t>(c));
  }
  if (canonical.size() != kRecoveryKeyLength) return VaultError::recovery_key_invalid;
  return canonical;
}

}  // namespace pelko::vault
