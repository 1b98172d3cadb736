/*
 * Fills the updater's settings from values the build defines; a missing definition or a processor
 * without a platform name stops the compilation.
 */
#include "updater/updater_settings.h"

#include "base/version.h"

#ifndef PELKO_UPDATE_ENDPOINT
#error "PELKO_UPDATE_ENDPOINT must be set by the build"
#endif
#ifndef PELKO_UPDATE_PUBKEY
#error "PELKO_UPDATE_PUBKEY must be set by the build"
#endif
#ifndef PELKO_UPDATES_FROM_PACKAGE_MANAGER
#error "PELKO_UPDATES_FROM_PACKAGE_MANAGER must be set by the build"
#endif

namespace pelko::updater {

std::string build_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
#error "no update platform name for this processor"
#endif
}

UpdaterSettings compiled_updater_settings() {
  // Fields not assigned here keep the struct's defaults: the size and time limits, and the empty
  // ca_file and install_target.
  UpdaterSettings s;
  s.endpoint = PELKO_UPDATE_ENDPOINT;
  s.public_key = PELKO_UPDATE_PUBKEY;
  s.current_version = std::string(kProgramVersion);
  s.platform = build_platform();
  s.updates_from_package_manager = PELKO_UPDATES_FROM_PACKAGE_MANAGER != 0;
  return s;
}

}  // namespace pelko::updater
