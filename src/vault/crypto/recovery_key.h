// The recovery key: 15 random bytes (120 bits) written as 24 characters of
// the Crockford base-32 alphabet (no I, L, O or U).
//
//   canonical form  "0123456789ABCDEFGHJKMNPQ"        what is sealed and hashed
//   display form    "0123-4567-89AB-CDEF-GHJK-MNPQ"   what the user is shown
//
// Every text here is a secret and lives in a SecretBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "base/secret.h"

namespace pelko::vault {

inline constexpr std::string_view kRecoveryAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr std::size_t kRecoveryKeyBytes = 15;
inline constexpr std::size_t kRecoveryKeyLength = 24;
inline constexpr std::size_t kRecoveryKeyDisplayLength = 29;

// The canonical text of the given bytes, read as one big-endian 120-bit number.
SecretBytes encode_recovery_key(std::span<const std::uint8_t, kRecoveryKeyBytes> bytes);

// A new canonical recovery key from the random source.
SecretBytes generate_recovery_key();

// Puts "-" before every fourth character: six groups of four for a canonical key.
SecretBytes format_recovery_key(std::string_view canonical);

// Reads a key as the user typed it: skips white space, "-" and "_" anywhere;
// folds a-z to upper case; reads I and L as 1 and O as 0. Anything else, or
// other than exactly 24 characters, is `recovery_key_invalid`.
Result<SecretBytes> parse_recovery_key(std::string_view typed);

}  // namespace pelko::vault
