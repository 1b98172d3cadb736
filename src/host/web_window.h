// The one window "main": a GTK window holding the web view that shows the
// embedded page and carries its command channel.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "assets/asset_table.h"
#include "host/desktop_paths.h"
#include "host/page_channel.h"
#include "host/paint_path.h"

namespace pelko::host {

// Decides how the window paints on this machine (paint_path.h); the caller
// logs the decision's reason once a window can open (a start without a
// display says only that). On the CPU path nothing in the window's process needs OpenGL: GTK and
// WebKit are kept from starting it there (web_window.cpp says what each
// setting saves; a value the user set stays). On the GPU path WebKit keeps
// its defaults. Call before any thread runs and before GTK is initialised.
PaintDecision prepare_paint_path();

class WebWindow {
 public:
  // `channel` and `assets` must outlive the window. `on_closed` runs when
  // the user closes the window. `paint` is what prepare_paint_path() chose:
  // the view draws that way, and its page is told.
  WebWindow(const WebViewFolders& folders, const assets::AssetTable& assets, PageChannel& channel,
            std::function<void()> on_closed, PaintPath paint);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }

  // Loads the window's start page, "index.html" of the app's origin, and
  // shows the window (built hidden, so that the load can start first).
  void load_start_page();

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  commands::Caller caller_for_current_page();
  JSCContext* reply_context();  // made on first use
  void send_event(std::uint32_t channel, const std::string& payload_json);

  const assets::AssetTable& assets_;
  PageChannel& channel_;
  PaintPath paint_;
  std::function<void()> on_closed_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  JSCContext* reply_context_ = nullptr;  // holds the reply texts handed to WebKit
};

}  // namespace pelko::host
