#include "updater/program_install.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "base/file_io.h"
#include "base/hex.h"
#include "base/random.h"
#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

namespace fs = std::filesystem;

// Permission errors mean the user cannot replace this file at all (typically a
// package manager's install); they get their own advice.
bool is_permission_error(int err) { return err == EACCES || err == EPERM || err == EROFS; }

Failure not_writable(const fs::path& target) {
  return {std::string(texts::not_writable) + target.string() + "). " + std::string(texts::not_writable_hint)};
}

Failure write_failure(int err, const fs::path& target) {
  return is_permission_error(err) ? not_writable(target) : fail(texts::write_failed);
}

fs::path temporary_sibling(const fs::path& target) {
  std::array<std::uint8_t, 8> random{};
  random_bytes(random);
  // Appended piece by piece rather than as "." + name: GCC 12 at -O3 inlines
  // that prepend and then warns about an overlapping copy that cannot happen
  // (a false -Wrestrict).
  std::string name = ".";
  name.append(target.filename().string()).append(".update-").append(hex_encode(random));
  return target.parent_path() / name;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Outcome<fs::path> resolve_install_target(const fs::path& configured) {
  std::error_code ec;
  fs::path target = fs::canonical(configured.empty() ? fs::path("/proc/self/exe") : configured, ec);
  if (ec || !fs::is_regular_file(target, ec)) return fail(texts::program_not_found);
  return target;
}

StepOutcome check_replaceable(const fs::path& target) {
  // The file must be writable, and its folder too, since the new file is created beside it.
  if (::access(target.c_str(), W_OK) != 0 || ::access(target.parent_path().c_str(), W_OK | X_OK) != 0)
    return write_failure(errno, target);
  return step_ok();
}

StepOutcome replace_program_file(const fs::path& target, std::span<const std::uint8_t> bytes) {
  if (auto writable = check_replaceable(target); !writable.ok()) return writable;
  if (sodium_init() < 0) return fail(texts::unexpected);

  const fs::path temp = temporary_sibling(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
  if (fd < 0) return write_failure(errno, target);

  bool written = write_all(fd, bytes) && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  int err = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written && ::rename(temp.c_str(), target.c_str()) == 0) {
    // Makes the rename itself durable. By now the new program is in place; a
    // failure here only weakens the guarantee across a power loss, so it is
    // not reported as a failed install.
    (void)sync_folder(target.parent_path());
    return step_ok();
  }
  if (written) err = errno;
  ::unlink(temp.c_str());
  return write_failure(err, target);
}

}  // namespace pelko::updater
