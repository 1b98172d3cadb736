// The key hierarchy: making fresh key material and opening stored keys.
//
//   recovery key --Argon2id--> KEK --opens--> AMK      (recovery.amk_wrapped)
//   Linux user --device protection--> AMK            (amk_device)
//   AMK --opens--> DBK (dbk_wrapped), previous DBK (dbk_prev_wrapped),
//                  recovery-key text (recovery.rk_text_wrapped)
//
// Either wrap alone reaches the master key (AMK); the AMK reaches the rest.
// Every key or text returned is the caller's to keep or drop; all of them sit
// in buffers that zero themselves (base/secret.h). No operation here writes
// a file; failures leave the caller's key set unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "base/secret.h"
#include "vault/crypto/kdf.h"
#include "vault/crypto/keys_file.h"

namespace pelko::vault {

struct NewRecovery {
  RecoveryWrap wrap;
  SecretBytes recovery_key;  // canonical text, 24 characters
};

// A new recovery key and its wrap of `amk`, with a fresh salt and the default
// parameters; `crypto`.
Result<NewRecovery> new_key_material(const SecretKey& amk);

// The recovery wrap of `amk` for a given recovery key (canonical text), salt
// and parameters: `keys_corrupt` or `crypto` from derive_kek, `crypto` from
// sealing. A rebuild from a backup passes the backup's salt and parameters,
// so the same recovery key derives the same KEK.
Result<RecoveryWrap> build_recovery_wrap(const SecretKey& amk, std::string_view recovery_key,
                                         std::span<const std::uint8_t> salt, const KdfParams& params);

// The same wrap from the key-encryption key that derive_kek gave for that
// recovery key, salt and parameters, for a caller that already holds it (a
// rebuild, which opened the backup with it): the derivation is the costly
// step, seconds on a busy machine. `crypto` from sealing.
Result<RecoveryWrap> seal_recovery_wrap(const SecretKey& amk, const SecretKey& kek, std::string_view recovery_key,
                                        std::span<const std::uint8_t> salt, const KdfParams& params);

// A complete new key set: `dbk` sealed under `amk`, the given recovery wrap,
// a new device wrap, no previous DBK; `crypto`, `device_key_failed`.
Result<KeysFile> wrap_dbk(const SecretKey& amk, const SecretKey& dbk, RecoveryWrap recovery);

// Replaces the device wrap of `keys` by one of `amk` for the current user;
// `device_key_failed` (and `keys` unchanged).
Status wrap_amk_device(KeysFile& keys, const SecretKey& amk);

// Seals `prev_dbk` under `amk` as the key set's previous database key, which
// an open falls back to when the current one does not open the database;
// `crypto` (and `keys` unchanged).
Status set_prev_dbk(KeysFile& keys, const SecretKey& amk, const SecretKey& prev_dbk);

struct RenewedKeys {
  KeysFile keys;             // with dbk_prev_wrapped holding the current DBK
  SecretKey amk;             // new
  SecretKey dbk;             // new
  SecretBytes recovery_key;  // new, canonical text
};

// A whole new key set for a renewal: new AMK, new DBK, new recovery key and
// wrap (default parameters, new salt), new device wrap, and the current DBK
// sealed as the previous one under the new AMK; `crypto`, `device_key_failed`.
Result<RenewedKeys> renew_key_material(const SecretKey& current_dbk);

// The AMK through the device wrap: another kind, a blob the current user
// cannot open, or an opened value that is not 32 bytes is
// `device_key_failed`; a blob that is not hex is `keys_corrupt`.
Result<SecretKey> unwrap_amk_device(const KeysFile& keys);

// The AMK through the recovery key as the user typed it. In this order:
// `recovery_key_invalid` (checked before anything else), `keys_corrupt` for
// bad hex or out-of-bounds parameters, `crypto`, and `recovery_key_wrong`
// when the key does not open the wrap (also when the wrap is damaged).
Result<SecretKey> unwrap_amk_recovery(const KeysFile& keys, std::string_view typed_recovery_key);

// The DBK; `keys_corrupt`.
Result<SecretKey> unwrap_dbk(const KeysFile& keys, const SecretKey& amk);

// The previous DBK, or nothing when the key set has none; `keys_corrupt`.
Result<std::optional<SecretKey>> unwrap_prev_dbk(const KeysFile& keys, const SecretKey& amk);

// The stored recovery key (canonical text): `recovery_key_hidden` once the
// user confirmed having saved it (no stored copy), `keys_corrupt` when the
// copy does not open or is not a recovery key.
Result<SecretBytes> unwrap_recovery_text(const KeysFile& keys, const SecretKey& amk);

}  // namespace pelko::vault
