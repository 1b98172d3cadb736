#include "host/desktop_paths.h"

#include <glib.h>

#include <cstdlib>

namespace pelko::host {

std::optional<std::string> documents_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); dir && *dir) return std::string(dir);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return (std::filesystem::path(home) / "Documents").string();
}

WebViewFolders webview_folders(const std::filesystem::path& vault_data_folder) {
  const std::string name = vault_data_folder.filename().string() + ".webview";
  return {vault_data_folder.parent_path() / name, std::filesystem::path(g_get_user_cache_dir()) / name};
}

}  // namespace pelko::host
