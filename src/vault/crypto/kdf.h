// Key derivation: the key-encryption key from the recovery key (Argon2id) and
// the backup key from the master key (HKDF-SHA-256).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/result.h"
#include "base/secret.h"

namespace pelko::vault {

// Argon2id cost parameters as stored in the key file and in backup headers.
// The defaults are those of every new recovery wrap (64 MiB, 3 passes, 1 lane).
struct KdfParams {
  std::uint32_t m_kib = 65536;  // memory cost in KiB
  std::uint32_t t = 3;          // passes
  std::uint32_t p = 1;          // lanes
  friend bool operator==(const KdfParams&, const KdfParams&) = default;
};

// Bounds of stored parameters, checked before any work.
inline constexpr std::uint32_t kKdfMinMemoryKib = 8;
inline constexpr std::uint32_t kKdfMaxMemoryKib = 1048576;
inline constexpr std::uint32_t kKdfMaxPasses = 16;
inline constexpr std::uint32_t kKdfMaxLanes = 8;
inline constexpr std::size_t kKdfMinSaltSize = 8;

inline constexpr std::size_t kSaltSize = 16;

// 16 random bytes: the salt of a new recovery wrap or backup.
std::array<std::uint8_t, kSaltSize> random_salt();

// Argon2id (version 0x13, no secret, no associated data) of `password` and
// `salt` into 32 bytes. Checked in this order: memory outside 8..1,048,576 KiB,
// passes outside 1..16, lanes outside 1..8 or a salt under 8 bytes are
// `keys_corrupt` (a damaged stored parameter); memory below 8 KiB per lane,
// and a failure of the hash itself, are `crypto`.
Result<SecretKey> derive_kek(std::span<const std::uint8_t> password,
                             std::span<const std::uint8_t> salt, const KdfParams& params);

// HKDF-SHA-256: extract with `salt` over the master key, expand with the info
// "tm/backup-key/v1" into 32 bytes; `crypto` on failure.
Result<SecretKey> derive_backup_key(const SecretKey& amk, std::span<const std::uint8_t> salt);

}  // namespace pelko::vault
