// Replacing a file so that a reader sees either the old contents or the new
// ones in full, never a mix, and naming the temporary sibling files that such
// writes and the vault's staging copies use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"

namespace pelko {

// Writes `contents` to a fresh temporary sibling of `target` (created
// exclusively, mode 0600), flushes it to disk, closes it, renames it over
// `target` and flushes the folder so the rename is durable.
// Every failure is `io`; on failure the target is untouched and the temporary
// file has been removed (unless removing it failed too). A failure to flush
// the folder after the rename is not reported, since the target already holds
// the new contents.
Status write_file_atomic(const std::filesystem::path& target,
                         std::span<const std::uint8_t> contents);
Status write_file_atomic(const std::filesystem::path& target, std::string_view contents);

// As write_file_atomic, through the temporary file `temp` (a fresh name in
// the target's folder). The temporary file carries an exclusive flock from
// its creation until it has been renamed, so a cleaner of leftovers that
// can take that lock knows no writer is left (remove_if_abandoned).
Status write_file_atomic_through(const std::filesystem::path& temp, const std::filesystem::path& target,
                                 std::span<const std::uint8_t> contents);

// write_file_atomic_through in two steps, for a writer that writes a large
// file while others go on and takes their lock only for the rename: the
// contents are written in full and flushed under the temporary name, which
// keeps its exclusive flock until put_in_place() renames it over the target.
// Dropped without being put in place, the temporary file is removed.
class PendingFile {
 public:
  // Creates `temp` (a fresh name; never an existing file), writes `contents`
  // and flushes them. `io` or `disk_full`; nothing is left behind.
  static Result<PendingFile> write(const std::filesystem::path& temp, std::span<const std::uint8_t> contents);
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Renames the file over `target` (flushing the folder); `io`. Once placed,
  // or after a failure (the file then removed), the object holds nothing.
  Status put_in_place(const std::filesystem::path& target);

 private:
  PendingFile(std::filesystem::path temp, int lock_fd) : temp_(std::move(temp)), lock_fd_(lock_fd) {}
  void drop();

  std::filesystem::path temp_;
  int lock_fd_ = -1;
};

// Removes the regular file at `path` (never a link) when it belongs to this
// user and no live write_file_atomic_through holds its lock: the leftover of
// a writer that was killed. True when it was removed.
bool remove_if_abandoned(const std::filesystem::path& path);

// "<folder of target>/.<file name>.<12 random lower-case hex digits>.tmp".
// The file name falls back to "tm" when the target has none or it is not
// valid UTF-8. Creates nothing.
std::filesystem::path temp_sibling_path(const std::filesystem::path& target);

// True for names of the form ".<anything>.tmp" that temporary siblings have
// (at least four bytes, starting with "." and ending with ".tmp"; ".tmp"
// itself counts), so leftovers of interrupted writes can be cleared.
bool is_temp_sibling_name(std::string_view file_name);

// "<path>-journal": where the database engine keeps the rollback journal of
// a database at `path`.
std::filesystem::path journal_path_of(const std::filesystem::path& path);

// Owns a path and removes the file there when released; a failed removal (or
// a file that is already gone) is ignored. release() gives the file up
// without removing it.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
  ~TempFileGuard();
  TempFileGuard(TempFileGuard&& other) noexcept;
  TempFileGuard& operator=(TempFileGuard&& other) noexcept;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the file now.
  void reset();
  // Keeps the file; the guard no longer owns it.
  void release() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

}  // namespace pelko
