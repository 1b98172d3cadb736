/*
 * Wraps libsodium's XChaCha20-Poly1305 so that each sealed value carries its own nonce and callers
 * handle a single buffer. aead_open undoes aead_seal given the same key and label, and
 * aead_open_key adds a length check for values that must be exactly one key.
 */
#include "vault/crypto/aead.h"

#include <array>

#include <sodium.h>

#include "base/random.h"

namespace pelko::vault {

// The buffer arithmetic below uses the header's constants while libsodium works with its own
// sizes, so a mismatch has to stop the build.
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kAeadNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kAeadTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == SecretKey::kSize);

Result<std::vector<std::uint8_t>> aead_seal(const SecretKey& key,
                                             std::span<const std::uint8_t> label,
                                             std::span<const std::uint8_t> plaintext) {
  ensure_sodium();
  std::array<std::uint8_t, kAeadNonceSize> nonce{};
  random_bytes(nonce);
  // A 100-byte plaintext gives 140 bytes: nonce at 0, ciphertext from 24, tag in the last 16.
  std::vector<std::uint8_t> sealed(plaintext.size() + kAeadOverhead);
  std::copy(nonce.begin(), nonce.end(), sealed.begin());
  unsigned long long written = 0;
  const int rc = crypto_aead_xchacha20poly1305_ietf_encrypt(
      sealed.data() + kAeadNonceSize, &written, plaintext.data(), plaintext.size(), label.data(),
      label.size(), nullptr, nonce.data(), key.data());
  secure_zero(nonce.data(), nonce.size());
  if (rc != 0 || written != plaintext.size() + kAeadTagSize) return VaultError::crypto;
  return sealed;
}

Result<SecretBytes> aead_open(const SecretKey& key, std::span<const std::uint8_t> label,
                              std::span<const std::uint8_t> sealed, VaultError failure) {
  // Keeps the unsigned subtraction below from wrapping around. Exactly 40 bytes is allowed and
  // stands for an empty plaintext.
  if (sealed.size() < kAeadOverhead) return failure;
  ensure_sodium();
  SecretBytes plain(sealed.size() - kAeadOverhead);
  unsigned long long written = 0;
  const auto body = sealed.subspan(kAeadNonceSize);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &written, nullptr, body.data(),
                                                 body.size(), label.data(), label.size(),
                                                 sealed.data(), key.data()) != 0 ||
      written != plain.size()) {
    return failure;
  }
  return plain;
}

Result<SecretKey> aead_open_key(const SecretKey& key, std::span<const std::uint8_t> label,
                                std::span<const std::uint8_t> sealed, VaultError failure) {
  auto plain = aead_open(key, label, sealed, failure);
  if (!plain.ok()) return plain.error();
  // first<32>() requires at least 32 bytes, so the length is settled before the key is built.
  if (plain->size() != SecretKey::kSize) return failure;
  return SecretKey(plain->span().first<SecretKey::kSize>());
}

}  // namespace pelko::vault
