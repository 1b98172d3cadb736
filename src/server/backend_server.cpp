#include "backend_server.h"

#include <malloc.h>

#include <cctype>

#include "api/backend_app.h"
#include "db/migrations.h"
#include "db/process_registry.h"
#include "mail/mailer.h"
#include "maintenance/cleanup.h"

namespace pelko::server {

std::string connection_string(const Settings& settings) {
  std::string c = settings.database;
  if (!settings.database_password.empty()) c += " password=" + conninfo_value(settings.database_password);
  return c;
}

namespace {

// Every answer and body of some hundred kilobytes would otherwise be mapped
// and unmapped on its own, its pages faulted in each time (three to four
// times the CPU of a 500-row page), and after the first large one the
// allocator raises that threshold and keeps the peak for good. Fixed: blocks
// up to 1 MiB come from the workers' heaps, which give back what lies free
// beyond 8 MiB (the HTTP layer trims the rest after large answers); larger
// ones are mapped and given back when freed.
void tune_allocator() {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
}

}  // namespace

void migrate_database(const Settings& settings) {
  try {
    pqxx::connection first(connection_string(settings));
    migrate(first);
  } catch (const pqxx::broken_connection& e) {
    // libpq's own words say why: no such socket, refused, a password refused…
    // It may take more than one line: one line here.
    std::string reason;
    for (const char c : std::string(e.what())) {
      if (c == '\n' || c == '\t') {
        if (!reason.empty() && reason.back() != ' ') reason += ' ';
      } else {
        reason += c;
      }
    }
    while (!reason.empty() && reason.back() == ' ') reason.pop_back();
    throw std::runtime_error("the database cannot be reached: " + reason);
  } catch (const pqxx::sql_error& e) {
    throw std::runtime_error("the database could not be migrated (" + e.sqlstate() + ")");
  }
}

BackendServer::BackendServer(const Settings& settings, const Clock& clock, bool run_cleanup)
    : settings_(settings) {
  tune_allocator();
  migrate_database(settings);
  try {
    registration_ = std::make_unique<ProcessRegistration>(settings);
  } catch (const pqxx::failure& e) {
    throw std::runtime_error(std::string("the server could not register with the database: ") + e.what());
  }
  db_ = std::make_unique<DbPool>(
      settings.database, settings.database_password,
      DbPoolLimits{static_cast<std::size_t>(settings.database_connections), settings.database_wait,
                   settings.database_deadline},
      [&settings](pqxx::connection_base& c) { BackendApp::prepare_connection(c, settings); });
  mailer_ = make_mailer(settings.mail, clock);
  app_ = std::make_unique<BackendApp>(settings, *db_, clock, *mailer_);

  std::shared_ptr<const http::TlsContext> tls;
  if (!settings.tls_certificate_file.empty()) {
    std::string error;
    tls = http::TlsContext::load(settings.tls_certificate_file, settings.tls_key_file, error);
    if (!tls) throw std::runtime_error(error);
  }
  http::ServerLimits limits = settings.http;
  limits.workers = static_cast<std::size_t>(settings.workers);
  // Each database connection is a descriptor too.
  limits.descriptors_kept_free += static_cast<std::size_t>(settings.database_connections);
  http_ = std::make_unique<http::HttpServer>(*app_, limits, tls,
                                             std::set<std::string>(settings.trusted_proxies.begin(),
                                                                   settings.trusted_proxies.end()));
  std::string error;
  const auto port = http_->bind(settings.listen_address, settings.listen_port, error);
  if (!port) throw std::runtime_error(error);
  port_ = *port;
  if (run_cleanup) cleanup_ = std::make_unique<CleanupTask>(*db_, clock, settings);
}

BackendServer::~BackendServer() {
  cleanup_.reset();
  http_.reset();
  app_.reset();
  db_.reset();
  registration_.reset();
}

void BackendServer::serve() { http_->serve(); }

void BackendServer::stop() { http_->stop(); }

}  // namespace pelko::server
