/*
 * Checks the limits and exact output of the Argon2id and HKDF key derivations, and that salts
 * differ between calls. A table tries cost parameters and salt lengths at and just past their
 * limits; the known answers then pin the derived bytes for fixed inputs.
 */
#include "vault/crypto/kdf.h"

#include <numeric>

#include <gtest/gtest.h>

#include "base/hex.h"
#include "vault/crypto/aead.h"

namespace pelko::vault {
namespace {

const auto kPassword = as_bytes("0123456789ABCDEFGHJKMNPQ");

std::vector<std::uint8_t> salt_of(std::size_t n) {
  std::vector<std::uint8_t> s(n);
  std::iota(s.begin(), s.end(), 0);
  return s;
}

TEST(DeriveKek, BoundsAreCheckedInOrderBeforeAnyWork) {
  struct Case {
    KdfParams params;
    std::size_t salt;
    std::optional<VaultError> error;  // nothing: derives
  };
  const auto corrupt = VaultError::keys_corrupt;
  // Each params triple is memory in KiB, passes, lanes. A value outside its own range gives
  // keys_corrupt; values that are in range but leave under 8 KiB per lane give crypto. So 72 KiB
  // with 9 lanes has enough memory and fails on the lane count alone, while 63 KiB with 8 lanes is
  // one short of 64.
  const Case cases[] = {
      {{8, 1, 1}, 16, std::nullopt},
      {{7, 1, 1}, 16, corrupt},
      {{1048577, 1, 1}, 16, corrupt},
      {{8, 0, 1}, 16, corrupt},
      {{8, 17, 1}, 16, corrupt},
      {{64, 16, 1}, 8, std::nullopt},  // largest pass count, shortest salt
      {{8, 1, 0}, 16, corrupt},
      {{72, 1, 9}, 16, corrupt},
      {{8, 1, 1}, 7, corrupt},
      {{64, 1, 8}, 8, std::nullopt},   // 8 KiB per lane is enough
      {{16, 1, 3}, 16, VaultError::crypto},
      {{63, 1, 8}, 16, VaultError::crypto},
      // Order: an out-of-range pass count is reported before too little memory per lane.
      {{16, 0, 3}, 16, corrupt},
  };
  for (const auto& c : cases) {
    const auto r = derive_kek(kPassword, salt_of(c.salt), c.params);
    const std::string what = std::to_string(c.params.m_kib) + "/" + std::to_string(c.params.t) + "/" +
                             std::to_string(c.params.p) + " salt " + std::to_string(c.salt);
    if (!c.error) {
      EXPECT_TRUE(r.ok()) << what;
    } else {
      ASSERT_FALSE(r.ok()) << what;
      EXPECT_EQ(r.error(), *c.error) << what;
    }
  }
}

TEST(DeriveKek, KnownAnswers) {
  // Computed with a second Argon2id implementation.
  const auto one_lane = derive_kek(kPassword, salt_of(16), {8, 1, 1});
  ASSERT_TRUE(one_lane.ok());
  EXPECT_EQ(hex_encode(one_lane->span()), "65b89ceec11282ef7cf5a9514c1d3c8d4adce45c1efadb5926182e97614eee94");
  // Passes and lanes differ here, so swapping them would change the result; with {8, 1, 1} it
  // would go unnoticed.
  const auto four_lanes = derive_kek(kPassword, salt_of(8), {64, 2, 4});
  ASSERT_TRUE(four_lanes.ok());
  EXPECT_EQ(hex_encode(four_lanes->span()), "9af009c488b3795881fad9ef62a0a459bc4b06b76a926da90b5cd897c667654f");
}

TEST(DeriveBackupKey, KnownAnswer) {
  SecretKey amk;
  // The key bytes run 20 to 3f and the salt 00 to 0f, so mixing up the two inputs would show.
  std::iota(amk.data(), amk.data() + SecretKey::kSize, 0x20);
  const auto key = derive_backup_key(amk, salt_of(16));
  ASSERT_TRUE(key.ok());
  // HKDF-SHA-256, info "tm/backup-key/v1", computed with another implementation.
  EXPECT_EQ(hex_encode(key->span()), "e3e1f1b317894f878572b593b5f506b0229c65c5ac7c7924d2d275b808e43d37");
}

TEST(RandomSalt, IsFreshEachTime) { EXPECT_NE(random_salt(), random_salt()); }

}  // namespace
}  // namespace pelko::vault
