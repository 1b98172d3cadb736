/*
 * Builds and opens the wraps of a key set, working only on KeysFile values in memory. A KEK or the
 * device secret seals the AMK, and the AMK seals the database keys and the recovery text, so an
 * open starts with one of the two unwrap_amk functions and passes the AMK to the others. Sealed
 * values are stored as hex, and each is opened with the label it was sealed with. Results are
 * assigned to a caller's key set only once sealing has succeeded.
 */
#include "vault/crypto/key_hierarchy.h"

#include "base/hex.h"
#include "base/timestamp.h"
#include "vault/crypto/aead.h"
#include "vault/crypto/device_protection.h"
#include "vault/crypto/labels.h"
#include "vault/crypto/recovery_key.h"

namespace pelko::vault {
namespace {

// Seals `plaintext` under `key` and gives its hex; `crypto`.
Result<std::string> seal_hex(const SecretKey& key, std::string_view label,
                             std::span<const std::uint8_t> plaintext) {
  auto sealed = aead_seal(key, as_bytes(label), plaintext);
  if (!sealed.ok()) return sealed.error();
  return hex_encode(*sealed);
}

// Text that is not hex is `keys_corrupt` whatever the caller passed. `failure` covers only a value
// that decodes but does not open to a 32-byte key, which lets unwrap_amk_recovery tell a wrong key
// from unreadable hex.
Result<SecretKey> open_key_hex(const SecretKey& key, std::string_view label, const std::string& hex,
                               VaultError failure) {
  const auto sealed = hex_decode(hex);
  if (!sealed) return VaultError::keys_corrupt;
  return aead_open_key(key, as_bytes(label), *sealed, failure);
}

}  // namespace

// The text goes into the derivation byte for byte. unwrap_amk_recovery derives from the canonical
// form, so a wrap built from any other spelling would get a KEK that the typed key never reaches.
Result<RecoveryWrap> build_recovery_wrap(const SecretKey& amk, std::string_view recovery_key,
                                         std::span<const std::uint8_t> salt, const KdfParams& params) {
  auto kek = derive_kek(as_bytes(recovery_key), salt, params);
  if (!kek.ok()) return kek.error();
  return seal_recovery_wrap(amk, *kek, recovery_key, salt, params);
}

Result<RecoveryWrap> seal_recovery_wrap(const SecretKey& amk, const SecretKey& kek, std::string_view recovery_key,
                                        std::span<const std::uint8_t> salt, const KdfParams& params) {
  RecoveryWrap wrap;
  wrap.salt = hex_encode(salt);
  // The two seals run in opposite directions: the KEK seals the AMK, so that the recovery key
  // leads to it, and the AMK seals the recovery text, so that it can be shown again. `kek` must
  // belong to the `salt` and `params` stored beside it, because an unwrap derives it anew from
  // those.
  auto amk_wrapped = seal_hex(kek, kLabelAmkRecovery, amk.span());
  if (!amk_wrapped.ok()) return amk_wrapped.error();
  wrap.amk_wrapped = std::move(*amk_wrapped);
  auto text_wrapped = seal_hex(amk, kLabelRecoveryText, as_bytes(recovery_key));
  if (!text_wrapped.ok()) return text_wrapped.error();
  wrap.rk_text_wrapped = std::move(*text_wrapped);
  wrap.created_at = utc_timestamp_millis();
  wrap.kdf = params;
  return wrap;
}

Result<NewRecovery> new_key_material(const SecretKey& amk) {
  SecretBytes recovery_key = generate_recovery_key();
  const auto salt = random_salt();
  auto wrap = build_recovery_wrap(amk, recovery_key.text(), salt, KdfParams{});
  if (!wrap.ok()) return wrap.error();
  return NewRecovery{std::move(*wrap), std::move(recovery_key)};
}

Status wrap_amk_device(KeysFile& keys, const SecretKey& amk) {
  const auto blob = device_protect(amk.span());
  if (!blob.ok()) return blob.error();
  // A 32-byte AMK becomes a 73-byte blob (version byte, 40 bytes of overhead, key), so 146 hex
  // digits.
  keys.amk_device = DeviceWrap{std::string(kDeviceWrapKind), hex_encode(*blob)};
  return Status::Ok();
}

// `recovery` must wrap this same `amk`. Nothing here compares them, and a wrap of another key
// would lead to an AMK that does not open dbk_wrapped.
Result<KeysFile> wrap_dbk(const SecretKey& amk, const SecretKey& dbk, RecoveryWrap recovery) {
  KeysFile keys;
  keys.version = kKeysFileVersion;
  keys.created_at = utc_timestamp_millis();
  auto dbk_wrapped = seal_hex(amk, kLabelDbk, dbk.span());
  if (!dbk_wrapped.ok()) return dbk_wrapped.error();
  keys.dbk_wrapped = std::move(*dbk_wrapped);
  keys.recovery = std::move(recovery);
  PELKO_TRY(wrap_amk_device(keys, amk));
  return keys;
}

Status set_prev_dbk(KeysFile& keys, const SecretKey& amk, const SecretKey& prev_dbk) {
  auto prev = seal_hex(amk, kLabelDbkPrev, prev_dbk.span());
  if (!prev.ok()) return prev.error();
  keys.dbk_prev_wrapped = std::move(*prev);
  return Status::Ok();
}

Result<RenewedKeys> renew_key_material(const SecretKey& current_dbk) {
  SecretKey amk = SecretKey::random();
  SecretKey dbk = SecretKey::random();
  auto recovery = new_key_material(amk);
  if (!recovery.ok()) return recovery.error();
  // Only the wrap is moved out here; the recovery key text stays in `recovery` until the return.
  auto keys = wrap_dbk(amk, dbk, std::move(recovery->wrap));
  if (!keys.ok()) return keys.error();
  // Sealed under the new AMK, as the new key set offers no way to the old one.
  PELKO_TRY(set_prev_dbk(*keys, amk, current_dbk));
  return RenewedKeys{std::move(*keys), std::move(amk), std::move(dbk),
                     std::move(recovery->recovery_key)};
}

Result<SecretKey> unwrap_amk_device(const KeysFile& keys) {
  // Compared before the blob is decoded, so a foreign kind is `device_key_failed` even when its
  // blob is not hex.
  if (keys.amk_device.kind != kDeviceWrapKind) return VaultError::device_key_failed;
  const auto blob = hex_decode(keys.amk_device.blob);
  if (!blob) return VaultError::keys_corrupt;
  auto amk = device_unprotect(*blob);
  if (!amk.ok()) return amk.error();
  if (amk->size() != SecretKey::kSize) return VaultError::device_key_failed;
  return SecretKey(amk->span().first<SecretKey::kSize>());
}

Result<SecretKey> unwrap_amk_recovery(const KeysFile& keys, std::string_view typed_recovery_key) {
  auto canonical = parse_recovery_key(typed_recovery_key);
  if (!canonical.ok()) return canonical.error();
  const auto salt = hex_decode(keys.recovery.salt);
  if (!salt) return VaultError::keys_corrupt;
  // Uses the stored salt and costs rather than the defaults, so wraps made with other parameters
  // still open.
  auto kek = derive_kek(canonical->span(), *salt, keys.recovery.kdf);
  if (!kek.ok()) return kek.error();
  return open_key_hex(*kek, kLabelAmkRecovery, keys.recovery.amk_wrapped,
                      VaultError::recovery_key_wrong);
}

Result<SecretKey> unwrap_dbk(const KeysFile& keys, const SecretKey& amk) {
  return open_key_hex(amk, kLabelDbk, keys.dbk_wrapped, VaultError::keys_corrupt);
}

// An empty optional is a success, so callers need to check both the result and the optional before
// using the key.
Result<std::optional<SecretKey>> unwrap_prev_dbk(const KeysFile& keys, const SecretKey& amk) {
  if (!keys.dbk_prev_wrapped) return std::optional<SecretKey>();
  auto prev = open_key_hex(amk, kLabelDbkPrev, *keys.dbk_prev_wrapped, VaultError::keys_corrupt);
  if (!prev.ok()) return prev.error();
  return std::optional<SecretKey>(std::move(*prev));
}

Result<SecretBytes> unwrap_recovery_text(const KeysFile& keys, const SecretKey& amk) {
  if (!keys.recovery.rk_text_wrapped) return VaultError::recovery_key_hidden;
  const auto sealed = hex_decode(*keys.recovery.rk_text_wrapped);
  if (!sealed) return VaultError::keys_corrupt;
  auto text = aead_open(amk, as_bytes(kLabelRecoveryText), *sealed, VaultError::keys_corrupt);
  if (!text.ok()) return text.error();
  // Parsed again so that text which opens but is not a recovery key becomes `keys_corrupt` instead
  // of the parser's own error, which is meant for typed input.
  auto canonical = parse_recovery_key(text->text());
  if (!canonical.ok()) return VaultError::keys_corrupt;
  return std::move(*canonical);
}

}  // namespace pelko::vault
