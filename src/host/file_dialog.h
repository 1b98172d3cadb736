// The native file-open dialog.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "host/framework_commands.h"

namespace pelko::host {

// Glob matching "<name>.<extension>" in any letter case ("*.[tT][mM][bB]"):
// GTK compares patterns case-sensitively, yet "YEDEK.TMB" is the same kind of file.
std::string any_case_pattern(std::string_view extension);

// Shows the dialog over `parent` without blocking the main loop; replies with
// the chosen path (a list with `multiple`), or null when cancelled.
void open_file_dialog(GtkWindow* parent, const FileDialogOptions& options, commands::ReplyFn reply);

}  // namespace pelko::host
