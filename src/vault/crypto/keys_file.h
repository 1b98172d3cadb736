// keys.json: the key file of the vault.
//
// It holds every key above the database key in wrapped form: the master key
// (AMK) under the device protection (`amk_device`) and under the recovery
// key (`recovery`), the database key (DBK) under the AMK, during a renewal the
// previous DBK under the new AMK, and until the user confirms having saved it
// the recovery-key text under the AMK. Hex values are kept exactly as read
// (upper-case digits included) and written back unchanged.
//
// Beside the keys, in the clear, the salt of the database file those keys
// open (`db_salt`): the file keeps it in its first 16 bytes, and a file whose
// first 16 bytes are damaged reads again under it. It is no secret. A key
// file written before it was kept, or by a program that does not know it,
// lacks it; the next open of the database adds it.
//
// Written as pretty JSON, members in the order of the structs below, two
// spaces per level, no newline at the end; always through the atomic write,
// so keys.json holds either the old or the new key set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "vault/crypto/kdf.h"

namespace pelko::vault {

inline constexpr std::uint32_t kKeysFileVersion = 1;
// The kind of device wrap; the stored name is kept for compatibility of key
// files, though here the wrap is made by device_protection.h.
inline constexpr std::string_view kDeviceWrapKind = "dpapi";

struct DeviceWrap {
  std::string kind{kDeviceWrapKind};
  std::string blob;  // hex of the device-protected AMK
  friend bool operator==(const DeviceWrap&, const DeviceWrap&) = default;
};

struct RecoveryWrap {
  KdfParams kdf;                               // Argon2id parameters of the KEK
  std::string salt;                            // hex, 16 bytes
  std::string amk_wrapped;                     // hex of aead_seal(KEK, "tm/amk-rk/v1", AMK)
  std::optional<std::string> rk_text_wrapped;  // hex of aead_seal(AMK, "tm/rk-text/v1", text)
  std::string created_at;                      // utc_timestamp_millis when built
  friend bool operator==(const RecoveryWrap&, const RecoveryWrap&) = default;
};

struct KeysFile {
  std::uint32_t version = kKeysFileVersion;
  std::string created_at;                       // when this key set's DBK was sealed
  DeviceWrap amk_device;
  std::string dbk_wrapped;                      // hex of aead_seal(AMK, "tm/dbk/v1", DBK)
  std::optional<std::string> dbk_prev_wrapped;  // hex of aead_seal(AMK, "tm/dbk-prev/v1", old DBK)
  std::optional<std::string> db_salt;           // hex of the database file's salt, 32 digits
  RecoveryWrap recovery;
  friend bool operator==(const KeysFile&, const KeysFile&) = default;
};

// Reads keys.json: `not_initialized` when the file does not exist, `io` when
// it cannot be read, `keys_corrupt` when its content is not accepted
// (see parse_keys_file).
Result<KeysFile> read_keys_file(const std::filesystem::path& path);

// The strict reader behind read_keys_file. Refused as `keys_corrupt`: text
// that is not one JSON object of the shape above (a byte-order mark and
// anything but white space after the object included), a missing member
// (other than the two optional ones), a member that occurs twice in one
// object, a value of the wrong type, a number that is not a whole number in
// 0..4,294,967,295, an `alg` other than "argon2id" or {"argon2id": null},
// `version` other than 1, or a wrapped value that is not hex of even length.
// Unknown members are skipped at every level; null reads as absent for the
// optional members. A `db_salt` that is not 32 hex digits reads as absent:
// the next open writes it again. Nothing else (kind, time stamps, lengths,
// KDF bounds) is checked here.
Result<KeysFile> parse_keys_file(std::span<const std::uint8_t> bytes);

// The database salt the key file keeps, when it keeps one.
std::optional<std::vector<std::uint8_t>> db_salt_of(const KeysFile& keys);

// The file's exact text; `io` when a value cannot be written as JSON text
// (a text member that is not UTF-8).
Result<std::string> keys_file_text(const KeysFile& keys);

// Writes keys.json through write_file_atomic: its codes, or `io` when the
// key set cannot be serialised.
Status write_keys_file(const KeysFile& keys, const std::filesystem::path& path);

// The `kdf` object {"alg", "m_kib", "t", "p"} in this order, as the key file
// and backup headers carry it.
nlohmann::ordered_json kdf_params_json(const KdfParams& params);
// Reads a `kdf` object by the rules of the key file (unknown members skipped);
// nothing when it does not have that shape.
std::optional<KdfParams> kdf_params_from_json(const nlohmann::json& value);

}  // namespace pelko::vault
