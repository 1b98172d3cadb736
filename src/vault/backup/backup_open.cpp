/*
 * Takes a parsed backup from sealed bytes to an open, checked database through a chain of keys.
 * The typed recovery key and the header give the master key; that key and the file's own salt give
 * the backup key, which opens the payload; the payload's first bytes are the key of the database
 * behind them. verify_backup_payload starts from a master key and puts the database in a staging
 * file, since it is opened by path. The first failing step ends the chain and picks the error
 * code.
 */
#include "vault/backup/backup_open.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/fs_faults.h"
#include "base/hex.h"
#include "vault/crypto/aead.h"
#include "vault/crypto/kdf.h"
#include "vault/crypto/labels.h"
#include "vault/crypto/recovery_key.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"

namespace pelko::vault {
namespace {

// Creates (or truncates) `path` with owner-only access and writes `bytes`.
Status write_staging_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (fs_fault(FsStep::create)) return VaultError::io;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return VaultError::io;
  std::size_t done = 0;
  bool ok = true;
  // write() may take only part of the buffer: if 4096 of 10000 bytes are accepted, the next call
  // starts at offset 4096 with 5904 left.
  while (ok && done < bytes.size()) {
    if (fs_fault(FsStep::write)) {
      ok = false;
      break;
    }
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT)) {
      ::close(fd);
      return VaultError::disk_full;
    }
    // A return of zero counts as failure; otherwise the loop could repeat without progress.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const bool closed = !fs_fault(FsStep::close) && ::close(fd) == 0;
  return ok && closed ? Status::Ok() : Status(VaultError::io);
}

}  // namespace

Result<SecretKey> open_amk_with_recovery_key(const BackupHeader& header, std::string_view typed_recovery_key) {
  auto opening = open_recovery_wrap(header, typed_recovery_key);
  if (!opening) return opening.error();
  return std::move(opening->amk);
}

Result<RecoveryOpening> open_recovery_wrap(const BackupHeader& header, std::string_view typed_recovery_key) {
  const auto canonical = parse_recovery_key(typed_recovery_key);
  if (!canonical) return VaultError::recovery_key_invalid;
  const auto salt = hex_decode(header.rk_salt);
  if (!salt) return VaultError::backup_corrupt;
  const auto wrapped = hex_decode(header.amk_wrapped);
  if (!wrapped) return VaultError::backup_corrupt;
  // Whatever makes the derivation fail came from the file, not from the user.
  auto kek = derive_kek(canonical->span(), *salt, header.kdf);
  if (!kek) return VaultError::backup_corrupt;
  // Only this step reports a wrong key: the typed text was well formed, but the wrap did not
  // authenticate under the key derived from it.
  auto amk = aead_open_key(*kek, as_bytes(kLabelAmkRecovery), *wrapped, VaultError::recovery_key_wrong);
  if (!amk) return amk.error();
  return RecoveryOpening{std::move(*kek), std::move(*amk)};
}

Result<SecretBytes> decrypt_backup_payload(const BackupFile& file, const SecretKey& amk, VaultError failure) {
  const auto salt = hex_decode(file.header().backup_salt);
  if (!salt) return VaultError::backup_corrupt;
  const auto backup_key = derive_backup_key(amk, *salt);
  if (!backup_key) return backup_key.error();
  // The prefix is authenticated along with the payload, so changing even one header byte makes
  // this fail.
  auto plaintext = aead_open(*backup_key, file.prefix(), file.payload(), failure);
  if (!plaintext) return plaintext.error();
  // Keeps the split in verify_backup_payload within range: 31 bytes are refused, while 32 pass and
  // leave an empty database part.
  if (plaintext->size() < SecretKey::kSize) return VaultError::backup_corrupt;
  return plaintext;
}

Result<BackupCopy> verify_backup_payload(const BackupFile& file, const SecretKey& amk,
                                         const std::filesystem::path& staging_dir, VaultError failure) {
  const auto plaintext = decrypt_backup_payload(file, amk, failure);
  if (!plaintext) return plaintext.error();
  const SecretKey export_key(plaintext->span().first<SecretKey::kSize>());
  PELKO_TRY(create_private_dirs(staging_dir));

  // Owned from before its creation, so a failed or partial write is removed too.
  TempFileGuard staging(temp_sibling_path(staging_dir / kRestoreStagingName));
  TempFileGuard staging_journal(journal_path_of(staging.path()));
  PELKO_TRY(write_staging_file(staging.path(), plaintext->span().subspan(SecretKey::kSize)));
  // From here the copy owns both guards, so an early return below closes any connection it holds
  // before the files are removed.
  BackupCopy copy(std::move(staging), std::move(staging_journal));
  auto conn = open_encrypted_db(copy.file_.path(), export_key.span(), /*create=*/false);
  if (!conn) return conn.error() == VaultError::db_too_new ? VaultError::db_too_new : VaultError::backup_corrupt;
  copy.conn_ = std::move(*conn);
  if (!check_whole(copy.conn_).ok()) return VaultError::backup_corrupt;
  const auto rows = check_all_rows(copy.conn_);
  if (!rows) return VaultError::backup_corrupt;
  copy.rows_ = *rows;
  return copy;
}

}  // namespace pelko::vault
