// Writing a backup file of the open vault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/atomic_write.h"
#include "base/result.h"
#include "base/secret.h"
#include "vault/crypto/keys_file.h"
#include "vault/db/db_connection.h"
#include "vault/db/rekey_export.h"

namespace pelko::vault {

// Name in the staging folder whose temporary siblings hold the database copy
// while a backup is written.
inline constexpr std::string_view kExportStagingName = "export.db";

// The hidden file in the target's folder that a backup is written into
// before it takes the target's name: ".tesmaron-yarim-yedek.<12 hex>.tmp".
inline constexpr std::string_view kPartialBackupPrefix = ".tesmaron-yarim-yedek.";
std::filesystem::path partial_backup_path(const std::filesystem::path& folder);
// Whether a file name has that form.
bool is_partial_backup_name(std::string_view file_name);

// A backup file made in phases, so that only the first needs the database
// connection (and the vault mutex that guards it):
//   1. start, then copy until whole: the database is copied page by page
//      into a temporary sibling of `staging_dir`/export.db, encrypted under
//      a fresh export key (the copy is never on disk unencrypted), every
//      stored row byte for byte, whether or not a reader of records could
//      read it;
//   2. seal: the copy is sealed under a backup key derived from the master
//      key and a fresh salt, after the header (the recovery wrap's copy) as
//      associated data, and the result read back exactly as a restore reads
//      it (verify_backup_payload); a file that would not restore is never
//      reported as made;
//   3. write_pending, then put_in_place: the file is written and flushed
//      under a partial_backup_path in the target's folder (removing what
//      exports killed on the way left there), then renamed to its name.
// Every key and plaintext buffer is zeroed, and no staging file remains
// once the writer is gone (unless removing it failed).
class BackupWriter {
 public:
  // Starts a backup of the database behind `conn`, with copies of `amk` and
  // of `keys`' recovery wrap. A database that no longer holds the vault's
  // schema (emptied or replaced under the program) is `db_damaged`;
  // `io` and `disk_full` for the staging folder and file.
  static Result<BackupWriter> start(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                                    const std::filesystem::path& staging_dir);

  // Copies up to `pages` more pages (DatabaseCopy::kAllPages: the rest)
  // through the connection given to start(), which must be alive and held
  // as for any use; true once the copy is whole.
  Result<bool> copy(int pages);

  // Seals the whole copy and reads the result back: `vault_too_large` (a
  // file beyond the readers' 256 MiB limit), `backup_check_failed` (it would
  // not restore), `crypto`, and `io` or `disk_full` from the staging files.
  // Needs nothing of the vault.
  Status seal();

  // Writes the sealed file into `folder` under a temporary name: `io`,
  // `disk_full`.
  Status write_pending(const std::filesystem::path& folder);

  // Renames the written file to `target`, in the folder given to
  // write_pending: `io`.
  Status put_in_place(const std::filesystem::path& target);

  // About what the backup's files take: the size of the database file.
  std::uint64_t size_hint() const { return size_hint_; }

 private:
  BackupWriter(SecretKey amk, RecoveryWrap recovery, std::filesystem::path staging_dir, TempFileGuard staging);

  SecretKey amk_;
  RecoveryWrap recovery_;
  std::filesystem::path staging_dir_;
  std::uint32_t schema_version_ = 0;
  std::uint64_t size_hint_ = 0;
  // The copy's file and the engine's journal of it (a copy that failed
  // half-way, on a full disk, leaves one); released after the copy's
  // connection, which is declared below them.
  TempFileGuard staging_;
  TempFileGuard staging_journal_;
  SecretKey export_key_;
  std::optional<DatabaseCopy> copy_;
  std::vector<std::uint8_t> contents_;
  std::optional<PendingFile> pending_;
};

// A whole backup of the database behind `conn` written to `target` in one
// go (all three phases). Failures: those of the phases, a failure to copy
// explained as `db_damaged` when the database is (explain_failure), and as
// `disk_full` when the file system lacks the room.
Status export_backup(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                     const std::filesystem::path& staging_dir, const std::filesystem::path& target);

// The code for a failed backup of the database behind `conn`: a database
// found damaged is `db_damaged`, a file system without the room for it
// `disk_full`; any other code stays.
VaultError explain_backup_failure(const DbConnection& conn, VaultError failure,
                                  const std::filesystem::path& staging_dir, const std::filesystem::path& folder);

}  // namespace pelko::vault
