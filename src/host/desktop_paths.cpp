#include "host/desktop_paths.h"

#include <glib.h>

namespace pelko::host {

WebViewFolders webview_folders(const std::filesystem::path& vault_data_folder) {
  const std::string name = vault_data_folder.filename().string() + ".webview";
  return {vault_data_folder.parent_path() / name, std::filesystem::path(g_get_user_cache_dir()) / name};
}

}  // namespace pelko::host
