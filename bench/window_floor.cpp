// What WebKit itself holds, for the window benchmark's memory figures: the
// program's own window and web view, drawn as the program draws them, with
// an empty page from the same scheme and no vault or commands behind it.
// Runs until its window is closed or the process is stopped.

#include <gtk/gtk.h>

#include <filesystem>

#include "host/desktop_paths.h"
#include "host/framework_commands.h"
#include "host/page_channel.h"
#include "host/web_window.h"

namespace pelko::assets {
const AssetTable& empty_page_assets();
}

int main(int argc, char** argv) {
  const pelko::host::PaintPath paint = pelko::host::prepare_paint_path().path;
  gtk_init(&argc, &argv);
  pelko::host::PageChannel channel{pelko::host::FrameworkCommands(pelko::host::FrameworkServices{})};
  const auto folders = pelko::host::webview_folders(std::filesystem::path(g_get_user_data_dir()) / "pelko-window-floor");
  pelko::host::WebWindow window(folders, pelko::assets::empty_page_assets(), channel, [] { gtk_main_quit(); },
                                paint);
  window.load_start_page();
  gtk_main();
  return 0;
}
