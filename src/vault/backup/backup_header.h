// The readable header of a backup file (".tmb") and the fixed prefix that
// carries it.
//
// A backup file is laid out as
//
//   "TMBACKUP"   8 bytes, ASCII
//   N            4 bytes, unsigned, little-endian
//   header       N bytes: a BackupHeader as compact JSON text
//   payload      one sealed value (crypto/aead.h) under the backup key, whose
//                associated data is the whole prefix above (12 + N bytes)
//
// The header carries a copy of the vault's recovery wrap at the time of the
// backup, so the file alone and the recovery key of that time yield the
// vault's master key on any machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/result.h"
#include "vault/crypto/kdf.h"

namespace pelko::vault {

inline constexpr std::string_view kBackupMagic = "TMBACKUP";
inline constexpr std::string_view kBackupFormat = "tesmaron-backup";
inline constexpr std::uint32_t kBackupFormatVersion = 1;
inline constexpr std::string_view kBackupExtension = "tmb";

// Magic and header length.
inline constexpr std::size_t kBackupFixedPrefixSize = 12;
// Readers refuse longer headers before parsing them; written headers are a
// few hundred bytes.
inline constexpr std::uint32_t kBackupMaxHeaderSize = 65536;
// Readers refuse larger files before reading them, and export refuses to
// write one.
inline constexpr std::uint64_t kBackupMaxFileSize = 268435456;  // 256 MiB
// Deepest JSON nesting a header may have.
inline constexpr int kBackupMaxHeaderDepth = kJsonMaxDepth;

// Key-derivation bounds a header must keep. Narrower than what the key file
// allows: a backup may come from anywhere, and its parameters decide how much
// memory and time opening it costs.
inline constexpr KdfParams kBackupKdfMin{8, 1, 1};
inline constexpr KdfParams kBackupKdfMax{262144, 6, 4};

struct BackupHeader {
  std::string format{kBackupFormat};
  std::uint32_t format_version = kBackupFormatVersion;
  std::string created_at;         // utc_timestamp_millis while the backup was written
  std::uint32_t schema_version = 0;  // the database's user_version then; informational
  KdfParams kdf;                  // the recovery wrap's parameters
  std::string rk_salt;            // the recovery wrap's salt, hex
  std::string amk_wrapped;        // the recovery wrap's sealed master key, hex
  std::string backup_salt;        // hex of the 16-byte HKDF salt of this file's backup key
  friend bool operator==(const BackupHeader&, const BackupHeader&) = default;
};

// Compact JSON text, members in the order of the struct (kdf as
// {"alg","m_kib","t","p"}); `backup_corrupt` when a text member cannot be
// written as JSON (not UTF-8).
Result<std::string> serialize_backup_header(const BackupHeader& header);

// Decodes a parsed header: all eight members present with their types (the
// unsigned numbers as JSON integers within 32 bits, `kdf` as the key file
// reads it); other members are ignored. Nothing when it does not fit. Does
// not judge `format`, `format_version` or the kdf bounds; the file reader
// does, in its own order.
std::optional<BackupHeader> deserialize_backup_header(const nlohmann::json& value);

// Whether opening the header's recovery wrap stays within kBackupKdfMin..Max.
bool backup_kdf_within_bounds(const KdfParams& kdf);

// "TMBACKUP", the header text's length as 4 little-endian bytes, the text.
std::vector<std::uint8_t> backup_prefix(std::string_view header_text);

}  // namespace pelko::vault
