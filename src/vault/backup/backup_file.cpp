#include "vault/backup/backup_file.h"

#include <algorithm>

#include <sys/stat.h>

#include "base/file_io.h"
#include "base/json_parse.h"
#include "base/fs_faults.h"

namespace pelko::vault {
namespace {

using nlohmann::json;

// One JSON value with at most kBackupMaxHeaderDepth levels of nesting and
// nothing but white space after it. A byte-order mark is not JSON here
// (headers are written without one).
std::optional<json> parse_header_json(std::span<const std::uint8_t> text) {
  if (text.size() >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf) return std::nullopt;
  return parse_json_bounded(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())).value;
}

// A positive JSON integer written without fraction or exponent.
bool is_positive_integer(const json* value) {
  return value != nullptr && value->is_number_unsigned() && value->get<std::uint64_t>() > 0;
}

}  // namespace

Result<BackupFile> parse_backup_file(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < kBackupFixedPrefixSize ||
      !std::equal(kBackupMagic.begin(), kBackupMagic.end(), bytes.begin())) {
    return VaultError::backup_corrupt;
  }
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | bytes[8 + static_cast<std::size_t>(i)];
  if (n > kBackupMaxHeaderSize || bytes.size() < kBackupFixedPrefixSize + n) return VaultError::backup_corrupt;

  const auto value = parse_header_json(std::span(bytes).subspan(kBackupFixedPrefixSize, n));
  if (!value || !value->is_object()) return VaultError::backup_corrupt;
  const auto format = value->find("format");
  if (format == value->end() || !format->is_string() || format->get<std::string>() != kBackupFormat) {
    return VaultError::backup_corrupt;
  }
  const auto version = value->find("format_version");
  if (!is_positive_integer(version == value->end() ? nullptr : &*version)) return VaultError::backup_corrupt;
  if (version->get<std::uint64_t>() != kBackupFormatVersion) return VaultError::backup_version;

  auto header = deserialize_backup_header(*value);
  if (!header) return VaultError::backup_corrupt;
  if (!backup_kdf_within_bounds(header->kdf)) return VaultError::backup_version;
  return BackupFile(std::move(*header), std::move(bytes), kBackupFixedPrefixSize + n);
}

Result<BackupFile> read_backup_file(const std::filesystem::path& path) {
  auto file = ReadableFile::open(path, {.not_regular = VaultError::path_not_allowed});
  if (!file) return file.error();
  if (file->reported_size() > kBackupMaxFileSize) return VaultError::backup_corrupt;
  // The magic first: a file of another kind is refused after a few bytes.
  auto bytes = file->read_up_to(kBackupFixedPrefixSize);
  if (!bytes) return bytes.error();
  if (bytes->size() < kBackupFixedPrefixSize || !std::equal(kBackupMagic.begin(), kBackupMagic.end(), bytes->begin())) {
    return VaultError::backup_corrupt;
  }
  // One byte past the limit tells a file that grew, or whose reported size
  // was wrong, from one that fits.
  auto rest = file->read_up_to(kBackupMaxFileSize - kBackupFixedPrefixSize + 1);
  if (!rest) return rest.error();
  if (bytes->size() + rest->size() > kBackupMaxFileSize) return VaultError::backup_corrupt;
  bytes->insert(bytes->end(), rest->begin(), rest->end());
  return parse_backup_file(std::move(*bytes));
}

}  // namespace pelko::vault
