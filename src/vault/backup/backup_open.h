// Opening a backup that passed the reader: its master key from the header
// with the recovery key, its payload with a master key, and the database copy
// inside it.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/secret.h"
#include "vault/backup/backup_file.h"
#include "vault/db/stored_record.h"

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

// The payload's plaintext: the export key (32 bytes) followed by the database
// copy. A payload that does not open under `amk` is `failure` (the caller's
// word for it: `backup_corrupt` when the key came from the recovery key,
// `backup_needs_recovery_key` when it is the open vault's own); a bad
// `backup_salt` or a plaintext under 32 bytes is `backup_corrupt`.
Result<SecretBytes> decrypt_backup_payload(const BackupFile& file, const SecretKey& amk, VaultError failure);

// Decrypts the payload, opens the database copy through a temporary sibling
// of `staging_dir`/restore.db and lists its records (in the database's
// listing order; `updated_at` is not carried). Besides the codes of
// decrypt_backup_payload: `io` (staging folder or file), `db_too_new` (a copy
// from a newer program), `backup_corrupt` (any other failure to open or list
// the copy). The staging file is gone afterwards, whatever the outcome.
Result<std::vector<StoredRecord>> verify_backup_payload(const BackupFile& file, const SecretKey& amk,
                                                        const std::filesystem::path& staging_dir,
                                                        VaultError failure);

}  // namespace pelko::vault
