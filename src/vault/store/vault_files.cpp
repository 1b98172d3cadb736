/*
 * Turns raw file system calls into the vault's own answers: errno values become a Presence or a
 * VaultError. The removal helpers treat a missing target as success, so cleanup can be repeated.
 * The two stale-file sweeps share one folder loop and differ in the name test they pass to it. The
 * vault lookup probes each path through probe_path and combines the results into one verdict.
 */
#include "vault/store/vault_files.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/atomic_write.h"
#include "base/fs_faults.h"

namespace pelko::vault {

Presence probe_path(const std::filesystem::path& path) {
  if (fs_fault(FsStep::stat)) return Presence::unknown;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return Presence::present;
  // ENOTDIR means a plain file stands where a folder was expected, so nothing can exist below it.
  if (errno == ENOENT || errno == ENOTDIR) return Presence::absent;
  return errno == EACCES || errno == EPERM ? Presence::denied : Presence::unknown;
}

Status remove_file_if_exists(const std::filesystem::path& path) {
  if (fs_fault(FsStep::remove)) return VaultError::io;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
  return VaultError::io;
}

Status remove_dir_if_exists(const std::filesystem::path& path) {
  if (fs_fault(FsStep::remove)) return VaultError::io;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return ec ? Status(VaultError::io) : Status::Ok();
}

namespace {

// A temporary sibling, or the engine's side file of one (an export copy
// killed mid-transaction leaves its "-journal").
bool is_staging_leftover(std::string_view name) {
  if (is_temp_sibling_name(name)) return true;
  for (const std::string_view suffix : kDbSideSuffixes) {
    // For ".tesmaron.db.<hex>.tmp-journal" the suffix is cut off and the remaining
    // ".tesmaron.db.<hex>.tmp" is tested.
    if (name.ends_with(suffix) && is_temp_sibling_name(name.substr(0, name.size() - suffix.size()))) return true;
  }
  return false;
}

// Removes the entries of `folder` whose names `is_leftover` accepts; one that
// cannot be removed now is tried again at the next open.
template <class Pred>
void remove_leftovers(const std::filesystem::path& folder, Pred is_leftover) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  // A folder that is missing or cannot be listed sets `ec` at construction, so the loop body never
  // runs.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (is_leftover(std::string_view(it->path().filename().native()))) (void)remove_file_if_exists(it->path());
  }
}

// A temporary sibling of one of the vault's own files in the data folder
// (".tesmaron.db.<hex>.tmp" of a rebuild, ".keys.json.<hex>.tmp" of a key
// file write), or a side file of one.
bool is_vault_file_leftover(std::string_view name) {
  if (!is_staging_leftover(name)) return false;
  for (const std::string_view file : {kDbFileName, kKeysFileName, kPendingKeysFileName}) {
    // Position 0 is the leading dot. The dot required after the file name keeps a longer name that
    // merely begins with "keys.json" from matching.
    if (name.substr(1).starts_with(file) && name.substr(1 + file.size()).starts_with('.')) return true;
  }
  return false;
}

}  // namespace

void remove_stale_staging(const std::filesystem::path& staging_dir) {
  remove_leftovers(staging_dir, is_staging_leftover);
}

void remove_stale_vault_copies(const std::filesystem::path& data_dir) {
  remove_leftovers(data_dir, is_vault_file_leftover);
}

void tighten_data_folder(const std::filesystem::path& data_dir) {
  // The checks and the mode change go through this one descriptor, so they act on the same folder
  // even if the path is replaced meanwhile.
  const int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Mode 0755 has group and other bits (055), so it is masked to 0700; 0700 itself is left
  // untouched.
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
    ::fchmod(fd, st.st_mode & 07700);
  }
  ::close(fd);
}

Status check_data_folder_access(const std::filesystem::path& data_dir) {
  // AT_EACCESS tests the effective user, as real file operations do, instead of the real one.
  if (::faccessat(AT_FDCWD, data_dir.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) == 0) return Status::Ok();
  if (errno == EROFS) return VaultError::db_read_only;
  return errno == EACCES || errno == EPERM ? VaultError::no_access : VaultError::io;
}

Result<bool> vault_paths_status(const std::filesystem::path& data_dir, UnreadablePath unreadable) {
  const VaultPaths paths(data_dir);
  bool failed = false;
  bool denied = false;
  auto exists = [&](const std::filesystem::path& p) {
    const Presence presence = probe_path(p);
    if (presence == Presence::unknown && unreadable == UnreadablePath::io) failed = true;
    if (presence == Presence::denied) denied = true;
    return presence == Presence::present;
  };
  const bool db = exists(paths.db());
  const bool keys = exists(paths.keys());
  // Probed only when it can decide the answer: a pending file without a database is no vault.
  const bool pending = !keys && db && exists(paths.pending_keys());
  // Failures come before any answer, so a denied database path gives `no_access` even when
  // "keys.json" was found.
  if (denied) return VaultError::no_access;
  if (failed) return VaultError::io;
  if (keys) return true;
  if (!db) return false;
  if (pending) return true;
  return VaultError::keys_missing;
}

}  // namespace pelko::vault
