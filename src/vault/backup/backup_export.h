// Writing a backup file of the open vault.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "base/secret.h"
#include "vault/crypto/keys_file.h"
#include "vault/db/db_connection.h"

namespace pelko::vault {

// Name in the staging folder whose temporary siblings hold the database copy
// while a backup is written.
inline constexpr std::string_view kExportStagingName = "export.db";

// The hidden file in the target's folder that a backup is written into
// before it takes the target's name: ".tesmaron-yarim-yedek.<12 hex>.tmp".
inline constexpr std::string_view kPartialBackupPrefix = ".tesmaron-yarim-yedek.";
std::filesystem::path partial_backup_path(const std::filesystem::path& target);
// Whether a file name has that form.
bool is_partial_backup_name(std::string_view file_name);

// Writes a complete backup of the database behind `conn` to `target`.
//
// The database is copied, encrypted under a fresh export key, through a
// temporary sibling of `staging_dir`/export.db (the copy is never on disk
// unencrypted); the file's payload is that export key followed by the copy,
// sealed under a backup key derived from `amk` and a fresh salt, with the
// header (a copy of `keys`' recovery wrap) as associated data. The target is
// replaced atomically, through a partial_backup_path, and touched by nothing
// else. Partial backups that an export killed on the way left in the
// target's folder (its own and no live writer's) are removed first.
//
// Failures: `io` (staging folder, reading the copy, writing the target),
// `disk_full`, `vault_too_large` (a backup that would exceed the readers'
// 256 MiB limit), `backup_check_failed` (the file, read back as a restore
// reads it, would be refused: a stored record the reader does not accept;
// nothing is written), `db_plaintext` (the
// copy came out unencrypted), `crypto`, and the codes of the database copy
// and of reading its schema version. No staging file remains afterwards
// (unless removing it failed), and every key and plaintext buffer is zeroed.
Status export_backup(const DbConnection& conn, const SecretKey& amk, const KeysFile& keys,
                     const std::filesystem::path& staging_dir, const std::filesystem::path& target);

}  // namespace pelko::vault
