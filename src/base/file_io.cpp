/*
 * Wraps POSIX file calls, turning their failures into result codes and letting an installed test
 * fault stand in for a failure. Whole-file reads and ReadableFile share one bounded read loop; the
 * class owns its descriptor until it is destroyed or moved from. Both renames flush the folders
 * involved only after the rename itself has succeeded.
 */
#include "base/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs_faults.h"

namespace pelko {

namespace {

// Reads until `count` bytes have come or the file ends; nullopt on a read
// failure.
std::optional<std::vector<std::uint8_t>> read_bounded(int fd, std::uint64_t count) {
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  while (out.size() < count) {
    if (fs_fault(FsStep::read)) return std::nullopt;
    const std::uint64_t room = count - out.size();
    // The last read asks only for what is left: with count 70000, a full first read of 65536
    // leaves room 4464, so the descriptor never moves past count.
    const ssize_t n = ::read(fd, buf, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, room)));
    // A signal came before any data did, so the read is tried again, passing the fault point once
    // more.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                   VaultError if_missing) {
  if (fs_fault(FsStep::open)) return VaultError::io;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? if_missing : VaultError::io;
  auto out = read_bounded(fd, std::numeric_limits<std::uint64_t>::max());
  ::close(fd);
  if (!out) return VaultError::io;
  return std::move(*out);
}

Result<ReadableFile> ReadableFile::open(const std::filesystem::path& path, RegularFileRefusals refusals) {
  if (fs_fault(FsStep::open)) return VaultError::io;
  // O_NOFOLLOW turns a link in the last component into ELOOP. O_NONBLOCK lets a FIFO without a
  // writer open at once, to be refused by the S_ISREG test below, and O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return refusals.if_missing;
    return errno == ELOOP || errno == ENXIO ? refusals.not_regular : VaultError::io;
  }
  // Owns the descriptor before the checks start, so the early returns below close it through the
  // destructor.
  ReadableFile file(fd, 0);
  struct stat st {};
  if (fs_fault(FsStep::stat) || ::fstat(fd, &st) != 0) return VaultError::io;
  if (!S_ISREG(st.st_mode)) return refusals.not_regular;
  file.size_ = static_cast<std::uint64_t>(st.st_size);
  return file;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::vector<std::uint8_t>> ReadableFile::read_up_to(std::uint64_t count) {
  auto out = read_bounded(fd_, count);
  if (!out) return VaultError::io;
  return std::move(*out);
}

Status create_empty_file(const std::filesystem::path& path) {
  if (fs_fault(FsStep::create)) return VaultError::io;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno_to_vault_error(errno);
  return ::close(fd) == 0 ? Status::Ok() : Status(VaultError::io);
}

Status create_private_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return VaultError::io;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? Status::Ok() : Status(VaultError::io);
  }
  const auto parent = dir.parent_path();
  // mkdir makes one level, so parents come first: for a/b/c with only a present, a/b is made, then
  // a/b/c. The recursion ends at an existing folder, an empty parent or a root that is its own
  // parent.
  if (!parent.empty() && parent != dir) PELKO_TRY(create_private_dirs(parent));
  if (fs_fault(FsStep::make_dir)) return VaultError::io;
  // Another process may have made it meanwhile; that is no failure.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno_to_vault_error(errno);
  return Status::Ok();
}

bool sync_folder(const std::filesystem::path& dir) {
  if (fs_fault(FsStep::sync_dir)) return false;
  // A bare file name has an empty parent_path(), which stands for the current folder here.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

namespace {

// Makes a rename durable: the folder that gained the name and, for a move
// between folders, the one that lost it. A failed flush is not reported;
// the rename itself has happened.
void sync_folders_of_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  sync_folder(to.parent_path());
  // Compares the paths as written, so two spellings of one folder only cost a second flush.
  if (from.parent_path() != to.parent_path()) sync_folder(from.parent_path());
}

}  // namespace

Status rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (fs_fault(FsStep::rename)) return VaultError::io;
  if (std::rename(from.c_str(), to.c_str()) != 0) return VaultError::io;
  sync_folders_of_rename(from, to);
  return Status::Ok();
}

Status rename_file_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (fs_fault(FsStep::rename)) return VaultError::io;
  // The kernel tests the target and renames in one step, so a file that appears there at the last
  // moment is not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    return errno == EEXIST ? VaultError::already_exists : VaultError::io;
  }
  sync_folders_of_rename(from, to);
  return Status::Ok();
}

}  // namespace pelko
