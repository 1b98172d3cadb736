// Binding data to the Linux user account, so that the master key opens
// without the recovery key for this user on this machine only.
//
// The binding rests on a 32-byte device secret made from system randomness
// the first time something is protected and kept in the user's configuration
// folder ($XDG_CONFIG_HOME, by default ~/.config, then "app.tesmaron.desktop/"
// "device.key"), apart from the data folder: a copy of the data folder alone
// (a backup, another account, another machine) cannot use a device blob. The
// secret file is created exclusively with mode 0600 in folders made 0700, and
// it is refused unless it is a regular file owned by this user that no one
// else may read or write.
//
// A blob is one version byte followed by the data sealed under the device
// secret (aead.h) with a fixed label and program entropy as associated data.
// Nothing here ever prompts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "base/secret.h"

namespace pelko::vault {

// The secret's usual place for the current user; empty when neither
// $XDG_CONFIG_HOME nor a home folder can be found.
std::filesystem::path default_device_secret_path();

// The place in use: a test's override, else the usual place.
std::filesystem::path device_secret_path();

// While alive, the device secret lives at `path` (a test can play another
// account or another machine by pointing at another file).
class ScopedDeviceSecretPath {
 public:
  explicit ScopedDeviceSecretPath(std::filesystem::path path);
  ~ScopedDeviceSecretPath();
  ScopedDeviceSecretPath(const ScopedDeviceSecretPath&) = delete;
  ScopedDeviceSecretPath& operator=(const ScopedDeviceSecretPath&) = delete;

 private:
  std::optional<std::filesystem::path> previous_;
};

// An opaque blob of `data`, creating the device secret when there is none
// yet; `device_key_failed` when the secret cannot be made or read or the
// input is 2^32 bytes or more.
Result<std::vector<std::uint8_t>> device_protect(std::span<const std::uint8_t> data);

// Exactly the bytes that were protected; `device_key_failed` for a changed or
// foreign blob, a missing or different secret, or input of 2^32 bytes or more
// (refused before any work). Never creates the secret.
Result<SecretBytes> device_unprotect(std::span<const std::uint8_t> blob);

}  // namespace pelko::vault
