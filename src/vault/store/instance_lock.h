// The instance lock: an exclusive, non-waiting lock on "tesmaron.lock" that
// keeps a second running program away from the same data folder. The lock
// lasts exactly as long as the open file: closing it, or the end of the
// process, releases it. The file is opened close-on-exec, so a program that
// restarts itself never carries the lock into the new process.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace pelko::vault {

class InstanceLock {
 public:
  // Opens the lock file (creating it empty when missing, never truncating
  // it) and locks it: `in_use` when another open file holds the lock,
  // `no_access` when this user may not open or create it, `io` when the
  // file cannot be opened or locked for any other reason.
  static Result<InstanceLock> take(const std::filesystem::path& lock_file);

  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() { release(); }

  // Closes the file, which gives the lock up.
  void release();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace pelko::vault
