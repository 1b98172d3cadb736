// The pages of an encrypted record database read without the engine: each
// page authenticated and decrypted under the database key exactly as the
// engine's cipher writes it with the settings the vault keeps (its version-4
// defaults): pages of 4096 bytes, each ending in 80 reserved bytes (a 16-byte
// IV and a 64-byte HMAC-SHA512 over the encrypted bytes, the IV and the page
// number), AES-256-CBC under the raw key, the HMAC key derived from the raw
// key and the file's salt (the first 16 bytes of the file, kept in the clear
// in front of page 1). The same images go into the engine's rollback journal.
//
// Only the salvage of a damaged file uses it (page_salvage.h): a page that
// authenticates is whole, wherever the file around it is damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/result.h"
#include "base/secret.h"
#include "vault/db/sqlcipher_key.h"

namespace pelko::vault {

class PageCipher {
 public:
  static constexpr std::size_t kPageSize = 4096;
  static constexpr std::size_t kSaltSize = 16;
  // What the b-tree may use of a page: all but the reserved bytes.
  static constexpr std::size_t kUsableSize = kPageSize - 80;

  // The cipher of a file whose first 16 bytes are `salt`, under `key`.
  // `crypto` when the HMAC key cannot be derived.
  static Result<PageCipher> make(DbKey key, std::span<const std::uint8_t, kSaltSize> salt);

  // Page `number` (from 1) as the engine would read it, from its kPageSize
  // bytes as stored: the first 16 bytes of page 1 read as the plain
  // database's header begins. Nothing when the page does not authenticate
  // (damaged, zeroed, of another file or key) or `stored` is not a page.
  std::optional<SecretBytes> open(std::uint32_t number, std::span<const std::uint8_t> stored) const;

 private:
  PageCipher(SecretKey key, SecretKey hmac_key) : key_(std::move(key)), hmac_key_(std::move(hmac_key)) {}

  SecretKey key_;
  SecretKey hmac_key_;
};

}  // namespace pelko::vault
