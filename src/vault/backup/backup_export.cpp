#include "vault/backup/backup_export.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/atomic_write.h"
#include "base/disk_space.h"
#include "base/file_io.h"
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

// What the copy may take and still fit a backup file beside the header, the
// export key and the seal (a copy above it is first rewritten without its
// free pages).
constexpr std::uint64_t kMaxCopyBytes = kBackupMaxFileSize - (std::uint64_t{1} << 20);

Result<std::string> header_text(std::uint32_t schema_version, const RecoveryWrap& recovery,
                        std::span<const std::uint8_t> backup_salt) {
  BackupHeader header;
  header.created_at = utc_timestamp_millis();
  header.schema_version = schema_version;
  header.kdf = recovery.kdf;
  header.rk_salt = recovery.salt;
  header.amk_wrapped = recovery.amk_wrapped;
  header.backup_salt = hex_encode(backup_salt);
  return serialize_backup_header(header);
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

// The file as a restore would read it, with the restore's own checks. A
// failure to stage the check's copy keeps its own code (`io`, `disk_full`);
// any other refusal is `backup_check_failed`.
Status check_reads_back(std::span<const std::uint8_t> contents, const SecretKey& amk,
                        const std::filesystem::path& staging_dir) {
  const auto file = parse_backup_file(std::vector<std::uint8_t>(contents.begin(), contents.end()));
  if (!file) return VaultError::backup_check_failed;
  const auto copy = verify_backup_payload(*file, amk, staging_dir, VaultError::backup_check_failed);
  if (copy) return Status::Ok();
  const VaultError e = copy.error();
  // A copy only a newer program reads is still whole; this program never
  // holds such a vault open.
  if (e == VaultError::db_too_new) return Status::Ok();
  return e == VaultError::io || e == VaultError::disk_full ? e : VaultError::backup_check_failed;
}

// The size of the database file behind `conn`: about what its copy takes.
std::uint64_t database_size(const DbConnection& conn) {
  const char* path = sqlite3_db_filename(conn.get(), "main");
  std::error_code ec;
  const auto size = path == nullptr ? 0 : std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

std::filesystem::path partial_backup_path(const std::filesystem::path& folder) {
  std::array<std::uint8_t, 6> random{};
  random_bytes(random);
  std::string name(kPartialBackupPrefix);
  name.append(hex_encode(random)).append(".tmp");
  return folder / name;
}

bool is_partial_backup_name(std::string_view file_name) {
  if (!file_name.starts_with(kPartialBackupPrefix) || !file_name.ends_with(".tmp")) return false;
  const std::string_view digits = file_name.substr(kPartialBackupPrefix.size(), file_name.size() -
                                                                                    kPartialBackupPrefix.size() - 4);
  return digits.size() == 12 && std::all_of(digits.begin(), digits.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

BackupWriter::BackupWriter(SecretKey amk, RecoveryWrap recovery, std::filesystem::path staging_dir,
                           TempFileGuard staging)
    : amk_(std::move(amk)),
      recovery_(std::move(recovery)),
      staging_dir_(std::move(staging_dir)),
      staging_(std::move(staging)),
      staging_journal_(journal_path_of(staging_.path())),
      export_key_(SecretKey::random()) {}

Result<BackupWriter> BackupWriter::start(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                                         const std::filesystem::path& staging_dir) {
  PELKO_TRY(check_schema(conn));
  PELKO_TRY(create_private_dirs(staging_dir));
  BackupWriter writer(amk.clone(), keys.recovery, staging_dir,
                      TempFileGuard(temp_sibling_path(staging_dir / kExportStagingName)));
  const auto version = read_user_version(conn);
  if (!version) return version.error();
  writer.schema_version_ = static_cast<std::uint32_t>(*version);
  writer.size_hint_ = database_size(conn);
  auto copy = DatabaseCopy::start(conn, writer.staging_.path(), writer.export_key_.span());
  if (!copy) return copy.error();
  writer.copy_.emplace(std::move(*copy));
  return writer;
}

Result<bool> BackupWriter::copy(int pages) {
  if (!copy_) return VaultError::db;
  return copy_->step(pages);
}

Status BackupWriter::seal() {
  if (!copy_) return VaultError::db;
  const Status finished = copy_->finish(kMaxCopyBytes);
  copy_.reset();
  PELKO_TRY(finished);
  const auto plain = is_plaintext_sqlite(staging_.path());
  if (!plain) return plain.error();
  if (*plain) return VaultError::db_plaintext;

  const auto salt = random_salt();
  const auto text = header_text(schema_version_, recovery_, salt);
  if (!text) return text.error();
  std::vector<std::uint8_t> contents = backup_prefix(*text);
  // Never report success for a file that every reader would refuse; read
  // only once it is known to fit.
  std::error_code ec;
  const auto copy_size = std::filesystem::file_size(staging_.path(), ec);
  if (ec) return VaultError::io;
  if (contents.size() + SecretKey::kSize + copy_size + kAeadOverhead > kBackupMaxFileSize) {
    return VaultError::vault_too_large;
  }
  auto copy = read_whole_file(staging_.path());
  if (!copy) return copy.error();
  staging_.reset();
  SecretBytes plaintext(SecretKey::kSize + copy->size());
  std::memcpy(plaintext.data(), export_key_.span().data(), SecretKey::kSize);
  if (!copy->empty()) std::memcpy(plaintext.data() + SecretKey::kSize, copy->data(), copy->size());
  secure_zero(copy->data(), copy->capacity());

  const auto backup_key = derive_backup_key(amk_, salt);
  if (!backup_key) return backup_key.error();
  const auto sealed = aead_seal(*backup_key, contents, plaintext.span());
  if (!sealed) return sealed.error();
  contents.insert(contents.end(), sealed->begin(), sealed->end());
  PELKO_TRY(check_reads_back(contents, amk_, staging_dir_));
  contents_ = std::move(contents);
  return Status::Ok();
}

Status BackupWriter::write_pending(const std::filesystem::path& folder) {
  if (contents_.empty()) return VaultError::io;
  remove_partial_backups(folder);
  auto pending = PendingFile::write(partial_backup_path(folder), contents_);
  if (!pending) return pending.error();
  pending_.emplace(std::move(*pending));
  return Status::Ok();
}

Status BackupWriter::put_in_place(const std::filesystem::path& target) {
  if (!pending_) return VaultError::io;
  const Status placed = pending_->put_in_place(target);
  pending_.reset();
  return placed;
}

VaultError explain_backup_failure(const DbConnection& conn, VaultError failure,
                                  const std::filesystem::path& staging_dir, const std::filesystem::path& folder) {
  const VaultError damage = explain_failure(conn, failure);
  if (damage == VaultError::db_damaged) return damage;
  // The staging copy and the check's copy are the largest files written.
  const std::uint64_t needed = database_size(conn);
  const VaultError why = explain_by_free_space(failure, staging_dir, needed);
  return why == VaultError::disk_full ? why : explain_by_free_space(why, folder, needed);
}

Status export_backup(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                     const std::filesystem::path& staging_dir, const std::filesystem::path& target) {
  const Status written = [&]() -> Status {
    auto writer = BackupWriter::start(conn, amk, keys, staging_dir);
    if (!writer) return writer.error();
    const auto whole = writer->copy(DatabaseCopy::kAllPages);
    if (!whole) return whole.error();
    PELKO_TRY(writer->seal());
    PELKO_TRY(writer->write_pending(target.parent_path()));
    return writer->put_in_place(target);
  }();
  if (written.ok()) return written;
  return explain_backup_failure(conn, written.error(), staging_dir, target.parent_path());
}

}  // namespace pelko::vault
