// pelko-test-host [--port N] [--backend http://127.0.0.1:PORT]
//
// Serves the real command dispatcher over a loopback HTTP server for tests.
// The data folder and the device secret come from XDG_DATA_HOME and
// XDG_CONFIG_HOME as in the program, so each test runs in a home of its own.
// Calls take the window's path (its sender and permission checks); the
// page's two path commands answer with the Documents folder of that home.
// When ready it prints exactly one line, the page's address with the access
// token; SIGTERM or SIGINT ends it cleanly (the vault locked, the lock file
// released). Command arguments and replies are never logged. With --backend
// the page's calls to the hosted backend, made to the test host's own origin,
// are relayed to that address.
#include <pthread.h>
#include <signal.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "assets/asset_table.h"
#include "base/hex.h"
#include "base/random.h"
#include "commands/app_commands.h"
#include "host/documents_folder.h"
#include "host/page_channel.h"
#include "testhost/loopback_server.h"

namespace {

struct Options {
  int port = 0;
  std::optional<pelko::testhost::BackendAddress> backend;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view value = argv[++i];
    if (arg == "--port") {
      int& port = options.port;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) return std::nullopt;
    } else if (arg == "--backend") {
      options.backend = pelko::testhost::parse_backend_address(value);
      if (!options.backend) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::string new_token() {
  std::array<std::uint8_t, 32> bytes{};
  pelko::random_bytes(bytes);
  return pelko::hex_encode(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fputs("usage: pelko-test-host [--port N] [--backend http://127.0.0.1:PORT]\n", stderr);
    return 2;
  }

  // Every thread started from here on leaves these signals to the waiter below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const auto data_dir = pelko::commands::resolve_data_folder();
  if (data_dir.empty()) {
    std::fputs("pelko-test-host: neither XDG_DATA_HOME nor HOME names a folder\n", stderr);
    return 1;
  }
  auto commands = pelko::commands::AppCommands::create(data_dir);
#ifdef PELKO_TEST_HOST_ASSETS
  const pelko::assets::AssetTable* page = &pelko::assets::embedded_assets();
#else
  const pelko::assets::AssetTable* page = nullptr;
#endif
  // Calls go through the window's own entry and permission check. Of the
  // framework commands only the path commands are served, with the
  // Documents folder of the test's home; the rest answer "not found".
  pelko::host::FrameworkServices services;
  services.documents_folder = [] { return pelko::host::documents_folder(); };
  pelko::host::PageChannel channel{pelko::host::FrameworkCommands(std::move(services))};
  channel.set_dispatcher(commands.get());
  pelko::testhost::LoopbackServer server(channel, new_token(), page, options->backend);
  if (!server.bind(options->port)) {
    std::fprintf(stderr, "pelko-test-host: cannot listen on 127.0.0.1:%d\n", options->port);
    return 1;
  }

  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  });

  std::printf("%s\n", server.page_address().c_str());
  std::fflush(stdout);
  server.serve();

  commands->shutdown();
  // Wakes the waiter when serving ended without a signal.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}
