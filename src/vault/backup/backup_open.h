// Opening a backup that passed the reader: its master key from the header
// with the recovery key, its payload with a master key, and the database copy
// inside it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "base/atomic_write.h"
#include "base/result.h"
#include "base/secret.h"
#include "vault/backup/backup_file.h"
#include "vault/db/db_connection.h"

namespace pelko::vault {

// Name in the staging folder whose temporary siblings hold the database copy
// while a backup is verified.
inline constexpr std::string_view kRestoreStagingName = "restore.db";

// The master key of the vault that wrote the backup, from the header's copy
// of its recovery wrap and the recovery key as the user typed it:
// `recovery_key_invalid` (the text is not a recovery key), `backup_corrupt`
// (bad hex, or a derivation the header's parameters make fail),
// `recovery_key_wrong` (the key does not open the wrap).
Result<SecretKey> open_amk_with_recovery_key(const BackupHeader& header, std::string_view typed_recovery_key);

// The same opening, keeping the key-encryption key it derived, for a caller
// that builds a wrap under the same salt and parameters with it.
struct RecoveryOpening {
  SecretKey kek;
  SecretKey amk;
};
Result<RecoveryOpening> open_recovery_wrap(const BackupHeader& header, std::string_view typed_recovery_key);

// The payload's plaintext: the export key (32 bytes) followed by the database
// copy. A payload that does not open under `amk` is `failure` (the caller's
// word for it: `backup_corrupt` when the key came from the recovery key,
// `backup_needs_recovery_key` when it is the open vault's own); a bad
// `backup_salt` or a plaintext under 32 bytes is `backup_corrupt`.
Result<SecretBytes> decrypt_backup_payload(const BackupFile& file, const SecretKey& amk, VaultError failure);

// A backup's database copy in the staging folder, opened and checked as a
// restore checks it: it opens under its export key with this program's
// schema, every page and the structure hold (check_whole), and every row
// reads (check_all_rows). Its rows are handed on exactly as stored. The
// staging file goes with this object.
class BackupCopy {
 public:
  const DbConnection& connection() const { return conn_; }
  std::size_t rows() const { return rows_; }

 private:
  friend Result<BackupCopy> verify_backup_payload(const BackupFile&, const SecretKey&, const std::filesystem::path&,
                                                  VaultError);
  BackupCopy(TempFileGuard file, TempFileGuard journal) : file_(std::move(file)), journal_(std::move(journal)) {}

  TempFileGuard file_;
  TempFileGuard journal_;
  DbConnection conn_;  // closed before the guards remove the files
  std::size_t rows_ = 0;
};

// Decrypts the payload and checks its database copy, written to a temporary
// sibling of `staging_dir`/restore.db, as above. Every backup reader uses
// this one check: a restore, a rebuild, and the read-back of a backup just
// written, so a backup reported as made always restores. Besides the codes
// of decrypt_backup_payload: `io` and `disk_full` (staging folder or file),
// `db_too_new` (a copy from a newer program), `backup_corrupt` (any other
// failure to open or check the copy). The staging file is gone once the
// copy is released, and at once on failure.
Result<BackupCopy> verify_backup_payload(const BackupFile& file, const SecretKey& amk,
                                         const std::filesystem::path& staging_dir, VaultError failure);

}  // namespace pelko::vault
