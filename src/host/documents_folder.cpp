/*
 * Finds the documents folder from GLib's user directories, else as "Documents" under the home
 * folder, without checking that the fallback exists.
 */
#include "host/documents_folder.h"

#include <glib.h>

#include <filesystem>

#include "base/xdg_paths.h"

namespace pelko::host {

std::optional<std::string> documents_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); dir && *dir) return std::string(dir);
  const std::filesystem::path home = home_from_environment();
  if (home.empty()) return std::nullopt;
  return (home / "Documents").string();
}

}  // namespace pelko::host
