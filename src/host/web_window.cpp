#include "host/web_window.h"

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <memory>

#include "assets/resolve_asset.h"
#include "assets/security_policy.h"
#include "base/secret.h"
#include "host/app_config.h"
#include "host/main_thread.h"

namespace pelko::host {

namespace {

// The page learns how the window paints from its address: on the CPU it
// draws its light look (no blurred shadows, flat backgrounds).
std::string start_url(PaintPath paint) {
  return std::string(kAppOrigin) + "/" + std::string(kMainWindow.url) +
         (paint == PaintPath::Cpu ? "?cizim=islemci" : "");
}

// Keeps the window's objects from being used after it is gone: replies and
// events that arrive late are dropped.
std::shared_ptr<bool> g_window_alive;

}  // namespace

// Left alone, GDK probes GLX when it opens the display (the first setting),
// and WebKit starts an EGL display and a GTK GL context when the web context
// is made, only to choose how frames of accelerated compositing would reach
// the window: Mesa started twice on the way to the first frame, drawing
// nothing (gtk_init 0.3–0.45 s against 0.03 s, the web context 0.18 s
// against 0.02 s under Xvfb on a loaded machine).
//
// The first load still started Mesa here once more: WebKit names a GPU's
// render node to the web process it starts, and finds it through an EGL
// display of its own, which loads Mesa and LLVM into this process (0.3–0.8 s
// of load_uri under Xvfb on a loaded machine, and ~50 MB resident for as long
// as the window is open). That node only serves frames shared as DMA-BUFs,
// which the second setting turns off, so the web process is told a file that
// is no GPU (the third): it then keeps no device, as on a machine without
// one, and nothing here touches EGL. (The web process still loads Mesa, for
// an EGL display of its own that WebKit makes there even when the view draws
// on the CPU.)
//
// The environment is not thread-safe, hence before any thread runs.
static void skip_gl_probes() {
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", FALSE);
}

PaintDecision prepare_paint_path() {
  PaintDecision decision = choose_paint_path(read_machine_facts({.forced = g_getenv("PELKO_PAINT")}));
  if (decision.path == PaintPath::Cpu) skip_gl_probes();
  return decision;
}

WebWindow::WebWindow(const WebViewFolders& folders, const assets::AssetTable& assets, PageChannel& channel,
                     std::function<void()> on_closed, PaintPath paint)
    : assets_(assets), channel_(channel), paint_(paint), on_closed_(std::move(on_closed)) {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &WebWindow::on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  content_ = webkit_user_content_manager_new();
  g_signal_connect(content_, "script-message-with-reply-received::pelko", G_CALLBACK(&WebWindow::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "pelko", nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                       content_, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
#ifdef PELKO_DEVTOOLS
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Without a GPU, drawn by the CPU without accelerated compositing: the
  // screens are still pages of text and figures. Under Xvfb (Mesa's
  // software GL) the processes then hold ~190 MB less (488 against 681 MB
  // at 20×) and Today is drawn sooner (12.4 s against 15.0 s from exec at
  // 20×, medians side by side on a machine at load 20; the first frame once
  // the fonts are in 0.2–0.5 s instead of 1.4 s). With one, WebKit's own
  // choice stands.
  if (paint_ == PaintPath::Cpu) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebWindow::on_decide_policy), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const std::string title(kMainWindow.title);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  const std::string icon(kIconName);
  gtk_window_set_icon_name(GTK_WINDOW(window_), icon.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), kMainWindow.width, kMainWindow.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), kMainWindow.resizable);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // The content's minimum becomes the window's: it cannot be made smaller.
  gtk_widget_set_size_request(GTK_WIDGET(view_), kMainWindow.min_width, kMainWindow.min_height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(&WebWindow::on_destroy), this);

  g_window_alive = std::make_shared<bool>(true);
}

