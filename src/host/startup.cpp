#include "host/startup.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "base/log.h"
#include "commands/app_commands.h"
#include "host/command_line.h"
#include "host/desktop_paths.h"
#include "host/file_dialog.h"
#include "host/host_context.h"
#include "host/page_channel.h"
#include "host/web_window.h"
#ifdef PELKO_HAVE_UPDATER
#include "updater/updater_commands.h"
#endif

namespace pelko::host {

namespace {

[[noreturn]] void fail_start(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

// The program's own file, taken before anything can replace it: an update
// swaps the file, and a restart must start the new one.
std::string own_executable() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

struct App {
  std::string executable;
  std::vector<std::string> args;
#ifdef PELKO_HAVE_UPDATER
  std::unique_ptr<updater::UpdaterCommands> updater = std::make_unique<updater::UpdaterCommands>();
#endif
  std::unique_ptr<PageChannel> channel;
  std::unique_ptr<commands::AppCommands> commands;  // the vault state, from the setup step on
  std::unique_ptr<WebWindow> window;
  HostContext context;
  PaintPath paint = PaintPath::Cpu;
  bool restart_requested = false;
};

App* g_app = nullptr;

FrameworkServices framework_services(App& app) {
  FrameworkServices s;
#ifdef PELKO_HAVE_UPDATER
  s.updater_handles = [](std::string_view name) { return updater::UpdaterCommands::handles(name); };
  s.updater_call = [&app](const commands::Caller& caller, std::string_view name, const nlohmann::json& args,
                          commands::ReplyFn reply) { app.updater->call(caller, name, args, std::move(reply)); };
#endif
  s.restart = [&app] {
    app.restart_requested = true;
    // Leave the loop once the reply has been handed to the page.
    g_idle_add([](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
  };
  s.open_file_dialog = [&app](FileDialogOptions options, commands::ReplyFn reply) {
    open_file_dialog(app.window ? app.window->gtk_window() : nullptr, options, std::move(reply));
  };
  s.documents_folder = [] { return documents_folder(); };
  return s;
}

// Names the data folder and registers the one vault state, locked; touches no file.
void setup_vault_state(App& app, const std::filesystem::path& data_folder) {
  if (app.commands) return;  // registered already: the first one stays
  app.commands = commands::AppCommands::create(data_folder);
  app.channel->set_dispatcher(app.commands.get());
}

gboolean on_ready(gpointer) {
  App& app = *g_app;
  const std::filesystem::path data_folder = commands::resolve_data_folder();
  if (data_folder.empty()) fail_start("Failed to setup app: unknown path");
  app.window = std::make_unique<WebWindow>(webview_folders(data_folder), *app.context.assets, *app.channel,
                                           [] { gtk_main_quit(); }, app.paint);
  app.window->load_start_page();
  setup_vault_state(app, data_folder);
  return G_SOURCE_REMOVE;
}

[[noreturn]] void restart(App& app) {
  std::vector<char*> argv;
  for (std::string& a : app.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(app.executable.c_str(), argv.data());
  std::fprintf(stderr, "restart failed: %s\n", std::strerror(errno));
  std::exit(1);
}

// --version and --help answer and end the program here.
void answer_own_options(int argc, char** argv) {
  if (argc < 2) return;
  const char* const* args = argv + 1;
  switch (read_command_line({args, static_cast<std::size_t>(argc - 1)})) {
    case CommandLineAction::OpenWindow:
      return;
    case CommandLineAction::PrintVersion:
      std::fputs(version_text().c_str(), stdout);
      break;
    case CommandLineAction::PrintHelp:
      std::fputs(help_text().c_str(), stdout);
      break;
  }
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

}  // namespace

void run(int argc, char** argv) {
  answer_own_options(argc, argv);
  const PaintDecision paint = prepare_paint_path();
  static App app;
  g_app = &app;
  app.paint = paint.path;
  app.executable = own_executable();
  app.args.assign(argv, argv + argc);

  app.channel = std::make_unique<PageChannel>(FrameworkCommands(framework_services(app)));
  app.context = build_on_context_thread([] { return build_app_context(assets::embedded_assets()); });

  // WebKit and GTK name their own default folders after the program; keep
  // that name apart from the vault's identifier.
  g_set_prgname("pelko");
  // In Turkish, as the program's own help is: a user who starts it from a
  // terminal outside a desktop session reads this.
  if (!gtk_init_check(&argc, &argv))
    fail_start("pelko: pencere açılamadı: ekrana bağlanılamadı (masaüstü oturumunda DISPLAY ya da WAYLAND_DISPLAY "
               "tanımlı olmalı).");
  log_info("window", paint.reason);

  g_idle_add(&on_ready, nullptr);
  gtk_main();

  // The window is destroyed; what it asked of the display is sent now, so it
  // leaves the screen at once, not when the process ends after the work below.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  // Let commands in flight finish, take the backup at close (when writes are
  // in none yet) and release the vault.
  app.window.reset();
  if (app.commands) app.commands->shutdown();
  if (app.restart_requested && !app.executable.empty()) restart(app);
  std::exit(0);
}

}  // namespace pelko::host
