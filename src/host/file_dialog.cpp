/*
 * Shows GTK's native file chooser and turns the user's answer into one JSON reply.
 * open_file_dialog sets up the chooser, ties it to a heap-allocated PendingDialog and returns at
 * once; the main loop later calls on_response, which builds the reply through chosen_files and
 * releases both.
 */
#include "host/file_dialog.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "base/json_text.h"
#include "commands/command_router.h"

namespace pelko::host {

std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lo = g_ascii_tolower(c), up = g_ascii_toupper(c);
    // Digits and other characters without case stay single: "db3" becomes "*.[dD][bB]3".
    if (lo == up) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lo;
      pattern += up;
      pattern += ']';
    }
  }
  return pattern;
}

namespace {

// Carries what on_response needs after open_file_dialog has returned; `dialog` is the reference
// gtk_file_chooser_native_new gave its caller, dropped after the reply.
struct PendingDialog {
  GtkFileChooserNative* dialog;
  bool multiple;
  commands::ReplyFn reply;
};

commands::Reply chosen_files(GtkFileChooser* chooser, bool multiple) {
  nlohmann::json paths = nlohmann::json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  bool all_utf8 = true;
  for (GSList* it = files; it; it = it->next) {
    auto* name = static_cast<char*>(it->data);
    // JSON text must be UTF-8, and dump() throws otherwise. The loop goes on after a bad name so
    // that each string is still freed; a single bad name then refuses the whole selection.
    if (g_utf8_validate(name, -1, nullptr)) paths.push_back(name);
    else all_utf8 = false;
    g_free(name);
  }
  g_slist_free(files);
  if (!all_utf8) return commands::Reply::error(json_text("path is not valid UTF-8"));
  // An accepted but empty selection answers like a cancel; paths[0] below needs an entry.
  if (paths.empty()) return commands::Reply::value("null");
  return commands::Reply::value(multiple ? paths.dump() : paths[0].dump());
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  // Takes ownership back from the signal's raw pointer, so this handler must run only once per
  // dialog.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  commands::Reply reply = response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(native), pending->multiple)
                                                : commands::Reply::value("null");
  pending->reply(std::move(reply));
  g_object_unref(pending->dialog);
}

}  // namespace

void open_file_dialog(GtkWindow* parent, const FileDialogOptions& options, commands::ReplyFn reply) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr, parent, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const FileDialogFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new PendingDialog{dialog, options.multiple, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace pelko::host
