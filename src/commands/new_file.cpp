#include "commands/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelko::commands {

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Status write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL also fails on an existing link, so a planted link cannot redirect
  // the write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? VaultError::already_exists : VaultError::io;
  const bool written = write_all(fd, bytes);
  const bool closed = ::close(fd) == 0;
  if (written && closed) return Status::Ok();
  ::unlink(path.c_str());
  return VaultError::io;
}

}  // namespace pelko::commands
