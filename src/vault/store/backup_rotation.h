// Rotation of the backup folder: each kind of backup (told apart by its name
// prefix) keeps a fixed number of files, the newest by last-write time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pelko::vault {

// One backup file of a kind, as the folder listing reports it.
struct BackupEntry {
  std::filesystem::path path;
  std::filesystem::file_time_type last_write;
};

// How many backups of the kind named by `prefix` are kept: 3 after renewals
// of the recovery key, 3 at close and 3 after a stretch of writing, 14 of
// every other kind.
std::size_t backups_to_keep(std::string_view prefix);

// The files in `folder` whose name begins with `prefix` and whose extension
// (after the last dot) is exactly "tmb", in listing order. Entries the listing
// cannot return are skipped. `io` when the folder cannot be listed.
Result<std::vector<BackupEntry>> list_backups(const std::filesystem::path& folder, std::string_view prefix);

// Removes the oldest backups of the kind until `keep` remain: oldest by
// last-write time, equal times by file name (byte order). The file system
// sets that time, so a name stamped by a wrong clock does not decide.
// `just_written` (the backup this rotation follows) is never removed nor
// counted, so a clock set behind the kept backups cannot make a new backup
// the first to go. A backup whose last-write time lies ahead of the system
// clock (written while it was set ahead) is kept apart: never removed, not
// counted, and logged. A failed removal is ignored and the others still go.
// Files of other kinds, and names ending in ".TMB" or anything but ".tmb",
// are never touched. `io` when the folder cannot be listed.
Status prune_backups(const std::filesystem::path& folder, std::string_view prefix, std::size_t keep,
                     const std::filesystem::path& just_written = {});

}  // namespace pelko::vault
