#include "host/documents_folder.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>

namespace pelko::host {

std::optional<std::string> documents_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); dir && *dir) return std::string(dir);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return (std::filesystem::path(home) / "Documents").string();
}

}  // namespace pelko::host
