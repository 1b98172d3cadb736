/*
 * Fixes the byte layout of sealed values and what opening them gives back. A sealed value is a
 * 24-byte nonce, the ciphertext and a 16-byte tag, 40 bytes more than its plaintext. One test
 * swaps in a counting random source to compare exact bytes; the others seal under random keys,
 * then open.
 */
#include "vault/crypto/aead.h"

#include <numeric>

#include <gtest/gtest.h>

#include "base/hex.h"
#include "base/random.h"

namespace pelko::vault {
namespace {

SecretKey key_from(std::uint8_t first) {
  SecretKey k;
  std::iota(k.data(), k.data() + SecretKey::kSize, first);
  return k;
}

const auto kPlain = as_bytes("secret plaintext");
const auto kLabel = as_bytes("tm/dbk/v1");

TEST(Aead, SealedLayoutMatchesAnIndependentComputation) {
  // Nonce 40..57, key 80..9f: the value was computed apart from libsodium
  // (HChaCha20 subkey, then ChaCha20-Poly1305 with the last 8 nonce bytes).
  ScopedRandomSource fixed([](std::span<std::uint8_t> out) { std::iota(out.begin(), out.end(), 0x40); });
  const auto sealed = aead_seal(key_from(0x80), kLabel, kPlain);
  ASSERT_TRUE(sealed.ok());
  // The first row is the nonce, stored in clear; the second is 16 bytes of ciphertext, then the
  // tag.
  EXPECT_EQ(hex_encode(*sealed),
            "404142434445464748494a4b4c4d4e4f5051525354555657"
            "826910863e84d42a97731ebd82cbe521f26a7b71a5411000ef1b70180b7e4482");
}

TEST(Aead, RoundTripAndFreshNonces) {
  const SecretKey key = SecretKey::random();
  const auto a = aead_seal(key, kLabel, kPlain);
  const auto b = aead_seal(key, kLabel, kPlain);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->size(), kPlain.size() + 40);
  // Key, label and plaintext are the same in both calls, so only a new nonce can make the results
  // differ. A nonce repeated under one key would expose the XOR of the two plaintexts.
  EXPECT_NE(*a, *b);
  const auto opened = aead_open(key, kLabel, *a, VaultError::keys_corrupt);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened->text(), "secret plaintext");
}

TEST(Aead, EveryOpeningFailureGivesTheCallersCode) {
  const SecretKey key = SecretKey::random();
  const auto sealed = *aead_seal(key, kLabel, kPlain);
  // The sealed value has 56 bytes: 0 to 23 nonce, 24 to 39 ciphertext, 40 to 55 tag. The table
  // flips a bit in bytes 0, 30 and 55, one in each part.
  const auto flipped = [&](std::size_t at) {
    auto copy = sealed;
    copy[at] ^= 0x01;
    return copy;
  };
  struct Case {
    const char* what;
    const SecretKey& key;
    std::span<const std::uint8_t> label;
    std::vector<std::uint8_t> value;
  };
  const SecretKey other = SecretKey::random();
  const Case cases[] = {
      {"other key", other, kLabel, sealed},
      {"other label", key, as_bytes("tm/dbk-prev/v1"), sealed},
      {"nonce bit", key, kLabel, flipped(0)},
      {"ciphertext bit", key, kLabel, flipped(30)},
      {"tag bit", key, kLabel, flipped(sealed.size() - 1)},
      {"39 bytes", key, kLabel, std::vector<std::uint8_t>(sealed.begin(), sealed.begin() + 39)},
      {"empty", key, kLabel, {}},
  };
  for (const auto& c : cases) {
    // Two codes, so that a fixed error inside aead_open could not pass.
    for (VaultError code : {VaultError::recovery_key_wrong, VaultError::backup_needs_recovery_key}) {
      const auto r = aead_open(c.key, c.label, c.value, code);
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_EQ(r.error(), code) << c.what;
    }
  }
}

TEST(Aead, KeyOpeningWantsExactly32Bytes) {
  const SecretKey key = SecretKey::random();
  const SecretKey inner = SecretKey::random();
  const auto sealed_key = *aead_seal(key, kLabel, inner.span());
  const auto opened = aead_open_key(key, kLabel, sealed_key, VaultError::keys_corrupt);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(*opened == inner);

  // An empty plaintext seals to exactly 40 bytes: it opens as data, not as a key.
  const auto empty = *aead_seal(key, kLabel, {});
  EXPECT_EQ(empty.size(), 40u);
  ASSERT_TRUE(aead_open(key, kLabel, empty, VaultError::keys_corrupt).ok());
  EXPECT_EQ(aead_open_key(key, kLabel, empty, VaultError::keys_corrupt).error(), VaultError::keys_corrupt);
  // 33 bytes authenticate but are one too many for a key; the wrong length, too, must report the
  // code passed in.
  const auto long_value = *aead_seal(key, kLabel, std::vector<std::uint8_t>(33, 1));
  EXPECT_EQ(aead_open_key(key, kLabel, long_value, VaultError::db).error(), VaultError::db);
}

}  // namespace
}  // namespace pelko::vault
