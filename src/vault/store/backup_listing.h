// The backups in the backup folder as a restore offers them: each with the
// time it was written and, once checked, the records it holds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "vault/db/record_tally.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

struct ListedBackup {
  std::filesystem::path path;
  std::string name;
  // The header's time stamp: when the backup was written (UTC).
  std::string created_at;
};

// The files of "yedekler" with the extension "tmb" whose header reads,
// newest first (by the header's time, then by name); files that are not
// backups are left out. None when there is no backup folder; `io` when it
// cannot be listed. Reads only each file's header.
Result<std::vector<ListedBackup>> list_backup_files(const VaultStore& store);

// One backup as the restore screen names it.
struct BackupSummary {
  std::string created_at;  // the header's time stamp
  RecordTally tally;
};

// The backup at `path` and the records it holds as a restore would take
// them: its payload opened under the vault's master key (reading_keys.h,
// without a recovery key) and its copy checked as a restore checks it. The
// codes of reading the file and of reading_keys; `backup_needs_recovery_key`
// for a backup of another vault or of an earlier recovery key;
// `backup_corrupt`.
Result<BackupSummary> summarize_backup(VaultStore& store, const std::filesystem::path& path);

}  // namespace pelko::vault
