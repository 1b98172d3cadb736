#include "vault/crypto/device_protection.h"

#include <cerrno>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/fs_faults.h"
#include "base/xdg_paths.h"
#include "vault/crypto/aead.h"

namespace pelko::vault {
namespace {

constexpr std::uint8_t kBlobVersion = 1;
// Associated data of every blob: a label naming the role, then the program's
// entropy, so a blob made by another program with the same secret never opens.
constexpr std::string_view kBlobAssociatedData = "tm/device/v1" "tesmaron";
constexpr std::string_view kSecretFileName = "device.key";
constexpr std::uint64_t kMaxInput = std::uint64_t{1} << 32;

std::mutex& path_mutex() {
  static std::mutex m;
  return m;
}

std::optional<std::filesystem::path>& path_override() {
  static std::optional<std::filesystem::path> p;
  return p;
}

// Reads the secret, refusing anything but a private regular file of this
// user holding exactly 32 bytes. A missing file is reported as nothing.
Result<std::optional<SecretKey>> read_secret(const std::filesystem::path& path) {
  if (fs_fault(FsStep::open)) return VaultError::device_key_failed;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<SecretKey>();
    return VaultError::device_key_failed;
  }
  struct stat st {};
  SecretKey secret;
  const bool private_file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                            st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
                            st.st_size == static_cast<off_t>(SecretKey::kSize);
  bool ok = private_file && !fs_fault(FsStep::read);
  if (ok) {
    std::size_t done = 0;
    while (ok && done < SecretKey::kSize) {
      const ssize_t n = ::read(fd, secret.data() + done, SecretKey::kSize - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (!ok) return VaultError::device_key_failed;
  return std::optional<SecretKey>(std::move(secret));
}

// Makes a new secret and puts it in place only if no secret exists yet: it
// is written in full to a private temporary file first and then linked to
// its name, which fails when another process got there first. Either way the
// secret in place afterwards is the one to use.
Status create_secret(const std::filesystem::path& path) {
  if (!create_private_dirs(path.parent_path()).ok()) return VaultError::device_key_failed;
  const std::filesystem::path staging = temp_sibling_path(path);
  SecretKey secret = SecretKey::random();
  if (!write_file_atomic(staging, secret.span()).ok()) return VaultError::device_key_failed;
  TempFileGuard staged(staging);
  if (fs_fault(FsStep::rename)) return VaultError::device_key_failed;
  if (::link(staging.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    return VaultError::device_key_failed;
  }
  staged.reset();
  sync_folder(path.parent_path());
  return Status::Ok();
}

Result<SecretKey> existing_secret() {
  const std::filesystem::path path = device_secret_path();
  if (path.empty()) return VaultError::device_key_failed;
  auto secret = read_secret(path);
  if (!secret.ok()) return secret.error();
  if (!*secret) return VaultError::device_key_failed;
  return std::move(**secret);
}

Result<SecretKey> secret_creating_if_missing() {
  const std::filesystem::path path = device_secret_path();
  if (path.empty()) return VaultError::device_key_failed;
  auto secret = read_secret(path);
  if (!secret.ok()) return secret.error();
  if (*secret) return std::move(**secret);
  PELKO_TRY(create_secret(path));
  return existing_secret();
}

}  // namespace

std::filesystem::path default_device_secret_path() {
  const std::filesystem::path config = xdg_base_folder(XdgBase::config, home_folder());
  return config.empty() ? std::filesystem::path() : config / kAppIdentifier / kSecretFileName;
}

std::filesystem::path device_secret_path() {
  std::lock_guard lock(path_mutex());
  if (path_override()) return *path_override();
  return default_device_secret_path();
}

ScopedDeviceSecretPath::ScopedDeviceSecretPath(std::filesystem::path path) {
  std::lock_guard lock(path_mutex());
  previous_ = path_override();
  path_override() = std::move(path);
}

ScopedDeviceSecretPath::~ScopedDeviceSecretPath() {
  std::lock_guard lock(path_mutex());
  path_override() = previous_;
}

Result<std::vector<std::uint8_t>> device_protect(std::span<const std::uint8_t> data) {
  if (data.size() >= kMaxInput) return VaultError::device_key_failed;
  auto secret = secret_creating_if_missing();
  if (!secret.ok()) return secret.error();
  auto sealed = aead_seal(*secret, as_bytes(kBlobAssociatedData), data);
  if (!sealed.ok()) return VaultError::device_key_failed;
  std::vector<std::uint8_t> blob;
  blob.reserve(1 + sealed->size());
  blob.push_back(kBlobVersion);
  blob.insert(blob.end(), sealed->begin(), sealed->end());
  return blob;
}

Result<SecretBytes> device_unprotect(std::span<const std::uint8_t> blob) {
  if (blob.size() >= kMaxInput) return VaultError::device_key_failed;
  if (blob.empty() || blob[0] != kBlobVersion) return VaultError::device_key_failed;
  auto secret = existing_secret();
  if (!secret.ok()) return secret.error();
  return aead_open(*secret, as_bytes(kBlobAssociatedData), blob.subspan(1),
                   VaultError::device_key_failed);
}

}  // namespace pelko::vault
