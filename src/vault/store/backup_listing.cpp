/*
 * Lists the backup folder from file headers alone and, for one chosen backup, opens the payload to
 * count its records. Listing needs no keys and passes over a file whose header fails; the summary
 * needs the vault's keys and a verified copy, and returns the first error it meets.
 */
#include "vault/store/backup_listing.h"

#include <algorithm>

#include "base/file_io.h"
#include "vault/backup/backup_file.h"
#include "vault/backup/backup_open.h"
#include "vault/store/reading_keys.h"
#include "vault/store/vault_files.h"

namespace pelko::vault {
namespace {

// The header of the backup file at `path`, read and checked without reading
// the payload.
Result<BackupHeader> read_backup_header(const std::filesystem::path& path) {
  auto file = ReadableFile::open(path, {.not_regular = VaultError::backup_corrupt});
  if (!file) return file.error();
  auto bytes = file->read_up_to(kBackupFixedPrefixSize);
  if (!bytes) return bytes.error();
  // A short file yields fewer bytes than asked for, and the length field below is indexed without
  // a check of its own.
  if (bytes->size() < kBackupFixedPrefixSize) return VaultError::backup_corrupt;
  std::uint32_t n = 0;
  // Bytes 8 to 11 hold the header length, lowest byte first, so the loop starts from the last: 2C
  // 01 00 00 gives 300.
  for (int i = 3; i >= 0; --i) n = (n << 8) | (*bytes)[8 + static_cast<std::size_t>(i)];
  // Bounded before the read, so a damaged length cannot ask for a huge one.
  if (n > kBackupMaxHeaderSize) return VaultError::backup_corrupt;
  auto header = file->read_up_to(n);
  if (!header) return header.error();
  bytes->insert(bytes->end(), header->begin(), header->end());
  auto parsed = parse_backup_file(std::move(*bytes));
  if (!parsed) return parsed.error();
  return parsed->header();
}

}  // namespace

Result<std::vector<ListedBackup>> list_backup_files(const VaultStore& store) {
  const std::filesystem::path folder = store.paths().backups();
  if (probe_path(folder) == Presence::absent) return std::vector<ListedBackup>{};
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return VaultError::io;
  std::vector<ListedBackup> listed;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path path = it->path();
    const std::string name = path.filename().string();
    if (!name.ends_with(std::string(".") + std::string(kBackupExtension)) || name.starts_with(".")) continue;
    const auto header = read_backup_header(path);
    if (!header) continue;
    listed.push_back({path, name, header->created_at});
  }
  // A failed increment ends the loop too; this check keeps a partial list from passing as a whole
  // one.
  if (ec) return VaultError::io;
  std::sort(listed.begin(), listed.end(), [](const ListedBackup& a, const ListedBackup& b) {
    // Stamps compare as text; for equal stamps the greater name goes first, so b.tmb comes before
    // a.tmb.
    return a.created_at != b.created_at ? a.created_at > b.created_at : a.name > b.name;
  });
  return listed;
}

Result<BackupSummary> summarize_backup(VaultStore& store, const std::filesystem::path& path) {
  const auto file = read_backup_file(path);
  if (!file) return file.error();
  const auto keys = reading_keys(store, std::nullopt);
  if (!keys) return keys.error();
  const auto copy =
      verify_backup_payload(*file, keys->amk, store.paths().staging(), VaultError::backup_needs_recovery_key);
  if (!copy) return copy.error();
  // The tally reads through the copy's connection, so copy must outlive this call.
  auto tally = tally_records(copy->connection());
  if (!tally) return tally.error();
  return BackupSummary{file->header().created_at, std::move(*tally)};
}

}  // namespace pelko::vault
