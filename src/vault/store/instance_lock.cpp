/*
 * Ties an flock to the lifetime of one file descriptor. A descriptor of -1 means nothing is held,
 * which lets a move hand the lock on and makes a repeated release harmless.
 */
#include "vault/store/instance_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/fs_faults.h"

namespace pelko::vault {

Result<InstanceLock> InstanceLock::take(const std::filesystem::path& lock_file) {
  if (fs_fault(FsStep::open)) return VaultError::io;
  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EACCES || errno == EPERM ? VaultError::no_access : VaultError::io;
  InstanceLock lock(fd);  // closed again on every failure below
  if (fs_fault(FsStep::lock)) return VaultError::io;
  int rc;
  do {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; a call interrupted by a
    // signal is just retried.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? VaultError::in_use : VaultError::io;
  return lock;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // Without this the descriptor held so far would leak and its lock would stay taken.
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void InstanceLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace pelko::vault
