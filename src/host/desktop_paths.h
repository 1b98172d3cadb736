// Folders of the desktop session that the host uses besides the vault's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/documents_folder.h"

namespace pelko::host {

// Where the web view keeps its own data (local storage and the like) and its
// cache: siblings of the vault's data folder named "<identifier>.webview", so
// that nothing of the web view ever lands among the vault's files.
struct WebViewFolders {
  std::filesystem::path data;
  std::filesystem::path cache;
};
WebViewFolders webview_folders(const std::filesystem::path& vault_data_folder);

}  // namespace pelko::host
