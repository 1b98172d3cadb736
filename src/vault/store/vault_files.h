// The files and folders of the data folder, and the small steps the vault
// takes on them: telling whether one is there and removing it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelko::vault {

inline constexpr std::string_view kDbFileName = "tesmaron.db";
inline constexpr std::string_view kKeysFileName = "keys.json";
inline constexpr std::string_view kPendingKeysFileName = "keys.json.pending";
// The key set a recovery-key renewal goes back to until the user confirms
// having saved the new key (recovery_ops.h).
inline constexpr std::string_view kRenewalUndoFileName = "keys.json.onceki";
inline constexpr std::string_view kLockFileName = "tesmaron.lock";
inline constexpr std::string_view kStagingDirName = "tmp";
inline constexpr std::string_view kBackupDirName = "yedekler";
inline constexpr std::string_view kQuarantinePrefix = "bozuk-";
// The database engine's side files, named after the database.
inline constexpr std::string_view kDbSideSuffixes[] = {"-wal", "-shm", "-journal"};

// Where each of the vault's files lives in one data folder.
struct VaultPaths {
  explicit VaultPaths(std::filesystem::path data_dir) : dir(std::move(data_dir)) {}

  std::filesystem::path db() const { return dir / kDbFileName; }
  // The engine's side file of the database with the given suffix.
  std::filesystem::path db_side(std::string_view suffix) const {
    return dir / (std::string(kDbFileName) + std::string(suffix));
  }
  std::filesystem::path keys() const { return dir / kKeysFileName; }
  std::filesystem::path pending_keys() const { return dir / kPendingKeysFileName; }
  std::filesystem::path renewal_undo() const { return dir / kRenewalUndoFileName; }
  std::filesystem::path lock() const { return dir / kLockFileName; }
  std::filesystem::path staging() const { return dir / kStagingDirName; }
  std::filesystem::path backups() const { return dir / kBackupDirName; }

  std::filesystem::path dir;
};

enum class Presence { present, absent, denied, unknown };

// Whether the file system returns metadata for `path`: `absent` when the
// path or a folder on it does not exist, `denied` when a folder on it may
// not be searched, `unknown` for any other failure (an input/output error).
Presence probe_path(const std::filesystem::path& path);

// The path exists when its metadata can be read; every failure counts as
// absent.
inline bool path_exists(const std::filesystem::path& path) {
  return probe_path(path) == Presence::present;
}

// Removes a file; success also when there is none. Any other failure: `io`.
Status remove_file_if_exists(const std::filesystem::path& path);

// Removes a folder with all it holds (links inside are removed, never
// followed); success also when there is none. Any other failure: `io`.
Status remove_dir_if_exists(const std::filesystem::path& path);

// Removes what interrupted exports, restore checks and renewals left in the
// staging folder: temporary-sibling names and the database engine's side
// files of them. Only the instance-lock holder may call it (no staging file
// of a live operation can exist then). Links are removed, never followed;
// failures are left for the next open.
void remove_stale_staging(const std::filesystem::path& staging_dir);

// The same for the data folder itself: temporary siblings of "tesmaron.db"
// (a rebuild killed before its copy took the name, as large as the vault),
// of the key files, and the engine's side files of them. Only the
// instance-lock holder may call it.
void remove_stale_vault_copies(const std::filesystem::path& data_dir);

// Narrows an existing data folder that this user owns to owner-only access
// (0700): a folder made by hand or by an older program may be open to every
// user. Only the folder's own mode changes; a folder reached through a link,
// or owned by another user, is left as it is, and so is everything inside.
void tighten_data_folder(const std::filesystem::path& data_dir);

// Whether this user may list, create and remove files in the data folder, as
// every write to the database needs (the engine makes its journal there):
// `no_access` when it may not, `db_read_only` when the folder is on a file
// system mounted read-only.
Status check_data_folder_access(const std::filesystem::path& data_dir);

// How vault_paths_status treats a path whose metadata cannot be read.
enum class UnreadablePath {
  absent,  // counts as not there
  io,      // stops the answer with `io`
};

// Whether a vault exists in `data_dir`: true with "keys.json", or with
// "tesmaron.db" beside "keys.json.pending"; false with neither key file nor
// database; `keys_missing` for a database without any key file; `no_access`
// when the data folder (or one above it) may not be searched, which would
// hide a vault. Never takes the instance lock, never creates or changes
// anything.
Result<bool> vault_paths_status(const std::filesystem::path& data_dir,
                                UnreadablePath unreadable = UnreadablePath::absent);

}  // namespace pelko::vault
