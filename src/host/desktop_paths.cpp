#include "host/desktop_paths.h"

#include <glib.h>

#include "base/xdg_paths.h"

namespace pelko::host {

std::optional<std::string> documents_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); dir && *dir) return std::string(dir);
  const std::filesystem::path home = home_from_environment();
  if (home.empty()) return std::nullopt;
  return (home / "Documents").string();
}

WebViewFolders webview_folders(const std::filesystem::path& vault_data_folder) {
  const std::string name = vault_data_folder.filename().string() + ".webview";
  const std::filesystem::path data = vault_data_folder.parent_path() / name;
  const std::filesystem::path cache_base = xdg_base_folder(XdgBase::cache, home_folder());
  // With no home folder at all, the cache stays beside the web view's data
  // rather than in a shared temporary folder.
  if (cache_base.empty()) return {data, vault_data_folder.parent_path() / (name + "-cache")};
  return {data, cache_base / name};
}

}  // namespace pelko::host
