#include "host/main_thread.h"

#include <glib.h>

namespace pelko::host {

void run_on_main(std::function<void()> fn) {
  GMainContext* main = g_main_context_default();
  if (g_main_context_is_owner(main)) {
    fn();
    return;
  }
  // Always queued from any other thread. g_main_context_invoke would run the
  // work right here whenever no loop holds the context (before the loop
  // starts, or after the window closed while commands still reply), and the
  // web view must never be touched off the main thread.
  auto* task = new std::function<void()>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, main);
  g_source_unref(source);
}

}  // namespace pelko::host
