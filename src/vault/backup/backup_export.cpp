#include "vault/backup/backup_export.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <sys/stat.h>

#include "base/atomic_write.h"
#include "base/disk_space.h"
#include "base/file_io.h"
#include "base/fs_faults.h"
#include "base/hex.h"
#include "base/random.h"
#include "base/timestamp.h"
#include "vault/backup/backup_file.h"
#include "vault/backup/backup_header.h"
#include "vault/backup/backup_open.h"
#include "vault/crypto/aead.h"
#include "vault/crypto/kdf.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"
#include "vault/db/rekey_export.h"

namespace pelko::vault {
namespace {

// Room for the header, the export key and the seal around the largest vault
// the record writes allow.
static_assert(kMaxVaultBytes + (std::uint64_t{16} << 20) < kBackupMaxFileSize);

Result<std::string> header_text(const DbConnection& conn, const KeysFile& keys,
                                std::span<const std::uint8_t> backup_salt) {
  BackupHeader header;
  header.created_at = utc_timestamp_millis();
  const auto schema_version = read_user_version(conn);
  if (!schema_version) return schema_version.error();
  header.schema_version = static_cast<std::uint32_t>(*schema_version);
  header.kdf = keys.recovery.kdf;
  header.rk_salt = keys.recovery.salt;
  header.amk_wrapped = keys.recovery.amk_wrapped;
  header.backup_salt = hex_encode(backup_salt);
  return serialize_backup_header(header);
}

Result<std::uint64_t> measured_size(const std::filesystem::path& path) {
  struct stat st {};
  if (fs_fault(FsStep::stat) || ::stat(path.c_str(), &st) != 0) return VaultError::io;
  return static_cast<std::uint64_t>(st.st_size);
}

// Removes what earlier exports into `folder` left behind when they were
// killed; a failure to list or remove leaves the rest to the next export.
void remove_partial_backups(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (is_partial_backup_name(it->path().filename().native())) remove_if_abandoned(it->path());
  }
}

// The file as a restore would read it: checked, decrypted, its copy opened
// and every record read with the restore's own reader. A backup that would
// not restore is never reported as made: `backup_check_failed`; a failure to
// stage the check's copy keeps its own code (`io`, `disk_full`).
Status check_reads_back(std::span<const std::uint8_t> contents, const SecretKey& amk,
                        const std::filesystem::path& staging_dir) {
  const auto file = parse_backup_file(std::vector<std::uint8_t>(contents.begin(), contents.end()));
  if (!file) return VaultError::backup_check_failed;
  const auto records = verify_backup_payload(*file, amk, staging_dir, VaultError::backup_check_failed);
  if (records) return Status::Ok();
  // A copy only a newer program reads is still whole; this program never
  // holds such a vault open.
  const VaultError e = records.error();
  if (e == VaultError::db_too_new) return Status::Ok();
  return e == VaultError::io || e == VaultError::disk_full ? e : VaultError::backup_check_failed;
}

}  // namespace

std::filesystem::path partial_backup_path(const std::filesystem::path& target) {
  std::array<std::uint8_t, 6> random{};
  random_bytes(random);
  std::string name(kPartialBackupPrefix);
  name.append(hex_encode(random)).append(".tmp");
  return target.parent_path() / name;
}

bool is_partial_backup_name(std::string_view file_name) {
  if (!file_name.starts_with(kPartialBackupPrefix) || !file_name.ends_with(".tmp")) return false;
  const std::string_view digits = file_name.substr(kPartialBackupPrefix.size(), file_name.size() -
                                                                                    kPartialBackupPrefix.size() - 4);
  return digits.size() == 12 && std::all_of(digits.begin(), digits.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

namespace {

// The export itself; export_backup names a full disk.
Status write_backup(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                    const std::filesystem::path& staging_dir, const std::filesystem::path& target) {
  PELKO_TRY(create_private_dirs(staging_dir));
  TempFileGuard staging(temp_sibling_path(staging_dir / kExportStagingName));
  // A copy that failed half-way (a full disk) leaves the engine's journal.
  const TempFileGuard staging_journal(journal_path_of(staging.path()));
  const SecretKey export_key = SecretKey::random();
  PELKO_TRY(export_database_copy(conn, staging.path(), export_key.span()));
  const auto plain = is_plaintext_sqlite(staging.path());
  if (!plain) return plain.error();
  if (*plain) return VaultError::db_plaintext;

  const auto salt = random_salt();
  const auto text = header_text(conn, keys, salt);
  if (!text) return text.error();
  std::vector<std::uint8_t> contents = backup_prefix(*text);

  // Never report success for a file that every reader would refuse; measured
  // before the copy is read, so an oversized one never fills memory.
  const auto copy_size = measured_size(staging.path());
  if (!copy_size) return copy_size.error();
  if (contents.size() + SecretKey::kSize + *copy_size + kAeadOverhead > kBackupMaxFileSize) {
    return VaultError::vault_too_large;
  }

  auto copy = read_whole_file(staging.path());
  if (!copy) return copy.error();
  staging.reset();
  SecretBytes plaintext(SecretKey::kSize + copy->size());
  std::memcpy(plaintext.data(), export_key.span().data(), SecretKey::kSize);
  if (!copy->empty()) std::memcpy(plaintext.data() + SecretKey::kSize, copy->data(), copy->size());
  secure_zero(copy->data(), copy->capacity());

  const auto backup_key = derive_backup_key(amk, salt);
  if (!backup_key) return backup_key.error();
  const auto sealed = aead_seal(*backup_key, contents, plaintext.span());
  if (!sealed) return sealed.error();
  contents.insert(contents.end(), sealed->begin(), sealed->end());
  PELKO_TRY(check_reads_back(contents, amk, staging_dir));
  remove_partial_backups(target.parent_path());
  return write_file_atomic_through(partial_backup_path(target), target, contents);
}

// The size of the database file behind `conn`: about what its copy takes.
std::uint64_t database_size(const DbConnection& conn) {
  const char* path = sqlite3_db_filename(conn.get(), "main");
  std::error_code ec;
  const auto size = path == nullptr ? 0 : std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

Status export_backup(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                     const std::filesystem::path& staging_dir, const std::filesystem::path& target) {
  const Status written = write_backup(conn, amk, keys, staging_dir, target);
  if (written.ok()) return written;
  // The staging copy and the check's copy are the largest files written.
  const VaultError why = explain_by_free_space(written.error(), staging_dir, database_size(conn));
  return why == VaultError::disk_full ? why
                                      : explain_by_free_space(why, target.parent_path(), database_size(conn));
}

}  // namespace pelko::vault
