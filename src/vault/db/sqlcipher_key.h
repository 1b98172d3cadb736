// The raw-key text the engine takes for a 32-byte database key.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/secret.h"

namespace pelko::vault {

// A database key: 32 raw bytes, used directly as the cipher key (no
// passphrase derivation by the engine). SecretKey::span() gives one.
using DbKey = std::span<const std::uint8_t, 32>;

// "x'" + the 64 lower-case hex digits of the key + "'": 67 characters.
// Statements put it between double quotes. The buffer zeroes itself.
SecretBytes sqlcipher_key_literal(DbKey key);

// `prefix` + '"' + key literal + '"' + `suffix`, e.g. PRAGMA key = "x'…'";
// held in a secret buffer like the literal itself.
SecretBytes keyed_statement(std::string_view prefix, DbKey key, std::string_view suffix);

}  // namespace pelko::vault
