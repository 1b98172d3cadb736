#include "host/desktop_paths.h"

#include <glib.h>

#include "base/xdg_paths.h"

namespace pelko::host {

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
