// The paint meter of the window benchmark, loaded into the program with
// LD_PRELOAD: for each frame the web view takes from WebKit's web process,
// the region WebKit painted for it, as WebKit hands it to GTK to be drawn
// again (gtk_widget_queue_draw_region), is written to the file named in
// PELKO_PAINT_LOG as a line "t x y width height area": t in milliseconds of
// the monotonic clock (Node's process.hrtime counts on the same clock), the
// box around the region in the view's pixels, and the pixels the region
// covers. The call is then passed on unchanged.

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::FILE* paint_log() {
  static std::FILE* log = [] {
    const char* path = std::getenv("PELKO_PAINT_LOG");
    return path == nullptr ? nullptr : std::fopen(path, "ae");
  }();
  return log;
}

}  // namespace

extern "C" void gtk_widget_queue_draw_region(GtkWidget* widget, const cairo_region_t* region) {
  using QueueDrawRegion = void (*)(GtkWidget*, const cairo_region_t*);
  static const auto next = reinterpret_cast<QueueDrawRegion>(dlsym(RTLD_NEXT, "gtk_widget_queue_draw_region"));
  // The web view's regions only (its type is WebKit's; no header of WebKit needed).
  if (std::FILE* log = paint_log(); log != nullptr && g_str_has_prefix(G_OBJECT_TYPE_NAME(widget), "WebKitWebView")) {
    cairo_rectangle_int_t box;
    cairo_region_get_extents(region, &box);
    long area = 0;
    for (int k = 0; k < cairo_region_num_rectangles(region); ++k) {
      cairo_rectangle_int_t part;
      cairo_region_get_rectangle(region, k, &part);
      area += static_cast<long>(part.width) * part.height;
    }
    std::fprintf(log, "%.2f %d %d %d %d %ld\n", now_ms(), box.x, box.y, box.width, box.height, area);
    std::fflush(log);
  }
  next(widget, region);
}
