// pelko-server <settings.json>: the hosted backend of sign-in, sync,
// sharing, device pairing and error reports.
// pelko-server --migrate <settings.json>: brings the database's schema up to
// date and ends (a deployment's step before the server starts).
#include <csignal>
#include <cstdio>
#include <string_view>
#include <thread>

#include <curl/curl.h>
#include <pthread.h>

#include "backend_server.h"
#include "settings.h"

int main(int argc, char** argv) {
  const bool migrate_only = argc == 3 && std::string_view(argv[1]) == "--migrate";
  if (argc != 2 && !migrate_only) {
    std::fprintf(stderr, "usage: %s [--migrate] <settings.json>\n", argv[0]);
    return 2;
  }
  std::string error;
  const auto settings = pelko::server::load_settings(argv[argc - 1], error);
  if (!settings) {
    std::fprintf(stderr, "pelko-server: %s\n", error.c_str());
    return 2;
  }
  if (migrate_only) {
    try {
      pelko::server::migrate_database(*settings);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pelko-server: %s\n", e.what());
      return 1;
    }
    std::fprintf(stderr, "pelko-server: the database's schema is up to date\n");
    return 0;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);

  // SIGINT and SIGTERM are taken by one thread that stops the server; every
  // other thread inherits the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  pelko::server::Clock clock;
  try {
    pelko::server::BackendServer server(*settings, clock);
    std::fprintf(stderr, "pelko-server: listening on %s:%d (%s)\n", settings->listen_address.c_str(), server.port(),
                 settings->tls_certificate_file.empty() ? "http" : "https");
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stop_signals, &signal);
      server.stop();
    });
    server.serve();
    // The server may also have ended on its own: wake the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelko-server: %s\n", e.what());
    curl_global_cleanup();
    return 1;
  }
  curl_global_cleanup();
  return 0;
}
