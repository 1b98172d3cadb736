/*
 * Finds the user's base folders from environment variables, with the account database as a second
 * source for the home folder. Only absolute paths are accepted, and an empty path tells the caller
 * that nothing usable was found.
 */
#include "base/xdg_paths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace pelko {

namespace fs = std::filesystem;

fs::path home_from_environment() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? fs::path(home) : fs::path();
}

fs::path home_folder() {
  if (fs::path home = home_from_environment(); !home.empty()) return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  // The call can return 0 and still find no entry, hence the null check. The strings live in buf,
  // so the returned path must copy them before this function ends.
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

fs::path xdg_base_folder(XdgBase base, const fs::path& home) {
  const char* variable = "XDG_DATA_HOME";
  fs::path fallback = ".local/share";
  switch (base) {
    case XdgBase::data:
      break;
    case XdgBase::config:
      variable = "XDG_CONFIG_HOME";
      fallback = ".config";
      break;
    case XdgBase::cache:
      variable = "XDG_CACHE_HOME";
      fallback = ".cache";
      break;
  }
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  // Joining an empty home with the fallback would give a path relative to the working directory.
  return home.empty() ? fs::path() : home / fallback;
}

}  // namespace pelko
