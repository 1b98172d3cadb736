/*
 * Tests how the keys of a vault protect one another. The AMK is wrapped twice, once for the device
 * and once under the recovery key, and in turn seals the DBK, the previous DBK and the recovery
 * key's own text. `make_vault` builds such a set with known keys, and the tests open each wrap,
 * then damage or swap single fields and check which error comes back. Further tests move a set to
 * another account and renew all its keys.
 */
#include "vault/crypto/key_hierarchy.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/hex.h"
#include "support/temp_dir.h"
#include "vault/crypto/aead.h"
#include "vault/crypto/device_protection.h"
#include "vault/crypto/labels.h"
#include "vault/crypto/recovery_key.h"

namespace pelko::vault {
namespace {

// A well-formed key of 24 characters, fixed so that the expected lengths and the hyphenated
// spelling below can be written out.
constexpr std::string_view kRecoveryKey = "000G40R40M30E209185GR38E";
// Cheap derivation parameters keep the table fast; the default ones are
// exercised once by the creation and renewal tests.
constexpr KdfParams kCheap{8, 1, 1};

// The two keys are random for each instance, so wraps from one vault do not open with another's
// keys. They are kept beside `keys` as the values that unwrapping must give back.
struct Vault {
  SecretKey amk = SecretKey::random();
  SecretKey dbk = SecretKey::random();
  KeysFile keys;
};

// The recovery wrap has to exist first, because `wrap_dbk` takes it over and returns the complete
// key set, device wrap included.
Vault make_vault() {
  Vault v;
  // Sixteen bytes of value 7, so the salt's hex form is known in advance: `07` sixteen times.
  const std::vector<std::uint8_t> salt(16, 7);
  auto wrap = build_recovery_wrap(v.amk, kRecoveryKey, salt, kCheap);
  EXPECT_TRUE(wrap.ok());
  auto keys = wrap_dbk(v.amk, v.dbk, std::move(*wrap));
  EXPECT_TRUE(keys.ok());
  v.keys = std::move(*keys);
  return v;
}

// Seals under a chosen key and label, which lets a test build a wrap that is intact in itself but
// belongs to another key or purpose.
std::string sealed_hex(const SecretKey& key, std::string_view label, std::span<const std::uint8_t> plain) {
  return hex_encode(*aead_seal(key, as_bytes(label), plain));
}

// The result is still valid hex of the same length (a final `a` becomes `0`, a final `0` becomes
// `1`), so the failure arises when the wrap is opened, not when its digits are decoded.
std::string flip_last_digit(std::string hex) {
  hex.back() = hex.back() == '0' ? '1' : '0';
  return hex;
}

TEST(KeyHierarchy, EveryWrapOpensToItsKey) {
  const Vault v = make_vault();
  EXPECT_EQ(v.keys.version, 1u);
  EXPECT_EQ(v.keys.amk_device.kind, "dpapi");
  // Two hex digits per byte: 144 digits are 72 bytes, a 32-byte key plus 40 bytes added by
  // sealing. The recovery text below has 24 characters, and 24 + 40 = 64 bytes gives its 128
  // digits.
  EXPECT_EQ(v.keys.dbk_wrapped.size(), 144u);
  EXPECT_FALSE(v.keys.dbk_prev_wrapped.has_value());
  EXPECT_EQ(v.keys.recovery.amk_wrapped.size(), 144u);
  EXPECT_EQ(v.keys.recovery.rk_text_wrapped->size(), 128u);
  EXPECT_EQ(v.keys.recovery.salt, "07070707070707070707070707070707");
  EXPECT_EQ(v.keys.created_at.size(), 24u);

  EXPECT_TRUE(*unwrap_amk_device(v.keys) == v.amk);
  EXPECT_TRUE(*unwrap_dbk(v.keys, v.amk) == v.dbk);
  // Two layers: the call succeeds, and the optional inside it is empty. Having no previous key is
  // a normal state, not an error.
  EXPECT_FALSE(unwrap_prev_dbk(v.keys, v.amk)->has_value());
  EXPECT_EQ(unwrap_recovery_text(v.keys, v.amk)->text(), kRecoveryKey);
  // A typed key may be in lower case and grouped with hyphens; both spellings must derive the same
  // key.
  for (std::string_view typed : {kRecoveryKey, std::string_view("000g-40r4-0m30-e209-185g-r38e")}) {
    const auto amk = unwrap_amk_recovery(v.keys, typed);
    ASSERT_TRUE(amk.ok()) << typed;
    EXPECT_TRUE(*amk == v.amk);
  }
}

TEST(KeyHierarchy, FailureTable) {
  const Vault v = make_vault();
  using Edit = std::function<void(KeysFile&)>;
  using Op = std::function<VaultError(const KeysFile&)>;
  // No operation here ever yields unsupported_platform: it stands for success.
  const auto error_of = [](const auto& r) { return r.ok() ? VaultError::unsupported_platform : r.error(); };
  // Each operation opens one wrap. Those below the AMK are given the true `v.amk`, so a failure
  // there comes from the edited field and not from an earlier step.
  const Op device = [&](const KeysFile& k) { return error_of(unwrap_amk_device(k)); };
  const Op recovery = [&](const KeysFile& k) { return error_of(unwrap_amk_recovery(k, kRecoveryKey)); };
  const Op dbk = [&](const KeysFile& k) { return error_of(unwrap_dbk(k, v.amk)); };
  const Op prev = [&](const KeysFile& k) { return error_of(unwrap_prev_dbk(k, v.amk)); };
  const Op text = [&](const KeysFile& k) { return error_of(unwrap_recovery_text(k, v.amk)); };
  const SecretKey other = SecretKey::random();
  struct Case {
    const char* what;
    Edit edit;
    Op op;
    VaultError expected;
  };
  // The expected errors follow what can be known at each step. A failed `amk_wrapped` could
  // equally mean a mistyped key, so it reports `recovery_key_wrong`; a failed DBK wrap is opened
  // with the right AMK, so the file is at fault and it reports `keys_corrupt`. For the memory row,
  // 3 lanes need at least 3 * 8 = 24 KiB and 16 are given. The 31-byte blob unprotects properly
  // but has the wrong length for a key.
  const Case cases[] = {
      {"other device kind", [](KeysFile& k) { k.amk_device.kind = "Dpapi"; }, device, VaultError::device_key_failed},
      {"device blob not hex", [](KeysFile& k) { k.amk_device.blob += "0"; }, device, VaultError::keys_corrupt},
      {"device blob changed", [](KeysFile& k) { k.amk_device.blob = flip_last_digit(k.amk_device.blob); },
       device, VaultError::device_key_failed},
      {"device blob of 31 bytes",
       [&](KeysFile& k) { k.amk_device.blob = hex_encode(*device_protect(std::vector<std::uint8_t>(31, 1))); },
       device, VaultError::device_key_failed},
      {"damaged amk_wrapped", [](KeysFile& k) { k.recovery.amk_wrapped = flip_last_digit(k.recovery.amk_wrapped); },
       recovery, VaultError::recovery_key_wrong},
      {"amk_wrapped not hex", [](KeysFile& k) { k.recovery.amk_wrapped += "x0"; }, recovery, VaultError::keys_corrupt},
      {"salt not hex", [](KeysFile& k) { k.recovery.salt = "0g"; }, recovery, VaultError::keys_corrupt},
      {"salt of 7 bytes", [](KeysFile& k) { k.recovery.salt = "07070707070707"; }, recovery, VaultError::keys_corrupt},
      {"t 0", [](KeysFile& k) { k.recovery.kdf.t = 0; }, recovery, VaultError::keys_corrupt},
      {"m_kib below 8 per lane", [](KeysFile& k) { k.recovery.kdf = {16, 1, 3}; }, recovery, VaultError::crypto},
      {"other parameters", [](KeysFile& k) { k.recovery.kdf = {16, 1, 1}; }, recovery, VaultError::recovery_key_wrong},
      {"damaged dbk_wrapped", [](KeysFile& k) { k.dbk_wrapped = flip_last_digit(k.dbk_wrapped); }, dbk,
       VaultError::keys_corrupt},
      {"dbk_wrapped under another AMK", [&](KeysFile& k) { k.dbk_wrapped = sealed_hex(other, kLabelDbk, v.dbk.span()); },
       dbk, VaultError::keys_corrupt},
      {"dbk sealed under the previous label",
       [&](KeysFile& k) { k.dbk_wrapped = sealed_hex(v.amk, kLabelDbkPrev, v.dbk.span()); }, dbk, VaultError::keys_corrupt},
      {"dbk_prev_wrapped not hex", [](KeysFile& k) { k.dbk_prev_wrapped = "abc"; }, prev, VaultError::keys_corrupt},
      {"dbk_prev_wrapped damaged", [&](KeysFile& k) { k.dbk_prev_wrapped = flip_last_digit(k.dbk_wrapped); }, prev,
       VaultError::keys_corrupt},
      {"recovery text confirmed", [](KeysFile& k) { k.recovery.rk_text_wrapped.reset(); }, text,
       VaultError::recovery_key_hidden},
      {"recovery text not hex", [](KeysFile& k) { k.recovery.rk_text_wrapped = "0"; }, text, VaultError::keys_corrupt},
      {"recovery text not a recovery key",
       [&](KeysFile& k) { k.recovery.rk_text_wrapped = sealed_hex(v.amk, kLabelRecoveryText, as_bytes("U00G40R40M30E209185GR38E")); },
       text, VaultError::keys_corrupt},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, so one edit does not reach the next.
    KeysFile k = v.keys;
    c.edit(k);
    EXPECT_EQ(c.op(k), c.expected) << c.what;
  }
  // Out-of-bounds parameters only matter when the recovery key is used.
  KeysFile k = v.keys;
  k.recovery.kdf.t = 0;
  EXPECT_TRUE(unwrap_amk_device(k).ok());
}

TEST(KeyHierarchy, RecoveryKeyIsCheckedBeforeAnythingElse) {
  Vault v = make_vault();
  // Both fields are bad enough to give `keys_corrupt` on their own. Getting `recovery_key_invalid`
  // instead shows that the typed key is checked first, so a typing mistake is not reported as a
  // damaged file.
  v.keys.recovery.salt = "zz";
  v.keys.recovery.kdf.t = 0;
  for (std::string_view typed : {"", "000G40R40M30E209185GR38", "000G40R40M30E209185GR38U"})
    EXPECT_EQ(unwrap_amk_recovery(v.keys, typed).error(), VaultError::recovery_key_invalid) << typed;
  // This key has a valid form, so it gets past that check and fails only when the wrap is opened,
  // here on an intact key set.
  EXPECT_EQ(unwrap_amk_recovery(make_vault().keys, "ZZZZZZZZZZZZZZZZZZZZZZZZ").error(),
            VaultError::recovery_key_wrong);
}

TEST(KeyHierarchy, AnotherAccountOpensOnlyWithTheRecoveryKey) {
  Vault v = make_vault();
  testing::TempDir other;
  {
    // Pointing the secret at a path with no file stands in for another account: the blob in
    // `v.keys` was made under a different secret.
    ScopedDeviceSecretPath another_account(other / "device.key");
    EXPECT_EQ(unwrap_amk_device(v.keys).error(), VaultError::device_key_failed);
    const auto amk = unwrap_amk_recovery(v.keys, kRecoveryKey);
    ASSERT_TRUE(amk.ok());
    // Re-binding the key set to this account makes the device wrap work here.
    KeysFile keys = v.keys;
    ASSERT_TRUE(wrap_amk_device(keys, *amk).ok());
    EXPECT_TRUE(*unwrap_amk_device(keys) == v.amk);
    // Re-binding replaces only the device wrap, so the same recovery key keeps working for this
    // set.
    EXPECT_EQ(keys.recovery, v.keys.recovery);
  }
  // A device secret that cannot be made leaves the key set unchanged.
  testing::write_text(other / "file", "x");
  // `file` is a regular file, so no folder or secret can be created beneath it, whatever rights
  // the test runs with.
  ScopedDeviceSecretPath unusable(other / "file" / "device.key");
  KeysFile keys = v.keys;
  EXPECT_EQ(wrap_amk_device(keys, v.amk).error(), VaultError::device_key_failed);
  // On failure the caller's key set must stay as it was, otherwise a device wrap that still works
  // could be lost.
  EXPECT_EQ(keys, v.keys);
}

TEST(KeyHierarchy, NewKeyMaterialUsesTheDefaults) {
  const SecretKey amk = SecretKey::random();
  const auto made = new_key_material(amk);
  ASSERT_TRUE(made.ok());
  // 65536 KiB is 64 MiB, with 3 passes and 1 lane. The salt is 32 hex digits, so 16 bytes.
  EXPECT_EQ(made->wrap.kdf, (KdfParams{65536, 3, 1}));
  EXPECT_EQ(made->wrap.salt.size(), 32u);
  ASSERT_TRUE(parse_recovery_key(made->recovery_key.text()).ok());
  // Only the recovery part is filled in, which is all that the two unwrap calls below need.
  KeysFile keys;
  keys.recovery = made->wrap;
  EXPECT_EQ(unwrap_recovery_text(keys, amk)->text(), made->recovery_key.text());
  EXPECT_TRUE(*unwrap_amk_recovery(keys, made->recovery_key.text()) == amk);
}

// Renewal starts from the old DBK alone; the AMK, the DBK, the recovery key and the salt are all
// made anew. The old DBK is carried along in the previous slot, so a database still under it can
// be opened with the new key set.
TEST(KeyHierarchy, RenewalReplacesEveryKeyAndKeepsTheOldDbkUnderTheNewAmk) {
  const Vault old = make_vault();
  const auto renewed = renew_key_material(old.dbk);
  ASSERT_TRUE(renewed.ok());
  const KeysFile& k = renewed->keys;
  EXPECT_FALSE(renewed->amk == old.amk);
  EXPECT_FALSE(renewed->dbk == old.dbk);
  EXPECT_NE(renewed->recovery_key.text(), kRecoveryKey);
  EXPECT_EQ(k.recovery.kdf, KdfParams{});
  EXPECT_NE(k.recovery.salt, old.keys.recovery.salt);

  EXPECT_TRUE(*unwrap_amk_device(k) == renewed->amk);
  EXPECT_TRUE(*unwrap_dbk(k, renewed->amk) == renewed->dbk);
  const auto prev = unwrap_prev_dbk(k, renewed->amk);
  ASSERT_TRUE(prev.ok() && prev->has_value());
  // The first dereference takes the optional out of the result, the second takes the key out of
  // the optional; the assertion above guards both.
  EXPECT_TRUE(**prev == old.dbk);
  EXPECT_EQ(unwrap_recovery_text(k, renewed->amk)->text(), renewed->recovery_key.text());
  EXPECT_TRUE(*unwrap_amk_recovery(k, renewed->recovery_key.text()) == renewed->amk);
  // The old recovery key is still well formed, so it is refused as wrong, not as invalid: it no
  // longer opens anything in the new set.
  EXPECT_EQ(unwrap_amk_recovery(k, kRecoveryKey).error(), VaultError::recovery_key_wrong);
}

}  // namespace
}  // namespace pelko::vault
