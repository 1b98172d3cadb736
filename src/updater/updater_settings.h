// What the updater needs to know. The program uses the values built into it
// (compiled_updater_settings); tests build their own to point the updater at a
// loopback server with a test certificate authority and a test key. Nothing at
// run time (no file, no environment value, nothing from the page) changes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pelko::updater {

struct UpdaterSettings {
  std::string endpoint;         // HTTPS address of the release description
  std::string public_key;       // base64 of the minisign public-key file
  std::string current_version;  // the running program's version
  std::string platform;         // key of this build in the description's "platforms"
  // A build for a distribution package: the system's package manager brings
  // updates, and this updater neither checks nor downloads.
  bool updates_from_package_manager = false;
  // Extra trust anchor (PEM file) instead of the system's; empty in the program.
  std::filesystem::path ca_file;
  // File that an install replaces; empty means the running program's own file.
  std::filesystem::path install_target;
  std::uint64_t max_description_bytes = 1u << 20;
  std::uint64_t max_package_bytes = 512u << 20;
  long connect_timeout_seconds = 30;
  long description_timeout_seconds = 60;
  long stall_timeout_seconds = 60;  // a download that moves no byte for this long fails
};

// The settings built into this program.
UpdaterSettings compiled_updater_settings();

// The description's "platforms" key for the machine this was built for.
std::string build_platform();

}  // namespace pelko::updater
