// Sealing small secrets under a 32-byte key: XChaCha20-Poly1305 with a label
// as associated data. A sealed value is nonce (24 fresh random bytes) ‖
// ciphertext (as long as the plaintext) ‖ tag (16 bytes).
//
// Opening reports one failure code, chosen by the caller, for every kind of
// failure (wrong key, wrong label, damaged or too-short value), so that a
// wrong recovery key, a damaged key file and a foreign backup each read in
// the words that fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/secret.h"

namespace pelko::vault {

inline constexpr std::size_t kAeadNonceSize = 24;
inline constexpr std::size_t kAeadTagSize = 16;
inline constexpr std::size_t kAeadOverhead = kAeadNonceSize + kAeadTagSize;

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Plaintext length + 40 bytes, or `crypto`.
Result<std::vector<std::uint8_t>> aead_seal(const SecretKey& key,
                                             std::span<const std::uint8_t> label,
                                             std::span<const std::uint8_t> plaintext);

// The plaintext (any length), or `failure`.
Result<SecretBytes> aead_open(const SecretKey& key, std::span<const std::uint8_t> label,
                              std::span<const std::uint8_t> sealed, VaultError failure);

// A sealed 32-byte key; a plaintext of any other length is `failure` too.
Result<SecretKey> aead_open_key(const SecretKey& key, std::span<const std::uint8_t> label,
                                std::span<const std::uint8_t> sealed, VaultError failure);

}  // namespace pelko::vault