WebWindow::~WebWindow() {
  if (g_window_alive) *g_window_alive = false;
  on_closed_ = nullptr;  // closing it here is not the user's doing
  if (window_) gtk_widget_destroy(window_);
  if (reply_context_) g_object_unref(reply_context_);
  if (content_) g_object_unref(content_);
  if (context_) g_object_unref(context_);
}

void WebWindow::load_start_page() {
  // The first load starts WebKit's web process, which takes longer than
  // anything else before the page runs: it goes first, and the window is
  // mapped while that process starts.
  webkit_web_view_load_uri(view_, start_url(paint_).c_str());
  if (window_ && !gtk_widget_get_visible(window_)) {
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }
  // Made while that process starts: the page's first command comes long after.
  reply_context();
}

JSCContext* WebWindow::reply_context() {
  if (!reply_context_) reply_context_ = jsc_context_new();
  return reply_context_;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  w->window_ = nullptr;
  w->view_ = nullptr;
  *g_window_alive = false;
  if (w->on_closed_) w->on_closed_();
}

void WebWindow::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto answer = std::make_unique<assets::HttpAnswer>(
      assets::serve_asset(w->assets_, path ? path : "", assets::kContentSecurityPolicy));

  // The body stays with its bytes object, which frees the answer when WebKit is done.
  const std::string& body = answer->body;
  GBytes* bytes = g_bytes_new_with_free_func(body.data(), body.size(),
                                             [](gpointer a) { delete static_cast<assets::HttpAnswer*>(a); },
                                             answer.get());
  assets::HttpAnswer* served = answer.release();
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(served->status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : served->headers) {
    if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response, value.c_str());
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The view only ever shows the app's own pages; links elsewhere go nowhere.
  if (uri == nullptr || origin_of(uri) != kAppOrigin) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

commands::Caller WebWindow::caller_for_current_page() {
  commands::Caller caller;
  caller.window_label = std::string(kMainWindow.label);
  // WebKitGTK does not say which frame posted. Frames can only hold pages of
  // the app's origin (navigation elsewhere is refused), so the view's page
  // speaks for them all.
  caller.main_frame = true;
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  caller.origin = uri ? origin_of(uri) : std::string();
  caller.send_event = [this, alive = g_window_alive](std::uint32_t channel, std::string payload) {
    run_on_main([this, alive, channel, payload = std::move(payload)] {
      if (*alive) send_event(channel, payload);
    });
  };
  return caller;
}

void WebWindow::send_event(std::uint32_t channel, const std::string& payload_json) {
  // Re-serialised so that only JSON, never script text, reaches the page.
  nlohmann::json payload = nlohmann::json::parse(payload_json, nullptr, false);
  if (payload.is_discarded() || !view_) return;
  const std::string script = "window.dispatchEvent(new CustomEvent('pelko-kanal', {detail: {id: " +
                             std::to_string(channel) + ", message: " + payload.dump() + "}}))";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // The message may carry a recovery key: it is read once, in handle(), and
  // zeroed before it is freed.
  char* message = jsc_value_to_json(value, 0);
  const std::string_view text = message ? std::string_view(message) : std::string_view();

  webkit_script_message_reply_ref(reply);
  JSCContext* context = w->reply_context();
  g_object_ref(context);
  w->channel_.handle(w->caller_for_current_page(), text, [reply, context](commands::Reply r) {
    // The envelope is written where the reply was made (a command's worker
    // thread, most of the time), so the window's thread, which also draws,
    // only hands it over: the records of a 20× vault are 0.7 MB.
    std::string envelope = commands::envelope_json(std::move(r));
    run_on_main([reply, context, envelope = std::move(envelope)] {
      // The envelope goes as its JSON text, parsed by the page. Built as
      // script values here, its graph was copied value by value into the
      // page: the records of a 20× vault took 1.2–2.2 s to arrive that way
      // and 0.3–0.4 s as text (on a machine at load 30).
      JSCValue* v = jsc_value_new_string(context, envelope.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  });
  secure_zero(message, text.size());
  g_free(message);
  return TRUE;
}

}  // namespace pelko::host
