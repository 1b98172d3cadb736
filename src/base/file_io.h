// Small file-system steps shared by the vault's files. Every failure is `io`
// (or the code the caller names for a missing file); the system's error is
// dropped. Each step passes through the fault points of fs_faults.h.
//
// Files are opened close-on-exec, so a restarted program never inherits them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/result.h"

namespace pelko {

// The whole content of a file. A file that does not exist gives `if_missing`;
// any other failure gives `io`.
Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                   VaultError if_missing = VaultError::io);

// How ReadableFile::open refuses a path that is not a regular file it may read.
struct RegularFileRefusals {
  VaultError not_regular;  // a link in the last component, a FIFO, a device, a folder
  VaultError if_missing = VaultError::io;
};

// A regular file opened for reading. Decided on the opened descriptor, never
// on the path: the last component is not followed when it is a link, and the
// open never blocks, so a FIFO or device put in the file's place between a
// check and the open is refused rather than waited on. Reads are bounded by
// the caller, whatever size the file system reports (a /proc file reports 0
// and never ends).
class ReadableFile {
 public:
  // `refusals.not_regular` for anything but a regular file, `if_missing`
  // when nothing is there, `io` for any other failure.
  static Result<ReadableFile> open(const std::filesystem::path& path, RegularFileRefusals refusals);
  ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  ReadableFile& operator=(ReadableFile&&) = delete;
  ~ReadableFile();

  // The size the file system reported at the open.
  std::uint64_t reported_size() const { return size_; }
  // The next bytes, up to `count`; fewer only at the end of the file.
  Result<std::vector<std::uint8_t>> read_up_to(std::uint64_t count);

 private:
  ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

// Creates an empty file at `path` with owner-only access, only when nothing
// is there yet (not even a dangling link); `io` otherwise.
Status create_empty_file(const std::filesystem::path& path);

// Creates `dir` and every missing parent with mode 0700 (existing folders
// keep their mode). Succeeds when `dir` already is a folder.
Status create_private_dirs(const std::filesystem::path& dir);

// Renames `from` to `to`, replacing a file at `to`, then flushes the folder of
// `to`, and that of `from` when it is another, so the move survives a power
// loss (a failure of that flush is not reported: the rename itself has
// happened).
Status rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` only when nothing exists at `to` (not even a
// dangling link): `already_exists` when something does, `io` for any other
// failure. The folders are flushed as with rename_file.
Status rename_file_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries to disk; false when that fails.
bool sync_folder(const std::filesystem::path& dir);

}  // namespace pelko
