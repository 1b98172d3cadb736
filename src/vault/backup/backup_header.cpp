/*
 * Converts a backup header to JSON text and back, and builds the bytes that stand before the
 * payload. serialize_backup_header makes the text that backup_prefix then frames with magic and
 * length. Reading is split: deserialize_backup_header judges shape alone, and
 * backup_kdf_within_bounds judges cost, so the file reader can answer a malformed header and an
 * unacceptable one with different codes. The functions share no state.
 */
#include "vault/backup/backup_header.h"

#include <cstring>

#include "base/json_members.h"
#include "vault/crypto/keys_file.h"

namespace pelko::vault {

using nlohmann::json;
using nlohmann::ordered_json;

Result<std::string> serialize_backup_header(const BackupHeader& header) {
  // The ordered type keeps members in insertion order, where plain json would sort them by name;
  // reordering these assignments changes the bytes written.
  ordered_json j = ordered_json::object();
  j["format"] = header.format;
  j["format_version"] = header.format_version;
  j["created_at"] = header.created_at;
  j["schema_version"] = header.schema_version;
  j["kdf"] = kdf_params_json(header.kdf);
  j["rk_salt"] = header.rk_salt;
  j["amk_wrapped"] = header.amk_wrapped;
  j["backup_salt"] = header.backup_salt;
  // dump() throws on text that is not valid UTF-8, so the exception becomes a result here.
  try {
    return j.dump();
  } catch (const json::exception&) {
    return VaultError::backup_corrupt;
  }
}

std::optional<BackupHeader> deserialize_backup_header(const json& value) {
  if (!value.is_object()) return std::nullopt;
  BackupHeader header;
  const json* kdf = json_member(value, "kdf");
  if (kdf == nullptr) return std::nullopt;
  const auto params = kdf_params_from_json(*kdf);
  if (!params) return std::nullopt;
  header.kdf = *params;
  if (!read_json_text(value, "format", header.format) ||
      !read_json_u32(value, "format_version", header.format_version) ||
      !read_json_text(value, "created_at", header.created_at) ||
      !read_json_u32(value, "schema_version", header.schema_version) ||
      !read_json_text(value, "rk_salt", header.rk_salt) ||
      !read_json_text(value, "amk_wrapped", header.amk_wrapped) ||
      !read_json_text(value, "backup_salt", header.backup_salt)) {
    return std::nullopt;
  }
  return header;
}

bool backup_kdf_within_bounds(const KdfParams& kdf) {
  return kdf.m_kib >= kBackupKdfMin.m_kib && kdf.m_kib <= kBackupKdfMax.m_kib &&
         kdf.t >= kBackupKdfMin.t && kdf.t <= kBackupKdfMax.t &&
         kdf.p >= kBackupKdfMin.p && kdf.p <= kBackupKdfMax.p;
}

std::vector<std::uint8_t> backup_prefix(std::string_view header_text) {
  std::vector<std::uint8_t> prefix(kBackupFixedPrefixSize + header_text.size());
  std::memcpy(prefix.data(), kBackupMagic.data(), kBackupMagic.size());
  const auto n = static_cast<std::uint32_t>(header_text.size());
  // Lowest byte first whatever the host's byte order: a length of 300 (0x012C) is stored as 2C 01
  // 00 00.
  for (std::size_t i = 0; i < 4; ++i) prefix[8 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  if (!header_text.empty()) std::memcpy(prefix.data() + kBackupFixedPrefixSize, header_text.data(), header_text.size());
  return prefix;
}

}  // namespace pelko::vault
