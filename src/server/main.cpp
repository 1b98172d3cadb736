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

namespace {

constexpr const char* kUsage = "usage: pelko-server [--migrate] <settings.json>\n       pelko-server --help | --version\n";

void print_help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "The hosted backend of Pelko: sign-in by e-mail code, sync, sharing, device\n"
      "pairing and error reports, on PostgreSQL.\n"
      "\n"
      "  <settings.json>  serve with these settings until SIGTERM or SIGINT\n"
      "  --migrate        bring the database's schema up to date, then end\n"
      "  --help           print this help, then end\n"
      "  --version        print the version, then end\n"
      "\n"
      "The settings are one JSON file; the secrets (code key, database and SMTP\n"
      "passwords) are in the files it names. See man pelko-server.\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    print_help();
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("pelko-server %s\n", PELKO_SERVER_VERSION);
    return 0;
  }
  const bool migrate_only = argc == 3 && first == "--migrate";
  if ((argc != 2 && !migrate_only) || (!migrate_only && first.starts_with("-"))) {
    std::fputs(kUsage, stderr);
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
