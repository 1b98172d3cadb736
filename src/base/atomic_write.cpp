#include "base/atomic_write.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"
#include "base/fs_faults.h"
#include "base/hex.h"
#include "base/random.h"
#include "base/secret.h"
#include "base/utf8.h"

namespace pelko {
namespace {

// Writes everything; on failure the code for the cause (`disk_full` when
// the file system ran out of space).
Status write_all(int fd, std::span<const std::uint8_t> contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    if (fs_fault(FsStep::write)) return VaultError::io;
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_to_vault_error(errno);
    if (n == 0) return VaultError::io;
    done += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

void remove_quietly(const std::filesystem::path& path) {
  if (fs_fault(FsStep::remove)) return;
  ::unlink(path.c_str());
}

}  // namespace

std::filesystem::path temp_sibling_path(const std::filesystem::path& target) {
  std::array<std::uint8_t, 6> random{};
  random_bytes(random);
  const std::string digits = hex_encode(random);
  secure_zero(random.data(), random.size());

  std::string name = target.filename().string();
  if (name.empty() || !is_valid_utf8(name)) name = "tm";
  return target.parent_path() / ("." + name + "." + digits + ".tmp");
}

std::filesystem::path journal_path_of(const std::filesystem::path& path) {
  std::filesystem::path journal = path;
  journal += "-journal";
  return journal;
}

bool is_temp_sibling_name(std::string_view file_name) {
  return file_name.size() >= 4 && file_name.starts_with('.') && file_name.ends_with(".tmp");
}

Status write_file_atomic(const std::filesystem::path& target,
                         std::span<const std::uint8_t> contents) {
  return write_file_atomic_through(temp_sibling_path(target), target, contents);
}

Status write_file_atomic_through(const std::filesystem::path& temp, const std::filesystem::path& target,
                                 std::span<const std::uint8_t> contents) {
  auto pending = PendingFile::write(temp, contents);
  if (!pending) return pending.error();
  return pending->put_in_place(target);
}

Result<PendingFile> PendingFile::write(const std::filesystem::path& temp, std::span<const std::uint8_t> contents) {
  if (fs_fault(FsStep::create)) return VaultError::io;
  // O_EXCL: never truncate a file someone else made, and never follow a link.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno_to_vault_error(errno);
  // The lock lives on a second descriptor of the same open file, so it
  // outlasts the checked close below and is let go only after the rename.
  const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  PendingFile pending(temp, lock_fd);
  struct stat st {};
  // A file system without flock still takes the write: only a cleaner that
  // holds the lock (and so may remove the file) stops it.
  const bool locked = lock_fd >= 0 && (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
  // A cleaner that locked and removed the file between its creation and the
  // lock leaves it without a name.
  const bool ok = locked && ::fstat(fd, &st) == 0 && st.st_nlink > 0;

  Status status = ok ? write_all(fd, contents) : Status(VaultError::io);
  if (status.ok() && fs_fault(FsStep::sync)) status = VaultError::io;
  if (status.ok() && ::fsync(fd) != 0) status = errno_to_vault_error(errno);
  // A failed close may mean data never reached the disk, so it counts.
  const bool close_faulted = fs_fault(FsStep::close);
  const bool closed = ::close(fd) == 0 && !close_faulted;
  if (status.ok() && !closed) status = VaultError::io;
  if (!status.ok()) return status.error();  // `pending` removes the file
  return pending;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : temp_(std::move(other.temp_)), lock_fd_(other.lock_fd_) {
  other.temp_.clear();
  other.lock_fd_ = -1;
}

PendingFile::~PendingFile() { drop(); }

void PendingFile::drop() {
  if (!temp_.empty()) remove_quietly(temp_);
  temp_.clear();
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

Status PendingFile::put_in_place(const std::filesystem::path& target) {
  if (temp_.empty()) return VaultError::io;
  const Status status = rename_file(temp_, target);
  if (status.ok()) temp_.clear();  // the file has its name now: nothing to remove
  drop();
  return status;
}

bool remove_if_abandoned(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat held {};
  struct stat named {};
  const bool removable = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
  const bool removed = removable && !fs_fault(FsStep::remove) && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

Status write_file_atomic(const std::filesystem::path& target, std::string_view contents) {
  return write_file_atomic(
      target, std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
}

TempFileGuard::~TempFileGuard() { reset(); }

TempFileGuard::TempFileGuard(TempFileGuard&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

TempFileGuard& TempFileGuard::operator=(TempFileGuard&& other) noexcept {
  if (this != &other) {
    reset();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void TempFileGuard::reset() {
  if (path_.empty()) return;
  remove_quietly(path_);
  path_.clear();
}

}  // namespace pelko
