// Hex text of byte strings. Written hex is always lower case; read hex
// accepts either case and refuses odd lengths and any other character.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.h"

namespace pelko {

// Two lower-case digits per byte, high nibble first.
std::string hex_encode(std::span<const std::uint8_t> bytes);

// The same text in a secret buffer, for key material (the database's raw-key
// pragma takes the key as hex).
SecretBytes hex_encode_secret(std::span<const std::uint8_t> bytes);

// The bytes, or nothing for an odd length or a character other than 0-9,
// a-f, A-F. The caller turns the failure into its own code.
std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text);

}  // namespace pelko
