#include "vault/db/page_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstring>
#include <string_view>

namespace pelko::vault {
namespace {

constexpr std::size_t kIvSize = 16;
constexpr std::size_t kHmacSize = 64;
static_assert(PageCipher::kUsableSize + kIvSize + kHmacSize == PageCipher::kPageSize);
// The engine's HMAC key: PBKDF2-HMAC-SHA512 of the raw key over the salt with
// each byte XORed with this mask, in this many iterations.
constexpr std::uint8_t kHmacSaltMask = 0x3a;
constexpr int kHmacKeyIterations = 2;
// What page 1 reads as in place of the salt.
constexpr std::string_view kPlainHeaderStart{"SQLite format 3\0", 16};

}  // namespace

Result<PageCipher> PageCipher::make(DbKey key, std::span<const std::uint8_t, kSaltSize> salt) {
  std::array<std::uint8_t, kSaltSize> hmac_salt{};
  for (std::size_t i = 0; i < kSaltSize; ++i) hmac_salt[i] = salt[i] ^ kHmacSaltMask;
  SecretKey hmac_key;
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()), hmac_salt.data(),
                        static_cast<int>(hmac_salt.size()), kHmacKeyIterations, EVP_sha512(),
                        static_cast<int>(SecretKey::kSize), hmac_key.data()) != 1) {
    return VaultError::crypto;
  }
  return PageCipher(SecretKey(key), std::move(hmac_key));
}

std::optional<SecretBytes> PageCipher::open(std::uint32_t number, std::span<const std::uint8_t> stored) const {
  if (stored.size() != kPageSize || number == 0) return std::nullopt;
  // Page 1 keeps the salt in front; the rest of it is encrypted as any page.
  const std::size_t offset = number == 1 ? kSaltSize : 0;
  const std::span<const std::uint8_t> sealed = stored.subspan(offset, kUsableSize - offset);
  const std::span<const std::uint8_t> iv = stored.subspan(kUsableSize, kIvSize);
  const std::span<const std::uint8_t> mac = stored.subspan(kUsableSize + kIvSize, kHmacSize);

  // The MAC covers the encrypted bytes, the IV and the page number (4 bytes,
  // little-endian).
  std::array<std::uint8_t, kPageSize> covered{};
  std::memcpy(covered.data(), sealed.data(), sealed.size() + kIvSize);
  const std::size_t covered_size = sealed.size() + kIvSize;
  for (std::size_t i = 0; i < 4; ++i) covered[covered_size + i] = static_cast<std::uint8_t>(number >> (8 * i));
  std::array<std::uint8_t, kHmacSize> expected{};
  unsigned int expected_size = 0;
  if (HMAC(EVP_sha512(), hmac_key_.data(), static_cast<int>(SecretKey::kSize), covered.data(), covered_size + 4,
           expected.data(), &expected_size) == nullptr ||
      expected_size != kHmacSize || CRYPTO_memcmp(expected.data(), mac.data(), kHmacSize) != 0) {
    return std::nullopt;
  }

  SecretBytes page(kPageSize);
  if (number == 1) std::memcpy(page.data(), kPlainHeaderStart.data(), kSaltSize);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return std::nullopt;
  int written = 0;
  int last = 0;
  const bool opened = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key_.data(), iv.data()) == 1 &&
                      EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                      EVP_DecryptUpdate(ctx, page.data() + offset, &written, sealed.data(),
                                        static_cast<int>(sealed.size())) == 1 &&
                      EVP_DecryptFinal_ex(ctx, page.data() + offset + written, &last) == 1;
  EVP_CIPHER_CTX_free(ctx);  // clears the context's copy of the key
  if (!opened || static_cast<std::size_t>(written + last) != sealed.size()) return std::nullopt;
  return page;
}

}  // namespace pelko::vault
